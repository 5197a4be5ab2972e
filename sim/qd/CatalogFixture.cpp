/*
 * Turns the line-based text of a catalogue fixture into a CatalogModel and stops at the first line
 * it has to refuse. parseCatalogFixture cuts the text into lines, splitLine breaks a line into
 * keyword, database name and fields, and Parser.take passes it to the handler of its keyword,
 * which reads the fields through a Record. The order of the lines matters: rows go to the latest
 * database and, while m_table is set, to the latest table in it. References between rows, such as
 * a table's tablespace, are not resolved here; checkCatalogModel does that.
 */
#include "sim/qd/CatalogFixture.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace qdsim {

namespace {

using Fields = std::map<std::string, std::string, std::less<>>;

// One line after splitting, not yet checked against its keyword. The fields are sorted by name,
// not kept in the order given, so of two unknown fields the one that sorts first is reported.
struct Line
{
    std::string keyword;
    std::string name; // the bare word after "database"
    Fields fields;
};

// The line number is also the error code, so a caller can tell a refused line (1 and up) from the
// code 0 of a file that cannot be read.
platform::Error lineError(size_t number, std::string text)
{
    return platform::Error{static_cast<int>(number), "line " + std::to_string(number) + ": " + std::move(text)};
}

// One value at `at`: a bare run up to a blank, or a quoted text with "" for a quote.
std::optional<std::string> readValue(std::string_view text, size_t& at)
{
    // The cursor is left behind the value, and behind a closing quote, so that the caller can go
    // on from there. For "a ""b""" the loop adds a, a blank, a quote, b and a quote; the last
    // quote has no partner and ends the value.
    std::string value;
    if (at < text.size() && text[at] == '"') {
        for (++at; at < text.size(); ++at) {
            if (text[at] != '"') {
                value += text[at];
                continue;
            }
            // The pair has to be tested before the quote is taken as the end. The step here
            // reaches the second quote, and the loop's own step passes it.
            if (at + 1 < text.size() && text[at + 1] == '"') {
                value += '"';
                ++at;
                continue;
            }
            ++at;
            if (at < text.size() && text[at] != ' ' && text[at] != '\t')
                return std::nullopt; // text glued to a closing quote
            return value;
        }
        return std::nullopt; // no closing quote
    }
    // A bare value may be empty and may hold equals signs: name= gives an empty text and low=a=b
    // gives a=b. A quote anywhere in it makes the line fail.
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') {
        if (text[at] == '"')
            return std::nullopt;
        value += text[at++];
    }
    return value;
}

// Walks the line once with a single cursor: the keyword, the name of a database line, then fields
// up to the end. A keyword without fields is a valid result here; missing fields are found later
// by Record.allow.
platform::Result<Line> splitLine(std::string_view text, size_t number)
{
    Line line;
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    };
    skipBlanks();
    while (at < text.size() && text[at] != ' ' && text[at] != '\t')
        line.keyword += text[at++];
    skipBlanks();
    if (line.keyword == "database") {
        while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '=')
            line.name += text[at++];
        // Stopping at an equals sign means that a field stands where the name belongs: database
        // account=X reads account as the name and is refused here.
        if (line.name.empty() || (at < text.size() && text[at] == '='))
            return lineError(number, "a database line starts with the database's name");
        skipBlanks();
    }
    while (at < text.size()) {
        const size_t equals = text.find('=', at);
        const size_t blank = text.find_first_of(" \t", at);
        // A blank before the next equals sign shows a word without a value. In name=A B id=2 the
        // cursor stands at B and the blank comes before the sign of id, so the line is refused
        // instead of giving a field called "B id".
        if (equals == std::string_view::npos || (blank != std::string_view::npos && blank < equals))
            return lineError(number, "expected NAME=value at \"" + std::string(text.substr(at)) + "\"");
        std::string key(text.substr(at, equals - at));
        if (key.empty())
            return lineError(number, "a field without a name");
        at = equals + 1;
        std::optional<std::string> value = readValue(text, at);
        if (!value)
            return lineError(number, "a badly quoted value of " + key);
        // emplace keeps the first entry and reports the clash, so a repeated field is an error and
        // not a silent overwrite.
        if (!line.fields.emplace(key, std::move(*value)).second)
            return lineError(number, "field " + key + " given twice");
        skipBlanks();
    }
    return line;
}

// The fields of one record, checked against the record's known names; reading a field removes nothing, so that
// unknown names can be found first.
class Record
{
public:
    Record(const Line& line, size_t number) : m_line(line), m_number(number) {}

