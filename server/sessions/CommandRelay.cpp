// The command relay: a client's command text runs on the session's own storage-manager session, and its output
// goes back in pieces of whole lines, marked first, next and last (or only).
#include "server/core/ConfigValues.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/TQNThread.h"
#include "server/sessions/CommandVerbs.h"
#include "server/sessions/TClientThread.h"
#include "server/sessions/TraceMasking.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace hgserver {

namespace {

// Longest output line taken per call. The buffer holds one byte more, so that a full line still
// has room for its NUL.
constexpr int32_t LineBufferSize = 255;
constexpr size_t ReplyHeadSize = offsetof(TCommandReplyRec, Text);
constexpr size_t PieceTextSize = COMMAND_TEXT_SIZE;
constexpr std::string_view InvalidCommandText = "Invalid command";
constexpr std::string_view EndOfOutputText = "APICMDEND";

//! CF_BUSY is set for the whole run and cleared on every way out of it, exceptions included.
class BusyRun
{
public:
    // The constructor sets the flag on a session it only borrows, so a BusyRun must not outlive
    // that session; copying is ruled out because the first copy destroyed would clear the flag
    // early.
    explicit BusyRun(TClientThread& session) : m_session(session) { m_session.setFlags(CF_BUSY); }
    ~BusyRun() { m_session.clearFlags(CF_BUSY); }
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;

private:
    TClientThread& m_session;
};

//! The reply pieces of one run: one record that is filled with whole lines and sent when the next line would not
//! fit.
class PieceAssembler
{
public:
    // Starts as SEQ_ONLY with a zeroed record large enough for the reply head and one full text
    // area; the same record is reused for each piece of the run.
    explicit PieceAssembler(const TMsgHeader& request)
        : m_request(request), m_record(ReplyHeadSize + PieceTextSize, std::byte{0})
    {
    }

    //! Appends a line as "line \"; a full piece goes out first.
    template <typename Send> void append(std::string_view line, Send&& send)
    {
        // The 2 covers the blank and the backslash: a 10-character line takes 12 bytes. The line
        // must fit an empty piece, since nothing here cuts it.
        if (m_pos + line.size() + 2 > PieceTextSize) {
            // Only at the first overflow is it known that more follows, so the mark turns from
            // only to first here; later pieces are marked next.
            if (m_pieces == 0)
                m_seq = SEQ_FIRST;
            sendPiece(send);
            ++m_pieces;
            m_pos = 0;
            m_seq = SEQ_NEXT;
        }
        char* text = textArea();
        std::memcpy(text + m_pos, line.data(), line.size());
        text[m_pos + line.size()] = ' ';
        text[m_pos + line.size() + 1] = '\\';
        m_pos += line.size() + 2;
    }

    //! The last piece: what is gathered, or "APICMDEND" when nothing is.
    template <typename Send> void finish(Send&& send)
    {
        // With text gathered and no piece sent yet, the mark stays SEQ_ONLY. The else branch is
        // reached only if nothing was ever appended, because an overflow is followed at once by
        // the line that caused it.
        if (m_pos != 0) {
            if (m_pieces > 0)
                m_seq = SEQ_LAST;
        } else {
            std::memcpy(textArea(), EndOfOutputText.data(), EndOfOutputText.size());
            textArea()[EndOfOutputText.size()] = '\0';
            // Counts the NUL as well (9 + 1 = 10), so that sendPiece overwrites just that NUL and
            // not the final D.
            m_pos = EndOfOutputText.size() + 1;
        }
        sendPiece(send);
    }

private:
    char* textArea() { return reinterpret_cast<char*>(m_record.data() + ReplyHeadSize); }

    template <typename Send> void sendPiece(Send&& send)
    {
        // Needs m_pos of at least 1. Lines "ab" and "cde" gather as "ab \cde \", 9 bytes; the last
        // backslash becomes the NUL and the length sent is 9 plus the head.
        textArea()[m_pos - 1] = '\0'; // the separator of the last line becomes the NUL
        const TMsgHeader header{m_request.MsgType, m_seq, m_request.FormId};
        std::memcpy(m_record.data(), &header, sizeof header);
        send(m_record, static_cast<int32_t>(m_pos + ReplyHeadSize));
    }

    const TMsgHeader m_request;
    std::vector<std::byte> m_record;
    size_t m_pos = 0;
    int m_pieces = 0;
    uint8_t m_seq = SEQ_ONLY;
};

} // namespace

