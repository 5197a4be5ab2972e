/*
 * Looks up and edits a record's fields by linear search with exact, case-sensitive names, so the
 * fields stay in the order they were first set.
 */
#include "sim/engine/Record.h"

#include <algorithm>

namespace qnsim {

// An empty result can also mean a field set to empty text; has() tells the two apart. The view
// points into the record and must not be kept across a change to that field.
std::string_view Record::get(std::string_view name) const
{
    for (const Field& field : m_fields)
        if (field.first == name)
            return field.second;
    return {};
}

bool Record::has(std::string_view name) const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [&](const Field& field) { return field.first == name; });
}

void Record::set(std::string_view name, std::string value)
{
    for (Field& field : m_fields) {
        if (field.first == name) {
            field.second = std::move(value);
            return;
        }
    }
    m_fields.emplace_back(std::string(name), std::move(value));
}

void Record::erase(std::string_view name)
{
    std::erase_if(m_fields, [&](const Field& field) { return field.first == name; });
}

} // namespace qnsim
