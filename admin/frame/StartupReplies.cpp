/*
 * Builds the two binary requests of the start-up chain and turns the replies into plain
 * structures. Binary replies are read at fixed offsets and checked against the message size, while
 * text replies are searched for quotes, keywords, separators or XML elements. The routines keep
 * nothing between calls and show nothing. What is absent from a reply mostly comes back as a
 * default, an empty value or std::nullopt, and the caller decides whether the chain may go on.
 */
#include "admin/frame/StartupReplies.h"

#include "admin/frame/Privileges.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace arkadmin {

namespace {

constexpr size_t s_qnListLevelOffset = 4;
constexpr size_t s_qnListBuildOffset = 8;
constexpr size_t s_qnListBuildLength = 20;
constexpr size_t s_qnListCountOffset = 28;
constexpr size_t s_qnListEntriesOffset = 32;
// An entry is two 32-bit numbers and the name, packed without padding: 4 + 4 + 7 = 15. The port
// list follows the same pattern with 4 + 4 + 21 = 29.
constexpr size_t s_qnListEntryLength = 15;
constexpr size_t s_qnListNameLength = 7;
constexpr size_t s_commListCountOffset = 4;
constexpr size_t s_commListEntriesOffset = 8;
constexpr size_t s_commListEntryLength = 29;
constexpr size_t s_commListNameLength = 21;

// Stores the low byte first on any host. The four bytes from offset must lie within the record,
// since nothing is checked here.
void putInt32(Bytes& record, size_t offset, int32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        record[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// The record starts zero-filled, so byte 1 and whatever the builders do not set go out as 0. The
// length must be at least 4 for the type and the form id.
Bytes requestHeader(uint8_t type, uint16_t formId, size_t length)
{
    Bytes record(length, 0);
    record[0] = type;
    record[2] = uint8_t(formId & 0xFF);
    record[3] = uint8_t(formId >> 8);
    return record;
}

// Stops at the first zero byte, at the field's length or at the end of the message, so a name that
// fills its field needs no terminator.
std::string fixedText(std::span<const uint8_t> message, size_t offset, size_t length)
{
    std::string text;
    for (size_t i = offset; i < offset + length && i < message.size() && message[i] != 0; ++i)
        text.push_back(char(message[i]));
    return text;
}

std::string trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string noneWhenEmpty(std::string text)
{
    return text.empty() ? std::string("none") : text;
}

} // namespace

Bytes buildQNListRequest(uint16_t formId)
{
    Bytes record = requestHeader(MT_QNLIST, formId, kQNListRequestLength);
    putInt32(record, 4, kClientInterfaceLevel);
    return record;
}

Bytes buildCommListRequest(uint16_t formId)
{
    return requestHeader(MT_COMMLIST, formId, kCommListRequestLength);
}

QNList readQNList(std::span<const uint8_t> message)
{
    QNList list;
    list.interfaceLevel = readInt32(message, s_qnListLevelOffset).value_or(0);
    list.minClientBuild = fixedText(message, s_qnListBuildOffset, s_qnListBuildLength);
    // The count is kept as the server sent it and may exceed entries.size(). A negative count
    // gives no entries.
    list.count = readInt32(message, s_qnListCountOffset).value_or(0);
    for (int32_t i = 0; i < list.count; ++i) {
        const size_t entry = s_qnListEntriesOffset + size_t(i) * s_qnListEntryLength;
        // Only whole entries are taken. The second one starts at 32 + 15 = 47, so it needs a
        // message of at least 62 bytes.
        if (entry + s_qnListEntryLength > message.size())
            break;
        list.entries.push_back({readInt32(message, entry).value_or(0) != 0, readInt32(message, entry + 4).value_or(0),
                                fixedText(message, entry + 8, s_qnListNameLength)});
    }
    return list;
}

// The pointer leads into the list and is valid only while that list lives unchanged. Blanks are
// trimmed from the listed names but not from qnName.
const QNListEntry* findQNEntry(const QNList& list, std::string_view qnName)
{
    const std::string wanted = upper(std::string(qnName));
    for (const QNListEntry& entry : list.entries)
        if (upper(trimmed(entry.name)) == wanted)
            return &entry;
    return nullptr;
}

std::vector<CommListEntry> readCommList(std::span<const uint8_t> message)
{
    std::vector<CommListEntry> entries;
    const int32_t count = readInt32(message, s_commListCountOffset).value_or(0);
    for (int32_t i = 0; i < count; ++i) {
        const size_t entry = s_commListEntriesOffset + size_t(i) * s_commListEntryLength;
        if (entry + s_commListEntryLength > message.size())
            break;
        entries.push_back({readInt32(message, entry).value_or(0), readInt32(message, entry + 4).value_or(0),
                           fixedText(message, entry + 8, s_commListNameLength)});
    }
    return entries;
}

// For X = "5.6.1" the text three characters after the "=" runs up to the last quote, which gives
// 5, 6 and 1; "5.6" leaves the patch at "0". A reply without "=" is kept whole as the release, so
// a refusal text reaches StartupSequence::releaseGate, which looks for it there.
ReleaseParts parseQNRelease(std::string_view reply)
{
    std::string text(reply);
    if (const size_t equals = text.find('='); equals != std::string::npos) {
        // substr throws when its start lies beyond the end, so a reply that breaks off right after
        // the "=" gives an empty release instead.
        text = equals + 3 <= text.size() ? text.substr(equals + 3) : std::string();
        if (const size_t quote = text.rfind('"'); quote != std::string::npos)
            text.erase(quote);
    }
    ReleaseParts parts;
    parts.release = text;
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        // Without a dot there is no major part: it is emptied rather than left at "0", and the
        // whole text becomes the minor part.
        parts.major.clear();
        parts.minor = text;
        return parts;
    }
    parts.major = text.substr(0, dot);
    const std::string rest = text.substr(dot + 1);
    if (const size_t second = rest.find('.'); second != std::string::npos) {
        parts.minor = rest.substr(0, second);
        parts.patch = rest.substr(second + 1);
    } else {
        parts.minor = rest;
    }
    return parts;
}

// An empty result differs from std::nullopt: the reply had quotes but no release between them.
// CheckQDRelease treats the two differently.
std::optional<std::string> qdReleaseText(std::string_view reply)
{
    const size_t quote = reply.find('"');
    if (quote == std::string_view::npos)
        return std::nullopt;
    std::string text(reply.substr(quote));
    std::erase(text, '"');
    return trimmed(text);
}

ReleaseParts splitQDRelease(std::string_view release)
{
    ReleaseParts parts;
    parts.release = std::string(release);
    const size_t dot = release.find('.');
    // Without a dot the three parts keep their "0" defaults and only the release text is set.
    if (dot == std::string_view::npos)
        return parts;
    parts.major = std::string(release.substr(0, dot));
    parts.minor = std::string(release.substr(dot + 1, 1));
    parts.patch = dot + 2 <= release.size() ? std::string(release.substr(dot + 2)) : std::string();
    // "2.4.17": the patch is the part after the second dot, not the dot with it.
    if (!parts.patch.empty() && parts.patch.front() == '.')
        parts.patch.erase(0, 1);
    return parts;
}

std::vector<std::string> parseRplList(std::string_view reply)
{
    std::vector<std::string> classes{"<none>"};
    const std::string text = std::string(reply) + "\\";
    if (text == "APICMDEND\\")
        return classes;
    size_t start = 0;
    for (size_t end = text.find('\\'); end != std::string::npos; start = end + 1, end = text.find('\\', start)) {
        const std::string_view piece = std::string_view(text).substr(start, end - start);
        if (!piece.empty() && piece.front() == '#')
            continue;
        const size_t colon = piece.find(':');
        classes.push_back(colon == std::string_view::npos ? std::string() : upper(std::string(piece.substr(0, colon))));
    }
    return classes;
}

// There are two kinds of failure. A reply that is no document sets parseError; a document without
// USERINFO leaves it untouched, so the caller can tell them apart.
std::optional<UserInfo> parseUserInfo(std::string_view reply, std::string& parseError)
{
    TXMLData xml(reply);
    if (!xml.Valid()) {
        parseError = xml.ErrorText();
        return std::nullopt;
    }
    if (xml.OpenList("USERINFO") <= 0 || !xml.AtElement())
        return std::nullopt;
    UserInfo info;
    info.uid = xml.GetText("UID");
    info.group = noneWhenEmpty(xml.GetText("GROUP"));
    info.fset = noneWhenEmpty(xml.GetText("FSET"));
    info.vset = noneWhenEmpty(xml.GetText("VSET"));
    const std::string privileges = xml.GetText("PRIVILEGE");
    if (const size_t open = privileges.find('('); open != std::string::npos) {
        const size_t close = privileges.find(')', open + 1);
        // The list lies between the parentheses: in "X(AB)" they are at 1 and 4, so 4 - 1 - 1 = 2
        // characters are passed on. Without a ")" the rest of the text is taken, and without a "("
        // privs stays 0.
        info.privs =
            ParsePrivileges(std::string_view(privileges)
                                .substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }
    return info;
}

// This reader cannot report failure. A reply without the keywords still yields a UserInfo, with
// privs at 0 when no privilege list is found.
UserInfo parsePlainUserInfo(std::string_view reply)
{
    UserInfo info;
    info.uid = GenFuncs::GetKeywordValue("UID", reply);
    info.group = noneWhenEmpty(GenFuncs::GetKeywordValue("GROUP", reply));
    info.fset = noneWhenEmpty(GenFuncs::GetKeywordValue("FSET", reply));
    info.vset = noneWhenEmpty(GenFuncs::GetKeywordValue("VSET", reply));
    const size_t keyword = reply.find("PRIVILEGE=");
    if (keyword == std::string_view::npos)
        return info;
    const size_t open = reply.find('(', keyword);
    if (open == std::string_view::npos)
        return info;
    const size_t close = reply.find(')', open + 1);
    info.privs = ParsePrivileges(
        reply.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
    return info;
}

std::string loginTimeText(int year, int month, int day, int hour, int minute)
{
    // Hour 0 becomes 12am, 12 becomes 12pm and 13 becomes 01pm.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d  %02d:%02d%s", month, day, year, hour12, minute,
                  hour < 12 ? "am" : "pm");
    return text;
}

} // namespace arkadmin
