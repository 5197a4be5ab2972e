// TfrmBase: the FSET list and the FSET nodes below a VSET, and the device lists of one device type, built from the
// main form's device list without a request.
#include "admin/browser/Base.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/XMLData.h"

#include "ui/Screen.h"

#include <QProgressBar>

namespace arkadmin {

namespace {

constexpr int kFSETImage = 18;
constexpr int kDeviceUp = 12;
constexpr int kDeviceComingUp = 11;
constexpr int kDeviceGoingDown = 13;
constexpr int kDeviceDown = 14;
// Marks a hint that names a device type: ShowDeviceList writes it with the type letter behind it,
// and RefreshDevices reads the letter back.
constexpr std::string_view kDeviceHint = "*DEVICE=";

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

//! Replaces the FSET nodes below the FSETs node with one per record of the reply.
void addFSETNodes(TfrmBase& browser, ListedRecords& records)
{
    ui::TTreeNode* fsets = browser.tnFSETs;
    if (!fsets)
        return;
    // The progress texts below overwrite the status line. The text found here, such as the FSET
    // count from ParseFSETs, is put back at the end.
    const QString status = browser.statusText();
    // The old nodes go before the records are looked at, so a reply without records leaves the
    // node empty.
    fsets->deleteChildren();
    fsets->setHasChildren(false);
    browser.setStatusText(" Updating FSET tree information ...");
    // first() goes back to the start, which matters when ParseFSETs has already walked the same
    // records for its list.
    if (browser.startProgress(records) > 0 && records.first()) {
        browser.tvQNObjects->beginUpdate();
        int done = 0;
        do {
            ui::TTreeNode* node = browser.tvQNObjects->addChild(fsets, fromStd(records.text("FSET")));
            node->setImageIndex(kFSETImage);
            node->setSelectedIndex(kFSETImage);
            browser.pbStatus->setValue(++done);
        } while (records.next());
        browser.tvQNObjects->endUpdate();
    }
    browser.pbStatus->hide();
    browser.setStatusText(" Releasing resources ...");
    if (fsets->Count() > 0)
        fsets->Expand();
    browser.setStatusText(status);
    screenCursor(ui::Cursor::Default);
}

//! A device's state cell and picture from the first letter of its status.
std::pair<QString, int> deviceState(const std::string& status)
{
    // A device without a status gets an empty cell but the picture of a device that is down; an
    // unknown letter also gets the text "Down".
    if (status.empty())
        return {QString(), kDeviceDown};
    switch (status[0]) {
    case 'U':
        return {"Up", kDeviceUp};
    case 'C':
        return {"Coming Up", kDeviceComingUp};
    case 'G':
        return {"Going Down", kDeviceGoingDown};
    default:
        return {"Down", kDeviceDown};
    }
}

} // namespace

// Collects the pieces of the reply, and once they are whole reads them into records, fills one row
// per FSET and, if the tree asked too, builds the nodes from the same records. A reply that finds
// nothing also empties the FSETs node.
void TfrmBase::ParseFSETs(std::span<const uint8_t> message)
{
    const Collect outcome = collect(message, {"XTNOFIND"}, " 0 FSETs");
    if (outcome == Collect::Wait) {
        pbStatus->hide();
        return;
    }
    if (outcome == Collect::Empty) {
        setEditState("DEDDDD");
        if (tnFSETs) {
            tnFSETs->deleteChildren();
            tnFSETs->setHasChildren(false);
        }
        return;
    }
    std::optional<ListedRecords> records;
    if (outcome == Collect::Parse)
        records = readListed(" Parsing FSET information ...", " (X103)", "FSETINFO", "FSET");
    // Reached both when the collected text cannot be read and when the outcome was none of Wait,
    // Empty and Parse. The wait is ended here so that the browser does not stay blocked on this
    // reply.
    if (!records) {
        WaitingReply = false;
        setEditState("DEDDDD");
        screenCursor(ui::Cursor::Default);
        return;
    }
    // From release 5.6 on each row gets a retention cell. It comes last, so the cells before it
    // keep their positions for every release.
    const bool retention = frmMain && GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.6");
    setStatusText(" Updating FSET list information ...");
    lvGeneral->beginUpdate();
    int count = 0;
    if (startProgress(*records) > 0 && records->first()) {
        do {
            ui::TListItem* row = lvGeneral->add(fromStd(records->text("FSET")));
            row->setImageIndex(kFSETImage);
            row->addSubItem(fromStd(records->text("VSET")));
            row->addSubItem(fromStd(records->text("DIRECTORY")));
            for (const char* field : {"SIZE", "GENERAL_ALLOCATED", "GENERAL_FREE"})
                row->addSubItem(fromStd(records->numberOrText(field)));
            row->addSubItem(fromStd(records->dateOrText("MODIFIED")));
            if (retention)
                row->addSubItem(fromStd(fsetRetentionText(records->text("RETENTION"))));
            if (!stepParse(++count))
                return;
        } while (records->next());
    }
    setStatusText(" Releasing resources ...");
    setStatusText(count == 1  ? QString(" 1 FSET")
                  : count < 1 ? QString(" No FSETs found")
                              : " " + QString::fromStdString(groupedNumber(count)) + " FSETs");
    lvGeneral->endUpdate();
    // Under Lists one request serves both the list and the tree. FillFSETNodes with direct false
    // leaves the nodes to this call, so the reply is parsed once.
    if (tvQNObjects->Tag == TreeContext::Lists)
        addFSETNodes(*this, *records);
    if (inFront(lvGeneral))
        lvGeneral->setFocus();
    if (count > 0)
        setEditState("DEDDEE");
    screenCursor(ui::Cursor::Default);
    pbStatus->hide();
}

// With direct true the reply is for the tree alone and lvGeneral is not filled. The pieces gather
// in XMLBuffer, and the nodes are built only when the document is complete.
void TfrmBase::FillFSETNodes(bool direct, std::span<const uint8_t> message)
{
    if (!direct)
        return; // the list's reader builds the nodes from the document it read
    if (message.empty() || message[0] != MT_COMMAND)
        return;
    const XMLCollector::Step step = XMLBuffer.add(message);
    if (step == XMLCollector::Step::Dropped)
        return;
    if (step == XMLCollector::Step::TooMuch) {
        // What came before the limit is no whole document: the nodes stay as the first piece left them.
        GenFuncs::ShowErrorBox("There is too much data to be processed correctly. The FSET list has been truncated "
                               "at 1000 entries.");
        screenCursor(ui::Cursor::Default);
        return;
    }
    // The old nodes are removed with the first piece, and a message in place of a document is
    // caught there too. "XTNOFIND" is tested first, so a search without result does not reach
    // ShowAdvisory; the node simply stays empty.
    if (XMLBuffer.firstPiece()) {
        if (tnFSETs) {
            tnFSETs->deleteChildren();
            tnFSETs->setHasChildren(false);
        }
        const std::string& text = XMLBuffer.text();
        if (text.find("XTNOFIND") != std::string::npos || GenFuncs::ShowAdvisory(text)) {
            XMLBuffer.clear();
            screenCursor(ui::Cursor::Default);
            return;
        }
    }
    if (step != XMLCollector::Step::Complete)
        return;
    // readListed changes the status text. It is put back before addFSETNodes runs, which would
    // otherwise save the parsing text and restore that at its end.
    const QString status = statusText();
    std::optional<ListedRecords> records = readListed(" Parsing FSET information ...", " (X105)", "FSETINFO", "FSET");
    setStatusText(status);
    if (!records) {
        screenCursor(ui::Cursor::Default);
        return;
    }
    addFSETNodes(*this, *records);
}

// Rebuilds the device list from the main form's rows whose names begin with typeLetter. The Hint
// has two roles: on entry it may hold the caption of the row to select, and on return it holds the
// type, for example "*DEVICE=T" for 'T'.
void TfrmBase::ShowDeviceList(char typeLetter, bool showCount)
{
    lvDevs->beginUpdate();
    lvDevs->clear();
    if (frmMain) {
        for (const DeviceRow& device : frmMain->Devices.rows()) {
            if (device.device.empty() || device.device[0] != typeLetter)
                continue;
            ui::TListItem* row = lvDevs->add(fromStd(device.device));
            const auto [state, image] = deviceState(device.status);
            row->addSubItem(state);
            row->setImageIndex(image);
            row->addSubItem(fromStd(device.mode));
            row->addSubItem(fromStd(device.media));
        }
    }
    lvDevs->endUpdate();
    const int count = lvDevs->count();
    // A refresh passes false, so it neither replaces the status text nor brings the device list in
    // front of another one.
    if (showCount) {
        setStatusText(count == 1 ? QString(" 1 device")
                                 : " " + QString::fromStdString(groupedNumber(count)) + " devices total");
        bringToFront(lvDevs);
    }
    // This search must come before the Hint is overwritten below, since the caption to select is
    // still in it. A device that is gone leaves nothing selected.
    for (int index = 0; index < count; ++index) {
        if (lvDevs->item(index)->Caption() == lvDevs->Hint) {
            lvDevs->item(index)->setSelected(true);
            break;
        }
    }
    lvDevs->Hint = QString::fromLatin1(kDeviceHint.data(), kDeviceHint.size()) + QChar(typeLetter);
    setEditState(count > 0 ? "DDDDEE" : "DDDDDD");
    screenCursor(ui::Cursor::Default);
}

// Rebuilds the device list for the type it last showed, keeping the selected device. Unless the
// Hint holds the prefix and a letter, no type is known and nothing happens.
void TfrmBase::RefreshDevices()
{
    const QString hint = lvDevs->Hint;
    const QString prefix = QString::fromLatin1(kDeviceHint.data(), kDeviceHint.size());
    if (!hint.startsWith(prefix) || hint.size() <= prefix.size())
        return;
    // The prefix has eight characters, so in "*DEVICE=T" the letter is at index 8.
    const char letter = hint.at(prefix.size()).toLatin1();
    const ui::TListItem* selected = lvDevs->selected();
    // Hands the selected caption to ShowDeviceList, which selects that row again and then restores
    // the type hint. Without a selection the empty Hint matches no row, as devices without a name
    // are not listed.
    lvDevs->Hint = selected ? selected->Caption() : QString();
    // A push may come while another list is being requested: its cursor, and the edit state of a list in front
    // that is not the device list, stay as they are.
    const ui::Cursor cursor = ui::Screen::instance().cursor();
    const bool devicesInFront = inFront(lvDevs);
    ShowDeviceList(letter, false);
    screenCursor(cursor);
    // ShowDeviceList has set the edit state for the devices; with another list in front it is
    // worked out again for that one.
    if (!devicesInFront)
        UpdateEditState();
}

} // namespace arkadmin