    // Handlers call this before they read anything, so that they can count on the required fields
    // being there. Unknown names are reported before missing ones: tablespace id=5 nmae=X
    // complains of nmae, not of the absent name.
    platform::Result<void> allow(std::initializer_list<std::string_view> required,
                                 std::initializer_list<std::string_view> optional) const
    {
        for (const auto& field : m_line.fields) {
            const std::string& key = field.first; // named, since clang before 16 cannot capture a binding
            const auto known = [&](std::initializer_list<std::string_view> names) {
                for (std::string_view name : names)
                    if (name == key)
                        return true;
                return false;
            };
            if (!known(required) && !known(optional))
                return lineError(m_number, "unknown field " + key + " of " + m_line.keyword);
        }
        // Being present is enough: a required field may still carry an empty value, as in name=.
        for (std::string_view name : required)
            if (!m_line.fields.contains(name))
                return lineError(m_number, m_line.keyword + " needs " + std::string(name) + "=");
        return {};
    }

    // The fallback stands for a field left out, not for an empty one: creator= gives an empty text
    // even where the handler's fallback is the owner.
    std::string text(std::string_view key, std::string fallback = {}) const
    {
        const auto found = m_line.fields.find(key);
        return found == m_line.fields.end() ? std::move(fallback) : found->second;
    }

    platform::Result<int64_t> number(std::string_view key, int64_t fallback = 0) const
    {
        const auto found = m_line.fields.find(key);
        if (found == m_line.fields.end())
            return fallback;
        int64_t value = 0;
        const std::string& text = found->second;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character that is not part of the number, so 12x ends
        // early and is refused. An empty text and a number beyond int64_t come back as error
        // codes. A minus sign does parse, hence the test for values below zero.
        if (error != std::errc() || end != text.data() + text.size() || value < 0)
            return lineError(m_number, std::string(key) + " is not a whole number: \"" + text + "\"");
        return value;
    }

    platform::Result<std::string> choice(std::string_view key, std::string fallback,
                                         std::initializer_list<std::string_view> allowed) const
    {
        // The fallback passes the same test as a given value, so for an optional field it must be
        // one of the allowed texts. The comparison is exact: y does not stand for Y.
        std::string value = text(key, std::move(fallback));
        for (std::string_view one : allowed)
            if (one == value)
                return value;
        return lineError(m_number, std::string(key) + " may not be \"" + value + "\"");
    }

    size_t lineNumber() const { return m_number; }

private:
    // Held by reference, so the Line has to outlive the Record; take keeps to this by using its
    // Record only within the call.
    const Line& m_line;
    size_t m_number;
};

// Splits at commas and trims nothing. A,B gives two items, A,,B gives three with an empty one in
// the middle, a comma at the end adds none, and an empty text gives an empty list.
std::vector<std::string> commaList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream stream(text);
    for (std::string item; std::getline(stream, item, ',');)
        items.push_back(item);
    return items;
}

// Collects the model line by line. A handler reads and checks its fields before it appends, so a
// refused line adds no row. Handlers of records that stand outside a table clear m_table, which
// closes the table: a column line after a view line is refused until the next table line.
class Parser
{
public:
    platform::Result<void> take(const Line& line, size_t number)
    {
        const Record record(line, number);
        if (line.keyword == "database")
            return database(line, record);
        // Past this point current() may take the last database, which needs a list that is not
        // empty.
        if (m_model.databases.empty())
            return lineError(number, "a " + line.keyword + " line before the first database line");
        if (line.keyword == "tablespace")
            return tablespace(record);
        if (line.keyword == "table")
            return table(record);
        if (line.keyword == "view")
            return view(record);
        if (line.keyword == "synonym")
            return synonym(record);
        if (line.keyword == "dbauth")
            return databaseAuthority(record);
        if (line.keyword == "tabauth")
            return objectAuthority(record);
        if (line.keyword == "qnuser")
            return accountTablespace(record);
        if (line.keyword == "subspace")
            return subspace(record);
        if (line.keyword == "scale")
            return scale(record);
        if (line.keyword == "column" || line.keyword == "index" || line.keyword == "segment" ||
            line.keyword == "file" || line.keyword == "range") {
            // m_table is set only once a table has been appended to the current database, so the
            // five handlers below can use tables.back() without a test of their own.
            if (!m_table)
                return lineError(number, "a " + line.keyword + " line outside a table");
            if (line.keyword == "column")
                return column(record);
            if (line.keyword == "index")
                return index(record);
            if (line.keyword == "segment")
                return segment(record);
            if (line.keyword == "file")
                return file(record);
            return range(record);
        }
        return lineError(number, "unknown record \"" + line.keyword + "\"");
    }

