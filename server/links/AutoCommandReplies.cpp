/*
 * Turns the lines of command replies into values, XML documents and byte records for the client
 * sessions. A device line is cut into four fields and leaves as escaped elements; a monitor line
 * is sorted by its beginning into one of four strings, which are joined at the end. The identity
 * readers take one line each and answer a fallback when it lacks what they look for. Across calls
 * only the two document builders keep state, so their lines must be added in reply order before
 * finish is called.
 */
#include "server/links/AutoCommandReplies.h"

#include "server/core/AdminRecords.h"
#include "server/core/ConsoleProtocol.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace hgserver {

namespace {

constexpr std::string_view DeviceHeader1 = "<?xml version=\"1.0\" ?><MONITOR  doctype=\"dev\" datetime=\"";
constexpr std::string_view DeviceHeader3 = "\" xmlns=\"x-schema:HGSschema.xml\">";
constexpr std::string_view MonitorEnd = "</MONITOR>";

//! Cuts tokens from a line in turn, each up to one delimiter character, as the device lines are read.
class TokenCutter
{
public:
    explicit TokenCutter(std::string_view line) : m_line(line) {}

    //! The next token; none when it would begin at the end of the line.
    std::optional<std::string_view> next(char delimiter)
    {
        // Leading delimiters are skipped, so a run of blanks between two fields counts as one and
        // no token is empty.
        while (m_position < m_line.size() && m_line[m_position] == delimiter)
            ++m_position;
        if (m_position >= m_line.size())
            return std::nullopt;
        // Without a further delimiter find gives npos, which min turns into the line's end: the
        // last token is all that is left.
        const size_t end = std::min(m_line.find(delimiter, m_position), m_line.size());
        const std::string_view token = m_line.substr(m_position, end - m_position);
        m_position = end < m_line.size() ? end + 1 : end;
        return token;
    }

private:
    std::string_view m_line;
    size_t m_position = 0;
};

//! The text that starts skip characters after keyword up to the next ')'; empty when either is missing.
std::string parenthesised(std::string_view rest, std::string_view keyword, size_t skip)
{
    const size_t at = rest.find(keyword);
    // A start exactly at the end of the text passes this test; the search for ')' then finds
    // nothing and the result is empty.
    if (at == std::string_view::npos || at + skip > rest.size())
        return {};
    // skip counts from the keyword's first character and so covers the keyword and its opening
    // parenthesis. For "MODE=(AUTO)" with skip 6, start is 6 and close is 10, which gives "AUTO".
    const size_t start = at + skip;
    const size_t close = rest.find(')', start);
    if (close == std::string_view::npos)
        return {};
    return std::string(rest.substr(start, close - start));
}

// Only the value is escaped; the tag goes in as it stands and must be a valid element name.
std::string element(std::string_view tag, std::string_view value)
{
    return "<" + std::string(tag) + ">" + escapeXml(value) + "</" + std::string(tag) + ">";
}

} // namespace

std::optional<DeviceStatus> parseDeviceLine(std::string_view line)
{
    if (line.empty() || line.front() != 'D')
        return std::nullopt;
    TokenCutter cutter(line);
    // The keyword before '=' is cut off and dropped without a look at its spelling; the fields are
    // told apart by their order alone.
    if (!cutter.next('='))
        return std::nullopt;
    DeviceStatus device;
    device.id = std::string(cutter.next(' ').value_or(""));
    // "DEVICE=TAPE1" ends here: the id has used up the line, no token is left, and the line gives
    // no device.
    if (!cutter.next('='))
        return std::nullopt;
    device.status = std::string(cutter.next(' ').value_or(""));
    // Mode and media stay together in one piece, up to a '?' or the line's end, and are searched
    // for by keyword. They may therefore come in either order, and a missing one stays empty.
    const std::string_view rest = cutter.next('?').value_or("");
    if (!rest.empty()) {
        device.mode = parenthesised(rest, "MODE=", 6);
        device.media = parenthesised(rest, "MEDIA=", 7);
    }
    return device;
}

