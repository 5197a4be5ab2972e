/*
 * Keeps two generations of the registry tree as files and puts one of them back on request. A
 * backup saves to hgreg1.new, lets rotateGenerations free the name hgreg1, and then renames the
 * new file to it. Backup and restore each hold ConfigLock from their first line to their return,
 * because they work on the same fixed file names. BackupRegistry tells its caller whether it
 * succeeded, while RestoreRegistry reports its outcome only through the log.
 */
#include "server/core/RegistryBackup.h"

#include "server/core/RegistryValues.h"
#include "server/core/ServerLog.h"
#include "server/core/ServerSettings.h"
#include "server/core/ServerUtilities.h"

#include <ctime>
#include <sys/stat.h>
#include <system_error>

namespace hgserver {

namespace {

constexpr std::string_view BackupTerminated = "Registry backup operation terminated.";

std::string fileName(int generation)
{
    return "hgreg" + std::to_string(generation);
}

bool fileExists(const std::filesystem::path& path)
{
    // The overload with an error_code does not throw; a path whose status cannot be read counts as
    // not existing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Callers pass the final hgreg1 path even when it was the temporary file that could not be
// written, so the log names the file that the operator knows.
void reportSaveFailure(const std::filesystem::path& path, int code)
{
    const std::string text = "Registry information could not be backed up to file " + path.string() +
                             ".  Lasterror was " + std::to_string(code);
    Logger().LogColorMsg(LogColor::Red, text);
    Logger().LogColorMsg(LogColor::Red, BackupTerminated);
    Logger().LogEvent(EVENT_ERROR, text);
    LogSysError(code);
}

// Drops hgreg2 and moves hgreg1 to its place; false (logged) when either step failed.
bool rotateGenerations(const std::string& programDir)
{
    auto& log = Logger();
    // The order matters: hgreg2 must go before hgreg1 can take its name. With saves A in hgreg1
    // and B in hgreg2, B is deleted, A becomes hgreg2 and the name hgreg1 is free. A generation
    // that does not exist is skipped, so the very first backup passes through here without
    // touching a file and gets true.
    const auto newest = backupFilePath(programDir, 1);
    const auto previous = backupFilePath(programDir, 2);
    std::error_code error;
    if (fileExists(previous)) {
        if (!std::filesystem::remove(previous, error) || error) {
            log.LogColorMsg(LogColor::Red,
                            "Unable to delete registry backup file hgreg2, rc " + std::to_string(error.value()));
            log.LogColorMsg(LogColor::Red, BackupTerminated);
            LogSysError(error.value());
            return false;
        }
        log.LogMsg("Registry backup file hgreg2 deleted.");
    }
    if (fileExists(newest)) {
        std::filesystem::rename(newest, previous, error);
        if (error) {
            log.LogColorMsg(LogColor::Red, "Unable to rename registry backup file hgreg1 to hgreg2, errno = " +
                                               std::to_string(error.value()));
            log.LogColorMsg(LogColor::Red, BackupTerminated);
            log.LogEvent(EVENT_ERROR, "Unable to rename and swap registry backup files.");
            LogSysError(error.value());
            return false;
        }
        log.LogMsg("Registry backup file hgreg1 renamed to hgreg2.");
    }
    return true;
}

} // namespace

std::filesystem::path backupFilePath(const std::string& programDir, int generation)
{
    return std::filesystem::path(programDir) / fileName(generation);
}

// Yields text for display, not for comparison: its form follows the C locale in force, and every
// step that fails gives the same "File not found".
std::string FindBackupFile(const std::string& programDir, int generation)
{
    struct stat status
    {
    };
    if (::stat(backupFilePath(programDir, generation).c_str(), &status) != 0)
        return "File not found";
    const std::time_t when = status.st_mtime;
    std::tm local{};
    // localtime_r fills the caller's own struct, whereas localtime would share one static result
    // among threads.
    if (!localtime_r(&when, &local))
        return "File not found";
    char text[64];
    // strftime returns 0 when the text does not fit, and the buffer's contents are then
    // unspecified, so it must not be returned.
    if (std::strftime(text, sizeof text, "%x %X", &local) == 0)
        return "File not found";
    return text;
}

// Both callers still act on the result: a nonzero value would end a backup before anything is
// saved and a restore before the tree is touched.
int SetPrivs(std::string_view, uint32_t)
{
    return 0;
}

bool BackupRegistry(platform::Registry& registry, const std::string& programDir)
{
    std::lock_guard guard(ConfigLock());
    if (programDir.empty()) {
        // Never beside whatever the current folder happens to be.
        Logger().LogColorMsg(LogColor::Red, "The installation folder is not known; the registry is not backed up.");
        Logger().LogColorMsg(LogColor::Red, BackupTerminated);
        return false;
    }
    const auto newest = backupFilePath(programDir, 1);
    auto temporary = newest;
    // += appends to the file name without a separator, giving hgreg1.new. The file lies in the
    // same folder as hgreg1, so the last step is a plain rename within one folder and not a copy.
    temporary += ".new";
    std::error_code error;
    std::filesystem::remove(temporary, error); // a leftover of an interrupted backup
    if (const int rc = SetPrivs("SeBackupPrivilege", 2); rc != 0) {
        reportSaveFailure(newest, rc);
        return false;
    }
    if (auto saved = registry.saveKey(serverKey(), temporary); !saved.ok()) {
        // A partly written file may be left after a failed save. The outcome of this removal is
        // ignored, since the save's own error is the one to report.
        std::filesystem::remove(temporary, error);
        reportSaveFailure(newest, saved.error().code);
        return false;
    }
    // rotateGenerations has logged its own failure, so nothing is added here. Whichever of its
    // steps failed, hgreg1 still holds the latest earlier save, and only the new one is discarded.
    if (!rotateGenerations(programDir)) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, newest, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        reportSaveFailure(newest, error.value());
        return false;
    }
    Logger().LogColorMsg(LogColor::Grey, "   Registry information backed up to file");
    Logger().LogColorMsg(LogColor::Grey, "   '" + newest.string() + "'");
    return true;
}

void RestoreRegistry(platform::Registry& registry, const std::string& programDir, int generation)
{
    std::lock_guard guard(ConfigLock());
    auto& log = Logger();
    const auto path = backupFilePath(programDir, generation);
    // An empty folder is refused even if a file is found, because the path would then be relative
    // and could name an hgreg file in the current folder.
    if (programDir.empty() || !fileExists(path)) {
        log.LogColorMsg(LogColor::Red, "Requested backup file (" + path.string() + ") not found for registry restore.");
        return;
    }
    // Read before the restore, because the success and the failure message both quote it.
    const std::string dated = FindBackupFile(programDir, generation);
    // Carries the error of whichever step failed, the privilege or the restore, to the shared
    // failure messages at the end.
    int code = SetPrivs("SeRestorePrivilege", 2);
    if (code == 0) {
        auto restored = registry.restoreKey(serverKey(), path);
        if (restored.ok()) {
            const std::string text = "Registry information restored from file '" + path.string() + "', dated: " + dated;
            log.LogColorMsg(LogColor::Grey, text);
            log.LogEvent(EVENT_ERROR, text);
            return;
        }
        code = restored.error().code;
    }
    log.LogColorMsg(LogColor::Grey, "   Registry information could not be restored from file");
    log.LogColorMsg(LogColor::Grey, "   '" + path.string() + "', dated: " + dated);
    log.LogColorMsg(LogColor::Red, "Registry restore operation terminated.");
    LogSysError(code);
}

} // namespace hgserver
