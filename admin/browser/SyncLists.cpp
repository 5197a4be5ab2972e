// TfrmBase: the synchronous lists and checks that the dialogs call to fill their lists before they show (accounts,
// groups, VSETs, the FSETs of a VSET, accounts by privilege, column and tablespace names, the existence checks),
// their reply readers, and the wait that runs while their reply is outstanding.
//
// The wait runs the event loop for replies, timers and painting but holds user input: input that the window
// system delivers waits for the end of the wait, and input sent straight to the plug-in's windows that were open
// when the wait began is dropped. Boxes opened inside the wait (a reader's error box) take input as usual. So no
// second browser request can start inside a wait and take the waiting caller's tag.
#include "admin/browser/Base.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/browser/SyncQueries.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/NameLists.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/ReplyWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace arkadmin {

namespace {

const char* const s_fsetsTruncated =
    "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.";

//! Drops input sent to the windows that were open when the wait began.
class InputHold : public QObject
{
public:
    // Takes a snapshot of the open windows, so a box opened later is not in the list and keeps its
    // input. The filter sits on the application object and therefore sees events before their
    // receivers do.
    InputHold()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            m_windows.emplace_back(window);
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }

    // Returning true drops the event. Anything that is not input, such as painting and timers,
    // goes through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isInput(event->type()))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Receivers that are not widgets are let through, as they have no widget window to
        // compare.
        if (!widget)
            return false;
        // Comparing top-level windows covers every child widget inside a held window. A held
        // window that has since been destroyed reads as null and matches nothing.
        QWidget* window = widget->window();
        return std::any_of(m_windows.begin(), m_windows.end(),
                           [window](const QPointer<QWidget>& held) { return held == window; });
    }

private:
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

    std::vector<QPointer<QWidget>> m_windows;
};

std::vector<std::string> rowCaptions(const ui::TListView& list)
{
    std::vector<std::string> names;
    names.reserve(size_t(list.count()));
    for (int index = 0; index < list.count(); ++index)
        names.push_back(list.item(index)->Caption().toStdString());
    return names;
}

// The second byte is the piece code. A message too short to have one counts as the only piece, so
// it is treated as both first and last.
uint8_t pieceOf(std::span<const uint8_t> message)
{
    return message.size() > 1 ? message[1] : SEQ_ONLY;
}

} // namespace

// Returns false only if the form was destroyed. True does not promise a reply: a time-out, a
// closing main form or a lost interface also end the wait with true, and callers then use whatever
// results are there.
bool TfrmBase::WaitForReply()
{
    // Guarded pointers are needed because the event loop below may delete either form.
    const QPointer<TfrmBase> self(this);
    const QPointer<TfrmMain> main(frmMain);
    const QDeadlineTimer deadline = replyDeadline();
    // The order matters: each object is tested for existence before it is used, so the later tests
    // cannot touch a deleted form.
    const auto over = [&] {
        return !self || !self->WaitingReply || !main || main->Closing() || !main->Intf() || deadline.hasExpired();
    };
    // Nothing to wait for, so neither the input hold nor the event loop is started.
    if (over())
        return bool(self);
    InputHold hold;
    InSyncWait = true;
    waitUntil(over, QEventLoop::ExcludeUserInputEvents);
    // No member may be touched before this test, not even to reset InSyncWait.
    if (!self)
        return false;
    InSyncWait = false;
    // A wait left at its time-out: the results as they stand.
    WaitingReply = false;
    return true;
}

// The caption of the first column shows whether the list is complete. If it differs from the plain
// caption, the list is fetched again with "*" first; otherwise the rows present are used without a
// request.
int TfrmBase::listAgainIfFiltered(ui::TListView* list, const QString& caption, std::vector<std::string>& names)
{
    if (list->columnCount() > 0 && list->column(0).caption != caption) {
        list->setColumnCaption(0, caption);
        // Set before the request, since WaitForReply returns at once when this is false.
        WaitingReply = true;
        if (list == lvAccts)
            ListAccounts("*", false);
        else if (list == lvGroups)
            ListGroups("*", false);
        else
            ListVSETs("*", false);
        // With the form gone the list pointer is no longer valid, so the rows are not read and
        // names stays as the caller passed it.
        if (!WaitForReply())
            return 0;
    }
    // Replaces what the caller had in names. After a time-out these are the rows that happen to be
    // in the list.
    names = rowCaptions(*list);
    return int(names.size());
}

int TfrmBase::GetAccountList(std::vector<std::string>& list)
{
    return listAgainIfFiltered(lvAccts, "Account ID", list);
}

int TfrmBase::GetGroupList(std::vector<std::string>& list)
{
    return listAgainIfFiltered(lvGroups, "Group Name", list);
}

int TfrmBase::GetVSETList(std::vector<std::string>& list)
{
    return listAgainIfFiltered(lvVSETs, "VSET Name", list);
}

