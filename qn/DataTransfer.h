// The state of one data-transfer task and its steps: the task's life and its data link (DataTransferTask.cpp), and
// the record orders with the command records of VRAM files (DataOrders.cpp). Not used outside those two files.
//
// The data link's reads and writes complete before they return, so the task reads a frame only when an order
// needs one: a VRAM file's storage manager sends nothing until it has a command record to answer.
//
// Threading: one data task, run by the thread of its file's requests.
#pragma once

#include "qn/DataFrame.h"
#include "qn/FrameQueue.h"
#include "qn/NetworkServices.h"
#include "qn/TaskDispatcher.h"
#include "qn/TransferOrders.h"

#include <array>
#include <cstdarg>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qn {

// Results of a data task's start.
inline constexpr Status DataLinkNotOpened = 2176;
inline constexpr Status DataTaskNotStarted = 2177;
inline constexpr Status FramesNotBuilt = 2178;

// Statuses of the record orders.
inline constexpr Status EndOfFileStatus = 0x3612;    //!< posted as 5650
inline constexpr Status UnknownRecordOrder = 0x480F; //!< 2063
inline constexpr Status UnsupportedOrder = 0x483C;   //!< 2108
inline constexpr Status NotOpenForWriting = 0x4885;  //!< 2181: CHECKPOINT
inline constexpr Status WrongDirection = 0x489E;     //!< 2206: a write on a read file (or a read on a write file)
inline constexpr Status NotVram = 0x489F;            //!< 2207
inline constexpr Status OverlayingOrder = 0x8810;    //!< 2064
inline constexpr Status TransferFailed = 0x88A0;     //!< 2208
inline constexpr Status TaskStopped = 0x88A1;        //!< 2209
inline constexpr Status NoAnswer = 0x88A4;           //!< 2212
inline constexpr Status RebufferTooLarge = 0x88A6;   //!< 2214
inline constexpr Status MoveFailed = 0x88A7;         //!< 2215
inline constexpr Status OrderAborted = 2184;
inline constexpr Status RecordTruncated = 2188;
inline constexpr Status ClosedBeforeEnd = 2189;
inline constexpr Status ClosedWithAbort = 2191;
inline constexpr Status RecordTooShort = 2210;

class DataTransfer final : public TaskState
{
public:
    explicit DataTransfer(TaskDescriptor& descriptor);
    ~DataTransfer() override;

    //! The task's trace, error-text ring and order state; false when one cannot be had.
    bool start();
    //! One call of the task: TaskWaiting, or its result when it has ended.
    Status run();
    //! Ends the task after an exception escaped a step.
    Status abandon();

private:
    // ---- life and data link (DataTransferTask.cpp)
    Status begin();
    Status startTransfer(const FileInformation& information);
    Status openDataLink();
    void answerInformation(Status status);
    void endRecordArrived(std::span<const std::byte> arguments);
    Status finish(Status status);
    Status errorExit(Status status, const char* format, ...) __attribute__((format(printf, 3, 4)));
    //! IDMSGE: records a text and passes the texts recorded since the last pass to the user.
    void userMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void passTexts();
    void deliverWaitingTexts();

    enum class ReadResult
    {
        Frame,
        EndOfInput,
    };
    //! Reads one block into a free input frame, which joins the received queue.
    ReadResult readBlock();
    bool writeBlock(std::span<const std::byte> data);
    //! Closes the data link (with abort on request) and tells the command link.
    void closeDataLink(CloseMode mode);
    //! A frame error or a failed link: the transfer ends with the status, which becomes the file's sticky error.
    void transferFailed(Status status);

    // output
    bool takeOutputFrame();
    bool queueOutput(FrameEnd end);
    //! Puts one record in segments (a command record whole, ending its frame).
    bool putRecord(std::span<const std::byte> data, uint8_t type);
    bool endOutput(CloseMode mode);

    // input
    enum class GetResult
    {
        Segment,
        EndOfData,
        Failed,
    };
    GetResult nextSegment(Segment& segment);
    void releaseInputFrame();
    void drainInput();

    // ---- orders (DataOrders.cpp)
    void orderReceived(OrderElement* handle, std::span<const std::byte> order);
    void runOrder();
    void completeOrder(Status status);
    Status closeFile();
    Status closeFinished();
    Status sequentialRead();
    Status rebufferedRead(int32_t size);
    Status vramRead();
    Status takeAnswer(std::span<std::byte> destination, bool answerIdRequired);
    Status writeRecord(bool withKey);
    Status deleteRecord();
    Status changeRecord();
    Status checkpoint();
    bool sendCommandRecord(int32_t id, uint32_t recordNumber);
    //! The caller's buffer of the order in hand; nullopt (after the move failure text) when it is missing.
    std::optional<std::span<std::byte>> callerBuffer(uintptr_t address, int32_t length, char direction);
    //! Takes the segments of one record: a data record into the destination (cut at its end) and, when given,
    //! whole into a copy; a command record into command (dropped when none is given).
    struct RecordRead
    {
        size_t length = 0;   // bytes of the record
        size_t moved = 0;    // bytes given to the caller
        uint32_t number = 0; // record number
        uint8_t type = 0;
    };
    enum class RecordOutcome
    {
        Record,
        EndOfData,
        Failed,
    };
    RecordOutcome readRecordInto(std::span<std::byte> destination, RecordRead& record, std::vector<std::byte>* whole,
                                 std::vector<std::byte>* command);

    TaskDescriptor& m_descriptor;
    std::array<std::byte, 1400> m_orderBuffer{};
    bool m_informationReceived = false;
    bool m_informationAnswered = false;
    LQNST2E* m_commandLink = nullptr;
    FileInformation m_information{};
    bool m_vram = false;
    bool m_writes = false;
    bool m_reads = false;

    // the frames
    FrameParameters m_output;
    FrameParameters m_input;
    FramePool m_frames;
    std::optional<FrameWriter> m_writer;
    std::optional<FrameReader> m_reader;
    FRAD* m_outputFrame = nullptr;
    FRAD* m_inputFrame = nullptr;
    bool m_framesSent = false;

    // the data link
    bool m_linkOpen = false;
    bool m_linkClosed = false;
    bool m_inputEnded = false;
    bool m_outputEnded = false;

    // the end
    bool m_endReceived = false;
    EndRecord m_end{};
    bool m_stopped = false;
    bool m_closed = false; //!< the CLOSE is complete: the task ends
    Status m_taskStatus = 0;
    Status m_frameError = 0;

    // the order in hand
    bool m_current = false;
    uint16_t m_number = 0;
    OrderElement* m_handle = nullptr;
    RecordOrderArguments m_order{};
    int m_step = 0;
    Status m_sticky = 0;
    RecordResponse m_response{};
    bool m_endOfFileReturned = false;
    Status m_closeStatus = 0;
    std::vector<std::byte> m_held; //!< a record read ahead by rebuffered reading
    bool m_hasHeld = false;
    uint32_t m_heldNumber = 0;

    // texts for the user that no order could take yet
    std::deque<std::string> m_waitingTexts;
};

} // namespace qn
