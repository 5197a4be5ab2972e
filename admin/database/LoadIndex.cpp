/*
 * Runs the wizard from two catalogue queries to a written control file. FormShow sends the index
 * query; readIndexes fills the list and, after the last piece, asks for the subspaces, which
 * readSubspaces passes to the storage page. The Next button moves from the first page to the
 * second and there calls finish, which collects the names, checks them, asks before overwriting
 * and writes. The current table and the selected segments are read from the browser, not kept in
 * the wizard.
 */
#include "admin/database/LoadIndex.h"

#include "admin/browser/Base.h"
#include "admin/browser/NodeObjects.h"
#include "admin/database/ControlFileStorage.h"
#include "admin/database/ControlFiles.h"
#include "admin/database/SQLText.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"
#include "ui/TreeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace arkadmin {

namespace {

QLabel* wrapped(const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setWordWrap(true);
    return label;
}

// Gives null without a browser, without a current table, or when the node's data is of another
// type; callers have to test for it.
const TTblInfo* tableInfo(const TfrmBase* browser)
{
    return browser && browser->tnCurrTbl ? dynamic_cast<const TTblInfo*>(browser->tnCurrTbl->Data()) : nullptr;
}

} // namespace

// Both pages exist from the start in one stacked widget: index 0 is the index list, index 1 the
// storage page. The page order matters, since btnNextClick decides by the index.
TfrmLoadIndex::TfrmLoadIndex(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmLoadIndex"));
    setWindowTitle(QStringLiteral("Load Index"));
    nbLoadIndex = new QStackedWidget;
    nbLoadIndex->setObjectName(QStringLiteral("nbLoadIndex"));
    auto* indexes = new QWidget;
    indexes->setObjectName(QStringLiteral("tsIndexes"));
    lvIndexes = new ui::TListView;
    lvIndexes->setObjectName(QStringLiteral("lvIndexes"));
    lvIndexes->setMultiSelect(true);
    lvIndexes->addColumn(QStringLiteral("Index Name"), 120);
    lvIndexes->addColumn(QStringLiteral("Type"), 60);
    lblStatus = new QLabel(QStringLiteral("Ready"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    auto* indexLayout = new QVBoxLayout(indexes);
    indexLayout->addWidget(wrapped("This procedure creates a Load Index control file, for use with the QD FTP Loader, "
                                   "for loading new indexes with the selected segments."));
    indexLayout->addWidget(
        wrapped("From the list of deferred indexes below, select one or more indexes to be loaded:"));
    indexLayout->addWidget(lvIndexes, 1);
    indexLayout->addWidget(lblStatus);
    tsStorage = new TControlFileStorage;
    nbLoadIndex->addWidget(indexes);
    nbLoadIndex->addWidget(tsStorage);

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
    layout->addWidget(nbLoadIndex, 1);
    layout->addLayout(buttons);
    resize(460, 380);
}

// The sort order is part of the contract with readIndexes: it brings the rows of one index
// together, which lets that method drop repeats by looking at the previous name only. The table
// name comes from the tree node's text, its owner from the node's data, and both enter the
// statement as literals.
std::string TfrmLoadIndex::indexQuery() const
{
    const TfrmBase* list = browser();
    const TTblInfo* table = tableInfo(list);
    if (!table)
        return {};
    return "SELECT IDXNAME, IDXMETHOD, IDXSEQ FROM SYSADM.SYSTBLSPACES, SYSADM.SYSINDEXES WHERE TBL=" +
           database::literal(list->tnCurrTbl->Text().toStdString()) +
           " AND TBLOWNER=" + database::literal(table->Owner) +
           " AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSINDEXES.TSID AND IDXCOMPRESS = 'C' ORDER BY IDXNAME, IDXSEQ";
}

void TfrmLoadIndex::FormShow()
{
    TDatabaseDialog::FormShow();
    nbLoadIndex->setCurrentIndex(0);
    tsStorage->proposeFile(frmMain, "LoadIndex.ldr");
    GetIndexList();
}

void TfrmLoadIndex::GetIndexList()
{
    const std::string query = indexQuery();
    // Without a table there is nothing to ask, so no request goes out and the subspace query that
    // would follow is not sent either.
    if (query.empty()) {
        GenFuncs::ShowErrorBox("GetIndexList(): tnCurrTbl not set!");
        return;
    }
    lblStatus->setText(QStringLiteral("Getting index information..."));
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendQuery(kIndexes, query);
}

void TfrmLoadIndex::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kIndexes)
        readIndexes(message);
    else if (kind == kSubspaces)
        readSubspaces(message);
}

