// The settings of the copy program: the data sources the login dialog offers (the console's data sources in the
// registry, read only, or else the storage managers of QUORVANE.INI with the [ZELMON] prefix and data path), and
// the check of the chosen source with every refusal text of both modes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Registry;
}

namespace eoxfer {

inline constexpr const char* SystemsKey = "Software\\Quorvane\\HG\\Systems";
inline constexpr const char* ConfigurationError = "Configuration Error";

//! What the login dialog offers.
struct LoginSources
{
    std::vector<std::string> names;
    bool fromRegistry = false; //!< the names are data sources; else storage-manager names of [QNList]
    std::string prefix;        //!< without registry sources: [ZELMON] DefaultPrefix ("qn")
    std::string dataPath;      //!< without registry sources: [ZELMON] DataPath
};

//! Data sources whose QNName is empty are not offered; with none left, the INI file's storage managers are.
LoginSources loadLoginSources(platform::Registry& registry, const std::filesystem::path& ini);

//! The outcome of the check of a data source.
struct SourceCheck
{
    std::string refusal;       //!< the box's text (caption "Configuration Error"); empty when the source may be used
    bool needsAddress = false; //!< the source is usable but [QNList] has no address for it
    std::string qnName;
    std::optional<std::string> dataPath; //!< set when a registry source was read
    std::optional<std::string> prefix;
};

//! Without registry sources the storage-manager name is the source's text itself.
SourceCheck checkDataSource(std::string_view source, bool registryMode, platform::Registry& registry,
                            const std::filesystem::path& ini);

//! Stores an address typed for the storage manager as address + ",1200"; the refusal text, or empty when stored.
std::string storeTypedAddress(const std::filesystem::path& ini, std::string_view qnName, std::string_view typed);

//! Deletes the storage manager's [QNList] entry (its software is not active: the next login asks again).
void forgetAddress(const std::filesystem::path& ini, std::string_view qnName);

} // namespace eoxfer
