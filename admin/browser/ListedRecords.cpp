/*
 * Walks the records of a list reply through one interface over two sources, an owned XML document
 * or a vector of plain records, with the presence of m_xml choosing between them in every call.
 * Both factories leave the walk on the first record, so values can be read before next() is
 * called.
 */
#include "admin/browser/ListedRecords.h"

#include "admin/frame/XMLData.h"

namespace arkadmin {

ListedRecords ListedRecords::document(std::unique_ptr<TXMLData> xml, std::string_view element)
{
    ListedRecords records;
    records.m_xml = std::move(xml);
    records.m_element = element;
    // Needs m_xml and m_element already set, since it opens the list from them and fills m_count.
    records.first();
    return records;
}

ListedRecords ListedRecords::plain(std::string_view listing, std::string_view key)
{
    ListedRecords records;
    records.m_plain = readPlainListing(listing, key);
    records.m_count = int(records.m_plain.size());
    return records;
}

ListedRecords::ListedRecords(ListedRecords&&) noexcept = default;
ListedRecords& ListedRecords::operator=(ListedRecords&&) noexcept = default;
ListedRecords::~ListedRecords() = default;

bool ListedRecords::first()
{
    m_at = 0;
    if (!m_xml)
        return m_count > 0;
    // A tag found only deeper in the document gives no record to stand on.
    const int total = m_xml->OpenList(m_element);
    m_count = total > 0 && m_xml->AtElement() ? total : 0;
    return m_count > 0;
}

bool ListedRecords::next()
{
    if (m_xml)
        return m_count > 0 && m_xml->Next();
    // Stops one past the last record, where repeated calls stay false and the readers return their
    // absent values.
    if (m_at < m_plain.size())
        ++m_at;
    return m_at < m_plain.size();
}

std::string ListedRecords::text(std::string_view name) const
{
    if (m_xml)
        return m_xml->GetText(name);
    return m_at < m_plain.size() ? plainText(m_plain[m_at], name) : std::string();
}

std::string ListedRecords::numberOrText(std::string_view name) const
{
    if (m_xml)
        return m_xml->GetNumberOrText(name);
    return m_at < m_plain.size() ? plainNumberOrText(m_plain[m_at], name) : std::string("0");
}

std::string ListedRecords::dateOrText(std::string_view name) const
{
    if (m_xml)
        return m_xml->GetDateOrText(name);
    return m_at < m_plain.size() ? plainDateOrText(m_plain[m_at], name) : std::string();
}

} // namespace arkadmin
