/*
 * Turns the texts of a list view into a CSV or XML file. writeListExport compares the format text,
 * builds the whole content in memory and hands it to writeFile under the name from exportFilePath.
 * The CSV path goes through csvLine for the captions and each item; the XML path goes through
 * xmlDocument, which names elements with xmlElementName and escapes values with xmlText. Nothing
 * is opened before the content is complete, and an unknown format touches no file.
 */
#include "admin/frame/ListExport.h"

#include "admin/frame/CodeTables.h"
#include "admin/frame/TextRoutines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace arkadmin::GenFuncs {

namespace {

// CSV lines end as the spreadsheets that read them expect.
constexpr std::string_view s_lineEnd = "\r\n";

// Binary mode keeps the "\r\n" line ends as they are on platforms that translate "\n". An existing
// file is emptied as soon as it is opened, so a failed write does not leave the old content.
platform::Result<bool> writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return platform::Error::fromErrno(errno, "cannot create " + path.string());
    file << content;
    // Closed before the test, because buffered text may reach the disk only now and a full disk
    // would otherwise go unnoticed.
    file.close();
    if (!file)
        return platform::Error::fromErrno(errno, "cannot write " + path.string());
    return true;
}

// One UTF-8 character of a text from a position: its code point and length; a byte that starts no valid sequence
// stands for itself (length 1).
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the sequence length: 0xC3 is 110 00011, so two bytes. A
    // continuation byte or an impossible lead gives 0.
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length <= 1 || at + length > text.size())
        return {lead, 1};
    // The mask drops the length bits. For the bytes C3 A9 the lead leaves 3, and 3 shifted by six
    // bits plus 0x29 gives 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return {lead, 1};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

// Four digits are the minimum, not a limit: 0xE9 gives "_x00E9_" and 0x1F600 gives "_x1F600_".
std::string escapedCodePoint(char32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "_x%04X_", static_cast<unsigned>(value));
    return text;
}

// Element text: the five entity references; a carriage return as a character reference (a reader would make it
// a line feed); the control characters XML cannot carry at all as U+FFFD.
std::string xmlText(std::string_view value)
{
    std::string text;
    // Going byte by byte is enough, since the bytes of a multi-byte UTF-8 character are 0x80 or
    // above and pass through unchanged.
    for (char c : value) {
        const auto entity = std::find_if(kXMLEntities.begin(), kXMLEntities.end(),
                                         [c](const auto& reference) { return reference.second == c; });
        if (entity != kXMLEntities.end())
            text += entity->first;
        else if (c == '\r')
            text += "&#13;";
        else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
            text += "\xEF\xBF\xBD";
        else
            text += c;
    }
    return text;
}

std::string xmlDocument(const ListViewData& list)
{
    std::vector<std::string> names;
    for (const std::string& column : list.columns)
        names.push_back(xmlElementName(column));
    std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>" + std::string(s_lineEnd) + "<" +
                          std::string(kExportXMLList) + ">" + std::string(s_lineEnd);
    for (const auto& item : list.items) {
        content += "  <" + std::string(kExportXMLRow) + ">" + std::string(s_lineEnd);
        // One element per column, as the list shows them: a missing sub-item is empty.
        for (size_t column = 0; column < names.size(); ++column) {
            const std::string value = column < item.size() ? xmlText(item[column]) : std::string();
            content += "    <" + names[column] + ">" + value + "</" + names[column] + ">" + std::string(s_lineEnd);
        }
        content += "  </" + std::string(kExportXMLRow) + ">" + std::string(s_lineEnd);
    }
    return content + "</" + std::string(kExportXMLList) + ">" + std::string(s_lineEnd);
}

} // namespace

std::string xmlElementName(std::string_view caption)
{
    caption = trimBlanks(caption);
    if (caption.empty())
        return "_";
    std::string name;
    // Advances by the length of the decoded character, so one multi-byte character gives one
    // escape.
    for (size_t at = 0; at < caption.size();) {
        const auto [value, length] = codePointAt(caption, at);
        const bool letter = (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z');
        const bool otherNameCharacter = (value >= '0' && value <= '9') || value == '-' || value == '.';
        // "_" stays, except before "x", where it could be taken for the start of an escape.
        const bool plainUnderscore = value == '_' && (at + 1 >= caption.size() || caption[at + 1] != 'x');
        // The kept characters are all ASCII, so the cast to char loses nothing. A digit, "-" or
        // "." in first place is escaped, because an XML name cannot begin with one.
        if (letter || plainUnderscore || (otherNameCharacter && at > 0))
            name += static_cast<char>(value);
        else
            name += escapedCodePoint(value);
        at += length;
    }
    return name;
}

// Looks for the dot in the file name alone, so a dot in a folder name cuts nothing.
// "disks.old.txt" with "csv" becomes "disks.old.csv".
std::filesystem::path exportFilePath(const std::filesystem::path& chosen, std::string_view extension)
{
    const std::string name = chosen.filename().string();
    const size_t dot = name.find_last_of('.');
    std::filesystem::path path = chosen;
    path.replace_filename((dot == std::string::npos ? name : name.substr(0, dot)) + "." + std::string(extension));
    return path;
}

// The field a"b is written as "a""b". Commas and line breaks need no treatment of their own inside
// the quotes.
std::string csvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += '"';
        for (char c : fields[i]) {
            line += c;
            if (c == '"')
                line += '"';
        }
        line += '"';
    }
    return line;
}

// Captions are trimmed for the CSV heading, while item texts go out as they are. CSV rows have as
// many fields as the item; XML rows follow the columns.
platform::Result<bool> writeListExport(std::string_view format, const std::filesystem::path& chosen,
                                       const ListViewData& list)
{
    if (format == kExportCSV) {
        std::vector<std::string> captions;
        for (const std::string& column : list.columns)
            captions.emplace_back(trimBlanks(column));
        std::string content = csvLine(captions) + std::string(s_lineEnd);
        for (const auto& item : list.items)
            content += csvLine(item) + std::string(s_lineEnd);
        return writeFile(exportFilePath(chosen, "csv"), content);
    }
    if (format == kExportXML)
        return writeFile(exportFilePath(chosen, "xml"), xmlDocument(list));
    return false;
}

} // namespace arkadmin::GenFuncs