// Zero can mean a refused name, a destroyed form, a time-out or a VSET without FSETs; the caller's
// list is empty in each of these cases.
int TfrmBase::GetFSETList(std::string_view vset, std::vector<std::string>& list)
{
    list.clear();
    const std::optional<std::string> command = sync::fsetNamesCommand(vset, listFormat());
    if (!command) {
        log("\r\n>> GetFSETList: VSET name refused: " + std::string(vset));
        return 0;
    }
    // ParseFSETNames delivers through this member, so old names are removed first; otherwise a
    // time-out would return the previous VSET's FSETs.
    m_fsetNames.clear();
    WaitingReply = true;
    sendListCommand(ReqKind::FSETNames, nullptr, *command);
    if (!WaitForReply())
        return 0;
    list = std::move(m_fsetNames);
    // A moved-from vector has no specified content, so it is cleared explicitly.
    m_fsetNames.clear();
    return int(list.size());
}

// Works on the rows now in lvAccts, sends nothing and appends to the caller's list. SYSADM is
// added at the end unless a matching row already supplied it.
void TfrmBase::GetPrivAccountList(uint32_t privileges, std::vector<std::string>& list) const
{
    bool sysadm = false;
    for (int index = 0; index < lvAccts->count(); ++index) {
        const ui::TListItem* row = lvAccts->item(index);
        const auto* info = dynamic_cast<const TAcctInfo*>(row->Data());
        if (info && TfrmMain::HasPrivs(info->Privs, privileges, int(PrivMode::Any))) {
            list.push_back(row->Caption().toStdString());
            sysadm = sysadm || list.back() == "SYSADM";
        }
    }
    if (!sysadm)
        list.push_back("SYSADM");
}

// Sends the query on the current database's connection. On false nothing was sent and WaitingReply
// was not set, so callers skip the wait.
bool TfrmBase::sendQuery(uint8_t kind, const std::string& sql)
{
    const auto* database = tnCurrDB ? dynamic_cast<const TDBInfo*>(tnCurrDB->Data()) : nullptr;
    if (!database) {
        log("\r\n>> " + sql + ": no current database");
        return false;
    }
    // The kind, the tag and the waiting flag are in place before the request goes out. This
    // ReqKind is a variable; in ReqKind::Existence the name before the colons is looked up as a
    // namespace, so the two do not clash.
    ReqKind = kind;
    Tag = frmMain->NextTag();
    WaitingReply = true;
    frmMain->SendSQLRequest(SQL_QUERY, database->ConnId, int32_t(Tag), sql);
    return true;
}

// The result stays in ColumnNames, cleared first so that a failed request leaves it empty. The
// outcome of the wait can be dropped because nothing here touches the form afterwards.
void TfrmBase::GetColumnNames(std::string_view owner, std::string_view table)
{
    ColumnNames.clear();
    if (sendQuery(ReqKind::ColumnNames, sync::columnNamesQuery(owner, table)))
        WaitForReply();
}

void TfrmBase::GetTablespaceNames()
{
    TablespaceNames.clear();
    if (sendQuery(ReqKind::TablespaceNames, sync::tablespaceNamesQuery()))
        WaitForReply();
}

// Shared by the yes-or-no checks below. False covers a real no as well as a refused query, no
// current database, a time-out and a destroyed form.
bool TfrmBase::existenceCheck(const std::optional<std::string>& sql)
{
    // Reset first, so that a wait ending without an answer does not return the previous check's
    // result.
    ExistenceResult = false;
    if (!sql) {
        log("\r\n>> existence check refused: a column or id outside the allowed set");
        return false;
    }
    if (!sendQuery(ReqKind::Existence, *sql))
        return false;
    const QPointer<TfrmBase> self(this);
    if (!WaitForReply() || !self)
        return false;
    return ExistenceResult;
}

bool TfrmBase::HasObjectPrivilege(ui::TTreeNode* table, std::string_view account, std::string_view column)
{
    // The owner comes from the node's data; a null node or one holding other data answers false
    // without a request.
    const auto* info = table ? dynamic_cast<const TTblInfo*>(table->Data()) : nullptr;
    if (!info)
        return false;
    return existenceCheck(sync::objectPrivilegeQuery(table->Text().toStdString(), info->Owner, account, column));
}

bool TfrmBase::HasDBAuthority(std::string_view account, std::string_view column)
{
    return existenceCheck(sync::databaseAuthorityQuery(account, column));
}

bool TfrmBase::IsIndexOwner(std::string_view account, std::string_view index)
{
    return existenceCheck(sync::indexOwnerQuery(account, index));
}

bool TfrmBase::IsTableOwner(std::string_view account, std::string_view table)
{
    return existenceCheck(sync::tableOwnerQuery(account, table));
}

