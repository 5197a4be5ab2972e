/*
 * Reads and writes data sources as subkeys of the Systems key, and takes stored "host,port"
 * addresses apart. Methods that address one source check its name with isValidKeyName before
 * sourceKey builds the path. Nothing is cached, so each call sees the registry as it stands.
 */
#include "shell/DataSourceRegistry.h"

#include "shell/ConsoleRegistry.h"

#include "platform/Registry.h"

namespace hgframe {

namespace {

// The port field of the Data Source Manager takes this much of a stored address.
constexpr size_t MaxPortText = 80;

std::string sourceKey(std::string_view name)
{
    return platform::joinKey(SystemsKey, name);
}

} // namespace

// "alpha,8020" gives "alpha" and "8020"; "a,b,c" gives "a" and "b,c". A trailing comma leaves the
// port empty, since substr accepts a start at the very end.
ServerAddressParts splitServerAddress(std::string_view address)
{
    const size_t comma = address.find(',');
    if (comma == std::string_view::npos)
        return {{}, std::string(address.substr(0, MaxPortText))};
    return {std::string(address.substr(0, comma)), std::string(address.substr(comma + 1, MaxPortText))};
}

// Without a comma, find returns npos and substr takes the whole text, which splitServerAddress
// would call the port.
std::string serverHost(std::string_view address)
{
    return std::string(address.substr(0, address.find(',')));
}

DataSourceRegistry::DataSourceRegistry(platform::Registry& registry) : m_registry(registry) {}

std::vector<std::string> DataSourceRegistry::names()
{
    return m_registry.subkeyNames(SystemsKey);
}

DataSource DataSourceRegistry::read(const std::string& name)
{
    if (!isValidKeyName(name))
        return {};
    const std::string key = sourceKey(name);
    return {m_registry.readString(key, "QNName").valueOr({}), m_registry.readString(key, "ServerAddress").valueOr({})};
}

bool DataSourceRegistry::write(const std::string& name, const DataSource& source)
{
    if (!isValidKeyName(name))
        return false;
    const std::string key = sourceKey(name);
    return m_registry.transaction([&] {
        // QNName is not attempted once writing ServerAddress has failed.
        return m_registry.writeString(key, "ServerAddress", source.serverAddress) &&
               m_registry.writeString(key, "QNName", source.qnName);
    });
}

bool DataSourceRegistry::remove(const std::string& name)
{
    if (!isValidKeyName(name))
        return false;
    const bool removed = m_registry.deleteTree(sourceKey(name));
    // The names are listed again after the deletion; the result reports only the source's own
    // deletion.
    if (names().empty())
        m_registry.deleteTree(SystemsKey);
    return removed;
}

std::optional<std::string> DataSourceRegistry::find(std::span<const std::string> names, std::string_view serverAddress,
                                                    std::string_view qnName)
{
    for (const std::string& name : names) {
        const DataSource source = read(name);
        // A missing source reads as two empty texts, so it matches when both arguments are empty.
        if (source.serverAddress == serverAddress && source.qnName == qnName)
            return name;
    }
    return std::nullopt;
}

} // namespace hgframe
