// The synchronous steps of the browser's chains: a command line or an SQL statement sent, then the browser waits
// (user input held) until its reply has come, so that the steps of a chain run strictly one after another. Each
// step's outcome is kept for its caller, which decides whether the chain goes on.
#include "admin/browser/Base.h"
#include "admin/browser/SQLPieces.h"
#include "admin/frame/Main.h"

#include "ui/TreeView.h"

namespace arkadmin {

namespace {

constexpr uint8_t kCommandDone = 21;
constexpr uint8_t kStatementDone = 22;

} // namespace

bool TfrmBase::SendCLWait(const std::string& line)
{
    if (!frmMain)
        return false;
    SyncOK = false;
    SyncReply.clear();
    WaitingReply = true;
    sendAction(kCommandDone, line);
    return WaitForReply();
}

bool TfrmBase::SendSQLWait(const std::string& statement)
{
    const auto* database = tnCurrDB ? dynamic_cast<const TDBInfo*>(tnCurrDB->Data()) : nullptr;
    if (!database || !frmMain)
        return false;
    SyncOK = false;
    SyncSQLReply.clear();
    ReqKind = kStatementDone;
    Tag = frmMain->NextTag();
    WaitingReply = true;
    // A statement without a result set: sent as a query, the server would run it and then answer with the error
    // that no columns came back, and the caller, which checks every step, would stop after a step that was done.
    frmMain->SendSQLRequest(SQL_STATEMENT, database->ConnId, int32_t(Tag), statement);
    return WaitForReply();
}

void TfrmBase::SyncStepDone(std::span<const uint8_t> message)
{
    if (message.empty())
        return;
    if (ReqKind == kCommandDone) {
        if (message[0] != MT_COMMAND)
            return;
        SyncReply += replyText(message);
        if (!lastPiece(message))
            return;
        SyncOK = true; // the caller reads an advisory in the text
    } else {
        if (firstPiece(message)) {
            SyncSQLReply.assign(message.begin(), message.end());
            SyncOK = readSQLHeader(message).error == 0;
        }
        if (!lastPiece(message))
            return;
    }
    WaitingReply = false;
}

} // namespace arkadmin
