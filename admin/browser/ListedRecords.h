// The records of a storage list reply as the browser's list readers walk them, whichever build asked: the
// elements of one tag in the current build's document, or, in the older build, the records of the plain listing
// that hold the list's key item (PlainListing.h). A value is read by its name in either form.
//
// No Qt. Threading: one thread at a time.
#pragma once

#include "admin/frame/PlainListing.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

class TXMLData;

class ListedRecords
{
public:
    //! The document's elements of the tag (the document is valid).
    static ListedRecords document(std::unique_ptr<TXMLData> xml, std::string_view element);
    //! The plain listing's records holding the key item.
    static ListedRecords plain(std::string_view listing, std::string_view key);

    ListedRecords(ListedRecords&&) noexcept;
    ListedRecords& operator=(ListedRecords&&) noexcept;
    ~ListedRecords();

    //! The number of records (0: none).
    int count() const { return m_count; }
    //! Stands on the first record again; false when there is none.
    bool first();
    //! Moves to the next record; false after the last.
    bool next();
    //! The current record's value: its text ("" when absent), a grouped number ("0" when absent or empty, the text
    //! when it is no number), a date in the workstation's form (the text when it is no date, "" when empty).
    std::string text(std::string_view name) const;
    std::string numberOrText(std::string_view name) const;
    std::string dateOrText(std::string_view name) const;

private:
    ListedRecords() = default;
    std::unique_ptr<TXMLData> m_xml;
    std::string m_element;
    std::vector<PlainItems> m_plain;
    size_t m_at = 0;
    int m_count = 0;
};

} // namespace arkadmin
