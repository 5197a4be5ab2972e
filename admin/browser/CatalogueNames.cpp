/*
 * Joins a row's leading values into one string key, under which its last value is stored and
 * found. addCatalogueName and catalogueKey must join alike, or lookups miss.
 */
#include "admin/browser/CatalogueNames.h"

namespace arkadmin {

namespace {

constexpr char kKeySeparator = '\x1F'; // a control character: no catalogue name holds it

} // namespace

std::string catalogueKey(std::initializer_list<std::string_view> parts)
{
    std::string key;
    // A flag, not an empty key, marks the first part, so {"", "4"} keeps its separator.
    bool first = true;
    for (std::string_view part : parts) {
        if (!first)
            key += kKeySeparator;
        key += part;
        first = false;
    }
    return key;
}

void addCatalogueName(CatalogueNames& names, const std::vector<std::string>& row)
{
    if (row.size() < 2)
        return;
    std::string key;
    for (size_t i = 0; i + 1 < row.size(); ++i) {
        if (i)
            key += kKeySeparator;
        key += row[i];
    }
    // A later row with the same key replaces the earlier name.
    names[key] = row.back();
}

std::string catalogueName(const CatalogueNames& names, std::initializer_list<std::string_view> key)
{
    const auto found = names.find(catalogueKey(key));
    return found == names.end() ? std::string() : found->second;
}

} // namespace arkadmin
