// What every part of the server logs through: coloured lines, event-log reports, hex dumps and the report of a
// failed allocation. The server's logger thread (TLogThread) is the real one; tests install a recorder.
//
// Threading: every member may be called from any thread. The process-wide logger is installed once at start-up
// and removed at the end, while no other thread logs.
#pragma once

#include <cstdint>
#include <string_view>

namespace hgserver {

//! Log colours (COLORREF values, as the administration plug-in shows them).
namespace LogColor {
inline constexpr uint32_t Plain = 0x00000000;
inline constexpr uint32_t Red = 0x000000FF;        //!< errors
inline constexpr uint32_t Yellow = 0x0000FFFF;     //!< warnings
inline constexpr uint32_t Grey = 0x00C0C0C0;       //!< start-up, shutdown and state banners
inline constexpr uint32_t Green = 0x00008000;      //!< relational-database traces
inline constexpr uint32_t Blue = 0x00FF0000;       //!< relational-database traces
inline constexpr uint32_t FileOnly = 0xFFFFFFFF;   //!< written to the file and the console, never forwarded
inline constexpr uint32_t WindowText = 0x80000008; //!< what plain and grey lines become when forwarded
} // namespace LogColor

//! Event-log message ids of the server's message table.
inline constexpr uint32_t EVENT_STATE = 0x4000232B;     //!< "Quorvane's Helmgate Server has %1."
inline constexpr uint32_t EVENT_ERROR = 0xC000232C;     //!< "%1"
inline constexpr uint32_t EVENT_EXCEPTION = 0x4000232D; //!< "%1"

//! The event source of the server.
inline constexpr std::string_view EventSourceName = "Helmgate Server";

class ServerLog
{
public:
    virtual ~ServerLog() = default;

    //! Queues a line with a colour.
    virtual void LogColorMsg(uint32_t colour, std::string_view text) = 0;
    //! Reports to the event log (when event logging is on).
    virtual void LogEvent(uint32_t eventId, std::string_view text) = 0;
    //! Queues a hex dump of the buffer (only while the log file is on).
    virtual void HexDisplay(const void* buffer, int32_t length) = 0;

    //! Queues a plain line.
    void LogMsg(std::string_view text) { LogColorMsg(LogColor::Plain, text); }
    //! Reports a failed memory allocation at the place that the tag names, in red and as an error event.
    virtual void LogAllocFailure(std::string_view where);
};

//! The process-wide logger; a logger that drops everything when none is installed.
ServerLog& Logger();
//! Installs the process-wide logger (null removes it); returns the previous one.
ServerLog* installLogger(ServerLog* logger);

} // namespace hgserver
