/*
 * Turns two comma-separated registry texts into host and account rules and checks connections and
 * accounts against them. Loading builds a complete rule set first and puts it in place under the
 * lock that both checks take, so a check sees the old rules or the new ones, not a mixture. The
 * matching is done by free functions that work on the rules passed to them and take no lock.
 */
#include "server/core/AdminAccess.h"

#include "server/core/ConfigValues.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerLog.h"

#include <algorithm>
#include <arpa/inet.h>

namespace hgserver {

namespace {

std::vector<std::string> commaSeparated(std::string_view text)
{
    std::vector<std::string> entries;
    // The last entry has no comma after it: find gives npos, substr takes the whole rest, and the
    // loop returns. Empty entries are dropped, so "a,,b," yields a and b.
    while (true) {
        const size_t comma = text.find(',');
        const std::string entry = trimText(text.substr(0, comma));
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
    // A failed read counts as empty text, which parses to no entries and so admits no one.
    auto text = registry.readString(serverKey(), name);
    return text.ok() ? trimText(text.value()) : std::string();
}

} // namespace

AdminAccessRules parseAdminAccess(std::string_view hosts, std::string_view accounts)
{
    AdminAccessRules rules;
    for (const std::string& text : commaSeparated(hosts)) {
        in_addr address{};
        if (upperText(text) == "LOCAL")
            rules.local = true;
        else if (::inet_pton(AF_INET, text.c_str(), &address) == 1)
            rules.hosts.push_back(ntohl(address.s_addr));
        else
            Logger().LogColorMsg(LogColor::Yellow, "The entry '" + text + "' of " + std::string(AdminHostsValue) +
                                                       " is not an IPv4 address and is ignored.");
    }
    for (const std::string& entry : commaSeparated(accounts))
        rules.accounts.push_back(upperText(entry));
    return rules;
}

bool isAdminHost(const AdminAccessRules& rules, uint32_t peer, uint32_t local)
{
    // The comparison with the arrival address covers a client on this machine that connects
    // through its network address instead of loopback.
    if (rules.local && (isLoopback(peer) || peer == local))
        return true;
    return std::find(rules.hosts.begin(), rules.hosts.end(), peer) != rules.hosts.end();
}

bool isAdminAccount(const AdminAccessRules& rules, std::string_view account)
{
    const std::string wanted = upperText(trimText(account));
    return !wanted.empty() && std::find(rules.accounts.begin(), rules.accounts.end(), wanted) != rules.accounts.end();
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
