// The catalogue statements: masks, doubled quotes, bare ids only when they are numbers, and a segment filter's
// condition kept to its table.
#include "admin/browser/DatabaseStatements.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// A mask is turned into a pattern by replacing "*" with "%" and doubling quotes. For synonyms and
// views a lone "*" drops the condition; the table statement keeps it as LIKE '%', since its other
// conditions follow with AND.
TEST(DatabaseStatements, MasksBecomeLikePatternsWithQuotesDoubled)
{
    EXPECT_EQ(synonymsQuery("*"), "SELECT * FROM SYSADM.SYSSYNONYMS ORDER BY SNAME");
    EXPECT_EQ(synonymsQuery("AB*"), "SELECT * FROM SYSADM.SYSSYNONYMS WHERE SNAME LIKE 'AB%' ORDER BY SNAME");
    EXPECT_EQ(viewsQuery("O'B*", false),
              "SELECT VIEWNAME, OWNER, CREATOR, VIEWTEXT FROM SYSADM.SYSVIEWS WHERE VIEWNAME LIKE 'O''B%' ORDER BY "
              "VIEWNAME");
    // With the flag set the mask is not used at all: "X*" leaves no trace and SEQ=0 is the only
    // condition.
    EXPECT_EQ(viewsQuery("X*", true),
              "SELECT VIEWNAME, OWNER, CREATOR, VIEWTEXT FROM SYSADM.SYSVIEWS WHERE SEQ=0 ORDER BY VIEWNAME");
    // The whole mask stays one literal: the outer quotes enclose it and each of its five quotes is
    // written twice. Undoubled, the first quote would end the literal and the OR would become part
    // of the condition.
    EXPECT_EQ(tablesQuery("USER", "' OR '1'='1", false),
              "SELECT TBL, CREATOR, OWNER, TSNAME, SYSADM.SYSTABLES.ID FROM SYSADM.SYSTBLSPACES, SYSADM.SYSTABLES "
              "WHERE SYSADM.SYSTABLES.TBL LIKE ''' OR ''1''=''1' AND SYSADM.SYSTABLES.TBLTYPE ='T' AND TBL NOT LIKE "
              "'SYS%' AND SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID ORDER BY TBL");
    EXPECT_EQ(tablesQuery("SYSTEM", "*", true),
              "SELECT TBL, OWNER, CREATOR, TSNAME, SYSADM.SYSTABLES.ID FROM SYSADM.SYSTBLSPACES, SYSADM.SYSTABLES "
              "WHERE SYSADM.SYSTABLES.TBL LIKE '%' AND SYSADM.SYSTABLES.TBLTYPE ='T' AND TBL LIKE 'SYS%' AND "
              "SYSADM.SYSTBLSPACES.ID = SYSADM.SYSTABLES.TBLSPACEID ORDER BY TBL");
    // The flag adds the condition that leaves out the SYS tables, and it has to stand before the
    // mask's condition.
    EXPECT_EQ(databaseColumnsQuery("A*", true),
              "SELECT COL, TBL, OWNER, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, "
              "LOB_STORE_WITH FROM SYSADM.SYSCOLUMNS WHERE TBL NOT LIKE 'SYS%' AND COL LIKE 'A%' ORDER BY COL");
    // WHERE directly followed by COL shows that without the flag no condition on the table name is
    // in between.
    EXPECT_EQ(databaseColumnsQuery("A*", false).find(" WHERE COL LIKE 'A%' ORDER BY COL") != std::string::npos, true);
}

TEST(DatabaseStatements, NamesInQuotesAreDoubled)
{
    // The flag exchanges one column, IDXCOMPRESS for IDXTYPE, at the same position, so the columns
    // after it keep their places in the reply.
    EXPECT_EQ(indexesQuery("T'1", "O'W", true),
              "SELECT IDXNAME, IDXOWNER, IDXMETHOD, IDXCOMPRESS, TSID, IDXORDER, COLNAME, IDXSEQ, TSNAME FROM "
              "SYSADM.SYSTBLSPACES, SYSADM.SYSINDEXES WHERE TBL='T''1' AND TBLOWNER='O''W' AND "
              "SYSADM.SYSTBLSPACES.ID = SYSADM.SYSINDEXES.TSID ORDER BY IDXNAME, IDXSEQ");
    EXPECT_NE(indexesQuery("T", "O", false).find("IDXMETHOD, IDXTYPE, TSID"), std::string::npos);
    EXPECT_EQ(tableColumnsQuery("O'W", "T"),
              "SELECT COL, COLTYPE, SCALE, WIDTH, NULLFLAG, DFLT_VALUE, LOB_TSID, LOB_INLINE_MAX, LOB_STORE_WITH, ID "
              "FROM SYSADM.SYSCOLUMNS WHERE OWNER = 'O''W' AND TBL='T' ORDER BY ID");
    // The flag adds NDX between DEL and INS. Code that reads the reply by position has to know
    // which form was sent.
    EXPECT_EQ(objectPrivilegesQuery(true, "T'", "O'"),
              "SELECT GRANTEE, GRANTOR, DEL, NDX, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE TBL='T''' AND "
              "TBLOWNER='O'''");
    EXPECT_EQ(objectPrivilegesQuery(false, "V", "SYSADM"),
              "SELECT GRANTEE, GRANTOR, DEL, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE TBL='V' AND TBLOWNER='SYSADM'");
    // The grantee, object and owner of every statement of a privilege list: quotes doubled, the owner always named.
    EXPECT_EQ(publicPrivilegesQuery("T'", "O'"),
              "SELECT DEL, NDX, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE TBL='T''' AND GRANTEE='PUBLIC' AND "
              "TBLOWNER='O'''");
    // Doubling matters most in a deletion: undoubled, the condition would read GRANTEE='X' OR
    // '1'='1' and remove every row.
    EXPECT_EQ(dbAuthDeletion("X' OR '1'='1"), "DELETE FROM SYSADM.SYSDBAUTH WHERE GRANTEE='X'' OR ''1''=''1'");
    EXPECT_EQ(objectAuthorityDeletion("G'", "T", "O"),
              "DELETE FROM SYSADM.SYSTABAUTH WHERE GRANTEE='G''' AND TBL='T' AND TBLOWNER='O'");
    // This query and the next split the indexes of a table by method: 'R' here, all others there.
    // DISTINCT returns an id once even if several rows carry it.
    EXPECT_EQ(rangeIndexesQuery("T'", "O'"),
              "SELECT ID FROM SYSADM.SYSINDEXES WHERE TBL='T''' AND TBLOWNER='O''' AND IDXMETHOD='R'");
    EXPECT_EQ(segmentIndexIdsQuery("O'", "T"),
              "SELECT DISTINCT ID FROM SYSADM.SYSINDEXES WHERE TBLOWNER='O''' AND TBL='T' AND IDXMETHOD<>'R'");
}

