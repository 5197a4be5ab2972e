// The browser's actions that build one command line each and send it under the browser's tag: Release of FSETs and
// VSETs, Remove of accounts and groups, the device items, Lock, Unlock and Enable, and the handling of their
// replies. A loop over the selection sends one line at a time; the reply of each step starts the next.
//
// Listed names go into the lines only as the storage manager reads them back: an account, group, FSET, VSET or
// device name bare (none of blank, "/", "!", "~", a double quote or a control character), a file name between
// double quotes (no double quote, "~" or control character), a lock id only of digits and ".". A refused name
// stops its loop with an error box; the rows not done stay selected.
#include "admin/browser/Base.h"
#include "admin/browser/CommandValues.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Status.h"
#include "admin/frame/TextRoutines.h"

#include "ui/Beep.h"
#include "ui/DialogService.h"

#include <QAction>

namespace arkadmin {

namespace {

// These values travel through sendAction into ReqKind, and ActionReply switches on them when the
// reply comes, so each needs its own number. Actions that can work on a selection have two: one
// for a single row, which ends with its reply, and one that makes the reply start the next row.
// Enable, for instance, uses 19 for one file and 20 for the loop.
constexpr uint8_t kGroupRemoved = 1;
constexpr uint8_t kReadOnlyChanged = 17;
constexpr uint8_t kUpDownChanged = 18;
constexpr uint8_t kFileEnabled = 19;
constexpr uint8_t kEnableNext = 20;
constexpr uint8_t kFileLocked = 36;
constexpr uint8_t kFSETReleased = 38;
constexpr uint8_t kVSETReleased = 39;
constexpr uint8_t kReleaseNextFSET = 40;
constexpr uint8_t kReleaseNextVSET = 41;
constexpr uint8_t kAccountRemoved = 43;
constexpr uint8_t kRemoveNextAccount = 44;
constexpr uint8_t kFileUnlocked = 68;
constexpr uint8_t kUnlockNext = 69;
constexpr int kComingUpImage = 11;
constexpr int kGoingDownImage = 13;

// The empty test is needed because std::all_of is true for an empty range. "12.3" passes; "12-3"
// and "" do not.
bool lockId(const QString& id)
{
    return !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit() || c == '.'; });
}

//! False, after the error box, when the name may not go into a line as it is.
bool checked(bool passes, const QString& name)
{
    if (!passes)
        GenFuncs::ShowErrorBox("The name \"" + name.toStdString() +
                               "\" holds characters that cannot be sent to the storage manager.");
    return passes;
}

std::string text(const QString& value)
{
    return value.toStdString();
}

// Tells whether a reply is complete, from its second byte. A message of one byte or none has no
// sequence byte and counts as complete.
bool lastPiece(std::span<const uint8_t> message)
{
    const uint8_t sequence = message.size() > 1 ? message[1] : SEQ_ONLY;
    return sequence == SEQ_ONLY || sequence == SEQ_LAST;
}

} // namespace

// Common exit for the actions here. ReqKind and Tag are set before the request goes out, as
// ActionReply picks its branch by ReqKind alone. A second action sent before the first one's reply
// would therefore change how that reply is handled. Without a main form nothing is sent and both
// fields keep their old values.
void TfrmBase::sendAction(uint8_t kind, const std::string& command)
{
    if (!frmMain)
        return;
    ReqKind = kind;
    Tag = frmMain->NextTag();
    log("\r\n>> " + command);
    frmMain->SendCLRequest(true, CMD_TEXT, int32_t(Tag), command);
}

// Returns true without asking when the preference is off. The form may be destroyed while the box
// is open, hence the QPointer: the result is then false, and a caller must return at once without
// touching any member.
bool TfrmBase::confirmIfWanted(const std::string& question)
{
    if (!AdminPrefs.ConfirmDel)
        return true;
    const QPointer<TfrmBase> self(this);
    const bool yes = GenFuncs::ConfirmBox(question, ui::ModalResult::Cancel);
    return yes && self;
}

