// The port services that session threads call as well as the port thread: writing to the port and the port log.
#include "server/links/serial/TSPThread.h"

#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"
#include "server/links/serial/PortLogFile.h"

#include <cerrno>
#include <cstdio>

namespace hgserver {

namespace {

std::string withHex(int error)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(error));
    return std::to_string(error) + "(0x" + hex + ")";
}

} // namespace

bool TSPThread::WriteToSerialPort(const void* data, int32_t length)
{
    if (length <= 0)
        return true;
    BytesWritten.fetch_add(static_cast<uint32_t>(length));
    auto& log = Logger();
    const auto* bytes = static_cast<const std::byte*>(data);
    int32_t written = 0;
    while (written < length) {
        const int32_t request = length - written;
        auto result = m_port ? m_port->write(std::span(bytes + written, size_t(request)))
                             : platform::Result<size_t>(platform::Error{EBADF, "the port is not open"});
        if (!result) {
            const int error = result.error().code;
            log.LogColorMsg(LogColor::Red, "WriteToSerialPort " + PortName + " error.  Writefile returned lasterror " +
                                               std::to_string(error) + " which means");
            LogSysError(error);
            return false;
        }
        const auto count = int32_t(result.value());
        log.LogColorMsg(LogColor::Grey,
                        "WriteToSerialPort " + PortName + ": Wrote " + std::to_string(count) + " bytes.");
        if (count < request) {
            log.LogColorMsg(LogColor::Red,
                            "Write Timeout on port " + PortName + ".  GetLastError returned " + withHex(ETIMEDOUT));
            LogSysError(ETIMEDOUT);
            if (count == 0) {
                // The console takes nothing: drop what it sent meanwhile (this aborts the pending read, which the
                // port thread starts again).
                m_port->purge(platform::SerialPurge::Receive);
                return true;
            }
        }
        written += count;
    }
    return true;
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
    Flags.fetch_and(~(~flags & (SPF_BANNER | SPF_LINESTART)));
    if (auto appended = file->append(bytes); !appended) {
        const int error = appended.error().code;
        Logger().LogColorMsg(LogColor::Yellow, "The Log File " + m_logFileName +
                                                   " could not be written. (lasterr = " + std::to_string(error) + ")");
        LogSysError(error);
    }
}

} // namespace hgserver
