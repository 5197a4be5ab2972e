// The server's global flag word: option bits that the configuration sets and state bits that the server's threads
// set and clear while they run. It is sent whole in the configuration reply.
//
// Threading: every member may be called from any thread. Single bits change with atomic read-modify-write
// operations; a configuration update replaces all option bits in one atomic step and keeps the state bits.
#pragma once

#include <atomic>
#include <cstdint>

namespace hgserver {

inline constexpr uint32_t SF_INITIALIZING = 0x00000001;  //!< start-up in progress
inline constexpr uint32_t SF_NETBANNER = 0x00000004;     //!< the transport's build banner has been kept
inline constexpr uint32_t SF_SERVICE = 0x00000040;       //!< running as a service: no message boxes
inline constexpr uint32_t SF_HIDE = 0x00000080;          //!< the administration plug-in's option to hide the server
inline constexpr uint32_t SF_PRINTLABELS = 0x00000100;   //!< label printing enabled
inline constexpr uint32_t SF_STOPPING = 0x00000400;      //!< shutdown in progress or fatal start-up failure
inline constexpr uint32_t SF_LOGEVENTS = 0x00000800;     //!< report to the system event log
inline constexpr uint32_t SF_DEBUGWINDOW = 0x00001000;   //!< debug output to the administrator's window
inline constexpr uint32_t SF_DEBUG = 0x00002000;         //!< write the daily log file
inline constexpr uint32_t SF_DETAILEDDEBUG = 0x00004000; //!< detailed traces and message dumps
inline constexpr uint32_t SF_NETDEBUG = 0x00008000;      //!< log the transport library's debug texts
inline constexpr uint32_t SF_CALLHOME = 0x00080000;      //!< call-home mail enabled
inline constexpr uint32_t SF_LOGOPENFAILED = 0x00100000; //!< kept for the configuration reply; no longer used
inline constexpr uint32_t SF_CONFIGUPDATE = 0x00200000;  //!< a configuration update is being applied

//! The bits that a configuration update replaces; every other bit is kept.
inline constexpr uint32_t SF_OPTION_BITS =
    SF_HIDE | SF_PRINTLABELS | SF_LOGEVENTS | SF_DEBUGWINDOW | SF_DEBUG | SF_DETAILEDDEBUG | SF_NETDEBUG | SF_CALLHOME;

class ServerFlagWord
{
public:
    constexpr ServerFlagWord() = default;
    ServerFlagWord(const ServerFlagWord&) = delete;
    ServerFlagWord& operator=(const ServerFlagWord&) = delete;

    void set(uint32_t bits) { m_bits.fetch_or(bits); }
    void clear(uint32_t bits) { m_bits.fetch_and(~bits); }
    //! True when any of the bits is set.
    bool isSet(uint32_t bits) const { return (m_bits.load() & bits) != 0; }
    uint32_t value() const { return m_bits.load(); }
    //! Replaces the option bits with those of newBits in one step; returns the word as it was before.
    uint32_t replaceOptionBits(uint32_t newBits);
    //! Replaces the whole word (start of a test, or a process that starts over).
    void store(uint32_t bits) { m_bits.store(bits); }

private:
    std::atomic<uint32_t> m_bits{0};
};

//! The process-wide flag word.
extern ServerFlagWord ServerFlags;

} // namespace hgserver
