/*
 * Turns accepted passwords into salted PBKDF2 hashes and checks later sign-ons against them. Both
 * remember and matches run the slow hash outside the lock, so one sign-on does not hold up
 * another; the lock covers only the entry list.
 */
#include "server/core/VerifiedCredentials.h"

#include "server/core/ConfigValues.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace hgserver {

namespace {

// Enough to make a guess at a stolen hash costly, little enough for a sign-on.
constexpr int HashIterations = 20000;

} // namespace

VerifiedCredentials::Digest VerifiedCredentials::hashOf(std::string_view password, const Salt& salt)
{
    Digest digest{};
    // OpenSSL returns 1 on success. Anything else throws, so a digest still at its zero start
    // value is never stored or compared.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), HashIterations, EVP_sha256(), static_cast<int>(digest.size()),
                          digest.data()) != 1)
        throw std::runtime_error("the password hash could not be computed");
    return digest;
}

void VerifiedCredentials::remember(std::string_view qnName, std::string_view account, std::string_view password)
{
    Entry entry;
    // The storage manager's name is folded to upper case here and in matches, so "qn1" and "QN1"
    // share an entry. The account is compared exactly as given.
    entry.qnName = upperText(qnName);
    entry.account = std::string(account);
    if (RAND_bytes(entry.salt.data(), static_cast<int>(entry.salt.size())) != 1)
        throw std::runtime_error("no random salt for the password hash");
    entry.digest = hashOf(password, entry.salt);

    std::lock_guard guard(m_lock);
    // Erasing and adding under one lock keeps a reader from finding the pair missing or listed
    // twice.
    std::erase_if(m_entries,
                  [&](const Entry& listed) { return listed.qnName == entry.qnName && listed.account == account; });
    m_entries.push_back(std::move(entry));
}

bool VerifiedCredentials::matches(std::string_view qnName, std::string_view account, std::string_view password) const
{
    const std::string name = upperText(qnName);
    Entry found;
    {
        std::lock_guard guard(m_lock);
        const auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& listed) {
            return listed.qnName == name && listed.account == account;
        });
        if (at == m_entries.end())
            return false;
        // A copy is needed because remember may move or erase the entry once the lock is released.
        found = *at;
    }
    const Digest digest = hashOf(password, found.salt);
    // The comparison takes the same time wherever the digests differ.
    return CRYPTO_memcmp(digest.data(), found.digest.data(), digest.size()) == 0;
}

} // namespace hgserver
