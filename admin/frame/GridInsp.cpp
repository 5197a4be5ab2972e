/*
 * Lays one of three shared editors over the value cell being edited and writes its value back when
 * the cell is left. A change of the current cell runs enterCell, which closes any open edit
 * through leaveEditor, loads the row's TEditParams into the matching editor and shows it.
 * leaveEditor also runs when the focus leaves or Return is pressed, and can refuse the value and
 * reopen the cell. m_editRow says whether an edit is open, while m_leaving and m_scrolling keep
 * focus events caused by the grid itself from counting as another leave.
 */
#include "admin/frame/GridInsp.h"

#include "admin/frame/EditMask.h"
#include "admin/frame/MessageBoxes.h"
#include "ui/Beep.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QValidator>

#include <limits>

namespace arkadmin {

namespace {

constexpr int kUnlimited = 32767; // QLineEdit's own "no limit"

//! Lets the masked editor take only what its mask takes, typed or pasted.
class MaskValidator final : public QValidator
{
public:
    MaskValidator(const QString& mask, QObject* parent) : QValidator(parent), m_mask(mask.toStdU32String()) {}

    State validate(QString& input, int& pos) const override
    {
        const std::u32string typed = input.toStdU32String();
        const std::u32string filtered = m_mask.filter(typed);
        if (filtered != typed) {
            // The cursor goes behind the characters that survive to its left: with "12a" before it
            // and the "a" dropped, pos moves from 3 to 2. This must be worked out before input is
            // overwritten.
            pos = int(QString::fromStdU32String(m_mask.filter(input.left(pos).toStdU32String())).size());
            input = QString::fromStdU32String(filtered);
        }
        // Unfit characters are already gone, so nothing has to be rejected; an incomplete entry is
        // accepted here and judged only on leaving the cell.
        return Acceptable;
    }

