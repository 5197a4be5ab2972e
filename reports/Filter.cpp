/*
 * Runs the dialog that edits field filters, one record type at a time. The filter column of the
 * list is the working copy: FillFields writes stored filters into it as text, the edit pages
 * change the text of the selected row, and SaveFilters parses the rows back into the caller's
 * lists. m_shownType says which record type the rows belong to, so rows must be saved before it
 * changes. m_filling marks changes made by the dialog itself, which keeps the control signals from
 * writing them back as user input.
 */
#include "reports/Filter.h"

#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"

#include "ui/Beep.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace arkeo {
namespace {

// Both constants mean the "Filter Value" column: sub-items are counted without the caption, while
// column numbers include it.
constexpr int ValueColumn = 2; // sub-item of the filter text
constexpr int ValueColumnIndex = 3;
constexpr int ValueMargin = 25; // pixels beyond the text when the filter column is widened

// Separates start and end in the row text of a date range. showDateText tells a range from an
// exact time by its presence, and ParseDateRange is given the same text, so it has to stay
// readable there.
const QString Through = QStringLiteral(" through ");

QString kindText(int32_t kind)
{
    switch (FilterKind(kind)) {
    case FilterKind::Text:
        return QStringLiteral("Text");
    case FilterKind::Numeric:
        return QStringLiteral("Numeric");
    case FilterKind::DateTime:
        return QStringLiteral("Date/Time");
    }
    // An unknown kind gives an empty type text. Its row is still listed, but selecting it shows
    // the blank page and SaveFilters skips it.
    return {};
}

void setHelp(QWidget* control, int context, const QString& hint = {})
{
    // The context is kept as a dynamic property of the widget; without a hint, the tool tip and
    // What's This text stay untouched.
    control->setProperty("HelpContext", context);
    if (!hint.isEmpty()) {
        control->setToolTip(hint);
        control->setWhatsThis(hint);
    }
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

//! Keys the numeric filter takes: digits, blank, "-" and Backspace. Keys that type nothing and the keys the
//! dialog's buttons take pass as well.
bool numericKeyAccepted(const QKeyEvent& key)
{
    // These keys can carry control characters as their text, "\r" for Return for instance, which
    // the digit test below would refuse. They are therefore passed by key code first.
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    // Arrow and modifier keys have no text and must pass, or the cursor could not be moved in the
    // edit.
    const QString text = key.text();
    if (text.isEmpty())
        return true;
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return false;
    return true;
}

} // namespace

TfrmFilter::TfrmFilter(QWidget* owner, const actlog::TALog& log, FilterLists& filters,
                       const std::vector<FilterEntry>& checkedTypes, const QDateTime& fileStart,
                       const QDateTime& fileEnd)
    : ui::TForm(owner), m_log(log), m_filters(filters), m_fileStart(fileStart), m_fileEnd(fileEnd)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Filter Options"));
    buildControls();

    // Adding the first entry to the empty combo box selects it and emits currentIndexChanged.
    // Without the flag the handler would call SaveFilters while the list has no rows yet, and that
    // would erase the stored header filters.
    m_filling = true;
    cbSelectedRecs->addItem(QStringLiteral("Header"), 0);
    for (const FilterEntry& entry : checkedTypes)
        cbSelectedRecs->addItem(entry.caption, entry.type);
    // The day the file ends is the latest date the pickers take, and setPickers refuses values
    // beyond it.
    for (QDateEdit* picker : {dtpStartDate, dtpEndDate})
        picker->setMaximumDate(m_fileEnd.date());
    cbSelectedRecs->setCurrentIndex(0);
    m_filling = false;
    m_shownType = 0;
    resetDates();
    FillFields();
}

TfrmFilter::~TfrmFilter() = default;

