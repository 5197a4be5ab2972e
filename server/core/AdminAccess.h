// Who may administer the server: the root values AdminHosts (peer addresses) and AdminAccounts (accounts whose
// sign-on the storage manager accepted), read once at start-up.
//
// AdminHosts holds comma-separated IPv4 addresses; "local" stands for 127.0.0.0/8 and for the address the
// connection arrived on. A missing value reads as "local"; an empty value admits no one; an entry that is not an
// address is logged yellow and ignored. AdminAccounts is comma-separated and compared without regard to case; empty
// by default. Nothing received from a client changes either.
//
// Until load has run, no one may administer.
//
// Threading: load runs on the main server thread at start-up; the checks may be called from any thread.
#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

//! The root value that lists the administration hosts, and its default.
inline constexpr std::string_view AdminHostsValue = "AdminHosts";
inline constexpr std::string_view AdminAccountsValue = "AdminAccounts";
inline constexpr std::string_view AdminHostsDefault = "local";

//! The parsed rules.
struct AdminAccessRules
{
    bool local = false;                //!< loopback and the arrival address
    std::vector<uint32_t> hosts;       //!< IPv4 addresses in host byte order
    std::vector<std::string> accounts; //!< upper-cased
};

//! Parses the two texts; entries of hosts that are not addresses are logged yellow and left out.
AdminAccessRules parseAdminAccess(std::string_view hosts, std::string_view accounts);
//! True when a connection from peer that arrived on local may administer.
bool isAdminHost(const AdminAccessRules& rules, uint32_t peer, uint32_t local);
//! True when the account (not empty) is listed.
bool isAdminAccount(const AdminAccessRules& rules, std::string_view account);

class AdminAccess
{
public:
    //! Reads both values; AdminHosts is written as "local" when missing.
    void load(platform::Registry& registry);
    bool hostAllowed(uint32_t peer, uint32_t local) const;
    bool accountAllowed(std::string_view account) const;

private:
    mutable std::mutex m_lock;
    AdminAccessRules m_rules; // admits no one until the values have been read
};

} // namespace hgserver
