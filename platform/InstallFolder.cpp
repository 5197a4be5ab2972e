#include "platform/InstallFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    // A service started without HOME still has an account.
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr && account->pw_dir != nullptr)
        return account->pw_dir;
    return "/tmp";
}

std::filesystem::path chosenFolder()
{
    if (const char* home = std::getenv("HELMGATE_HOME"); home != nullptr && *home != '\0')
        return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        return std::filesystem::path(data) / "helmgate";
    return homeFolder() / ".local" / "share" / "helmgate";
}

} // namespace

std::filesystem::path installationFolder()
{
    const std::filesystem::path folder = chosenFolder();
    // The parents get the usual modes; only the folder itself is private to the account.
    std::error_code ignored;
    if (folder.has_parent_path())
        std::filesystem::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

} // namespace platform
