// TfrmBase: the volume list reader, and the volume search by file: the file's extents give a queue of volume ids,
// the disk ones are listed at once and each other one is asked for in turn, its reply appended to the list.
#include "admin/browser/Base.h"

#include "admin/browser/FileRows.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/PlainListing.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

#include "ui/Screen.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace arkadmin {

namespace {

constexpr int kDiskVolumeImage = 20;
constexpr int kTapeVolumeImage = 19;
constexpr int kVolumeImage = 15;
constexpr int kSideSubItems = 5;

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

QString volumeCountText(int count)
{
    return count == 1 ? QString(" 1 volume") : " " + QString::fromStdString(groupedNumber(count)) + " volumes";
}

//! The volumes holding extents of the reply's files, in the order met, each once.
std::deque<std::string> extentVolumes(TXMLData& xml)
{
    std::deque<std::string> volumes;
    if (xml.OpenList("FILEINFO") <= 0 || !xml.AtElement())
        return volumes;
    do {
        if (!xml.OpenChildren())
            continue;
        do {
            const std::string volume = withoutQuotes(xml.GetText("EXTENT_LOCATION"));
            if (!volume.empty() && std::find(volumes.begin(), volumes.end(), volume) == volumes.end())
                volumes.push_back(volume);
        } while (xml.Next());
    } while (xml.Next());
    return volumes;
}

//! The same from the older build's plain listing: the EXTENT_LOCATION items of its extent lines (each extent is
//! a line of its own, indented under its file).
std::deque<std::string> plainExtentVolumes(std::string_view listing)
{
    std::deque<std::string> volumes;
    for (std::string_view line : plainLines(listing)) {
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        for (const PlainItems& extent : readPlainListing(line, "EXTENT_LOCATION"))
            if (const std::string volume = withoutQuotes(plainText(extent, "EXTENT_LOCATION"));
                !volume.empty() && std::find(volumes.begin(), volumes.end(), volume) == volumes.end())
                volumes.push_back(volume);
    }
    return volumes;
}

//! The older build's volume search asks for plain listings, its other volume lists for documents: a reply is read
//! as a plain listing in the older build when it is no document.
bool isPlainListing(bool olderBuild, std::string_view reply)
{
    return olderBuild && reply.find("<?xml") == std::string_view::npos;
}

//! One volume's values by name, of a VOLINFO element or of a record of the older build's plain listing.
struct VolumeValues
{
    std::function<std::string(std::string_view)> text, number, date;
};

} // namespace

bool TfrmBase::olderBuild() const
{
    return frmMain && frmMain->OlderBuild();
}

bool TfrmBase::letMessagesRun()
{
    const QPointer<TfrmBase> alive(this);
    QCoreApplication::processEvents();
    return !alive.isNull();
}

bool TfrmBase::stepParse(int done)
{
    // Every row would repaint the progress bar and lay the suspended list out anew (the view's delayed layout runs
    // with the messages), which makes a long list quadratic: the bar and the messages follow every few rows, which
    // keeps Cancel as prompt.
    constexpr int kRowsPerStep = 64;
    if ((done - 1) % kRowsPerStep != 0)
        return true;
    pbStatus->setValue(done);
    return letMessagesRun();
}

void TfrmBase::endCancellableList()
{
    while (lvGeneral->updating())
        lvGeneral->endUpdate();
    ListCancelled = false;
    pbStatus->hide();
    btnCancel->hide();
    btnCancel->setEnabled(true);
    screenCursor(ui::Cursor::Default);
}

void TfrmBase::ParseFileExtents(std::span<const uint8_t> message)
{
    const Collect outcome = collect(message, {"XTVIDBAD", "XTNOFIND"}, " 0 volume sides");
    if (outcome == Collect::Wait)
        return;
    if (outcome != Collect::Parse) {
        endCancellableList();
        return;
    }
    if (isPlainListing(olderBuild(), XMLBuffer.text())) {
        VolumeSides = plainExtentVolumes(XMLBuffer.text());
        XMLBuffer.clear();
        NextVolumeSide();
        return;
    }
    const std::unique_ptr<TXMLData> document = readCollected(statusText(), " (X110)");
    if (!document) {
        VolumeSides.reset();
        endCancellableList();
        return;
    }
    VolumeSides = extentVolumes(*document);
    NextVolumeSide();
}

