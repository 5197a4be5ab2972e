/*
 * Decides which names need quoting and puts picked entries into SQL text. needsQuotes tests the
 * characters of a name and then the reserved words, pickedPart applies it to both halves of a
 * qualified entry, and insertAtCaret splices the result into the statement. Apart from the
 * constant word list, built once, nothing is kept between calls.
 */
#include "admin/database/ViewText.h"

#include "admin/database/SQLText.h"

#include <algorithm>
#include <cctype>

namespace arkadmin::database {

namespace {

constexpr const char* kReserved[] = {
    "A", "ABS", "ADD", "ADD_MONTHS", "ALL", "ALTER", "AN", "AND", "ANY", "ARRAY", "AS", "ASC", "ASCII", "AUTO", "AVG",
    "BEGIN", "BETWEEN", "BIGINT", "BINARY", "BIND", "BINDING", "BIT", "BY", "CALL", "CAST", "CHAR", "CHARACTER",
    "CHECK", "CHR", "CLEANUP", "CLOSE", "COLGROUP", "COMMIT", "COMPLEX", "COMPRESS", "CONNECT", "CONNECTION",
    "CONSTRAINT", "CONTINUE", "COUNT", "CREATE", "CURRENT", "CURSOR", "CVAR", "DATABASE", "DATE", "DAYOFMONTH",
    "DAYOFWEEK", "DAYOFYEAR", "DAYS", "DBA", "DEC", "DECIMAL", "DECLARATION", "DECLARE", "DECODE", "DEFAULT",
    "DEFINITION", "DELETE", "DESC", "DESCRIBE", "DESCRIPTOR", "DIRECT", "DISCONNECT", "DISTINCT", "DOUBLE", "DROP",
    "EDC", "END", "ESCAPE", "EXCLUSIVE", "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXPLICIT", "EXTERN", "FETCH", "FILE",
    "FLOAT", "FOR", "FOREIGN", "FOUND", "FROM", "GO", "GOTO", "GRANT", "GREATEST", "GROUP", "HASH", "HASH_ATF",
    "HASH_FSET", "HASH_VSET", "HASH_VTF", "HAVING", "HOUR", "IDENTIFIED", "IMMEDIATE", "IN", "INDEX", "INDEXPAGES",
    "INDICATOR", "INITCAP", "INPUT", "INSERT", "INSTR", "INT", "INTEGER", "INTERFACE", "INTERSECT", "INTO", "IS",
    "ISOLATION", "JOIN", "KEY", "LAST_DAY", "LEAST", "LEFT", "LENGTH", "LEVEL", "LIKE", "LINK", "LIST", "LOAD",
    "LOCK", "LOG", "LONG", "LOWER", "LPAD", "LTRIM", "LVARBINARY", "LVARCHAR", "MAIN", "MAX", "MIN", "MINUS",
    "MINUTE", "MODE", "MODIFY", "MONEY", "MONTH", "MONTHS_BETWEEN", "NEXT ", "NEXT_DAY", "NOCOMPRESS", "NOT", "NOW",
    "NOWAIT", "NULL", "NUMBER", "NUMERIC", "NVL", "OF", "ON", "OPEN", "OPTION", "OR", "ORDER", "OUTER", "OUTPUT",
    "PCTFREE", "PRECISION", "PREPARE", "PRIMARY", "PRIVILEGES", "PUBLIC", "QUARTER", "QUESTION", "RANGE", "RAW",
    "READ", "REAL", "RECORD", "REFERENCES", "RENAME", "RESOURCE", "RETURN", "REVOKE", "ROLLBACK", "ROWID", "ROWNUM",
    "RPAD", "RTRIM", "SCAN", "SECTION", "SECOND", "SELECT", "SERVICE", "SET", "SHARE", "SHORT", "SIZE", "SMALLINT",
    "SOME", "SPACE", "SQL", "SQLERROR", "SQLWARNING", "START", "STATIC", "STATISTICS", "STOP", "STORAGE_ATTRIBUTES",
    "STORAGE_MANAGER", "SUBSTR", "SUM", "SYNONYM", "SYSDATE", "SYSTIME", "SYSTIMESTAMP", "TABLE", "TABLESPACE",
    "TABLE_ATF", "TABLE_FSET", "TABLE_VSET", "TABLE_VTF", "TIME", "TIMEOUT", "TIMESTAMP", "TINYINT", "TO", "TO_CHAR",
    "TO_DATE", "TO_NUMBER", "TO_TIME", "TPE", "TRANSACTION", "TRANSLATE", "TYPE", "UNION", "UNIQUE", "UNSIGNED",
    "UPDATE", "UPPER", "USER", "USING", "UID", "UUID", "VALUE", "VALUES", "VALUE_ATF", "VALUE_FSET", "VALUE_VSET",
    "VALUE_VTF", "VALUES", "VARBINARY", "VARCHAR", "VARIABLES", "VERSION", "VIEW", "WEEK", "WHENEVER", "WHERE",
    "WITH", "WORK", "YEAR"};

// Only the plain letters A to Z count, whatever the locale, so an accented letter makes a name
// need quotes.
bool isLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal takes its length from a alone and would read
    // past a shorter b. The casts keep negative char values away from toupper, for which they are
    // undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string quotedIfNeeded(std::string_view part)
{
    return needsQuotes(part) ? identifier(part) : std::string(part);
}

} // namespace

const std::vector<std::string>& reservedWords()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> words(std::begin(kReserved), std::end(kReserved));
    return words;
}

