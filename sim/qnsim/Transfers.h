// The file transfers of one session as the command link sees them: the sequential transfer of a GET or PUT command
// (at most one; it is the running command) and the VRAM opens (any number, each known by its OpenId), each with
// the thread of its data link. Every handler takes the client's message and gives the one message to send back,
// or names the violation that ends the link.
//
//   GET   client 2034 GET line      -> 2010 GET ASSIGN
//         client 2010 reply         -> 2011 GET FILE (the data link opens; frames go out)
//         client 2040 (link closed) -> 2021 DEASSIGN 1, status       client 2040 -> 2034 end of the command
//   PUT   as GET with 2017 PUT ASSIGN, its reply, 2018 PUT FILE (frames come in)
//   VRAM  client 2035 MIZKOP        -> [2023 VRAM assign, client 2023 reply ->] 2035 KOPEN reply
//         client 2040 (link closed) -> 2021 DEASSIGN OpenId, status   (the client then has nothing to answer)
//         client 2036 ABORT/TERM    -> 2021 DEASSIGN OpenId, status
//   An abort (2030) of a GET or PUT, or a refused assign, gets DEASSIGN 1 with the status, then the command's end.
//
// Threading: the session thread calls every member; the data-link threads only report that they have finished.
#pragma once

#include "sim/qnsim/DataTransfer.h"
#include "sim/qnsim/FileCommand.h"
#include "sim/qnsim/Site.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qnsim {

struct SessionContext;
struct WireMessage;

//! What a transfer handler gives back for the client's message.
struct TransferTurn
{
    std::string block;         //!< the message to send; empty when there is a violation
    std::string violation;     //!< the client broke the protocol: the link ends
    bool commandEnded = false; //!< the GET or PUT command is over (the block is its end)
};

class Transfers
{
public:
    using Turn = TransferTurn;
    //! How long a continue waits for the data link it reports closed to end on this side too.
    static constexpr std::chrono::seconds ClosePatience{10};

    Transfers(int session, const SessionContext& context);
    ~Transfers();
    Transfers(const Transfers&) = delete;
    Transfers& operator=(const Transfers&) = delete;

    //! A GET or PUT line: its assign message, or the command's end when the line or the file is refused.
    Turn startSequential(const FileCommand& command);
    //! The client's message while a GET or PUT runs.
    Turn sequentialTurn(const WireMessage& message);

    //! MIZKOP: the KOPEN reply, or the VRAM assign that goes first when the site asks for one.
    Turn openVram(const WireMessage& message);
    bool awaitingVramAssignReply() const { return m_pendingVram != nullptr; }
    //! The client's answer to the VRAM assign: the KOPEN reply.
    Turn vramAssignReply(const WireMessage& message);
    //! ABORT/TERM of one open: its DEASSIGN.
    Turn abortVram(const WireMessage& message);
    //! A continue that reports a VRAM data link closed: the DEASSIGN of a VRAM open whose data link has ended,
    //! waiting up to the patience for one while any is open; nullopt when there is none.
    std::optional<Turn> closedVram(std::chrono::milliseconds patience);

private:
    enum class Step
    {
        AssignSent,
        DataPhase,
        DeassignSent,
    };
    struct Sequential;
    struct VramOpen;
    struct PendingVram;

    Turn commandEnd(const FinalStatus& end, bool aborted);
    Turn deassign(int openId, const FinalStatus& end);
    Turn acceptAssign(const WireMessage& message);
    FinalStatus concludeSequential();
    Turn refuseVram(int openId, const FinalStatus& failure);
    Turn finishVramOpen();
    FinalStatus concludeVram(VramOpen& open);
    std::unique_ptr<DataTransfer> newTransfer(std::string& problem);
    bool waitForFinished(std::chrono::milliseconds patience);

    const int m_session;
    const SessionContext& m_context;
    // Declared before the transfers, whose threads signal them until they are joined.
    std::mutex m_finishedLock;
    std::condition_variable m_finished; // a data-link thread has finished
    std::unique_ptr<Sequential> m_sequential;
    std::unique_ptr<PendingVram> m_pendingVram;
    std::map<int, std::unique_ptr<VramOpen>> m_vram; // open VRAM files by OpenId
    std::map<int, FinalStatus> m_refusedVram;        // refused opens whose ABORT/TERM is still to come
};

} // namespace qnsim
