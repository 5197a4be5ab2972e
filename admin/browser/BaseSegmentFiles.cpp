// TfrmBase: the files of a table segment, found in a chain of requests: the segment's table files from the
// catalogue, the table's index ids, each index's files of the segment, then each file's details from the storage
// manager. The chain ends by showing the files or, for a segment script, by handing them on.
#include "admin/browser/Base.h"

#include "admin/browser/DatabaseStatements.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ListSort.h"
#include "admin/browser/ReqKinds.h"
#include "admin/browser/SQLPieces.h"
#include "admin/frame/Main.h"

#include "ui/Screen.h"

#include <algorithm>
#include <utility>

namespace arkadmin {

namespace {

// One code serves both the comparison and SortColumn, so the recorded sort column matches the
// order the rows are given.
constexpr int kChainSortCode = 6;

//! A file name and group that can go into a SHOW FILE line as they are (the name in quotes, the group bare).
bool commandSafe(const std::string& file, const std::string& group)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative
    // and count as a control character. A space is 0x20 and passes this test.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
    // Spaces and slashes are allowed in the file name because quotes enclose it. In the bare group
    // they would end the value or start a qualifier, so "PROD/X" is refused.
    return !file.empty() && file.find('"') == std::string::npos && std::none_of(file.begin(), file.end(), control) &&
           !group.empty() && group.find_first_of(" /\"") == std::string::npos &&
           std::none_of(group.begin(), group.end(), control);
}

QString filesText(int count)
{
    return QString::fromStdString(groupedNumber(count));
}

} // namespace

// Starts the chain for the selected segment. SegmentDisplay and SegmentDeleting are set here and
// read in endSegmentChain, where they choose how the chain ends. Sub items are counted after the
// caption, hence the column count less 2: with 8 columns the last one is SubItem(6).
void TfrmBase::GetSegmentFiles(bool show)
{
    const ui::TListItem* segment = lvSegments->selected();
    if (!segment)
        return;
    // "Segment ID" is the last column in both builds' layouts (the older one has no Load Confirmed).
    SegmentID = segment->SubItem(lvSegments->columnCount() - 2).toStdString();
    clearGeneralList(BaseListKind::SegmentFiles);
    if (show) {
        setTitle("  Files in Segment: " + segment->Caption());
        bringToFront(lvGeneral);
    }
    TotalKB = 0;
    ListCount = 0;
    setStatusText(" Getting segment file information...");
    SegmentDisplay = show;
    // Only the chain a segment deletion starts ends in the deletion of the segment.
    SegmentDeleting = std::exchange(SegmentDeletionNext, false);
    const auto* table = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr;
    const std::optional<std::string> query = segmentTableFilesQuery(table ? table->ID : "", SegmentID);
    if (!query) {
        refuseStatement(" Error: segment file information unavailable", "GetSegmentFiles");
        return;
    }
    sendDatabaseQuery(ReqKind::SegmentTableFiles, *query);
}

// Runs once per piece of the reply. Only the first piece has a header, so the error test, the
// reset of lvWork and the start of the walker happen there, and later pieces add to what is
// already held.
void TfrmBase::ParseSegmentTableFiles(std::span<const uint8_t> message)
{
    size_t offset = kLaterPieceValues;
    if (firstPiece(message)) {
        const SQLHeader header = readSQLHeader(message);
        if (header.error != 0) {
            setStatusText(" Error: segment file information unavailable");
            screenCursor(ui::Cursor::Default);
            return;
        }
        if (header.columnCount == 0) {
            setStatusText(" Error: no segment files found");
            screenCursor(ui::Cursor::Default);
            return;
        }
        // lvWork is the queue of files for the whole chain: index files are appended to it later,
        // and NextSegmentFileInfo empties it. It must therefore be cleared only here.
        lvWork->clear();
        lvWork->clearColumns();
        lvWork->addColumn("File", 100);
        lvWork->addColumn("Group", 50);
        SegmentWalker.start(header.columnCount);
        offset = header.firstValue;
    }
    SegmentWalker.read(message, offset);
    for (const std::vector<std::string>& pair : SegmentWalker.takeRows())
        if (pair.size() >= 2)
            lvWork->add(QString::fromStdString(pair[0]))->addSubItem(QString::fromStdString(pair[1]));
    setStatusText(" " + filesText(lvWork->count()) + " segment table files found...");
    // The next request waits for the last piece, otherwise each piece would send its own index
    // query.
    if (!lastPiece(message))
        return;
    // Without table files the index steps are skipped, but the end of the chain still runs, so a
    // display or a deletion goes on from there.
    if (lvWork->count() == 0) {
        endSegmentChain();
        return;
    }
    const auto* table = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr;
    sendDatabaseQuery(ReqKind::SegmentIndexIds, segmentIndexIdsQuery(table ? table->Owner : "",
                                                                     tnCurrTbl ? tnCurrTbl->Text().toStdString() : ""));
}

// Collects the index ids in IndexQueue. A failure or an empty answer does not stop the chain: it
// goes on with the table files already in lvWork.
void TfrmBase::ParseIndexIDs(std::span<const uint8_t> message)
{
    size_t offset = kLaterPieceValues;
    if (firstPiece(message)) {
        const SQLHeader header = readSQLHeader(message);
        if (header.error != 0) {
            setStatusText(" Index information unavailable");
            frmMain->CheckDBError(message);
            // Set a second time so that this text stands whatever CheckDBError left in the status
            // line.
            setStatusText(" Index information unavailable");
            IndexQueue.reset();
            NextIndexSegmentFiles(); // the table files alone
            return;
        }
        if (header.columnCount == 0) {
            setStatusText(" 0 index segments found");
            IndexQueue.reset();
            NextIndexSegmentFiles();
            return;
        }
        IndexQueue.emplace();
        SegmentWalker.start(header.columnCount);
        offset = header.firstValue;
    }
    // A reset queue means the first piece failed or had no columns and the chain has already moved
    // on. Handling a later piece would advance it a second time.
    if (!IndexQueue)
        return;
    SegmentWalker.read(message, offset);
    for (const std::vector<std::string>& row : SegmentWalker.takeRows())
        IndexQueue->insert(IndexQueue->end(), row.begin(), row.end());
    if (lastPiece(message))
        NextIndexSegmentFiles();
}

