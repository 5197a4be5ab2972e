/*
 * Draws activity-log records from a seeded random stream and turns them, with the dictionary that
 * describes them, into bytes. A dictionary comes first, and a Generator then walks its field
 * definitions to fill each Record, using one random stream and one clock for all records, so every
 * draw affects the ones after it. Serialising is a separate step: dictionaryFields and recordParts
 * both build on appendField, which ends each value with a NUL. The file writer and the two message
 * functions share those serialisers, so both outputs hold the same values for the same records.
 */
#include "sim/actlog/ActLogGenerator.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace actloggen {

namespace {

// The kind is stored as a plain number because FieldDef::type is one. The length also caps the
// values drawn for the field, as Generator::value reads it.
FieldDef text(std::string name, int32_t length)
{
    return FieldDef{std::move(name), static_cast<int32_t>(FieldKind::Text), length};
}
FieldDef integer(std::string name)
{
    return FieldDef{std::move(name), static_cast<int32_t>(FieldKind::Integer), 4};
}
FieldDef dateTime(std::string name)
{
    return FieldDef{std::move(name), static_cast<int32_t>(FieldKind::DateTime), 20};
}

// The fields of the types whose positions the reports and the server's link read; the others get a few fields.
std::vector<FieldDef> fieldsOfType(int32_t type)
{
    // Field order matters here: Generator::next overwrites some values by their zero-based
    // position, such as 2 and 5 of type 11 or 7 of type 28. Moving or inserting a field means
    // changing those positions too.
    switch (type) {
    case 11: { // file activity: f2 facility, f5 open mode, f9 file name, f15 VSET, f18/f19 bytes
        std::vector<FieldDef> fields = {
            text("PROCESS", 16), text("SESSION", 12),    text("FACILITY", 8),   integer("FILE_ID"),
            integer("VERSION"),  integer("OPEN_MODE"),   integer("RECORDS"),    integer("BLOCKS"),
            text("FSET", 16),    text("FILE_NAME", 255), text("OWNER", 12),     integer("FLAGS"),
            integer("RETRIES"),  integer("ERRORS"),      dateTime("OPEN_TIME"), text("VSET", 16),
            integer("READS"),    integer("WRITES"),      integer("BYTES_READ"), integer("BYTES_WRITTEN")};
        return fields;
    }
    case 12:
        return {text("DRIVE", 16),     text("VOLUME", 12),       text("VSET", 16),    integer("POSITION"),
                integer("BYTES_READ"), integer("BYTES_WRITTEN"), integer("FILES"),    integer("ERRORS"),
                integer("MOUNTS"),     integer("SECONDS"),       text("LIBRARY", 16), integer("SLOT"),
                integer("PREEMPTIVE")};
    case 13:
        return {text("SHELF", 16), text("VOLUME", 12), text("OPERATOR", 12), dateTime("REQUEST_TIME")};
    case 17:
        return {text("DEVICE", 16), integer("UNIT"),   text("STATE", 8),  integer("MOUNTS"), integer("DISMOUNTS"),
                integer("READS"),   integer("WRITES"), integer("ERRORS"), integer("CLEANS")};
    case 20:
        return {text("DRIVE", 16), text("VOLUME", 12), text("VSET", 16), integer("SECONDS")};
    case 21: // operator message: the server's link reads the prefix, the flag and the message
        return {text("PREFIX", 40), text("PREFIX_FLAG", 1), text("MESSAGE", 300)};
    case 22:
        return {text("REQUEST", 16), text("FACILITY", 8), integer("FILE_ID"),
                integer("RECORDS"),  integer("BLOCKS"),   integer("BYTES")};
    case 28:
        return {text("DATABASE", 32), integer("CURSOR"),     text("STATEMENT_KEY", 24), integer("KIND"),
                text("PREPARED", 1),  integer("PARAMETERS"), integer("COLUMNS"),        text("STATEMENT", 900)};
    case 29:
        return {text("DATABASE", 32), text("STATEMENT_KEY", 24), integer("CURSOR"), integer("ROWS"),
                integer("CPU_MS"),    integer("WAIT_MS"),        text("OUTCOME", 8)};
    default:
        return {text("DETAIL", 40), integer("COUNT"), dateTime("EVENT_TIME")};
    }
}

// Indexed by type number minus one, so the order must agree with the cases of fieldsOfType:
// FILE_ACTIVITY is the eleventh name and gets the fields of case 11. The array's size also sets
// how many types sampleDictionary makes.
constexpr std::array<const char*, 30> TypeNames = {
    "SIGNON",         "SIGNOFF",      "SESSION_START",    "SESSION_END",   "COMMAND",       "PRIVILEGE",
    "ACCOUNT_CHANGE", "GROUP_CHANGE", "VSET_CHANGE",      "FSET_CHANGE",   "FILE_ACTIVITY", "VOLUME",
    "SHELF_REQUEST",  "LIBRARY",      "CLEANING",         "IMPORT",        "DEVICE",        "EXPORT",
    "LABEL",          "MOUNT",        "OPERATOR_MESSAGE", "DATA_REQUEST",  "BACKUP",        "RESTORE",
    "SCHEDULE",       "JOURNAL",      "SEGMENT",          "SQL_STATEMENT", "SQL_END",       "STATISTICS"};

constexpr std::array<const char*, 12> Months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool isLeap(int year)
{
    // Century years count only when 400 divides them: 2000 is a leap year, 2100 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Appends one value and its closing NUL. The count is the caller's, so that the longer run comes
// at every seventh value across several calls; it moves only when line ends are asked for.
void appendField(std::string& out, const std::string& value, bool lineEnds, size_t& count)
{
    out += value;
    out += '\0';
    if (lineEnds) {
        // Now and then a longer run of line ends, which must be skipped as a whole.
        out += (++count % 7 == 0) ? "\r\n\r\r\n" : "\r\n";
    }
}

// Lays out one type as number, name, third number and field count, then three values per field,
// then a closing "0" and an empty value. Type 13 with its 4 fields thus gives 4 + 12 + 2 = 18
// values, each ended by a NUL.
std::string definitionFields(const TypeDef& type)
{
    std::string out;
    size_t count = 0;
    appendField(out, std::to_string(type.typeNumber), false, count);
    appendField(out, type.name, false, count);
    appendField(out, std::to_string(type.integer), false, count);
    // A reader needs this count to know how many groups of three follow, so it has to come from
    // the same vector as the loop.
    appendField(out, std::to_string(type.fields.size()), false, count);
    for (const FieldDef& field : type.fields) {
        appendField(out, field.name, false, count);
        appendField(out, std::to_string(field.type), false, count);
        appendField(out, std::to_string(field.length), false, count);
    }
    appendField(out, "0", false, count);
    appendField(out, "", false, count);
    return out;
}

} // namespace

Dictionary sampleDictionary()
{
    Dictionary dictionary;
    // Types are added in rising order from 1 without gaps, which keeps type n at types[n - 1], the
    // place where Generator::next looks it up.
    for (int32_t type = 1; type <= static_cast<int32_t>(TypeNames.size()); ++type)
        dictionary.types.push_back(TypeDef{type, TypeNames[type - 1], type * 10, fieldsOfType(type)});
    // These seven fields stand in the same order as the seven values that Generator::next puts in
    // a record's header. The two lists must change together.
    dictionary.header = TypeDef{0,
                                "HEADER",
                                0,
                                {integer("RECORD_TYPE"), text("SYSTEM_ID", 8), text("ACCOUNT", 12), text("USER", 12),
                                 dateTime("LOG_TIME"), dateTime("START_TIME"), dateTime("END_TIME")}};
    return dictionary;
}

// Takes off whole years, then whole months, until the days left fall inside one month. For 40
// days, January takes 31 and leaves 9 in month index 1, which prints as 10-FEB-2001. The count
// must not be negative, which Generator::logTime ensures for its calls.
std::string logTimeText(int64_t secondsFrom2001)
{
    int64_t days = secondsFrom2001 / 86400;
    const int64_t seconds = secondsFrom2001 % 86400;
    int year = 2001;
    while (days >= (isLeap(year) ? 366 : 365)) {
        days -= isLeap(year) ? 366 : 365;
        ++year;
    }
    static constexpr std::array<int, 12> Lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    // February, index 1, gets its extra day here, so the table of lengths can stay constant.
    while (days >= Lengths[month] + (month == 1 && isLeap(year) ? 1 : 0)) {
        days -= Lengths[month] + (month == 1 && isLeap(year) ? 1 : 0);
        ++month;
    }
    char text[32];
    // Days are counted from zero, hence the + 1. The month name comes from the table, so it does
    // not depend on the locale.
    std::snprintf(text, sizeof text, "%02d-%s-%04d %02d:%02d:%02d", static_cast<int>(days + 1), Months[month], year,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

// Only a reference to the dictionary is kept, so the dictionary must outlive the generator.
Generator::Generator(uint64_t seed, const Dictionary& dictionary) : m_dictionary(dictionary), m_random(seed) {}

Record Generator::next()
{
    // Picks evenly from the restricted list, where a type given twice is drawn twice as often. The
    // chosen type need not be in the dictionary.
    if (!m_onlyTypes.empty())
        return next(m_onlyTypes[m_random() % m_onlyTypes.size()]);
    // Avoids a remainder by zero. Type 1 is then outside the empty dictionary, so the record has a
    // header and no body.
    if (m_dictionary.types.empty())
        return next(1);
    return next(static_cast<int32_t>(m_random() % m_dictionary.types.size()) + 1);
}

Record Generator::next(int32_t type)
{
    // The step is 1 to 30 seconds, so log times rise strictly from one record to the next.
    m_clock += 1 + static_cast<int64_t>(m_random() % 30);
    Record record;
    record.type = type;
    // A braced list is evaluated from left to right, so the draws happen in the order written.
    // Adding, removing or moving one changes all later values for a given seed.
    record.header = {std::to_string(type),
                     "QNSYS" + std::to_string(1 + m_random() % 3),
                     "ACCT" + std::to_string(m_random() % 50),
                     "user" + std::to_string(m_random() % 200),
                     logTime(m_clock),
                     logTime(m_clock - static_cast<int64_t>(m_random() % 600)),
                     logTime(m_clock)};
    // A type the dictionary does not define still gives a record, with its header filled and its
    // body empty.
    if (type < 1 || type > static_cast<int32_t>(m_dictionary.types.size()))
        return record;
    const TypeDef& definition = m_dictionary.types[type - 1];
    for (size_t i = 0; i < definition.fields.size(); ++i) {
        const FieldDef& field = definition.fields[i];
        // A value is drawn even when a branch below replaces it, so the replacement adds draws to
        // the stream and saves none.
        std::string value = this->value(field);
        // Values that the reports and the server's link look for.
        if (type == 11 && i == 2)
            value = m_random() % 2 ? "5633" : "1202";
        else if (type == 11 && i == 5)
            value = std::to_string(1 + m_random() % 5);
        else if ((type == 21 && i == 1) || (type == 28 && i == 4))
            value = m_random() % 2 ? "1" : "0";
        else if (type == 22 && i == 1)
            value = "5633";
        else if (type == 29 && i == 6)
            value = m_random() % 4 ? "COMMIT" : "ROLLBACK";
        else if (type == 28 && i == 7)
            value = "select * from t" + std::to_string(m_random() % 9) + (m_random() % 2 ? " where k = ?" : "");
        record.body.push_back(std::move(value));
    }
    return record;
}

// Draws a value fitting the field's kind: a number from 0 to 999999, a time up to 3599 seconds
// before the record's clock, or text. Kinds outside the enum are treated as text.
std::string Generator::value(const FieldDef& field)
{
    switch (field.type) {
    case static_cast<int32_t>(FieldKind::Integer):
        return std::to_string(m_random() % 1000000);
    case static_cast<int32_t>(FieldKind::DateTime):
        return logTime(m_clock - static_cast<int64_t>(m_random() % 3600));
    default: {
        static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._-'";
        // Text is at most 24 characters even for a field of length 255, and at least 1, so that a
        // length of zero or less cannot cause a remainder by zero.
        const size_t longest = static_cast<size_t>(std::max<int32_t>(1, std::min<int32_t>(field.length, 24)));
        const size_t length = 1 + m_random() % longest;
        std::string text;
        // The - 1 leaves out the literal's own NUL, which would otherwise end the value early in
        // the serialised bytes.
        for (size_t i = 0; i < length; ++i)
            text += Letters[m_random() % (sizeof Letters - 1)];
        return text;
    }
    }
}

std::string Generator::logTime(int64_t secondsFromStart) const
{
    // Times before the start are clamped to it, as the first records may subtract more than the
    // clock holds. The start lies 40 days into 2001, so a clock of 0 gives 10-FEB-2001 00:00:00.
    return logTimeText(std::max<int64_t>(0, secondsFromStart) + 86400 * 40);
}

// Writes four leading values, then the type definitions, then the common header definition, which
// is present even when the type count is forced to 0.
std::string dictionaryFields(const Dictionary& dictionary, bool emptyDictionary)
{
    // The same count is written out and drives the loop, so the announced number agrees with the
    // definitions that follow.
    const size_t count = emptyDictionary ? 0 : dictionary.types.size();
    std::string out;
    size_t fieldCount = 0;
    appendField(out, dictionary.version, false, fieldCount);
    appendField(out, std::to_string(count), false, fieldCount);
    appendField(out, "ACTLOG", false, fieldCount);
    appendField(out, "", false, fieldCount);
    for (size_t n = 0; n < count; ++n)
        out += definitionFields(dictionary.types[n]);
    out += definitionFields(dictionary.header);
    return out;
}

std::string recordParts(const Record& record, bool lineEnds, std::string* bodyOnly)
{
    std::string header;
    std::string body;
    // One count runs through header and body. With the seven header values of a generated record,
    // the first long run of line ends falls right after the last of them, at the boundary between
    // the parts.
    size_t count = 0;
    for (const std::string& value : record.header)
        appendField(header, value, lineEnds, count);
    for (const std::string& value : record.body)
        appendField(body, value, lineEnds, count);
    if (bodyOnly != nullptr)
        *bodyOnly = body;
    return header + body;
}

std::vector<uint64_t> writeFile(const std::filesystem::path& path, const Dictionary& dictionary,
                                const std::vector<Record>& records, const FileOptions& options)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    // The buffer starts with the dictionary, so its size is already part of the first body
    // position.
    std::string bytes = dictionaryFields(dictionary, options.emptyDictionary);
    uint64_t written = 0; // bytes already in the file; the buffer holds what follows
    std::vector<uint64_t> bodyPositions;
    for (size_t i = 0; i < records.size(); ++i) {
        // Works on a copy, so the oversize option leaves the caller's records as they were.
        Record record = records[i];
        if (options.oversizePart && i == 0 && !record.body.empty())
            record.body.front() = std::string(OversizeValueLength, 'X');
        std::string body;
        const std::string parts = recordParts(record, options.lineEnds, &body);
        // Taken before the parts are appended. With 1000 bytes so far and parts of 130 bytes, 50
        // of them body, the body starts at 1000 + 130 - 50 = 1080.
        bodyPositions.push_back(written + bytes.size() + parts.size() - body.size());
        // Drops half the body and one byte more: a body of 50 bytes loses 26 and keeps 24. Its
        // position is still the one computed for the whole record.
        if (options.cutLastPart && i + 1 == records.size())
            bytes += parts.substr(0, parts.size() - body.size() / 2 - 1);
        else
            bytes += parts;
        // Empties the buffer once it passes 4 MiB, to bound memory. Adding its size to written
        // before clearing keeps later positions correct.
        if (bytes.size() > (1u << 22)) {
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            written += bytes.size();
            bytes.clear();
        }
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed write leaves the stream in a failed state, so this one check also catches errors
    // from the writes in the loop.
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.string());
    return bodyPositions;
}

std::string fileName(const std::string& prefix, int year, int dayOfYear, int hour, int minute, int second, bool stamped)
{
    if (!stamped)
        return prefix + ".LOG";
    char stamp[32];
    // Zero padding gives the stamp a fixed width of 13 digits: year 2001, day 60 and 23:59:59
    // become 2001060235959.
    std::snprintf(stamp, sizeof stamp, "%04d%03d%02d%02d%02d", year, dayOfYear, hour, minute, second);
    return prefix + stamp + ".LOG";
}

std::string dictionaryMessage(const Dictionary& dictionary)
{
    return "4" + dictionaryFields(dictionary);
}

std::string recordMessage(const Record& record)
{
    // Messages carry no line ends; those exist only as an option of the file.
    return "5" + recordParts(record, false);
}

} // namespace actloggen
