// The file-transfer side of a session's command-link task: the transfer control entries (PQE), one per file open
// of the session, and the sequences that drive them. A sequential open sends a GET or PUT command line; a VRAM open
// sends MIZKOP. The storage manager then assigns the file and gives the data-link parameters, which go to the
// file's data task (Mivdfinfo); its answer completes the open. At the end the storage manager's DEASSIGN and the
// data task's signals (data link closing, task ended) meet in the transfer end, which deletes the entry once both
// sides are done.
//
// Handlers build their messages in the command link's outbound record and ask the task to send them
// (Outcome::Send); Outcome::Fatal ends the session (a transfer message that does not fit any sequence).
//
// Threading: owned by one session's command-link task, so used by the thread that runs it.
#pragma once

#include "qn/CommandLinkState.h"
#include "qn/OrderSwitch.h"
#include "qn/TransferOrders.h"

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qn {

struct LQNST2E;

//! Where a transfer control entry stands in its sequence.
enum class TransferSequence : uint8_t
{
    Open = 1,         //!< "OPEN"
    Requested = 2,    //!< "QN_Req": the GET or PUT command was sent
    AssignSent = 3,   //!< "xASG Sent": the assign was answered (VRAM: MIZKOP sent)
    FileReceived = 4, //!< "xFILE Recd": the data-link parameters arrived
    DataLinkUp = 5,   //!< "DataLinkUp": the open is complete
    Aborted = 6,      //!< "Aborted"
};

//! A transfer control entry: one file open of the session.
struct PQE
{
    int32_t openId = 0; //!< 1 for a sequential open; 0 once the storage manager ended its side
    uint8_t opType = 0; //!< OpTypePut, OpTypeGet, OpTypeVram (a VRAM file may turn out one-way)
    bool vram = false;
    LQNST2E* dataTask = nullptr; //!< none once the data task has ended
    int32_t dataTaskNumber = 0;
    bool openOrderPending = false; //!< the open order waits for its result
    OpenArguments open{};          //!< the open order's arguments (passwords wiped once sent)
    OpenResponse response{};
    TransferSequence sequence = TransferSequence::Open;
    uint8_t fileSystemType = 0;
    bool textGiven = false;          //!< the file-name line went before the entry's first text
    bool commandDriven = false;      //!< a command line opened the file
    bool readFromCommandLink = true; //!< the command link must keep reading for this entry
    bool sequenceEnd = false;        //!< the storage manager ended its side of the sequence
    bool dataTaskDone = false;       //!< the data task has ended
    bool inTransferEnd = false;
    bool endSent = false;   //!< the end record went to the data task
    bool abortSent = false; //!< ABORT or ABORT/TERM has been decided for the storage manager
    bool halfway = false;   //!< one of the two closing signals (DEASSIGN, data link closing) came
    std::string fileName;
    EndRecord end{}; //!< what the data task gets at the end
    FileInformation information{};
    Status status = 0;
};

class TransferSequences final : public OpenOrderHandler
{
public:
    TransferSequences(CommandLinkState& link, OrderSwitch& orders);
    ~TransferSequences() override;
    TransferSequences(const TransferSequences&) = delete;
    TransferSequences& operator=(const TransferSequences&) = delete;

    //! The open orders 102 (sequential, ICROPN) and 103 (VRAM, ICRVOP).
    Outcome openOrder(OpenOrderStep& step) override;
    //! The transfer messages of the storage manager: 2010, 2011, 2017, 2018, 2021, 2023, 2035.
    Outcome inbound(const CLMSG& message);
    //! The internal orders of the data tasks (ICIPQE), found by the task that sent them.
    Outcome internalOrder(uint16_t number, LQNST2E* sender, std::span<const std::byte> arguments);

    //! An entry needs the command link to keep reading.
    bool readWanted() const;
    //! An ABORT/TERM for this OpenId still has an entry to end.
    bool abortTermWanted(int32_t openId) const;
    //! An entry was opened by a command line.
    bool commandDriven() const;
    //! The storage manager ended the command that opened files: every command-driven entry whose sequence end
    //! has not come is ended (XIC111E). Ended is set when there was one.
    Outcome endCommandEntries(Status endStatus, bool& ended);
    //! A session KILL: entries without a text take its text.
    void killed(std::string_view text);
    //! The session ends: every entry ends with abort and this status.
    Outcome endAll(Status status);

private:
    using Entries = std::list<std::unique_ptr<PQE>>;

    Outcome sequentialOpen(OpenOrderStep& step);
    Outcome vramOpen(OpenOrderStep& step);
    Outcome openEvent(OpenOrderStep& step, PQE* entry);
    void failOpen(OpenOrderStep& step, PQE& entry, Status status);

    Outcome getAssign(const CLMSG& message);
    Outcome putAssign(const CLMSG& message);
    Outcome dataLinkParameters(const CLMSG& message);
    Outcome deassign(const CLMSG& message);
    Outcome vramAssign(const CLMSG& message);
    Outcome openReply(const CLMSG& message);
    Outcome giveInformation(PQE& entry);

    //! The transfer end (ICPDTE).
    enum class SequenceEnd
    {
        No,
        Yes,
    };
    enum class EndSent
    {
        No,
        Yes,
    };
    Outcome transferEnd(PQE* entry, Status status, SequenceEnd sequenceEnd, EndSent endSent);

    PQE* build(uint8_t opType, int32_t openId, LQNST2E* dataTask, int32_t dataTaskNumber);
    void remove(PQE& entry);
    PQE* findByOpenId(int32_t openId);
    PQE* findByDataTask(const LQNST2E* task);
    PQE* pendingOpen();
    int32_t nextVramOpenId();
    //! A text for the user about an entry: the file-name line first, once.
    void userText(PQE& entry, std::string_view text);
    void appendEndText(PQE& entry, std::string_view text);
    std::string configuredHost() const;
    void dump(const char* routine) const;

    CommandLinkState& m_link;
    OrderSwitch& m_orders;
    Entries m_entries; // newest first
    int32_t m_vramOpenId = 10;
};

} // namespace qn
