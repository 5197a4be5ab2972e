// The scheduler model without widgets: the frequency table both ways, the start value and the proposed start,
// the event list of a SHOW SCHEDULE /XML answer, the lines sent, the split of a listed command and the steps of
// changing an event, including putting the old event back when the new one is refused.
#include "admin/storage/ScheduleModel.h"

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::storage;

namespace {

// The result of makeDateTime is dereferenced without a check, so call this only with a date and
// time that exist. Invalid dates belong in the tests as text, as in the proposed start cases.
DateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return *makeDateTime(year, month, day, hour, minute, second);
}

// Flattens both alternatives into one string, so a table can hold an expected line or an expected
// refusal in the same column. A refusal reads "refused: field: text".
std::string lineOf(const LineOrRefusal& result)
{
    if (const auto* refusal = std::get_if<Refusal>(&result))
        return "refused: " + refusal->field + ": " + refusal->text;
    return std::get<std::string>(result);
}

TEST(ScheduleFrequencies, ReportedCodesAreShownByTheFirstMatchingRule)
{
    struct Case
    {
        const char* code;
        const char* schedule;
        const char* backup;
    };
    // The special intervals must be tested before the general ones: DAILY:7 has to become Weekly
    // before the Daily:n rule sees it, and MONTHLY:2 and MONTHLY:3 likewise, while MONTHLY:4 falls
    // through to Monthly:4. "xNONEx" shows that NONE is found anywhere in the code, and an unknown
    // code such as FORTNIGHT comes back unchanged.
    const Case cases[] = {
        {"NONE", "Once", "Once"},
        {"xNONEx", "Once", "Once"},
        {"DAILY:7", "Weekly", "Weekly"},
        {"MONTHLY:2", "Bi-Monthly", "Bi-Monthly"},
        {"MONTHLY:3", "Quarterly", "Quarterly"},
        {"MONTHLY:4", "Monthly:4", "Monthly:4"},
        {"DAILY:2", "Daily:2", "Daily:2"},
        {"DAILY:17", "Daily:17", "Daily:17"},
        {"HOURLY:12", "Hourly:12", "Hourly:12"},
        // At most three characters after the colon.
        {"HOURLY:12345", "Hourly:123", "Hourly:123"},
        {"DAILY", "Daily", "Daily"},
        {"WEEKDAYS", "WeekDays", "Weekdays"},
        {"SATSUN", "WeekEnds", "Weekends"},
        {"EOM", "End-of-Month", "End-of-Month"},
        {"FORTNIGHT", "FORTNIGHT", "FORTNIGHT"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frequencyText(c.code, FrequencyList::Schedule), c.schedule) << c.code;
        EXPECT_EQ(frequencyText(c.code, FrequencyList::Backup), c.backup) << c.code;
    }
}

TEST(ScheduleFrequencies, ListsAndCodesSent)
{
    std::vector<std::string> schedule;
    for (Frequency f : frequencyItems(FrequencyList::Schedule))
        schedule.emplace_back(frequencyItemText(f, FrequencyList::Schedule));
    // The comparison covers the order as well as the texts, so moving an item within the list
    // fails here too.
    EXPECT_EQ(schedule, (std::vector<std::string>{"Once", "Hourly", "Daily", "WeekDays", "WeekEnds", "Weekly",
                                                  "Monthly", "End-of-Month", "Bi-Monthly", "Quarterly"}));
    std::vector<std::string> backup;
    for (Frequency f : frequencyItems(FrequencyList::Backup))
        backup.emplace_back(frequencyItemText(f, FrequencyList::Backup));
    // The backup list has no Weekly and writes Weekdays and Weekends with a small second word, so
    // a text has to be read back with the list it came from.
    EXPECT_EQ(backup, (std::vector<std::string>{"Once", "Hourly", "Daily", "Weekdays", "Weekends", "Monthly",
                                                "End-of-Month", "Bi-Monthly", "Quarterly"}));

    // Once has no code of its own. The empty result is what lets the schedule line go out without
    // a /SCHEDULE qualifier.
    EXPECT_EQ(frequencyCode(Frequency::Once, "5"), "");
    // The multiplier passed in counts only for Hourly, Daily and Monthly. Weekly and Bi-Monthly
    // carry a fixed number, so the "5" here and the "6" below are ignored for them.
    EXPECT_EQ(frequencyCode(Frequency::Weekly, "5"), "DAILY:7");
    EXPECT_EQ(frequencyCode(Frequency::Daily, "2"), "DAILY:2");
    EXPECT_EQ(frequencyCode(Frequency::Hourly, "12"), "HOURLY:12");
    EXPECT_EQ(frequencyCode(Frequency::Monthly, "6"), "MONTHLY:6");
    EXPECT_EQ(frequencyCode(Frequency::BiMonthly, "6"), "MONTHLY:2");
    EXPECT_EQ(frequencyCode(Frequency::WeekEnds, "6"), "SATSUN");
    EXPECT_EQ(frequencyCode(Frequency::EndOfMonth, "6"), "EOM");
}

