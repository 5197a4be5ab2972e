/*
 * Writes start tags, fields and end tags as lines while a stack of open names supplies the
 * matching end tags. The constructor opens the root and finish() closes whatever is still open.
 */
#include "sim/engine/XmlDocument.h"

#include "sim/engine/Text.h"

namespace qnsim {

XmlDocument::XmlDocument(std::string_view root, std::string_view rootAttributes)
{
    m_lines.emplace_back("<?xml version=\"1.0\" ?>");
    std::string start = "<" + std::string(root);
    if (!rootAttributes.empty())
        start += " " + std::string(rootAttributes);
    m_lines.push_back(start + ">");
    m_open.emplace_back(root);
}

// The name returns in the end tag, so it must carry no attributes.
void XmlDocument::beginElement(std::string_view name)
{
    m_lines.push_back("<" + std::string(name) + ">");
    m_open.emplace_back(name);
}

// Needs an open element; one call too many closes the root.
void XmlDocument::endElement()
{
    m_lines.push_back("</" + m_open.back() + ">");
    m_open.pop_back();
}

void XmlDocument::field(std::string_view name, std::string_view value)
{
    std::string tag(name);
    m_lines.push_back("<" + tag + ">" + text::xmlEscape(value) + "</" + tag + ">");
}

void XmlDocument::record(std::string_view element, const Record& record, std::span<const std::string_view> fields)
{
    openRecord(element, record, fields);
    endElement();
}

void XmlDocument::openRecord(std::string_view element, const Record& record, std::span<const std::string_view> fields)
{
    beginElement(element);
    for (std::string_view name : fields)
        field(name, record.get(name));
}

// Closes the innermost element first, then moves the lines out, so it is called once, last.
std::vector<std::string> XmlDocument::finish()
{
    while (!m_open.empty())
        endElement();
    return std::move(m_lines);
}

} // namespace qnsim
