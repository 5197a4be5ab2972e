// TDBInfo: the database session of a database node: the connect request and its reply (the node's picture, the
// connection id, the category nodes) and the account's own privileges in the database (DBPrivs).
#include "admin/browser/Base.h"

#include "admin/browser/DatabaseStatements.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Screen.h"

namespace arkadmin {

namespace {

// Used for both the normal and the selected image of a category node, so its picture does not
// change on selection.
constexpr int kFolderImage = 1;
constexpr int32_t kSYSADMPrivs = 7;
// Starting value for an account whose listed rights hold ALLPRIVILEGE or SQLADMIN.
// ParseOwnPrivileges then adds nothing but kScan to it.
constexpr int32_t kAdministratorPrivs = 3;
// Offset of the first value in a reply piece that carries no SQL header. The first or only piece
// takes its offset from the header instead.
constexpr size_t kLaterPieceValues = 16;

// Reads four bytes, lowest first: 01 02 00 00 gives 513. A message that ends before offset + 4
// gives 0, so no byte past the end is read.
int32_t int32At(std::span<const uint8_t> message, size_t offset)
{
    if (message.size() < offset + 4)
        return 0;
    // The bytes are joined as unsigned values and converted once at the end, so FF FF FF FF
    // becomes -1.
    return int32_t(uint32_t(message[offset]) | uint32_t(message[offset + 1]) << 8 |
                   uint32_t(message[offset + 2]) << 16 | uint32_t(message[offset + 3]) << 24);
}

ui::TTreeNode* addCategory(ui::TTreeView& tree, ui::TTreeNode* parent, const char* text, bool hasChildren)
{
    ui::TTreeNode* node = tree.addChild(parent, text);
    node->setImageIndex(kFolderImage);
    node->setSelectedIndex(kFolderImage);
    node->setHasChildren(hasChildren);
    return node;
}

// Null for a missing node and for a node whose data is of another type. The TfrmBase methods below
// take null as nothing to do and put the default cursor back.
TDBInfo* databaseInfo(ui::TTreeNode* node)
{
    return node ? dynamic_cast<TDBInfo*>(node->Data()) : nullptr;
}

} // namespace

void TfrmBase::ConnectDatabase()
{
    if (TDBInfo* info = databaseInfo(tnCurrDB))
        info->Connect();
    else
        screenCursor(ui::Cursor::Default);
}

void TfrmBase::ConnectReply(std::span<const uint8_t> message)
{
    if (TDBInfo* info = databaseInfo(tnCurrDB))
        info->ConnectReply(message);
    else
        screenCursor(ui::Cursor::Default);
}

void TfrmBase::ParseOwnPrivileges(std::span<const uint8_t> message)
{
    if (TDBInfo* info = databaseInfo(tnCurrDB))
        info->ParseOwnPrivileges(message);
    else
        screenCursor(ui::Cursor::Default);
}

// Sends on the connection id of the current database node, so it needs a session that ConnectReply
// has already recorded. False means nothing was sent and ReqKind and Tag still describe the
// previous request.
bool TfrmBase::sendDatabaseQuery(uint8_t kind, const std::string& query)
{
    const TDBInfo* info = databaseInfo(tnCurrDB);
    if (!info) {
        screenCursor(ui::Cursor::Default);
        return false;
    }
    // Kind and tag are stored before the send, so they already describe this request when its
    // reply comes in.
    ReqKind = kind;
    Tag = frmMain->NextTag();
    frmMain->SendSQLRequest(SQL_QUERY, info->ConnId, int32_t(Tag), query);
    return true;
}

// State goes from NotConnected to Connecting here; ConnectReply moves it on to Connected or back
// to NotConnected.
void TDBInfo::Connect()
{
    // Keeps a second request from going out while one is pending or the session is already open.
    if (State != NotConnected)
        return;
    if (Main->Password.empty()) {
        // Nothing is sent: the tree must not stay locked by the cursor its handler set.
        screenCursor(ui::Cursor::Default);
        GenFuncs::ShowWarningBox("A connection to this database cannot be opened. The current account does not have a "
                                 "login password assigned to it and a password is required in order to open a "
                                 "database connection.");
        return;
    }
    ui::TTreeNode* node = Base->tnCurrDB;
    // Tested before State changes, so a call without a current node leaves the database free to
    // connect later.
    if (!node)
        return;
    State = Connecting;
    Base->ReqKind = ReqKind::DBConnect;
    // The request carries a 16-bit tag, so a counter value of 65537 goes out as 1. Base->Tag gets
    // this same cut value, not the full counter.
    const uint16_t tag = uint16_t(Main->NextTag() & 0xFFFF);
    const std::string database = node->Text().toStdString();
    const Bytes request = buildConnectRequest(tag, database);
    // A cursor that is already something other than the default is left alone.
    if (ui::Screen::instance().cursor() == ui::Cursor::Default)
        screenCursor(ui::Cursor::SQLWait);
    if (hgshared::THGInterface* intf = Main->Intf(); intf && intf->NetSend)
        intf->NetSend(uint16_t(intf->NetId), request.data(), int32_t(request.size()));
    Base->Tag = tag;
    Main->LogDebug("\r\n>> F" + std::to_string(tag) + ": Requested DB \"" + database + "\" connect");
}

// Reads the error code at byte 4 and the connection id at byte 8. It uses tnCurrDB unchecked;
// TfrmBase::ConnectReply gets here through that very node, so it is set.
void TDBInfo::ConnectReply(std::span<const uint8_t> message)
{
    screenCursor(ui::Cursor::Default);
    ui::TTreeNode* node = Base->tnCurrDB;
    const std::string database = node->Text().toStdString();
    const std::string tag = std::to_string(Base->Tag);
    if (int32At(message, 4) != 0) {
        Main->LogDebug("\r\n>> F" + tag + ": \"" + database + "\" connection failed");
        // Going back to NotConnected lets a later Connect try again.
        State = NotConnected;
        node->setImageIndex(kImageFailed);
        node->setSelectedIndex(kImageFailed);
        Main->CheckDBError(message);
    } else {
        Main->LogDebug("\r\n>> F" + tag + ": \"" + database + "\" connected OK");
        node->setImageIndex(kImageConnected);
        node->setSelectedIndex(kImageConnected);
        State = Connected;
        // Must be set before RequestOwnPrivileges, whose query is sent on this id.
        ConnId = int32At(message, 8);
        RequestOwnPrivileges();
        AddCategories();
        // The tree's Tag tells what was waiting for the connection: listing the resources,
        // expanding the node, or both. That work is taken up now that the categories exist.
        switch (Base->tvQNObjects->Tag) {
        case TreeContext::Category:
            Base->ListDBResources();
            break;
        case TreeContext::ExpandingNode:
            node->Expand();
            break;
        case TreeContext::Lists:
            Base->ListDBResources();
            node->Expand();
            break;
        default:
            break;
        }
    }
    // Rows are matched by caption, so the list shows the same connected or failed picture as the
    // tree.
    for (int row = 0; row < Base->lvDBs->count(); ++row) {
        if (Base->lvDBs->item(row)->Caption() == node->Text())
            Base->lvDBs->item(row)->setImageIndex(node->ImageIndex());
    }
}

void TDBInfo::AddCategories()
{
    ui::TTreeNode* node = Base->tnCurrDB;
    // A node that has children keeps them, so connecting again does not add the categories twice.
    if (!node || node->Count() > 0)
        return;
    ui::TTreeView& tree = *Base->tvQNObjects;
    addCategory(tree, node, "DB Accounts", false);
    addCategory(tree, node, "Synonyms", false);
    ui::TTreeNode* tables = addCategory(tree, node, "Tables", false);
    addCategory(tree, tables, "User", true);
    addCategory(tree, tables, "System", true);
    addCategory(tree, node, "Tablespaces", false);
    addCategory(tree, node, "Views", true);
}

// Sets the privileges known without asking, then queries for the rest. SYSADM gets its fixed value
// and sends no query.
void TDBInfo::RequestOwnPrivileges()
{
    if (Main->Account == "SYSADM") {
        DBPrivs = kSYSADMPrivs;
        return;
    }
    const ui::TListItem* account = nullptr;
    for (int row = 0; row < Base->lvAccts->count() && !account; ++row) {
        if (Base->lvAccts->item(row)->Caption().toStdString() == Main->Account)
            account = Base->lvAccts->item(row);
    }
    if (!account)
        return; // a filtered account list: the privileges stay as they were
    // Cleared first so that privileges from an earlier connection do not carry over. An account
    // whose data is no TAcctInfo, or that lacks both rights, stays at 0 until the reply is read.
    DBPrivs = 0;
    if (const auto* info = dynamic_cast<const TAcctInfo*>(account->Data());
        info && TfrmMain::HasPrivs(info->Privs, Priv::ALLPRIVILEGE | Priv::SQLADMIN, int(PrivMode::Any)))
        DBPrivs = kAdministratorPrivs;
    Base->sendDatabaseQuery(ReqKind::OwnPrivileges, ownPrivilegesQuery());
}

// Called once for each piece of the reply. The column count and the row flag live in members
// because only the first or only piece has a header, and the later ones continue from it.
void TDBInfo::ParseOwnPrivileges(std::span<const uint8_t> message)
{
    // A message too short to hold the sequence byte is handled as a complete reply.
    const uint8_t sequence = message.size() > 1 ? message[1] : SEQ_ONLY;
    size_t offset = kLaterPieceValues;
    if (sequence == SEQ_ONLY || sequence == SEQ_FIRST) {
        const SQLHeader header = readSQLHeader(message);
        if (header.error != 0 || header.columnCount == 0) {
            // An error or a result without columns ends the reading here, so the cursor is
            // restored now and not at the last piece.
            screenCursor(ui::Cursor::Default);
            if (header.error != 0)
                Main->CheckDBError(message);
            return;
        }
        m_privileges.start(header.columnCount);
        // Reset for each new result; otherwise the row of a second reply would be skipped.
        m_privilegeRowRead = false;
        offset = header.firstValue;
    }
    m_privileges.read(message, offset);
    for (const std::vector<std::string>& row : m_privileges.takeRows()) {
        // Just the first row with at least four values counts. The privileges are summed with +=,
        // so reading a second row could add the same one twice.
        if (m_privilegeRowRead || row.size() < 4)
            continue;
        m_privilegeRowRead = true; // the account's authority row: values 2 to 4
        // Tested once for both values, so an account starting at 0 can gain kDBA and kResource
        // together, while one starting at 3 gains neither.
        if (DBPrivs == 0) {
            if (row[1] == "y")
                DBPrivs += kDBA;
            if (row[2] == "y")
                DBPrivs += kResource;
        }
        if (row[3] == "y")
            DBPrivs += kScan;
    }
    // Until the last piece is in, the cursor stays as it was.
    if (sequence == SEQ_ONLY || sequence == SEQ_LAST)
        screenCursor(ui::Cursor::Default);
}

} // namespace arkadmin
