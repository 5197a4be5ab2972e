/*
 * Moves a terminal's look between the registry and memory, and works out where log files lie and
 * what they are called. Reading and saving use the same seven values, and neither creates the key.
 * Rotation works on plain paths and has to run before the new log is opened.
 */
#include "admin/frame/TerminalPrefs.h"

#include "admin/frame/AdminPrefs.h"

#include "platform/Registry.h"

#include <cctype>

namespace arkadmin {

namespace {
constexpr std::string_view s_key = PrefsStore::kKey;
} // namespace

std::optional<TerminalLook> readTerminalLook(platform::Registry& registry)
{
    // A missing key gives no look at all rather than the defaults, so the caller can tell the two
    // cases apart.
    if (!registry.keyExists(s_key))
        return std::nullopt;
    TerminalLook look;
    look.font.Name = "Courier New";
    look.font.Size = 8;
    look.font.Height = 11;
    look.font.Color = 0x00FFFF00;
    look.font.BkColor = clBlack;
    // Fields of different types share this lambda: the stored number is cast to the field's own
    // type, and a failed read leaves the default in place.
    auto number = [&](std::string_view name, auto& field) {
        if (auto value = registry.readDword(s_key, name))
            field = std::remove_reference_t<decltype(field)>(value.value());
    };
    if (auto name = registry.readString(s_key, "CWFontName"); name && !name.value().empty())
        look.font.Name = name.value();
    number("CWFontSize", look.font.Size);
    number("CWFontHeight", look.font.Height);
    number("CWFontPitch", look.font.Pitch);
    number("CWFontStyle", look.font.Style);
    number("CWWinTextColor", look.font.Color);
    number("CWWinBackColor", look.windowColor);
    // The background has no value of its own in the key, so it is derived from the window colour.
    look.font.BkColor = look.windowColor;
    return look;
}

bool saveTerminalLook(platform::Registry& registry, const TerminalLook& look)
{
    if (!registry.keyExists(s_key))
        return false;
    // The chain stops at the first write that fails, and the transaction is handed false.
    return registry.transaction([&] {
        return registry.writeDword(s_key, "CWFontHeight", uint32_t(look.font.Height)) &&
               registry.writeString(s_key, "CWFontName", look.font.Name) &&
               registry.writeDword(s_key, "CWFontPitch", uint32_t(look.font.Pitch)) &&
               registry.writeDword(s_key, "CWFontSize", uint32_t(look.font.Size)) &&
               registry.writeDword(s_key, "CWFontStyle", look.font.Style) &&
               registry.writeDword(s_key, "CWWinBackColor", look.windowColor) &&
               registry.writeDword(s_key, "CWWinTextColor", look.font.Color);
    });
}

std::string portFileName(std::string_view portName)
{
    std::string name(portName);
    for (char& c : name) {
        // The cast matters because isalnum is undefined for negative char values. "../COM1"
        // becomes "___COM1", so no path separator survives.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '_';
    }
    return name;
}

std::filesystem::path logFolderFor(std::string_view logDir, const std::filesystem::path& installationFolder)
{
    if (logDir.empty())
        return defaultLogFolder(installationFolder);
    return std::filesystem::path(std::string(logDir));
}

platform::Result<void> rotateLogPair(const std::filesystem::path& fileA, const std::filesystem::path& fileB)
{
    std::error_code error;
    if (!std::filesystem::exists(fileA, error))
        return {};
    // A missing B is no error for remove, and rename sets the code afresh, so the result tells of
    // the rename alone.
    std::filesystem::remove(fileB, error);
    std::filesystem::rename(fileA, fileB, error);
    if (error)
        return platform::Error{error.value(), "cannot keep " + fileA.string() + ": " + error.message()};
    return {};
}

} // namespace arkadmin