// An id is written without quotes, so it has to consist of digits only. Anything else gives an
// empty result instead of a statement, and callers have to test for that before sending. Even "-1"
// and "1.5" are refused, although they are numbers.
TEST(DatabaseStatements, BareIdsOnlyWhenTheyAreNumbers)
{
    EXPECT_EQ(segmentTableFilesQuery("12", "3"), "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = 12 AND "
                                                 "OBJECT_TYPE IN ('T', 'L') AND SEGID = 3");
    // The argument order differs from the function above: here the segment comes first and the
    // object id second.
    EXPECT_EQ(segmentIndexFilesQuery("3", "40"), "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE SEGID = 3 "
                                                 "AND ID = 40 AND (OBJECT_TYPE='H' OR OBJECT_TYPE='V')");
    // Each id is tried beside a valid partner, so a refusal can only come from the argument under
    // test.
    for (const char* id : {"", "1 OR 1=1", "-1", "1.5", "12;"}) {
        EXPECT_FALSE(segmentTableFilesQuery(id, "3")) << id;
        EXPECT_FALSE(segmentTableFilesQuery("12", id)) << id;
        EXPECT_FALSE(segmentIndexFilesQuery("3", id)) << id;
        EXPECT_FALSE(segmentsQuery("ALL", id)) << id;
    }
}

// The condition of the filter is put in parentheses before the table condition is added, so an OR
// inside it cannot reach other tables.
TEST(DatabaseStatements, ASegmentFilterStaysWithinItsTable)
{
    const std::string select = "SELECT SEGMENT_TAG, LOAD_CONF_TIME, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID FROM "
                               "SYSADM.SYSARKSEGMENTS";
    EXPECT_EQ(segmentsQuery("ALL", "7"), select + " WHERE TBLID = 7");
    EXPECT_EQ(segmentsQuery(select + " WHERE SEGMENT_TAG = 'A' OR 1=1", "7"),
              select + " WHERE (SEGMENT_TAG = 'A' OR 1=1) AND TBLID = 7");
    // The parentheses are added for a plain AND as well; the condition is not examined to see
    // whether it needs them.
    EXPECT_EQ(segmentsQuery(select + " WHERE SEGMENT_TAG LIKE 'L%' AND INVALID_FLAG = 'Y'", "7"),
              select + " WHERE (SEGMENT_TAG LIKE 'L%' AND INVALID_FLAG = 'Y') AND TBLID = 7");
    // A SELECT without a condition gets a WHERE of its own, which gives the same statement as
    // "ALL".
    EXPECT_EQ(segmentsQuery(select, "7"), select + " WHERE TBLID = 7");
    // A cancelled filter gives no statement, which is different from "ALL", where the whole table
    // is listed.
    EXPECT_FALSE(segmentsQuery("CANCEL", "7"));
    EXPECT_FALSE(segmentsQuery("", "7"));
}

// The third argument selects the older catalogue: SYSQNTSEGMENTS takes the place of SYSARKSEGMENTS
// and LOAD_CONF_TIME is gone, so the later columns move one place forward.
TEST(DatabaseStatements, TheOlderCatalogueListsSegmentsWithoutALoadTime)
{
    EXPECT_EQ(segmentsQuery("ALL", "7", true), "SELECT SEGMENT_TAG, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID FROM "
                                               "SYSADM.SYSQNTSEGMENTS WHERE TBLID = 7");
    // The column list of the filter is kept as given, here SEGID alone; only the condition is
    // rebuilt.
    EXPECT_EQ(segmentsQuery("SELECT SEGID FROM SYSADM.SYSQNTSEGMENTS WHERE INVALID_FLAG = 'Y'", "7", true),
              "SELECT SEGID FROM SYSADM.SYSQNTSEGMENTS WHERE (INVALID_FLAG = 'Y') AND TBLID = 7");
    // The digits-only rule for the table id holds for this catalogue too.
    EXPECT_FALSE(segmentsQuery("ALL", "7 OR 1=1", true));
}

} // namespace
