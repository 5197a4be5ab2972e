/*
 * Turns two choices, which segments to take and how large the results should be, into a control
 * file. FormShow asks for the subspaces of the current table, and Reply adds them to the storage
 * page as the pieces arrive. btnNextClick checks the sizes before the storage page can be reached,
 * and finish relies on that when it copies them into the request. The table and the selected
 * segments are read from the browser only when finish runs.
 */
#include "admin/database/MergeSegs.h"

#include "admin/browser/Base.h"
#include "admin/browser/NodeObjects.h"
#include "admin/database/ControlFileStorage.h"
#include "admin/database/ControlFiles.h"
#include "admin/database/FormHelpers.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/storage/KeyFilters.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"
#include "ui/TreeView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace arkadmin {

namespace {

using forms::named;

// The unit's text is copied as it stands into the request, so a changed entry changes what is
// handed to mergeText.
QComboBox* unitBox(const char* name)
{
    auto* box = named(new QComboBox, name);
    box->addItems({QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    return box;
}

} // namespace

// The pages' order in the stacked widget is fixed by the button logic: index 0 holds the choices,
// index 1 the storage page.
TfrmMergeSegs::TfrmMergeSegs(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmMergeSegs"));
    setWindowTitle(QStringLiteral("Merge Segments"));
    nbLoadMerge = named(new QStackedWidget, "nbLoadMerge");
    auto* select = named(new QWidget, "tsSelect");
    radProcessAll = named(new QRadioButton(QStringLiteral("All selected segments")), "radProcessAll");
    radProcessAll->setChecked(true);
    radExclude = named(new QRadioButton(QStringLiteral("Exclude segments larger than: ")), "radExclude");
    edtExclude = named(new QLineEdit, "edtExclude");
    cbxExclude = unitBox("cbxExclude");
    radOneSeg = named(new QRadioButton(QStringLiteral("One segment")), "radOneSeg");
    radOneSeg->setChecked(true);
    radNoSmaller = named(new QRadioButton(QStringLiteral("Segments no smaller than:")), "radNoSmaller");
    edtNoSmaller = named(new QLineEdit, "edtNoSmaller");
    cbxNoSmaller = unitBox("cbxNoSmaller");
    // This limits typing only; btnNextClick tests the whole text again.
    for (QLineEdit* edit : {edtExclude, edtNoSmaller}) {
        edit->setMaximumWidth(80);
        filterKeys(edit, storage::KeyFilter::Numbers);
    }
    // A change within a pair fires toggled twice, once for the button switched off and once for
    // the one switched on. That does no harm, because the handler works out all states afresh.
    for (QRadioButton* each : {radProcessAll, radExclude, radOneSeg, radNoSmaller})
        ui::connect(each, &QRadioButton::toggled, this, [this] { radProcessClick(); });
    // The default buttons were checked before the signals were connected, so the first enabling of
    // the fields has to be done by hand.
    radProcessClick();

    auto* description = new QLabel(QStringLiteral(
        "This procedure creates a Load Merge control file, for use with the QD FTP Loader, to merge the selected "
        "segments into one or more large segments."));
    description->setWordWrap(true);
    // Each pair of radio buttons is a group of its own.
    auto* process = new QWidget;
    auto* processLayout = new QGridLayout(process);
    processLayout->addWidget(new QLabel(QStringLiteral("Process:")), 0, 0, 1, 3);
    processLayout->addWidget(radProcessAll, 1, 0, 1, 3);
    processLayout->addWidget(radExclude, 2, 0);
    processLayout->addWidget(edtExclude, 2, 1);
    processLayout->addWidget(cbxExclude, 2, 2);
    auto* into = new QWidget;
    auto* intoLayout = new QGridLayout(into);
    intoLayout->addWidget(new QLabel(QStringLiteral("Merge selected segments into:")), 0, 0, 1, 3);
    intoLayout->addWidget(radOneSeg, 1, 0, 1, 3);
    intoLayout->addWidget(radNoSmaller, 2, 0);
    intoLayout->addWidget(edtNoSmaller, 2, 1);
    intoLayout->addWidget(cbxNoSmaller, 2, 2);
    auto* selectLayout = new QVBoxLayout(select);
    selectLayout->addWidget(description);
    selectLayout->addWidget(process);
    selectLayout->addWidget(into);
    selectLayout->addStretch(1);
    tsStorage = new TControlFileStorage;
    nbLoadMerge->addWidget(select);
    nbLoadMerge->addWidget(tsStorage);

    btnPrev = namedButton("btnPrev", "< Prev");
    btnPrev->setEnabled(false);
    btnNext = namedButton("btnNext", "Next >");
    btnCancel = namedButton("btnCancel", "Cancel");
    btnOK = namedButton("btnOK", "OK");
    btnOK->hide();
    setDefaultButton(btnNext);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    ui::connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    ui::connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* each : {btnPrev, btnNext, btnOK, btnCancel})
        buttons->addWidget(each);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nbLoadMerge, 1);
    layout->addLayout(buttons);
    resize(480, 360);
}

// Both unit boxes return to KB each time the dialog is shown, while the sizes and the radio
// buttons are left as they were.
void TfrmMergeSegs::FormShow()
{
    TDatabaseDialog::FormShow();
    nbLoadMerge->setCurrentIndex(0);
    cbxExclude->setCurrentIndex(0);
    cbxNoSmaller->setCurrentIndex(0);
    tsStorage->proposeFile(frmMain, "LoadMerge.ldr");
    const TfrmBase* list = browser();
    // Without a current table, or with a node of another type, the query is built with an empty
    // tablespace name.
    const auto* table = list && list->tnCurrTbl ? dynamic_cast<const TTblInfo*>(list->tnCurrTbl->Data()) : nullptr;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendQuery(kSubspaces, database::subspaceQuery(table ? table->Tablespace : std::string()));
}

