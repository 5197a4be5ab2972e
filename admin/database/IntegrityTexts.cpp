/*
 * Builds the storage-manager command and the two catalogue queries of the segment test, and turns
 * counts and sizes from replies into numbers or display text. The number helpers share
 * wholeBytes(), and each decides for itself what unreadable text becomes.
 */
#include "admin/database/IntegrityTexts.h"

#include "admin/browser/CommandValues.h"
#include "admin/database/ReportQueries.h"
#include "admin/database/SQLText.h"

#include <charconv>
#include <cmath>

namespace arkadmin::database::integrity {

namespace {

//! The digits of a whole number, grouping commas dropped; std::nullopt when it is none.
std::optional<int64_t> wholeBytes(std::string_view text)
{
    std::string digits;
    for (char ch : text)
        if (ch != ',')
            digits += ch;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be a number: "1,234" gives 1234, while "12K", empty text and an
    // overflowing value give none.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> segmentFilesLine(std::string_view database)
{
    // The name goes into the command unquoted, so one that is not a bare value yields no command.
    if (!bareValue(QString::fromStdString(std::string(database))))
        return std::nullopt;
    return "SHOW FILE " + std::string(database) + ".*  /GROUP=* /BRIEF /XML";
}

std::string tableFilesQuery(std::string_view database)
{
    // Column order matters: catalogueRows() reads file, object name and owner by position, here
    // and in the index query.
    return "SELECT FILENAME, TBL, OWNER FROM SYSADM.SYSTABLES, SYSADM.SYSARKFILES WHERE OBJECT_TYPE IN ('T', 'L') "
           "AND FILENAME LIKE " +
           literal(std::string(database) + ".%") + " AND SYSADM.SYSTABLES.ID = SYSADM.SYSARKFILES.ID";
}

std::string indexFilesQuery(std::string_view database)
{
    return "SELECT DISTINCT FILENAME, IDXNAME, IDXOWNER FROM SYSADM.SYSINDEXES, SYSADM.SYSARKFILES WHERE "
           "OBJECT_TYPE IN ('V', 'H') AND FILENAME LIKE " +
           literal(std::string(database) + ".%") + " AND SYSADM.SYSINDEXES.ID = SYSADM.SYSARKFILES.ID";
}

std::string kilobytes(std::string_view bytes)
{
    const std::optional<int64_t> value = wholeBytes(bytes);
    if (!value)
        return std::string(bytes);
    const double kb = double(*value) / 1024.0;
    // Sizes under 1024 bytes, 0 included, show as 1; 1536 bytes are 1.5 and round to 2.
    return grouped(kb < 1 ? 1 : std::llround(kb));
}

int64_t countOf(std::string_view text)
{
    // Unreadable text counts as 0, which callers treat like an empty result.
    return wholeBytes(text).value_or(0);
}

std::string resultText(int64_t count)
{
    if (count == 0)
        return " No inconsistencies found - integrity good";
    return countText(count, " 1 inconsistency found", " inconsistencies found");
}

} // namespace arkadmin::database::integrity
