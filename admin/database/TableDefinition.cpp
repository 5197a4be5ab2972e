/*
 * Checks what is entered for the columns of a new table and builds the CREATE TABLE text from it.
 * An entry goes through checkColumn, rowOf turns it into a row, and createTableStatement joins one
 * columnClause per row. Rows can also come from catalogue values through cloneRow or
 * olderCloneRow, and checkRow tests a finished row of either origin. LOB choices travel inside a
 * row as display texts, which the storage dialog's functions write and lobOptionsOf and
 * columnClause parse again. The functions keep no state between calls. The statement builders
 * refuse nothing themselves, so the checks have to run before them.
 */
#include "admin/database/TableDefinition.h"

#include "admin/database/SQLText.h"
#include "admin/frame/CodeTables.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace arkadmin::database {

namespace {

// Each entry holds name, class, fixed length and greatest length. The fixed length counts only for
// the Fixed class, and a greatest length of 0 means checkColumn applies no upper limit, as for
// NUMERIC. Lookups compare the names exactly, so they must stay in upper case.
constexpr std::array<DataType, 15> kTypes = {{
    {"BINARY", TypeClass::Length, 0, 256},
    {"CHARACTER", TypeClass::Length, 0, 256},
    {"DATE", TypeClass::Fixed, 4, 0},
    {"FLOAT", TypeClass::Fixed, 8, 0},
    {"INTEGER", TypeClass::Fixed, 4, 0},
    {"NUMERIC", TypeClass::Length, 0, 0},
    {"DECIMAL", TypeClass::Length, 0, 0},
    {"REAL", TypeClass::Fixed, 4, 0},
    {"SMALLINT", TypeClass::Fixed, 2, 0},
    {"TIME", TypeClass::Fixed, 4, 0},
    {"TIMESTAMP", TypeClass::Fixed, 8, 0},
    {"VARBINARY", TypeClass::Length, 0, 32705},
    {"VARCHAR", TypeClass::Length, 0, 32705},
    {"BLOB", TypeClass::Lob, 0, 0},
    {"CLOB", TypeClass::Lob, 0, 0},
}};

// The tail of a message: it starts with a space because it is appended to "The Column Name" or
// "The Table Name".
constexpr const char* kNameRule = " must be 1 to 32 letters, digits or underscores.";

// Strips spaces only; tabs and line ends stay. Text made up of spaces alone gives an empty string.
std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string leftTrimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

bool digitsOnly(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

//! A number as the storage dialog reads it: anything that is not a number counts as 0.
long long numberOrZero(std::string_view text)
{
    const std::string value = trimmed(text);
    // The limit of 12 digits keeps std::stoll from throwing on a value out of range. A sign is not
    // a digit, so "-5" gives 0 as well, which checkLobOptions then refuses as being below 1.
    if (!digitsOnly(value) || value.size() > 12)
        return 0;
    return std::stoll(value);
}

//! "<digits>" or "<digits>,<digits>": what may stand between the parentheses of a length type.
bool lengthText(std::string_view text, bool withScale)
{
    if (!withScale)
        return digitsOnly(text);
    // The split is at the first comma, so "10,2,3" fails on its second part "2,3". Spaces fail
    // too: "10, 2" is refused.
    const auto comma = text.find(',');
    return comma != std::string_view::npos && digitsOnly(text.substr(0, comma)) && digitsOnly(text.substr(comma + 1));
}

//! "<n>", "<n>KB", "<n>MB" or "<n>GB".
bool lobSizeValid(std::string_view text)
{
    const std::string size = leftTrimmed(text);
    // "10MB" ends in B with M before it, so only "10" has to be digits. A plain "10B" misses this
    // branch and fails below, and so does "KB", which has no number in front.
    if (size.size() > 2 && size.back() == 'B' &&
        std::string_view("KMG").find(size[size.size() - 2]) != std::string::npos)
        return digitsOnly(std::string_view(size).substr(0, size.size() - 2));
    return digitsOnly(size);
}

//! The number of an "Inline: <n>" or "Inline: <n>KB" text.
std::string inlineNumber(std::string_view strategy)
{
    // For "Inline: 16KB" the part after the colon is " 16KB", cut at KB and trimmed to "16". Text
    // without a colon gives an empty string, which digitsOnly refuses.
    const auto colon = strategy.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string_view rest = strategy.substr(colon + 1);
    if (const auto kb = rest.find("KB"); kb != std::string_view::npos)
        rest = rest.substr(0, kb);
    return trimmed(rest);
}

// Gives the text behind the first occurrence of the marker, or an empty string when the marker
// does not occur.
std::string after(std::string_view text, std::string_view marker)
{
    const auto at = text.find(marker);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(at + marker.size()));
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char may hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    return out;
}

// A result row with fewer values than expected reads as empty strings instead of running past the
// end of the vector.
std::string valueAt(const std::vector<std::string>& values, size_t index)
{
    return index < values.size() ? values[index] : std::string();
}

// Drops leading zeros from a whole number: "0010" becomes "10" and "000" becomes "0". Anything
// else, such as "-5" or an empty value, comes back merely trimmed.
std::string wholeOrText(std::string_view text)
{
    const std::string value = trimmed(text);
    if (!digitsOnly(value))
        return value;
    const auto first = value.find_first_not_of('0');
    return first == std::string::npos ? "0" : value.substr(first);
}

std::optional<Refusal> duplicateName(const ColumnEntry& entry, const std::vector<ColumnRow>& rows)
{
    // Names are compared exactly, so two spellings that differ only in case do not count as
    // duplicates.
    if (std::none_of(rows.begin(), rows.end(), [&](const ColumnRow& row) { return row.name == entry.name; }))
        return std::nullopt;
    return Refusal{"A column named " + entry.name +
                       " already exists; no duplicates are allowed. If editing, click the Replace button to place "
                       "your changes into the defined columns list.",
                   "name"};
}

} // namespace

