/*
 * Chooses a connection-string form from a driver description and assembles the string.
 * buildConnectionString first refuses unusable input, then writes DSN, UID and PWD, the host part
 * that differs by driver, and DATABASE last. Account, password and database pass through
 * connectionValue; the DSN and the host are only checked, as they are written bare.
 */
#include "server/links/odbc/ConnectionString.h"

#include <algorithm>

namespace hgserver {

namespace {

bool holdsAnyOf(std::string_view value, std::string_view characters)
{
    return value.find_first_of(characters) != std::string_view::npos;
}

bool needsBraces(std::string_view value)
{
    // This return also keeps front() and back() below from being called on an empty view, which is
    // undefined.
    if (value.empty())
        return false;
    return holdsAnyOf(value, ";{}=") || value.front() == ' ' || value.back() == ' ';
}

bool holdsControlCharacter(std::string_view value)
{
    // Without the cast, bytes of 0x80 and above would be negative where char is signed and would
    // count as control characters.
    return std::any_of(value.begin(), value.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; });
}

// The data-source name and the host are written bare, and the host may stand between single quotes.
bool isSafeBareName(std::string_view value)
{
    // The single quote is refused for every driver kind, although only the Other form puts the
    // host between quotes.
    return !holdsAnyOf(value, ";{}='") && !holdsControlCharacter(value);
}

bool holdsNul(std::string_view value)
{
    return value.find('\0') != std::string_view::npos;
}

} // namespace

DriverKind driverKindOf(std::string_view driverDescription)
{
    if (driverDescription.starts_with("SQL Server"))
        return DriverKind::SQLServer;
    if (driverDescription.starts_with("Arkelon"))
        return DriverKind::Arkelon;
    return DriverKind::Other;
}

std::string connectionValue(std::string_view value)
{
    if (!needsBraces(value))
        return std::string(value);
    std::string braced = "{";
    for (char c : value) {
        // For a}b the loop appends a, then } twice, then b, so the finished value is {a}}b}.
        braced += c;
        if (c == '}')
            braced += '}';
    }
    braced += '}';
    return braced;
}

std::optional<std::string> buildConnectionString(DriverKind kind, const ConnectionSettings& settings)
{
    if (!isSafeBareName(settings.DSN) || !isSafeBareName(settings.Host))
        return std::nullopt;
    if (holdsNul(settings.Account) || holdsNul(settings.Password) || holdsNul(settings.Database) ||
        holdsNul(settings.Attributes))
        return std::nullopt;

    std::string text = "DSN=" + settings.DSN + ";" + "UID=" + connectionValue(settings.Account) + ";" +
                       "PWD=" + connectionValue(settings.Password) + ";";
    switch (kind) {
    case DriverKind::SQLServer:
        text += "SERVER=" + settings.Host + ";" + settings.Attributes + ";";
        break;
    case DriverKind::Arkelon:
        text += "HOST=" + settings.Host + ";";
        break;
    case DriverKind::Other:
        text += "HOST='" + settings.Host + "';" + settings.Attributes + ";";
        break;
    }
    text += "DATABASE=" + connectionValue(settings.Database);
    return text;
}

} // namespace hgserver