// Asks for the files of one index and returns; ParseIndexSegmentFiles calls it again after each
// answer. The loop repeats only when no statement could be built for an index. An absent queue and
// an empty one both lead on to the file details.
void TfrmBase::NextIndexSegmentFiles()
{
    while (IndexQueue && !IndexQueue->empty()) {
        setStatusText(" Getting index file information...");
        const std::string index = IndexQueue->front();
        // Taken off before the request is sent, so an index whose query fails is not asked for
        // again.
        IndexQueue->pop_front();
        if (const std::optional<std::string> query = segmentIndexFilesQuery(SegmentID, index)) {
            SegmentFilesFound = 0;
            sendDatabaseQuery(ReqKind::IndexSegmentFiles, *query);
            return;
        }
        refuseStatement(" Index file information unavailable", "NextIndexSegmentFiles");
    }
    IndexQueue.reset();
    // Counted now because NextSegmentFileInfo removes rows from lvWork as it goes: 3 table files
    // and 4 index files give 7.
    lvGeneral->AllocBy = lvWork->count();
    ListCount = 0;
    TotalKB = 0;
    NextSegmentFileInfo();
}

// Appends the files of one index to lvWork. An error or an answer without columns costs only this
// index, as the next one is requested all the same.
void TfrmBase::ParseIndexSegmentFiles(std::span<const uint8_t> message)
{
    size_t offset = kLaterPieceValues;
    if (firstPiece(message)) {
        const SQLHeader header = readSQLHeader(message);
        if (header.error != 0) {
            setStatusText(" Index file information unavailable");
            NextIndexSegmentFiles();
            return;
        }
        if (header.columnCount == 0) {
            NextIndexSegmentFiles();
            return;
        }
        SegmentWalker.start(header.columnCount);
        offset = header.firstValue;
    }
    SegmentWalker.read(message, offset);
    for (const std::vector<std::string>& pair : SegmentWalker.takeRows()) {
        if (pair.size() < 2)
            continue;
        lvWork->add(QString::fromStdString(pair[0]))->addSubItem(QString::fromStdString(pair[1]));
        // Counts this index alone, since it is zeroed before each index query: after 3 table
        // files, an index with 2 files reports 2 while lvWork holds 5.
        ++SegmentFilesFound;
    }
    setStatusText(" " + filesText(SegmentFilesFound) + " segment index files found...");
    if (lastPiece(message))
        NextIndexSegmentFiles();
}

// Takes files from the front of lvWork until one can be sent, then returns, so one SHOW FILE is
// requested per call. When the queue is empty the chain ends.
void TfrmBase::NextSegmentFileInfo()
{
    while (lvWork->count() > 0) {
        // Name and group are copied out first because the row is deleted before they are used.
        const std::string file = lvWork->item(0)->Caption().toStdString();
        const std::string group = lvWork->item(0)->SubItem(0).toStdString();
        lvWork->deleteItem(lvWork->item(0));
        if (!commandSafe(file, group)) {
            // A catalogue name that would change the command line is not sent.
            log("\r\n>> NextSegmentFileInfo: file name or group not usable in a command, skipped");
            continue;
        }
        sendListCommand(ReqKind::SegmentFileInfo, nullptr,
                        "SHOW FILE \"" + file + "\" /FULL /GROUP=" + group + " /VERS=0 /ORDER=ANY /XML");
        return;
    }
    endSegmentChain();
}

void TfrmBase::endSegmentChain()
{
    screenCursor(ui::Cursor::Default);
    // Must come before the display test: a deletion starts the chain with show false and would
    // otherwise end in the script branch.
    if (SegmentDeleting) {
        DeleteSegmentRows(); // the segment's files are known: its deletion goes on
        return;
    }
    if (!SegmentDisplay) {
        log("\r\n>> AddSegmentFiles: not in this version");
        if (SegmentScriptDone)
            SegmentScriptDone(RClickKind);
        return;
    }
    // Update brackets can be nested, so one endUpdate may not be enough; the list has to be
    // released before it is sorted and shown.
    while (lvGeneral->updating())
        lvGeneral->endUpdate();
    const int rows = lvGeneral->count();
    if (rows > 0)
        setEditState("DDDDEE");
    lvGeneral->customSort(
        [](const ui::TListItem& a, const ui::TListItem& b) { return CompareListItems(a, b, kChainSortCode); });
    SortColumn = kChainSortCode;
    SortAscending = true;
    const QString total = QString::fromStdString(groupedNumber(TotalKB));
    setStatusText(rows == 0   ? QString(" 0 files found")
                  : rows == 1 ? " 1 file found, using " + total + " KB of storage"
                              : " " + filesText(rows) + " files found, using " + total + " KB of storage");
}

// RClickKind is set before the dialog runs, because endSegmentChain hands it to SegmentScriptDone:
// 4 for a backup, 3 for an archive.
void TfrmBase::CopySegmentFiles(bool backup)
{
    RClickKind = backup ? 4 : 3;
    runStorageDialog(backup ? StorageDialogKind::SegmentBackup : StorageDialogKind::SegmentArchive, {});
}

} // namespace arkadmin
