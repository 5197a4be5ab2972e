#include "qn/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qn {

std::FILE* openPrivateFile(const std::filesystem::path& path)
{
    constexpr mode_t OwnerOnly = S_IRUSR | S_IWUSR;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, OwnerOnly);
    if (fd < 0)
        return nullptr;
    // The creation mode applies only to a new file; an older one keeps the mode it had.
    ::fchmod(fd, OwnerOnly);
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr)
        ::close(fd);
    return file;
}

} // namespace qn
