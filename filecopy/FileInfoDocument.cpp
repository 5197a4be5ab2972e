/*
 * Turns the fixed-width record of one file query into a single XML string. Texts are cut out of
 * the record by offset and width, numbers come from the attribute array by index, and both end up
 * in the same element writer, which escapes them. The order of the elements is the order of the
 * calls in fileInfoDocument.
 */
#include "filecopy/FileInfoDocument.h"

#include "qn/Lqn.h"

#include <cstring>

namespace eoxfer {

namespace {

//! The NUL-terminated text of a fixed field.
std::string_view field(const char* record, size_t offset, size_t size)
{
    const char* start = record + offset;
    return std::string_view(start, strnlen(start, size));
}

// Only the text is escaped; the name is written as it stands and must already be a valid tag name.
void element(std::string& out, const char* name, std::string_view text)
{
    out += '<';
    out += name;
    out += '>';
    out += xmlEscaped(text);
    out += "</";
    out += name;
    out += '>';
}

void element(std::string& out, const char* name, int64_t value)
{
    element(out, name, std::to_string(value));
}

} // namespace

// Each character is looked at once and written to a separate string, so the ampersand of an entity
// just added is not escaped a second time.
std::string xmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string fileInfoDocument(const char* entryText, const char* setNames, const int32_t* a)
{
    std::string out = "<FILEINFO>";
    element(out, "FILE", field(entryText, LQNFI_NAME_OFFSET, 57));
    element(out, "GROUP", field(entryText, LQNFI_GROUP_OFFSET, 9));
    element(out, "VSET", field(setNames, 0, 9));
    element(out, "FSET", field(setNames, 9, 9));
    element(out, "VOL", field(entryText, LQNFI_LOCATION_OFFSET, 25));
    element(out, "CREATED", field(entryText, LQNFI_DATE_OFFSET, 21));
    element(out, "ACCESSED", field(entryText, LQNFI_LASTACCESS_OFFSET, 21));
    element(out, "MODIFIED", field(entryText, LQNFI_MODIFIED_OFFSET, 21));
    element(out, "BACKUP", field(entryText, LQNFI_BACKUP_OFFSET, 21));
    // The array must hold at least 25 values, as the highest index read is 24. Indexes not used
    // here are left out of the document.
    element(out, "MAXREC", a[0]);
    element(out, "SIZE", a[1]);
    element(out, "VERS", a[2]);
    element(out, "TYPE", a[3]);
    element(out, "ATTR", a[4]);
    element(out, "VTF", a[5]);
    element(out, "ATF", a[6]);
    // Three flags are packed into one number with weights 1, 2 and 4: values 1, 0 and 1 give 5.
    // Widening before the multiplication keeps large inputs from overflowing 32 bits.
    element(out, "PROTECTION", int64_t(a[7]) + 2 * int64_t(a[8]) + 4 * int64_t(a[9]));
    element(out, "ACCESSES", a[10]);
    element(out, "LIMIT", a[11]);
    element(out, "ORG", a[14]);
    element(out, "STDIS", a[17]);
    element(out, "STNEW", a[19]);
    element(out, "LEVEL", a[20]);
    element(out, "REV", a[21]);
    element(out, "COUNT", a[22]);
    element(out, "KEYED", a[24]);
    out += "</FILEINFO>";
    return out;
}

} // namespace eoxfer
