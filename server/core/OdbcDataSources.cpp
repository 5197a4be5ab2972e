/*
 * Walks the ODBC system data sources through a caller's callback, and joins an environment's
 * diagnostic records into one text. Both loops give ODBC fresh zeroed buffers in each round and
 * read them back through bufferText. After a failed walk, fetch the diagnostics before making
 * another ODBC call on the same environment, because such a call discards the old records.
 */
#include "server/core/OdbcDataSources.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

namespace hgserver {

namespace {

// The search for the NUL stops at the buffer's size, so a full buffer without one is not overrun.
std::string_view bufferText(const SQLCHAR* buffer, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(buffer);
    return std::string_view(text, ::strnlen(text, size));
}

} // namespace

SQLRETURN visitSystemDataSources(SQLHENV environment,
                                 const std::function<bool(std::string_view name, std::string_view description)>& visit)
{
    SQLUSMALLINT direction = SQL_FETCH_FIRST_SYSTEM;
    for (;;) {
        SQLCHAR name[33] = {};
        SQLCHAR description[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN result = SQLDataSources(environment, direction, name, sizeof name, &nameLength, description,
                                                sizeof description, &descriptionLength);
        // SQL_NO_DATA is no success code, so the normal end of the list leaves here too.
        if (!SQL_SUCCEEDED(result))
            return result;
        // The views point into this round's buffers; a visitor must copy what it wants to keep.
        if (!visit(bufferText(name, sizeof name), bufferText(description, sizeof description)))
            return result;
        direction = SQL_FETCH_NEXT;
    }
}

std::string environmentDiagnostics(SQLHENV environment)
{
    std::string text;
    // Diagnostic records are numbered from 1; with none at all the result is an empty text.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLCHAR message[256] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN result =
            SQLGetDiagRec(SQL_HANDLE_ENV, environment, record, state, &nativeError, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(result))
            break;
        // The driver's length, but never past the end of what it wrote.
        const std::string_view written = bufferText(message, sizeof message);
        // For a cut message ODBC reports the full length: 300 with 255 characters written gives
        // 255, and a negative length gives 0.
        const std::string messageText(
            written.substr(0, std::clamp<size_t>(size_t(std::max<SQLSMALLINT>(length, 0)), 0, written.size())));
        if (record == 1)
            text = messageText + ", SQLSTATE = " + std::string(bufferText(state, sizeof state));
        else
            text += "  " + messageText;
    }
    return text;
}

} // namespace hgserver
