/*
 * Turns server replies into rows and values ready for display, from either XML or the older plain
 * listing. RecordFields hides the difference: XMLFields reads the element the XML reader stands
 * at, PlainRecord searches its own copy of one record's text, and the shared row builders work on
 * either. The TXMLData overloads first open the list and check that an element is there, then hand
 * over to those builders. The XML reader is moved as it is read, so its position is state shared
 * between a loop and its XMLFields.
 */
#include "admin/storage/FileDialogReaders.h"

#include "admin/frame/PlainListing.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/XMLData.h"

#include <algorithm>
#include <cctype>

namespace arkadmin {

namespace {

constexpr size_t kDescriptorSplit = 33;
constexpr const char* kNoClass = "<none>";

std::optional<int> integerOf(const std::string& text)
{
    const std::optional<int64_t> value = wholeNumber(text);
    // The range is checked before narrowing: 2147483648 gives nothing instead of a wrapped
    // negative number.
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return std::nullopt;
    return int(*value);
}

std::string capitalised(std::string text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        // The cast matters: toupper and tolower are undefined for a negative char, which a byte
        // above 127 can be.
        const auto c = static_cast<unsigned char>(text[at]);
        text[at] = char(at == 0 ? std::toupper(c) : std::tolower(c));
    }
    return text;
}

//! Where an item of that name begins a word of the text (at its start, or after a blank or the line end's "\").
size_t itemAt(std::string_view text, std::string_view name, size_t from = 0)
{
    const std::string item = std::string(name) + "=";
    // The character before the hit decides: a search for SIZE passes over "EXTENT_SIZE=5", where
    // an underscore precedes it, and goes on one character later.
    for (size_t at = text.find(item, from); at != std::string_view::npos; at = text.find(item, at + 1)) {
        if (at == 0 || text[at - 1] == ' ' || text[at - 1] == '\\' || text[at - 1] == '\n' || text[at - 1] == '\r')
            return at;
    }
    return std::string_view::npos;
}

} // namespace

// These three read whatever element the reader stands at when they are called, so after Next the
// same object would give the next element's values. The reader must outlive the object.
std::string XMLFields::text(std::string_view name) const
{
    return m_xml.GetText(name);
}

std::string XMLFields::number(std::string_view name) const
{
    return m_xml.GetNumberOrText(name);
}

std::string XMLFields::date(std::string_view name) const
{
    return m_xml.GetDateOrText(name);
}