bool TClientThread::relayInterrupted() const
{
    // A session that is ending, a cancel from the client and a lost connection all stop the relay
    // in the same way.
    return terminated() || hasFlags(CF_CANCEL) || !hasFlags(CF_CONNECTED);
}

// A negative Code asks for a refresh and is answered by waking the storage-manager thread; other
// codes carry command text, which runs here on the calling thread until SendCommandThruAPI
// returns.
void TClientThread::QNCMBuffer(std::span<const std::byte> record)
{
    try {
        auto request = std::make_unique<TCommandRec>();
        // The smaller size bounds the copy both ways: a long record cannot overrun the request,
        // and a short one leaves the remaining fields as they were initialised.
        std::memcpy(request.get(), record.data(), std::min(record.size(), sizeof(TCommandRec)));
        const auto thread = attachedQN();
        if (request->Code < 0) {
            if (!thread)
                throw std::runtime_error("refresh without a storage manager");
            // From its first refresh on, the session also qualifies for pushed records; the
            // operator-message push of the serial ports tests this flag.
            setFlags(CF_PUSHES);
            // CMD_REFRESH_ALL passes both tests and so zeroes both countdowns. The event is set
            // after them, so that the thread it wakes finds the new values.
            if (request->Code == CMD_REFRESH_ALL || request->Code == CMD_REFRESH_MONITOR)
                thread->MonitorCountdown.store(0);
            if (request->Code == CMD_REFRESH_ALL || request->Code == CMD_REFRESH_DEVICES)
                thread->DevStatsCountdown.store(0);
            thread->TimerEvent->set();
            return;
        }
        CurrentFormId.store(request->Header.FormId);
        if (!thread)
            throw std::runtime_error("command without a storage manager");
        // Sign-on is put off until the first command that needs it. If it fails, the command is
        // dropped without a reply from this method.
        if (!hasFlags(CF_SIGNEDON) && QNConnect() != LQNRC_OK)
            return;
        SendCommandThruAPI(*request);
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in QNCMBuffer");
    }
}

