/*
 * Lets the user put together a chart from offered measures and titles, and writes the choice into
 * a TChartDef. RunUserWizard creates both pages, shows them modally in turn and acts on the modal
 * result. A drop on the first page also fills the axis titles on the second, so the two pages are
 * tied together before the second is ever shown. Each list entry carries its measure number in its
 * item data, which takeWizardResult reads back at the end.
 */
#include "reports/UserWizard.h"

#include "reports/ChartDef.h"
#include "reports/DataFiles.h"
#include "reports/Main.h"

#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkeo {

namespace {

// Entries of both lists carry the measure's number under the first role; the second, telling
// overlay from primary, is set on selected entries only.
constexpr int MeasureRole = Qt::UserRole;
constexpr int OverlayRole = Qt::UserRole + 1;
//! The measures the wizard offers: the common and the per-library ones.
constexpr int32_t LastOfferedMeasure = 32;

QLabel* headingLabel(const QString& text, QWidget* parent)
{
    auto* heading = new QLabel(text, parent);
    QFont font = heading->font();
    font.setBold(true);
    // Scales the inherited font, so a 10-point dialog font gives a 13-point heading.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    return heading;
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Gives an empty text for a number that has no measure.
QString unitsOf(int32_t measure)
{
    const TUserMeasure* row = userMeasure(measure);
    // The length is passed along so that the conversion does not depend on a closing zero byte.
    return row ? QString::fromUtf8(row->Units.data(), qsizetype(row->Units.size())) : QString();
}

// An unknown number counts as not per library.
bool isPerLibraryMeasure(int32_t measure)
{
    const TUserMeasure* row = userMeasure(measure);
    return row && row->Kind == KindLibrary;
}

QPushButton* namedButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// --- the selected list -------------------------------------------------------------------------------------------

TMeasureDropList::TMeasureDropList(QWidget* parent, const QListWidget* source) : QListWidget(parent), m_source(source)
{
    setAcceptDrops(true);
    // Entries can be dropped here but not dragged out or moved about within the list.
    setDragDropMode(QAbstractItemView::DropOnly);
}

void TMeasureDropList::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The same test as on entering, repeated for moves because the base class would otherwise decide
// by its own rules whether the place under the cursor takes the drop.
void TMeasureDropList::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Takes the measure from the source list's current row and not from the dragged data. The base
// class is not called, since it would insert a row of its own beside the one that onDrop adds.
void TMeasureDropList::dropEvent(QDropEvent* event)
{
    // The list adds its own entries: the dragged row stays in the available list.
    const QListWidgetItem* dragged = m_source->currentItem();
    if (!acceptsDragFrom(event->source()) || !dragged) {
        event->ignore();
        return;
    }
    // With a move as the result, the source view would remove the dragged row, and the measure
    // could not be chosen a second time.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onDrop)
        onDrop(dragged->data(MeasureRole).toInt());
}

void TMeasureDropList::keyPressEvent(QKeyEvent* event)
{
    // Delete is taken over only when a handler is set; other keys still reach the list, so moving
    // with the arrows keeps working.
    if (event->key() == Qt::Key_Delete && onDelete) {
        onDelete();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// --- page 1 ------------------------------------------------------------------------------------------------------

TfrmUserSelect::TfrmUserSelect(QWidget* owner, TfrmUserTitles* titles) : ui::TForm(owner), m_titles(titles)
{
    setObjectName(QStringLiteral("frmUserSelect"));
    setWindowTitle(QStringLiteral("User Defined Report Wizard"));

    auto* available = new QGroupBox(QStringLiteral("Available measures"), this);
    lbMeasures = new QListWidget(available);
    lbMeasures->setObjectName(QStringLiteral("lbMeasures"));
    // The rows are in order of name, so a row says nothing about the measure's number; use
    // MeasureRole for that.
    lbMeasures->setSortingEnabled(true);
    lbMeasures->setDragEnabled(true);
    lbMeasures->setDragDropMode(QAbstractItemView::DragOnly);
    lbMeasures->setDefaultDropAction(Qt::CopyAction);
    // Numbers without a measure and device measures are passed over, so the list can hold fewer
    // than 32 entries.
    for (int32_t measure = 1; measure <= LastOfferedMeasure; ++measure) {
        const TUserMeasure* row = userMeasure(measure);
        if (!row || row->Kind == KindDevice)
            continue;
        auto* item = new QListWidgetItem(QString::fromUtf8(row->Name.data(), qsizetype(row->Name.size())));
        item->setData(MeasureRole, measure);
        lbMeasures->addItem(item);
    }
    (new QVBoxLayout(available))->addWidget(lbMeasures);

    auto* selected = new QGroupBox(QStringLiteral("Selected measures"), this);
    lbSelected = new TMeasureDropList(selected, lbMeasures);
    lbSelected->setObjectName(QStringLiteral("lbSelected"));
    // The list only reports a drop or a Delete key; this form decides whether an entry is added or
    // removed.
    lbSelected->onDrop = [this](int32_t measure) { lbSelectedDragDrop(measure); };
    lbSelected->onDelete = [this] { lbSelectedDelete(); };
    (new QVBoxLayout(selected))->addWidget(lbSelected);

    auto* place = new QGroupBox(QStringLiteral("Place on report"), this);
    rbPrimary = new QRadioButton(QStringLiteral("as primary measure"), place);
    rbPrimary->setObjectName(QStringLiteral("rbPrimary"));
    rbPrimary->setChecked(true);
    rbOverlay = new QRadioButton(QStringLiteral("as overlay measure"), place);
    rbOverlay->setObjectName(QStringLiteral("rbOverlay"));
    auto* placeRows = new QVBoxLayout(place);
    placeRows->addWidget(rbPrimary);
    placeRows->addWidget(rbOverlay);

    btnNext = namedButton(QStringLiteral("Next   >"), "btnNext", this);
    btnCancel = namedButton(QStringLiteral("Cancel"), "btnCancel", this);
    // Ok from this page does not end the wizard: RunUserWizard takes it as the step to the second
    // page.
    setButtonModalResult(btnNext, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnNext);
    setCancelButton(btnCancel);

    auto* lists = new QHBoxLayout;
    lists->addWidget(available, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(place);
    right->addStretch(1);
    lists->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headingLabel(QStringLiteral("Measure Selection"), this));
    layout->addWidget(wrappedLabel(QStringLiteral("Select a measure from the available measures list box and drag it "
                                                  "to the selected measures box at the bottom. "),
                                   this));
    layout->addWidget(wrappedLabel(QStringLiteral("If you want the measure to be graphed using a right-hand axis "
                                                  "select \"as overlay measure\" before dragging.  "),
                                   this));
    layout->addLayout(lists, 2);
    layout->addWidget(selected, 1);
    layout->addLayout(buttons);
    resize(520, 520);

    // The choice between primary and overlay opens with the first drop, which is itself placed as
    // a primary measure.
    setPlacesEnabled(false);
    btnNext->setEnabled(false);
}

void TfrmUserSelect::setPlacesEnabled(bool enabled)
{
    rbPrimary->setEnabled(enabled);
    rbOverlay->setEnabled(enabled);
}

// Counts the entries not marked as overlay, because only those count towards the limit on primary
// measures.
int32_t TfrmUserSelect::primaryCount() const
{
    int32_t count = 0;
    for (int row = 0; row < lbSelected->count(); ++row)
        if (!lbSelected->item(row)->data(OverlayRole).toBool())
            ++count;
    return count;
}

// Adds a dropped measure as primary or overlay and keeps the axis titles in step. A refused
// measure shows a message and adds no entry. The same measure may be dropped more than once.
void TfrmUserSelect::lbSelectedDragDrop(int32_t measure)
{
    const TUserMeasure* row = userMeasure(measure);
    if (!row || !m_titles)
        return;
    const QString units = unitsOf(measure);
    bool asOverlay = false;
    // The first measure becomes primary whichever button is checked, and its units become the
    // suggested left axis title.
    if (lbSelected->count() == 0) {
        setPlacesEnabled(true);
        m_titles->edLeftY->setText(units);
    } else if (rbPrimary->isChecked()) {
        // The left axis title holds only while the units agree. When a measure in other units
        // joins, the title is emptied and the user has to enter one, since Finish needs it.
        if (m_titles->edLeftY->text() != units)
            m_titles->edLeftY->clear();
    } else if (isPerLibraryMeasure(measure)) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("The measure you have selected may not used as an overlay meaure."));
        return;
    } else {
        asOverlay = true;
    }
    // The overlay is left out of this count, so it can still be added when the primary places are
    // full.
    if (!asOverlay && primaryCount() >= MaxPrimaryMeasures) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("A report can show at most 21 measures."));
        return;
    }
    // There is one overlay at most. Its button is disabled and the primary one checked, so the
    // drops that follow become primary until the overlay is deleted.
    if (asOverlay) {
        Overlay = measure;
        m_titles->edRightY->setText(units);
        OverlayChosen = true;
        rbOverlay->setEnabled(false);
        rbPrimary->setChecked(true);
    }
    // lbSelectedDelete recognises the overlay by the word in this text, so a change to the suffix
    // has to be made there too.
    auto* item = new QListWidgetItem(
        QString::fromUtf8(row->Name.data(), qsizetype(row->Name.size())) +
        (asOverlay ? QStringLiteral(" as overlay measure") : QStringLiteral(" as primary measure")));
    item->setData(MeasureRole, measure);
    item->setData(OverlayRole, asOverlay);
    lbSelected->addItem(item);
    btnNext->setEnabled(true);
}