TEST(ScheduleFrequencies, ListedTextsComeBackAsTheItemAndMultiplier)
{
    struct Case
    {
        const char* text;
        FrequencyList list;
        // Empty when no item of the given list fits the text; the multiplier is then expected to
        // be "1".
        std::optional<Frequency> frequency;
        const char* multiplier;
    };
    // Matching depends on the list's own spelling: "Weekends" is an item of the backup list but
    // gives nothing for the schedule list. The multiplier is cut to four characters here, so
    // "12345" becomes "1234", whereas showing a reported code keeps only three.
    const Case cases[] = {
        {"End-of-Month", FrequencyList::Schedule, Frequency::EndOfMonth, "1"},
        {"Hourly:12", FrequencyList::Schedule, Frequency::Hourly, "12"},
        {"Daily:2", FrequencyList::Schedule, Frequency::Daily, "2"},
        {"Weekly", FrequencyList::Schedule, Frequency::Weekly, "1"},
        {"WeekEnds", FrequencyList::Schedule, Frequency::WeekEnds, "1"},
        {"Weekends", FrequencyList::Backup, Frequency::WeekEnds, "1"},
        {"Weekends", FrequencyList::Schedule, std::nullopt, "1"},
        // The backup dialog has no Weekly: seven days keep the interval.
        {"Weekly", FrequencyList::Backup, Frequency::Daily, "7"},
        {"FORTNIGHT", FrequencyList::Schedule, std::nullopt, "1"},
        {"Monthly:12345", FrequencyList::Schedule, Frequency::Monthly, "1234"},
    };
    for (const Case& c : cases) {
        const FrequencyChoice choice = readFrequencyText(c.text, c.list);
        EXPECT_EQ(choice.frequency, c.frequency) << c.text;
        EXPECT_EQ(choice.multiplier, c.multiplier) << c.text;
    }
    // Every listed item of both lists survives the round trip through its code.
    for (FrequencyList list : {FrequencyList::Schedule, FrequencyList::Backup})
        for (Frequency f : frequencyItems(list)) {
            // Once is replaced by NONE because its own code is empty, and an empty code is shown
            // as an empty text, not as Once. The multiplier 5 survives the trip because it meets
            // none of the special intervals; with 7, Daily would come back as Weekly from the
            // schedule list.
            const std::string code = f == Frequency::Once ? "NONE" : frequencyCode(f, "5");
            const FrequencyChoice back = readFrequencyText(frequencyText(code, list), list);
            EXPECT_EQ(back.frequency, f) << code;
            // Items without a multiplier come back with "1", whatever was passed in. Weekly, for
            // example, goes out as DAILY:7, is shown as "Weekly" and is read as Weekly with "1".
            EXPECT_EQ(back.multiplier, usesMultiplier(f) ? "5" : "1") << code;
        }
}

TEST(ScheduleStart, WrittenInEnglishWhateverTheWorkstationsForms)
{
    // The formats are shared by the whole process, so they are put back at the end. The checks in
    // between are EXPECT, which carries on after a failure and still reaches that last line.
    const WorkstationFormats saved = workstationFormats();
    setWorkstationFormats({"dd.mm.yyyy", "hh:nn:ss", '.'});
    // Day, hour, minute and second are padded to two digits, and a colon instead of a blank joins
    // date and time.
    EXPECT_EQ(startValue(at(2026, 3, 5, 7, 4, 9)), "05-MAR-2026:07:04:09");
    EXPECT_EQ(startValue(at(2026, 12, 31, 23, 59, 59)), "31-DEC-2026:23:59:59");
    EXPECT_EQ(startValue(at(2027, 10, 1, 0, 0)), "01-OCT-2027:00:00:00");
    setWorkstationFormats(saved);
}

