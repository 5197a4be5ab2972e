/*
 * Turns a storage manager's text listing of files into entries, keeps them compactly in memory and
 * writes an entry out as fixed-width text and number records. ListingParser is a state machine
 * whose state, m_expected, carries over from line to line; it passes an entry to its callback when
 * the next file starts or when finish() is called. EntryStore packs entries into linked blocks and
 * stores texts as differences from the entry before, so they must be read back in the order
 * stored. Its calls run start(), store() for the entries, startHandingOut(), then next() until it
 * returns nothing; release() frees whatever is left.
 */
#include "qn/FileListing.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qn {

namespace {

// ---- Dates ---------------------------------------------------------------------------------------------------------

constexpr int32_t NoDate = 0;
// The codes 0 to 2 share the int32_t with packed dates. dateText() unpacks whatever is greater
// than YearTooLarge, so that constant must stay the highest of the three.
constexpr int32_t InvalidDate = 1;
constexpr int32_t YearTooLarge = 2;
// 1983 to 2047 is 65 years, the factor used in packDate() and dateText(); change them together.
// The span is close to what fits: 31 days * 12 months * 65 years * 86400 seconds is 2,089,152,000,
// just under INT32_MAX.
constexpr int FirstYear = 1983;
constexpr int LastYear = 2047;
constexpr int EpochYear = 1970;
constexpr const char* Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Gives the number made by two decimal digits, or nothing when the text ends too early or either
// character is no digit. "07" gives 7.
std::optional<int> twoDigits(std::string_view text, size_t at)
{
    // The length is tested first, so packDate() may ask for positions beyond a short text. The
    // cast is needed because isdigit() is undefined for negative char values.
    if (at + 2 > text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1])))
        return std::nullopt;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// ---- Keywords --------------------------------------------------------------------------------------------------

// The keywords by number, in the order the storage manager writes them; empty where a number names a step (a new
// entry, the rest of a list) rather than a keyword.
constexpr std::string_view Keywords[] = {
    "",                   // 0 a new entry
    "FILE=\"",            // 1
    "GROUP=",             // 2
    "VERSION=",           // 3
    "FID=",               // 4
    "DATE=",              // 5
    "SIZE=",              // 6
    "REVISION=",          // 7
    "DIRECT_REC=",        // 8
    "LASTACCESS=",        // 9
    "MODIFIED_DIR=",      // 10
    "MODIFIED_FILE=",     // 11
    "BACKUP=",            // 12
    "LIMIT=",             // 13
    "PROTECTION=",        // 14
    "VTF=",               // 15
    "ATF=",               // 16
    "ORGANIZATION=",      // 17
    "FILE_SYSTEM=",       // 18
    "HOST_TYPE=",         // 19
    "FRAME_VER=",         // 20
    "FRAME_SIZE=",        // 21
    "FRAME_HDR=",         // 22
    "RECORD_HDR=",        // 23
    "HOST_UNIT=",         // 24
    "MAX_LENGTH=",        // 25
    "RECORD_COUNT=",      // 26
    "ATTRIBUTES=",        // 27
    "ACCESSES=",          // 28
    "EDC=",               // 29
    "STATUS=",            // 30
    "DESCRIPTOR=",        // 31
    "",                   // 32 the rest of a DESCRIPTOR= list
    "VSET=",              // 33
    "FSET=",              // 34
    "EXTENT_COUNT=",      // 35
    "EXTENT_NUMBER=",     // 36
    "EXTENT_SID=",        // 37
    "EXTENT_DATE=",       // 38
    "EXTENT_WRITTEN=",    // 39
    "EXTENT_REVISION=",   // 40
    "EXTENT_SIZE=",       // 41
    "EXTENT_LOCATION=",   // 42
    "EXTENT_LEVEL=",      // 43
    "EXTENT_STATUS=",     // 44
    "",                   // 45 the rest of an EXTENT_STATUS= list
    "EXTENT_MF=",         // 46
    "EXTENTS_DISPLAYED=", // 47
};
// These numbers are indexes into Keywords and also states of the parser: m_expected holds the
// keyword that should come next. The two list numbers directly follow their keyword, which
// parseAt() relies on when it subtracts 1 to get the keyword back.
constexpr int KeywordFile = 1;
constexpr int KeywordDescriptor = 31;
constexpr int DescriptorList = 32;
constexpr int KeywordExtentCount = 35;
constexpr int KeywordExtentNumber = 36;
constexpr int KeywordExtentSid = 37;
constexpr int KeywordExtentStatus = 44;
constexpr int ExtentStatusList = 45;
constexpr int KeywordExtentsDisplayed = 47;
// One past the last keyword: the entry's items are complete, and a new file or the totals line
// should follow.
constexpr int NextEntry = 48;
// The search starts after FILE=", because that keyword belongs to the next entry and must not be
// taken into the one in hand.
constexpr int FirstSearched = 2;
constexpr int LastSearched = 47;
// Without the quote, unlike the keyword. FILE_SYSTEM= does not match it, since the equals sign
// must follow at once.
constexpr std::string_view NextFile = "FILE=";
constexpr std::string_view TotalLine = "Total files displayed=";

bool isSeparator(char c)
{
    return c == ' ' || c == ',';
}

