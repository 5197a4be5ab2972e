// Builds an XML reply the way the storage manager writes one: the declaration, a root element, record elements as
// its direct children, and each field as a child element of its record, one element to a line, values escaped.
// Records carry no attributes; nested elements (a file's extents) are records inside records.
#pragma once

#include "sim/engine/Record.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

class XmlDocument
{
public:
    //! rootAttributes, when given, stand in the root's start tag as written (the monitor document has some).
    explicit XmlDocument(std::string_view root, std::string_view rootAttributes = {});

    void beginElement(std::string_view name);
    void endElement();
    //! A field element holding the escaped value.
    void field(std::string_view name, std::string_view value);
    //! A record element with the listed fields (an absent field gives an empty element).
    void record(std::string_view element, const Record& record, std::span<const std::string_view> fields);
    //! The same, left open for nested records; endElement() closes it.
    void openRecord(std::string_view element, const Record& record, std::span<const std::string_view> fields);

    //! The document's lines, with the root closed.
    std::vector<std::string> finish();

private:
    std::vector<std::string> m_lines;
    std::vector<std::string> m_open;
};

} // namespace qnsim
