// The readers of the file and FSET dialogs' replies, without Qt (the fuzzing tree builds them too): the rows of
// File Properties, Extents, FSET Properties, Partitions and the locked-file search, and the values Set File reads,
// each taken from a document the dialog's reader accepted. A record without an element gives nothing; a value
// that does not convert is shown as its trimmed text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arkadmin {

class TXMLData;

using PropertyRows = std::vector<std::pair<std::string, std::string>>;
using ListRows = std::vector<std::vector<std::string>>;

//! The text between the first "(" and the next ")" (to the end when there is none); empty without "(".
std::string parenthesised(std::string_view text);
//! The " Size:" value: the bytes in KB, at least 1, grouped, and " KB"; "Calc Error" when it is no number.
std::string fileSizeText(std::string_view bytes);
//! The Status cell: the text between the first "(" and the next ")", empty for "none", with "(Index Map) " before
//! it for the last extent of an index segment file (".V." or ".H." in its name) listed under segments.
std::string extentStatusText(std::string_view status, std::string_view fileName, std::string_view browserStatus);
//! The FSET's RETENTION as the dialogs show it: "FOREVER" and "DEFAULT" as they are, "N/A" when empty, a number
//! of days with " days".
std::string fsetRetentionShown(std::string_view retention);

//! The values of one record, as text, as a grouped number (the text when it is none) and as a date in the
//! workstation's form (the text when it is none): of an XML element or of a plain-text listing.
class RecordFields
{
public:
    virtual ~RecordFields() = default;
    virtual std::string text(std::string_view name) const = 0;
    virtual std::string number(std::string_view name) const = 0;
    virtual std::string date(std::string_view name) const = 0;
};

//! An element's values as the document reader gives them (the element the reader stands at).
class XMLFields : public RecordFields
{
public:
    explicit XMLFields(const TXMLData& xml) : m_xml(xml) {}
    std::string text(std::string_view name) const override;
    std::string number(std::string_view name) const override;
    std::string date(std::string_view name) const override;

private:
    const TXMLData& m_xml;
};

//! The first record of a plain-text listing (the older build's replies without "/XML"): "NAME=value" items,
//! a value with blanks in double quotes (a quote in it doubled), the record ending where the next one's first
//! item (its key, such as "FILE") begins a word again.
class PlainRecord : public RecordFields
{
public:
    PlainRecord(std::string_view listing, std::string_view key);
    //! Every record of the listing that begins with that key, in order.
    static std::vector<PlainRecord> all(std::string_view listing, std::string_view key);
    std::string text(std::string_view name) const override;
    std::string number(std::string_view name) const override;
    std::string date(std::string_view name) const override;
    bool empty() const { return m_text.empty(); }
    //! The record's whole text.
    const std::string& whole() const { return m_text; }

private:
    std::string m_text;
};

//! File Properties: the title and value rows of the first FILEINFO record (none without one). `segmentName`
//! titles the first row " Segment Name:"; `from56` adds the replication class and the retention; a descriptor of
//! 33 characters or more takes two rows.
PropertyRows filePropertyRows(TXMLData& xml, const std::string& fileName, bool segmentName, bool from56);
//! The same rows from any record's values.
PropertyRows filePropertyRows(const RecordFields& record, const std::string& fileName, bool segmentName, bool from56);

//! Extents: one row per child of the FILEINFO record that has an EXTENT_NUMBER: number, created, revision, size
//! in KB, location, status.
ListRows extentRows(TXMLData& xml, std::string_view fileName, std::string_view browserStatus);
//! The same from the older build's plain listing: the extents of its first FILE record.
ListRows plainExtentRows(std::string_view listing, std::string_view fileName, std::string_view browserStatus);

//! What Set File takes from the first FILEINFO record.
struct SetFileRead
{
    enum class Retention
    {
        NotRead, //!< absent, or before 5.6
        Default,
        Forever,
        Days,
    };
    std::string limit;
    bool archived = false;
    bool noBackup = false;
    std::optional<int> atfEntry; //!< the ATF box's entry: ATF n is entry n - 1; nothing outside 1 to 3
    std::string vtf;             //!< first letter upper case, the rest lower; empty when absent
    Retention retention = Retention::NotRead;
    int days = 0;         //!< with Days: the count (0 when it is no integer)
    std::string rplClass; //!< "<none>" for "none"
    bool readRplClass = false;
};
//! Nothing without a record. From 5.6 the retention and replication class are read.
std::optional<SetFileRead> readSetFile(TXMLData& xml, bool from56);
//! The same from any record's values.
SetFileRead readSetFile(const RecordFields& record, bool from56);

//! FSET Properties: the values of the first FSETINFO record in the order of the grid's rows (none without one).
std::vector<std::string> fsetPropertyValues(TXMLData& xml, bool from56);
//! The same from any record's values.
std::vector<std::string> fsetPropertyValues(const RecordFields& record, bool from56);

//! Partitions: volume, directory, size, general free, update free for each PARTINFO element.
ListRows partitionRows(TXMLData& xml);
//! The same from the older build's plain listing: one row per record beginning with VOLUME.
ListRows plainPartitionRows(std::string_view listing);

//! The locked-file search: file ("(deleted file)" when the lock's file is gone), FID, group, account for each
//! LOCKINFO element.
ListRows lockRows(TXMLData& xml);

} // namespace arkadmin
