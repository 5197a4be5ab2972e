// The server's configuration store: the global values of the root key and of its Debug subkey, read at start-up
// into ServerSettings() and ServerFlags, and the helpers that every part of the configuration uses.
//
// A value that is not a number logs a yellow warning and takes its default; a global value stored with another
// type than text ends the start-up read (InitRegistry answers false).
//
// Threading: ReadDebugFlags and InitRegistry run on the main server thread during start-up; the helpers may be
// called from any thread.
#pragma once

#include "platform/Registry.h"
#include "platform/Result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

//! What the start-up read needs to know about the running program.
struct ServerStartup
{
    std::string Version;    //!< the program's file version
    std::string ProgramDir; //!< folder of the program file, without a trailing separator
    //! Hands the transport library the server's debug callback (when transport debugging is on); may be empty.
    std::function<void()> installNetDebugProc;
};

//! The early read before the logger exists: turns the log file on unless Debug says "N...". Logs nothing.
void ReadDebugFlags(platform::Registry& registry = platform::Registry::machine());

//! Validates the configuration, writes the defaults on the first run and reads the global values. False when the
//! defaults could not be written or a global value is unreadable: the caller stops the server.
bool InitRegistry(const ServerStartup& startup, platform::Registry& registry = platform::Registry::machine());

//! Reads the global values into the settings and flag bits (called by InitRegistry).
platform::Result<void> ReadServerParms(const ServerStartup& startup,
                                       platform::Registry& registry = platform::Registry::machine());

//! Registers the server program as event source.
platform::Result<void> SetEventLogParms(platform::Registry& registry = platform::Registry::machine());

//! Fills list with the names of the subkeys of RootKeyPath + subkey, without the disabled ones (a name whose first
//! non-blank character is '*'). A missing key leaves the list empty.
void ReadSubkeyNames(std::vector<std::string>& list, std::string_view subkey,
                     platform::Registry& registry = platform::Registry::machine());
//! As ReadSubkeyNames, for the names of the values of the key.
void ReadValueNames(std::vector<std::string>& list, std::string_view subkey,
                    platform::Registry& registry = platform::Registry::machine());

//! Logs the yellow warning that a value is invalid and its default is taken.
void ReportInvalidParm(std::string_view name, std::string_view defaultText, std::string_view subkey);
//! Logs in red and reports as error event that a required value is missing and the definition is ignored.
void ReportMissingParm(std::string_view param, std::string_view name, std::string_view kind);

//! The LogFileDir setting of the Debug key, trimmed; empty when missing or unreadable.
std::string ReadLogFileDirSetting(platform::Registry& registry = platform::Registry::machine());

} // namespace hgserver
