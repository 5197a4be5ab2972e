// A serial label printer played on a pseudo-terminal (on ConsolePeer). The server opens the slave side as the
// printer's port. The peer parses what it is sent: the reset commands (ESC @, ESC i M, ESC i D), the status
// request ESC i S 0, which it answers with one 32-byte status block whose bytes 8, 9 and 10 (error information
// 1 and 2, tape width in millimetres) the test sets, the bit-image bands (ESC * 39 nL nH and 3n bytes), CR LF,
// and the form feed. On its script it leaves status requests unanswered, and sends XOFF and XON when the test
// says.
//
// Threading: every member may be called from any thread; the parser runs on the console peer's reader thread.
#pragma once

#include "sim/peers/ConsolePeer.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace simpeers {

class LabelPrinterPeer
{
public:
    struct Status
    {
        uint8_t errorInfo1 = 0;
        uint8_t errorInfo2 = 0;
        uint8_t tapeWidth = 12;
    };

    enum class Kind
    {
        Initialise,    //!< ESC @
        Mode,          //!< ESC i M and its byte
        Density,       //!< ESC i D and its byte
        StatusRequest, //!< ESC i S 0
        Band,          //!< ESC * 39 nL nH and the 3n data bytes
        LineFeed,      //!< CR LF
        FormFeed,      //!< FF
        Other,         //!< one byte that is none of these
    };

    struct Command
    {
        Kind kind;
        std::string bytes; //!< the command as it came
    };

    static platform::Result<std::unique_ptr<LabelPrinterPeer>> create();
    ~LabelPrinterPeer();
    LabelPrinterPeer(const LabelPrinterPeer&) = delete;
    LabelPrinterPeer& operator=(const LabelPrinterPeer&) = delete;

    const std::string& slavePath() const { return m_line.slavePath(); }

    //! The block that answers every status request that finds no queued one.
    void setStatus(Status status);
    //! Answers the next status request with this block (queued ones go first, in order).
    void queueStatus(Status status);
    //! Leaves the next status request unanswered (in the order of the queued blocks).
    void queueSilence();
    //! While silent, status requests get no answer.
    void setSilent(bool silent);
    //! Sends XON (or XOFF); false when the line took nothing.
    bool sendXon();
    bool sendXoff();
    //! Sends any bytes, as a garbled answer; false when the line took nothing.
    bool sendRaw(std::string_view bytes);

    std::vector<Command> commands() const;
    size_t bandDataBytes() const;
    //! Waits until the condition on the commands holds; false when the time-out came first.
    bool waitFor(const std::function<bool(const std::vector<Command>&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    //! Waits until count form feeds have come.
    bool waitForLabels(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(120)) const;
    //! Stops reading the line once the next band has come, as a slow printer would: what the server sends after it
    //! waits in the line until reading is resumed.
    void stallAfterNextBand();
    //! Resumes (or stops) reading the line.
    void setReading(bool on) { m_line.setReading(on); }
    //! Closes the line.
    void hangUp() { m_line.hangUp(); }

private:
    explicit LabelPrinterPeer(std::unique_ptr<ConsolePeer> console);
    void take(std::string_view piece);
    //! Parses one command at the head of the pending bytes; false when more bytes are needed.
    bool parseOne();
    void answerStatusRequest();

    std::unique_ptr<ConsolePeer> m_console; // owns the line; its end joins the reader thread
    ConsolePeer& m_line;                    // the same, for the reader thread's use

    mutable std::mutex m_lock; // guards everything below
    mutable std::condition_variable m_changed;
    std::string m_pending;
    std::vector<Command> m_commands;
    Status m_status;
    std::deque<std::optional<Status>> m_queued; // nothing: no answer
    bool m_silent = false;
    bool m_stallAfterBand = false;
    size_t m_bandData = 0;
};

} // namespace simpeers
