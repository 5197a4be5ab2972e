// Passwords in command texts bound for the diagnostics window and the logs.
#include "admin/frame/SecretMask.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

TEST(SecretMask, Passwords)
{
    // Each value after /NEWPASSWORD, joined by "~" or "=", becomes eight asterisks whatever its
    // length, so OLD1 and SECRET look alike. In CREATE ACCOUNT the password is the word after
    // /REPORT, with quotes and blanks inside them taken as part of it. A word there that begins
    // with "/" is the next qualifier and stays.
    struct Case
    {
        const char* text;
        const char* masked;
    } cases[] = {
        {"SET ACCOUNT JOE /NEWPASSWORD~SECRET~SECRET", "SET ACCOUNT JOE /NEWPASSWORD~********~********"},
        {"SET ACCOUNT ME /REPORT /NEWPASSWORD~OLD1~NEW2~NEW2",
         "SET ACCOUNT ME /REPORT /NEWPASSWORD~********~********~********"},
        {"\r\n>> F12: set account joe /newpassword~a~b", "\r\n>> F12: set account joe /newpassword~********~********"},
        {"SET ACCOUNT JOE /NEWPASSWORD=SECRET /REPORT", "SET ACCOUNT JOE /NEWPASSWORD=******** /REPORT"},
        {"CREATE ACCOUNT JOE /REPORT PW123 /GROUP=USERS /PRIV=(ACCO,COPY)",
         "CREATE ACCOUNT JOE /REPORT ******** /GROUP=USERS /PRIV=(ACCO,COPY)"},
        {">> F7: create  account JOE /REPORT \"PW 1\" /DISABLED",
         ">> F7: create  account JOE /REPORT ******** /DISABLED"},
        {"CREATE ACCOUNT JOE /REPORT /COPY=ADMIN /PRIV=(ACCO, COPY)",
         "CREATE ACCOUNT JOE /REPORT /COPY=ADMIN /PRIV=(ACCO, COPY)"}, // no password given
        {"CREATE ACCOUNT JOE /REPORT PW\r\nnext line", "CREATE ACCOUNT JOE /REPORT ********\r\nnext line"},
        // Texts without passwords stay as they are.
        {"SHOW VSET * /XML", "SHOW VSET * /XML"},
        {"RUN SCRIPT~Y~N", "RUN SCRIPT~Y~N"},
        {"CREATE VSET NEW /MEDIA=MIA", "CREATE VSET NEW /MEDIA=MIA"},
        {"CREATEACCOUNT X Y", "CREATEACCOUNT X Y"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskPasswords(c.text), c.masked) << c.text;
}

TEST(SecretMask, EveryLineOfAText)
{
    // A mask ends at the line break. The first and third lines are masked each by its own rule,
    // and the command between them comes through unchanged.
    EXPECT_EQ(maskPasswords("SET ACCOUNT A /NEWPASSWORD~X~X\nSHOW TIME\nCREATE ACCOUNT B /REPORT Y"),
              "SET ACCOUNT A /NEWPASSWORD~********~********\nSHOW TIME\nCREATE ACCOUNT B /REPORT ********");
}

} // namespace
