#include "server/core/AdminAccess.h"

#include "server/core/RegistryValues.h"
#include "server/core/ServerLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>

namespace hgserver {

namespace {

std::string upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> commaSeparated(std::string_view text)
{
    std::vector<std::string_view> entries;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view entry = trimmed(text.substr(0, comma));
        if (!entry.empty())
            entries.push_back(entry);
        if (comma == std::string_view::npos)
            return entries;
        text.remove_prefix(comma + 1);
    }
}

bool isLoopback(uint32_t address)
{
    return (address >> 24) == 127;
}

std::string readText(platform::Registry& registry, std::string_view name)
{
    auto text = registry.readString(serverKey(), name);
    return text.ok() ? std::string(trimmed(text.value())) : std::string();
}

} // namespace

AdminAccessRules parseAdminAccess(std::string_view hosts, std::string_view accounts)
{
    AdminAccessRules rules;
    for (std::string_view entry : commaSeparated(hosts)) {
        in_addr address{};
        const std::string text(entry);
        if (upper(entry) == "LOCAL")
            rules.local = true;
        else if (::inet_pton(AF_INET, text.c_str(), &address) == 1)
            rules.hosts.push_back(ntohl(address.s_addr));
        else
            Logger().LogColorMsg(LogColor::Yellow, "The entry '" + text + "' of " + std::string(AdminHostsValue) +
                                                       " is not an IPv4 address and is ignored.");
    }
    for (std::string_view entry : commaSeparated(accounts))
        rules.accounts.push_back(upper(entry));
    return rules;
}

bool isAdminHost(const AdminAccessRules& rules, uint32_t peer, uint32_t local)
{
    if (rules.local && (isLoopback(peer) || peer == local))
        return true;
    return std::find(rules.hosts.begin(), rules.hosts.end(), peer) != rules.hosts.end();
}

bool isAdminAccount(const AdminAccessRules& rules, std::string_view account)
{
    if (trimmed(account).empty())
        return false;
    return std::find(rules.accounts.begin(), rules.accounts.end(), upper(trimmed(account))) != rules.accounts.end();
}

void AdminAccess::load(platform::Registry& registry)
{
    if (!registry.valueExists(serverKey(), AdminHostsValue))
        registry.writeString(serverKey(), AdminHostsValue, AdminHostsDefault);
    AdminAccessRules rules =
        parseAdminAccess(readText(registry, AdminHostsValue), readText(registry, AdminAccountsValue));
    std::lock_guard guard(m_lock);
    m_rules = std::move(rules);
}

bool AdminAccess::hostAllowed(uint32_t peer, uint32_t local) const
{
    std::lock_guard guard(m_lock);
    return isAdminHost(m_rules, peer, local);
}

bool AdminAccess::accountAllowed(std::string_view account) const
{
    std::lock_guard guard(m_lock);
    return isAdminAccount(m_rules, account);
}

} // namespace hgserver
