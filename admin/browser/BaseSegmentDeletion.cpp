// The deletion of a table's load segments below relational-manager release 3.3, one selected segment after the
// other: its files are listed (the segment file chain), then its catalogue rows are deleted (the segment row, its
// file rows, the rows of its range indexes in the range tables) and its files deleted in the storage manager, each
// step waiting for its reply. Every step's reply is checked: the first failure stops the deletion with its box,
// leaving that segment selected and undimmed and the later ones untouched (rows deleted before stay deleted). In
// the older build the file deletions are written into the script "segdel.scr" instead of being sent.
#include "admin/browser/Base.h"
#include "admin/browser/CommandValues.h"
#include "admin/browser/DatabaseObjectStatements.h"
#include "admin/browser/DatabaseStatements.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/TreeView.h"

#include <QDir>

#include <filesystem>
#include <fstream>

namespace arkadmin {

namespace {

constexpr uint8_t kRangeIndexIds = 62;
constexpr const char* kNoAnswer = "The segment deletion stops: a step was not answered in time.";

} // namespace

void TfrmBase::NextSegmentDelete()
{
    if (lvSegments->selected()) {
        if (!SegmentDeleting)
            SegmentScriptStarted = false; // a new deletion writes its script anew
        SegmentDeleting = true;
        SegmentDeletionNext = true;
        screenCursor(ui::Cursor::HourGlass);
        GetSegmentFiles(false);
        return;
    }
    SegmentDeleting = false;
    ListSegments(lvSegments->Hint.toStdString());
}

void TfrmBase::stopSegmentDeletion(const std::string& why)
{
    SegmentDeleting = false;
    screenCursor(ui::Cursor::Default);
    if (!why.empty())
        GenFuncs::ShowErrorBox(why);
}

bool TfrmBase::segmentStatement(const std::optional<std::string>& statement)
{
    if (!statement) {
        stopSegmentDeletion("The segment deletion stops: the catalogue ids of the segment are not numbers.");
        return false;
    }
    const QPointer<TfrmBase> self(this);
    if (!SendSQLWait(*statement) || !self)
        return false;
    if (SyncOK)
        return true;
    if (SyncSQLReply.empty()) {
        stopSegmentDeletion(kNoAnswer);
    } else {
        SegmentDeleting = false;
        screenCursor(ui::Cursor::Default);
        frmMain->CheckDBError(SyncSQLReply);
    }
    return false;
}

void TfrmBase::DeleteSegmentRows()
{
    const auto* table = tnCurrTbl ? dynamic_cast<const TTblInfo*>(tnCurrTbl->Data()) : nullptr;
    if (!table) {
        stopSegmentDeletion("The segment deletion stops: no current table.");
        return;
    }
    const bool older = frmMain && frmMain->OlderBuild();
    if (!segmentStatement(segmentRowDeletion(table->ID, SegmentID, older)))
        return;
    if (!segmentStatement(segmentFilesDeletion(table->ID, SegmentID)))
        return;
    RangeIndexIds.clear();
    screenCursor(ui::Cursor::SQLWait);
    sendDatabaseQuery(kRangeIndexIds, rangeIndexesQuery(tnCurrTbl->Text().toStdString(), table->Owner));
}

void TfrmBase::ParseRangeIndexIDs(std::span<const uint8_t> message)
{
    CataloguePiece piece = readCataloguePiece(message, 1, true);
    if (piece.outcome == CataloguePiece::Ignored)
        return;
    if (piece.outcome == CataloguePiece::Failed) {
        SegmentDeleting = false;
        screenCursor(ui::Cursor::Default);
        frmMain->CheckDBError(message);
        return;
    }
    for (const std::vector<std::string>& row : piece.rows)
        RangeIndexIds.push_back(row.front());
    if (piece.outcome == CataloguePiece::Rows && !piece.last)
        return;
    const QPointer<TfrmBase> self(this);
    const std::vector<std::string> ids = std::move(RangeIndexIds);
    RangeIndexIds.clear();
    for (const std::string& id : ids)
        for (const std::string& rangeTable : rangeTables())
            if (!segmentStatement(rangeRowsDeletion(rangeTable, id, SegmentID)) || !self)
                return;
    DeleteSegmentFiles();
}

void TfrmBase::DeleteSegmentFiles()
{
    std::vector<std::string> lines;
    for (int index = 0; index < lvGeneral->count(); ++index) {
        const ui::TListItem* row = lvGeneral->item(index);
        const QString file = row->Caption();
        const QString group = row->SubItem(0);
        if (!quotableValue(file) || !bareValue(group)) {
            stopSegmentDeletion("The segment deletion stops: the file " + file.toStdString() +
                                " cannot be named in a command.");
            return;
        }
        lines.push_back("DELETE \"" + file.toStdString() + "\" /GROUP=" + group.toStdString() + " /VERSION=0");
    }
    if (frmMain && frmMain->OlderBuild()) {
        // The older build writes the deletions into a script the operator runs.
        // Without a script folder the home folder takes it, as for the exports, not the working folder.
        const std::filesystem::path folder =
            AdminPrefs.ScriptDir.empty() ? QDir::homePath().toStdString() : AdminPrefs.ScriptDir;
        const std::filesystem::path script = folder / "segdel.scr";
        std::ofstream out(script, std::ios::binary | (SegmentScriptStarted ? std::ios::app : std::ios::trunc));
        for (const std::string& line : lines)
            out << line << "\r\n";
        out.close();
        SegmentScriptStarted = true;
        if (!out) {
            stopSegmentDeletion("Could not write " + script.string() + ".");
            return;
        }
    } else {
        const QPointer<TfrmBase> self(this);
        for (const std::string& line : lines) {
            if (!SendCLWait(line) || !self)
                return;
            if (!SyncOK) {
                stopSegmentDeletion(kNoAnswer);
                return;
            }
            if (GenFuncs::ShowAdvisory(SyncReply)) {
                if (self)
                    stopSegmentDeletion({});
                return;
            }
        }
    }
    if (ui::TListItem* segment = lvSegments->selected()) {
        segment->setCut(true);
        segment->setSelected(false);
    }
    NextSegmentDelete();
}

} // namespace arkadmin