void TfrmUserSelect::lbSelectedDelete()
{
    QListWidgetItem* item = lbSelected->currentItem();
    // An item can be current without being selected, for instance after its selection was cleared;
    // Delete then does nothing.
    if (!item || !item->isSelected() || !m_titles)
        return;
    // Frees the overlay place: the button can be chosen again and the title of the right axis
    // goes. The text has to be read before the item is deleted.
    if (item->text().contains(QStringLiteral("overlay"))) {
        Overlay = 0;
        rbOverlay->setEnabled(true);
        m_titles->edRightY->clear();
    }
    // Deleting the item also takes it out of the list, so the count below no longer includes it.
    delete item;
    // Back to the state of a new page, where the next drop is again treated as the first one.
    if (lbSelected->count() == 0) {
        setPlacesEnabled(false);
        btnNext->setEnabled(false);
        m_titles->edLeftY->clear();
    }
}

// --- page 2 ------------------------------------------------------------------------------------------------------

TfrmUserTitles::TfrmUserTitles(QWidget* owner) : ui::TForm(owner)
{
    setObjectName(QStringLiteral("frmUserTitles"));
    setWindowTitle(QStringLiteral("User Defined Report Wizard"));
    edChartTitle = new QLineEdit(this);
    edChartTitle->setObjectName(QStringLiteral("edChartTitle"));
    edLeftY = new QLineEdit(this);
    edLeftY->setObjectName(QStringLiteral("edLeftY"));
    edRightY = new QLineEdit(this);
    edRightY->setObjectName(QStringLiteral("edRightY"));
    lblRightY = new QLabel(QStringLiteral("Right side y-axis description:"), this);
    btnFinish = namedButton(QStringLiteral("Finish"), "btnFinish", this);
    btnCancel = namedButton(QStringLiteral("Cancel"), "btnCancel", this);
    btnBack = namedButton(QStringLiteral("<  Back"), "btnBack", this);
    setButtonModalResult(btnFinish, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    // Back has a result of its own, so RunUserWizard can tell it from Cancel and return to the
    // first page.
    setButtonModalResult(btnBack, BackResult);
    setDefaultButton(btnFinish);
    setCancelButton(btnCancel);

    auto* fields = new QVBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Report title:"), this));
    fields->addWidget(edChartTitle);
    fields->addWidget(new QLabel(QStringLiteral("Left side y-axis description:"), this));
    fields->addWidget(edLeftY);
    fields->addWidget(lblRightY);
    fields->addWidget(edRightY);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBack);
    buttons->addStretch(1);
    buttons->addWidget(btnFinish);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headingLabel(QStringLiteral("Report Title and Labels"), this));
    layout->addWidget(wrappedLabel(QStringLiteral("Enter the text that will be displayed for the report title and "
                                                  "axis definitions.  The measures selected will automatically "
                                                  "appear in the legend."),
                                   this));
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(460, 320);

    btnFinish->setEnabled(false);
    // textChanged also follows setText, so titles filled in or cleared by drops on the first page
    // update the Finish button as typing does.
    for (QLineEdit* edit : {edChartTitle, edLeftY, edRightY})
        ui::connect(edit, &QLineEdit::textChanged, this, &TfrmUserTitles::editChange);
}

