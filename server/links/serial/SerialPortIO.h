// What the server's two kinds of serial-port threads (the operator consoles and the label printer's job) do alike:
// the write loop bounded by the port's time-outs, the report of a failed set-up step, and the trace of the port's
// time-outs.
//
// Threading: any thread; the port's own rules apply (platform/SerialPort.h).
#pragma once

#include "platform/SerialPort.h"

#include <cstdint>
#include <string_view>

namespace hgserver {

//! Writes length bytes to the port: true when all were written, or when a write timed out with nothing written
//! (the receive side is then purged); false on an error. Each step is logged under portName.
bool writeSerialBytes(platform::SerialPort* port, std::string_view portName, const void* data, int32_t length);

//! A failed set-up step of a port: the red line, the event-log report and the system's text of the error.
void reportSerialPortError(std::string_view portName, int error, std::string_view operation);

//! Sets the line (platform::SerialPort::setLine) and reads its rate back; a step that fails, or a rate read back
//! other than baud, is reported (reportSerialPortError) and gives false.
bool setSerialLine(platform::SerialPort& port, std::string_view portName, uint32_t baud);

//! The five grey lines of a port's time-outs in the set-up trace.
void logSerialTimeouts(const platform::SerialTimeouts& timeouts);

//! A signed 16-bit time-out setting widened with its sign, so that -1 gives the all-ones time-out.
inline uint32_t widenedTimeout(int16_t value)
{
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

} // namespace hgserver