std::string documentTime(const std::tm& local)
{
    char text[32];
    // std::tm counts months from 0 and years from 1900, so tm_mon 0 prints as 01 and tm_year 124
    // as 24.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string escapeXml(std::string_view text)
{
    // Each character of the source is looked at once, so the '&' of an inserted entity is not
    // escaped again. Text that already holds "&lt;" becomes "&amp;lt;".
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void DeviceStatusDocument::addLine(std::string_view line)
{
    // Any line starts the document, even one that names no device. A reply of such lines alone
    // gives a header and an end tag with nothing between them.
    if (m_first) {
        m_text = std::string(DeviceHeader1) + m_stamp + std::string(DeviceHeader3);
        m_first = false;
    }
    const auto device = parseDeviceLine(line);
    if (!device)
        return;
    m_text += "<HGSDEV>" + element("DEVID", device->id) + element("DEVSTAT", device->status) +
              element("DEVMODE", device->mode) + element("DEVMEDIA", device->media) + "</HGSDEV>";
}

std::string DeviceStatusDocument::finish() &&
{
    // A reply without a line is no document: an end tag alone would read as a document of another release at the
    // plug-in, which then closes; pushed as nothing, it becomes the "unavailable" text the monitor gets too.
    if (m_first)
        return {};
    return std::move(m_text) + std::string(MonitorEnd);
}

void MonitorDocument::addLine(std::string_view line)
{
    // Lines are sorted by their first characters only, and body lines are appended with no line
    // break between them.
    if (line.starts_with("<?xml version="))
        m_declaration = line;
    else if (line.starts_with("<MONITOR "))
        m_startTag = line;
    else if (line.starts_with(MonitorEnd))
        m_endTag = line;
    else
        m_body += line;
}

std::string MonitorDocument::finish() const
{
    return m_declaration + m_startTag + m_body + m_endTag;
}

int16_t releaseOfReply(std::string_view line)
{
    if (line.empty())
        return 0;
    const size_t quote = line.find('"');
    if (quote == std::string_view::npos)
        return 5;
    const std::string_view after = line.substr(quote + 1);
    const size_t dot = after.find('.');
    if (dot == std::string_view::npos)
        return 0;
    // The text between the quote and the dot must be a number as a whole and fit 16 bits. A quoted
    // "6.1" gives 6, while "V6.1" and an overflowing number give 0.
    int16_t release = 0;
    const auto [end, error] = std::from_chars(after.data(), after.data() + dot, release);
    if (error != std::errc() || end != after.data() + dot)
        return 0;
    return release;
}

std::string siteIdOfReply(std::string_view line)
{
    if (line.empty())
        return {};
    const size_t first = line.find('"');
    if (first == std::string_view::npos)
        return std::string(SiteIdNotSpecified);
    const size_t second = line.find('"', first + 1);
    if (second == std::string_view::npos)
        return {};
    // Both quotes are left out: in site "AB12" they stand at 5 and 10, so 4 characters are taken
    // from 6.
    return std::string(line.substr(first + 1, second - first - 1));
}

std::string contactOfReply(std::string_view thirdLine)
{
    if (thirdLine.empty() || thirdLine.front() == '%')
        return std::string(ContactUnavailable);
    return std::string(thirdLine);
}

std::string hostNameOfReply(std::string_view line, std::string_view dnsName)
{
    if (line.empty() || line.front() == '%')
        return std::string(dnsName);
    return std::string(line);
}

DatabaseLine classifyDatabaseLine(std::string_view line)
{
    if (line.empty())
        return DatabaseLine::Empty;
    // Length is tested before the heading text, so a heading of more than 32 characters is classed
    // as TooLong.
    if (line.size() > MaxDatabaseNameLength)
        return DatabaseLine::TooLong;
    std::string upper(line);
    // Only a copy is folded to upper case, for the heading test. The unsigned char parameter
    // matters: toupper is undefined for negative values other than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("*.DBS:") != std::string::npos ? DatabaseLine::Heading : DatabaseLine::Name;
}

std::string downTimeText(int64_t seconds)
{
    return durationText(seconds);
}

std::vector<std::byte> buildPushRecord(uint8_t kind, std::string_view text)
{
    // "abc" gives 5 + 3 + 1 = 9 bytes; an empty text gives the 50 characters of UnavailableText in
    // 5 + 50 + 1 + 1 = 57.
    const bool unavailable = text.empty();
    const std::string_view body = unavailable ? UnavailableText : text;
    // Header (4), kind (1), the text, its NUL; the unavailable record keeps one more zero byte.
    std::vector<std::byte> record(5 + body.size() + 1 + (unavailable ? 1 : 0), std::byte{0});
    // Bytes 1 to 3 and the closing NUL are not written here; they rely on the vector being filled
    // with zeros.
    record[0] = std::byte{MT_PUSH};
    record[4] = std::byte{kind};
    std::memcpy(record.data() + 5, body.data(), body.size());
    return record;
}

} // namespace hgserver