// Done at each showing and not in the constructor, because RunUserWizard passes on OverlayChosen
// just before the page is shown.
void TfrmUserTitles::FormShow()
{
    lblRightY->setEnabled(OverlayChosen);
    edRightY->setEnabled(OverlayChosen);
}

void TfrmUserTitles::editChange()
{
    // The report title and the left axis title are required; the right one may stay empty even
    // with an overlay.
    btnFinish->setEnabled(!edChartTitle->text().isEmpty() && !edLeftY->text().isEmpty());
}

// --- the run -----------------------------------------------------------------------------------------------------

namespace {

void takeWizardResult(TChartDef& settings, const TfrmUserSelect& measures, const TfrmUserTitles& titles,
                      int32_t libraries)
{
    // Clears the previous choice first, so an earlier overlay or a longer list of measures leaves
    // nothing behind.
    settings.OverlayMeasure = 0;
    settings.Measures = TChartDef::filledMeasures();
    size_t slot = 0;
    int32_t series = 0;
    for (int row = 0; row < measures.lbSelected->count(); ++row) {
        const QListWidgetItem* item = measures.lbSelected->item(row);
        const int32_t measure = item->data(MeasureRole).toInt();
        // The overlay entry is the one dropped as overlay; the same measure may also be a primary one.
        if (item->data(OverlayRole).toBool()) {
            settings.OverlayMeasure = measure;
            continue;
        }
        if (slot + 1 >= settings.Measures.size())
            break; // the end mark keeps its slot; the drops refuse a 22nd primary measure
        settings.Measures[slot++] = measure;
        // With 3 libraries, two ordinary measures and one per-library measure give 1 + 1 + 3 = 5
        // series. The overlay has left the loop body by now and is not counted.
        series += isPerLibraryMeasure(measure) ? libraries : 1;
    }
    settings.SeriesCount = series;
    settings.YTitle = titles.edLeftY->text().toStdString();
    settings.UserTitle = titles.edChartTitle->text().toStdString();
    settings.OverlayTitle = titles.edRightY->text().toStdString();
}

} // namespace

