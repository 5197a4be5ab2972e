// TPrtThread: the renderer of one label job (TLPThread). On its own thread it resets the label printer and waits
// for its status block, asks the operator when the tape is out or does not suit the cartridge, draws the label,
// sends it in bands through the job's port, and answers the client through the job.
//
// Life: made by the job at its first pending read, and owned by it: the destructor stops and joins the thread.
// The thread looks at its stop flag between sends, in every pause, while the printer holds it with XOFF and while
// an operator question is open; a stopped renderer ends without an answer.
//
// Threading: the job's thread sets ResponseEvent when the printer answered and calls requestStop.
#pragma once

#include "platform/Event.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <thread>

namespace hgserver {

class TLPThread;
struct TapeLayout;

class TPrtThread
{
public:
    //! Starts the renderer of the job.
    explicit TPrtThread(TLPThread& job);
    //! Stops the renderer and waits for its thread.
    ~TPrtThread();
    TPrtThread(const TPrtThread&) = delete;
    TPrtThread& operator=(const TPrtThread&) = delete;

    void requestStop();

    //! Set by the job whenever the printer has answered.
    platform::Event ResponseEvent{platform::ResetMode::Auto};

private:
    void run();
    void Execute();
    bool ResetPrinter();
    bool CheckTapeSize();
    //! Handles the error bytes of the reset's status block: true when the label is to be printed.
    bool handlePrinterErrors();
    void cancelByOperator(bool outOfTape);
    void printLabel(const TapeLayout& layout);
    void ReplyToClient();
    bool send(std::span<const uint8_t> bytes);
    //! Waits while the printer holds the sending with XOFF; false when the label is to end.
    bool waitWhilePrinterBusy();
    //! Waits the time unless told to stop; false when it was.
    bool pause(std::chrono::milliseconds duration);
    bool stopped() const;

    TLPThread& m_job;
    const std::string m_label;
    std::atomic<bool> m_stop{false};
    platform::Event m_stopSignal{platform::ResetMode::Manual};
    std::thread m_thread;
};

} // namespace hgserver
