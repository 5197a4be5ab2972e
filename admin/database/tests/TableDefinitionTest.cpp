// The Create Table definition without widgets: Add's checks and their texts in their order, the column clauses
// and the whole statement (golden texts), the storage dialog's bounds and texts both ways, and a clone's
// catalogue rows read into column rows with the LOB names looked up by id.
#include "admin/database/TableDefinition.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::database;

namespace {

// Only these three fields are set; the others keep ColumnEntry's defaults, and a test changes what
// it needs afterwards. RowsOfTheEditor relies on this: its BLOB entry never sets nullOK and still
// becomes a row that allows nulls.
ColumnEntry entry(std::string name, std::string type, std::string length = {})
{
    ColumnEntry e;
    e.name = std::move(name);
    e.type = std::move(type);
    e.length = std::move(length);
    return e;
}

// Flattens the optional refusal to its text, so an accepted entry is the empty string and can
// stand in the same case tables as the refusals. By default there are no rows to clash with and
// LOB types are on offer.
std::string refusalOf(const ColumnEntry& e, const std::vector<ColumnRow>& rows = {}, bool lob = true)
{
    const auto refusal = checkColumn(e, rows, lob);
    return refusal ? refusal->text : "";
}

// The values go to ColumnRow by position: name, type, length, Null OK, default, strategy, storage.
// Six of the seven are strings, so two swapped ones would still compile and only show as a failing
// comparison.
ColumnRow row(std::string name, std::string type, std::string length, bool nullOK = true, std::string dflt = {},
              std::string strategy = {}, std::string storage = {})
{
    return ColumnRow{std::move(name), std::move(type),     std::move(length), nullOK,
                     std::move(dflt), std::move(strategy), std::move(storage)};
}

} // namespace

// The order of the list is part of the expectation, not just its content. Without LOBs there are
// thirteen types; with them BLOB and CLOB come last, at positions 13 and 14.
TEST(TableDefinition, TypeListsAndClasses)
{
    EXPECT_EQ(typeList(false),
              (std::vector<std::string>{"BINARY", "CHARACTER", "DATE", "FLOAT", "INTEGER", "NUMERIC", "DECIMAL", "REAL",
                                        "SMALLINT", "TIME", "TIMESTAMP", "VARBINARY", "VARCHAR"}));
    const std::vector<std::string> withLobs = typeList(true);
    // An ASSERT because the next two lines index into the list; with a shorter one they would read
    // past its end.
    ASSERT_EQ(withLobs.size(), 15u);
    EXPECT_EQ(withLobs[13], "BLOB");
    EXPECT_EQ(withLobs[14], "CLOB");
    // The 2 is the length that rowOf writes into a SMALLINT row. DECIMAL's 0 means that no maximum
    // applies, which is why a length of 123456 passes in the next test. A type that is not known
    // gives the class Unknown instead of failing.
    EXPECT_EQ(dataType("SMALLINT").fixedLength, 2);
    EXPECT_EQ(dataType("DECIMAL").maxLength, 0);
    EXPECT_EQ(dataType("LONGVAR").kind, TypeClass::Unknown);
}