// The outer loop starts a command; the inner loop gathers its output and, while the command has
// not ended, feeds it the following lines as input. With "X~Y", Y becomes input to X if X's first
// reply has SCI_END at 0, and a command of its own otherwise.
void TClientThread::SendCommandThruAPI(const TCommandRec& request)
{
    auto& log = Logger();
    QnApi& qn = *m_context->qn;
    const std::string text(fieldText(request.Text));
    auto send = [this](std::vector<std::byte>& record, int32_t length) { SendResponse(record, length); };

    QnSciReply reply;
    reply.Slots[SCI_SLOTS] = 6;
    char line[LineBufferSize + 1] = {};
    // A backstop for the outer loop. Each pass uses up at least one line and each line has at
    // least one character, so "a~b" needs at most 2 passes against a limit of 4.
    int64_t lineCounter = static_cast<int64_t>(text.size()) + 1;
    // Goes to false once and stays so for the rest of the text: after a long-running verb no abort
    // is sent, and otherwise at most one is.
    bool abortAllowed = true;
    PieceAssembler pieces(request.Header);

    auto abortCheck = [&] {
        if (abortAllowed && relayInterrupted()) {
            qn.LQNAB(&m_qnSession);
            abortAllowed = false;
        }
    };
    auto commandInterface = [&](const char* commandText) {
        // Emptied first, so that a call that writes nothing does not leave the previous line to be
        // read as new output.
        line[0] = '\0';
        const int32_t status = qn.LQNSCI(&m_qnSession, commandText, line, LineBufferSize, &reply);
        line[LineBufferSize] = '\0';
        return status;
    };
    // Gathered output is dropped and no closing piece is sent. The cancel flag is cleared so that
    // it does not stop the next command too.
    auto stopByInterrupt = [&] { clearFlags(CF_CANCEL | CF_BUSY); };

    if (ServerFlags.isSet(SF_DETAILEDDEBUG)) {
        if (textMentionsPassword(text))
            log.LogMsg(LogPrefix + "DAZEV Command buffer contains a password and it will not be displayed");
        else
            log.LogMsg(LogPrefix + "DAZEV Command buffer is '" + traceableCommandText(maskPasswordOperands(text)) +
                       "'");
    }

    const std::vector<std::string> lines = splitCommandText(text);
    BusyRun busy(*this);
    size_t next = 0;
    while (next < lines.size()) {
        if (lineCounter-- < 1) {
            log.LogColorMsg(LogColor::Red, LogPrefix + "Loop limit reached in SendCommandThruAPI.  Please contact");
            log.LogColorMsg(LogColor::Red, LogPrefix + "Quorvane customer support.  This is an abnormal condition.");
            break;
        }
        if (relayInterrupted())
            return stopByInterrupt();
        const std::string command = trimCommandLine(lines[next++]);
        if (beginsWithLongRunningVerb(command))
            abortAllowed = false;
        // A refusal ends the whole run: the lines after it are not executed.
        if (isSignoffVerb(command)) {
            std::vector<std::byte> refused = buildCommandReply(request.Header.FormId, SEQ_ONLY, InvalidCommandText);
            refused[0] = std::byte{request.Header.MsgType};
            SendResponse(refused, static_cast<int32_t>(refused.size()));
            return;
        }
        if (relayInterrupted())
            return stopByInterrupt();
        m_commandHeader = request.Header;
        CurrentFormId.store(request.Header.FormId);
        setFlags(CF_BUSY);

        int32_t status = commandInterface(command.c_str());
        abortCheck();
        // False means the storage-manager session is gone. After any other failure the inner loop
        // is skipped and the next line is tried.
        if (!CommandAborted(status))
            return;
        // The output of every command line of the text goes into one series of pieces.
        while (status == LQNRC_OK) {
            abortCheck();
            // The length comes from the reply, so it is held within the buffer: 300 becomes 255
            // and -1 becomes 0.
            const auto length = std::clamp<int32_t>(reply.Slots[SCI_LINE_LENGTH], 0, LineBufferSize);
            const std::string_view output(line, length);
            if (!output.empty() && ServerFlags.isSet(SF_DETAILEDDEBUG))
                log.LogMsg(LogPrefix + maskPasswordValues(maskPasswordOperands(output)));
            if (!output.empty())
                pieces.append(output, send);
            line[0] = '\0';
            if (reply.Slots[SCI_END] != 0) {
                // The low 16 bits are read as a signed number, so a slot holding 65535 gives -1.
                status = static_cast<int16_t>(reply.Slots[SCI_STATUS]);
                // An aborted command reports its status at the end of its output.
                if (status == LQNRC_CMD_ABORTED)
                    CommandAborted(status);
                break;
            }
            abortCheck();
            if (next >= lines.size()) {
                // With no lines left, an empty text asks for more output. If the answer is just
                // "COMMAND", in any letter case, "EXIT" is sent in reply.
                status = commandInterface("");
                abortCheck();
                if (status == LQNRC_OK && equalsNoCase(std::string_view(line), "COMMAND"))
                    status = commandInterface("EXIT");
            } else {
                status = commandInterface(trimCommandLine(lines[next++]).c_str());
                abortCheck();
            }
            if (!CommandAborted(status))
                return;
            GetQNMessages();
            QNErrorText(status);
        }
    }

    // The flag is already down when the closing piece goes out; BusyRun clears it again on return,
    // which changes nothing.
    clearFlags(CF_BUSY);
    if (relayInterrupted()) {
        clearFlags(CF_CANCEL);
        return;
    }
    // Reached even when nothing ran: a text of "~~" has no lines and is answered by a single
    // "APICMDEND" piece.
    pieces.finish(send);
}

// The result tells whether the relay may go on, not whether the command was aborted: true for
// success, an aborted command and unlisted codes, false once the session is lost.
bool TClientThread::CommandAborted(int32_t status)
{
    switch (status) {
    case LQNRC_OK:
        return true;
    case LQNRC_CMD_ABORTED:
        // The cancel has now done its work; left set, it would stop the remaining command lines as
        // well.
        clearFlags(CF_CANCEL);
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Command execution ABORTED in SendCommandThruAPI");
        SendError(SC_CMD_ABORTED, SC_CMD_ABORTED_TEXT);
        return true;
    case LQNRC_BAD_LOGON:
    case LQNRC_QN_NOT_ACTIVE:
    case LQNRC_NOT_COMPLETED:
    case LQNRC_SESSION_ENDED:
    case LQNRC_TASK_ENDED: // the storage manager went away while the command ran
        clearFlags(CF_CANCEL);
        if (const auto thread = attachedQN())
            thread->ProcQNDisconnect();
        return false;
    default:
        Logger().LogColorMsg(LogColor::Yellow, LogPrefix + "DAZEV rc = " + std::to_string(status));
        return true;
    }
}

} // namespace hgserver