bool TfrmBase::TableHasData(std::string_view tableId)
{
    return existenceCheck(sync::tableDataQuery(tableId));
}

// --- readers ----------------------------------------------------------------------------------------------------

void TfrmBase::ParseFSETNames(std::span<const uint8_t> message)
{
    // Other message types are passed over without ending the wait.
    if (message.empty() || message[0] != MT_COMMAND)
        return;
    m_fsetBuffer.setKeepPartial(true);
    const XMLCollector::Step step = m_fsetBuffer.add(message);
    if (step == XMLCollector::Step::Dropped)
        return;
    std::string document;
    if (step == XMLCollector::Step::TooMuch) {
        GenFuncs::ShowErrorBox(s_fsetsTruncated);
        // The part collected stands for the whole reply, cut at its last whole FSET.
        document = olderBuild() ? m_fsetBuffer.text() : sync::closeAtLastRecord(m_fsetBuffer.text(), "FSETINFO");
    } else {
        // An error or advisory is looked for in the first piece only. It ends the request at once,
        // leaving m_fsetNames as GetFSETList cleared it.
        if (m_fsetBuffer.firstPiece()) {
            const std::string& text = m_fsetBuffer.text();
            if (text.find("XTNOFIND") != std::string::npos || text.find("XTVIDBAD") != std::string::npos ||
                GenFuncs::ShowAdvisory(text)) {
                m_fsetBuffer.clear();
                screenCursor(ui::Cursor::Default);
                WaitingReply = false;
                return;
            }
        }
        // More pieces are due, so WaitingReply stays set and the wait goes on.
        if (step != XMLCollector::Step::Complete)
            return;
        document = m_fsetBuffer.text();
    }
    // The document is a copy of the text, so the buffer can be emptied for the next request before
    // parsing.
    m_fsetBuffer.clear();
    // An older build may answer in plain text; the flag tells that reader whether the list was cut
    // short.
    if (olderBuild() && document.find("<?xml") == std::string::npos)
        m_fsetNames = sync::plainFSETNames(document, step == XMLCollector::Step::TooMuch);
    else if (!document.empty())
        GenFuncs::ParseFSETList(document, m_fsetNames);
    screenCursor(ui::Cursor::Default);
    WaitingReply = false;
}

// Called once per piece for both name lists. The first piece clears the list and sets up the
// walker, each later one adds rows through the same walker, and the last one ends the wait.
void TfrmBase::readNames(std::span<const uint8_t> message, CatalogueNames& names)
{
    const uint8_t piece = pieceOf(message);
    const bool first = piece == SEQ_ONLY || piece == SEQ_FIRST;
    const bool last = piece == SEQ_ONLY || piece == SEQ_LAST;
    if (first) {
        names.clear();
        const SQLHeader header = readSQLHeader(message);
        if (header.error != 0 || header.columnCount <= 0) {
            // An error or no rows: nothing to read, also from later pieces.
            m_nameWalker.start(0);
            screenCursor(ui::Cursor::Default);
            WaitingReply = false;
            return;
        }
        m_nameWalker.start(header.columnCount);
        // Here the values follow the column descriptions, so their start comes from the header;
        // later pieces start at a fixed offset.
        m_nameWalker.read(message, header.firstValue);
    } else {
        m_nameWalker.read(message, kSQLTextOffset);
    }
    for (const std::vector<std::string>& row : m_nameWalker.takeRows())
        addCatalogueName(names, row);
    // A reply in three pieces reaches this with last true only on the third; a single piece is
    // first and last at once.
    if (last) {
        screenCursor(ui::Cursor::Default);
        WaitingReply = false;
    }
}

void TfrmBase::ParseColumnNames(std::span<const uint8_t> message)
{
    readNames(message, ColumnNames);
}

void TfrmBase::ParseTablespaceNames(std::span<const uint8_t> message)
{
    readNames(message, TablespaceNames);
}

void TfrmBase::ParseExistence(std::span<const uint8_t> message)
{
    const uint8_t piece = pieceOf(message);
    if (piece != SEQ_ONLY && piece != SEQ_FIRST)
        return; // the rows of an answer already judged
    // Stored before WaitingReply is cleared, so the result is ready when existenceCheck resumes.
    ExistenceResult = sync::existenceAnswer(message);
    screenCursor(ui::Cursor::Default);
    WaitingReply = false;
}

void TfrmBase::ParseRangeIndexes(std::span<const uint8_t> message)
{
    const uint8_t piece = pieceOf(message);
    if (piece != SEQ_ONLY && piece != SEQ_FIRST)
        return;
    // Judged from the first piece by the same test as ParseExistence, but kept in a member of its
    // own, so the two answers do not overwrite each other.
    HasRangeIndexes = sync::existenceAnswer(message);
    screenCursor(ui::Cursor::Default);
}

} // namespace arkadmin