// --- Release ------------------------------------------------------------------------------------------------------

void TfrmBase::miReleaseClick()
{
    if (RClickKind == BaseListKind::FSETs && lvGeneral->selCount() > 0) {
        const bool one = lvGeneral->selCount() == 1;
        // The count at the click fixes the mode for the whole run. It can't be worked out again
        // later, because the loop deselects rows as it goes and its last row would look like a
        // single release.
        ReleaseKind = one ? kFSETReleased : kReleaseNextFSET;
        if (!confirmIfWanted(
                one ? "All free storage in this FSET will be deallocated and returned to its VSET. If this action "
                      "reduces the FSET size to zero, the FSET will be deleted. Note that a release operation does "
                      "not delete an FSET that previously contained files. Continue?"
                    : "All free storage in the selected FSETs will be deallocated and returned to its VSET. If this "
                      "action reduces the size of any FSET to zero, that FSET will be deleted. Note that a release "
                      "operation does not delete an FSET that previously contained files. Continue?"))
            return;
        ReleaseNextFSET();
    } else if (RClickKind == BaseListKind::VSETs && lvVSETs->selCount() > 0) {
        const bool one = lvVSETs->selCount() == 1;
        ReleaseKind = one ? kVSETReleased : kReleaseNextVSET;
        if (!confirmIfWanted(one ? "All empty volumes in this VSET will be deallocated and placed in the free pool. "
                                   "If this action reduces the VSET size to zero, the VSET will be removed. Continue?"
                                 : "All empty volumes in the selected VSETs will be deallocated and placed in the "
                                   "free pool. If this action reduces the size of any VSET to zero, that VSET will "
                                   "be removed. Continue?"))
            return;
        ReleaseNextVSET();
    }
}

// One step of the release, called first by the click and then by ActionReply for each reply in
// loop mode. With three rows selected it runs four times: three calls send a line, and the fourth
// finds no selection and lists the FSETs again.
void TfrmBase::ReleaseNextFSET()
{
    ui::TListItem* row = lvGeneral->selected();
    if (!row) {
        screenCursor(ui::Cursor::Default);
        if (ReleaseKind == kReleaseNextFSET) {
            tnFSETs = tvQNObjects->Selected();
            tvQNObjects->Tag = TreeContext::Lists;
            // The VSET whose FSETs are listed is read back from the list's hint, so the refreshed
            // list covers the same VSET as before.
            ListFSETs("*", GenFuncs::GetKeywordValue("VSET", text(lvGeneral->Hint)));
        }
        return;
    }
    const QString fset = row->Caption();
    const QString vset = row->SubItem(0);
    if (!checked(bareValue(fset), fset) || !checked(bareValue(vset), vset))
        return;
    // The selection is the loop's only work list. Without this the next reply would find the same
    // row and send it again. It comes after the name checks, so a refused row keeps its selection.
    // In single mode the row stays selected, since its reply starts no further step.
    if (ReleaseKind == kReleaseNextFSET)
        row->setSelected(false);
    screenCursor(ui::Cursor::HourGlass);
    sendAction(ReleaseKind, "SET FSET " + text(fset) + " /VSET=" + text(vset) + " /RELEASE /REPORT");
}

// Works like ReleaseNextFSET, but on the VSET list: the selection is the queue, and running out of
// selected rows in loop mode triggers the new listing. A VSET needs no second name in its line.
void TfrmBase::ReleaseNextVSET()
{
    ui::TListItem* row = lvVSETs->selected();
    if (!row) {
        screenCursor(ui::Cursor::Default);
        if (ReleaseKind == kReleaseNextVSET)
            ListVSETs("*", false);
        return;
    }
    const QString vset = row->Caption();
    if (!checked(bareValue(vset), vset))
        return;
    if (ReleaseKind == kReleaseNextVSET)
        row->setSelected(false);
    screenCursor(ui::Cursor::HourGlass);
    sendAction(ReleaseKind, "SET VSET " + text(vset) + " /REPORT /RELEASE");
}