// Called once per piece of the reply. For the rows (IX1, B), (IX1, B), (IX2, H) the list gets two
// items, IX1 as "Value" and IX2 as "Hash".
void TfrmLoadIndex::readIndexes(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    if (piece.outcome == database::SQLPiece::Outcome::Error)
        return; // shown; the wizard stays open
    if (piece.outcome == database::SQLPiece::Outcome::NoRows) {
        lblStatus->setText(QStringLiteral("No indexes"));
        // The message box runs an event loop in which the wizard can be destroyed; the guard keeps
        // setModalResult from being called on a dead object.
        const QPointer<TfrmLoadIndex> self(this);
        GenFuncs::ShowInfoBox(kNoIndexes);
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    }
    // Clearing on the first piece only keeps the rows of earlier pieces. m_lastIndex must survive
    // between pieces too, because the rows of one index may be split over two of them.
    if (piece.first) {
        m_lastIndex.clear();
        lvIndexes->clear();
    }
    for (const database::Row& row : piece.rows) {
        // The size test comes first: a row with fewer than two fields would otherwise be read past
        // its end here or below.
        if (row.size() < 2 || row[0] == m_lastIndex)
            continue; // one row per column of an index
        m_lastIndex = row[0];
        ui::TListItem* item = lvIndexes->add(QString::fromStdString(row[0]));
        item->setImageIndex(0);
        // A method other than B or H still gets its row, with an empty type.
        item->addSubItem(row[1] == "B" ? QStringLiteral("Value") : row[1] == "H" ? QStringLiteral("Hash") : QString());
    }
    // The second query waits for the end of the first, so the replies of the two do not mix.
    if (!piece.last)
        return;
    const TTblInfo* table = tableInfo(browser());
    lblStatus->setText(QStringLiteral("Getting subspace information..."));
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendQuery(kSubspaces, database::subspaceQuery(table ? table->Tablespace : std::string()));
}

void TfrmLoadIndex::readSubspaces(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    // A failure here leaves the wizard open with its index list, and only the status line tells of
    // it.
    if (piece.outcome != database::SQLPiece::Outcome::Rows) {
        lblStatus->setText(QStringLiteral("Error retrieving subspace info"));
        return;
    }
    for (const database::Row& row : piece.rows)
        if (row.size() >= 2)
            tsStorage->addSubspace(row[0], row[1]);
    if (piece.last) {
        lblStatus->clear();
        lvIndexes->setFocus();
    }
}

// One button serves both pages. The selection is tested on leaving the first page, and finish does
// not test it again, since the list cannot be reached from the second page.
void TfrmLoadIndex::btnNextClick()
{
    if (nbLoadIndex->currentIndex() != 0) {
        finish();
        return;
    }
    if (lvIndexes->selCount() == 0) {
        GenFuncs::ShowWarningBox("You must select at least one index.");
        return;
    }
    nbLoadIndex->setCurrentIndex(1);
    btnPrev->setEnabled(true);
    btnNext->setText(QStringLiteral("Finish"));
}

// Takes back the three changes made by btnNextClick; the selected indexes and the storage page's
// entries stay as they are.
void TfrmLoadIndex::btnPrevClick()
{
    nbLoadIndex->setCurrentIndex(0);
    btnPrev->setEnabled(false);
    btnNext->setText(QStringLiteral("Next >"));
}

// Everything that goes into the file is collected and checked before the first question, so a
// refused name leaves an existing file untouched and the wizard open.
void TfrmLoadIndex::finish()
{
    const std::string file = tsStorage->fileName();
    if (file.empty()) {
        GenFuncs::ShowWarningBox("You must provide an control file name.");
        return;
    }
    // The items are kept beside their names because they are needed again after writing, to change
    // the selection. The names follow the order of the list, not the order of clicking.
    std::vector<ui::TListItem*> chosen;
    for (int row = 0; row < lvIndexes->count(); ++row)
        if (lvIndexes->item(row)->isSelected())
            chosen.push_back(lvIndexes->item(row));
    std::vector<std::string> indexes;
    for (const ui::TListItem* item : chosen)
        indexes.push_back(item->Caption().toStdString());
    std::vector<std::string> segments;
    if (const TfrmBase* list = browser()) {
        for (const ui::TListItem* row : list->lvSegments->selectedItems())
            segments.push_back(row->Caption().toStdString());
    }
    // The subspace number comes from the catalogue's reply and is written too.
    const std::string subspace = tsStorage->subspace();
    auto refused = database::unwritableName(indexes, "index name");
    if (!refused)
        refused = database::unwritableName(segments, "segment tag");
    if (!refused)
        refused = database::unwritableName({subspace}, "subspace");
    if (refused) {
        GenFuncs::ShowErrorBox(*refused);
        return;
    }
    // Both the question and the final message run an event loop, so the wizard may be gone after
    // either. The writing step uses local copies only.
    const QPointer<TfrmLoadIndex> self(this);
    // A new file is written without a question; answering no leaves the wizard on the storage
    // page, where another name can be given.
    if (std::filesystem::exists(file) && !GenFuncs::ConfirmBox("Overwrite existing file " + file + "?"))
        return;
    if (!self)
        return;
    database::writeControlFile(file, database::loadIndexText(indexes, subspace, segments));
    // What was written is deselected, so that the lists show what is left to load.
    const QPointer<TfrmBase> list(browser());
    // The browser is fetched again and held by a guard, since it is a window of its own and need
    // not live as long as this method.
    if (list)
        for (ui::TListItem* row : list->lvSegments->selectedItems())
            row->setSelected(false);
    if (chosen.size() >= 2)
        for (ui::TListItem* item : chosen)
            item->setSelected(false);
    GenFuncs::ShowInfoBox("The Load Index control file was successfully written.");
    if (self)
        setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin
