/*
 * Composes the exception report and puts it on disk, trying the module's folder first and the
 * fallback folder second. Both attempts go through writeInto, which hands back either the path
 * written or an error, so the caller learns where the report ended up.
 */
#include "admin/frame/ExceptionLog.h"

#include "ui/ExceptionRoute.h"

#include <cerrno>
#include <fstream>

namespace arkadmin {

namespace {

platform::Result<std::filesystem::path> writeInto(const std::filesystem::path& folder, std::string_view content)
{
    // An empty folder would leave the bare file name, which resolves against the current
    // directory.
    if (folder.empty())
        return platform::Error{ENOENT, "no folder"};
    const std::filesystem::path file = folder / kExceptionLogName;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    // One test after the close covers a failed open, write or flush; EIO stands in when errno is
    // 0.
    if (!out)
        return platform::Error::fromErrno(errno ? errno : EIO, "writing " + file.string());
    return file;
}

} // namespace

std::string exceptionText(std::exception_ptr error, std::string_view moduleName)
{
    std::string text = ui::describeException(error);
    if (!moduleName.empty())
        text += " (in module " + std::string(moduleName) + ")";
    // Cut after the module is added, so the limit covers the suffix too: a 250-character
    // description keeps only five characters of it.
    if (text.size() > kExceptionTextLimit)
        text.resize(kExceptionTextLimit);
    return text;
}

std::string exceptionLogContent(std::string_view fileVersion, std::string_view fileDate, DateTime now,
                                std::string_view text)
{
    return "Arkelon/Admin Version: " + std::string(fileVersion) + "  " + std::string(fileDate) + "\n" +
           dateTimeText(now) + "  " + std::string(text) + "\n";
}

platform::Result<std::filesystem::path> writeExceptionLog(const std::filesystem::path& moduleFolder,
                                                          const std::filesystem::path& fallbackFolder,
                                                          std::string_view content)
{
    auto written = writeInto(moduleFolder, content);
    if (written.ok())
        return written;
    std::error_code ignored;
    std::filesystem::create_directories(fallbackFolder, ignored);
    auto fallback = writeInto(fallbackFolder, content);
    if (fallback.ok())
        return fallback;
    // The code is the second attempt's, while the text gives both reasons.
    return platform::Error{fallback.error().code, written.error().text + "; " + fallback.error().text};
}

} // namespace arkadmin