void TfrmFilter::buildControls()
{
    cbSelectedRecs = new QComboBox(this);
    setHelp(cbSelectedRecs, 633);
    lvFilterFields = new ui::TListView(this);
    lvFilterFields->addColumn(QStringLiteral("Field Name"), 100);
    lvFilterFields->addColumn(QStringLiteral("Type"), 70);
    lvFilterFields->addColumn(QStringLiteral("Length"), 50);
    lvFilterFields->addColumn(QStringLiteral("Filter Value"), 120);
    lvFilterFields->setGridLines(true);
    setHelp(lvFilterFields, 634);

    pgFilters = new QStackedWidget(this);
    // The pages must be added in the order of the Page enumeration, because its values are used
    // directly as stack indexes.
    pgFilters->addWidget(buildTextPage());
    pgFilters->addWidget(buildNumericPage());
    pgFilters->addWidget(buildDatePage());
    auto* blank = new QWidget(pgFilters);
    blank->setObjectName(QStringLiteral("Blank"));
    auto* blankLayout = new QVBoxLayout(blank);
    blankLayout->addWidget(wrappedLabel(QStringLiteral("Select a field to enable setting filter values."), blank));
    blankLayout->addStretch();
    pgFilters->addWidget(blank);
    pgFilters->setCurrentIndex(int(Page::Blank));

    btnClearAll = new QPushButton(QStringLiteral("Clear All"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    setDefaultButton(btnOK);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClearAll);
    buttons->addWidget(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbSelectedRecs);
    layout->addWidget(lvFilterFields, 1);
    layout->addWidget(pgFilters);
    layout->addLayout(buttons);
    resize(460, 480);

    // The handlers are connected after all controls exist, since they reach across the combo box,
    // the list and the pages.
    ui::connect(cbSelectedRecs, &QComboBox::currentIndexChanged, this, &TfrmFilter::cbSelectedRecsChange);
    lvFilterFields->OnSelectItem = [this] { lvFilterFieldsSelectItem(); };
    ui::connect(btnClearAll, &QPushButton::clicked, this, &TfrmFilter::btnClearAllClick);
    ui::connect(btnOK, &QPushButton::clicked, this, &TfrmFilter::btnOKClick);
}

// Hands the new edit and button back through the two reference parameters. The text and numeric
// pages share this code, so typing on either one goes straight into the selected row.
QWidget* TfrmFilter::buildEditPage(const QString& name, int helpContext, const QString& text, QLineEdit*& edit,
                                   QPushButton*& clear)
{
    auto* page = new QWidget(pgFilters);
    page->setObjectName(name);
    setHelp(page, helpContext);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(text, page));
    auto* row = new QHBoxLayout;
    edit = new QLineEdit(page);
    clear = new QPushButton(QStringLiteral("Clear"), page);
    row->addWidget(edit, 1);
    row->addWidget(clear);
    layout->addLayout(row);
    layout->addStretch();
    QLineEdit* const typed = edit;
    // textChanged is also emitted when the dialog loads a row's text into the edit, and the flag
    // keeps that from being written back.
    ui::connect(typed, &QLineEdit::textChanged, this, [this](const QString& value) {
        if (!m_filling)
            setRowText(value);
    });
    // Clearing happens outside m_filling, so the resulting textChanged also empties the row's
    // filter text.
    ui::connect(clear, &QPushButton::clicked, this, [typed] { typed->clear(); });
    return page;
}

QWidget* TfrmFilter::buildTextPage()
{
    return buildEditPage(QStringLiteral("Text"), 636,
                         QStringLiteral("Enter a text string to search for.  Multiple strings must be quoted and "
                                        "separated by a space, i.e. \"migrate blank\" \"move vol\"."),
                         edTextFilter, btnTextClear);
}

QWidget* TfrmFilter::buildNumericPage()
{
    QWidget* page = buildEditPage(QStringLiteral("Numeric"), 635,
                                  QStringLiteral("Enter individual numeric values to search for separated by a space "
                                                 "or enter a range separated by a hypen, i.e. 12 36 75 or 10-30."),
                                  edNumFilter, btnNumClear);
    // Key presses go through eventFilter of this dialog before the edit sees them. The edit has to
    // exist by now, so this follows buildEditPage.
    edNumFilter->installEventFilter(this);
    return page;
}

