// The sign-on credentials that a storage manager has accepted since the server started, kept so that a console
// user can still reach the serial consoles of that storage manager while it is down. Only a salted, stretched hash
// of each password is kept, never the password itself; one entry per storage manager and account, replaced by the
// latest accepted password.
//
// Threading: every member may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

class VerifiedCredentials
{
public:
    //! Records that the storage manager accepted this account and password.
    void remember(std::string_view qnName, std::string_view account, std::string_view password);
    //! True when this account and password were accepted by the storage manager before.
    bool matches(std::string_view qnName, std::string_view account, std::string_view password) const;

private:
    using Digest = std::array<uint8_t, 32>;
    using Salt = std::array<uint8_t, 16>;
    struct Entry
    {
        std::string qnName; // upper case
        std::string account;
        Salt salt{};
        Digest digest{};
    };
    static Digest hashOf(std::string_view password, const Salt& salt);

    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
};

} // namespace hgserver
