// A secret kept in memory only (the account password that task windows sign on with): never logged or shown, no
// stream output, and wiped, not merely released, when cleared, replaced or destroyed.
#pragma once

#include <string>
#include <string_view>

namespace arkadmin {

class SecretText
{
public:
    SecretText() = default;
    explicit SecretText(std::string_view text) : m_text(text) {}
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { clear(); }

    //! Replaces the secret; the old one is wiped first.
    void assign(std::string_view text);
    //! Wipes the secret; empty afterwards.
    void clear() noexcept;

    bool empty() const { return m_text.empty(); }
    //! The secret, for the one record that carries it.
    std::string_view reveal() const { return m_text; }

private:
    std::string m_text;
};

} // namespace arkadmin