// The lookup is case-sensitive. For a name outside the table the result has class Unknown and its
// name still points into the caller's text, so that text must outlive the result.
DataType dataType(std::string_view name)
{
    const auto found =
        std::find_if(kTypes.begin(), kTypes.end(), [name](const DataType& type) { return type.name == name; });
    return found == kTypes.end() ? DataType{name, TypeClass::Unknown, 0, 0} : *found;
}

std::vector<std::string> typeList(bool lobTypes, bool olderBuild)
{
    std::vector<std::string> names;
    const bool lobs = lobTypes && !olderBuild;
    // The order of the list is that of kSQLDataTypesA. A name there that kTypes lacks has class
    // Unknown and is still listed; only LOB types, and DECIMAL in the older build, are filtered
    // out.
    for (std::string_view name : GenFuncs::kSQLDataTypesA)
        if ((lobs || dataType(name).kind != TypeClass::Lob) && !(olderBuild && name == "DECIMAL"))
            names.emplace_back(name);
    return names;
}

// Returns the first refusal found, so the order of the tests decides which message the user sees.
// The second text of a refusal tells which entry it concerns.
std::optional<Refusal> checkColumn(const ColumnEntry& entry, const std::vector<ColumnRow>& rows, bool lobTypes,
                                   bool olderBuild)
{
    // The older build has no LOB columns. Clearing the flag makes BLOB and CLOB fall under the
    // same refusal as an unknown type below.
    if (olderBuild)
        lobTypes = false;
    if (entry.name.empty())
        return Refusal{"There is no Column Name entry.", "name"};
    if (!validName(entry.name))
        return Refusal{std::string("The Column Name") + kNameRule, "name"};
    // The two builds differ only in when duplicates are reported: here before type and length are
    // looked at, in the older build after both.
    if (!olderBuild)
        if (auto refusal = duplicateName(entry, rows))
            return refusal;
    if (entry.type.empty())
        return Refusal{"There is no Column Data Type entry.", "type"};
    const DataType type = dataType(entry.type);
    if (type.kind == TypeClass::Unknown || (type.kind == TypeClass::Lob && !lobTypes) ||
        (olderBuild && type.name == "DECIMAL"))
        return Refusal{"There is no Column Data Type entry.", "type"};
    // Fixed types need a length entry as well, although rowOf later replaces it with the length
    // from kTypes. A LOB has its size in lobSize instead.
    if (entry.length.empty() && type.kind != TypeClass::Lob)
        return Refusal{"There is no Column Length entry.", "length"};
    if (olderBuild)
        if (auto refusal = duplicateName(entry, rows))
            return refusal;
    if (lobTypes && type.kind == TypeClass::Lob && entry.lobSize.empty())
        return Refusal{"You must specify a size for the LOB.", "lob"};
    if (type.maxLength > 0) {
        // -1 stands for text that is not a number, so "abc" gets the same refusal as 257 does for
        // CHARACTER, while 256 passes.
        const long long length = digitsOnly(trimmed(entry.length)) ? numberOrZero(entry.length) : -1;
        if (length < 0 || length > type.maxLength)
            return Refusal{"The column length specified exceeds the maximum allowed (" +
                               std::to_string(type.maxLength) + ") for the selected data type.",
                           "length"};
    }
    if (type.name == "NUMERIC" && entry.length.find(',') == std::string::npos)
        return Refusal{"The length value for NUMERIC type columns must specify precision and scale, in the format: "
                       "<precision>,<scale>",
                       "length"};
    // Only leading spaces are removed, just as columnClause does when it writes the length, so "20
    // " is refused here even though the limit test above accepted it. Only NUMERIC may carry a
    // scale; "10,2" is refused for DECIMAL.
    if (type.kind == TypeClass::Length && !lengthText(leftTrimmed(entry.length), type.name == "NUMERIC"))
        return Refusal{"The Column Length must be a whole number, or <precision>,<scale> for NUMERIC.", "length"};
    if (!validDefault(entry.defaultValue))
        return Refusal{"The Default Value must be at most 32 characters without quote characters.", "default"};
    return std::nullopt;
}