TEST(ScheduleStart, DateFormatsGetAFourDigitYear)
{
    // A year of one or two letters is widened where it stands, and one of four is left alone. A
    // format without a year gets "yyyy" put in front, with no separator added.
    EXPECT_EQ(fourDigitYear("M/d/yy"), "M/d/yyyy");
    EXPECT_EQ(fourDigitYear("dd.MM.yyyy"), "dd.MM.yyyy");
    EXPECT_EQ(fourDigitYear("d.M.y"), "d.M.yyyy");
    EXPECT_EQ(fourDigitYear("dd/MM"), "yyyydd/MM");
}

TEST(ScheduleStart, ProposedOneMinuteAfterTheStorageManagersTimeOrElseThePCs)
{
    const DateTime pc = at(2026, 6, 1, 12, 0);
    // Exactly one minute is added and the seconds are kept, so 15:59:30 becomes 16:00:30.
    EXPECT_EQ(proposedStart("27-DEC-2026 15:59:30", pc), at(2026, 12, 27, 16, 0, 30));
    // Blanks and line ends around the answer are tolerated, and the added minute carries through
    // day, month and year.
    EXPECT_EQ(proposedStart("  31-DEC-2026 23:59:30\r\n", pc), at(2027, 1, 1, 0, 0, 30));
    // An answer that is no real date, including 31 February, falls back to the PC time, again plus
    // one minute: 12:00 becomes 12:01.
    for (const char* noDate : {"", "none", "%QN-E-XTNOFIND, not found", "27-XYZ-2026 15:59:30", "31-FEB-2026 10:00:00"})
        EXPECT_EQ(proposedStart(noDate, pc), at(2026, 6, 1, 12, 1)) << noDate;
}

TEST(ScheduleStart, PastStartsAreRefusedAgainstThePCClock)
{
    // Date and time of day have to be compared together. By time alone, 01:00 tomorrow would be
    // refused and 23:59 yesterday accepted.
    const DateTime now = at(2026, 12, 27, 15, 30);
    EXPECT_TRUE(startInPast(at(2026, 12, 27, 15, 29), now)); // today, already past
    EXPECT_TRUE(startInPast(at(2026, 12, 26, 23, 59), now)); // yesterday, later time of day
    EXPECT_FALSE(startInPast(at(2026, 12, 27, 15, 31), now));
    EXPECT_FALSE(startInPast(at(2026, 12, 28, 1, 0), now)); // tomorrow, earlier time of day
}

TEST(ScheduleEvents, ReadFromTheDocumentWithTheReportedStartKept)
{
    const WorkstationFormats saved = workstationFormats();
    setWorkstationFormats({"mm/dd/yyyy", "hh:nn:ss", ','});
    const EventList list = readEvents("<SCHEDULE><SCHEDINFO><START>06-DEC-2026 02:00:00</START><ID>1</ID>"
                                      "<ACCOUNT>ADMIN</ACCOUNT><SCHEDULE>DAILY:1</SCHEDULE>"
                                      "<COMMAND>NEWLOG /ADMINISTRATION /USER</COMMAND></SCHEDINFO>"
                                      "<SCHEDINFO><START>soon</START><ID>2</ID><ACCOUNT>OPER</ACCOUNT>"
                                      "<SCHEDULE>DAILY:7</SCHEDULE><COMMAND>UP DEVICE L00D02</COMMAND></SCHEDINFO>"
                                      "</SCHEDULE>");
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and later
    // tests would run with these formats.
    setWorkstationFormats(saved);
    ASSERT_FALSE(list.error);
    // The size must be certain before the elements are indexed below.
    ASSERT_EQ(list.events.size(), 2u);
    const ScheduledEvent& first = list.events[0];
    EXPECT_EQ(first.start, "12/06/2026 02:00:00");
    // The shown start follows the workstation's format, while this one stays as received. Putting
    // an event back builds its /START value from this text.
    EXPECT_EQ(first.reportedStart, "06-DEC-2026 02:00:00");
    EXPECT_EQ(first.id, "1");
    EXPECT_EQ(first.owner, "ADMIN");
    EXPECT_EQ(first.code, "DAILY:1");
    EXPECT_EQ(first.command, "NEWLOG /ADMINISTRATION /USER");
    // A start that is no date is shown as reported rather than ending the list.
    EXPECT_EQ(list.events[1].start, "soon");

    EXPECT_TRUE(readEvents("<SCHEDULE></SCHEDULE>").events.empty());
    // The elements are left unclosed, so the document cannot be parsed. That has to give an error
    // with a text, unlike the well-formed empty schedule above.
    const EventList invalid = readEvents("<SCHEDULE><SCHEDINFO>");
    ASSERT_TRUE(invalid.error);
    EXPECT_FALSE(invalid.error->empty());
}