// ORDERS1 passes unquoted; Orders needs quotes for its lower-case letters, 1ORDERS for its first
// character and DATE because it is reserved. An empty name also reports true.
bool needsQuotes(std::string_view name)
{
    if (name.empty() || !isLetter(name.front()))
        return true;
    for (const char ch : name)
        if ((ch >= 'a' && ch <= 'z') || !(isLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_'))
            return true;
    // Reached only by names of capitals, digits and underscores, since the loop has already
    // returned for the rest.
    const auto& words = reservedWords();
    return std::any_of(words.begin(), words.end(), [name](const std::string& word) { return equalNoCase(word, name); });
}

std::vector<std::string> viewSymbols(bool olderBuild)
{
    std::vector<std::string> symbols{"*",   "=",        "<>",    ">",        "<",      ">=",   "<=",    "( )",
                                     "*=",  "=*",       "ALL",   "AND",      "ASC",    "DESC", "DISTINCT", "FETCH",
                                     "FOR", "FROM",     "GROUP BY", "HAVING", "INTO", "ONLY", "OR",    "ORDER BY",
                                     "READ", "SELECT",  "WHERE", "UNION"};
    if (olderBuild) {
        // Each word goes in before its alphabetical neighbour. The 28 symbols become 30, and the
        // empty entry below makes 31, against 29 for the other build.
        symbols.insert(std::find(symbols.begin(), symbols.end(), "INTO"), "INTERSECT");
        symbols.insert(std::find(symbols.begin(), symbols.end(), "ONLY"), "MINUS");
    }
    symbols.emplace_back();
    return symbols;
}

std::string pickedPart(std::string_view entry, bool olderBuild)
{
    const size_t dot = entry.find('.');
    // An entry without a dot, such as GROUP BY or a column name, goes in as it stands and is never
    // quoted.
    if (olderBuild || dot == std::string_view::npos)
        return std::string(entry);
    // Only the first dot separates: SALES.A.B gives the owner SALES and the name A.B, which is
    // quoted because of its own dot.
    return quotedIfNeeded(entry.substr(0, dot)) + "." + quotedIfNeeded(entry.substr(dot + 1));
}

std::string insertAtCaret(std::string_view text, size_t caret, std::string_view part)
{
    // Both values count bytes. A caret past the end is brought back to the end, since substr
    // throws for a start beyond the size. "SELECT " with caret 7 and part COL1 gives "SELECT COL1
    // ", ready for the next part.
    caret = std::min(caret, text.size());
    std::string result(text.substr(0, caret));
    result += part;
    result += text.substr(caret);
    result += ' ';
    return result;
}

} // namespace arkadmin::database