QWidget* TfrmFilter::buildDatePage()
{
    auto* page = new QWidget(pgFilters);
    page->setObjectName(QStringLiteral("Date"));
    setHelp(page, 637);
    auto* grid = new QGridLayout(page);
    lblStart = new QLabel(QStringLiteral("On or after:"), page);
    lblEnd = new QLabel(QStringLiteral("On or before:"), page);
    dtpStartDate = new QDateEdit(page);
    dtpStartTime = new QTimeEdit(page);
    dtpEndDate = new QDateEdit(page);
    dtpEndTime = new QTimeEdit(page);
    for (QDateEdit* picker : {dtpStartDate, dtpEndDate}) {
        picker->setDisplayFormat(FilterDateFormat());
        picker->setCalendarPopup(true);
    }
    for (QTimeEdit* picker : {dtpStartTime, dtpEndTime})
        picker->setDisplayFormat(actlog::localeLongTimeFormat());
    ckExact = new QCheckBox(QStringLiteral("Exact"), page);
    btnDateClear = new QPushButton(QStringLiteral("Clear"), page);
    grid->addWidget(lblStart, 0, 0);
    grid->addWidget(dtpStartDate, 0, 1);
    grid->addWidget(dtpStartTime, 0, 2);
    grid->addWidget(ckExact, 0, 3);
    grid->addWidget(lblEnd, 1, 0);
    grid->addWidget(dtpEndDate, 1, 1);
    grid->addWidget(dtpEndTime, 1, 2);
    grid->addWidget(btnDateClear, 1, 3);
    grid->addWidget(wrappedLabel(QStringLiteral("Check 'Exact' to use a single date time.  Otherwise enter a date "
                                                "and time range between the file start and end time.  Clear will "
                                                "reset the date and time to file date and time. You MUST change a "
                                                "date or time to create a filter."),
                                 page),
                    2, 0, 1, 4);
    // All four pickers and the check box share one handler, because the row text is always rebuilt
    // from the whole set of them.
    const auto changed = [this] {
        if (!m_filling)
            UpdateDateValue();
    };
    for (QDateEdit* picker : {dtpStartDate, dtpEndDate})
        ui::connect(picker, &QDateEdit::dateChanged, this, changed);
    for (QTimeEdit* picker : {dtpStartTime, dtpEndTime})
        ui::connect(picker, &QTimeEdit::timeChanged, this, changed);
    ui::connect(ckExact, &QCheckBox::toggled, this, changed);
    ui::connect(btnDateClear, &QPushButton::clicked, this, &TfrmFilter::btnDateClearClick);
    return page;
}

TfrmFilter::Page TfrmFilter::page() const
{
    return Page(pgFilters->currentIndex());
}

int32_t TfrmFilter::currentType() const
{
    // Follows the combo box at once, so inside cbSelectedRecsChange it already names the new entry
    // while m_shownType still names the old one. An empty selection converts to 0, the header.
    return cbSelectedRecs->currentData().toInt();
}

int32_t TfrmFilter::firstField() const
{
    // Row i stands for field firstField() + i. Row 3 is field 5 for the header and field 3 for a
    // record type. Filling, selecting and saving all depend on this same offset.
    return m_shownType == 0 ? 2 : 0;
}

void TfrmFilter::cbSelectedRecsChange()
{
    if (m_filling)
        return;
    // Must come before m_shownType changes: the rows on screen still belong to the old entry and
    // would otherwise be stored under the new type.
    SaveFilters();
    m_shownType = currentType();
    FillFields();
}

void TfrmFilter::FillFields()
{
    // find is used rather than operator[], so that merely showing a type adds no empty list for
    // it.
    const auto list = m_filters.find(m_shownType);
    lvFilterFields->beginUpdate();
    lvFilterFields->clear();
    for (int32_t field = firstField(); field < m_log.FieldCount(m_shownType); ++field) {
        ui::TListItem* row = lvFilterFields->add(QString::fromStdString(m_log.FieldName(m_shownType, field)));
        row->addSubItem(kindText(m_log.FieldType(m_shownType, field)));
        row->addSubItem(QString::number(m_log.FieldLength(m_shownType, field)));
        QString text;
        // The text is rebuilt from the stored item, so it can be spelled differently from what was
        // typed. If several items name one field, the last one is shown; SaveFilters writes at
        // most one per field.
        if (list != m_filters.end())
            for (const TFieldFilterItem& item : list->second)
                if (item.FieldIndex == field)
                    text = FilterText(item);
        row->addSubItem(text);
    }
    lvFilterFields->endUpdate();
    // An edit page left open would still show the value of a row that has just been replaced.
    pgFilters->setCurrentIndex(int(Page::Blank));
}

