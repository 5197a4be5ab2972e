#include "server/core/ServerUtilities.h"

#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#ifndef HELMGATE_FILE_VERSION
#error "HELMGATE_FILE_VERSION must be defined by the build"
#endif

namespace hgserver {

namespace {

// The version record of this build. It is found in the program file by its tag; the tag is kept apart from the
// value so that the search pattern below never matches itself with an empty value.
#define HG_VERSION_TAG "HGVERSIONINFO\\StringFileInfo\\040904E4\\FileVersion="
[[gnu::used]] const char s_versionRecord[] = HG_VERSION_TAG HELMGATE_FILE_VERSION;

bool isVersionChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

std::mutex& netBannerLock()
{
    static std::mutex lock;
    return lock;
}

std::string& netBannerText()
{
    static std::string text;
    return text;
}

} // namespace

std::string StripTrailingSeparators(std::string_view path)
{
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    return std::string(path);
}

std::string folderWithSeparator(std::string_view folder)
{
    if (folder.empty())
        return {};
    return StripTrailingSeparators(folder) + "/";
}

std::string systemErrorText(int code)
{
    char buffer[256] = {};
    const char* text = strerror_r(code, buffer, sizeof buffer);
    std::string result = text ? text : "";
    // glibc answers every number it does not know with this text; such a number has no text of the system's.
    if (result.starts_with("Unknown error"))
        return {};
    while (!result.empty() &&
           (static_cast<unsigned char>(result.back()) <= 32 || result.back() == '.' || result.back() == 127))
        result.pop_back();
    return result;
}

void LogSysError(int code)
{
    const std::string text = systemErrorText(code);
    if (!text.empty())
        Logger().LogColorMsg(LogColor::Red, "Error was: " + text);
}

std::string_view buildFileVersion()
{
    return std::string_view(s_versionRecord).substr(sizeof(HG_VERSION_TAG) - 1);
}

std::filesystem::path programFilePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::string GetFileVersion(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "Unknown";
    const std::string tag = HG_VERSION_TAG;
    std::vector<char> chunk(1 << 16);
    std::string window; // the end of the previous chunk, so that a record split between two chunks is found
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        window.append(chunk.data(), static_cast<size_t>(in.gcount()));
        for (size_t at = window.find(tag); at != std::string::npos; at = window.find(tag, at + 1)) {
            size_t end = at + tag.size();
            while (end < window.size() && isVersionChar(window[end]))
                ++end;
            if (end == window.size() && in)
                break; // the value may go on in the next chunk
            if (end > at + tag.size() && end < window.size() && window[end] == '\0')
                return window.substr(at + tag.size(), end - at - tag.size());
        }
        if (window.size() > tag.size() + 64)
            window.erase(0, window.size() - (tag.size() + 64));
    }
    return "Unknown";
}

void QvrnetDebugProc(const char* text) noexcept
{
    try {
        const std::string_view message = text ? text : "";
        if (!ServerFlags.isSet(SF_NETBANNER)) {
            std::lock_guard guard(netBannerLock());
            if (!ServerFlags.isSet(SF_NETBANNER)) {
                netBannerText() = message;
                ServerFlags.set(SF_NETBANNER);
            }
        }
        if (ServerFlags.isSet(SF_NETDEBUG))
            Logger().LogColorMsg(LogColor::FileOnly, "QVRNET: " + std::string(message));
    } catch (...) {
        // The transport calls this from its own threads; nothing may escape into it.
    }
}

std::string NetBanner()
{
    std::lock_guard guard(netBannerLock());
    return netBannerText();
}

} // namespace hgserver
