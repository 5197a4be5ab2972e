/*
 * Writes to a serial port in a loop that goes on after partial writes, and sets its line speed
 * with a check of the result. Failures are logged here, so callers get only true or false and need
 * not report them again.
 */
#include "server/links/serial/SerialPortIO.h"

#include "server/core/ServerLog.h"
#include "server/core/ServerUtilities.h"

#include <cerrno>
#include <cstdio>
#include <span>
#include <string>

namespace hgserver {

namespace {

// Gives the number in decimal and hex: 110 becomes "110(0x0000006E)".
std::string withHex(int error)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(error));
    return std::to_string(error) + "(0x" + hex + ")";
}

} // namespace

bool writeSerialBytes(platform::SerialPort* port, std::string_view portName, const void* data, int32_t length)
{
    if (length <= 0)
        return true;
    auto& log = Logger();
    const std::string name(portName);
    const auto* bytes = static_cast<const std::byte*>(data);
    int32_t written = 0;
    while (written < length) {
        const int32_t request = length - written;
        // A null port is turned into an EBADF result, so that it takes the same logged error path
        // as a failed write.
        auto result = port ? port->write(std::span(bytes + written, size_t(request)))
                           : platform::Result<size_t>(platform::Error{EBADF, "the port is not open"});
        if (!result) {
            const int error = result.error().code;
            log.LogColorMsg(LogColor::Red, "WriteToSerialPort " + name + " error.  Writefile returned lasterror " +
                                               std::to_string(error) + " which means");
            LogSysError(error);
            return false;
        }
        const auto count = int32_t(result.value());
        log.LogColorMsg(LogColor::Grey, "WriteToSerialPort " + name + ": Wrote " + std::to_string(count) + " bytes.");
        // Fewer bytes than asked for means that the time-out ran out. If 60 of 100 bytes went, the
        // loop goes on and asks for the other 40.
        if (count < request) {
            log.LogColorMsg(LogColor::Red,
                            "Write Timeout on port " + name + ".  GetLastError returned " + withHex(ETIMEDOUT));
            LogSysError(ETIMEDOUT);
            // With no progress at all the loop ends, as it could otherwise repeat for as long as
            // the device is stalled. The port is not null here, since a null one has already
            // returned false.
            if (count == 0) {
                // The device takes nothing: drop what it sent meanwhile (this aborts the pending read, which the
                // reading thread starts again).
                port->purge(platform::SerialPurge::Receive);
                return true;
            }
        }
        written += count;
    }
    return true;
}

void reportSerialPortError(std::string_view portName, int error, std::string_view operation)
{
    auto& log = Logger();
    const std::string text = "Unable to " + std::string(operation) + " for " + std::string(portName) +
                             ", last error = " + std::to_string(error);
    log.LogColorMsg(LogColor::Red, "         " + text);
    log.LogEvent(EVENT_ERROR, text);
    LogSysError(error);
}

bool setSerialLine(platform::SerialPort& port, std::string_view portName, uint32_t baud)
{
    // The rate itself is not used here: this read only shows that the line state can be had before
    // it is changed.
    if (auto state = port.baudRate(); !state) {
        reportSerialPortError(portName, state.error().code, "GetCommState");
        return false;
    }
    if (auto set = port.setLine(baud); !set) {
        reportSerialPortError(portName, set.error().code, "SetCommState");
        return false;
    }
    auto readBack = port.baudRate();
    if (!readBack) {
        reportSerialPortError(portName, readBack.error().code, "GetCommState");
        return false;
    }
    // The set call may succeed although another rate is in force. No system call failed in that
    // case, so the error is reported as 0.
    if (readBack.value() != baud) {
        reportSerialPortError(portName, 0, "SetBaudRate");
        return false;
    }
    return true;
}

void logSerialTimeouts(const platform::SerialTimeouts& timeouts)
{
    auto& log = Logger();
    auto grey = [&log](const std::string& text) { log.LogColorMsg(LogColor::Grey, text); };
    grey("   ReadIntervalTimeout = " + std::to_string(timeouts.readInterval));
    grey("   ReadMultiplier      = " + std::to_string(timeouts.readMultiplier));
    grey("   ReadConstant        = " + std::to_string(timeouts.readConstant));
    grey("   WriteMultiplier     = " + std::to_string(timeouts.writeMultiplier));
    grey("   WriteConstant       = " + std::to_string(timeouts.writeConstant));
}

} // namespace hgserver
