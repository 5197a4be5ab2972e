// The qualifiers a command accepts, and the qualifiers of one line resolved against them.
//
// A command's accepted qualifiers are written as a blank-separated list such as "/XML /VSET= /UNUSED=? /[NO]HOLD":
// "=" needs a value (which may be empty, as in "/ARCFSET="), "=?" takes an optional value, "[NO]" allows the
// negated form "/NOHOLD". A qualifier on the line may be abbreviated to any unambiguous beginning of three or more
// letters ("/VERS=" for /VERSION=, "/EXT" for /EXTENT); the full name always wins over an abbreviation.
#pragma once

#include "platform/Result.h"
#include "sim/engine/CommandLine.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

enum class ValueRule
{
    None,
    Required,
    Optional,
};

struct QualifierSpec
{
    std::string_view name;
    ValueRule value = ValueRule::None;
    bool negatable = false;
};

std::vector<QualifierSpec> parseQualifierSpecs(std::string_view specs);

class Qualifiers
{
public:
    struct Entry
    {
        std::string name; //!< the full name of the accepted qualifier
        bool negated = false;
        std::optional<std::string> value;
    };

    bool has(std::string_view name) const { return find(name) != nullptr; }
    bool isSet(std::string_view name) const;
    bool isNegated(std::string_view name) const;
    //! The value of the positive form; std::nullopt when absent, negated or given without a value.
    std::optional<std::string> value(std::string_view name) const;
    //! The value, or the fallback when the qualifier is absent or has no value.
    std::string valueOr(std::string_view name, std::string_view fallback) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    void add(Entry entry);

private:
    const Entry* find(std::string_view name) const;
    std::vector<Entry> m_entries;
};

//! The line's qualifiers against the accepted ones. With xmlAllowed false "/XML" counts as unknown, as on a storage
//! manager that does not write XML. Errors carry a MessageId as the code and the offending qualifier as the text.
platform::Result<Qualifiers> resolveQualifiers(std::span<const Qualifier> given, std::string_view specs,
                                               bool xmlAllowed);

} // namespace qnsim
