// The command handlers the command table dispatches to, one family per source file:
// ShowCommands.cpp, AccountCommands.cpp, StorageCommands.cpp, FileCommands.cpp, SystemCommands.cpp.
#pragma once

#include "sim/engine/CommandContext.h"

namespace qnsim::handlers {

// The handlers share one signature, so a table can hold them all as one function pointer type; a
// handler with another parameter or return type would no longer fit. The context is passed as a
// non-const reference, so a handler may work on it directly, and the outcome travels back in the
// returned reply.
CommandReply showAccount(CommandContext& context);
CommandReply showConfiguration(CommandContext& context);
CommandReply showDevice(CommandContext& context);
CommandReply showFile(CommandContext& context);
CommandReply showFset(CommandContext& context);
CommandReply showGroup(CommandContext& context);
CommandReply showLocks(CommandContext& context);
CommandReply showPartition(CommandContext& context);
CommandReply showSchedule(CommandContext& context);
CommandReply showSystem(CommandContext& context);
CommandReply showTime(CommandContext& context);
CommandReply showUser(CommandContext& context);
CommandReply showVolume(CommandContext& context);
CommandReply showVset(CommandContext& context);

// Each definition must stand in qnsim::handlers with exactly this signature. A changed parameter
// there defines a separate overload, and callers of the one declared here then fail at link time.
CommandReply createAccount(CommandContext& context);
CommandReply setAccount(CommandContext& context);
CommandReply removeAccount(CommandContext& context);

CommandReply createGroup(CommandContext& context);
CommandReply setGroup(CommandContext& context);
CommandReply removeGroup(CommandContext& context);
CommandReply createVset(CommandContext& context);
CommandReply setVset(CommandContext& context);
CommandReply createFset(CommandContext& context);
CommandReply setFset(CommandContext& context);
CommandReply setVolume(CommandContext& context);
CommandReply setDevice(CommandContext& context);
CommandReply upDevice(CommandContext& context);
CommandReply downDevice(CommandContext& context);

// The handlers that purge and remove files are declared in FilePurge.h with the same signature, so
// code that needs the whole file family includes both headers.
CommandReply setFile(CommandContext& context);
CommandReply lockFile(CommandContext& context);
CommandReply unlockFile(CommandContext& context);
CommandReply deleteFile(CommandContext& context);
CommandReply undeleteFile(CommandContext& context);
CommandReply enableFile(CommandContext& context);

CommandReply setSystem(CommandContext& context);
CommandReply setUser(CommandContext& context);
CommandReply scheduleCommand(CommandContext& context);
CommandReply removeSchedule(CommandContext& context);
// Short, common names such as help, monitor and service rely on the namespace to stay clear of
// others.
CommandReply help(CommandContext& context);
CommandReply runScript(CommandContext& context);
CommandReply monitor(CommandContext& context);
CommandReply service(CommandContext& context);
CommandReply console(CommandContext& context);       // OperatorMessages.cpp
CommandReply migrateBlanks(CommandContext& context); // BlankLoads.cpp

} // namespace qnsim::handlers