// The value at the position: up to the next blank (a text also up to a comma).
std::string_view valueAt(std::string_view line, size_t position, bool text)
{
    size_t end = position;
    while (end < line.size() && line[end] != ' ' && !(text && line[end] == ','))
        ++end;
    return line.substr(position, end - position);
}

// Reads leading digits after an optional minus sign and stops at the first other character, so
// "12,5" gives 12 and an empty or non-numeric value gives 0. Large values stick at INT32_MAX, or
// at -INT32_MAX when negative, instead of wrapping; the 64-bit intermediate leaves room for the
// multiplication before the cap.
int32_t decimalOf(std::string_view value)
{
    int64_t result = 0;
    bool negative = false;
    size_t i = 0;
    if (!value.empty() && value[0] == '-') {
        negative = true;
        i = 1;
    }
    for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i)
        result = std::min<int64_t>(result * 10 + (value[i] - '0'), INT32_MAX);
    return int32_t(negative ? -result : result);
}

// Reads leading hexadecimal digits, capitals only: "1F" gives 31, while "1f" stops after the 1.
// With more than eight digits the low 32 bits remain, as unsigned arithmetic wraps.
int32_t hexadecimalOf(std::string_view value)
{
    uint32_t result = 0;
    for (const char c : value) {
        if (c >= '0' && c <= '9')
            result = result * 16 + uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            result = result * 16 + uint32_t(c - 'A' + 10);
        else
            break;
    }
    return int32_t(result);
}

// The thousands of bytes, rounded up.
int32_t kilobytesOf(std::string_view value)
{
    // Negative sizes count as 0. The unit is 1000 bytes, not 1024: 1000 gives 1 and 1001 gives 2.
    // The sum is 64-bit because a capped size plus 999 would overflow 32 bits.
    const int64_t bytes = std::max<int64_t>(decimalOf(value), 0);
    return int32_t((bytes + 999) / 1000);
}

// Shortens a text to its field's width. The store and the output records have fixed-width fields,
// so the parser applies this before a text enters an entry.
std::string cut(std::string_view text, size_t width)
{
    return std::string(text.substr(0, width));
}

// ---- The entry store ---------------------------------------------------------------------------------------------

constexpr int32_t BlockSize = 32768;
// BlockSize in units of 1024 bytes, the unit of the store's limit and of its counters. Keep the
// two constants in step.
constexpr int32_t BlockKilobytes = 32;
constexpr int32_t BlockSpare = 32;
// The size of StoredEntry, checked by the assertion below it; an entry's text bytes start right
// after this many bytes.
constexpr int32_t EntryHeaderSize = 72;
// A stored text length of this value means "empty"; 0 means "the same as the previous entry's".
constexpr uint8_t EmptyText = 0xFF;

// Stands at the start of each block. The blocks form a singly linked list in the order they were
// filled, and next() moves through a block by advancing the read offset until it reaches the used
// one.
struct BlockHeader
{
    void* next;
    int32_t used; // bytes of the block in use, header included
    int32_t read; // offset of the next entry to hand out
};
// Rounded up to a multiple of 4, like the entry sizes, so entries start at multiples of 4. It is
// never 0, which lets offset 0 mean "no entry" in StoredEntry::next and LastEntry.
constexpr int32_t FirstEntryOffset = int32_t((sizeof(BlockHeader) + 3) & ~size_t(3));

#pragma pack(push, 1)
// The fixed part of an entry, followed by the bytes of its texts. The name is split into the
// length shared with the previous name and the length of the rest; the four other lengths use the
// coding of codedLength().
struct StoredEntry
{
    // Must stay the first field: store() fills it in later by writing four bytes at the start of
    // the entry.
    uint32_t next; // offset of the next entry of the block, 0 for none
    uint16_t namePrefix;
    uint16_t nameRest;
    uint8_t groupLength;
    uint8_t fileSetLength;
    uint8_t volumeSetLength;
    uint8_t locationLength;
    int32_t maximumLength;
    int32_t size;
    int32_t version;
    int32_t accesses;
    int32_t limit;
    int32_t extentMf;
    int32_t revision;
    int32_t recordCount;
    int32_t directRecords;
    int32_t date;
    int32_t lastAccess;
    int32_t modified;
    int32_t backup;
    uint8_t fileSystem;
    uint8_t attributes;
    uint8_t vtf;
    uint8_t atf;
    uint8_t edc;
    uint8_t organisationKnown;
    uint8_t extentLevel;
    uint8_t flags;
};
#pragma pack(pop)
static_assert(sizeof(StoredEntry) == EntryHeaderSize);

BlockHeader* headerOf(void* block)
{
    return static_cast<BlockHeader*>(block);
}

