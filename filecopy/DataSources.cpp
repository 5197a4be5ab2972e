/*
 * Finds the sources a login can offer and turns the chosen one into connection settings or a
 * refusal text. The registry is tried first and the INI file serves only when it yields no usable
 * source, so the two lists are never mixed. The fromRegistry result tells which mode applies, and
 * checkDataSource needs that same mode to read the chosen name correctly. Addresses live in the
 * INI file in both modes, under the storage manager's name.
 */
#include "filecopy/DataSources.h"

#include "platform/Profile.h"
#include "platform/Registry.h"

#include <cctype>

namespace eoxfer {

namespace {

//! A text value; missing or of another type reads as empty.
std::string readText(platform::Registry& registry, std::string_view key, std::string_view name)
{
    auto value = registry.readString(key, name);
    return value ? *value : std::string();
}

// Accepts 1 to 64 letters, digits, dots and hyphens. The cast matters because isalnum is undefined
// for negative char values.
bool isHostText(std::string_view text)
{
    if (text.empty() || text.size() > 64)
        return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    return true;
}

} // namespace

LoginSources loadLoginSources(platform::Registry& registry, const std::filesystem::path& ini)
{
    LoginSources sources;
    if (registry.keyExists(SystemsKey)) {
        for (const std::string& name : registry.subkeyNames(SystemsKey)) {
            const std::string key = platform::joinKey(SystemsKey, name);
            if (registry.keyExists(key) && !readText(registry, key, "QNName").empty())
                sources.names.push_back(name);
        }
    }
    // In registry mode prefix and dataPath stay empty here, since each source has its own values
    // and checkDataSource reads them once one is chosen.
    if (!sources.names.empty()) {
        sources.fromRegistry = true;
        return sources;
    }
    sources.names = platform::readProfileKeys(ini, "QNList");
    sources.prefix = platform::readProfileString(ini, "ZELMON", "DefaultPrefix", "qn");
    sources.dataPath = platform::readProfileString(ini, "ZELMON", "DataPath", "");
    return sources;
}

// The checks run in order: the source exists, its storage-manager name is not empty, the name has
// at most 6 characters. The first that fails sets refusal and ends the check, so needsAddress has
// meaning only when refusal is empty.
SourceCheck checkDataSource(std::string_view source, bool registryMode, platform::Registry& registry,
                            const std::filesystem::path& ini)
{
    SourceCheck check;
    if (registryMode) {
        const std::string key = platform::joinKey(SystemsKey, source);
        // An empty name would name the list of sources itself.
        if (source.empty() || !registry.keyExists(key)) {
            check.refusal = "The HG Data Source specified is invalid or does not exist. Reconfigure the data source.";
            return check;
        }
        check.dataPath = readText(registry, key, "DataPath");
        check.prefix = readText(registry, key, "DefaultPrefix");
        check.qnName = readText(registry, key, "QNName");
    } else {
        // dataPath and prefix stay unset in this mode, which lets the caller tell "not read" from
        // "read but empty".
        check.qnName = std::string(source);
    }
    if (check.qnName.empty()) {
        check.refusal = registryMode
                            ? "The HG Data Source reference specifies no Arkelon system. Reconfigure the data source."
                            : "The data source field may not be blank.";
        return check;
    }
    if (check.qnName.size() >= 7) {
        check.refusal = registryMode
                            ? "The HG Data Source reference specifies a Arkelon system name longer than 6 characters."
                            : "The name in the source file location field must be no more than 6 characters.";
        return check;
    }
    check.needsAddress = platform::readProfileString(ini, "QNList", check.qnName).empty();
    return check;
}

std::string storeTypedAddress(const std::filesystem::path& ini, std::string_view qnName, std::string_view typed)
{
    if (typed.empty())
        return "The address may not be blank.";
    // A comma cannot pass this check, so the one added below is the only separator in the entry:
    // "host1" is stored as "host1,1200".
    if (!isHostText(typed))
        return "The address must be a host name or an IP address.";
    if (!platform::writeProfileString(ini, "QNList", qnName, std::string(typed) + ",1200"))
        return "The address could not be stored in " + ini.string() + ".";
    return {};
}

void forgetAddress(const std::filesystem::path& ini, std::string_view qnName)
{
    // Passing no value removes the entry, after which checkDataSource reports needsAddress for
    // this name again.
    platform::writeProfileString(ini, "QNList", qnName, std::nullopt);
}

} // namespace eoxfer
