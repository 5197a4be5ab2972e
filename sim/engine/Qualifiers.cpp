/*
 * Matches the qualifiers typed on a line against the list a command accepts and answers questions
 * about the outcome. resolveQualifiers parses the accepted list into specs, finds the one spec
 * each typed name stands for, checks the value rule and stores an entry under the full name.
 * Command code can therefore ask by full name, whatever abbreviation was typed. The first
 * qualifier that fails ends the work with an error, and no partial result is returned.
 */
#include "sim/engine/Qualifiers.h"

#include "sim/engine/Messages.h"
#include "sim/engine/Text.h"

namespace qnsim {

namespace {

constexpr size_t s_shortestAbbreviation = 3;

platform::Error qualifierError(MessageId id, std::string text)
{
    return platform::Error{static_cast<int>(id), std::move(text)};
}

// Specs whose name the given name stands for: the exact one, else all that it abbreviates.
std::vector<const QualifierSpec*> candidates(std::span<const QualifierSpec> specs, std::string_view name)
{
    std::vector<const QualifierSpec*> found;
    for (const QualifierSpec& spec : specs)
        if (spec.name == name)
            return {&spec};
    // Only abbreviations have a minimum length; an exact name of one or two letters has already
    // been returned above.
    if (name.size() < s_shortestAbbreviation)
        return found;
    for (const QualifierSpec& spec : specs)
        if (spec.name.starts_with(name))
            found.push_back(&spec);
    return found;
}

} // namespace

// The names in the result are views into the given text, which must outlive the specs. "/[NO]HOLD"
// becomes HOLD with negatable set, and "/UNUSED=?" becomes UNUSED with an optional value.
std::vector<QualifierSpec> parseQualifierSpecs(std::string_view specs)
{
    std::vector<QualifierSpec> result;
    for (std::string_view word : text::words(specs)) {
        QualifierSpec spec;
        if (word.starts_with('/'))
            word.remove_prefix(1);
        if (word.starts_with("[NO]")) {
            spec.negatable = true;
            word.remove_prefix(4);
        }
        if (word.ends_with("=?")) {
            spec.value = ValueRule::Optional;
            word.remove_suffix(2);
        } else if (word.ends_with('=')) {
            spec.value = ValueRule::Required;
            word.remove_suffix(1);
        }
        spec.name = word;
        result.push_back(spec);
    }
    return result;
}

const Qualifiers::Entry* Qualifiers::find(std::string_view name) const
{
    // Searching from the back lets the last of several repeated qualifiers win: after "/HOLD
    // /NOHOLD", HOLD counts as negated, while entries() still lists both.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

bool Qualifiers::isSet(std::string_view name) const
{
    const Entry* entry = find(name);
    return entry != nullptr && !entry->negated;
}

bool Qualifiers::isNegated(std::string_view name) const
{
    const Entry* entry = find(name);
    return entry != nullptr && entry->negated;
}

std::optional<std::string> Qualifiers::value(std::string_view name) const
{
    const Entry* entry = find(name);
    if (entry == nullptr || entry->negated)
        return std::nullopt;
    // May itself be std::nullopt, when the qualifier was given without a value. A value given as
    // empty text is still a value, so valueOr returns it and not the fallback.
    return entry->value;
}

std::string Qualifiers::valueOr(std::string_view name, std::string_view fallback) const
{
    return value(name).value_or(std::string(fallback));
}

void Qualifiers::add(Entry entry)
{
    m_entries.push_back(std::move(entry));
}

platform::Result<Qualifiers> resolveQualifiers(std::span<const Qualifier> given, std::string_view specText,
                                               bool xmlAllowed)
{
    std::vector<QualifierSpec> specs = parseQualifierSpecs(specText);
    if (!xmlAllowed)
        std::erase_if(specs, [](const QualifierSpec& spec) { return spec.name == "XML"; });
    Qualifiers result;
    for (const Qualifier& qualifier : given) {
        bool negated = false;
        auto found = candidates(specs, qualifier.name);
        // The negated reading is tried only when the name as typed matches nothing, so an accepted
        // name that itself begins with NO takes precedence. The letters after NO must meet the
        // same minimum: "/NOHOL" finds HOLD, "/NOHO" does not.
        if (found.empty() && qualifier.name.starts_with("NO")) {
            found = candidates(specs, std::string_view(qualifier.name).substr(2));
            // Dropped before the count below, so specs without a negated form cannot make a
            // negated abbreviation ambiguous.
            std::erase_if(found, [](const QualifierSpec* spec) { return !spec->negatable; });
            negated = true;
        }
        if (found.empty())
            return qualifierError(MessageId::QualifierInvalid, "/" + qualifier.name);
        if (found.size() > 1)
            return qualifierError(MessageId::QualifierInvalid, "/" + qualifier.name + " is ambiguous");
        const QualifierSpec& spec = *found.front();
        std::string shown = "/" + std::string(negated ? "NO" : "") + std::string(spec.name);
        // A negated qualifier takes no value, even if its positive form requires one.
        // ValueRule::Optional passes both this check and the next.
        if (qualifier.value && (negated || spec.value == ValueRule::None))
            return qualifierError(MessageId::Syntax, shown + " takes no value");
        if (!qualifier.value && !negated && spec.value == ValueRule::Required)
            return qualifierError(MessageId::Syntax, shown + " needs a value");
        result.add({std::string(spec.name), negated, qualifier.value});
    }
    return result;
}

} // namespace qnsim
