// The configuration update from the administration plug-in: the whole record is checked before anything changes,
// every registry value is written in one transaction, and only after the commit are the running settings taken
// over, the QUORVANE.INI lines written, new serial ports started and the storage-manager threads signalled.
//
// Secrets and values that no record carries are kept: an empty password keeps the one stored for the definition of
// the same name, and DBNScript and the activity log's Account and RecordTypes are carried over from it.
//
// Threading: runs on the client thread of the administration session while SF_CONFIGUPDATE is set.
#pragma once

#include "platform/Result.h"
#include "server/core/AdminRecords.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hgserver {

struct ServerContext;
class TQNThread;

//! The record taken apart when every check passes; otherwise an error that says which check failed.
platform::Result<AdminConfig> checkConfigUpdate(std::span<const std::byte> record);

//! Applies a checked record.
void UpdateConfiguration(const std::shared_ptr<ServerContext>& context, const AdminConfig& update);

//! Acts on one storage-manager thread by command (thread is null when none of that name runs).
void SignalQNThreads(const std::shared_ptr<ServerContext>& context, const std::shared_ptr<TQNThread>& thread,
                     const std::string& name, uint8_t command);
//! Stops every storage-manager thread whose name is not among newNames (case ignored).
void DisconnectQN(const ServerContext& context, const std::vector<std::string>& newNames);

} // namespace hgserver