void TfrmMergeSegs::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kSubspaces)
        return;
    // Pieces are added as they come, with no step waiting for the last one, because nothing else
    // is requested afterwards.
    const database::SQLPiece piece = readPiece(message);
    if (piece.outcome != database::SQLPiece::Outcome::Rows)
        return; // an error is shown; no subspace leaves rotation
    for (const database::Row& row : piece.rows)
        if (row.size() >= 2)
            tsStorage->addSubspace(row[0], row[1]);
}

// Derives the state of the four fields from the radio buttons alone, so it may be called at any
// time and in any order. A size stays usable only while its own button is checked.
void TfrmMergeSegs::radProcessClick()
{
    edtExclude->setEnabled(radExclude->isChecked());
    cbxExclude->setEnabled(radExclude->isChecked());
    edtNoSmaller->setEnabled(radNoSmaller->isChecked());
    cbxNoSmaller->setEnabled(radNoSmaller->isChecked());
}

// On the second page the button means Finish. On the first, the sizes of the checked options must
// pass before the page changes; a field whose option is off may hold anything, as finish does not
// read it.
void TfrmMergeSegs::btnNextClick()
{
    if (nbLoadMerge->currentIndex() != 0) {
        finish();
        return;
    }
    // Pairs each option with its field so that both go through the same two tests. With only the
    // second option on, an empty size stops there, and the first field is skipped whatever it
    // holds.
    for (const auto& [radio, edit] : {std::pair{radExclude, edtExclude}, std::pair{radNoSmaller, edtNoSmaller}}) {
        if (!radio->isChecked())
            continue;
        // The cast drops the result of refuse, so that showing the box and leaving this void
        // method fit in one statement.
        if (edit->text().isEmpty())
            return (void)refuse(edit, "You must enter a segment size or select another option.");
        // A paste passes the key filter: the size goes into the file as typed.
        if (!storage::textPasses(storage::KeyFilter::Numbers, edit->text().toStdString()))
            return (void)refuse(edit, "A segment size may hold only digits and commas.");
    }
    nbLoadMerge->setCurrentIndex(1);
    btnPrev->setEnabled(true);
    btnNext->setText(QStringLiteral("Finish"));
}

// Restores the buttons of the first page; the sizes are tested again on the next press of Next.
void TfrmMergeSegs::btnPrevClick()
{
    nbLoadMerge->setCurrentIndex(0);
    btnPrev->setEnabled(false);
    btnNext->setText(QStringLiteral("Next >"));
}

// Fills the request, checks the names, asks what to do with an existing file and only then writes.
// Each early return before the writing leaves the file as it was and the wizard open, if it still
// exists.
void TfrmMergeSegs::finish()
{
    const std::string file = tsStorage->fileName();
    if (file.empty()) {
        GenFuncs::ShowWarningBox("You must provide an control file name.");
        return;
    }
    database::MergeRequest request;
    // If no browser is there, the table name and the tags stay empty and go through the same name
    // checks below.
    if (const TfrmBase* list = browser()) {
        if (list->tnCurrTbl)
            request.table = list->tnCurrTbl->Text().toStdString();
        for (const ui::TListItem* row : list->lvSegments->selectedItems())
            request.tags.push_back(row->Caption().toStdString());
    }
    request.subspace = tsStorage->subspace();
    // A size and its unit travel together and only for a checked option: 500 with MB sets
    // maxInSize to "500" and maxInUnit to "MB". Text left in a disabled field does not reach the
    // file.
    if (radExclude->isChecked()) {
        request.maxInSize = edtExclude->text().toStdString();
        request.maxInUnit = cbxExclude->currentText().toStdString();
    }
    if (radNoSmaller->isChecked()) {
        request.minOutSize = edtNoSmaller->text().toStdString();
        request.minOutUnit = cbxNoSmaller->currentText().toStdString();
    }
    // The subspace number comes from the catalogue's reply and is written too.
    auto refused = database::unwritableName({request.table}, "table name");
    // The checks stop at the first refusal, so a single message is shown and a later check cannot
    // replace it.
    if (!refused)
        refused = database::unwritableName(request.tags, "segment tag", true);
    if (!refused)
        refused = database::unwritableName({request.subspace}, "subspace");
    if (refused) {
        GenFuncs::ShowErrorBox(*refused);
        return;
    }
    // Up to three boxes follow, and during each the wizard may be destroyed, hence a test after
    // each one before going on. What is written comes from the local request and file name.
    const QPointer<TfrmMergeSegs> self(this);
    bool append = false;
    // For an existing file, yes to the first question appends and skips the second. No followed by
    // yes replaces the contents, and no twice writes nothing. For a new file neither question is
    // asked and append stays false.
    if (std::filesystem::exists(file)) {
        append = GenFuncs::ConfirmBox("Append to existing file " + file + "?");
        if (!self)
            return;
        if (!append && !GenFuncs::ConfirmBox("Overwrite existing file " + file + "?"))
            return;
        if (!self)
            return;
    }
    database::writeControlFile(file, database::mergeText(request), append);
    GenFuncs::ShowInfoBox("The Load Merge control file was successfully written.");
    if (self)
        setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin
