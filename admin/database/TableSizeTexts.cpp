/*
 * Builds the catalogue queries and storage-manager lines that find the files of tables and
 * indexes, and turns the replies into byte counts and display texts. Ids lead to file queries, and
 * the file names and groups they return lead to fileSizeLine; the older route goes from a group
 * and an id straight to olderFilesLine and listedBytes. The functions keep nothing between calls,
 * so the caller holds the order and the running totals.
 */
#include "admin/database/TableSizeTexts.h"

#include "admin/browser/CommandValues.h"
#include "admin/database/ReportQueries.h"
#include "admin/database/SQLText.h"
#include "admin/frame/PlainListing.h"
#include "admin/frame/TextRoutines.h"

#include <array>
#include <charconv>
#include <cmath>

namespace arkadmin::database::tablesize {

std::optional<std::string> tableFilesQuery(std::string_view tableId)
{
    // The id goes into the statement without quotes, so only what catalogueId accepts gets there;
    // otherwise no query is built.
    const std::optional<std::string> id = catalogueId(tableId);
    if (!id)
        return std::nullopt;
    return "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE OBJECT_TYPE IN ('T','L') AND ID = " + *id;
}

std::string indexIdsQuery(std::string_view owner, std::string_view table)
{
    return "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBLOWNER=" + literal(owner) + " AND TBL=" + literal(table) +
           " AND IDXMETHOD<>'R'";
}

std::optional<std::string> indexFilesQuery(std::string_view indexId)
{
    const std::optional<std::string> id = catalogueId(indexId);
    if (!id)
        return std::nullopt;
    return "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = " + *id +
           " AND (OBJECT_TYPE='H' OR OBJECT_TYPE='V')";
}

std::optional<std::string> fileSizeLine(std::string_view file, std::string_view group)
{
    // The file name stands between double quotes and the group stands bare, so each passes the
    // check for its own place.
    if (!quotableValue(QString::fromStdString(std::string(file))) ||
        !bareValue(QString::fromStdString(std::string(group))))
        return std::nullopt;
    return "SHOW FILE \"" + std::string(file) + "\" /BRIEF /GROUP=" + std::string(group) + " /VERS=0 /ORDER=ANY /XML";
}

int64_t fileBytes(std::string_view size)
{
    // Commas are dropped first, so 1,234,567 reads as 1234567. from_chars stops at the first
    // character it cannot use, so the end test is what makes 12 KB give 0 rather than 12; a number
    // too large for 64 bits also gives 0.
    std::string digits;
    for (char ch : GenFuncs::trimBlanks(size))
        if (ch != ',')
            digits += ch;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return value < 1 ? 1 : value;
}

std::string olderGroupQuery(std::string_view tablespace)
{
    return "SELECT GROUPID FROM SYSADM.SYSQNSPACE WHERE TSNAME=" + literal(tablespace);
}

std::string olderIndexIdsQuery(std::string_view owner, std::string_view table)
{
    return "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBL=" + literal(table) + " AND TBLOWNER=" + literal(owner);
}

std::optional<std::string> olderFilesLine(std::string_view database, std::string_view site, std::string_view id,
                                          std::string_view group)
{
    std::optional<std::string> digits = catalogueId(id);
    if (!digits)
        return std::nullopt;
    // As "%9.9d" writes a whole number: at least nine digits.
    if (digits->size() < 9)
        digits->insert(0, 9 - digits->size(), '0');
    // For database DB, site 7 and id 42 the mask is DB.7.000000042*. Empty parts are tested on
    // their own, because the joined mask is never empty.
    const std::string mask = std::string(database) + "." + std::string(site) + "." + *digits + "*";
    if (database.empty() || site.empty() || !bareValue(QString::fromStdString(mask)) ||
        !bareValue(QString::fromStdString(std::string(group))))
        return std::nullopt;
    return "SHOW FILE " + mask + " /FULL /GROUP=" + std::string(group) + " /VERS=*";
}

int64_t listedBytes(std::string_view reply)
{
    int64_t bytes = 0;
    for (const PlainItems& file : readPlainListing(reply, "FILE"))
        bytes += fileBytes(plainText(file, "SIZE"));
    return bytes;
}

double megabytes(int64_t bytes)
{
    return double(bytes) / kBytesPerMB;
}

std::string decimalMB(double megabytes)
{
    // Rounding to whole hundredths before splitting lets a carry reach the integer part: 2.999
    // becomes 300 and prints 3.00.
    const long long cents = std::llround(megabytes * 100.0);
    const long long whole = cents / 100;
    const int fraction = int(cents % 100);
    return grouped(whole) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

std::string totalText(int64_t bytes)
{
    const double mb = megabytes(bytes);
    // The limit is tested before rounding: 1,023,999 bytes is still less than 1, and 1,024,000
    // gives 1.00.
    return mb < 1 ? std::string("less than 1") : decimalMB(mb);
}

std::string statusText(int64_t tables, int64_t bytes)
{
    const std::string using_ = "using " + totalText(bytes) + "MB of storage";
    if (tables == 1)
        return " 1 table, " + using_;
    return " " + grouped(tables) + " tables, " + using_;
}

std::string footLine(int64_t bytes, const QDateTime& now)
{
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = now.date();
    const QTime time = now.time();
    // Hours 0 and 12 both show as 12, told apart by am and pm; hour 15 shows as 3.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const std::string day = (date.day() < 10 ? "0" : "") + std::to_string(date.day());
    const std::string minute = (time.minute() < 10 ? "0" : "") + std::to_string(time.minute());
    return GenFuncs::Capitalize(totalText(bytes)) + "MB total as of " + kMonths[size_t(date.month() - 1)] + " " + day +
           ", " + std::to_string(date.year()) + " " + std::to_string(hour) + ":" + minute +
           (time.hour() < 12 ? " am" : " pm");
}

std::string barHint(double megabytes, bool olderBuild)
{
    if (olderBuild)
        return grouped(std::llround(megabytes)) + " ";
    return decimalMB(megabytes) + "MB";
}

double axisMaximum(double largest)
{
    if (!(largest > 0))
        return 10;
    const double power = std::pow(10.0, std::floor(std::log10(largest)));
    // For 37 the power is 10 and the steps try 10, 20 and 50, so 50 is the maximum; 70 goes on to
    // 100. The return after the loop covers a power that rounding left slightly too small.
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= largest)
            return step * power;
    return 10 * power;
}

} // namespace arkadmin::database::tablesize