// --- Remove -------------------------------------------------------------------------------------------------------

void TfrmBase::miRemoveClick()
{
    if (RClickKind == BaseListKind::Accounts && lvAccts->selCount() > 0) {
        if (lvAccts->selCount() == 1) {
            // The single case names the account in its question, so it reads the caption first.
            // With exactly one row selected, RemoveNextAccount then takes that same row.
            if (!confirmIfWanted("Remove account '" + text(lvAccts->selected()->Caption()) + "'?"))
                return;
            RemoveKind = kAccountRemoved;
        } else {
            if (AdminPrefs.ConfirmDel) {
                ui::beep();
                // This question bypasses confirmIfWanted, so it needs its own guard against the
                // form being destroyed while the box is open. The guard is tested before
                // RemoveKind is written.
                const QPointer<TfrmBase> self(this);
                const ui::ModalResult answer =
                    ui::messageBox(ui::MessageKind::Confirmation, QStringLiteral("Remove the selected accounts?"),
                                   {ui::ModalResult::Yes, ui::ModalResult::No});
                if (!self || answer != ui::ModalResult::Yes)
                    return;
            }
            RemoveKind = kRemoveNextAccount;
        }
        RemoveNextAccount();
    } else if (RClickKind == BaseListKind::Groups && lvGroups->selected()) {
        const QString group = lvGroups->selected()->Caption();
        // The order matters: a declined question, or a form that is gone, returns before the name
        // is checked, so no error box follows a "no". The caption was copied beforehand and stays
        // valid whatever happens to the row meanwhile.
        if (!confirmIfWanted("Remove group \"" + text(group) + "\"?") || !checked(bareValue(group), group))
            return;
        screenCursor(ui::Cursor::HourGlass);
        sendAction(kGroupRemoved, "REMOVE GROUP " + text(group) + " /REPORT");
    }
}

// Sends one account per call and relists when a loop has used up the selection. In single mode the
// new listing comes from ActionReply instead, so an empty selection here only restores the cursor.
void TfrmBase::RemoveNextAccount()
{
    ui::TListItem* row = lvAccts->selected();
    if (!row) {
        screenCursor(ui::Cursor::Default);
        if (RemoveKind == kRemoveNextAccount)
            ListAccounts("*", true);
        return;
    }
    const QString account = row->Caption();
    if (!checked(bareValue(account), account))
        return;
    if (RemoveKind == kRemoveNextAccount)
        row->setSelected(false);
    screenCursor(ui::Cursor::HourGlass);
    sendAction(RemoveKind, "REMOVE ACCOUNT " + text(account) + " /REPORT /NOCONFIRM");
}

// Success is recognised by the word "Removed" in the reply, matched with its capital. The list is
// refreshed only if groups are still the kind in RClickKind, which may have changed since the
// command was sent; otherwise the reply goes to ShowAdvisory.
void TfrmBase::GroupRemoved(std::span<const uint8_t> message)
{
    screenCursor(ui::Cursor::Default);
    const std::string reply = replyText(message);
    if (RClickKind == BaseListKind::Groups && reply.find("Removed") != std::string::npos)
        ListGroups("*", true);
    else
        GenFuncs::ShowAdvisory(reply);
}

// --- Devices ------------------------------------------------------------------------------------------------------

