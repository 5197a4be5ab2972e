// TfrmBase: the file list readers: every file of an FSET or a search, every file on one volume (sized by its
// extents there), and the one file of each step of a segment's file chain. Sizes add to the list's storage
// total; from storage-manager release 5.6 a file shows when its retention ends, in blue while it lasts.
#include "admin/browser/Base.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/XMLData.h"

#include "ui/Screen.h"

#include <QProgressBar>
#include <QPushButton>

namespace arkadmin {

namespace {

// Turns XML file replies into rows of lvGeneral and adds their sizes to TotalKB. ParseFiles and
// ParseVolumeFiles share parseFileReply, which waits until the reply is collected, adds a row for
// each FILEINFO record and closes with finishFileList, or with endCancellableList when cancelled
// or failed. ParseSegmentFileInfo takes one file per reply and then asks for the next through
// NextSegmentFileInfo, even after an error, so a missing file does not break the chain.
constexpr int kFileImage = 16;
constexpr int kTableSegmentImage = 3;
constexpr int kLongSegmentImage = 27;
constexpr int kIndexSegmentImage = 23;
constexpr int32_t kRetainedColour = 0xFF0000; // blue, as stored colours write it

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

//! The bytes of the current file's extents on the volume; std::nullopt when a size there cannot be read.
std::optional<int64_t> extentBytesOn(TXMLData& xml, const std::string& volume)
{
    // A file without child elements gives 0 bytes, which is a valid size and not the same as
    // std::nullopt.
    int64_t bytes = 0;
    if (!xml.OpenChildren())
        return bytes;
    bool readable = true;
    do {
        // In a do-while loop continue jumps to the condition, so Next() still moves on. Extents of
        // 4096 and 8192 bytes on this volume and one of 100 elsewhere give 12288.
        if (withoutQuotes(xml.GetText("EXTENT_LOCATION")) != volume)
            continue;
        const std::optional<int64_t> size = wholeNumber(xml.GetText("EXTENT_SIZE"));
        // One unreadable size spoils the whole sum, since a partial total would look like a real
        // one.
        readable = readable && size.has_value();
        bytes += size.value_or(0);
    } while (xml.Next());
    if (!readable)
        return std::nullopt;
    return bytes;
}

//! Adds the Modified and Retention Ends cells; whether the file is still retained.
bool addRetentionCells(ui::TListItem* row, TXMLData& xml, DateTime now)
{
    const std::string modified = xml.GetDateOrText("MODIFIED_FILE");
    row->addSubItem(fromStd(modified));
    // The end is worked out from the modification date just read, so both cells rest on the same
    // text.
    const RetentionCell end = retentionEnd(modified, xml.GetText("RETENTION"), now);
    row->addSubItem(fromStd(end.text));
    return end.retained;
}

} // namespace

void TfrmBase::finishFileList()
{
    pbStatus->hide();
    btnCancel->hide();
    // Rows arrive in the order of the reply and are sorted by name once at the end, while updates
    // are still held back by the beginUpdate of parseFileReply.
    lvGeneral->customSort(
        [](const ui::TListItem& a, const ui::TListItem& b) { return QString::compare(a.Caption(), b.Caption()); });
    const int rows = lvGeneral->count();
    const QString total = QString::fromStdString(groupedNumber(TotalKB));
    setStatusText(rows == 1 ? " 1 file found, using " + total + " KB of storage"
                            : " " + QString::fromStdString(groupedNumber(rows)) + " files found, using " + total +
                                  " KB of storage");
    lvGeneral->endUpdate();
    if (rows > 0)
        setEditState("DDDDEE");
    endCancellableList();
}

void TfrmBase::ParseFiles(std::span<const uint8_t> message)
{
    parseFileReply(message, false);
}

void TfrmBase::ParseVolumeFiles(std::span<const uint8_t> message)
{
    parseFileReply(message, true);
}

void TfrmBase::parseFileReply(std::span<const uint8_t> message, bool onVolume)
{
    const Collect outcome = collect(message, {"XTNOFIND", "XTBADFN"}, " 0 files");
    // This comes before the Wait test because the first piece need not be the last. Sizes are
    // added only once the reply is complete, so the reset cannot lose any.
    if (XMLBuffer.firstPiece())
        TotalKB = 0;
    if (outcome == Collect::Wait)
        return;
    if (outcome == Collect::Empty) {
        setEditState("DDDDDD");
        endCancellableList();
        return;
    }
    if (outcome == Collect::Failed) {
        endCancellableList();
        return;
    }
    // The volume is recovered from the form's title, so the title set for the request must still
    // stand when the reply is read.
    const std::string volume = onVolume ? volumeOfFilesTitle(title().toStdString()) : std::string();
    lvGeneral->beginUpdate();
    pbStatus->setValue(0);
    pbStatus->show();
    btnCancel->show();
    const std::unique_ptr<TXMLData> document = readCollected(
        onVolume ? " Parsing file information ..." : " Parsing file information...", onVolume ? " (X221)" : "");
    if (!document) {
        endCancellableList();
        return;
    }
    TXMLData& xml = *document;
    const int total = openRecords(xml, "FILEINFO");
    lvGeneral->AllocBy = total;
    // An empty record list still goes through finishFileList, which hides the progress controls
    // and ends the update.
    if (total < 1) {
        finishFileList();
        return;
    }
    if (onVolume)
        setStatusText(" Updating file information ...");
    const bool retention = frmMain && GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.6");
    const DateTime now = Clock ? Clock() : localNow(); // once per reply
    int done = 0;
    do {
        if (ListCancelled) {
            endCancellableList(); // the rows added so far stay
            return;
        }
        if (!stepParse(++done))
            return;
        // The flag is tested again because it may have been set during stepParse; otherwise one
        // more row would be added after a cancel.
        if (ListCancelled) {
            endCancellableList();
            return;
        }
        ui::TListItem* row = lvGeneral->add(fromStd(withoutQuotes(xml.GetText("FILE"))));
        row->setImageIndex(kFileImage);
        row->addSubItem(fromStd(xml.GetText("VERSION")));
        // On a volume list only the extents on that volume count, so a file spread over two
        // volumes shows just its share here.
        const SizeCell size = onVolume ? extentSizeCell(extentBytesOn(xml, volume)) : fileSizeCell(xml.GetText("SIZE"));
        row->addSubItem(fromStd(size.text));
        TotalKB += size.kb;
        row->addSubItem(fromStd(xml.GetDateOrText("DATE")));
        // The two retention cells go between date and group. Group and VSET are therefore
        // sub-items 5 and 6 with them, but 3 and 4 without, and code that reads these columns must
        // allow for the shift.
        if (retention && addRetentionCells(row, xml, now))
            setRowColour(row, kRetainedColour);
        row->addSubItem(fromStd(xml.GetText("GROUP")));
        row->addSubItem(fromStd(xml.GetText("VSET")));
        ++ListCount;
    } while (xml.Next());
    finishFileList();
}

void TfrmBase::ParseSegmentFileInfo(std::span<const uint8_t> message)
{
    // Other messages are not the answer to the file request, so they do not advance the chain
    // either.
    if (message.empty() || message[0] != MT_COMMAND)
        return;
    const std::string text = replyText(message);
    bool added = false;
    // Not-found replies are picked out before ShowAdvisory sees them, so they are only logged.
    if (text.find("XTNOFIND") != std::string::npos || text.find("XTBADFN") != std::string::npos) {
        log("QN FILE NOT FOUND");
    } else if (GenFuncs::ShowAdvisory(text)) {
        log("QN ERROR");
    } else if (TXMLData xml(text); !xml.Valid()) {
        // The document declared in this condition stays in scope for the branch after it, which
        // reads the record.
        log("Error occurred parsing XML data");
    } else if (xml.OpenList("FILEINFO") > 0 && xml.AtElement()) {
        const std::string name = withoutQuotes(xml.GetText("FILE"));
        ui::TListItem* row = lvGeneral->add(fromStd(name));
        // The tests run in order, so a name holding both ".T" and ".L" gets the table picture; a
        // name with neither counts as an index segment.
        row->setImageIndex(name.find(".T") != std::string::npos   ? kTableSegmentImage
                           : name.find(".L") != std::string::npos ? kLongSegmentImage
                                                                  : kIndexSegmentImage);
        for (const char* field : {"GROUP", "VSET", "FSET"})
            row->addSubItem(fromStd(xml.GetText(field)));
        const SizeCell size = fileSizeCell(xml.GetText("SIZE"));
        row->addSubItem(fromStd(size.text));
        TotalKB += size.kb;
        row->addSubItem(fromStd(xml.GetDateOrText("DATE")));
        // Both releases must be recent enough here, while the file list tests only the first. The
        // returned flag is not used, so these rows are not coloured.
        if (frmMain && GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.6") &&
            GenFuncs::ReleaseAtLeast(frmMain->QDVer.Release, "3.3"))
            addRetentionCells(row, xml, Clock ? Clock() : localNow());
        // FID comes last, as sub-item 5, or 7 when the retention cells are present.
        row->addSubItem(fromStd(xml.GetText("FID")));
        ++ListCount;
        added = true;
    }
    // Pending messages are handled only after a row was added. A false result ends the chain at
    // once, without another member being used.
    if (added && !letMessagesRun())
        return;
    NextSegmentFileInfo();
}

} // namespace arkadmin
