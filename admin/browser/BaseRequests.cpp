// TfrmBase: the list requests of the start-up chain (accounts, groups, VSETs, database names), the database list
// from the tree, the database privilege test, and Cancel.
#include "admin/browser/Base.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/Privileges.h"

#include "ui/Screen.h"

#include <QProgressBar>
#include <QPushButton>

namespace arkadmin {

// Leaves the list empty and in report view, where its columns show. The removal sits inside one
// update bracket. Callers run it before new rows arrive, so that an earlier answer does not mix
// with the next one.
void TfrmBase::clearList(ui::TListView* list)
{
    list->beginUpdate();
    list->clear();
    list->endUpdate();
    list->setViewStyle(ui::ViewStyle::Report);
}

// Kind and tag are stored before the command goes out, so both already describe the request when
// its reply comes. There is one ReqKind and one Tag, so a second call replaces the values of the
// first.
void TfrmBase::sendListCommand(uint8_t kind, ui::TListView* list, const std::string& command)
{
    screenCursor(listLoading() ? ui::Cursor::AppStart : ui::Cursor::HourGlass);
    // The hint keeps the exact command text with its list. NextSegmentFileInfo passes null, which
    // leaves the hints alone.
    if (list)
        list->Hint = QString::fromStdString(command);
    ReqKind = kind;
    Tag = frmMain->NextTag();
    frmMain->SendCLRequest(true, CMD_TEXT, int32_t(Tag), command);
}

void TfrmBase::ListAccounts(std::string_view mask, bool show)
{
    clearList(lvAccts); // the rows own their TAcctInfo
    lvAccts->setColumnCaption(0, filteredCaption("Account ID", mask));
    if (show) {
        setTitle("  Accounts");
        bringToFront(lvAccts);
    }
    lvAccts->Tag = 1;
    setStatusText(" Requesting account information...");
    const bool anyAccount = TfrmMain::HasPrivs(Privs, Priv::ANYACCOUNT | Priv::SHOACCOUNT, int(PrivMode::Any));
    // Either privilege is enough to use the mask: with "A*" the command starts SHOW ACCOUNT A*
    // /FSET. With neither, the mask is dropped and the command names no account.
    const std::string command = (anyAccount ? "SHOW ACCOUNT " + std::string(mask) + " /FSET /VSET /GROUP /PRIV"
                                            : std::string("SHOW ACCOUNT /FSET /VSET /GROUP /PRIV")) +
                                std::string(listFormat());
    sendListCommand(ReqKind::AccountList, lvAccts, command);
}

void TfrmBase::ListGroups(std::string_view mask, bool show)
{
    clearList(lvGroups);
    lvGroups->setColumnCaption(0, filteredCaption("Group Name", mask));
    if (show) {
        setTitle("  Groups");
        bringToFront(lvGroups);
    }
    setStatusText(" Requesting group information...");
    const bool anyGroup = TfrmMain::HasPrivs(Privs, Priv::ANYGROUP | Priv::SHOGROUP, int(PrivMode::Any));
    std::string command =
        (anyGroup ? "SHOW GROUP " + std::string(mask) : std::string("SHOW GROUP")) + std::string(listFormat());
    // The qualifier depends on the release reported in QNVer, so a server below 5.3 gets the
    // command without it.
    if (GenFuncs::ReleaseAtLeast(frmMain->QNVer.Release, "5.3"))
        command += " /PERF_BUF";
    sendListCommand(ReqKind::GroupList, lvGroups, command);
}

void TfrmBase::ListVSETs(std::string_view mask, bool show)
{
    clearList(lvVSETs);
    if (show) {
        setTitle("  Volume Sets");
        bringToFront(lvVSETs);
    }
    lvVSETs->setColumnCaption(0, filteredCaption("VSET Name", mask));
    setStatusText(" Requesting VSET information...");
    // Unlike accounts and groups, no privilege is tested here: the mask goes into the command for
    // every user.
    sendListCommand(ReqKind::VSETList, lvVSETs, "SHOW VSET " + std::string(mask) + std::string(listFormat()));
}

void TfrmBase::RequestDatabaseNames(bool show)
{
    // In other tree contexts lvDBs keeps its rows and its Tag, even when show brings it to the
    // front.
    if (tvQNObjects->Tag == TreeContext::Category || tvQNObjects->Tag == TreeContext::Lists) {
        clearList(lvDBs);
        lvDBs->Tag = kDatabaseListKind;
    }
    if (show) {
        setTitle("  Databases");
        bringToFront(lvDBs);
    }
    setStatusText(" Requesting database list...");
    ReqKind = ReqKind::DBNames;
    // The request carries a 16-bit tag, so only the low half of the counter is used: 0x12345
    // becomes 0x2345. Tag later takes the same cut value, so the two agree.
    const uint16_t tag = uint16_t(frmMain->NextTag() & 0xFFFF);
    frmMain->armReplyTimer(ReplyWatch::SQLStatement);
    screenCursor(ui::Cursor::HourGlass);
    const Bytes request = buildNamesRequest(tag);
    if (hgshared::THGInterface* intf = frmMain->Intf(); intf && intf->NetSend)
        intf->NetSend(uint16_t(intf->NetId), request.data(), int32_t(request.size()));
    log("\r\n>> F" + std::to_string(tag) + ": Requested DB names");
    Tag = tag;
}

// Sends no request: the rows are copied from the child nodes of tnDatabases with their text and
// image. Without that node the count is 0 and the list stays empty.
void TfrmBase::ShowDatabaseList()
{
    clearList(lvDBs);
    lvDBs->Tag = kDatabaseListKind;
    bringToFront(lvDBs);
    const int count = tnDatabases ? tnDatabases->Count() : 0;
    for (int index = 0; index < count; ++index) {
        const ui::TTreeNode* node = tnDatabases->Item(index);
        lvDBs->add(node->Text())->setImageIndex(node->ImageIndex());
    }
    setStatusText(count == 1 ? QString(" 1 database") : QString(" %1 databases").arg(count));
    setEditState(count > 0 ? "DEDDEE" : "DEDDDD");
    lvDBs->setFocus();
}

// ALLPRIVILEGE or the SYSADM account passes before any database is looked at. Otherwise the
// current database node decides, and a missing node or one without a TDBInfo gives false.
bool TfrmBase::HasDBPriv(int32_t bits) const
{
    if (TfrmMain::HasPrivs(Privs, Priv::ALLPRIVILEGE, int(PrivMode::All)) || (frmMain && frmMain->Account == "SYSADM"))
        return true;
    const auto* info = tnCurrDB ? dynamic_cast<const TDBInfo*>(tnCurrDB->Data()) : nullptr;
    // All requested bits must be present, not just one: for bits 6, DBPrivs 5 leaves 4 and fails,
    // while 7 leaves 6 and passes.
    return info && (info->DBPrivs & bits) == bits;
}

void TfrmBase::showCancel()
{
    // Reset ahead of the build test, so that a cancellation from an earlier list is forgotten in
    // the older browser too.
    ListCancelled = false;
    if (olderBuild())
        return; // the older browser has no Cancel button and no progress bar
    pbStatus->setValue(0);
    btnCancel->setEnabled(true);
    btnCancel->show();
}

void TfrmBase::btnCancelClick()
{
    // The old tag must be saved before Tag is overwritten below, since it is the one an abort
    // comes back under.
    CancelledTag = uint16_t(Tag & 0xFFFF);
    const uint16_t tag = uint16_t(frmMain->NextTag() & 0xFFFF);
    Tag = tag;
    // Nothing answers the cancel itself, and an abort comes back under the old tag: no reply to wait for.
    frmMain->stopReplyTimer();
    ReqKind = ReqKind::Cancelled;
    VolumeSides.reset(); // the rest of a volume search by file is not asked for
    const Bytes record = buildCancelRecord(tag);
    if (hgshared::THGInterface* intf = frmMain->Intf(); intf && intf->NetSend)
        intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size()));
    log("\r\n>> User cancelled list request");
    screenCursor(ui::Cursor::Default);
    pbStatus->hide();
    btnCancel->hide();
    ListCancelled = true;
    setStatusText(statusText() + " (operation cancelled)");
}

} // namespace arkadmin