// The attribute lets the compiler check arguments against the format. A null log means no logging.
void logTo(std::FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logTo(std::FILE* log, const char* format, ...)
{
    if (log == nullptr)
        return;
    va_list values;
    va_start(values, format);
    std::vfprintf(log, format, values);
    va_end(values);
}

// A text against the previous value: the length stored (0 the same, EmptyText empty) and the bytes to store.
uint8_t codedLength(std::string_view text, std::string_view previous)
{
    if (text == previous)
        return 0;
    // The length has to fit below EmptyText in one byte, so these texts must stay shorter than 255
    // characters. Equality is tested first, so an empty text after an empty one is stored as 0.
    // The group sequence "A", "A", "", "" after an empty one is coded 1, 0, 0xFF, 0.
    return text.empty() ? EmptyText : uint8_t(text.size());
}

// The number of bytes that follow the entry for a coded length: neither "the same" nor "empty"
// takes space.
size_t bytesFor(uint8_t coded)
{
    return coded == EmptyText ? 0 : coded;
}

// The field must have width + 1 bytes. Clearing all of them removes the rest of a longer old text
// and keeps a closing zero even for a text of full width.
void setPrevious(char* field, size_t width, std::string_view text)
{
    std::memset(field, 0, width + 1);
    std::memcpy(field, text.data(), std::min(text.size(), width));
}

// The view points into the field itself, so it changes its content with the next setPrevious() on
// that field; copy what must outlast that.
std::string_view previousOf(const char* field, size_t width)
{
    return std::string_view(field, ::strnlen(field, width + 1));
}

// Fills one field of an output record: width bytes padded with zeros, plus a closing zero. The
// caller's record must have width + 1 bytes at this place.
void putText(char* record, size_t width, std::string_view text)
{
    std::memset(record, 0, width + 1);
    std::memcpy(record, text.data(), std::min(text.size(), width));
}

} // namespace

// Packs a date and time into 31 bits, or gives one of the three codes. Day and month are the high
// part and the year the low one, so packed values do not sort by time. 02-FEB-1984:00:00:10 gives
// ((2 - 1) * 12 + 1) * 65 + 1 = 846 days, and 846 * 86400 + 10 = 73094410.
int32_t packDate(std::string_view text)
{
    if (text.empty() || text == "none" || text == "NONE")
        return NoDate;
    // DD-MON-YYYY:HH:MM:SS
    const auto day = twoDigits(text, 0);
    const auto centuries = twoDigits(text, 7);
    const auto years = twoDigits(text, 9);
    const auto hour = twoDigits(text, 12);
    const auto minute = twoDigits(text, 15);
    const auto second = twoDigits(text, 18);
    // The size test has to come first: it keeps the index accesses after it inside the text.
    // Characters beyond the twentieth are ignored.
    if (text.size() < 20 || text[2] != '-' || text[6] != '-' || text[11] != ':' || text[14] != ':' || text[17] != ':' ||
        !day || !centuries || !years || !hour || !minute || !second)
        return InvalidDate;
    int month = 0; // an unknown month counts as JAN
    for (int index = 0; index < 12; ++index)
        if (text.substr(3, 3) == Months[index])
            month = index;
    const int year = *centuries * 100 + *years;
    // Tested before the other ranges, so a year past 2047 is told apart from an invalid date.
    if (year > LastYear)
        return YearTooLarge;
    // The first day of a month in 1970 stands for "no date". This must come before the check
    // against FirstYear, which would make it invalid; it also turns the text that dateText() gives
    // for NoDate back into NoDate.
    if (year == EpochYear && *day == 1)
        return NoDate;
    // Values outside their ranges would not fit the packed form.
    if (year < FirstYear || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59)
        return InvalidDate;
    const int64_t days = (int64_t(*day - 1) * 12 + month) * 65 + (year - FirstYear);
    return int32_t(days * 86400 + *hour * 3600 + *minute * 60 + *second);
}