    // Moves the model out, so the Parser must not be used for more lines afterwards.
    CatalogModel finish() { return std::move(m_model); }

private:
    Database& current() { return m_model.databases.back(); }

    platform::Result<void> database(const Line& line, const Record& record)
    {
        HG_TRY(record.allow({}, {"account"}));
        // The names must differ because CatalogModel.find returns the first match and
        // writeCatalogues derives each file's path from the name.
        for (const Database& existing : m_model.databases)
            if (existing.name == line.name)
                return lineError(record.lineNumber(), "database " + line.name + " given twice");
        Database database;
        database.name = line.name;
        database.account = record.text("account", "SYSADM");
        m_model.databases.push_back(std::move(database));
        // The new database has no tables yet. If the flag stayed set from the one before, a column
        // line would reach for the last element of an empty list.
        m_table = false;
        return {};
    }

    platform::Result<void> tablespace(const Record& record)
    {
        HG_TRY(record.allow({"id", "name"}, {"subspaces"}));
        Tablespace tablespace;
        auto id = record.number("id");
        auto subspaces = record.number("subspaces", 1);
        if (!id)
            return id.error();
        if (!subspaces)
            return subspaces.error();
        tablespace.id = *id;
        tablespace.name = record.text("name");
        tablespace.subspaces = *subspaces;
        current().tablespaces.push_back(std::move(tablespace));
        m_table = false;
        return {};
    }

    platform::Result<void> table(const Record& record)
    {
        HG_TRY(record.allow({"id", "owner", "name", "tablespace"}, {"creator"}));
        auto id = record.number("id");
        if (!id)
            return id.error();
        Table table;
        table.id = *id;
        table.owner = record.text("owner");
        table.name = record.text("name");
        table.creator = record.text("creator", table.owner);
        table.tablespace = record.text("tablespace");
        current().tables.push_back(std::move(table));
        m_table = true;
        return {};
    }

    // Width, scale and inline size stay text, because the writer stores them as text and turns an
    // empty one into NULL. The order of the column lines counts: a column's id is its position in
    // the list.
    platform::Result<void> column(const Record& record)
    {
        HG_TRY(record.allow({"name", "type"},
                            {"width", "scale", "null", "default", "lob_tablespace", "inline", "store_with"}));
        auto nullFlag = record.choice("null", "Y", {"Y", "N"});
        if (!nullFlag)
            return nullFlag.error();
        Column column;
        column.name = record.text("name");
        column.type = record.text("type");
        column.width = record.text("width");
        column.scale = record.text("scale", "0");
        column.nullFlag = *nullFlag;
        column.defaultValue = record.text("default");
        column.lobTablespace = record.text("lob_tablespace");
        column.lobInlineMax = record.text("inline");
        column.lobStoreWith = record.text("store_with");
        current().tables.back().columns.push_back(std::move(column));
        return {};
    }

    platform::Result<void> index(const Record& record)
    {
        HG_TRY(record.allow({"id", "name", "columns"}, {"method", "owner", "type", "compress", "tablespace", "order"}));
        auto id = record.number("id");
        auto method = record.choice("method", "B", {"B", "H", "R"});
        auto compress = record.choice("compress", "N", {"Y", "N"});
        auto order = record.choice("order", "A", {"A", "D"});
        // The three choices are Results of one type and share a loop; the id is a Result of
        // another type and is tested by itself.
        for (const auto* failed : {&method, &compress, &order})
            if (!*failed)
                return failed->error();
        if (!id)
            return id.error();
        Index index;
        index.id = *id;
        index.name = record.text("name");
        // Stays empty when not given, as does the tablespace below; Writer fills in the table's
        // own when it writes the index.
        index.owner = record.text("owner");
        index.method = *method;
        index.type = record.text("type");
        index.compress = *compress;
        index.tablespace = record.text("tablespace");
        index.order = *order;
        index.columns = commaList(record.text("columns"));
        // Reached with columns= and nothing after it: the field is present, so allow accepts it,
        // but the list has no items.
        if (index.columns.empty())
            return lineError(record.lineNumber(), "an index without columns");
        current().tables.back().indexes.push_back(std::move(index));
        return {};
    }