// Checks nothing, so the entry should have passed checkColumn first. The length comes from a
// different place for each class: kTypes for Fixed, lobSize for LOB, the length entry for the
// rest.
ColumnRow rowOf(const ColumnEntry& entry, bool lobTypes)
{
    const DataType type = dataType(entry.type);
    ColumnRow row;
    row.name = entry.name;
    row.type = entry.type;
    if (type.kind == TypeClass::Fixed)
        row.length = std::to_string(type.fixedLength);
    else if (type.kind == TypeClass::Lob)
        row.length = entry.lobSize;
    else
        row.length = entry.length;
    row.nullOK = entry.nullOK;
    row.defaultValue = entry.defaultValue;
    // Without LOB support both texts stay empty, and columnClause then has no LOB clause to add.
    if (lobTypes) {
        row.lobStrategy = entry.lobStrategy;
        row.lobStorage = entry.lobStorage;
    }
    return row;
}

std::optional<Refusal> checkTableName(std::string_view name)
{
    if (name.empty())
        return Refusal{"You must enter a table name.", "table"};
    // The prefix is compared in upper case, so "sysLog" is refused too. A name shorter than three
    // characters is no problem, since substr stops at its end.
    if (upper(name.substr(0, 3)) == "SYS")
        return Refusal{"You cannot create a table whose name begins with \"SYS\". Please enter a different table name.",
                       "table"};
    if (!validName(name))
        return Refusal{std::string("The Table Name") + kNameRule, "table"};
    return std::nullopt;
}

// Also covers rows that never went through checkColumn, such as cloned ones. It tests the parts
// that go into the statement without quoting, but not the greatest length of the type.
std::optional<Refusal> checkRow(const ColumnRow& row)
{
    const std::string where = " (column " + row.name + ")";
    if (!validName(row.name))
        return Refusal{std::string("The Column Name") + kNameRule, "name"};
    if (!validDefault(row.defaultValue))
        return Refusal{"The Default Value must be at most 32 characters without quote characters." + where, "default"};
    const DataType type = dataType(row.type);
    bool lengthOK = true;
    switch (type.kind) {
    case TypeClass::Unknown:
        // A type missing from kTypes is let through if it has the form of a name, because
        // columnClause writes the type into the statement as it stands. No length is written for
        // such a type, so none is checked.
        if (!validName(row.type))
            return Refusal{"The Data Type is not valid" + where + ".", "type"};
        break;
    case TypeClass::Length:
        lengthOK = lengthText(leftTrimmed(row.length), type.name == "NUMERIC");
        break;
    case TypeClass::Lob:
        lengthOK = lobSizeValid(row.length);
        break;
    case TypeClass::Fixed:
        break;
    }
    if (!lengthOK)
        return Refusal{"The Column Length is not valid" + where + ".", "length"};
    // The colon marks a strategy with a limit, and its number ends up unquoted inside INLINE(...).
    // The other strategies carry no number.
    if (row.lobStrategy.find(':') != std::string::npos && !digitsOnly(inlineNumber(row.lobStrategy)))
        return Refusal{"The LOB Strategy is not valid" + where + ".", "lob"};
    return std::nullopt;
}

