// The table sizes in the older configuration: the site id read once at the start, then for each table the group
// of its tablespace, its files by the name mask of its id, its index ids and each index's files by the same mask,
// the sizes read from the plain listings.
#include "admin/database/TblSize.h"

#include "admin/browser/Base.h"
#include "admin/database/TableSizeTexts.h"
#include "admin/database/VSETRecords.h"
#include "admin/frame/Main.h"

#include "ui/ListView.h"

namespace arkadmin {

using database::SQLPiece;
namespace tablesize = database::tablesize;

// Sets up the state the reply will be read against (empty buffer, step kind, run tag) before the
// line goes out. False means nothing was sent: either the run is cancelled or has no main form, or
// the send failed, in which case finish() has already closed the run and the caller must not go on
// with the table.
bool TfrmTblSize::command(Step step, const std::string& line)
{
    if (Cancelled || !frmMain)
        return false;
    ReplyBuffer.clear();
    ReqKind = step;
    Tag = RunTag;
    if (frmMain->SendCLRequest(true, 0, RunTag, line))
        return true;
    finish();
    return false;
}

void TfrmTblSize::olderStart()
{
    SiteId.clear();
    command(kSiteId, "SHOW SYSTEM SITE_ID");
}

// An empty site id does not stop the run: the tables are still walked, after the log line has told
// why their files cannot be found.
void TfrmTblSize::olderSite(std::span<const uint8_t> message)
{
    if (ReplyBuffer.add(message) != XMLCollector::Step::Complete)
        return;
    SiteId = database::siteIdOf(ReplyBuffer.text());
    ReplyBuffer.clear();
    if (SiteId.empty())
        log("\r\n>> The storage manager gave no site id: no table's files can be found");
    nextTable();
}

// Rows may come in several pieces, and TableGroup keeps the group between them, so it must be
// empty when a table's first piece arrives. The step waits for the last piece even when the group
// is already known. A table without a group is passed over with no bar.
void TfrmTblSize::olderGroup(const SQLPiece& piece)
{
    // The first row's group counts.
    if (piece.outcome == SQLPiece::Outcome::Rows && TableGroup.empty() && !piece.rows.empty() &&
        !piece.rows.front().empty())
        TableGroup = piece.rows.front().front();
    if (piece.outcome == SQLPiece::Outcome::Rows && !piece.last)
        return;
    if (piece.outcome == SQLPiece::Outcome::Error || TableGroup.empty()) {
        browserStatus(" Error occurred finding table's group.");
        nextTable();
        return;
    }
    // olderIndexIds() appends to the queue, so ids left from the previous table have to go first.
    // The flag marks the coming listing as the table's own.
    IndexIds.clear();
    m_olderIndexFiles = false;
    const std::optional<std::string> line = tablesize::olderFilesLine(currentDatabase(), SiteId, TableId, TableGroup);
    if (!line) {
        log("\r\n>> Files of table " + TableName + " not asked: its id, group or database cannot be used in a command");
        olderFilesCounted();
        return;
    }
    command(kOlderFiles, *line);
}

void TfrmTblSize::olderFiles(std::span<const uint8_t> message)
{
    // On false there is nothing to add here: either pieces are still awaited, or the listing was
    // skipped and olderFilesCounted() has already moved the run on.
    if (!wholeFileReply(message, &TfrmTblSize::olderFilesCounted))
        return;
    const int64_t bytes = tablesize::listedBytes(ReplyBuffer.text());
    ReplyBuffer.clear();
    TableBytes += bytes;
    TotalBytes += bytes;
    olderFilesCounted();
}

// Both kinds of listing end here, counted or skipped. After the table's own files the flag is
// still false, so the index ids are asked; after an index's files it is true, so the next index
// follows.
void TfrmTblSize::olderFilesCounted()
{
    if (m_olderIndexFiles) {
        olderNextIndex();
        return;
    }
    m_olderIndexFiles = true;
    ask(kOlderIndexIds, tablesize::olderIndexIdsQuery(TableOwner, TableName));
}

void TfrmTblSize::olderIndexIds(const SQLPiece& piece)
{
    // The table's own files are already counted, so it still gets its bar, without its indexes.
    if (piece.outcome == SQLPiece::Outcome::Error) {
        browserStatus(" Index list information unavailable");
        addBar();
        nextTable();
        return;
    }
    if (piece.outcome == SQLPiece::Outcome::NoRows) {
        addBar();
        nextTable();
        return;
    }
    // Ids are gathered from each piece, and the first index is asked for once the last piece is
    // in.
    for (const database::Row& row : piece.rows)
        IndexIds.insert(IndexIds.end(), row.begin(), row.end());
    if (piece.last)
        olderNextIndex();
}

// Sends one listing command per call and is entered again through olderFilesCounted() when that
// listing is done. With two usable ids it runs three times: two calls send a command, the third
// finds the queue empty, adds the bar and starts the next table.
void TfrmTblSize::olderNextIndex()
{
    const std::string database = currentDatabase();
    while (!Cancelled && !IndexIds.empty()) {
        const std::string id = IndexIds.front();
        IndexIds.pop_front();
        if (const std::optional<std::string> line = tablesize::olderFilesLine(database, SiteId, id, TableGroup)) {
            command(kOlderFiles, *line);
            return;
        }
        log("\r\n>> Files of index " + id + " of table " + TableName + " not asked: they cannot be named in a command");
    }
    // A cancelled table is only partly measured, so it gets no bar.
    if (Cancelled)
        return;
    addBar();
    nextTable();
}

} // namespace arkadmin
