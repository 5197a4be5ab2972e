// The port services that session threads call as well as the port thread: writing to the port and the port log.
#include "server/links/serial/TSPThread.h"

#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"
#include "server/links/serial/PortLogFile.h"
#include "server/links/serial/SerialPortIO.h"

namespace hgserver {

// Writes keystrokes to the port and appends its output to the log file, for whichever thread
// calls. SetLogFileName decides whether the port is logged: until it has stored a name,
// LogPortData returns without doing anything. BytesWritten grows before the write, so it also
// counts bytes that a failed or timed-out write never delivered.
bool TSPThread::WriteToSerialPort(const void* data, int32_t length)
{
    if (length <= 0)
        return true;
    BytesWritten.fetch_add(static_cast<uint32_t>(length));
    return writeSerialBytes(m_port.get(), PortName, data, length);
}

void TSPThread::SetLogFileName(TSPParms& definition)
{
    std::lock_guard guard(m_logLock);
    std::string name;
    if (Flags.load() & SPF_LOGGED)
        name = portLogFileName(ServerSettings().PortLogDir.get(), definition.Description, definition.QNName);
    definition.LogFileName = name;
    m_logFileName = std::move(name);
}

void TSPThread::LogPortData(std::string_view text)
{
    std::lock_guard guard(m_logLock);
    if (m_logFileName.empty())
        return;
    // A failed open returns before Flags is touched, so a pending banner waits for the next call.
    auto file = PortLogFile::open(m_logFileName);
    if (!file) {
        const int error = file.error().code;
        Logger().LogColorMsg(LogColor::Yellow, "The Log File " + m_logFileName +
                                                   " could not be opened. (lasterr = " + std::to_string(error) + ")");
        LogSysError(error);
        return;
    }
    const LocalTime now = m_options.clock ? m_options.clock() : currentLocalTime();
    uint32_t flags = Flags.load();
    const std::string bytes =
        formatPortLogText(text, now, flags, PortLogBanner{PortName, Parms->Description, m_qnName});
    // Only this lock's holder changes the two log bits.
    Flags.fetch_or(flags & (SPF_BANNER | SPF_LINESTART));
    // Only the two log bits are merged back, because storing the whole local copy would undo other
    // bits set meanwhile. If both bits were set and the formatter wrote just the banner, the local
    // copy keeps SPF_LINESTART and this step clears SPF_BANNER alone.
    Flags.fetch_and(~(~flags & (SPF_BANNER | SPF_LINESTART)));
    if (auto appended = file->append(bytes); !appended) {
        const int error = appended.error().code;
        Logger().LogColorMsg(LogColor::Yellow, "The Log File " + m_logFileName +
                                                   " could not be written. (lasterr = " + std::to_string(error) + ")");
        LogSysError(error);
    }
}

} // namespace hgserver
