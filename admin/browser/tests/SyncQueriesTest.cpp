// The texts of the browser's synchronous checks and lists, and their plain readers: names in single quotes with
// their quotes doubled, bare columns and ids held to their sets, the FSET list's VSET name, the existence test of
// an SQL reply, and a too large FSET document cut at its last whole record.
#include "admin/browser/SyncQueries.h"
#include "admin/frame/ConsoleRecords.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::sync;

namespace {

// Whole texts are compared, so a changed blank or a changed order of conditions fails as well.
TEST(SyncQueries, TheCheckTextsQuoteEveryNameWithItsQuotesDoubled)
{
    EXPECT_EQ(objectPrivilegeQuery("T'1", "O'W", "A' OR 'x'='x", "SEL"),
              "SELECT GRANTEE FROM SYSADM.SYSTABAUTH WHERE TBL='T''1' AND TBLOWNER='O''W' AND GRANTEE='A'' OR "
              "''x''=''x' AND SEL<>' '");
    EXPECT_EQ(databaseAuthorityQuery("ADMIN", "DBA_ACC"),
              "SELECT GRANTEE FROM SYSADM.SYSDBAUTH WHERE GRANTEE='ADMIN' AND DBA_ACC<>' '");
    // The account comes first in the call but last in the text. Both are strings, so swapped
    // arguments would compile and only this comparison would show it.
    EXPECT_EQ(indexOwnerQuery("O'B", "IX"),
              "SELECT IDXOWNER FROM SYSADM.SYSINDEXES WHERE IDXNAME='IX' AND IDXOWNER='O''B'");
    // Of the three quotes after T, two are the doubled quote of the name and the third closes the
    // literal.
    EXPECT_EQ(tableOwnerQuery("ADMIN", "T'"), "SELECT OWNER FROM SYSADM.SYSTABLES WHERE TBL='T''' AND OWNER='ADMIN'");
    EXPECT_EQ(tableDataQuery("12"),
              "SELECT DISTINCT SEGID FROM SYSADM.SYSARKFILES WHERE OBJECT_TYPE = 'T' AND ID = 12");
    EXPECT_EQ(columnNamesQuery("", ""), "SELECT OWNER, TBL, ID, COL FROM SYSADM.SYSCOLUMNS ORDER BY OWNER, TBL, ID");
    EXPECT_EQ(columnNamesQuery("O'", "T"),
              "SELECT ID, COL FROM SYSADM.SYSCOLUMNS WHERE OWNER = 'O''' AND TBL = 'T' ORDER BY ID");
    EXPECT_EQ(tablespaceNamesQuery(), "SELECT ID, TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY ID");
}

TEST(SyncQueries, BareColumnsIdsAndNamesOutsideTheirSetsGiveNoText)
{
    for (const char* column : {"DEL", "NDX", "INS", "SEL", "UPD"})
        EXPECT_TRUE(objectPrivilegeQuery("T", "O", "A", column).has_value()) << column;
    // The match is exact: lower case and a trailing blank fail, and so does DBA_ACC, which only
    // the authority query accepts.
    for (const char* column : {"", "sel", "SEL ", "DBA_ACC", "SEL<>' ' OR 1=1 --", "GRANTEE"})
        EXPECT_EQ(objectPrivilegeQuery("T", "O", "A", column), std::nullopt) << column;
    EXPECT_TRUE(databaseAuthorityQuery("A", "RES_ACC").has_value());
    for (const char* column : {"", "SEL", "DBA_ACC OR 1=1", "dba_acc"})
        EXPECT_EQ(databaseAuthorityQuery("A", column), std::nullopt) << column;
    // The id stands unquoted in the text, so it must be digits alone; a sign, a point or an empty
    // text is refused.
    for (const char* id : {"", "1 OR 1=1", "-1", "1.0", "12;DROP"})
        EXPECT_EQ(tableDataQuery(id), std::nullopt) << id;

    EXPECT_EQ(fsetNamesCommand("PRIMARY1"), "SHOW FSET * /VSET=PRIMARY1 /XML");
    // One sample per kind of character that could end the name or begin something else in the
    // command.
    for (const char* vset : {"", "A B", "A/FULL", "A\"", "A~SHUTDOWN", "A!X", "A\n"})
        EXPECT_EQ(fsetNamesCommand(vset), std::nullopt) << vset;
}

// Builds a reply with column entries and no values, from 16 bytes of fixed part. One column adds
// 12 bytes, its name and a zero, giving 30 bytes.
Bytes sqlHeaderReply(int32_t error, int32_t columns)
{
    Bytes record(16, 0);
    record[0] = MT_QDREQUEST;
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first. The cast to unsigned gives a negative code its bit pattern: -904 is
        // FFFFFC78, stored as 78 FC FF FF.
        record[4 + i] = uint8_t(uint32_t(error) >> (8 * i));
        record[12 + i] = uint8_t(uint32_t(columns) >> (8 * i));
    }
    for (int32_t column = 0; column < columns; ++column) {
        record.resize(record.size() + 12, 0);
        for (const char ch : std::string_view("C"))
            record.push_back(uint8_t(ch));
        record.push_back(0);
    }
    return record;
}

TEST(SyncQueries, ARowAnswerExistsAndAnErrorOrNoColumnsDoesNot)
{
    // The record has no values at all, so the test for existence rests on the column count.
    EXPECT_TRUE(existenceAnswer(sqlHeaderReply(0, 1)));
    EXPECT_FALSE(existenceAnswer(sqlHeaderReply(0, 0)));
    // The error wins over a column count that alone would mean yes.
    EXPECT_FALSE(existenceAnswer(sqlHeaderReply(-904, 1)));
    // Four bytes end before the error and the count; such a reply has to count as no without being
    // read further.
    EXPECT_FALSE(existenceAnswer(Bytes{MT_QDREQUEST, 0, 1, 0}));
}

TEST(SyncQueries, ADocumentCutShortEndsAtItsLastWholeRecord)
{
    // The third record breaks off inside a tag. The cut falls after the second closing FSETINFO,
    // and the root's closing tag is added so that the text parses again.
    const std::string cut = "<?xml version=\"1.0\"?><QN><FSETINFO><FSET>A</FSET></FSETINFO><FSETINFO><FSET>B</FSET>"
                            "</FSETINFO><FSETINFO><FS";
    EXPECT_EQ(closeAtLastRecord(cut, "FSETINFO"), "<?xml version=\"1.0\"?><QN><FSETINFO><FSET>A</FSET></FSETINFO>"
                                                  "<FSETINFO><FSET>B</FSET></FSETINFO></QN>");
    // With no whole record the result is empty, not a root without content.
    EXPECT_EQ(closeAtLastRecord("<QN><FSETINFO><FSET>A</FS", "FSETINFO"), "");
    EXPECT_EQ(closeAtLastRecord("", "FSETINFO"), "");
    // The record is whole, but no root is open around it that could be closed.
    EXPECT_EQ(closeAtLastRecord("<FSETINFO></FSETINFO>", "FSETINFO"), "");
}

} // namespace