// Returns true on Cancel as well as on Finish; after Cancel, Measures[0] is -1, and the caller has
// to look at it. False means that the pages were destroyed while shown, and then `settings` must
// not be touched.
bool RunUserWizard(TChartDef& settings, int32_t libraries, QWidget* owner, TfrmMain* main)
{
    // The pages belong to the owner and go with it if it is closed during the modal loop; the
    // guarded pointers then become null instead of dangling. The titles page is made first because
    // the selection page writes to it.
    const QPointer<TfrmUserTitles> titles = new TfrmUserTitles(owner);
    const QPointer<TfrmUserSelect> measures = new TfrmUserSelect(owner, titles);
    const QPointer<TfrmMain> mainWindow(main);
    const auto freePages = [&] {
        // Deleting a null pointer does nothing, so this also works when the owner has already
        // deleted one or both pages.
        delete measures.data();
        delete titles.data();
    };
    int page = 0;
    // Both pages live through the whole loop, so going back and forth keeps the selected measures
    // and the typed titles.
    for (;;) {
        ui::TForm* form = page == 0 ? static_cast<ui::TForm*>(measures.data()) : titles.data();
        // The second page enables its right axis field from this flag in FormShow, so it has to be
        // copied before ShowModal.
        if (page == 1)
            titles->OverlayChosen = measures->OverlayChosen;
        if (mainWindow)
            mainWindow->CentreDialog(form);
        const ui::ModalResult result = form->ShowModal();
        if (!measures || !titles) {
            freePages(); // the owner went, and `settings` with it
            return false;
        }
        // Ok comes from both Next and Finish, and the page number tells them apart.
        if (result == ui::ModalResult::Ok && page == 0) {
            page = 1;
        } else if (result == ui::ModalResult::Ok) {
            takeWizardResult(settings, *measures, *titles, libraries);
            break;
        } else if (result == ui::ModalResult::Cancel) {
            // Only this mark is written on Cancel; the titles and the other settings keep their
            // earlier values.
            settings.Measures[0] = -1;
            break;
        } else if (result == BackResult) {
            page = 0;
        }
    }
    freePages();
    return true;
}

} // namespace arkeo