TEST(ScheduleEvents, CountTexts)
{
    // The text starts with a blank, only a count of 1 takes the singular, and large numbers get no
    // thousands separator. The flag changes nothing but the capital E.
    EXPECT_EQ(eventCountText(0), " 0 events found");
    EXPECT_EQ(eventCountText(1), " 1 event found");
    EXPECT_EQ(eventCountText(1234), " 1234 events found");
    EXPECT_EQ(eventCountText(0, true), " 0 Events found");
    EXPECT_EQ(eventCountText(1, true), " 1 Event found");
    EXPECT_EQ(eventCountText(2, true), " 2 Events found");
}

TEST(ScheduleLines, ScheduleAndRemove)
{
    struct Case
    {
        EventRequest request;
        const char* line;
    };
    const DateTime start = at(2027, 1, 2, 3, 4, 5);
    // Once sends no /SCHEDULE at all. Weekly and End-of-Month ignore the multiplier, so the 9 does
    // not appear in the line, but Hourly needs one and is refused when it is empty. The command
    // always comes last, after the exclamation mark.
    const Case cases[] = {
        {{start, Frequency::Once, "1", "CHECKPOINT"}, "SCHEDULE /REPORT /START=02-JAN-2027:03:04:05 !CHECKPOINT"},
        {{start, Frequency::Weekly, "1", "NEWLOG /USER"},
         "SCHEDULE /REPORT /START=02-JAN-2027:03:04:05 /SCHEDULE=DAILY:7 !NEWLOG /USER"},
        {{start, Frequency::Daily, "2", "NEWLOG /USER"},
         "SCHEDULE /REPORT /START=02-JAN-2027:03:04:05 /SCHEDULE=DAILY:2 !NEWLOG /USER"},
        {{start, Frequency::EndOfMonth, "9", "RUN X"},
         "SCHEDULE /REPORT /START=02-JAN-2027:03:04:05 /SCHEDULE=EOM !RUN X"},
        {{start, Frequency::Hourly, "", "RUN X"},
         "refused: Multiplier: Please enter how many units lie between two runs."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineOf(scheduleLine(c.request)), c.line);

    // A multiplier that would add a qualifier, or parameters that would cut the line, are not sent.
    EXPECT_TRUE(std::holds_alternative<Refusal>(scheduleLine({start, Frequency::Daily, "2/X", "RUN X"})));
    EXPECT_TRUE(std::holds_alternative<Refusal>(scheduleLine({start, Frequency::Once, "1", "RUN X~SHUTDOWN /NOW"})));
    // A command of 300 characters is refused too, not shortened.
    EXPECT_TRUE(std::holds_alternative<Refusal>(scheduleLine({start, Frequency::Once, "1", std::string(300, 'A')})));

    EXPECT_EQ(lineOf(removeLine("17")), "REMOVE SCHEDULE 17 /REPORT");
    // The id goes straight into the command line, so one with a qualifier behind it is refused, as
    // is an empty one.
    EXPECT_TRUE(std::holds_alternative<Refusal>(removeLine("17 /ALL")));
    EXPECT_TRUE(std::holds_alternative<Refusal>(removeLine("")));
}

TEST(ScheduleLines, ListedCommandsSplitIntoVerbAndParameters)
{
    const std::vector<std::string> verbs = {"NEWLOG", "UP DEVICE", "CATALOG VSET", "RUN"};
    struct Case
    {
        const char* command;
        std::optional<std::pair<std::string, std::string>> split;
    };
    // The verb is returned in the list's spelling whatever the case of the command, and the blank
    // behind it is dropped. A two-word verb needs both words, so "CATALOG" alone does not match
    // "CATALOG VSET".
    const Case cases[] = {
        {"NEWLOG /ADMINISTRATION /USER", std::pair<std::string, std::string>{"NEWLOG", "/ADMINISTRATION /USER"}},
        {"newlog", std::pair<std::string, std::string>{"NEWLOG", ""}},
        {"up device L00D02", std::pair<std::string, std::string>{"UP DEVICE", "L00D02"}},
        {"CATALOG VSET", std::pair<std::string, std::string>{"CATALOG VSET", ""}},
        {"CATALOG", std::nullopt},
        {"DISMOUNT VOLUME X", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto split = splitCommand(c.command, verbs);
        // ASSERT rather than EXPECT, since the lines below read the expected pair and may do so
        // only if both sides hold a value.
        ASSERT_EQ(split.has_value(), c.split.has_value()) << c.command;
        if (split) {
            EXPECT_EQ(split->verb, c.split->first) << c.command;
            EXPECT_EQ(split->parameters, c.split->second) << c.command;
        }
    }
}

// Each test gets a fresh fixture object, so every change starts at its first step, the remove.
class ScheduleChange : public ::testing::Test
{
protected:
    // Must be declared before the change, which is initialised from it, because members are built
    // in the order of their declaration.
    ScheduledEvent old{"12/06/2026 02:00:00", "06-DEC-2026 02:00:00", "1", "ADMIN", "DAILY:1", "NEWLOG /USER"};
    EventChange change{old, "REMOVE SCHEDULE 1 /REPORT", "SCHEDULE /REPORT /START=x /SCHEDULE=DAILY:2 !NEWLOG /USER"};
};

// The caller sends the line from next() and reports through answered(), where true means refused.
// Only answered() moves to the following step, and an empty next() means nothing is left to send.
TEST_F(ScheduleChange, RemoveThenSchedule)
{
    EXPECT_EQ(change.next(), "REMOVE SCHEDULE 1 /REPORT");
    EXPECT_EQ(change.answered(false), EventChange::Outcome::Pending);
    EXPECT_EQ(change.next(), "SCHEDULE /REPORT /START=x /SCHEDULE=DAILY:2 !NEWLOG /USER");
    EXPECT_EQ(change.answered(false), EventChange::Outcome::Changed);
    EXPECT_TRUE(change.next().empty());
}

TEST_F(ScheduleChange, ARefusedRemoveSchedulesNothing)
{
    // The old event is still scheduled at this point, so the change can stop without anything to
    // put back.
    EXPECT_EQ(change.answered(true), EventChange::Outcome::Kept);
    EXPECT_TRUE(change.next().empty());
}

TEST_F(ScheduleChange, ARefusedScheduleAfterTheRemovePutsTheOldEventBack)
{
    change.answered(false);
    // Still pending, because the old event is gone by now and the line restoring it has yet to be
    // sent and answered.
    EXPECT_EQ(change.answered(true), EventChange::Outcome::Pending);
    // Built from the reported start and the reported code. The shown start, 12/06/2026, depends on
    // the workstation and is not used.
    EXPECT_EQ(change.next(), "SCHEDULE /REPORT /START=06-DEC-2026:02:00:00 /SCHEDULE=DAILY:1 !NEWLOG /USER");
    EXPECT_EQ(change.answered(false), EventChange::Outcome::Restored);
    EXPECT_TRUE(change.next().empty());
}

TEST_F(ScheduleChange, ARefusedRestoreNamesTheLostCommand)
{
    change.answered(false);
    change.answered(true);
    // Three answers lead here: the remove accepted, then the new schedule and the restore both
    // refused. Neither event exists any more, so the text has to name the command.
    EXPECT_EQ(change.answered(true), EventChange::Outcome::Lost);
    EXPECT_NE(change.lostText().find("NEWLOG /USER"), std::string::npos);
}

TEST(ScheduleChangeRestore, OnceEventsGoBackWithoutAFrequencyAndUnreadableOnesAreLost)
{
    // The shown start is left empty to prove that only the reported one is needed. The code NONE
    // leads to a line without /SCHEDULE.
    EXPECT_EQ(lineOf(restoreLine({"", "07-DEC-2026 03:00:00", "2", "OPER", "NONE", "UP DEVICE L00D02"})),
              "SCHEDULE /REPORT /START=07-DEC-2026:03:00:00 !UP DEVICE L00D02");
    ScheduledEvent unreadable{"soon", "soon", "3", "OPER", "DAILY:1", "CHECKPOINT"};
    EventChange change{unreadable, "REMOVE SCHEDULE 3 /REPORT", "SCHEDULE /REPORT /START=x !CHECKPOINT"};
    change.answered(false);
    // "soon" cannot be turned into a /START value, so there is no restore line to send. The change
    // ends as lost on the second answer instead of waiting for a third.
    EXPECT_EQ(change.answered(true), EventChange::Outcome::Lost);
}

} // namespace