void TfrmFilter::lvFilterFieldsSelectItem()
{
    const ui::TListItem* row = lvFilterFields->selected();
    if (!row) {
        pgFilters->setCurrentIndex(int(Page::Blank));
        return;
    }
    const QString text = row->SubItem(ValueColumn);
    // Loading the controls below emits their change signals; without the flag they would write to
    // the row being read.
    m_filling = true;
    switch (FilterKind(m_log.FieldType(m_shownType, firstField() + row->Index()))) {
    case FilterKind::Text:
        pgFilters->setCurrentIndex(int(Page::Text));
        edTextFilter->setText(text);
        break;
    case FilterKind::Numeric:
        pgFilters->setCurrentIndex(int(Page::Numeric));
        edNumFilter->setText(text);
        break;
    case FilterKind::DateTime:
        pgFilters->setCurrentIndex(int(Page::Date));
        showDateText(text);
        break;
    default:
        pgFilters->setCurrentIndex(int(Page::Blank));
        break;
    }
    m_filling = false;
}

// Expects m_filling to be set by the caller, since setting the check box and pickers here would
// otherwise rewrite the row text. Text that is empty or cannot be parsed shows the start and end
// of the file.
void TfrmFilter::showDateText(const QString& text)
{
    if (text.isEmpty()) {
        resetDates();
        return;
    }
    QDateTime from;
    QDateTime to;
    try {
        ParseDateRange(text, from, to);
    } catch (const actlog::ConversionError&) {
        resetDates();
        return;
    }
    const bool range = text.contains(Through);
    ckExact->setChecked(!range);
    // The check box handler is held back by m_filling, so the end pickers and the start label have
    // to be switched here.
    enableEnd(range);
    setStart(from);
    if (range)
        setEnd(to);
}

void TfrmFilter::setRowText(const QString& text)
{
    ui::TListItem* row = lvFilterFields->selected();
    // Without a selected row there is nowhere to put the text, and it is dropped.
    if (!row)
        return;
    row->setSubItem(ValueColumn, text);
    // The column grows but never shrinks here. At a width of 120, a text of 130 pixels widens it
    // to 155, while one of 90 needs 115 and changes nothing.
    const int wanted = QFontMetrics(lvFilterFields->font()).horizontalAdvance(text) + ValueMargin;
    if (wanted > lvFilterFields->column(ValueColumnIndex).width)
        lvFilterFields->setColumnWidth(ValueColumnIndex, wanted);
}

QDateTime TfrmFilter::startValue() const
{
    return QDateTime(dtpStartDate->date(), dtpStartTime->time());
}

QDateTime TfrmFilter::endValue() const
{
    return QDateTime(dtpEndDate->date(), dtpEndTime->time());
}

void TfrmFilter::setPickers(QDateEdit* date, QTimeEdit* time, const QDateTime& value)
{
    // A date outside the picker's range leaves both date and time alone, so the two never mix an
    // old and a new value. The time itself is not checked.
    if (value.date() > date->maximumDate() || value.date() < date->minimumDate()) {
        ui::beep();
        return;
    }
    date->setDate(value.date());
    time->setTime(value.time());
}

void TfrmFilter::setStart(const QDateTime& value)
{
    setPickers(dtpStartDate, dtpStartTime, value);
}

void TfrmFilter::setEnd(const QDateTime& value)
{
    setPickers(dtpEndDate, dtpEndTime, value);
}

void TfrmFilter::enableEnd(bool enabled)
{
    // The list type is spelled out because the pickers and the label are of different classes,
    // from which no common element type could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{dtpEndDate, dtpEndTime, lblEnd})
        control->setEnabled(enabled);
    lblStart->setText(enabled ? QStringLiteral("On or after:") : QStringLiteral("At exactly:"));
}

