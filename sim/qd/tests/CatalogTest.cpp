// The catalogue generator: fixture lines refused by number, catalogues written whole or not at all, ids as the
// catalogue keeps them (gaps, per-table column ids, one id space for tables and indexes), scale mode, and the
// sample catalogue's agreement with the sample site, whose derived copy lists the segment files.
#include "sim/qd/CatalogExtension.h"
#include "sim/qd/CatalogFixture.h"
#include "sim/qd/CatalogWriter.h"

#include "sim/engine/Fixture.h"
#include "sim/engine/TemporarySite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qdsim {
namespace {

// Gives a test its own empty folder and deletes it with all its contents when the object goes out
// of scope. A path taken from path() is only good while the object lives. Keep one object for one
// folder, since the destructor removes the tree.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string of our own
        // and must end in exactly those characters.
        std::string pattern = (std::filesystem::temp_directory_path() / "qdcatalog-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

//! Rows of a query on a catalogue file opened directly, each row's values joined by "|".
std::vector<std::string> rowsOf(const std::filesystem::path& file, const std::string& sql)
{
    // Opened read-only, so a query can neither change the catalogue under test nor create a file
    // that the writer failed to produce.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // This connection bypasses the driver, so the catalogue's functions are registered by hand. It
    // has to happen before the prepare, because SQLite resolves function names while it compiles a
    // statement.
    EXPECT_EQ(registerCatalogueFunctions(db), SQLITE_OK);
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // A failed prepare leaves the statement null. The EXPECT has then already reported it, and the
    // function returns no rows instead of stepping a null statement.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // SQL NULL comes back as a null pointer and is shown as empty text, so NULL and ''
            // look alike here: the values 1, EMPNO, NULL, NULL, NULL become "1|EMPNO|||". The text
            // is copied at once because SQLite may free it on the next step.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row += (i ? "|" : "") + std::string(text ? text : "");
        }
        rows.push_back(row);
    }
    // Finalizing comes first: sqlite3_close refuses to close a connection that still has a
    // statement. Finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Reads in binary mode, so comparing two results compares the files byte for byte. A file that
// cannot be opened gives empty text.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CatalogFixture, BadLinesAreRefusedWithTheirNumber)
{
    struct Case
    {
        const char* text;
        int line;
        // Only a part of the message, searched for anywhere in the text, so the wording around it
        // may change freely.
        const char* says;
    };
    // Each case breaks one rule that the parser can judge from the lines read so far.
    // Disagreements between records, such as an unknown tablespace name, pass the parser and
    // belong to the writer's test below. "given twice" covers both a field repeated in one record
    // and a database name repeated in the fixture.
    const Case cases[] = {
        {"tablespace id=1 name=SYSTEM\n", 1, "before the first database"},
        {"database A\n\ncolumn name=X type=INTEGER\n", 3, "outside a table"},
        {"database A\ntable id=50 owner=O name=T tablespace=SYSTEM colour=red\n", 2, "unknown field colour"},
        {"database A\ntable id=50 owner=O name=T\n", 2, "needs tablespace="},
        {"database A\ntablespace id=x name=TS\n", 2, "not a whole number"},
        {"database A\ntablespace id=-3 name=TS\n", 2, "not a whole number"},
        {"database A\nview owner=O name=V text=\"unclosed\n", 2, "badly quoted"},
        {"database A\nview owner=O name=V text=\"a\"b\n", 2, "badly quoted"},
        {"database A\nsynonym name=S owner=O object=T object_owner=O public=yes\n", 2, "public may not be"},
        {"database A\nbogus x=1\n", 2, "unknown record"},
        {"database A\ntablespace id=1 name=SYSTEM id=2\n", 2, "given twice"},
        {"database A\ndatabase A\n", 2, "given twice"},
        {"database A\ntable id=50 owner=O name=T tablespace=SYSTEM\ncolumn name=C type=INTEGER\n"
         "file name=F group=G segment=1 type=H\n",
         4, "name their index"},
        {"database A\ntablespace name=TS id=7 junk\n", 2, "expected NAME=value"},
    };
    for (const Case& c : cases) {
        auto model = parseCatalogFixture(c.text);
        // Has to stop the test: the checks after it read error(), which has a meaning only when
        // parsing failed.
        ASSERT_FALSE(model) << c.text;
        EXPECT_EQ(model.error().code, c.line) << c.text;
        EXPECT_NE(model.error().text.find(c.says), std::string::npos) << model.error().text;
    }
}

// The first two lines end in CR LF and the others in LF alone, and the last one is indented; all
// must parse alike. Two view records with the same owner and name make one view with two text
// rows, and the empty row is kept.
TEST(CatalogFixture, QuotedValuesAndCommentsAreRead)
{
    // Inside a quoted value a doubled quote stands for one. At the end of the first text three
    // quotes follow X: two give the quote after X and the third closes the value.
    auto model = parseCatalogFixture("# a comment\r\ndatabase D account=ANALYST\r\n"
                                     "view owner=O name=V text=\"SELECT 'a b' AS \"\"X\"\"\"\n"
                                     "  view owner=O name=V text=\"\"\n");
    ASSERT_TRUE(model) << model.error().text;
    ASSERT_EQ(model->databases.size(), 1u);
    EXPECT_EQ(model->databases[0].account, "ANALYST");
    ASSERT_EQ(model->databases[0].views.size(), 1u);
    EXPECT_EQ(model->databases[0].views[0].texts, (std::vector<std::string>{"SELECT 'a b' AS \"X\"", ""}));
}

// Faults found only over the whole database: the catalogue is not written, and one written before stays.
TEST(CatalogWriter, AModelThatDoesNotAgreeIsRefusedAndLeavesNoFile)
{
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "D.sysadm";
    auto good = parseCatalogFixture("database D\ntablespace id=4 name=TS1\n");
    ASSERT_TRUE(good);
    // The sound catalogue goes to the same path that all the faulty models are aimed at, so its
    // bytes show whether a refused write touched the file.
    ASSERT_TRUE(writeCatalogue(good->databases[0], file));
    const std::string written = fileText(file);

    // Each entry is appended to a database that has just TS1 with id 4. Most name something that
    // does not exist: a tablespace, a column, a segment. Others break the id rules: an index takes
    // its table's id 50, a second tablespace repeats id 4, and table id 7 falls in the range 1 to
    // 40 of the catalogue's own tables.
    const char* faults[] = {
        "table id=50 owner=O name=T tablespace=NOWHERE\n",
        "subspace tablespace=NOWHERE number=0 vset=V fset=F group=G\n",
        "table id=50 owner=O name=T tablespace=TS1\ncolumn name=C type=CLOB lob_tablespace=NOWHERE\n",
        "table id=50 owner=O name=T tablespace=TS1\ncolumn name=C type=BLOB store_with=NOBODY\n",
        "table id=50 owner=O name=T tablespace=TS1\ncolumn name=C type=INTEGER\nindex id=50 name=I columns=C\n",
        "table id=7 owner=O name=T tablespace=TS1\n",
        "table id=50 owner=O name=T tablespace=TS1\ncolumn name=C type=INTEGER\nindex id=60 name=I columns=D\n",
        "table id=50 owner=O name=T tablespace=TS1\ncolumn name=C type=INTEGER\nsegment id=1\n"
        "file name=F group=G segment=2\n",
        "table id=50 owner=O name=T tablespace=TS1\ncolumn name=C type=INTEGER\nindex id=60 name=I columns=C\n"
        "segment id=1\nrange index=I segment=1 type=INTEGER\n",
        "tablespace id=4 name=TS2\n",
        "qnuser account=A tablespace=NOWHERE\n",
    };
    for (const char* fault : faults) {
        auto model = parseCatalogFixture(std::string("database D\ntablespace id=4 name=TS1\n") + fault);
        // The parser must accept every entry. Otherwise the refusal would come from the wrong
        // place and the writer's check would go untested.
        ASSERT_TRUE(model) << fault << model.error().text;
        auto result = writeCatalogue(model->databases[0], file);
        EXPECT_FALSE(result) << fault;
        EXPECT_EQ(fileText(file), written) << fault;
        // A refused write must not leave a half-made file under this name either.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "D.sysadm.partial")) << fault;
    }
}

TEST(CatalogWriter, IdsAreThoseTheCatalogueKeeps)
{
    TempFolder folder;
    // The expected rows below are the sample fixture's contents, so a change to the sample must be
    // carried over to them.
    auto model = loadCatalogFixture(sampleCataloguePath());
    ASSERT_TRUE(model) << model.error().text;
    ASSERT_TRUE(writeCatalogues(*model, folder.path()));
    const std::filesystem::path file = folder.path() / "ARKDB1.sysadm";

    // Column ids count per table in column order; LOB tablespaces and store-with columns are kept by id, also
    // after the gap in the tablespace ids.
    EXPECT_EQ(rowsOf(file, "SELECT ID, COL, LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH FROM SYSCOLUMNS "
                           "WHERE TBL='EMPLOYEES' AND OWNER='SYSADM' ORDER BY ID"),
              (std::vector<std::string>{"1|EMPNO|||", "2|NAME|||", "3|SALARY|||", "4|RATING|||", "5|HIRED|||",
                                        "6|NOTES|5||", "7|PHOTO||32705|6", "8|MEMO|4|1000|"}));
    // A second table named EMPLOYEES, under another owner. Its column ids start again at 1, so a
    // column is identified by owner, table and id together.
    EXPECT_EQ(rowsOf(file, "SELECT ID FROM SYSCOLUMNS WHERE TBL='EMPLOYEES' AND OWNER='ANALYST'"),
              (std::vector<std::string>{"1"}));
    // Id 3 is the gap. If the ids were handed out by position, TS2 would become 4, and the
    // LOB_TSID 5 of NOTES above would point at no tablespace.
    EXPECT_EQ(rowsOf(file, "SELECT ID, TSNAME FROM SYSTBLSPACES ORDER BY ID"),
              (std::vector<std::string>{"1|SYSTEM", "2|TEMP", "4|TS1", "5|TS2"}));
    // Indexes: one row per column, the index's tablespace or the table's.
    EXPECT_EQ(rowsOf(file, "SELECT ID, IDXNAME, IDXMETHOD, COLNAME, IDXSEQ, TSID FROM SYSINDEXES ORDER BY ID, IDXSEQ"),
              (std::vector<std::string>{"301|EMP_PK|B|EMPNO|0|4", "302|EMP_NAME_HIRED|H|NAME|0|4",
                                        "302|EMP_NAME_HIRED|H|HIRED|1|4", "303|EMP_HIRED_RANGE|R|HIRED|0|5"}));
    // Table files carry the table's id, index files their index's.
    EXPECT_EQ(rowsOf(file, "SELECT FILENAME, GROUPID, ID, OBJECT_TYPE, SEGID FROM SYSARKFILES ORDER BY FILENAME"),
              (std::vector<std::string>{"DB1.H.0302.0001|SQLDATA|302|H|1", "DB1.L.0001.0001|SQLDATA|101|L|1",
                                        "DB1.T.0001.0001|SQLDATA|101|T|1", "DB1.T.0001.0002|SQLDATA|101|T|2",
                                        "DB1.V.0301.0001|SQLDATA|301|V|1"}));
    // Index 303 is EMP_HIRED_RANGE from the list above. It has one row for each of segments 1 and
    // 2, the same two segments that the files of table 101 name.
    EXPECT_EQ(rowsOf(file, "SELECT IDXID, SEGID FROM SYSRANGES_DATE ORDER BY SEGID"),
              (std::vector<std::string>{"303|1", "303|2"}));
    // The catalogue's own tables: ids 1 to 40, owner SYSADM, tablespace SYSTEM, their columns listed.
    EXPECT_EQ(rowsOf(file, "SELECT COUNT(*), MIN(ID), MAX(ID) FROM SYSTABLES WHERE TBLSPACEID=1 AND OWNER='SYSADM' "
                           "AND TBL LIKE 'SYS%'"),
              (std::vector<std::string>{"40|1|40"}));
    // The catalogue describes its own tables by the same rule, with column ids from 1 in the order
    // in which SELECT * returns the columns.
    EXPECT_EQ(rowsOf(file, "SELECT ID, COL FROM SYSCOLUMNS WHERE TBL='SYSDBAUTH' ORDER BY ID"),
              (std::vector<std::string>{"1|GRANTEE", "2|DBA_ACC", "3|RES_ACC", "4|SCAN_ACC"}));
    EXPECT_EQ(rowsOf(file, "SELECT VALUE FROM QD_SETTINGS WHERE NAME='ACCOUNT'"), (std::vector<std::string>{"ADMIN"}));
    // Views keep their text rows in order.
    EXPECT_EQ(rowsOf(file, "SELECT SEQ FROM SYSVIEWS WHERE VIEWNAME='EMP_NAMES' ORDER BY SEQ"),
              (std::vector<std::string>{"0", "1", "2"}));
}

// The select takes every column of both tables in FROM order, so an added, removed or moved column
// in either one shifts the positions. In the first expected row, counted from 1, position 6 is the
// number 0, 7 the type T, 8 the VSET PRIMARY1, 14 the extent size 200 and 15 the hold 30.
TEST(CatalogWriter, SubspacesStandWhereTheConsoleReadsThemByPosition)
{
    TempFolder folder;
    auto model = loadCatalogFixture(sampleCataloguePath());
    ASSERT_TRUE(model) << model.error().text;
    ASSERT_TRUE(writeCatalogues(*model, folder.path()));
    const std::filesystem::path file = folder.path() / "ARKDB1.sysadm";
    // Positions 6 to 16: number, type, VSET, FSET, VTF, ATF, EDC, group, extent size, hold, hold special.
    EXPECT_EQ(rowsOf(file, "SELECT * FROM SYSTBLSPACES, SYSARKSPACES WHERE TSNAME='TS1' AND SYSARKSPACES.TSID = "
                           "SYSTBLSPACES.ID"),
              (std::vector<std::string>{"4|TS1|2|4|0|0|T|PRIMARY1|DATA|DIRECT|2|Y|SQLDATA|200|30|0",
                                        "4|TS1|2|4|0|1|A|PRIMARY1|LOGFS|DEFAULT|0|D|SQLDATA|0|0|0"}));
}

TEST(CatalogWriter, TheSessionAccountCanBeChanged)
{
    TempFolder folder;
    // No account= is given, and the first query shows that the account then is neither of the two
    // grantees.
    auto model = parseCatalogFixture("database D\ndbauth grantee=ANALYST resource=y\ndbauth grantee=ADMIN dba=y\n");
    ASSERT_TRUE(model);
    const std::filesystem::path file = folder.path() / "D.sysadm";
    ASSERT_TRUE(writeCatalogue(model->databases[0], file));
    EXPECT_EQ(rowsOf(file, "SELECT GRANTEE FROM SYSDBAUTH WHERE GRANTEE=USER"), (std::vector<std::string>{}));
    // Changes the account in the finished catalogue file, with no need to write the catalogue
    // again from its model.
    ASSERT_TRUE(setSessionAccount(file, "ANALYST"));
    // An authority that is not granted is stored as one space, not as NULL; the row reads grantee,
    // DBA, resource, scan.
    EXPECT_EQ(rowsOf(file, "SELECT * FROM SYSDBAUTH WHERE GRANTEE=USER"), (std::vector<std::string>{"ANALYST| |y| "}));
}

// The highest id in the fixture is the index's 900, not the table's 500, so the 2500 tables get
// 901 to 3400. Counting on from 500 would run into 900, as tables and indexes share one id space.
TEST(CatalogWriter, ScaleModeAddsTablesAndAccounts)
{
    TempFolder folder;
    auto model = parseCatalogFixture("database BIG\ntablespace id=3 name=DATA\n"
                                     "table id=500 owner=O name=T tablespace=DATA\ncolumn name=C type=INTEGER\n"
                                     "index id=900 name=I columns=C\nscale tables=2500 columns=2 accounts=700\n");
    ASSERT_TRUE(model) << model.error().text;
    const std::filesystem::path file = folder.path() / "BIG.sysadm";
    ASSERT_TRUE(writeCatalogue(model->databases[0], file));
    // Generated ids follow the highest id of the fixture, in the first user tablespace.
    EXPECT_EQ(
        rowsOf(file, "SELECT COUNT(*), MIN(ID), MAX(ID), MIN(TBLSPACEID) FROM SYSTABLES WHERE TBL LIKE 'SCALE_T%'"),
        (std::vector<std::string>{"2500|901|3400|3"}));
    // 2500 tables with 2 columns each make 5000 rows.
    EXPECT_EQ(rowsOf(file, "SELECT COUNT(*) FROM SYSCOLUMNS WHERE TBL LIKE 'SCALE_T%'"),
              (std::vector<std::string>{"5000"}));
    EXPECT_EQ(rowsOf(file, "SELECT COUNT(*) FROM SYSDBAUTH WHERE GRANTEE LIKE 'SCALE_A%'"),
              (std::vector<std::string>{"700"}));
}

TEST(SampleCatalogue, AgreesWithTheSampleSite)
{
    auto catalogue = loadCatalogFixture(sampleCataloguePath());
    ASSERT_TRUE(catalogue) << catalogue.error().text;
    // Runs the check over the whole model without writing a file, so a bad sample is reported here
    // with its reason.
    ASSERT_TRUE(checkCatalogModel(*catalogue)) << checkCatalogModel(*catalogue).error().text;
    auto site = qnsim::loadFixture(qnsim::sampleSitePath());
    ASSERT_TRUE(site) << site.error().text;

    std::vector<std::string> siteDatabases;
    for (const auto& record : site->records("database"))
        siteDatabases.emplace_back(record.get("NAME"));
    std::vector<std::string> catalogueDatabases;
    for (const Database& database : catalogue->databases)
        catalogueDatabases.push_back(database.name);
    // Compares the lists as they stand: the same names in the same order on both sides.
    EXPECT_EQ(catalogueDatabases, siteDatabases);

    // Every segment file the site already holds is in the group the catalogue names; the derived site holds
    // them all, and the storage manager lists each one.
    const std::string derivedText = siteWithSegmentFiles(fileText(qnsim::sampleSitePath()), *catalogue);
    // The engine works on a temporary site made from the derived text, so the sample file itself
    // is only read.
    auto derivedSite = qnsim::TemporarySite::fromText(derivedText);
    ASSERT_TRUE(derivedSite) << derivedSite.error().text;
    auto session = derivedSite->engine().openSession("ADMIN");
    for (const Database& database : catalogue->databases)
        for (const Table& table : database.tables)
            for (const SegmentFile& file : table.files) {
                // The sample site need not hold every file; one it lacks is checked only through
                // the derived site below.
                if (const auto* held = site->findFile(file.name, file.group)) {
                    EXPECT_EQ(held->get("GROUP"), file.group) << file.name;
                }
                // The storage manager is asked for one file at a time by name and group, and its
                // reply is joined because the name may stand on any of its lines.
                const qnsim::CommandReply reply = session->execute("SHOW FILE " + file.name + " /GROUP=" + file.group);
                std::string text;
                for (const std::string& line : reply.lines)
                    text += line + "\n";
                EXPECT_NE(text.find(file.name), std::string::npos) << text;
            }
    // The sample itself is unchanged: the derived copy adds, it does not edit.
    EXPECT_EQ(derivedText.substr(0, fileText(qnsim::sampleSitePath()).size()), fileText(qnsim::sampleSitePath()));
}

} // namespace
} // namespace qdsim
