// The older build's plain answers read by keyword: listed records with continuation lines, quoted values with
// doubled quotes, headings and messages passed over, dates that are no dates kept as reported; the SQL_BKUP_*
// lines with and without quotes.
#include "admin/storage/PlainReplies.h"
#include "admin/frame/Conversions.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::storage;

namespace {

TEST(PlainReplies, ScheduleListingsAreReadByKeyword)
{
    struct Case
    {
        const char* reply;
        std::vector<std::vector<std::string>> events; //!< reported START, ID, ACCOUNT, SCHEDULE, COMMAND
    };
    const Case cases[] = {
        {R"(START="05-DEC-2026 15:00:00" ID=1 ACCOUNT=ADMIN SCHEDULE=DAILY:1 COMMAND="NEWLOG /USER" \)"
         R"(START="08-DEC-2026 01:00:00" ID=2 ACCOUNT=OPER SCHEDULE=EOM COMMAND="RUN HELMGATE ""./a -n X""" \)",
         {{"05-DEC-2026 15:00:00", "1", "ADMIN", "DAILY:1", "NEWLOG /USER"},
          {"08-DEC-2026 01:00:00", "2", "OPER", "EOM", R"(RUN HELMGATE "./a -n X")"}}},
        // Items in another order, a record going on in an indented line, line feeds instead of "\".
        {"ID=7 SCHEDULE=NONE START=\"05-DEC-2026 15:00:00\"\n  ACCOUNT=ADMIN COMMAND=CHECKPOINT\r\n",
         {{"05-DEC-2026 15:00:00", "7", "ADMIN", "NONE", "CHECKPOINT"}}},
        // A heading and a message are no records; their indented lines join nothing.
        {"Scheduled events: 1 \\  COMMAND=X \\ID=3 START=SOON \\", {{"SOON", "3", "", "", ""}}},
        // A quote left open runs to the end of the line.
        {R"(ID=4 COMMAND="NEWLOG /USER)", {{"", "4", "", "", "NEWLOG /USER"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const EventList list = readPlainEvents(c.reply);
        EXPECT_FALSE(list.error) << c.reply;
        std::vector<std::vector<std::string>> read;
        for (const ScheduledEvent& event : list.events)
            read.push_back({event.reportedStart, event.id, event.owner, event.code, event.command});
        EXPECT_EQ(read, c.events) << c.reply;
    }
    // The start is shown as the workstation's date; one that is no date as reported.
    const EventList list = readPlainEvents("ID=1 START=\"05-DEC-2026 15:00:00\" \\ID=2 START=SOON");
    ASSERT_EQ(list.events.size(), 2u);
    EXPECT_EQ(list.events[0].start, GenFuncs::QNDateToStr("05-DEC-2026 15:00:00"));
    EXPECT_EQ(list.events[1].start, "SOON");
}

TEST(PlainReplies, BackupParametersAreReadFromTheirLines)
{
    const BackupParameters values =
        readPlainBackupParameters("SQL_BKUP_ACCOUNT = SQLBK \\sql_bkup_group=SQLDATA \\SQL_BKUP_VSET = \"BACKUP1\" \\"
                                  "SQL_BKUP_LIMIT = 100 MB \\SQL_BKUP_FSET = \\VTF = DIRECT \\garbage");
    EXPECT_EQ(values.account, "SQLBK");
    EXPECT_EQ(values.group, "SQLDATA");
    EXPECT_EQ(values.vset, "BACKUP1");
    EXPECT_EQ(values.limit, "100 MB");
    EXPECT_EQ(values.fset, "");
    EXPECT_FALSE(values.error);
}

} // namespace