// --- the storage dialog -----------------------------------------------------------------------------------------

std::optional<std::string> checkLobOptions(const LobOptions& options)
{
    // Text that is not a number becomes 0 and so fails the lower bound of each unit. The KB, MB
    // and GB limits all amount to 2 GB: 2,097,152 KB is 2,048 MB. The byte limit lies ten below
    // that.
    const long long size = numberOrZero(options.size);
    switch (options.sizeUnit) {
    case SizeUnit::Bytes:
        if (size < 1 || size > 2147483638)
            return "Invalid size. Value must be between 1 and 2,147,483,638 bytes.";
        break;
    case SizeUnit::KB:
        if (size < 1 || size > 2097152)
            return "Invalid size. Value must be between 1 and 2,097,152 KB.";
        break;
    case SizeUnit::MB:
        if (size < 1 || size > 2048)
            return "Invalid size. Value must be between 1 and 2,048 MB.";
        break;
    case SizeUnit::GB:
        if (size < 1 || size > 2)
            return "Invalid size. Value must be 1 or 2 GB.";
        break;
    }
    if (options.strategy == Strategy::InlineLimit) {
        const long long inlineSize = numberOrZero(options.inlineSize);
        if (options.inlineKB && (inlineSize < 1 || inlineSize > 32))
            return "Invalid inline data storage size. Value must be between 1 and 32 KB.";
        if (!options.inlineKB && (inlineSize < 1 || inlineSize > 32705))
            return "Invalid inline data storage size. Value must be between 1 and 32,705 bytes.";
    }
    return std::nullopt;
}

std::string lobSizeText(const LobOptions& options)
{
    // Indexed by the value of SizeUnit, so the order must match the enumeration. A size of "010"
    // in MB gives "10MB".
    static constexpr std::array<const char*, 4> units = {"", "KB", "MB", "GB"};
    return std::to_string(numberOrZero(options.size)) + units[size_t(options.sizeUnit)];
}

// These texts are more than display: lobOptionsOf and columnClause recognise them by their
// wording, the colon and "KB". A change here has to be made there too.
std::string lobStrategyText(const LobOptions& options)
{
    switch (options.strategy) {
    case Strategy::Default:
        return "Default";
    case Strategy::InlineRowSize:
        return "Inline";
    case Strategy::InlineLimit:
        return "Inline: " + std::to_string(numberOrZero(options.inlineSize)) + (options.inlineKB ? "KB" : "");
    case Strategy::Outline:
        return "In file";
    }
    return {};
}

// The space after the colon is part of the marker that lobOptionsOf and columnClause cut off to
// get the name back.
std::string lobStorageText(const LobOptions& options)
{
    switch (options.storeIn) {
    case StoreIn::TableData:
        return "With table data";
    case StoreIn::Column:
        return "With column: " + options.option;
    case StoreIn::Tablespace:
        return "In TS: " + options.option;
    }
    return {};
}

// The way back from a row's texts to the dialog's options. A text that matches no case leaves the
// default value of LobOptions in place; "With table data" and an empty storage text both do so.
LobOptions lobOptionsOf(const ColumnRow& row)
{
    LobOptions options;
    const std::string& length = row.length;
    if (length.size() >= 2) {
        // The unit letter is the last but one character: "10MB" has M there, while "512" has a
        // digit and keeps the default unit.
        switch (length[length.size() - 2]) {
        case 'K':
            options.sizeUnit = SizeUnit::KB;
            break;
        case 'M':
            options.sizeUnit = SizeUnit::MB;
            break;
        case 'G':
            options.sizeUnit = SizeUnit::GB;
            break;
        default:
            break;
        }
    }
    // The two unit characters are cut off only if there is a B, so "10MB" gives "10" and "512"
    // stays whole.
    options.size =
        length.find('B') != std::string::npos && length.size() >= 2 ? length.substr(0, length.size() - 2) : length;
    const std::string& strategy = row.lobStrategy;
    if (strategy == "Default") {
        options.strategy = Strategy::Default;
    } else if (strategy == "In file") {
        options.strategy = Strategy::Outline;
    } else if (strategy.find(':') != std::string::npos) {
        options.strategy = Strategy::InlineLimit;
        options.inlineKB = strategy.find("KB") != std::string::npos;
        options.inlineSize = inlineNumber(strategy);
    } else if (strategy == "Inline") {
        options.strategy = Strategy::InlineRowSize;
    }
    const std::string& storage = row.lobStorage;
    if (storage.find("With column:") != std::string::npos) {
        options.storeIn = StoreIn::Column;
        options.option = after(storage, "With column: ");
    } else if (storage.find("In TS:") != std::string::npos) {
        options.storeIn = StoreIn::Tablespace;
        options.option = after(storage, "In TS: ");
    }
    return options;
}