    QString value(const QString& text) const { return QString::fromStdU32String(m_mask.value(text.toStdU32String())); }

private:
    EditMask m_mask;
};

//! The number a masked entry holds; false when it holds none.
bool readNumber(const QString& text, qlonglong& number)
{
    bool ok = false;
    number = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

void GridSpinEdit::setMaxLength(int length)
{
    lineEdit()->setMaxLength(length > 0 ? length : kUnlimited);
}

void GridChoiceBox::showPopup()
{
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    // The height is set after the base call, which sizes the popup itself. If the view has no
    // popup window of its own, window() gives the dialog, which must not be resized.
    if (listHeight > 0 && popup != window())
        popup->resize(popup->width(), listHeight);
}

int GridSpinEdit::maxLength() const
{
    return lineEdit()->maxLength();
}

TGridInsp::TGridInsp(QWidget* parent) : QTableWidget(14, 2, parent)
{
    setObjectName(QStringLiteral("GridInsp"));
    verticalHeader()->hide(); // no fixed columns
    horizontalHeader()->setDefaultSectionSize(85);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalHeaderLabels({QString(), QString()});
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Qt's own cell editing stays off because the three overlay editors do that work.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab leaves the grid
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    setPalette(colours);

    // The editors are children of the viewport, so the coordinates visualRect returns can be used
    // for them directly.
    edtMask = new QLineEdit(viewport());
    edtMask->setObjectName(QStringLiteral("edtMask"));
    cbxChoice = new GridChoiceBox(viewport());
    cbxChoice->setObjectName(QStringLiteral("cbxChoice"));
    cbxChoice->setEditable(false);
    cbxChoice->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { height: 15px; }"));
    spnValue = new GridSpinEdit(viewport());
    spnValue->setObjectName(QStringLiteral("spnValue"));
    for (QWidget* editor :
         {static_cast<QWidget*>(edtMask), static_cast<QWidget*>(cbxChoice), static_cast<QWidget*>(spnValue)}) {
        editor->hide();
        editor->installEventFilter(this);
    }
    // The spin's own text field gets the keys and the focus.
    spnValue->findChild<QLineEdit*>()->installEventFilter(this);

    // The signal counts table rows from 0, hence the 1 added. It reports -1 when there is no
    // current cell, and nothing is entered then.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (row >= 0 && column >= 0)
            enterCell(column, row + 1);
    });
}

TGridInsp::~TGridInsp() = default;

void TGridInsp::SetRowCount(int rows)
{
    // The title row is the header, not a table row: 15 grid rows make 14 table rows, and 0 or 1
    // make none.
    setRowCount(std::max(rows - 1, 0));
}

QString TGridInsp::Cell(int column, int row) const
{
    if (row == 0) {
        const QTableWidgetItem* title = horizontalHeaderItem(column);
        return title ? title->text() : QString();
    }
    const QTableWidgetItem* cell = item(tableRow(row), column);
    return cell ? cell->text() : QString();
}

void TGridInsp::SetCell(int column, int row, const QString& text)
{
    if (row == 0) {
        if (QTableWidgetItem* title = horizontalHeaderItem(column))
            title->setText(text);
        else
            setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    if (QTableWidgetItem* cell = item(tableRow(row), column))
        cell->setText(text);
    else
        setItem(tableRow(row), column, new QTableWidgetItem(text));
}

void TGridInsp::SetEditParams(int row, std::unique_ptr<TEditParams> params)
{
    // Replacing or erasing the entry destroys the old description, so m_current must drop its
    // pointer first.
    if (m_current == EditParams(row)) {
        m_current = nullptr;
        m_currentKind = 0;
    }
    if (params)
        m_params[row] = std::move(params);
    else
        m_params.erase(row);
}

TEditParams* TGridInsp::EditParams(int row) const
{
    const auto found = m_params.find(row);
    return found == m_params.end() ? nullptr : found->second.get();
}

void TGridInsp::SelectCell(int column, int row)
{
    // Setting the cell that is already current emits no currentCellChanged, so it has to be
    // entered directly. leaveEditor depends on this to reopen a cell after a refused value.
    if (row == CurrentRow() && column == CurrentColumn())
        enterCell(column, row);
    else
        setCurrentCell(tableRow(row), column);
}

QWidget* TGridInsp::activeEditor() const
{
    for (QWidget* editor :
         {static_cast<QWidget*>(edtMask), static_cast<QWidget*>(cbxChoice), static_cast<QWidget*>(spnValue)}) {
        // isHidden asks whether the editor itself was hidden, so a shown editor counts even while
        // the dialog around it is not visible.
        if (!editor->isHidden())
            return editor;
    }
    return nullptr;
}

void TGridInsp::hideEditors()
{
    // m_editRow is left alone here: an edit whose editor was hidden by scrolling is still open,
    // and the next leaveEditor reads its value from the hidden widget.
    m_scrolling = true; // hiding moves the focus; that is no leave
    // The focus goes back to the grid itself: left to Qt, it would go on to the next cell.
    if (isEditorPart(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    edtMask->hide();
    cbxChoice->hide();
    spnValue->hide();
    m_scrolling = false;
}

void TGridInsp::enterCell(int column, int row)
{
    // An editor still open belongs to the cell being left: its value goes first.
    if (m_editRow != 0 && !leaveEditor())
        return;
    hideEditors();
    // A row without a name does not take the frame; it stays around the row that had it.
    if (!Cell(0, row).isEmpty()) {
        m_frameRow = row; // the old frame goes with the repaint
        viewport()->update();
    }
    TEditParams* params = EditParams(row);
    if (params) {
        m_current = params;
        m_currentKind = params->kind;
    }
    if (params && column == 1 && !params->readOnly) {
        const QString text = Cell(1, row);
        // The stored text serves twice in leaveEditor: it is put back after a refused entry and
        // compared to decide whether the cell was modified.
        params->oldValue = text;
        switch (params->kind) {
        case TEditParams::MaskedText:
            // The editor is shared, so the mask and length limit of the previous cell must go
            // before the new text is set, or they would filter or cut it.
            edtMask->setValidator(nullptr);
            edtMask->setMaxLength(kUnlimited);
            edtMask->setText(text);
            edtMask->setMaxLength(params->maxLength > 0 ? params->maxLength : kUnlimited);
            if (!params->editMask.isEmpty())
                edtMask->setValidator(new MaskValidator(params->editMask, edtMask));
            showEditor(edtMask, row);
            break;
        case TEditParams::ChoiceList: {
            cbxChoice->clear();
            for (const QString& choice : params->choices) {
                if (!choice.isEmpty())
                    cbxChoice->addItem(choice);
            }
            cbxChoice->setMaxVisibleItems(std::max(cbxChoice->count(), 1));
            // The editor and its dropped list together take a cell's height for each choice and one more.
            cbxChoice->listHeight = rowHeight(tableRow(row)) * cbxChoice->count();
            // A text that is not among the choices gives -1, which leaves the box without a
            // selection. Blank choices were skipped above, so an empty cell also gets -1 unless
            // selectFirst applies.
            int selected = cbxChoice->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (text.isEmpty() && params->selectFirst && cbxChoice->count() > 0)
                selected = 0;
            cbxChoice->setCurrentIndex(selected);
            showEditor(cbxChoice, row);
            break;
        }
        case TEditParams::SpinNumber: {
            // The previous cell's limits are lifted first. With an old range of 0 to 10, setting
            // 50 would otherwise store 10.
            spnValue->setMaxLength(0);
            spnValue->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            // An empty cell without a default starts at 0, as does a text that is no number,
            // because toInt returns 0 on failure. A range set below can still move it: 0 becomes 1
            // in a range of 1 to 9.
            if (text.isEmpty() && params->defaultValue >= 0)
                spnValue->setValue(params->defaultValue);
            else
                spnValue->setValue(text.trimmed().toInt());
            spnValue->setMaxLength(params->maxLength);
            // A spin without a range (both 0) takes any number.
            if (params->minimum != 0 || params->maximum != 0)
                spnValue->setRange(params->minimum, params->maximum);
            showEditor(spnValue, row);
            break;
        }
        default:
            break;
        }
    }
    // A row without a description clears the help text, so that of the previous row does not
    // linger.
    setOwnerDescription(params ? params->description : QString());
}

void TGridInsp::showEditor(QWidget* editor, int row)
{
    editor->setGeometry(visualRect(model()->index(tableRow(row), 1)));
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    m_editRow = row;
}

bool TGridInsp::leaveEditor()
{
    const int row = m_editRow;
    TEditParams* params = EditParams(row);
    // The edit is closed before anything else happens, so focus events during the steps below find
    // no open edit to leave.
    m_editRow = 0;
    if (!params || m_leaving)
        return true;
    m_leaving = true; // a box below takes the focus: that is not a second leave
    QString text;
    switch (params->kind) {
    case TEditParams::MaskedText: {
        const auto* validator = dynamic_cast<const MaskValidator*>(edtMask->validator());
        text = validator ? validator->value(edtMask->text()) : edtMask->text();
        qlonglong number = 0;
        // An entry that is empty or no number fails like one out of range: with limits 1 and 100,
        // "250", "abc" and "" are all refused.
        if (params->maximum != 0 &&
            (!readNumber(text, number) || number < params->minimum || number > params->maximum)) {
            ui::beep();
            GenFuncs::ShowErrorBox(QStringLiteral("Invalid Entry!\r\nValue must be within the range of %1 to %2")
                                       .arg(params->minimum)
                                       .arg(params->maximum));
            // The old value must be back before the cell is entered again, because enterCell takes
            // the cell's text as the new oldValue.
            SetCell(1, row, params->oldValue);
            m_leaving = false;
            // If the current cell has already moved on, this moves it back, and enterCell runs
            // nested for the refused row. The false result then makes the outer caller give up its
            // own move.
            SelectCell(1, row);
            return false;
        }
        break;
    }
    case TEditParams::ChoiceList:
        text = cbxChoice->currentIndex() >= 0 ? cbxChoice->currentText() : QString();
        break;
    case TEditParams::SpinNumber:
        text = QString::number(spnValue->value());
        break;
    default:
        text = Cell(1, row);
        break;
    }
    SetCell(1, row, text);
    // The flag is set here but not cleared. An empty spin cell without default or range is written
    // back as "0", so merely passing through it counts as a change.
    if (text != params->oldValue)
        params->modified = true;
    m_leaving = false;
    return true;
}

void TGridInsp::setOwnerDescription(const QString& text)
{
    QWidget* owner = window();
    // The control is found by object name anywhere in the top-level window. Without one, every
    // cast below gives null and nothing is shown.
    QWidget* target = owner ? owner->findChild<QWidget*>(QStringLiteral("CellItemDesc")) : nullptr;
    if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
        memo->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(target))
        rich->setPlainText(text);
}

void TGridInsp::nextRowValue()
{
    // After the last row the cursor wraps to the first value: with a RowCount of 15, row 13 leads
    // to 14 and row 14 to 1.
    const int next = CurrentRow() + 1 < RowCount() ? CurrentRow() + 1 : 1;
    // The value is taken before moving, so a refused entry keeps the user in its row.
    if (m_editRow != 0 && !leaveEditor())
        return;
    SelectCell(1, next);
}

bool TGridInsp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && CurrentColumn() == 1) {
            nextRowValue();
            // Consuming the key keeps Return from travelling on to the dialog, where it could
            // press the default button.
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && m_editRow == 0 && !m_leaving && CurrentRow() > 0) {
        // Back in an editor still shown over its cell after the focus went elsewhere: a new edit of that cell.
        if (TEditParams* params = EditParams(CurrentRow()); params && activeEditor()) {
            params->oldValue = Cell(1, CurrentRow());
            m_editRow = CurrentRow();
        }
    } else if (event->type() == QEvent::FocusOut && m_editRow != 0 && !m_scrolling) {
        // The editor's own drop-down and a change of the active window do not leave the cell; a box shown while
        // leaving does not start another leave.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !isEditorPart(QApplication::focusWidget()))
            (void)leaveEditor();
    }
    return QTableWidget::eventFilter(watched, event);
}

bool TGridInsp::isEditorPart(const QWidget* widget) const
{
    return widget && (widget == edtMask || widget == cbxChoice || widget == spnValue ||
                      cbxChoice->isAncestorOf(widget) || spnValue->isAncestorOf(widget));
}

void TGridInsp::scrollContentsBy(int dx, int dy)
{
    // An editor is placed for the scroll position at which it was shown, so it would cover the
    // wrong row once the cells move.
    hideEditors();
    QTableWidget::scrollContentsBy(dx, dy);
}

void TGridInsp::paintEvent(QPaintEvent* event)
{
    // The cells are painted first, otherwise they would cover the frame.
    QTableWidget::paintEvent(event);
    // SetRowCount can shrink the grid below the framed row; the frame is then simply not drawn.
    if (m_frameRow <= 0 || m_frameRow >= RowCount())
        return;
    const QRect name = visualRect(model()->index(tableRow(m_frameRow), 0));
    const QRect value = visualRect(model()->index(tableRow(m_frameRow), 1));
    if (!name.isValid() || !value.isValid())
        return;
    const QRect frame = name.united(value);
    QPainter painter(viewport());
    // Black on the top and left with white on the bottom and right makes the row look sunken.
    painter.setPen(Qt::black);
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
}

} // namespace arkadmin
