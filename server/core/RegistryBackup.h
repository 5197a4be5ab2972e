// Backup and restore of the server's whole registry tree: the files hgreg1 (the newest save) and hgreg2 (the one
// before) in the installation folder, written by the registry's key save (mode 0600) and read by its key restore.
//
// A backup saves into a temporary file first and only then drops hgreg2 and renames hgreg1 to hgreg2, so a save
// that fails keeps both generations. A restore checks the whole file before it replaces the tree in one
// transaction; the running server keeps what it has in memory.
//
// Threading: backup and restore run under ConfigLock, so that two sessions never rotate or restore at the same
// time; any thread.
#pragma once

#include "platform/Registry.h"

#include <filesystem>
#include <string>

namespace hgserver {

//! The path of backup generation 1 or 2.
std::filesystem::path backupFilePath(const std::string& programDir, int generation);
//! The last-write date and time of a generation in local time ("%x %X"), or "File not found".
std::string FindBackupFile(const std::string& programDir, int generation);
//! Saves the tree into hgreg1, keeping the previous save as hgreg2; true when it was saved.
bool BackupRegistry(platform::Registry& registry, const std::string& programDir);
//! Restores the tree from generation 1 or 2; the outcome is logged.
void RestoreRegistry(platform::Registry& registry, const std::string& programDir, int generation);
//! Enables a privilege of the server process. There is nothing to enable on this system: always 0.
int SetPrivs(std::string_view privilegeName, uint32_t attributes);

} // namespace hgserver
