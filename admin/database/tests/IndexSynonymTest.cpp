// The Create Index and Create Synonym statements (golden texts) and their checks.
#include "admin/database/IndexDefinition.h"
#include "admin/database/SynonymDefinition.h"

#include <gtest/gtest.h>

using namespace arkadmin::database;

// Compares the SQL text and refusal messages for new indexes and synonyms with fixed expected
// strings, without a connection or a dialog. A check gives an empty result when its input is
// accepted, and otherwise an object whose text is the message for the user. The statement
// functions do their own quoting, so some cases go to them directly with names that were not put
// through a check. Within a test the same definition is changed step by step, so a later
// expectation depends on the assignments above it.
TEST(IndexDefinition, StatementsByTypeAndDeferredForm)
{
    // The braces fill the members by position: type, name, owner, table, columns, tablespace,
    // deferred and, where an eighth value is given, olderBuild. A member added in the middle would
    // shift every such list here.
    IndexDefinition index{"Range", "EMP_IX", "ADMIN", "EMP", {"LAST", "FIRST"}, "TS1", false};
    EXPECT_FALSE(checkIndex(index));
    EXPECT_EQ(createIndexStatement(index),
              "CREATE RANGE INDEX \"EMP_IX\" ON \"ADMIN\".\"EMP\"(\"LAST\", \"FIRST\") TABLESPACE \"TS1\"");
    index.type = "Hash";
    index.deferred = true;
    index.columns = {"ID"};
    EXPECT_EQ(createIndexStatement(index),
              "CREATE HASH INDEX \"EMP_IX\" ON \"ADMIN\".\"EMP\"(\"ID\") DEFERRED TABLESPACE \"TS1\"");
    // A double quote inside an identifier is doubled before the outer quotes go on, so the two
    // characters O" become "O""" in the statement.
    index.owner = "O\"";
    index.columns = {"C\"D"};
    EXPECT_EQ(createIndexStatement(index),
              "CREATE HASH INDEX \"EMP_IX\" ON \"O\"\"\".\"EMP\"(\"C\"\"D\") DEFERRED TABLESPACE \"TS1\"");
    // Values in the query are string literals, so here it is the single quote that is doubled: O'
    // becomes 'O'''.
    EXPECT_EQ(indexColumnsQuery("O'", "T"),
              "SELECT COL FROM SYSADM.SYSCOLUMNS WHERE OWNER='O''' AND TBL='T' ORDER BY ID");
}

TEST(IndexDefinition, Checks)
{
    const IndexDefinition good{"Value", "IX", "A", "T", {"C"}, "TS1", false};
    auto with = [&](auto change) {
        // The change is made to a fresh copy, so every expectation tests one fault in an otherwise
        // accepted definition. An empty string stands for "no refusal".
        IndexDefinition index = good;
        change(index);
        const auto refusal = checkIndex(index);
        return refusal ? refusal->text : "";
    };
    EXPECT_EQ(with([](IndexDefinition& i) { i.name.clear(); }), "Please enter an index name.");
    EXPECT_EQ(with([](IndexDefinition& i) { i.name = "I X"; }),
              "The Index Name must be 1 to 32 letters, digits or underscores.");
    EXPECT_EQ(with([](IndexDefinition& i) { i.tablespace.clear(); }),
              "No tablespace is available for the new index. Please create a tablespace first.");
    // Sixteen is the last count accepted and seventeen the first refused. The sixteen entries are
    // all "C", so repeated column names do not cause a refusal.
    EXPECT_EQ(with([](IndexDefinition& i) { i.columns.assign(16, "C"); }), "");
    EXPECT_EQ(with([](IndexDefinition& i) { i.columns.assign(17, "C"); }),
              "Please assign from 1 to 16 columns to the index.");
}

TEST(SynonymDefinition, ChecksAndStatements)
{
    const std::vector<SynonymTarget> targets{
        {"EMP", "ANALYST", "Table"}, {"EMPS", "ADMIN", "Synonym"}, {"V1", "ADMIN", "View"}};
    auto refusal = [&](std::string_view name, const SynonymTarget* selected) {
        const auto result = checkSynonym(name, "ADMIN", targets, selected);
        return result ? result->text : "";
    };
    EXPECT_EQ(refusal("", &targets[0]), "Please enter a name for the new synonym.");
    EXPECT_EQ(refusal("A\"B", &targets[0]), "The Synonym Name must be 1 to 32 letters, digits or underscores.");
    // Another account's table name is free; the account's own synonym name is not.
    EXPECT_EQ(refusal("EMP", &targets[0]), "");
    // EMPS is refused because ADMIN, the account passed to the check, owns an entry of that name.
    // The target selected has no part in it.
    EXPECT_EQ(refusal("EMPS", &targets[0]),
              "Duplicate name not allowed: the name chosen for the new synonym is the same as an existing table, view, "
              "or synonym name owned by this account. These names must be unique across the database for this owner. "
              "Please choose another name for the new synonym.");
    // The comparison regards letter case, so emps does not clash with EMPS.
    EXPECT_EQ(refusal("emps", &targets[0]), "");
    EXPECT_EQ(refusal("NEW", nullptr), "Please select a table, view, or synonym for the new synonym to represent.");

    EXPECT_EQ(createSynonymStatement(false, "E", targets[0]), "CREATE SYNONYM \"E\" FOR \"ANALYST\".\"EMP\"");
    EXPECT_EQ(createSynonymStatement(true, "E", {"T\"", "O", "Table"}),
              "CREATE PUBLIC SYNONYM \"E\" FOR \"O\".\"T\"\"\"");
}

TEST(OlderBuild, IndexStatementEndsAtTheColumnsAndSynonymListsUseItsQueries)
{
    // No tablespace is needed and none, nor the deferred form, is written.
    IndexDefinition index{"Range", "EMP_IX", "ADMIN", "EMP", {"LAST", "FIRST"}, "", true, true};
    EXPECT_FALSE(checkIndex(index));
    EXPECT_EQ(createIndexStatement(index), "CREATE RANGE INDEX \"EMP_IX\" ON \"ADMIN\".\"EMP\"(\"LAST\", \"FIRST\")");
    // Nothing but the build flag changes: the empty tablespace accepted a moment ago is now the
    // field refused.
    index.olderBuild = false;
    EXPECT_EQ(checkIndex(index)->field, "tablespace");

    EXPECT_EQ(
        synonymTablesQuery(true),
        "SELECT TBL, OWNER,TBLTYPE FROM SYSADM.SYSTABLES, SYSADM.SYSTBLSPACES WHERE SYSADM.SYSTABLES.TBLTYPE ='T' "
        "AND SYSADM.SYSTBLSPACES.TSNAME <> 'SYSTEM' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID "
        "ORDER BY TBL");
    EXPECT_EQ(synonymViewsQuery(true), "SELECT VIEWNAME, OWNER FROM SYSADM.SYSVIEWS ORDER BY VIEWNAME");
    EXPECT_EQ(synonymViewsQuery(false), "SELECT VIEWNAME, OWNER FROM SYSADM.SYSVIEWS WHERE SEQ=0 ORDER BY VIEWNAME");
}