void TfrmBase::NextVolumeSide()
{
    bringToFront(lvGeneral);
    lvGeneral->setFocus();
    if (VolumeSides) {
        // Disk volumes are listed without a request.
        while (!VolumeSides->empty() && VolumeSides->front().starts_with('M')) {
            ui::TListItem* row = lvGeneral->add(fromStd(VolumeSides->front()));
            row->setImageIndex(kDiskVolumeImage);
            for (int cell = 0; cell < kSideSubItems; ++cell)
                row->addSubItem(QString());
            ++ListCount;
            VolumeSides->pop_front();
        }
        if (!VolumeSides->empty()) {
            // Each other volume is asked for after the previous reply; its reply ends by coming back here.
            const std::string volume = VolumeSides->front();
            VolumeSides->pop_front();
            setStatusText(" Requesting volume information ...");
            sendListCommand(ReqKind::VolumeList, nullptr,
                            "SHOW VOLUME " + GenFuncs::QuoteVolID(volume) + (olderBuild() ? " /FULL" : " /FULL /XML") +
                                VolQualifiers);
            return;
        }
    }
    VolumeSides.reset();
    endCancellableList();
    const int rows = lvGeneral->count();
    setStatusText(rows == 0 ? QString(" 0 volume sides") : volumeCountText(rows));
    setEditState(rows > 0 ? "DDDDEE" : "DDDDDD");
}

void TfrmBase::endVolumeList(bool failed)
{
    while (lvGeneral->updating())
        lvGeneral->endUpdate();
    pbStatus->hide();
    if (failed)
        setEditState("DDDDDD");
    if (VolumeSides && !ListCancelled) {
        NextVolumeSide();
        return;
    }
    VolumeSides.reset(); // a Cancel drops what was still queued
    endCancellableList();
}

void TfrmBase::ParseVolumes(std::span<const uint8_t> message)
{
    Collect outcome = collect(message, {"XTNOFIND", "XTVIDBAD"}, " 0 volumes");
    const bool plain = isPlainListing(olderBuild(), XMLBuffer.text());
    if ((outcome == Collect::Wait || outcome == Collect::Parse) && XMLBuffer.firstPiece() &&
        XMLBuffer.text().find(plain ? "VOLID=" : "VOLINFO") == std::string::npos) {
        XMLBuffer.clear();
        setStatusText(" 0 volumes");
        outcome = Collect::Empty;
    }
    if (outcome == Collect::Wait)
        return;
    if (outcome != Collect::Parse) {
        endVolumeList(true);
        return;
    }
    const auto addRow = [this](const VolumeValues& values) {
        const std::string volume = withoutQuotes(values.text("VOLID"));
        ui::TListItem* row = lvGeneral->add(fromStd(volume));
        row->setImageIndex(volume.starts_with('M')   ? kDiskVolumeImage
                           : volume.starts_with('T') ? kTapeVolumeImage
                                                     : kVolumeImage);
        row->addSubItem(fromStd(values.text("VSET")));
        row->addSubItem(fromStd(GenFuncs::Capitalize(values.text("DIRECTORY"))));
        row->addSubItem(fromStd(values.text("LOCATION")));
        row->addSubItem(fromStd(values.number("GENERAL_ALLOCATED")));
        row->addSubItem(fromStd(values.number("GENERAL_FREE")));
        row->addSubItem(fromStd(values.date("MODIFIED")));
        ++ListCount;
    };
    std::unique_ptr<TXMLData> document;
    std::vector<PlainItems> records;
    int total = 0;
    if (plain) {
        // The older build's plain listing.
        records = readPlainListing(XMLBuffer.text(), "VOLID");
        XMLBuffer.clear();
        total = int(records.size());
    } else {
        document = readCollected(" Parsing volume info:", " (X108)");
        if (!document) {
            endVolumeList(true);
            return;
        }
        total = openRecords(*document, "VOLINFO");
    }
    lvGeneral->beginUpdate();
    lvGeneral->AllocBy = total;
    for (int done = 0; done < total; ++done) {
        if (ListCancelled)
            break;
        if (!stepParse(done + 1))
            return;
        if (ListCancelled)
            break;
        if (plain) {
            const PlainItems& record = records[size_t(done)];
            addRow({[&](std::string_view name) { return plainText(record, name); },
                    [&](std::string_view name) { return plainNumberOrText(record, name); },
                    [&](std::string_view name) { return plainDateOrText(record, name); }});
        } else {
            TXMLData& xml = *document;
            if (done > 0 && !xml.Next())
                break;
            addRow({[&](std::string_view name) { return xml.GetText(name); },
                    [&](std::string_view name) { return xml.GetNumberOrText(name); },
                    [&](std::string_view name) { return xml.GetDateOrText(name); }});
        }
    }
    if (ListCancelled) {
        endVolumeList(false);
        return;
    }
    const int rows = lvGeneral->count();
    setStatusText(volumeCountText(rows));
    if (inFront(lvGeneral))
        lvGeneral->setFocus();
    if (rows > 0)
        setEditState("DDDDEE");
    endVolumeList(false);
}

} // namespace arkadmin