    platform::Result<void> segment(const Record& record)
    {
        HG_TRY(record.allow({"id"}, {"tag", "loaded", "rows", "invalid", "invalid_time"}));
        auto id = record.number("id");
        auto rows = record.number("rows");
        auto invalid = record.choice("invalid", "N", {"Y", "N"});
        if (!id)
            return id.error();
        if (!rows)
            return rows.error();
        if (!invalid)
            return invalid.error();
        Segment segment;
        segment.id = *id;
        segment.tag = record.text("tag");
        segment.loaded = record.text("loaded");
        segment.rows = *rows;
        segment.invalid = *invalid == "Y";
        segment.invalidTime = record.text("invalid_time");
        current().tables.back().segments.push_back(std::move(segment));
        return {};
    }

    platform::Result<void> file(const Record& record)
    {
        HG_TRY(record.allow({"name", "group", "segment"}, {"type", "index", "size", "vset", "fset"}));
        auto segment = record.number("segment");
        auto size = record.number("size", 1048576);
        auto type = record.choice("type", "T", {"T", "L", "H", "V"});
        if (!segment)
            return segment.error();
        if (!size)
            return size.error();
        if (!type)
            return type.error();
        SegmentFile file;
        file.name = record.text("name");
        file.group = record.text("group");
        file.objectType = *type;
        file.index = record.text("index");
        file.segment = *segment;
        file.size = *size;
        file.vset = record.text("vset", "PRIMARY1");
        file.fset = record.text("fset", "DATA");
        // Both sides are truth values, and equal ones are the error. Type H without an index gives
        // true == true and type T with an index gives false == false, so both are refused; H with
        // an index gives true == false and passes.
        if ((file.objectType == "H" || file.objectType == "V") == file.index.empty())
            return lineError(record.lineNumber(), "index files (H, V) and only they name their index");
        current().tables.back().files.push_back(std::move(file));
        return {};
    }

    platform::Result<void> range(const Record& record)
    {
        HG_TRY(record.allow({"index", "segment", "type"}, {"low", "high"}));
        auto segment = record.number("segment");
        // The type becomes the end of a table name when the writer builds SYSRANGES_<type>, so
        // this list has to agree with the names in kCatalogTables. The empty fallback is not among
        // the allowed texts, but allow has already demanded the field.
        auto type = record.choice("type", "",
                                  {"VARCHAR_SHORT", "VARCHAR_LONG", "VARBINARY_SHORT", "VARBINARY_LONG", "SMALLINT",
                                   "INTEGER", "DECIMAL", "REAL", "DOUBLE", "DATE", "TIME", "TIMESTAMP"});
        if (!segment)
            return segment.error();
        if (!type)
            return type.error();
        current().tables.back().ranges.push_back(
            RangeRow{record.text("index"), *segment, *type, record.text("low"), record.text("high")});
        return {};
    }

    platform::Result<void> view(const Record& record)
    {
        HG_TRY(record.allow({"owner", "name", "text"}, {"creator"}));
        m_table = false;
        const std::string owner = record.text("owner");
        const std::string name = record.text("name");
        std::vector<View>& views = current().views;
        // Only the latest view is compared, so the lines of one view must not be split by a line
        // of another view; other records in between do no harm. A repeated line adds just its
        // text, and a creator given there is not used.
        if (!views.empty() && views.back().owner == owner && views.back().name == name) {
            views.back().texts.push_back(record.text("text"));
            return {};
        }
        views.push_back(View{owner, name, record.text("creator", owner), {record.text("text")}});
        return {};
    }

    platform::Result<void> synonym(const Record& record)
    {
        HG_TRY(record.allow({"name", "owner", "object", "object_owner"}, {"creator", "public"}));
        auto isPublic = record.choice("public", "0", {"0", "1"});
        if (!isPublic)
            return isPublic.error();
        m_table = false;
        current().synonyms.push_back(Synonym{record.text("name"), record.text("owner"),
                                             record.text("creator", record.text("owner")), record.text("object"),
                                             record.text("object_owner"), *isPublic == "1"});
        return {};
    }

    platform::Result<void> databaseAuthority(const Record& record)
    {
        HG_TRY(record.allow({"grantee"}, {"dba", "resource", "scan"}));
        m_table = false;
        // A flag left out becomes one blank rather than an empty text, and the writer stores it as
        // that blank, not as NULL.
        current().databaseAuthorities.push_back(DatabaseAuthority{
            record.text("grantee"), record.text("dba", " "), record.text("resource", " "), record.text("scan", " ")});
        return {};
    }