// Only the first refusal is reported, so some entries break several rules at once to fix the
// order. The entry ID without type and length gets the duplicate text, because that check comes
// before the two for missing values.
TEST(TableDefinition, AddChecksInTheirOrderWithTheirTexts)
{
    // The one column already defined; it makes the name ID a duplicate in the cases below, while
    // the other names are free.
    const std::vector<ColumnRow> rows{row("ID", "INTEGER", "4")};
    ColumnEntry lob = entry("PIC", "BLOB");
    struct Case
    {
        ColumnEntry entry;
        std::string text;
    };
    // An empty text means accepted. Limits are tried on both sides: 32705 passes and 32706 does
    // not, 256 passes and 257 does not. A length such as 1,2 for VARBINARY is no plain number and
    // gets the text about the maximum. NUMERIC needs both parts, so 10 alone is refused, while
    // DECIMAL takes a single number.
    const std::vector<Case> cases{
        {entry("", "INTEGER", "Fixed"), "There is no Column Name entry."},
        {entry("ID", "", ""),
         "A column named ID already exists; no duplicates are allowed. If editing, click the Replace button to place "
         "your changes into the defined columns list."},
        {entry("NAME", ""), "There is no Column Data Type entry."},
        {entry("NAME", "VARCHAR", ""), "There is no Column Length entry."},
        {lob, "You must specify a size for the LOB."},
        {entry("NAME", "VARCHAR", "32705"), ""},
        {entry("NAME", "VARCHAR", "32706"),
         "The column length specified exceeds the maximum allowed (32705) for the selected data type."},
        {entry("NAME", "VARBINARY", "1,2"),
         "The column length specified exceeds the maximum allowed (32705) for the selected data type."},
        {entry("NAME", "CHARACTER", "256"), ""},
        {entry("NAME", "CHARACTER", "257"),
         "The column length specified exceeds the maximum allowed (256) for the selected data type."},
        {entry("NAME", "BINARY", "257"),
         "The column length specified exceeds the maximum allowed (256) for the selected data type."},
        {entry("AMT", "NUMERIC", "10,2"), ""},
        {entry("AMT", "NUMERIC", "10"),
         "The length value for NUMERIC type columns must specify precision and scale, in the format: "
         "<precision>,<scale>"},
        {entry("AMT", "DECIMAL", "12"), ""},
        {entry("AMT", "DECIMAL", "123456"), ""},
        // What the key filters keep out when typed is refused when pasted.
        {entry("NA ME", "INTEGER", "Fixed"), "The Column Name must be 1 to 32 letters, digits or underscores."},
        {entry("N\"", "INTEGER", "Fixed"), "The Column Name must be 1 to 32 letters, digits or underscores."},
        {entry("AMT", "NUMERIC", "10,2) X"),
         "The Column Length must be a whole number, or <precision>,<scale> for NUMERIC."},
        {entry("AMT", "DECIMAL", "1)"),
         "The Column Length must be a whole number, or <precision>,<scale> for NUMERIC."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf(c.entry, rows), c.text) << c.entry.name << " " << c.entry.type << " " << c.entry.length;

    // Name, type and length are all valid here, so a refusal can come only from the default value.
    ColumnEntry quoted = entry("N", "INTEGER", "Fixed");
    quoted.defaultValue = "1' OR '1";
    EXPECT_EQ(refusalOf(quoted), "The Default Value must be at most 32 characters without quote characters.");
    // Thirty-three digits hold no quote, so this one fails on length alone; both faults share one
    // text.
    quoted.defaultValue = std::string(33, '1');
    EXPECT_EQ(refusalOf(quoted), "The Default Value must be at most 32 characters without quote characters.");
    // Below QD 3.0 a LOB needs no size (the type is not offered there at all).
    EXPECT_EQ(refusalOf(lob, {}, false), "There is no Column Data Type entry.");
    // A LOB is accepted with its length still empty, since its size comes from lobSize and not
    // from the length field.
    lob.lobSize = "100KB";
    EXPECT_EQ(refusalOf(lob), "");
}

// How an entry of the editor becomes a row of the column list. The row's length comes from one of
// three places: the type's fixed length, the LOB size or the length as typed.
TEST(TableDefinition, RowsOfTheEditor)
{
    // "Fixed" stands in the length field for types whose length cannot be chosen. The row must
    // hold the number instead, here 2, because clone rows and statements work with numbers.
    ColumnEntry fixed = entry("N", "SMALLINT", "Fixed");
    fixed.nullOK = false;
    fixed.lobStrategy = "Inline";
    EXPECT_EQ(rowOf(fixed, true), row("N", "SMALLINT", "2", false, "", "Inline"));
    // The LOB flag alone decides whether the strategy is kept. With it on, "Inline" stays even on
    // a SMALLINT row; with it off, the same entry loses it.
    EXPECT_EQ(rowOf(fixed, false), row("N", "SMALLINT", "2", false));
    // For a LOB the row's length is the size text with its unit, 512MB. The unit is turned into
    // the statement's form only later, when columnClause writes 512M.
    ColumnEntry lob = entry("PIC", "BLOB");
    lob.lobSize = "512MB";
    lob.lobStrategy = "In file";
    lob.lobStorage = "In TS: TS2";
    EXPECT_EQ(rowOf(lob, true), row("PIC", "BLOB", "512MB", true, "", "In file", "In TS: TS2"));
    EXPECT_EQ(rowOf(entry("V", "VARCHAR", "20"), true).length, "20");
}

TEST(TableDefinition, TableNameChecks)
{
    EXPECT_EQ(checkTableName("")->text, "You must enter a table name.");
    // The prefix is compared without regard to case, and the three letters alone are enough to be
    // refused. Only the start of the name counts, so MySYS below passes.
    for (const char* sys : {"SYSX", "sysx", "Sys"})
        EXPECT_EQ(checkTableName(sys)->text,
                  "You cannot create a table whose name begins with \"SYS\". Please enter a different table name.")
            << sys;
    EXPECT_FALSE(checkTableName("MySYS"));
    EXPECT_EQ(checkTableName("A\"B")->text, "The Table Name must be 1 to 32 letters, digits or underscores.");
    // Rows written by Replace or read from a clone are checked at Create.
    EXPECT_FALSE(checkRow(row("A", "NUMERIC", "10,2")));
    // The quote in the tablespace name is no reason to refuse the row, unlike a quote in a default
    // value a few lines below.
    EXPECT_FALSE(checkRow(row("A", "BLOB", "2GB", true, "", "Inline: 32KB", "In TS: a\"b")));
    // A type outside the list passes with an empty length, since a clone may bring one in and
    // columnClause writes it as it stands. It must still be a single word, as INT EGER below
    // shows.
    EXPECT_FALSE(checkRow(row("A", "LONGVAR", "")));
    // From here on each row has exactly one bad part: a blank in the name, text after the length,
    // an unknown size unit, text after the inline limit, a quote in the default, and a blank in
    // the type. Type, length and limit go into the statement without quotes, so anything extra in
    // them would become part of the SQL.
    EXPECT_TRUE(checkRow(row("A B", "INTEGER", "4")));
    EXPECT_TRUE(checkRow(row("A", "VARCHAR", "10) X")));
    EXPECT_TRUE(checkRow(row("A", "BLOB", "1XB")));
    EXPECT_TRUE(checkRow(row("A", "BLOB", "1KB", true, "", "Inline: 1) X")));
    EXPECT_TRUE(checkRow(row("A", "INTEGER", "4", true, "x'")));
    EXPECT_TRUE(checkRow(row("A", "INT EGER", "4")));
}

// A clause is built in a fixed order: name in double quotes, type with length, NOT NULL, DEFAULT,
// then the LOB parts with inline before storage. Each part that does not apply is left out.
TEST(TableDefinition, StatementsAreBuiltClauseByClause)
{
    struct Case
    {
        ColumnRow row;
        std::string clause;
    };
    // A length is trimmed, so " 12" gives DECIMAL(12), and it is dropped for INTEGER and for the
    // unknown LONGVAR. Defaults are quoted even for numbers. Sizes lose the B of their unit: 512MB
    // becomes 512M and an inline limit of 32KB becomes INLINE(32K). "Default" and "With table
    // data" describe what happens without a clause and so write nothing, while "In file" writes
    // NOT INLINE.
    const std::vector<Case> cases{
        {row("AMT", "NUMERIC", "10,2"), " \"AMT\" NUMERIC(10,2)"},
        {row("AMT", "DECIMAL", " 12"), " \"AMT\" DECIMAL(12)"},
        {row("N", "INTEGER", "4", false), " \"N\" INTEGER NOT NULL"},
        {row("N", "INTEGER", "4", true, "5"), " \"N\" INTEGER DEFAULT '5'"},
        {row("V", "VARCHAR", "1000", false, "none"), " \"V\" VARCHAR(1000) NOT NULL DEFAULT 'none'"},
        {row("P", "BLOB", "1048576"), " \"P\" BLOB(1048576)"},
        {row("P", "BLOB", "512MB", true, "", "Default", "With table data"), " \"P\" BLOB(512M)"},
        {row("P", "BLOB", "100KB", true, "", "In file"), " \"P\" BLOB(100K) NOT INLINE"},
        {row("C", "CLOB", "2GB", true, "", "Inline"), " \"C\" CLOB(2G) INLINE"},
        {row("C", "CLOB", "1GB", true, "", "Inline: 1000"), " \"C\" CLOB(1G) INLINE(1000)"},
        {row("C", "CLOB", "1GB", true, "", "Inline: 32KB", "In TS: TS2"),
         " \"C\" CLOB(1G) INLINE(32K) TABLESPACE \"TS2\""},
        {row("C", "CLOB", "1GB", true, "", "", "With column: P"), " \"C\" CLOB(1G) STORE WITH \"P\""},
        {row("X", "LONGVAR", "12"), " \"X\" LONGVAR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnClause(c.row, true), c.clause) << c.row.name;
    // Below QD 3.0 no LOB clause is ever written.
    EXPECT_EQ(columnClause(row("C", "CLOB", "1GB", true, "", "Inline: 32KB", "In TS: TS2"), false), " \"C\" CLOB(1G)");

    // Each clause starts with its own blank, so joining them needs only a comma: the blank after
    // the opening parenthesis and the one after each comma both come from columnClause.
    const std::vector<ColumnRow> rows{row("ID", "INTEGER", "4", false), row("NAME", "VARCHAR", "40"),
                                      row("PIC", "BLOB", "100KB", true, "", "Inline: 32KB", "In TS: LOBS")};
    // Two tablespaces appear here. LOBS belongs to the PIC column and stands inside the
    // parentheses; TS1 belongs to the table and follows them.
    EXPECT_EQ(createTableStatement("ADMIN", "PEOPLE", "TS1", rows, true),
              "CREATE TABLE \"ADMIN\".\"PEOPLE\" ( \"ID\" INTEGER NOT NULL, \"NAME\" VARCHAR(40), \"PIC\" BLOB(100K) "
              "INLINE(32K) TABLESPACE \"LOBS\") TABLESPACE \"TS1\"");
    // The tablespace SYSTEM is the special case: it adds the STORAGE_MANAGER clause, which TS1
    // above does not get.
    EXPECT_EQ(createTableStatement("ADMIN", "T", "SYSTEM", {row("ID", "INTEGER", "4")}, true),
              "CREATE TABLE \"ADMIN\".\"T\" ( \"ID\" INTEGER) TABLESPACE \"SYSTEM\" STORAGE_MANAGER 'DICT'");
    // A quote in a catalogue owner name stays inside its quotes.
    EXPECT_EQ(createTableStatement("O\"X", "T", "TS\"1", {row("ID", "INTEGER", "4")}, false),
              "CREATE TABLE \"O\"\"X\".\"T\" ( \"ID\" INTEGER) TABLESPACE \"TS\"\"1\"");
}

TEST(TableDefinition, StorageOptionsBoundsAndTexts)
{
    struct Case
    {
        std::string size;
        SizeUnit unit;
        std::string text;
    };
    // Each unit has its own limit and text, tried at the last accepted and the first refused
    // value. 2,097,152 KB, 2,048 MB and 2 GB are the same amount, while the limit in bytes stops
    // ten short of it, at 2,147,483,638. Text that is not a number, like 12x, gets the same
    // message as a number out of range.
    const std::vector<Case> sizes{
        {"1", SizeUnit::Bytes, ""},
        {"2147483638", SizeUnit::Bytes, ""},
        {"2147483639", SizeUnit::Bytes, "Invalid size. Value must be between 1 and 2,147,483,638 bytes."},
        {"0", SizeUnit::Bytes, "Invalid size. Value must be between 1 and 2,147,483,638 bytes."},
        {"12x", SizeUnit::Bytes, "Invalid size. Value must be between 1 and 2,147,483,638 bytes."},
        {"2097152", SizeUnit::KB, ""},
        {"2097153", SizeUnit::KB, "Invalid size. Value must be between 1 and 2,097,152 KB."},
        {"2048", SizeUnit::MB, ""},
        {"2049", SizeUnit::MB, "Invalid size. Value must be between 1 and 2,048 MB."},
        {"2", SizeUnit::GB, ""},
        {"3", SizeUnit::GB, "Invalid size. Value must be 1 or 2 GB."},
    };
    for (const Case& c : sizes) {
        LobOptions options;
        options.size = c.size;
        options.sizeUnit = c.unit;
        EXPECT_EQ(checkLobOptions(options).value_or(""), c.text) << c.size;
    }
    // The size is valid throughout, so a refusal can only concern the inline limit. That limit is
    // looked at because the strategy is InlineLimit.
    LobOptions inlined;
    inlined.size = "1";
    inlined.strategy = Strategy::InlineLimit;
    inlined.inlineKB = true;
    // An empty limit is refused with the range text, just as 0 is; there is no separate text for a
    // missing value.
    for (const auto& [size, text] : std::vector<std::pair<std::string, std::string>>{
             {"32", ""},
             {"33", "Invalid inline data storage size. Value must be between 1 and 32 KB."},
             {"0", "Invalid inline data storage size. Value must be between 1 and 32 KB."},
             {"", "Invalid inline data storage size. Value must be between 1 and 32 KB."}}) {
        inlined.inlineSize = size;
        EXPECT_EQ(checkLobOptions(inlined).value_or(""), text) << size;
    }
    // The unit selects both the limit and the wording: 32 when counted in KB, 32,705 when counted
    // in bytes. 32706 is the first value refused.
    inlined.inlineKB = false;
    inlined.inlineSize = "32706";
    EXPECT_EQ(checkLobOptions(inlined).value_or(""),
              "Invalid inline data storage size. Value must be between 1 and 32,705 bytes.");

    // The texts given back, and read again from a row as the dialog starts from it.
    inlined.size = "512";
    // Number and unit are kept apart in the options and joined only in the texts: 512 and MB give
    // 512MB, and 32 with inlineKB gives "Inline: 32KB".
    inlined.sizeUnit = SizeUnit::MB;
    inlined.inlineSize = "32";
    inlined.inlineKB = true;
    inlined.storeIn = StoreIn::Tablespace;
    inlined.option = "LOBS";
    EXPECT_EQ(lobSizeText(inlined), "512MB");
    EXPECT_EQ(lobStrategyText(inlined), "Inline: 32KB");
    EXPECT_EQ(lobStorageText(inlined), "In TS: LOBS");
    // The row keeps only the texts, so the dialog has to rebuild its state from them. The same
    // three texts as above must give back the same options; a change to the wording on one side
    // alone would lose settings when the dialog is opened again.
    const LobOptions back = lobOptionsOf(row("P", "BLOB", "512MB", true, "", "Inline: 32KB", "In TS: LOBS"));
    EXPECT_EQ(back.size, "512");
    EXPECT_EQ(back.sizeUnit, SizeUnit::MB);
    EXPECT_EQ(back.strategy, Strategy::InlineLimit);
    EXPECT_EQ(back.inlineSize, "32");
    EXPECT_TRUE(back.inlineKB);
    EXPECT_EQ(back.storeIn, StoreIn::Tablespace);
    EXPECT_EQ(back.option, "LOBS");
    // A number without a unit is read as bytes, both for the size (5000) and for the inline limit
    // (700). The prefix of the storage text selects StoreIn, and what follows it is the option,
    // here Q.
    const LobOptions bytes = lobOptionsOf(row("P", "BLOB", "5000", true, "", "Inline: 700", "With column: Q"));
    EXPECT_EQ(bytes.size, "5000");
    EXPECT_EQ(bytes.sizeUnit, SizeUnit::Bytes);
    EXPECT_EQ(bytes.inlineSize, "700");
    EXPECT_FALSE(bytes.inlineKB);
    EXPECT_EQ(bytes.storeIn, StoreIn::Column);
    EXPECT_EQ(bytes.option, "Q");
    // Strategies without a number: "In file" is Outline, and "Inline" with nothing after it is
    // InlineRowSize. Only a limit after the colon makes it InlineLimit.
    EXPECT_EQ(lobOptionsOf(row("P", "BLOB", "1GB", true, "", "In file")).strategy, Strategy::Outline);
    EXPECT_EQ(lobOptionsOf(row("P", "BLOB", "1GB", true, "", "Inline")).strategy, Strategy::InlineRowSize);
}

// The values stand in the order of cloneColumnsQuery: name, type, scale, width, null flag,
// default, LOB tablespace id, inline maximum, id of the column it is stored with, column id.
// cloneRow reads them by position, so the query and this function must change together.
TEST(TableDefinition, CloneRowsFromTheCatalogue)
{
    // Tablespace ids with a gap: 3 is gone, 4 names LOBS.
    const CatalogueNames tablespaces{{"1", "SYSTEM"}, {"2", "TS1"}, {"4", "LOBS"}};
    // Column names by column id; the THUMB row below refers to id 3 and must get PHOTO.
    const CatalogueNames columns{{"1", "ID"}, {"3", "PHOTO"}};
    // One note serves all the calls below, so what one of them writes is still there for the next.
    // It has to stay empty until the row with the unknown tablespace id.
    std::string note;
    using V = std::vector<std::string>;
    EXPECT_EQ(
        cloneRow(V{"NAME", "varchar", "0", "1000", "Y", "", "", "", "", "2"}, true, "TS1", tablespaces, columns, note),
        row("NAME", "VARCHAR", "1000"));
    // DOUBLE becomes FLOAT, the name under which the type list offers it, and the flag N turns
    // Null OK off.
    EXPECT_EQ(cloneRow(V{"R", "DOUBLE", "0", "8", "N", "", "", "", "", "3"}, true, "TS1", tablespaces, columns, note),
              row("R", "FLOAT", "8", false));
    // A DECIMAL with a scale becomes NUMERIC, the type whose length takes two parts. The catalogue
    // gives scale before width, the length text wants the reverse: 2 and 12 become "12,2".
    EXPECT_EQ(
        cloneRow(V{"AMT", "DECIMAL", "2", "12", "Y", "0", "", "", "", "4"}, true, "TS1", tablespaces, columns, note),
        row("AMT", "NUMERIC", "12,2", true, "0"));
    // Tablespace id 4 is LOBS, which is not the table's own TS1, so it is named. The inline
    // maximum of 1000 becomes a limit in bytes, without a unit.
    EXPECT_EQ(cloneRow(V{"DOC", "CLOB", "0", "1048576", "Y", "", "4", "1000", "", "5"}, true, "TS1", tablespaces,
                       columns, note),
              row("DOC", "CLOB", "1048576", true, "", "Inline: 1000", "In TS: LOBS"));
    // Id 2 is TS1, the table's own tablespace, so the text is "With table data" and no name. An
    // empty inline maximum means the data is kept out of the row.
    EXPECT_EQ(
        cloneRow(V{"PHOTO", "BLOB", "0", "2048", "Y", "", "2", "", "", "3"}, true, "TS1", tablespaces, columns, note),
        row("PHOTO", "BLOB", "2048", true, "", "In file", "With table data"));
    // An inline maximum of 32705 is the full range and gives plain "Inline" without a number. The
    // column to store with is named even though the tablespace id is the table's own.
    EXPECT_EQ(cloneRow(V{"THUMB", "BLOB", "0", "2048", "Y", "", "2", "32705", "3", "6"}, true, "TS1", tablespaces,
                       columns, note),
              row("THUMB", "BLOB", "2048", true, "", "Inline", "With column: PHOTO"));
    EXPECT_TRUE(note.empty()) << note;
    // An id not in the list leaves the storage text empty and is noted; an unknown type is kept as its text;
    // below QD 3.0 no LOB text is given; a row cut short reads its missing values as empty.
    EXPECT_EQ(cloneRow(V{"X", "BLOB", "0", "10", "Y", "", "3", "0", "", "7"}, true, "TS1", tablespaces, columns, note),
              row("X", "BLOB", "10", true, "", "Inline"));
    // The search is for a part of the text, so the note may say more. The row above also shows
    // that an inline maximum of 0 reads as plain "Inline", unlike an empty one.
    EXPECT_NE(note.find("no tablespace of id 3"), std::string::npos);
    // Five values instead of ten, a scale that is no number and blanks around the width: none of
    // these stops the row from being read, and the width is trimmed to 7.
    EXPECT_EQ(cloneRow(V{"Y", "longvar", "x", " 7 ", "Y"}, true, "TS1", tablespaces, columns, note),
              row("Y", "LONGVAR", "7"));
    // Tablespace 4 and the limit 10 could both be resolved here; it is the flag that leaves the
    // two LOB texts empty.
    EXPECT_EQ(
        cloneRow(V{"D", "CLOB", "0", "10", "Y", "", "4", "10", "", "8"}, false, "TS1", tablespaces, columns, note),
        row("D", "CLOB", "10"));
    // With the null flag missing, the row allows nulls. olderCloneRow decides the opposite way for
    // the same input.
    EXPECT_EQ(cloneRow(V{"Z"}, true, "TS1", tablespaces, columns, note), row("Z", "", ""));
}

// Single quotes in a value are doubled inside the literal: T'1 is written 'T''1', and O' ends in
// three quotes, two for the character and one to close.
TEST(TableDefinition, CatalogueQueriesQuoteTheirValues)
{
    EXPECT_EQ(tableNameQuery("T'1", "O"), "SELECT TBL FROM SYSADM.SYSTABLES WHERE TBL='T''1' AND OWNER='O'");
    EXPECT_EQ(synonymNameQuery("T", "O'"), "SELECT SNAME FROM SYSADM.SYSSYNONYMS WHERE SNAME='T' AND SOWNER='O'''");
    EXPECT_EQ(cloneColumnsQuery("ADMIN", "EMP"),
              "SELECT COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH, ID "
              "FROM SYSADM.SYSCOLUMNS WHERE OWNER='ADMIN' AND TBL='EMP' ORDER BY ID");
}

// The last argument selects the older build's behaviour. In the type list it wins over the LOB
// flag: BLOB and CLOB are missing although that flag is true, and so is DECIMAL, which leaves
// twelve types.
TEST(TableDefinition, TheOlderBuildsTypesChecksStatementAndClone)
{
    EXPECT_EQ(typeList(true, true),
              (std::vector<std::string>{"BINARY", "CHARACTER", "DATE", "FLOAT", "INTEGER", "NUMERIC", "REAL",
                                        "SMALLINT", "TIME", "TIMESTAMP", "VARBINARY", "VARCHAR"}));
    // Name, type, length, then duplicates: a duplicate without a type or length is refused for those first.
    const std::vector<ColumnRow> rows{row("ID", "INTEGER", "4")};
    // Like refusalOf, but with the older order of checks and always against the row ID.
    const auto older = [&](const ColumnEntry& e) {
        const auto refusal = checkColumn(e, rows, true, true);
        return refusal ? refusal->text : "";
    };
    const std::string duplicate = "A column named ID already exists; no duplicates are allowed. If editing, click the "
                                  "Replace button to place your changes into the defined columns list.";
    EXPECT_EQ(older(entry("ID", "")), "There is no Column Data Type entry.");
    EXPECT_EQ(older(entry("ID", "VARCHAR")), "There is no Column Length entry.");
    EXPECT_EQ(older(entry("ID", "VARCHAR", "10")), duplicate);
    // The same entry in the newer order: the duplicate is reported before the missing type.
    EXPECT_EQ(refusalOf(entry("ID", ""), rows), duplicate);
    // A type that the older list does not offer counts as no type at all, even with a valid
    // length; BLOB on the next line goes the same way.
    EXPECT_EQ(older(entry("AMT", "DECIMAL", "12")), "There is no Column Data Type entry.");
    EXPECT_EQ(older(entry("PIC", "BLOB")), "There is no Column Data Type entry.");
    EXPECT_EQ(older(entry("V", "VARCHAR", "32706")),
              "The column length specified exceeds the maximum allowed (32705) for the selected data type.");
    EXPECT_EQ(older(entry("V", "VARCHAR", "32705")), "");

    // No blank before the parenthesis, no LOB clauses, no DICT clause in SYSTEM.
    const std::vector<ColumnRow> columns{row("ID", "INTEGER", "4", false),
                                         row("C", "CLOB", "1GB", true, "", "Inline: 32KB", "In TS: TS2")};
    // The LOB size is still written in its short form, 1GB as 1G, although the inline and
    // tablespace parts are dropped with the LOB flag on.
    EXPECT_EQ(createTableStatement("ADMIN", "T", "SYSTEM", columns, true, true),
              "CREATE TABLE \"ADMIN\".\"T\"( \"ID\" INTEGER NOT NULL, \"C\" CLOB(1G)) TABLESPACE \"SYSTEM\"");

    EXPECT_EQ(olderTablespacesQuery(), "SELECT TSNAME FROM SYSADM.SYSQNSPACE ORDER BY TSNAME");
    // Five columns only, without scale, LOB values or id. Their order is the one in which
    // olderCloneRow takes its values.
    EXPECT_EQ(olderCloneColumnsQuery("O'B", "EMP"),
              "SELECT COL, COLTYPE, WIDTH, NULLFLAG, DFLT_VALUE FROM SYSADM.SYSCOLUMNS WHERE OWNER='O''B' AND "
              "TBL='EMP' ORDER BY ID");
    // Type and width as stored; Null OK only for "Y"; a row cut short reads as empty.
    using V = std::vector<std::string>;
    EXPECT_EQ(olderCloneRow(V{"R", "DOUBLE", "8", "Y", ""}), row("R", "DOUBLE", "8"));
    // DECIMAL stays DECIMAL with its width alone, where cloneRow would make NUMERIC out of it when
    // a scale is given.
    EXPECT_EQ(olderCloneRow(V{"AMT", "DECIMAL", "12", "N", "0"}), row("AMT", "DECIMAL", "12", false, "0"));
    EXPECT_EQ(olderCloneRow(V{"N", "INTEGER", "4", ""}), row("N", "INTEGER", "4", false));
    EXPECT_EQ(olderCloneRow(V{"Z"}), row("Z", "", "", false));
}
