// TLPThread: one label job. A session's label request makes one (held in LabelJobQueue, which runs the jobs one
// after another). Started, the job re-reads the label settings, opens the label printer's port, reads the
// printer's answers for the whole job, decodes its status blocks and its XON/XOFF, and runs the renderer
// (TPrtThread), which resets the printer, draws the label, sends it through the job's port and answers the
// client. When the renderer has ended (or the job cannot go on), the job closes the port and posts
// WM_LABELJOBDONE to the main server thread, which starts the next job.
//
// Answers. A job answers exactly once, to the form that asked (the request's own FormId), unless the server
// stops; a session that has ended gets nothing. A job that cannot print (printing off, a port that cannot be
// opened, a read error) answers LJR_NOTREADY.
//
// Life: the queue and the job's own thread share the job; the job's thread joins the renderer before the job
// ends, so the renderer never outlives the job it works for.
//
// Threading: the job's thread reads the port and sets the renderer's response event; the renderer's thread writes
// to the port and reads the decoded fields, which are atomics; stop() comes from the shutdown thread.
#pragma once

#include "platform/Event.h"
#include "platform/SerialPort.h"
#include "server/core/LabelJobQueue.h"
#include "server/core/LabelRecords.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace hgserver {

struct ServerContext;
class ClientSession;
class TPrtThread;

//! The longest read of the printer's answers.
inline constexpr size_t LABEL_READ_SIZE = 16383;

class TLPThread final : public LabelJob, public std::enable_shared_from_this<TLPThread>
{
public:
    struct Request
    {
        std::weak_ptr<ClientSession> requester;
        uint16_t formId = 0;
        std::string labelText;
    };

    //! A held job; re-reads the label settings (for the LabelPrinterPort of this moment).
    static std::shared_ptr<TLPThread> create(std::shared_ptr<ServerContext> context, Request request);
    ~TLPThread() override;
    TLPThread(const TLPThread&) = delete;
    TLPThread& operator=(const TLPThread&) = delete;

    void start() override;
    void stop() override;

    // For the renderer.

    const std::string& LabelText() const { return m_request.labelText; }
    const ServerContext& context() const { return *m_context; }
    //! True once the job is to end without an answer (the server stops).
    bool stopping() const { return m_stopping.load(); }
    //! Sends bytes to the printer (see writeSerialBytes); false when they could not be written.
    bool WriteToSerialPort(std::span<const uint8_t> bytes);
    //! Answers the client with the job's fields and clears them; nothing after the first answer or while the
    //! server stops.
    void ReplyToClient();

    std::atomic<uint8_t> ErrorInfo1{0};
    std::atomic<uint8_t> ErrorInfo2{0};
    std::atomic<uint8_t> JobResult{0};
    std::atomic<uint8_t> TapeWidth{0};
    std::atomic<bool> PrinterBusy{false}; //!< the printer has sent XOFF and no XON since
    std::atomic<uint32_t> BytesWritten{0};

    //! The renderer has ended: the job's read loop ends.
    void rendererEnded() { StopEvent.set(); }

private:
    TLPThread(std::shared_ptr<ServerContext> context, Request request);
    void run();
    void Execute();
    bool OpenPort();
    bool configurePort(platform::SerialPort& port);
    void readLoop();
    //! Decodes one completed read: a status block, or anything else for XON and XOFF.
    void DecodeStatus(std::span<const uint8_t> read);
    void startRenderer();
    //! The end of the job: renderer joined, port closed, the last answer, WM_LABELJOBDONE.
    void finish();

    const std::shared_ptr<ServerContext> m_context;
    const Request m_request;
    const std::string m_port; // LabelPrinterPort when the job was made
    bool m_printingOn = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_answered{false};
    platform::Event StopEvent{platform::ResetMode::Manual};

    // The job's thread only (the port is written by the renderer too, which the port allows).
    std::unique_ptr<platform::SerialPort> m_hComm;
    std::unique_ptr<TPrtThread> m_renderer;
    std::array<uint8_t, LABEL_READ_SIZE + 1> ReadBuffer{};
    bool m_firstRead = true;
};

} // namespace hgserver
