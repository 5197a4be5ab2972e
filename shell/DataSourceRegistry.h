// The data sources under HG\Systems: one key per data source, naming a storage manager behind a console server.
//
//   Systems\<name>   QNName (at most 6 characters), ServerAddress ("host,port"); the report values of the
//                    plug-ins (DataPath, DefaultPrefix, LayoutPath, ...) stand beside them
//
// The shell writes only QNName and ServerAddress and leaves every other value of a data source as it finds it. A
// data-source name is one key name: an empty name, or one holding '\', is refused, since it would address the
// Systems key itself or a key below another source. Missing values read as empty.
//
// Threading: whatever the Registry allows; the shell uses it from its GUI thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Registry;
}

namespace hgframe {

//! The suggested port of a console server.
inline constexpr std::string_view DefaultServerPort = "8020";
//! The longest storage-manager name of a data source.
inline constexpr size_t MaxQNName = 6;

struct DataSource
{
    std::string qnName;
    std::string serverAddress;
    bool operator==(const DataSource&) const = default;
};

//! A server address taken apart at its first comma.
struct ServerAddressParts
{
    std::string server; //!< before the comma; empty when there is none
    std::string port;   //!< after the comma, at most 80 characters; the whole address when there is no comma
    bool operator==(const ServerAddressParts&) const = default;
};

ServerAddressParts splitServerAddress(std::string_view address);
//! The host part of a server address: the text before its first comma (all of it when there is none).
std::string serverHost(std::string_view address);

class DataSourceRegistry
{
public:
    explicit DataSourceRegistry(platform::Registry& registry);

    //! The data-source names, in the registry's order.
    std::vector<std::string> names();
    //! The values of a data source; empty for a refused or missing one.
    DataSource read(const std::string& name);
    //! Creates or opens Systems\<name> and writes QNName and ServerAddress; other values stay. False for a
    //! refused name or a failed write.
    bool write(const std::string& name, const DataSource& source);
    //! Deletes the data source with all its values; when none is left, the Systems key goes too.
    bool remove(const std::string& name);
    //! The first of `names` whose ServerAddress and QNName equal these texts exactly.
    std::optional<std::string> find(std::span<const std::string> names, std::string_view serverAddress,
                                    std::string_view qnName);

private:
    platform::Registry& m_registry;
};

} // namespace hgframe
