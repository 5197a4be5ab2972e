/*
 * Keeps the site as two maps, record lists by kind and name/value lists by section, and answers
 * lookups with references or pointers into them. Access through a non-const model creates a
 * missing list so that callers can append to it; const access yields a shared empty list and
 * leaves the map alone. Equality treats an empty list and an absent one alike, so a lookup that
 * happened to create a list does not make two models differ.
 */
#include "sim/engine/SiteModel.h"

#include "sim/engine/Schema.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <charconv>

namespace qnsim {

namespace {

// The const accessors return references, so a missing kind or section needs an empty list that
// outlives the call.
const std::vector<Record> s_noRecords;
const std::vector<NamedValue> s_noValues;

} // namespace

std::vector<Record>& SiteModel::records(std::string_view kind)
{
    auto found = m_records.find(kind);
    if (found == m_records.end())
        found = m_records.emplace(std::string(kind), std::vector<Record>{}).first;
    return found->second;
}

const std::vector<Record>& SiteModel::records(std::string_view kind) const
{
    auto found = m_records.find(kind);
    return found == m_records.end() ? s_noRecords : found->second;
}

Record* SiteModel::find(std::string_view kind, std::string_view key)
{
    // The search runs through the const overload, so a failed lookup does not add the kind.
    // Casting const away is sound because this object is itself non-const.
    return const_cast<Record*>(std::as_const(*this).find(kind, key));
}

const Record* SiteModel::find(std::string_view kind, std::string_view key) const
{
    const KindSchema& schema = schemaOf(kind);
    for (const Record& record : records(kind))
        if (text::equals(record.get(schema.keyField), key, schema.keyCase))
            return &record;
    return nullptr;
}

Record* SiteModel::findFset(std::string_view vset, std::string_view fset)
{
    for (Record& record : records("fset"))
        if (text::equalsNoCase(record.get("FSET"), fset) && text::equalsNoCase(record.get("VSET"), vset))
            return &record;
    return nullptr;
}

Record* SiteModel::findFile(std::string_view name, std::string_view group)
{
    // The file name must match exactly, letter case included; only the group ignores case.
    for (Record& record : records("file"))
        if (record.get("FILE") == name && text::equalsNoCase(record.get("GROUP"), group))
            return &record;
    return nullptr;
}

std::vector<NamedValue>& SiteModel::section(std::string_view name)
{
    auto found = m_sections.find(name);
    if (found == m_sections.end())
        found = m_sections.emplace(std::string(name), std::vector<NamedValue>{}).first;
    return found->second;
}

const std::vector<NamedValue>& SiteModel::section(std::string_view name) const
{
    auto found = m_sections.find(name);
    return found == m_sections.end() ? s_noValues : found->second;
}

// The view points into the stored string, so it must not be kept across a change to that entry.
std::string_view SiteModel::value(std::string_view sectionName, std::string_view name) const
{
    for (const NamedValue& entry : section(sectionName))
        if (text::equalsNoCase(entry.name, name))
            return entry.value;
    return {};
}

void SiteModel::setValue(std::string_view sectionName, std::string_view name, std::string value)
{
    std::vector<NamedValue>& entries = section(sectionName);
    for (NamedValue& entry : entries) {
        if (text::equalsNoCase(entry.name, name)) {
            entry.value = std::move(value);
            return;
        }
    }
    entries.push_back({text::upper(name), std::move(value)});
}

std::optional<std::string> SiteModel::parameter(std::string_view name) const
{
    // Unlike value(), an absent parameter is distinguishable here from one with empty text.
    for (const NamedValue& entry : section("parameters"))
        if (text::equalsNoCase(entry.name, name))
            return entry.value;
    return std::nullopt;
}

std::string SiteModel::parameterText(std::string_view name) const
{
    std::string value = parameter(name).value_or("");
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

std::pair<int, int> SiteModel::release() const
{
    std::string text = parameterText("RELEASE");
    int major = 0;
    int minor = 0;
    const char* end = text.data() + text.size();
    auto [afterMajor, majorError] = std::from_chars(text.data(), end, major);
    if (majorError != std::errc{})
        return {0, 0};
    // "5.6" stops at the dot and then reads 6, giving 5, 6. "5" alone, or a dot without digits
    // after it, leaves the minor number at 0.
    if (afterMajor < end && *afterMajor == '.')
        std::from_chars(afterMajor + 1, end, minor);
    return {major, minor};
}

bool SiteModel::releaseAtLeast(int major, int minor) const
{
    // Pairs compare the major number first, then the minor as a number: 5.10 is at least 5.6.
    return release() >= std::pair{major, minor};
}

namespace {

template <typename Map> bool sameNonEmpty(const Map& left, const Map& right)
{
    // One pass sees only the names in its first map, so a filled list known only to the other map
    // would slip through; hence the second pass with the maps swapped.
    auto covered = [](const Map& one, const Map& other) {
        for (const auto& [name, entries] : one) {
            auto found = other.find(name);
            bool otherEmpty = found == other.end() || found->second.empty();
            if (entries.empty() ? !otherEmpty : (otherEmpty || found->second != entries))
                return false;
        }
        return true;
    };
    return covered(left, right) && covered(right, left);
}

} // namespace

bool SiteModel::operator==(const SiteModel& other) const
{
    return m_switches == other.m_switches && sameNonEmpty(m_records, other.m_records) &&
           sameNonEmpty(m_sections, other.m_sections);
}

bool SiteModel::xmlSupported() const
{
    return !m_switches.noXml;
}

} // namespace qnsim