void TfrmBase::miDevUpDnClick(bool up)
{
    ui::TListItem* row = lvDevs->selected();
    if (!row || !frmMain)
        return;
    const QString device = row->Caption();
    const QPointer<TfrmBase> self(this);
    const bool yes = GenFuncs::ConfirmBox(up ? "Bring up the device '" + text(device) + "'?"
                                             : "Down the device '" + text(device) + "'?",
                                          ui::ModalResult::Cancel);
    if (!self || !yes || !checked(bareValue(device), device))
        return;
    // The row is looked up again by name, because the list may have been rebuilt while the
    // question was open and the earlier pointer may no longer be valid. A device no longer listed
    // is skipped here, but its command is still sent.
    row = lvDevs->findCaption(device);
    if (row) {
        row->setImageIndex(up ? kComingUpImage : kGoingDownImage);
        row->setSubItem(0, up ? QStringLiteral("Coming Up") : QStringLiteral("Going Down"));
    }
    lvDevs->repaint();
    // The cast gives null when there is no status form, and the marking is then left out. These
    // marks only show that a change is under way; the reply makes ActionReply ask for a status
    // update.
    if (auto* status = dynamic_cast<TfrmStatus*>(frmMain->frmStatus.data()))
        status->MarkDevice(device, up ? QStringLiteral("C-Up") : QStringLiteral("G-Dn"),
                           up ? kComingUpImage : kGoingDownImage);
    sendAction(kUpDownChanged, (up ? "UP DEVICE " : "DOWN DEVICE ") + text(device) + " /REPORT");
    screenCursor(ui::Cursor::Default);
}

void TfrmBase::miReadOnlyClick()
{
    ui::TListItem* row = lvDevs->selected();
    QAction* item = menuItem(QStringLiteral("miReadOnly"));
    if (!row || !item)
        return;
    const QString device = row->Caption();
    // The menu text decides the direction, and it is read before the question opens. With "Set
    // Read-Write" the line carries /NOREAD_ONLY; any other text gives /READ_ONLY. ActionReply
    // swaps the text after a reply without an advisory, so the next click goes the other way.
    const bool toReadWrite = item->text() == QLatin1String("Set Read-Write");
    const QPointer<TfrmBase> self(this);
    const bool yes = GenFuncs::ConfirmBox(toReadWrite ? "Set the device '" + text(device) + "' to Read-Write?"
                                                      : "Set the device '" + text(device) + "' to Read-Only?",
                                          ui::ModalResult::Cancel);
    if (!self || !yes || !checked(bareValue(device), device))
        return;
    sendAction(kReadOnlyChanged,
               "SET DEVICE " + text(device) + (toReadWrite ? " /NOREAD_ONLY /REPORT" : " /READ_ONLY /REPORT"));
}

// --- Lock and Unlock ----------------------------------------------------------------------------------------------

void TfrmBase::miLockClick()
{
    ui::TListItem* row = lvGeneral->selected();
    if (!row || !frmMain)
        return;
    // All three values are copied before the question opens, and the row pointer is not used
    // afterwards, as the list may change in the meantime. The column of the group is not fixed but
    // comes from the main form.
    const QString file = row->Caption();
    const QString version = row->SubItem(0);
    const QString group = row->SubItem(frmMain->FileGroupIndex);
    const QPointer<TfrmBase> self(this);
    const bool yes = GenFuncs::ConfirmBox("Lock file \"" + text(file) + "\" for your account's exclusive use?",
                                          ui::ModalResult::Cancel);
    if (!self || !yes || !checked(quotableValue(file), file) || !checked(bareValue(version), version) ||
        !checked(bareValue(group), group))
        return;
    screenCursor(ui::Cursor::HourGlass);
    sendAction(kFileLocked, "LOCK \"" + text(file) + "\" /VERSION=" + text(version) + " /REPORT /GROUP=" + text(group));
}

void TfrmBase::miUnlockClick()
{
    if (lvGeneral->selCount() == 0)
        return;
    // Both modes start without a question. The mode also decides when a row leaves the list: in
    // the loop as its line is sent, for a single file only after a reply without an advisory.
    UnlockKind = lvGeneral->selCount() == 1 ? kFileUnlocked : kUnlockNext;
    UnlockNext();
}