    platform::Result<void> objectAuthority(const Record& record)
    {
        HG_TRY(record.allow({"grantee", "table", "owner"}, {"grantor", "del", "ndx", "ins", "sel", "upd"}));
        m_table = false;
        // Without a grantor the table's owner is entered as the one who granted.
        current().objectAuthorities.push_back(
            ObjectAuthority{record.text("grantee"), record.text("grantor", record.text("owner")), record.text("table"),
                            record.text("owner"), record.text("del", " "), record.text("ndx", " "),
                            record.text("ins", " "), record.text("sel", " "), record.text("upd", " ")});
        return {};
    }

    platform::Result<void> accountTablespace(const Record& record)
    {
        HG_TRY(record.allow({"account", "tablespace"}, {}));
        m_table = false;
        current().accountTablespaces.push_back(AccountTablespace{record.text("account"), record.text("tablespace")});
        return {};
    }

    platform::Result<void> subspace(const Record& record)
    {
        HG_TRY(record.allow({"tablespace", "number", "vset", "fset", "group"},
                            {"type", "vtf", "atf", "edc", "max_ext", "hold", "hold_special"}));
        m_table = false;
        Subspace row;
        row.tablespace = record.text("tablespace");
        row.objectType = record.text("type", "A");
        row.vset = record.text("vset");
        row.fset = record.text("fset");
        row.group = record.text("group");
        row.vtf = record.text("vtf", "DEFAULT");
        row.atf = record.text("atf", "0");
        row.edc = record.text("edc", "D");
        auto number = record.number("number");
        auto extent = record.number("max_ext");
        auto hold = record.number("hold");
        auto special = record.number("hold_special");
        // The row is complete only after these four numbers; the three optional ones count as 0
        // when left out.
        for (const auto* failed : {&number, &extent, &hold, &special})
            if (!*failed)
                return failed->error();
        row.number = *number;
        row.maxExtentSize = *extent;
        row.hold = *hold;
        row.holdSpecial = *special;
        current().subspaces.push_back(std::move(row));
        return {};
    }

    platform::Result<void> scale(const Record& record)
    {
        HG_TRY(record.allow({}, {"tables", "columns", "accounts"}));
        auto tables = record.number("tables");
        auto columns = record.number("columns", 3);
        auto accounts = record.number("accounts");
        for (const auto* failed : {&tables, &columns, &accounts})
            if (!*failed)
                return failed->error();
        // Applies even when the line asks for no tables, so columns=0 is refused in any case.
        if (*columns < 1)
            return lineError(record.lineNumber(), "generated tables need at least one column");
        m_table = false;
        // Assigned as a whole, so a second scale line replaces the first one, and counts it leaves
        // out return to 0 tables, 3 columns and 0 accounts.
        current().scale = Scale{*tables, *columns, *accounts};
        return {};
    }

    CatalogModel m_model;
    bool m_table = false; // column, index, segment, file and range lines belong to the latest table
};

} // namespace

// Compares names exactly and gives null for an unknown one. The pointer leads into the databases
// list and is good only until that list is changed or destroyed.
const Database* CatalogModel::find(std::string_view name) const
{
    for (const Database& database : databases)
        if (database.name == name)
            return &database;
    return nullptr;
}

platform::Result<CatalogModel> parseCatalogFixture(std::string_view text)
{
    Parser parser;
    size_t number = 0;
    size_t start = 0;
    // The comparison includes the end, so that a last line without a newline is still read. For
    // "a\nb" the start goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Counted before blank and comment lines are skipped, so that the numbers in errors match
        // those of a text editor.
        ++number;
        start = end + 1;
        // Takes the rest of a CRLF line end away; otherwise it would become part of the last
        // value, since only blanks and tabs end a bare one.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        if (line.find('\0') != std::string_view::npos)
            return lineError(number, "a NUL character");
        auto split = splitLine(line, number);
        if (!split)
            return split.error();
        HG_TRY(parser.take(*split, number));
    }
    return parser.finish();
}

platform::Result<CatalogModel> loadCatalogFixture(const std::filesystem::path& path)
{
    // Opened as binary so that the bytes arrive unchanged on every platform; the parser itself
    // deals with CRLF.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return platform::Error{0, "cannot read " + path.string()};
    std::ostringstream text;
    // An empty file is no error: the text stays empty and the result is a model without databases.
    text << in.rdbuf();
    return parseCatalogFixture(text.str());
}

std::filesystem::path sampleCataloguePath()
{
    if (const char* source = std::getenv("HELMGATE_SOURCE"))
        return std::filesystem::path(source) / "sim/sites/sample.qd";
    return std::filesystem::path(QDSIM_SITES_DIR) / "sample.qd";
}

} // namespace qdsim