PlainRecord::PlainRecord(std::string_view listing, std::string_view key)
{
    const size_t start = itemAt(listing, key);
    if (start == std::string_view::npos)
        return;
    // The search resumes one character on, or it would find the same key again. With key FILE,
    // "FILE=A SIZE=1 FILE=B SIZE=2" gives "FILE=A SIZE=1 "; without the key the record stays empty
    // and its texts are empty too.
    const size_t next = itemAt(listing, key, start + 1);
    m_text = std::string(listing.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
}

std::vector<PlainRecord> PlainRecord::all(std::string_view listing, std::string_view key)
{
    std::vector<PlainRecord> records;
    // Each pass hands over the rest of the listing from a key onwards, so the constructor finds
    // that key at position 0 and cuts at the following one.
    for (size_t at = itemAt(listing, key); at != std::string_view::npos; at = itemAt(listing, key, at + 1))
        records.emplace_back(listing.substr(at), key);
    return records;
}

std::string PlainRecord::text(std::string_view name) const
{
    const size_t at = itemAt(m_text, name);
    if (at == std::string::npos)
        return {};
    // Skips the name and its "=". An absent item and one with an empty value both come out as an
    // empty text.
    size_t from = at + name.size() + 1;
    std::string value;
    if (from < m_text.size() && m_text[from] == '"') {
        for (++from; from < m_text.size(); ++from) {
            if (m_text[from] == '"') {
                // A doubled quote stands for one quote and does not end the value: "A ""B"" C" is
                // read as A "B" C. If the closing quote is missing, the value runs to the end of
                // the record.
                if (from + 1 < m_text.size() && m_text[from + 1] == '"') {
                    value += '"';
                    ++from;
                    continue;
                }
                break;
            }
            value += m_text[from];
        }
        return value;
    }
    // An unquoted value ends at a blank, a line end or the "\" that marks a continued line.
    const size_t end = m_text.find_first_of(" \\\r\n", from);
    return m_text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string PlainRecord::number(std::string_view name) const
{
    std::string value = text(name);
    // An absent number counts as zero, so a row with a unit shows "0 bytes" or "0 KB" and not a
    // bare unit.
    if (value.empty())
        return "0";
    try {
        // The unit is cut off because the callers add their own: "120KB" is grouped as "120". If
        // the conversion throws, the full text is returned with its unit.
        if (const size_t unit = value.find("KB"); unit != std::string::npos)
            return GenFuncs::groupedNumberText(value.substr(0, unit));
        return GenFuncs::groupedNumberText(value);
    } catch (const ConversionError&) {
        return value;
    }
}

std::string PlainRecord::date(std::string_view name) const
{
    return dateOrText(text(name));
}

std::string parenthesised(std::string_view text)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return {};
    // The first ")" after the "(" ends the text, so nesting is not followed: "(A(B)C)" gives
    // "A(B".
    const size_t close = text.find(')', open + 1);
    return std::string(
        text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

std::string fileSizeText(std::string_view bytes)
{
    const std::optional<int64_t> value = wholeNumber(bytes);
    if (!value)
        return "Calc Error";
    return extentSizeCell(*value).text + " KB";
}

std::string extentStatusText(std::string_view status, std::string_view fileName, std::string_view browserStatus)
{
    std::string text = parenthesised(status);
    if (text == "none")
        text.clear();
    const bool indexFile =
        fileName.find(".V.") != std::string_view::npos || fileName.find(".H.") != std::string_view::npos;
    // All three conditions are needed, and the comparisons are case-sensitive. Example: status "1
    // (LAST)" of file "A.V.1", with "segment" in the browser's status, gives "(Index Map) LAST".
    if (browserStatus.find("segment") != std::string_view::npos && text.find("LAST") != std::string::npos && indexFile)
        text = "(Index Map) " + text;
    return text;
}

std::string fsetRetentionShown(std::string_view retention)
{
    if (retention.empty())
        return "N/A";
    if (retention == "FOREVER" || retention == "DEFAULT")
        return std::string(retention);
    // "30" becomes "30 days" and "0" becomes "0 days"; readSetFile, by contrast, treats a file's
    // "0" as the default.
    return std::string(retention) + " days";
}

PropertyRows filePropertyRows(TXMLData& xml, const std::string& fileName, bool segmentName, bool from56)
{
    // An empty result means there was no record, since a record always yields rows. AtElement is
    // asked as well as the count, so that no field is read without an element.
    if (xml.OpenList("FILEINFO") <= 0 || !xml.AtElement())
        return {};
    return filePropertyRows(XMLFields(xml), fileName, segmentName, from56);
}

PropertyRows filePropertyRows(const RecordFields& record, const std::string& fileName, bool segmentName, bool from56)
{
    const auto number = [&record](std::string_view name, std::string_view unit = {}) {
        return record.number(name) + std::string(unit);
    };
    const auto date = [&record](std::string_view name) { return record.date(name); };
    const auto text = [&record](std::string_view name) { return record.text(name); };
    const std::string retention = text("RETENTION");
    const std::string descriptor = parenthesised(text("DESCRIPTOR"));
    // The order here is the order of display. Later rows are appended, which puts the two
    // version-dependent ones between " Rec header:" and " Revision:".
    PropertyRows rows = {
        {segmentName ? " Segment Name:" : " File Name:", fileName},
        {" Accesses:", number("ACCESSES")},
        {" ATF:", text("ATF")},
        {" Attributes:", text("ATTRIBUTES")},
        {" Backup:", date("BACKUP")},
        {" Created:", date("DATE")},
        {" Descriptors:", descriptor},
        {" Directory rec #:", number("DIRECT_REC")},
        {" EDC:", text("EDC")},
        {" Extent count:", number("EXTENT_COUNT")},
        {" File ID:", text("FID")},
        {" File system:", text("FILE_SYSTEM")},
        {" Frame header:", number("FRAME_HDR", " bytes")},
        {" Frame size:", number("FRAME_SIZE", " bytes")},
        {" Frame version:", text("FRAME_VER")},
        {" FSET:", text("FSET")},
        {" Host type:", text("HOST_TYPE")},
        {" Host unit:", text("HOST_UNIT") + " bits"},
        {" Last access:", date("LASTACCESS")},
        {" Last dir mod:", date("MODIFIED_DIR")},
        {" Last file mod:", date("MODIFIED_FILE")},
        {" Limit:", number("LIMIT")},
        {" Max length:", number("MAX_LENGTH", " KB")},
        {" Organization:", text("ORGANIZATION")},
        {" Protection:", text("PROTECTION")},
        {" Rec count:", number("RECORD_COUNT")},
        {" Rec header:", number("RECORD_HDR", " bytes")},
    };
    if (from56) {
        rows.emplace_back(" Replication cls:", text("RPL_CLASS"));
        rows.emplace_back(" Retention:", retention.empty() || retention == "FOREVER" ? retention : retention + " days");
    }
    rows.emplace_back(" Revision:", text("REVISION"));
    rows.emplace_back(" Size:", fileSizeText(text("SIZE")));
    rows.emplace_back(" Status:", text("STATUS"));
    rows.emplace_back(" VSET:", text("VSET"));
    rows.emplace_back(" VTF:", text("VTF"));
    // Done after the last append, because growing the vector would invalidate the iterator; for
    // the same reason the first half is written before the insert. A descriptor of 40 characters
    // gives a row of 32 and "-", then an untitled row with the other 8. The search cannot fail, as
    // the row is in the initial list.
    if (descriptor.size() >= kDescriptorSplit) {
        const auto at =
            std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.first == " Descriptors:"; });
        at->second = descriptor.substr(0, 32) + "-";
        rows.insert(at + 1, {std::string(), descriptor.substr(32)});
    }
    return rows;
}

namespace {

//! An extent's row; nothing without an EXTENT_NUMBER (not an extent).
void addExtentRow(ListRows& rows, const RecordFields& extent, std::string_view fileName, std::string_view browserStatus)
{
    const std::string number = extent.text("EXTENT_NUMBER");
    if (number.empty())
        return;
    const std::string size = extent.text("EXTENT_SIZE");
    const std::optional<int64_t> bytes = wholeNumber(size);
    // The cells follow the column order of the extents list. The size has three outcomes: empty
    // stays empty, a whole number of bytes becomes KB, and other text is shown unchanged.
    rows.push_back({number, extent.date("EXTENT_DATE"), extent.text("EXTENT_REVISION"),
                    size.empty() ? std::string()
                    : bytes      ? extentSizeCell(*bytes).text
                                 : size,
                    withoutQuotes(extent.text("EXTENT_LOCATION")),
                    extentStatusText(extent.text("EXTENT_STATUS"), fileName, browserStatus)});
}

} // namespace

ListRows extentRows(TXMLData& xml, std::string_view fileName, std::string_view browserStatus)
{
    ListRows rows;
    // OpenChildren moves the reader from the file's element to its children, so the loop below
    // walks extents and not files. It tests at the end because the reader already stands at the
    // first child.
    if (xml.OpenList("FILEINFO") <= 0 || !xml.AtElement() || !xml.OpenChildren())
        return rows;
    do {
        addExtentRow(rows, XMLFields(xml), fileName, browserStatus);
    } while (xml.Next());
    return rows;
}

ListRows plainExtentRows(std::string_view listing, std::string_view fileName, std::string_view browserStatus)
{
    ListRows rows;
    // The first file's record is cut out before extents are sought, which keeps the extents of a
    // second file out of the rows. Without a FILE item the text is empty and no rows result.
    const PlainRecord file(listing, "FILE");
    for (const PlainRecord& extent : PlainRecord::all(file.whole(), "EXTENT_NUMBER"))
        addExtentRow(rows, extent, fileName, browserStatus);
    return rows;
}

std::optional<SetFileRead> readSetFile(TXMLData& xml, bool from56)
{
    if (xml.OpenList("FILEINFO") <= 0 || !xml.AtElement())
        return std::nullopt;
    return readSetFile(XMLFields(xml), from56);
}

SetFileRead readSetFile(const RecordFields& record, bool from56)
{
    SetFileRead read;
    read.limit = record.text("LIMIT");
    const std::string descriptor = record.text("DESCRIPTOR");
    // The flags are looked for anywhere in the raw descriptor, not just between its parentheses.
    read.archived = descriptor.find("ARCHIVED") != std::string::npos;
    read.noBackup = descriptor.find("NOBACKUP") != std::string::npos;
    // ATF n is entry n - 1, as the command numbers them; another value leaves the box as it is.
    if (const std::optional<int> atf = integerOf(record.text("ATF")); atf && *atf >= 1 && *atf <= 3)
        read.atfEntry = *atf - 1;
    read.vtf = capitalised(record.text("VTF"));
    // Before 5.6 the result leaves with retention NotRead and readRplClass false, which lets the
    // caller tell a value that was not read from an empty one.
    if (!from56)
        return read;
    const std::string retention = record.text("RETENTION");
    if (retention == "FOREVER") {
        read.retention = SetFileRead::Retention::Forever;
    } else if (retention == "DEFAULT" || retention == "0") {
        // A file without a retention of its own is listed with 0 days: that is the default, not a count.
        read.retention = SetFileRead::Retention::Default;
    } else if (!retention.empty()) {
        read.retention = SetFileRead::Retention::Days;
        // "30" gives 30 days; a text that is no integer, or one outside the int range, still
        // counts as Days but with 0.
        read.days = integerOf(retention).value_or(0);
    }
    const std::string rplClass = record.text("RPL_CLASS");
    // Only the exact lower-case "none" is replaced; an absent class stays empty although
    // readRplClass is set.
    read.rplClass = rplClass == "none" ? std::string(kNoClass) : rplClass;
    read.readRplClass = true;
    return read;
}

std::vector<std::string> fsetPropertyValues(TXMLData& xml, bool from56)
{
    if (xml.OpenList("FSETINFO") <= 0 || !xml.AtElement())
        return {};
    return fsetPropertyValues(XMLFields(xml), from56);
}

std::vector<std::string> fsetPropertyValues(const RecordFields& record, bool from56)
{
    const auto kb = [&record](std::string_view name) { return record.number(name) + " KB"; };
    // The values carry no titles, so position alone gives them meaning: 13 values before 5.6 and
    // 15 from then on, the extra two after MODIFIED. The grid's titles must be chosen by the same
    // from56.
    std::vector<std::string> values = {
        record.text("FSET"), record.date("CREATED"), record.text("DIRECTORY"), kb("GENERAL_ALLOCATED"),
        kb("GENERAL_FREE"),  record.number("LIMIT"), record.date("MODIFIED"),
    };
    if (from56) {
        values.push_back(record.text("RPL_CLASS"));
        values.push_back(fsetRetentionShown(record.text("RETENTION")));
    }
    // The loop takes each value by copy because elements of an initializer list are const and
    // could not be moved from directly.
    for (std::string value : {kb("SIZE"), record.text("STATE"), kb("UPDATE_ALLOCATED"), kb("UPDATE_FREE"),
                              record.text("UPDATE_PERCENT") + "%", record.text("VSET")})
        values.push_back(std::move(value));
    return values;
}

namespace {

std::vector<std::string> partitionRow(const RecordFields& record)
{
    // Both reply forms come through here, so a change in column order reaches the XML and the
    // plain listing alike.
    return {withoutQuotes(record.text("VOLUME")), record.text("DIRECTORY"), record.number("SIZE"),
            record.number("GENERAL_FREE"), record.number("UPDATE_FREE")};
}

} // namespace

ListRows partitionRows(TXMLData& xml)
{
    ListRows rows;
    if (xml.OpenList("PARTINFO") <= 0 || !xml.AtElement())
        return rows;
    // The first element is already current after OpenList, so Next is called only once a row has
    // been taken; calling it earlier would lose the first partition.
    do {
        rows.push_back(partitionRow(XMLFields(xml)));
    } while (xml.Next());
    return rows;
}

ListRows plainPartitionRows(std::string_view listing)
{
    ListRows rows;
    // VOLUME has to be the first item of each partition: items before it would fall into the
    // preceding record, or be dropped ahead of the first one.
    for (const PlainRecord& partition : PlainRecord::all(listing, "VOLUME"))
        rows.push_back(partitionRow(partition));
    return rows;
}

ListRows lockRows(TXMLData& xml)
{
    ListRows rows;
    if (xml.OpenList("LOCKINFO") <= 0 || !xml.AtElement())
        return rows;
    do {
        const std::string file = xml.GetText("FILE");
        // Only the file cell gets a substitute text; the FID, group and account of such a lock are
        // still listed, each empty if the reply gives none.
        rows.push_back({file.empty() ? std::string("(deleted file)") : file, xml.GetText("FID"), xml.GetText("GROUP"),
                        xml.GetText("ACCOUNT_ID")});
    } while (xml.Next());
    return rows;
}

} // namespace arkadmin