void TfrmBase::showLockedCount()
{
    const int left = lvGeneral->count();
    // The singular is used for exactly 1, so an empty list takes the plural form.
    setStatusText(QStringLiteral(" ") + QString::fromStdString(GenFuncs::FormatNumber(std::to_string(left))) +
                  (left == 1 ? QStringLiteral(" locked file found") : QStringLiteral(" locked files found")));
    setEditState(left > 0 ? "DDDDEE" : "DDDDDD");
}

void TfrmBase::UnlockNext()
{
    ui::TListItem* row = lvGeneral->selected();
    // Only the loop announces its end here; a single unlock is announced by FileUnlocked. The info
    // box comes last, so no member is touched after it closes.
    if (UnlockKind == kUnlockNext && !row) {
        screenCursor(ui::Cursor::Default);
        showLockedCount();
        GenFuncs::ShowInfoBox("The files have been unlocked.");
        return;
    }
    if (!row)
        return;
    const QString id = row->SubItem(0);
    if (!checked(lockId(id), id))
        return;
    // Deleting the row also takes it out of the selection, which moves the loop on. The lock id
    // was copied above, so the line can still be built once the row is gone.
    if (UnlockKind == kUnlockNext)
        lvGeneral->deleteItem(row);
    screenCursor(ui::Cursor::HourGlass);
    sendAction(UnlockKind, "UNLOCK " + text(id) + " /REPORT");
}

void TfrmBase::FileUnlocked()
{
    if (ui::TListItem* row = lvGeneral->selected())
        lvGeneral->deleteItem(row);
    screenCursor(ui::Cursor::Default);
    showLockedCount();
    GenFuncs::ShowInfoBox("The file has been unlocked.");
}

// --- Enable -------------------------------------------------------------------------------------------------------

void TfrmBase::miEnableClick()
{
    if (lvGeneral->selCount() == 0)
        return;
    const QPointer<TfrmBase> self(this);
    const bool yes = GenFuncs::ConfirmBox("Clear the Writeback Disabled flag \r\nand allocate space for each "
                                          "writeback-disabled \r\nextent for the selected files?",
                                          ui::ModalResult::Cancel);
    if (!self || !yes)
        return;
    EnableKind = lvGeneral->selCount() == 1 ? kFileEnabled : kEnableNext;
    // Cleared once per run, before the first step. An advisory from an earlier run would otherwise
    // suppress the closing text of this one.
    EnableAdvised = false;
    EnableFiles();
}

void TfrmBase::EnableFiles()
{
    ui::TListItem* row = lvGeneral->selected();
    if (!row || !frmMain) {
        screenCursor(ui::Cursor::Default);
        // The closing text only when no step had an advisory: a failure is not reported as success.
        if (EnableKind == kEnableNext && !EnableAdvised)
            GenFuncs::ShowInfoBox("The selected file(s) have been enabled.");
        return;
    }
    const QString file = row->Caption();
    const QString group = row->SubItem(frmMain->FileGroupIndex);
    // Directory and version come from the qualifiers of the whole list, not from the row, so every
    // file in a loop gets the same values. Empty means the qualifier is left out, which is why the
    // checks below skip empty values.
    const std::string directory = GenFuncs::GetKeywordValue("/DIRECTORY", FileQualifiers);
    const std::string version = GenFuncs::GetKeywordValue("/VERSION", FileQualifiers);
    if (!checked(quotableValue(file), file) || !checked(bareValue(group), group) ||
        (!directory.empty() &&
         !checked(bareValue(QString::fromStdString(directory)), QString::fromStdString(directory))) ||
        (!version.empty() && !checked(bareValue(QString::fromStdString(version)), QString::fromStdString(version))))
        return;
    if (EnableKind == kEnableNext)
        row->setSelected(false);
    screenCursor(ui::Cursor::HourGlass);
    // Always quoted: a bare name with a blank would become two operands.
    std::string line = "ENABLE \"" + text(file) + "\" /REPORT";
    if (!directory.empty())
        line += " /DIRECTORY=" + directory;
    if (!version.empty())
        line += " /VERSION=" + version;
    // For file "a b" in group G, with version V1 and no directory, the line is: ENABLE "a b"
    // /REPORT /VERSION=V1 /GROUP=G.
    sendAction(EnableKind, line + " /GROUP=" + text(group));
}

