// One object of the site model: an ordered list of named fields (names upper case, values as the replies show
// them) and child records (a file's versions, a version's extents). Every kind of object is a Record; the schema
// (Schema.h) says which fields each kind shows.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qnsim {

class Record
{
public:
    using Field = std::pair<std::string, std::string>;

    Record() = default;
    explicit Record(std::string kind) : m_kind(std::move(kind)) {}

    const std::string& kind() const { return m_kind; }
    //! The value of a field; empty when the record lacks it.
    std::string_view get(std::string_view name) const;
    bool has(std::string_view name) const;
    //! Sets a field, keeping its place when it exists and appending it otherwise.
    void set(std::string_view name, std::string value);
    void erase(std::string_view name);
    const std::vector<Field>& fields() const { return m_fields; }

    std::vector<Record>& children() { return m_children; }
    const std::vector<Record>& children() const { return m_children; }

    bool operator==(const Record&) const = default;

private:
    std::string m_kind;
    std::vector<Field> m_fields;
    std::vector<Record> m_children;
};

} // namespace qnsim