void TfrmFilter::resetDates()
{
    // The former flag is restored rather than cleared: showDateText gets here with it set and its
    // caller still relies on it, while btnDateClearClick gets here with it clear.
    const bool filling = m_filling;
    m_filling = true;
    ckExact->setChecked(false);
    enableEnd(true);
    setEnd(m_fileEnd);
    setStart(m_fileStart);
    m_filling = filling;
}

// Turns the pickers into the selected row's text. "Exact" gives the start alone, and an end on a
// later day gives a range. In the remaining cases the text stays empty, which removes the row's
// filter, and an end before the start is moved up to it.
void TfrmFilter::UpdateDateValue()
{
    // The corrections to the end pickers below emit signals that would call this method again. The
    // flag is cleared at the end, not restored, so the method is meant to be entered with it
    // clear.
    m_filling = true;
    QString text;
    if (ckExact->isChecked()) {
        enableEnd(false);
        text = FilterDateTimeText(startValue());
    } else {
        enableEnd(true);
        if (dtpEndDate->date() > dtpStartDate->date()) {
            text = FilterDateTimeText(startValue()) + Through + FilterDateTimeText(endValue());
        } else if (dtpStartDate->date() > dtpEndDate->date()) {
            // With a start of 3 May 10:00 and an end of 2 May 09:00, the end becomes 3 May 10:00
            // and the row text is emptied.
            setEnd(startValue());
        } else if (dtpEndTime->time() < dtpStartTime->time()) {
            // A range inside one day is set only through "Exact".
            dtpEndTime->setTime(dtpStartTime->time());
        }
    }
    m_filling = false;
    setRowText(text);
}

void TfrmFilter::btnDateClearClick()
{
    resetDates();
    // resetDates works under m_filling and leaves the row alone, so its text is emptied here.
    setRowText({});
}

// Rebuilds the whole list of the shown type from its rows, replacing what was stored. Rows without
// text give no item, so emptying a row's text is how its filter is deleted.
void TfrmFilter::SaveFilters()
{
    std::vector<TFieldFilterItem> items;
    for (int i = 0; i < lvFilterFields->count(); ++i) {
        const QString text = lvFilterFields->item(i)->SubItem(ValueColumn);
        if (text.isEmpty())
            continue;
        TFieldFilterItem item;
        item.RecType = m_shownType;
        // Turns the row number back into the field position, the reverse of the loop in
        // FillFields.
        item.FieldIndex = firstField() + i;
        item.Kind = m_log.FieldType(m_shownType, item.FieldIndex);
        switch (FilterKind(item.Kind)) {
        case FilterKind::Text:
            item.Values = ParseTextValues(text.trimmed());
            break;
        case FilterKind::Numeric:
            item.Values = ParseNumericValues(text.trimmed());
            break;
        case FilterKind::DateTime:
            try {
                ParseDateRange(text, item.DateFrom, item.DateTo);
            } catch (const actlog::ConversionError&) {
                continue; // only the pickers write these texts; one that does not read back filters nothing
            }
            break;
        default:
            continue;
        }
        items.push_back(std::move(item));
    }
    // A type without filters loses its entry, so saving leaves no empty list behind.
    if (items.empty())
        m_filters.erase(m_shownType);
    else
        m_filters[m_shownType] = std::move(items);
}

void TfrmFilter::btnClearAllClick()
{
    // Empties the lists of every record type, not just the one shown, and does so at once: closing
    // the dialog without OK does not bring them back. FillFields must follow, or the old row texts
    // would be stored again by the next SaveFilters.
    m_filters.clear();
    FillFields();
}

void TfrmFilter::btnOKClick()
{
    // Only the entry on screen is still unsaved; the others were stored when the user switched
    // away from them.
    SaveFilters();
}

bool TfrmFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid for key events only. Returning true
    // swallows the key, so the edit never receives it.
    if (watched == edNumFilter && event->type() == QEvent::KeyPress &&
        !numericKeyAccepted(*static_cast<QKeyEvent*>(event))) {
        ui::beep();
        return true;
    }
    return ui::TForm::eventFilter(watched, event);
}

} // namespace arkeo