// --- Replies ------------------------------------------------------------------------------------------------------

void TfrmBase::ActionReply(std::span<const uint8_t> message)
{
    // Earlier pieces of a reply are dropped. Without this test a reply in three pieces would run
    // its branch three times, and a loop would send three lines for one finished step.
    if (message.empty() || message[0] != MT_COMMAND || !lastPiece(message))
        return;
    const std::string reply = replyText(message);
    switch (ReqKind) {
    case kGroupRemoved:
        GroupRemoved(message);
        break;
    case kReadOnlyChanged:
        screenCursor(ui::Cursor::Default);
        // As used throughout this switch, a true result from ShowAdvisory means the reply held an
        // advisory and the action did not simply succeed. Here it leaves the menu text and the row
        // as they were.
        if (GenFuncs::ShowAdvisory(reply))
            break;
        if (QAction* item = menuItem(QStringLiteral("miReadOnly")))
            item->setText(item->text() == QLatin1String("Set Read-Only") ? QStringLiteral("Set Read-Write")
                                                                         : QStringLiteral("Set Read-Only"));
        if (ui::TListItem* row = lvDevs->selected())
            row->setSubItem(1, QStringLiteral("Pending..."));
        if (frmMain)
            frmMain->RequestStatusUpdate(-2);
        break;
    case kUpDownChanged:
        screenCursor(ui::Cursor::Default);
        if (frmMain)
            frmMain->RequestStatusUpdate(-2);
        break;
    case kFileEnabled:
        screenCursor(ui::Cursor::Default);
        // A failure is never reported as success: the advisory stands instead.
        if (!GenFuncs::ShowAdvisory(reply))
            GenFuncs::ShowInfoBox("Selected file is enabled.");
        break;
    // Unlike unlocking, enabling goes on after an advisory. With three files and an advisory on
    // the second, the third is still sent, and EnableAdvised then holds back the closing success
    // text.
    case kEnableNext: {
        const QPointer<TfrmBase> self(this);
        if (GenFuncs::ShowAdvisory(reply))
            EnableAdvised = true;
        if (self)
            EnableFiles();
        break;
    }
    case kFileLocked:
        screenCursor(ui::Cursor::Default);
        if (!GenFuncs::ShowAdvisory(reply))
            GenFuncs::ShowInfoBox("The file is now locked.");
        break;
    case kFSETReleased:
        // The single release relists as well, since the release may have changed or deleted the
        // entry. The tree context and node are set before the listing is requested.
        tvQNObjects->Tag = TreeContext::Lists;
        tnFSETs = tvQNObjects->Selected();
        ListFSETs("*", GenFuncs::GetKeywordValue("VSET", text(lvGeneral->Hint)));
        break;
    case kVSETReleased:
        tvQNObjects->Tag = TreeContext::Lists;
        ListVSETs("*", true);
        break;
    // The loop kinds go straight back to their step method, which either sends the next row's line
    // under the same kind or, with nothing selected, ends the run.
    case kReleaseNextFSET:
        ReleaseNextFSET();
        break;
    case kReleaseNextVSET:
        ReleaseNextVSET();
        break;
    case kAccountRemoved:
        ListAccounts("*", true);
        break;
    case kRemoveNextAccount:
        RemoveNextAccount();
        break;
    case kFileUnlocked:
        if (GenFuncs::ShowAdvisory(reply))
            screenCursor(ui::Cursor::Default);
        else
            FileUnlocked();
        break;
    case kUnlockNext:
        // An advisory stops the loop at this row; the rows not done stay selected.
        if (GenFuncs::ShowAdvisory(reply))
            screenCursor(ui::Cursor::Default);
        else
            UnlockNext();
        break;
    default:
        break;
    }
}

} // namespace arkadmin
