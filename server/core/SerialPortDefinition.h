// Serial-port definitions: one text value per port below QNList\<name>\SerialPorts, named after the port and
// holding "description,baud[,autostart][,logged]", and the in-memory record TSPParms of one port. The folder of the
// port log files is the root value PortLogDir.
#pragma once

#include "platform/Registry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace hgserver {

class TSPThread;
class TQNThread;

inline constexpr uint32_t SPF_RUNNING = 0x01;   //!< the port thread runs (the port thread's state)
inline constexpr uint32_t SPF_AUTOSTART = 0x02; //!< option "autostart": the port starts with its storage manager
inline constexpr uint32_t SPF_ENDED = 0x40;     //!< the port thread has ended (the port thread's state)
inline constexpr uint32_t SPF_LOGGED = 0x80;    //!< option "logged": the port's traffic is logged
inline constexpr uint32_t SPF_CHAT = 0x100;     //!< the chat pseudo-port

//! One serial port. Created zero by whoever starts the port and handed to its port thread.
struct TSPParms
{
    std::atomic<uint32_t> Flags{0}; //!< SPF_* (changed with atomic bit operations)
    uint32_t Baud = 0;              //!< 0 when the definition has no baud field
    std::string PortName;           //!< the value name: the device the port thread opens
    std::string LogFileName;        //!< the port log file, set by the port thread
    std::string Description;        //!< the first field of the value
    std::string QNName;             //!< the owning storage-manager definition
    int32_t PortHandle = 0;         //!< how clients name the port; set before the record is listed
    std::weak_ptr<TSPThread> Thread;
    std::weak_ptr<TQNThread> QNThread;
};

//! Reads the definition of parms.PortName below parms.QNName and sets the global PortLogDir. False (after a red line)
//! when the value is missing, empty or not a text: the port is not used.
bool ReadSerialPortDef(TSPParms& parms, platform::Registry& registry = platform::Registry::machine());

} // namespace hgserver
