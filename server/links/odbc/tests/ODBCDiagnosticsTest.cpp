// The error text of a failed ODBC call: the records of the handle, the additions for the relational manager's
// native errors (which no available driver can produce), the refused handle and the unknown-error text.
#include "server/links/odbc/ODBCDiagnostics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hgserver;

TEST(ODBCDiagnostics, TextFromRecords)
{
    // The first record with a message supplies the native error and state; later messages are
    // appended after " - ". The unknown-error text appears when neither a record nor the previous
    // text has anything but white space, and its return code is -300000 plus the native error:
    // -20999 gives -320999, and no record gives -300000 with state HY000.
    const struct
    {
        const char* name;
        const char* previous;
        std::vector<DiagnosticRecord> records;
        bool invalidHandle;
        const char* expected;
    } cases[] = {
        {"one record",
         "Unable to connect to data source.",
         {{"28000", 18456, "Login failed"}},
         false,
         "Login failed - Native error is 18456 SQL State is 28000"},
        {"further records",
         "",
         {{"HY000", 1, "first"}, {"01000", 2, "second"}, {"01000", 3, "third"}},
         false,
         "first - Native error is 1 SQL State is HY000 - second - third"},
        {"empty messages skipped",
         "",
         {{"01000", 5, ""}, {"HY000", 7, "real"}, {"01000", 9, ""}},
         false,
         "real - Native error is 7 SQL State is HY000"},
        {"no record keeps the text",
         "Unable to connect to data source.",
         {},
         false,
         "Unable to connect to data source."},
        {"no record and no text",
         "",
         {},
         false,
         "Unknown Arkelon error occurred.  Return code was -300000 SQL State "
         "is HY000"},
        {"records without text",
         " \t",
         {{"S1000", -20999, ""}},
         false,
         "Unknown Arkelon error occurred.  Return code was -320999 SQL State is S1000"},
        {"refused handle", "Unable to connect to data source.", {}, true, "Invalid handle for ODBC request."},
        {"daemon",
         "",
         {{"08001", -20212, "no daemon"}},
         false,
         "no daemon - Native error is -20212 SQL State is 08001 - Insufficient QD resources to complete SQL request "
         "on qn1.example (unable to bind to daemon)"},
        {"connections, by the last record",
         "",
         {{"HY000", 1, "first"}, {"08004", -20225, "too many"}},
         false,
         "first - Native error is 1 SQL State is HY000 - too many - Insufficient QD resources to complete SQL "
         "request on qn1.example (Exceeded maximum number of connections)"},
        {"volume, last record without text",
         "",
         {{"HY000", 4, "volume"}, {"HY000", -304391, ""}},
         false,
         "volume - Native error is 4 SQL State is HY000 - Insufficient QD resources to complete SQL request on "
         "qn1.example (A required volume is not available)"},
        {"addition only",
         "",
         {{"HY000", -20225, ""}},
         false,
         " - Insufficient QD resources to complete SQL request on qn1.example (Exceeded maximum number of "
         "connections)"},
    };
    for (const auto& c : cases) {
        // The previous text is a fallback: it survives when no record is added, as in the fourth
        // row, but a record with a message replaces it, as in the first.
        DiagnosticText text(c.previous);
        for (const DiagnosticRecord& record : c.records)
            text.add(record);
        // A refused handle yields no records to read, and its fixed text replaces the previous
        // one.
        if (c.invalidHandle)
            text.invalidHandle();
        // The host appears only in the resource additions. These go by the last record's native
        // error even when that record has no message, so the volume row takes its main text from
        // one record and its addition from the next.
        EXPECT_EQ(text.finish("qn1.example"), c.expected) << c.name;
    }
}

TEST(ODBCDiagnostics, AdditionOnlyForTheThreeNativeErrors)
{
    // Zero, a neighbouring number and the positive twin of a listed error must all give nothing,
    // so the match is exact and includes the sign.
    EXPECT_EQ(nativeErrorAddition(0, "h"), "");
    EXPECT_EQ(nativeErrorAddition(-20213, "h"), "");
    EXPECT_EQ(nativeErrorAddition(20225, "h"), "");
    // Testing for non-empty is enough here, as the wording is compared in the table above.
    EXPECT_NE(nativeErrorAddition(-20212, "h"), "");
}