// --- the catalogue ----------------------------------------------------------------------------------------------

std::string tablespacesQuery()
{
    return "SELECT TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY TSNAME";
}

std::string tableNameQuery(std::string_view table, std::string_view owner)
{
    return "SELECT TBL FROM SYSADM.SYSTABLES WHERE TBL=" + literal(table) + " AND OWNER=" + literal(owner);
}

std::string synonymNameQuery(std::string_view table, std::string_view owner)
{
    return "SELECT SNAME FROM SYSADM.SYSSYNONYMS WHERE SNAME=" + literal(table) + " AND SOWNER=" + literal(owner);
}

// cloneRow reads these columns by position, so the select list and its indexes 0 to 8 must change
// together. ID comes last, is not read there, and sorts the columns.
std::string cloneColumnsQuery(std::string_view owner, std::string_view table)
{
    return "SELECT COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH, ID "
           "FROM SYSADM.SYSCOLUMNS WHERE OWNER=" +
           literal(owner) + " AND TBL=" + literal(table) + " ORDER BY ID";
}

std::string olderTablespacesQuery()
{
    return "SELECT TSNAME FROM SYSADM.SYSQNSPACE ORDER BY TSNAME";
}

// Has no SCALE column, so the positions from WIDTH on differ from cloneColumnsQuery; olderCloneRow
// is the matching reader.
std::string olderCloneColumnsQuery(std::string_view owner, std::string_view table)
{
    return "SELECT COL, COLTYPE, WIDTH, NULLFLAG, DFLT_VALUE FROM SYSADM.SYSCOLUMNS WHERE OWNER=" + literal(owner) +
           " AND TBL=" + literal(table) + " ORDER BY ID";
}

ColumnRow olderCloneRow(const std::vector<std::string>& values)
{
    ColumnRow row;
    row.name = valueAt(values, 0);
    row.type = trimmed(valueAt(values, 1));
    row.length = wholeOrText(valueAt(values, 2));
    // Only "Y" allows nulls here, so a missing flag means NOT NULL. cloneRow takes the opposite
    // view and forbids nulls only on "N".
    row.nullOK = valueAt(values, 3) == "Y";
    row.defaultValue = valueAt(values, 4);
    return row;
}