// The reverse of packDate(). The two error texts are 20 characters long, like a formatted date, so
// they fit the same field.
std::string dateText(int32_t packed)
{
    if (packed == InvalidDate)
        return "INVALID_DATE_FROM_QN";
    if (packed == YearTooLarge)
        return "YEAR_TOO_LARGE:>2047";
    // These defaults are the text for NoDate, 01-JAN-1970:00:00:00; negative values give it too.
    int day = 1, month = 0, year = EpochYear, hour = 0, minute = 0, second = 0;
    if (packed > YearTooLarge) {
        const int32_t days = packed / 86400;
        int32_t rest = packed % 86400;
        hour = rest / 3600;
        rest %= 3600;
        minute = rest / 60;
        second = rest % 60;
        // Takes the factors off in the reverse order of packing. For 846: 846 % 65 = 1 gives 1984,
        // 846 / 65 = 13, 13 % 12 = 1 is FEB, and 13 / 12 + 1 is day 2.
        year = days % 65 + FirstYear;
        month = (days / 65) % 12;
        day = (days / 65) / 12 + 1;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%s-%04d:%02d:%02d:%02d", day, Months[month], year, hour, minute, second);
    return text;
}

// ---- The parser ----------------------------------------------------------------------------------------------------

ListingParser::ListingParser(EntryDone done, std::FILE* log, bool& firstExtentTaken)
    : m_done(std::move(done)), m_log(log), m_firstExtentTaken(firstExtentTaken)
{
}

void ListingParser::log(const char* format, ...) const
{
    if (m_log == nullptr)
        return;
    va_list values;
    va_start(values, format);
    std::vfprintf(m_log, format, values);
    va_end(values);
}

// Handles one word of a DESCRIPTOR= or EXTENT_STATUS= value, whether it stood alone or in a list.
// Flags are only added, so one disabled or new extent marks the whole file; other words are
// ignored.
void ListingParser::listItem(int keyword, std::string_view item)
{
    if (keyword == KeywordDescriptor && (item == "SOFT_DISABLED" || item == "HARD_DISABLED"))
        m_entry.flags |= entryflag::Disabled;
    if (keyword == KeywordExtentStatus) {
        if (item == "DISABLED")
            m_entry.flags |= entryflag::Disabled;
        if (item == "NEW")
            m_entry.flags |= entryflag::NewExtent;
    }
}

// Resets everything that belongs to one file. Parsing then waits for FILE=" and passes over
// whatever comes before it.
void ListingParser::startEntry()
{
    m_entry = ListingEntry{};
    m_firstExtentTaken = false;
    m_named = false;
    m_parenDepth = 0;
    m_expected = KeywordFile;
}

// Reports the entry in hand if it has got a name. parseLine() calls this when another file starts,
// not at the totals line, so the last entry comes out through a call after the last line. Clearing
// m_named keeps a second call from reporting the same entry again.
void ListingParser::finish()
{
    if (m_named)
        m_done(m_entry);
    m_named = false;
}

// Reads a line item by item. An entry may run over several lines, because the state is kept
// between calls; after the totals line, further lines are ignored.
void ListingParser::parseLine(std::string_view line)
{
    if (m_ended)
        return;
    size_t position = 0;
    while (position < line.size() && !m_ended) {
        if (m_expected == 0)
            startEntry();
        while (position < line.size() && isSeparator(line[position]))
            ++position;
        if (position >= line.size())
            break;
        const size_t start = position;
        if (!parseAt(line, position)) {
            // A new file: the entry in hand is done, and the line is read on from there as the next entry's. (From
            // the new file's item, not from the line's start, which would come back to the same item for ever.)
            finish();
            m_expected = 0;
            position = start;
        }
    }
    log("Line parsed, seq %ld  paren-depth %ld\n", long(m_expected), long(m_parenDepth));
}

// One item at the position; false when it starts the next file.
bool ListingParser::parseAt(std::string_view line, size_t& position)
{
    // Each path below either moves the position forward or returns false, and parseLine() answers
    // false by switching to the state that waits for a file. That is what makes its loop end.
    const std::string_view rest = line.substr(position);
    const auto skipToken = [&] {
        while (position < line.size() && !isSeparator(line[position]))
            ++position;
    };
    if (m_expected == KeywordFile) {
        if (!rest.starts_with(Keywords[KeywordFile])) {
            skipToken(); // what comes before a file's name is not read
            return true;
        }
        // The name runs to the last double quote of the line.
        const size_t start = position + Keywords[KeywordFile].size();
        // Taking the last quote keeps blanks, commas and quotes inside the name. If the opening
        // quote is the only one on the line, it lies before start and the name runs to the end of
        // the line.
        const size_t last = line.rfind('"');
        const size_t end = last != std::string_view::npos && last >= start ? last : line.size();
        m_entry.name = cut(line.substr(start, end - start), ListingNameWidth);
        m_named = true;
        position = std::min(end + 1, line.size());
        m_expected = KeywordFile + 1;
        return true;
    }
    if (m_expected == DescriptorList || m_expected == ExtentStatusList) {
        // The rest of a list in parentheses, item by item.
        std::string_view item = valueAt(line, position, true);
        position += item.size();
        const bool closes = item.ends_with(')');
        if (closes)
            item.remove_suffix(1);
        const int keyword = m_expected - 1;
        listItem(keyword, item);
        if (closes) {
            m_parenDepth = 0;
            // Skips the list's own number: 31 goes on with 33, and 44 with 46. Until the closing
            // parenthesis arrives the state stays, even into the next line.
            m_expected = keyword + 2;
        }
        return true;
    }
    if (m_expected == NextEntry) {
        if (rest.starts_with(NextFile))
            return false;
        if (rest.starts_with(TotalLine)) {
            m_total = decimalOf(valueAt(line, position + TotalLine.size(), false));
            m_ended = true;
            position = line.size();
            return true;
        }
        return search(line, position);
    }
    // After an extent's last keyword comes either the total of extents or another extent. Going
    // back to EXTENT_SID= here spares the search, which would log a repeated extent as out of
    // order.
    if (m_expected == KeywordExtentsDisplayed && rest.starts_with(Keywords[KeywordExtentNumber])) {
        // The next extent of the same file.
        m_expected = KeywordExtentSid;
        position += valueAt(line, position, false).size();
        return true;
    }
    // The usual case: the keyword that was expected. Anything else goes to the search, which copes
    // with keywords left out or in another order.
    if (m_expected > 0 && m_expected <= LastSearched && !Keywords[m_expected].empty() &&
        rest.starts_with(Keywords[m_expected]))
        return take(m_expected, line, position);
    return search(line, position);
}

// Finds the keyword at the position whatever the state, and take() then sets the state to continue
// from there. As the searched keywords end in an equals sign and contain no other, none is the
// start of another and the order of trying does not matter.
bool ListingParser::search(std::string_view line, size_t& position)
{
    const std::string_view rest = line.substr(position);
    // The text is copied into a std::string because %s needs a closing zero, which a view into the
    // line does not have at its end.
    log("Confused: parseq %ld string %.20s\n", long(m_expected), std::string(rest.substr(0, 20)).c_str());
    for (int keyword = FirstSearched; keyword <= LastSearched; ++keyword)
        if (!Keywords[keyword].empty() && rest.starts_with(Keywords[keyword]))
            return take(keyword, line, position);
    if (rest.starts_with(NextFile))
        return false;
    if (rest.starts_with(TotalLine)) {
        m_total = decimalOf(valueAt(line, position + TotalLine.size(), false));
        m_ended = true;
        position = line.size();
        return true;
    }
    log("Cannot decode %.20s\n", std::string(rest.substr(0, 20)).c_str());
    // An unknown item is skipped and the state stays, so the same keyword is still expected at the
    // next item.
    while (position < line.size() && !isSeparator(line[position]))
        ++position;
    return true;
}

// Takes the value of a keyword at the position; parsing goes on with the keyword after it.
bool ListingParser::take(int keyword, std::string_view line, size_t& position)
{
    const size_t valueStart = position + Keywords[keyword].size();
    // The group, the two sets and the location end at a comma as well as at a blank. The lists
    // must keep their commas, since they are split further down.
    const bool text = keyword == 2 || keyword == 33 || keyword == 34 || keyword == 42;
    const std::string_view value = valueAt(line, valueStart, text);
    position = valueStart + value.size();
    // Set before the switch, so the cases that continue elsewhere can overwrite it.
    m_expected = keyword + 1;
    ListingEntry& e = m_entry;
    switch (keyword) {
    case 2:
        e.group = cut(value, ListingGroupWidth);
        break;
    case 3:
        e.version = decimalOf(value);
        break;
    case 5:
        e.date = packDate(value);
        break;
    case 6:
        e.size = kilobytesOf(value);
        break;
    case 7:
        e.revision = decimalOf(value);
        break;
    case 8:
        e.directRecords = decimalOf(value);
        break;
    case 9:
        e.lastAccess = packDate(value);
        break;
    case 11:
        e.modified = packDate(value);
        break;
    case 12:
        e.backup = packDate(value);
        break;
    case 13:
        e.limit = decimalOf(value);
        break;
    case 14:
        for (const char c : value) {
            if (c == 'R')
                e.flags |= entryflag::ReadProtected;
            else if (c == 'W')
                e.flags |= entryflag::WriteProtected;
            else if (c == 'D')
                e.flags |= entryflag::DeleteProtected;
        }
        break;
    case 15:
        if (value == "NOW")
            e.vtf = 1;
        else if (value == "NEXT")
            e.vtf = 2;
        else if (value == "DIRECT") {
            e.vtf = 3;
            e.flags |= entryflag::VtfDirect;
        }
        break;
    case 16:
        e.atf = uint8_t(decimalOf(value));
        break;
    case 17:
        if (value == "KEYSEQUENTIAL" || value == "RECORD" || value == "KEYED" || value == "VRAM")
            e.organisationKnown = 1;
        if (value == "KEYSEQUENTIAL" || value == "KEYED")
            e.flags |= entryflag::Keyed;
        break;
    case 18:
        e.fileSystem = uint8_t(decimalOf(value));
        break;
    case 25:
        e.maximumLength = decimalOf(value);
        break;
    case 26:
        e.recordCount = decimalOf(value);
        break;
    case 27:
        e.attributes = uint8_t(hexadecimalOf(value));
        break;
    case 28:
        e.accesses = decimalOf(value);
        break;
    case 29:
        e.edc = uint8_t(decimalOf(value));
        break;
    case KeywordDescriptor:
    case KeywordExtentStatus: {
        // A word, or a list in parentheses whose items may run on over the next items of the line.
        const bool list = value.starts_with('(');
        // A single word counts as closed from the start. "(SOFT_DISABLED,X)" is handled whole and
        // goes on with the keyword two further; "(SOFT_DISABLED," ends at a blank without a
        // parenthesis, so parseAt() reads the remaining items in the list state.
        bool closed = !list;
        std::string_view items = list ? value.substr(1) : value;
        while (!items.empty()) {
            const size_t comma = std::min(items.find(','), items.size());
            std::string_view item = items.substr(0, comma);
            if (item.ends_with(')')) {
                item.remove_suffix(1);
                closed = true;
            }
            listItem(keyword, item);
            // For the last item there is no comma and comma equals the size; the minimum keeps the
            // removal within the view, which then is empty and ends the loop.
            items.remove_prefix(std::min(comma + 1, items.size()));
        }
        m_parenDepth = closed ? 0 : 1;
        m_expected = closed ? keyword + 2 : keyword + 1;
        break;
    }
    case 33:
        e.volumeSet = cut(value, ListingSetWidth);
        break;
    case 34:
        e.fileSet = cut(value, ListingSetWidth);
        break;
    case KeywordExtentCount:
        // With no extents, none of the extent keywords follow, so the next thing expected is a new
        // file.
        if (decimalOf(value) == 0)
            m_expected = NextEntry;
        break;
    case 42:
        // A file can have several extents; the entry keeps the location of the first one.
        if (!m_firstExtentTaken) {
            e.location = cut(value, ListingLocationWidth);
            m_firstExtentTaken = true;
        }
        break;
    case 43: {
        const char level = value.empty() ? ' ' : value[0];
        const uint8_t number = level == 'F' ? 1 : level == 'L' ? 2 : level == 'S' ? 3 : level == 'R' ? 4 : 0;
        // The highest number among the extents is kept: extents with levels L, F and S give 2, 2
        // and then 3. Other letters count as 0 and change nothing.
        e.extentLevel = std::max(e.extentLevel, number);
        break;
    }
    case 46: {
        const int32_t mf = value == "none" || value == "unavailable" ? 0 : hexadecimalOf(value);
        // Keeps the smallest value other than 0, where 0 means none so far. The values none, 1A0
        // and F0 leave 0, then 416, then 240.
        if (mf != 0 && (e.extentMf == 0 || mf < e.extentMf))
            e.extentMf = mf;
        break;
    }
    case KeywordExtentsDisplayed:
        m_expected = NextEntry;
        break;
    default:
        break; // skipped
    }
    return true;
}

// ---- The store -------------------------------------------------------------------------------------------------

void EntryStore::start(int32_t memoryLimit, std::FILE* log)
{
    m_state.FirstBlock = nullptr;
    m_state.LastBlock = nullptr;
    m_state.WritePosition = BlockSize; // the first entry starts a block
    m_state.LastEntry = 0;
    m_state.KilobytesInUse = 0;
    m_state.KilobytesNeeded = 0;
    const bool unlimited = memoryLimit <= 0 || memoryLimit == INT32_MAX;
    // A limit of 0 stands for unlimited. One extra block is allowed on top: 100000 bytes give 97 +
    // 32 = 129, so four blocks (128) fit and the fifth (160) is over.
    m_state.KilobytesLimit = unlimited ? 0 : memoryLimit / 1024 + BlockKilobytes;
    logTo(log, "MMINIT: maxmem 0x%lX  memlimit 0x%lX\n", static_cast<unsigned long>(m_state.KilobytesLimit),
          static_cast<unsigned long>(std::max(memoryLimit, 0)));
}

// 0 while the entries are being kept. Once the limit or malloc() has stopped the storing, it is
// the memory that all entries so far would take, and it grows with further store() calls.
int32_t EntryStore::kilobytesNeeded() const
{
    return m_state.KilobytesNeeded;
}

// Appends an entry, or just counts its size once storing has stopped. An entry takes the fixed
// part, the end of its name and those texts that changed, rounded up to 4 bytes: "AB.OFF" after
// "AB.ONE" shares 4 characters, so with the other texts unchanged it takes 72 + 2 bytes, rounded
// to 76.
void EntryStore::store(const ListingEntry& entry, std::FILE* log)
{
    LQNFISTATE& s = m_state;
    const std::string_view previousName = previousOf(s.PreviousName, ListingNameWidth);
    size_t prefix = 0;
    while (prefix < entry.name.size() && prefix < previousName.size() && entry.name[prefix] == previousName[prefix])
        ++prefix;
    const std::string_view rest = std::string_view(entry.name).substr(prefix);
    const uint8_t group = codedLength(entry.group, previousOf(s.PreviousGroup, ListingGroupWidth));
    const uint8_t volumeSet = codedLength(entry.volumeSet, previousOf(s.PreviousVSET, ListingSetWidth));
    const uint8_t fileSet = codedLength(entry.fileSet, previousOf(s.PreviousFSET, ListingSetWidth));
    const uint8_t location = codedLength(entry.location, previousOf(s.PreviousLocation, ListingLocationWidth));
    const size_t strings = rest.size() + bytesFor(group) + bytesFor(volumeSet) + bytesFor(fileSet) + bytesFor(location);
    const int32_t size = int32_t((EntryHeaderSize + strings + 3) & ~size_t(3));
    // Done even when nothing will be stored, so the sizes counted later are those real storing
    // would have. The coded lengths above must be computed first, as this overwrites what they
    // compare with. A new block does not reset these texts, so the first entry of a block may
    // depend on the last one of the block before.
    setPrevious(s.PreviousName, ListingNameWidth, entry.name);
    setPrevious(s.PreviousGroup, ListingGroupWidth, entry.group);
    setPrevious(s.PreviousVSET, ListingSetWidth, entry.volumeSet);
    setPrevious(s.PreviousFSET, ListingSetWidth, entry.fileSet);
    setPrevious(s.PreviousLocation, ListingLocationWidth, entry.location);
    ++m_stored;

    // start() sets the write position to the block size, so the first entry always comes in here.
    if (BlockSize - s.WritePosition - BlockSpare < size) {
        // A new block: counted whether or not it can be had.
        s.KilobytesInUse += BlockKilobytes;
        s.WritePosition = FirstEntryOffset;
        // Entry links are offsets within one block, so the chain starts anew with each block.
        s.LastEntry = 0;
        if (s.KilobytesNeeded != 0) {
            s.KilobytesNeeded = s.KilobytesInUse;
        } else if (s.KilobytesLimit != 0 && s.KilobytesInUse > s.KilobytesLimit) {
            // Entries are kept all or not at all: going over the limit frees those already stored.
            // release() leaves the counters alone, so the total is still there for the next line.
            release(log, nullptr);
            s.KilobytesNeeded = s.KilobytesInUse;
        } else {
            void* block = std::malloc(BlockSize);
            if (block == nullptr) {
                logTo(log, "Malloc failed, total %ldK\n", long(s.KilobytesInUse));
                release(log, nullptr);
                s.KilobytesNeeded = s.KilobytesInUse;
            } else {
                logTo(log, "MMSA: Alloc len %ld Area 0x%lX\n", long(BlockSize), reinterpret_cast<unsigned long>(block));
                *headerOf(block) = BlockHeader{nullptr, FirstEntryOffset, FirstEntryOffset};
                if (s.LastBlock != nullptr)
                    headerOf(s.LastBlock)->next = block;
                else
                    s.FirstBlock = block;
                s.LastBlock = block;
            }
        }
    }
    const int32_t at = s.WritePosition;
    // Advances in the counting case too; otherwise the number of blocks needed would come out too
    // low.
    s.WritePosition += size;
    if (s.KilobytesNeeded != 0 || s.LastBlock == nullptr)
        return; // nothing more is stored
    char* block = static_cast<char*>(s.LastBlock);
    StoredEntry stored{};
    stored.namePrefix = uint16_t(prefix);
    stored.nameRest = uint16_t(rest.size());
    stored.groupLength = group;
    stored.fileSetLength = fileSet;
    stored.volumeSetLength = volumeSet;
    stored.locationLength = location;
    stored.maximumLength = entry.maximumLength;
    stored.size = entry.size;
    stored.version = entry.version;
    stored.accesses = entry.accesses;
    stored.limit = entry.limit;
    stored.extentMf = entry.extentMf;
    stored.revision = entry.revision;
    stored.recordCount = entry.recordCount;
    stored.directRecords = entry.directRecords;
    stored.date = entry.date;
    stored.lastAccess = entry.lastAccess;
    stored.modified = entry.modified;
    stored.backup = entry.backup;
    stored.fileSystem = entry.fileSystem;
    stored.attributes = entry.attributes;
    stored.vtf = entry.vtf;
    stored.atf = entry.atf;
    stored.edc = entry.edc;
    stored.organisationKnown = entry.organisationKnown;
    stored.extentLevel = entry.extentLevel;
    stored.flags = entry.flags;
    // Copied rather than written through a pointer, which avoids any alignment demand on the
    // packed struct inside a raw block.
    std::memcpy(block + at, &stored, sizeof stored);
    char* stringsAt = block + at + EntryHeaderSize;
    const auto append = [&](std::string_view text, size_t count) {
        std::memcpy(stringsAt, text.data(), count);
        stringsAt += count;
    };
    // The order of the bytes is a contract with next(), which reads name, group, volume set, file
    // set and location. It differs from the order of the length fields, where the file set comes
    // before the volume set.
    append(rest, rest.size());
    append(entry.group, bytesFor(group));
    append(entry.volumeSet, bytesFor(volumeSet));
    append(entry.fileSet, bytesFor(fileSet));
    append(entry.location, bytesFor(location));
    // The previous entry was written with next 0, as its follower was not known yet; now its first
    // four bytes get this entry's offset.
    if (s.LastEntry != 0) {
        const uint32_t next = uint32_t(at);
        std::memcpy(block + s.LastEntry, &next, sizeof next);
    }
    s.LastEntry = at;
    headerOf(s.LastBlock)->used = s.WritePosition;
}

// Call once between the last store() and the first next(). store() leaves the last entry's texts
// in these fields, and next() would otherwise take them as the texts before the first entry.
void EntryStore::startHandingOut()
{
    std::memset(m_state.PreviousName, 0, sizeof m_state.PreviousName);
    std::memset(m_state.PreviousGroup, 0, sizeof m_state.PreviousGroup);
    std::memset(m_state.PreviousFSET, 0, sizeof m_state.PreviousFSET);
    std::memset(m_state.PreviousVSET, 0, sizeof m_state.PreviousVSET);
    std::memset(m_state.PreviousLocation, 0, sizeof m_state.PreviousLocation);
}

// Hands out the oldest remaining entry, or nothing when none is left. Reading uses up the store:
// each entry comes once, and a block is freed by the call that finds it read to the end. The texts
// are rebuilt from the same fields store() compares with, so the two must not be mixed.
std::optional<ListingEntry> EntryStore::next(std::FILE* log)
{
    LQNFISTATE& s = m_state;
    while (s.FirstBlock != nullptr && headerOf(s.FirstBlock)->read >= headerOf(s.FirstBlock)->used) {
        void* done = s.FirstBlock;
        s.FirstBlock = headerOf(done)->next;
        // Keeps the last-block pointer from referring to a freed block once the list is empty.
        if (s.FirstBlock == nullptr)
            s.LastBlock = nullptr;
        logTo(log, "MMGET: Free memblk 0x%lX\n", reinterpret_cast<unsigned long>(done));
        std::free(done);
    }
    if (s.FirstBlock == nullptr)
        return std::nullopt;
    char* block = static_cast<char*>(s.FirstBlock);
    BlockHeader* header = headerOf(s.FirstBlock);
    const int32_t at = header->read;
    StoredEntry stored{};
    std::memcpy(&stored, block + at, sizeof stored);
    // The last entry of a block has no follower; setting read to used marks the block as finished
    // for the next call.
    header->read = stored.next != 0 ? int32_t(stored.next) : header->used;

    const char* strings = block + at + EntryHeaderSize;
    // Reverses codedLength() and moves past the bytes it consumed, so the calls below must keep
    // the order in which the texts were appended.
    const auto textFor = [&](uint8_t coded, std::string_view previous) {
        if (coded == 0)
            return std::string(previous);
        if (coded == EmptyText)
            return std::string();
        std::string text(strings, coded);
        strings += coded;
        return text;
    };
    ListingEntry entry;
    const std::string_view previousName = previousOf(s.PreviousName, ListingNameWidth);
    entry.name = std::string(previousName.substr(0, std::min<size_t>(stored.namePrefix, previousName.size())));
    entry.name.append(strings, stored.nameRest);
    strings += stored.nameRest;
    entry.group = textFor(stored.groupLength, previousOf(s.PreviousGroup, ListingGroupWidth));
    entry.volumeSet = textFor(stored.volumeSetLength, previousOf(s.PreviousVSET, ListingSetWidth));
    entry.fileSet = textFor(stored.fileSetLength, previousOf(s.PreviousFSET, ListingSetWidth));
    entry.location = textFor(stored.locationLength, previousOf(s.PreviousLocation, ListingLocationWidth));
    entry.maximumLength = stored.maximumLength;
    entry.size = stored.size;
    entry.version = stored.version;
    entry.accesses = stored.accesses;
    entry.limit = stored.limit;
    entry.extentMf = stored.extentMf;
    entry.revision = stored.revision;
    entry.recordCount = stored.recordCount;
    entry.directRecords = stored.directRecords;
    entry.date = stored.date;
    entry.lastAccess = stored.lastAccess;
    entry.modified = stored.modified;
    entry.backup = stored.backup;
    entry.fileSystem = stored.fileSystem;
    entry.attributes = stored.attributes;
    entry.vtf = stored.vtf;
    entry.atf = stored.atf;
    entry.edc = stored.edc;
    entry.organisationKnown = stored.organisationKnown;
    entry.extentLevel = stored.extentLevel;
    entry.flags = stored.flags;
    // Updated only now, since the views used above point into these fields; the entry already
    // holds its own copies.
    setPrevious(s.PreviousName, ListingNameWidth, entry.name);
    setPrevious(s.PreviousGroup, ListingGroupWidth, entry.group);
    setPrevious(s.PreviousVSET, ListingSetWidth, entry.volumeSet);
    setPrevious(s.PreviousFSET, ListingSetWidth, entry.fileSet);
    setPrevious(s.PreviousLocation, ListingLocationWidth, entry.location);
    return entry;
}

// Frees all blocks and keeps the counters. The message is used as a printf format with the block's
// address as its one argument, so it must take exactly one unsigned long; null frees without
// logging.
void EntryStore::release(std::FILE* log, const char* message)
{
    LQNFISTATE& s = m_state;
    while (s.FirstBlock != nullptr) {
        void* block = s.FirstBlock;
        s.FirstBlock = headerOf(block)->next;
        if (message != nullptr)
            logTo(log, message, reinterpret_cast<unsigned long>(block));
        std::free(block);
    }
    s.LastBlock = nullptr;
}

// Writes one entry into up to three caller buffers, each of which may be null to leave it out. The
// text and sets buffers are cleared over their full LQNFI sizes, so they must be at least that
// large.
void writeEntryRecords(const ListingEntry& entry, char* text, char* sets, int32_t* attributes, int32_t count)
{
    if (text != nullptr) {
        std::memset(text, 0, LQNFI_TEXT_SIZE);
        putText(text + LQNFI_NAME_OFFSET, ListingNameWidth, entry.name);
        putText(text + LQNFI_GROUP_OFFSET, ListingGroupWidth, entry.group);
        putText(text + LQNFI_LOCATION_OFFSET, ListingLocationWidth, entry.location);
        putText(text + LQNFI_DATE_OFFSET, ListingDateTextWidth, dateText(entry.date));
        putText(text + LQNFI_LASTACCESS_OFFSET, ListingDateTextWidth, dateText(entry.lastAccess));
        putText(text + LQNFI_MODIFIED_OFFSET, ListingDateTextWidth, dateText(entry.modified));
        putText(text + LQNFI_BACKUP_OFFSET, ListingDateTextWidth, dateText(entry.backup));
    }
    if (sets != nullptr) {
        std::memset(sets, 0, LQNFI_SETS_SIZE);
        putText(sets, ListingSetWidth, entry.volumeSet);
        // The file set starts at byte 9, so the volume set's width plus its closing zero must fit
        // into the nine bytes before it.
        putText(sets + 9, ListingSetWidth, entry.fileSet);
    }
    if (attributes == nullptr)
        return;
    const auto flag = [&](uint8_t bit) { return (entry.flags & bit) != 0 ? 1 : 0; };
    // The position in this array is the attribute's index in the caller's array, so new values
    // belong at the end and the order must not change. Flags come out as 0 or 1.
    const int32_t values[LQNFI_MAX_ATTRIBUTES] = {
        entry.maximumLength,
        entry.size,
        entry.version,
        entry.fileSystem,
        entry.attributes,
        entry.vtf,
        entry.atf,
        flag(0x01),
        flag(0x02),
        flag(0x04),
        entry.accesses,
        entry.limit,
        1,
        entry.edc,
        entry.organisationKnown,
        flag(0x08),
        entry.extentMf,
        flag(0x10),
        flag(0x20),
        flag(0x40),
        entry.extentLevel,
        entry.revision,
        entry.recordCount,
        entry.directRecords,
        flag(0x80),
    };
    // A negative count writes nothing and a large one stops at LQNFI_MAX_ATTRIBUTES. With count 3
    // the caller gets maximum length, size and version, and later elements stay as they were.
    for (int32_t i = 0; i < std::clamp(count, 0, int32_t(LQNFI_MAX_ATTRIBUTES)); ++i)
        attributes[i] = values[i];
}

} // namespace qn