// An id that cannot be resolved does not stop the clone: the row comes back without that storage
// setting and a remark is appended to note. Earlier text in note is kept, so one string can
// collect the remarks of several columns.
ColumnRow cloneRow(const std::vector<std::string>& values, bool lobTypes, const std::string& tablespace,
                   const CatalogueNames& tablespaceNames, const CatalogueNames& columnNames, std::string& note)
{
    ColumnRow row;
    row.name = valueAt(values, 0);
    row.type = upper(trimmed(valueAt(values, 1)));
    // The catalogue's names are mapped to those in kTypes that carry the right length form. A
    // DECIMAL of width 10 and scale 2 becomes NUMERIC with length "10,2".
    if (row.type == "DOUBLE")
        row.type = "FLOAT";
    else if (row.type == "DECIMAL")
        row.type = "NUMERIC";
    const std::string scale = wholeOrText(valueAt(values, 2));
    const std::string width = wholeOrText(valueAt(values, 3));
    row.length = row.type == "NUMERIC" ? width + "," + scale : width;
    row.nullOK = valueAt(values, 4) != "N";
    row.defaultValue = valueAt(values, 5);
    if (!lobTypes || dataType(row.type).kind != TypeClass::Lob)
        return row;
    const std::string tablespaceId = trimmed(valueAt(values, 6));
    if (!tablespaceId.empty()) {
        // The id is turned into a name and compared with the given tablespace. If they are equal
        // the text is "With table data", for which columnClause writes no TABLESPACE clause.
        const std::string name = catalogueName(tablespaceNames, {tablespaceId});
        if (name.empty())
            note += "column " + row.name + ": no tablespace of id " + tablespaceId + "; ";
        else
            row.lobStorage = name != tablespace ? "In TS: " + name : "With table data";
    }
    const std::string inlineMax = trimmed(valueAt(values, 7));
    // No value means the data is kept outside the row, 0 or 32705 means inline without a stated
    // limit, and any other value becomes the limit, so 1000 gives "Inline: 1000".
    if (inlineMax.empty())
        row.lobStrategy = "In file";
    else if (inlineMax == "0" || inlineMax == "32705")
        row.lobStrategy = "Inline";
    else
        row.lobStrategy = "Inline: " + inlineMax;
    // Runs after the tablespace step because a column to store with takes precedence over it. If
    // that column's id is unknown, the tablespace text is cleared as well and no storage clause
    // results.
    const std::string storeWith = trimmed(valueAt(values, 8));
    if (!storeWith.empty()) {
        const std::string name = catalogueName(columnNames, {storeWith});
        if (name.empty()) {
            row.lobStorage.clear();
            note += "column " + row.name + ": no column of id " + storeWith + "; ";
        } else {
            row.lobStorage = "With column: " + name;
        }
    }
    return row;
}

// Expects a row that checkRow accepts: type and length go into the text unquoted, while the name
// and the default pass through identifier and literal.
std::string columnClause(const ColumnRow& row, bool lobClauses)
{
    const DataType type = dataType(row.type);
    std::string clause = " " + identifier(row.name) + " " + row.type;
    if (type.kind == TypeClass::Length) {
        clause += "(" + leftTrimmed(row.length) + ")";
    } else if (type.kind == TypeClass::Lob) {
        std::string size = leftTrimmed(row.length);
        // The statement takes the unit as a single letter, so "10MB" is written as (10M) and "512"
        // as (512).
        if (!size.empty() && size.back() == 'B')
            size.pop_back();
        clause += "(" + size + ")";
    }
    if (!row.nullOK)
        clause += " NOT NULL";
    // An empty default means no DEFAULT clause, so an empty string cannot be given as a default
    // value this way.
    if (!row.defaultValue.empty())
        clause += " DEFAULT " + literal(row.defaultValue);
    if (!lobClauses)
        return clause;
    const std::string& strategy = row.lobStrategy;
    // The colon has to be tested before the word "Inline", which "Inline: 16KB" contains too; that
    // text gives INLINE(16K). "Default" and an empty strategy add nothing.
    if (strategy == "In file")
        clause += " NOT INLINE";
    else if (strategy.find(':') != std::string::npos)
        clause += " INLINE(" + inlineNumber(strategy) + (strategy.find("KB") != std::string::npos ? "K)" : ")");
    else if (strategy.find("Inline") != std::string::npos)
        clause += " INLINE";
    if (startsWith(row.lobStorage, "With column: "))
        clause += " STORE WITH " + identifier(after(row.lobStorage, "With column: "));
    else if (startsWith(row.lobStorage, "In TS: "))
        clause += " TABLESPACE " + identifier(after(row.lobStorage, "In TS: "));
    return clause;
}

std::string createTableStatement(std::string_view owner, std::string_view table, std::string_view tablespace,
                                 const std::vector<ColumnRow>& rows, bool lobClauses, bool olderBuild)
{
    std::string sql = "CREATE TABLE " + qualified(owner, table) + (olderBuild ? "(" : " (");
    for (const ColumnRow& row : rows)
        sql += columnClause(row, lobClauses && !olderBuild) + ",";
    // Each clause ends with a comma, so the last one is removed. Without the test an empty list
    // would lose its opening parenthesis instead.
    if (!rows.empty())
        sql.pop_back();
    sql += ") TABLESPACE " + identifier(tablespace);
    // The comparison is exact, so only the upper-case name SYSTEM gets this clause, and never in
    // the older build.
    if (tablespace == "SYSTEM" && !olderBuild)
        sql += " STORAGE_MANAGER 'DICT'";
    return sql;
}

} // namespace arkadmin::database
