/*
 * Builds monitor pushes by hand, feeds them to MonitorReadings and checks the measures, outcomes
 * and callbacks that follow. The helpers nest: usage or library gives a body, document wraps it as
 * XML, and pushed adds the header bytes and the NUL; performanceReport and the device lists skip
 * the XML step. Each test has its own readings object, and the order of its pushes matters,
 * because a counter is shown as the difference from the push before it. Percentages, levels and
 * library counts come from the latest push alone.
 */
#include "reports/MonitorReadings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arkeo {
namespace {

//! A pushed monitor message: five leading bytes, then the text and a NUL.
std::vector<uint8_t> pushed(const std::string& text, bool nul = true)
{
    // The length 5 is given because the header holds NUL bytes: without it the string would end
    // after the first byte and the text would begin four bytes too early.
    std::string bytes = std::string("\x0d\0\0\0\x02", 5) + text;
    if (nul)
        bytes.push_back('\0');
    // String iterators do not convert to uint8_t, so the braces pick the range constructor and
    // copy the bytes, not a list of two elements.
    return {bytes.begin(), bytes.end()};
}

// The tests look at measures 1 (mounts), 2 (read) and 6 (CPU), so these vary and the other three
// stay fixed. They are strings, not numbers, so that a test can pass digit groups, units or text
// that is no number.
std::string usage(const std::string& mounts, const std::string& read, const std::string& cpu = "7")
{
    return "<HGSUSE><USEMOUNT>" + mounts + "</USEMOUNT><USEREAD>" + read +
           "</USEREAD><USEWRT>5</USEWRT><USESHELF>1</USESHELF><USEOPEN>2</USEOPEN><USECPU>" + cpu +
           "</USECPU></HGSUSE>";
}

// One block stands for one library. Several blocks joined in one document are summed for the drive
// measures, but counted one by one for the library question.
std::string library(int drives, int notAvailable, int busy)
{
    return "<HGSLIB><LIBDRIVES>" + std::to_string(drives) + "</LIBDRIVES><LIBNA>" + std::to_string(notAvailable) +
           "</LIBNA><LIBBUSY>" + std::to_string(busy) + "</LIBBUSY></HGSLIB>";
}

std::string document(const std::string& body)
{
    return "<?xml version=\"1.0\"?><MONITOR>" + body + "</MONITOR>";
}

TEST(MonitorReadingsTest, CountersShowTheirDifferencesFromTheSecondPushOn)
{
    MonitorReadings readings;
    // The first push has nothing to be compared with: the counters keep the reading in Raw and
    // show 0, since showing 1024 would present the total since the start as recent activity.
    ASSERT_EQ(readings.ProcessMonitorText(pushed(document(usage("100", " 1,024KB ")))), MonitorOutcome::Updated);
    EXPECT_EQ(readings.measure(1).Current, 0);
    EXPECT_EQ(readings.measure(2).Current, 0);
    EXPECT_EQ(readings.measure(2).Raw, 1024);  // digit groups and "KB"
    EXPECT_EQ(readings.measure(6).Current, 7); // a level shows at once

    // 130 - 100 gives 30 and 2048 - 1024 gives 1024. The CPU level is not subtracted: 9 is shown
    // as it came and the 7 moves to Last.
    readings.ProcessMonitorText(pushed(document(usage("130", "2,048 KB", "9"))));
    EXPECT_EQ(readings.measure(1).Current, 30);
    EXPECT_EQ(readings.measure(2).Current, 1024);
    EXPECT_EQ(readings.measure(6).Last, 7);
    EXPECT_EQ(readings.measure(6).Current, 9);

    // 12 is below the 130 before it, and a plain difference would be -118. A falling counter is
    // taken as started again from 0, so 12 is what was counted since then.
    readings.ProcessMonitorText(pushed(document(usage("12", "2048"))));
    EXPECT_EQ(readings.measure(1).Current, 12); // restarted: the reading itself
    EXPECT_EQ(readings.measure(1).Last, 30);
}

TEST(MonitorReadingsTest, DrivesAndStorageInPercent)
{
    MonitorReadings readings;
    // Both libraries are added up: 10 drives, 3 of them not available, 5 busy. Available is 7 of
    // 10, or 70 %; busy is measured against the available drives, 5 of 7, or 71.43 %, not against
    // all 10. Storage is the used part: (100 - 25) / 100 gives 75.
    readings.ProcessMonitorText(
        pushed(document(library(4, 1, 3) + library(6, 2, 2) +
                        "<HGSSTOR><LFREE>25</LFREE><LTOTAL>100</LTOTAL><FFREE>1</FFREE><FTOTAL>0</FTOTAL>"
                        "<VOLSBLANK>x</VOLSBLANK><VOLSTOTAL>8</VOLSTOTAL></HGSSTOR>")));
    EXPECT_TRUE(readings.DriveMeasures);
    EXPECT_DOUBLE_EQ(readings.measure(10).Current, 70.0);
    EXPECT_NEAR(readings.measure(11).Current, 71.43, 0.01);
    EXPECT_EQ(readings.measure(7).Current, 75);
    EXPECT_EQ(readings.measure(8).Current, 0);   // no total
    EXPECT_EQ(readings.measure(9).Current, 100); // no number reads as 0 blank volumes
}

TEST(MonitorReadingsTest, BarColours)
{
    MonitorReadings readings;
    // Measure 10, the available drives, is better when high, so its colours run from green down to
    // red. Current is set directly, as the colour depends on the shown value and needs no push.
    for (const auto& [value, colour] : std::vector<std::pair<double, BarColour>>{
             {99, BarColour::Green}, {90, BarColour::Yellow}, {80, BarColour::Red}}) {
        readings.measure(10).Current = value;
        EXPECT_EQ(readings.ColourBar(10), colour) << value;
    }
    // Measure 6, the CPU, is better when low, so the order is reversed: 39 is still green, and 40
    // is already yellow.
    for (const auto& [value, colour] : std::vector<std::pair<double, BarColour>>{
             {39, BarColour::Green}, {40, BarColour::Yellow}, {80, BarColour::Red}}) {
        readings.measure(6).Current = value;
        EXPECT_EQ(readings.ColourBar(6), colour) << value;
    }
}

TEST(MonitorReadingsTest, OtherTextsChangeNothing)
{
    std::vector<std::string> messages;
    MonitorReadings readings;
    readings.OnMessage = [&](const std::string& text) { messages.push_back(text); };
    readings.ProcessMonitorText(pushed(document(usage("100", "5"))));
    // One good push comes first so that the measures hold values that a wrongly accepted message
    // would change. This copy is what each case is compared with.
    const MonitorReadings before = readings;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        MonitorOutcome outcome;
    };
    // The document ends in "</HGSUSE></MONITOR>". Taking 12 bytes off removes the last tag and the
    // "E>" before it, so the values 999 are complete in the text but the XML is not, and none of
    // them may be taken over.
    std::vector<uint8_t> cut = pushed(document(usage("999", "999")), false);
    // Ignored and Failed differ: a text that holds no readings is passed over silently, while one
    // that begins as XML and does not parse is reported. In the last case the text ends at the
    // first NUL, so just "<M/>" is read and the usage block behind it has no effect.
    const std::vector<Case> cases = {
        {"empty", {}, MonitorOutcome::Ignored},
        {"header only", {13, 0, 0, 0, 2}, MonitorOutcome::Ignored},
        {"device status", pushed(document("<HGSDEV><DEVNAME>L1D1</DEVNAME></HGSDEV>")), MonitorOutcome::Ignored},
        {"not xml", pushed("hello"), MonitorOutcome::Ignored},
        {"malformed", pushed("<MONITOR><HGSUSE>"), MonitorOutcome::Failed},
        {"cut short, no NUL", std::vector<uint8_t>(cut.begin(), cut.end() - 12), MonitorOutcome::Failed},
        {"text past the NUL", pushed(std::string("<M/>") + '\0' + document(usage("999", "9"))),
         MonitorOutcome::Ignored},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readings.ProcessMonitorText(c.bytes), c.outcome) << c.what;
        // Measures are numbered from 1 to MeasureCount inclusive, not from 0.
        for (size_t i = 1; i <= MeasureCount; ++i)
            EXPECT_EQ(readings.measure(i).Raw, before.measure(i).Raw) << c.what << " " << i;
    }
    // One message for each of the two Failed cases; the Ignored ones send none.
    EXPECT_EQ(messages, (std::vector<std::string>{"XMLParser load failed", "XMLParser load failed"}));
    // Huge numbers and "KB" alone read as 0.
    readings.ProcessMonitorText(pushed(document(usage("99999999999999999999999", "KB"))));
    EXPECT_EQ(readings.measure(1).Raw, 0);
    EXPECT_EQ(readings.measure(2).Raw, 0);
}

TEST(MonitorReadingsTest, TheLibraryCountsAreComparedOnce)
{
    MonitorReadings readings;
    readings.Libraries = 1;
    readings.Devices = 4;
    std::vector<std::string> questions;
    bool yes = false;
    // The answer is captured by reference, so the test can change it between pushes without
    // setting the callback again.
    readings.OnLibraryQuestion = [&](const std::string& question, int32_t, int32_t) {
        questions.push_back(question);
        return yes;
    };
    readings.ProcessMonitorText(pushed(document(library(4, 0, 0))));
    EXPECT_TRUE(questions.empty()); // the same counts
    // The first push used up the one comparison even though the counts agreed. Clearing the flag
    // allows another.
    readings.LibsChecked = false;
    yes = true;
    // Two blocks make 2 libraries, and the device count is the largest of them, 6, not the sum of
    // 10. The answer yes writes both numbers into the preferences.
    readings.ProcessMonitorText(pushed(document(library(4, 0, 0) + library(6, 0, 0))));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Arkelon reports that this system has 2 libraries and a maximum of 6 devices in any "
                            "library.  Your preferences are set to 1 libraries and a maximum of 4 devices in any "
                            "library.  Would you like to update your preferences?");
    EXPECT_EQ(readings.Libraries, 2);
    EXPECT_EQ(readings.Devices, 6);
    // 8 drives differ from the stored 6, yet no second question comes, because the comparison has
    // been made.
    readings.ProcessMonitorText(pushed(document(library(8, 0, 0))));
    EXPECT_EQ(questions.size(), 1u);
}

//! A performance report as the storage manager writes it, each line ended by a backslash.
std::string performanceReport(const std::string& mounts, const std::string& read)
{
    // Several lines are odd on purpose: the ruled mounts line, the written megabytes without "=",
    // the lower-case names, the line break before L02D01, the space before L02D02 and the last
    // line without its backslash. L02D02 is therefore not counted as a drive, which leaves four,
    // and L01 under LIBRARIES is not one either.
    return "COMMAND> MON /ALL /INT=0\\"
           "PERF STATISTICS\\"
           "----------------\\"
           "STORAGE\\"
           "  L: 25/100\\"
           "  f: 1,000/4,000\\"
           "  VOLUMES BLANK: 10/20/40\\"
           "USAGE\\"
           "  TOTAL MOUNTS = " +
           mounts +
           "\\"
           "| TOTAL MOUNTS = 5 |\\"
           "  MEGABYTES READ = " +
           read +
           "\\"
           "  MEGABYTES WRITTEN 50\\"
           "  SHELF OPERATIONS = 3\\"
           "  file opens = 7\\"
           "  CPU UTILIZATION = 35%\\"
           "NETWORK\\"
           "  NODES = 3\\"
           "DRIVES\\"
           "L01D01 UP BUSY\\"
           "L01D02 UP\\"
           "L01D03 NA\\"
           "\r\nL02D01 UP BUSY\\"
           " L02D02 UP BUSY\\"
           "LIBRARIES\\"
           "L01 UP\\"
           "USAGE\\"
           "  TOTAL MOUNTS = 999";
}

TEST(MonitorReadingsTest, ThePlainTextReport)
{
    MonitorReadings readings;
    ASSERT_EQ(readings.ProcessMonitorText(pushed(performanceReport("100", "1,024"))), MonitorOutcome::Updated);
    EXPECT_FALSE(readings.FirstReading);
    EXPECT_EQ(readings.measure(1).Raw, 100); // the unterminated last line is not read, nor the ruled one
    EXPECT_EQ(readings.measure(2).Raw, 1024);
    EXPECT_EQ(readings.measure(3).Raw, 0); // no "="
    EXPECT_EQ(readings.measure(4).Raw, 3);
    EXPECT_EQ(readings.measure(5).Raw, 7); // read upper-cased
    EXPECT_EQ(readings.measure(1).Current, 0);
    EXPECT_EQ(readings.measure(6).Current, 35);
    // Each of the three is the used part: (100 - 25) / 100, (4000 - 1000) / 4000 and (40 - 10) /
    // 40.
    EXPECT_EQ(readings.measure(7).Current, 75);
    EXPECT_EQ(readings.measure(8).Current, 75);
    EXPECT_EQ(readings.measure(9).Current, 75); // blank and total volumes: the first and the third number
    // Drives: lines beginning with "L"; up and not "NA" available, "BUSY" busy.
    EXPECT_TRUE(readings.DriveMeasures);
    EXPECT_EQ(readings.DrivesTotal, 4);
    EXPECT_EQ(readings.DrivesAvail, 3);
    EXPECT_EQ(readings.DrivesBusy, 2);
    EXPECT_EQ(readings.measure(10).Current, 75);
    EXPECT_NEAR(readings.measure(11).Current, 66.67, 0.01);

    // The drives are listed again in this report. If the totals were not reset for each report,
    // there would be 8 here.
    readings.ProcessMonitorText(pushed(performanceReport("130", "2048")));
    EXPECT_EQ(readings.measure(1).Current, 30);
    EXPECT_EQ(readings.measure(2).Current, 1024);
    EXPECT_EQ(readings.DrivesTotal, 4); // summed afresh

    // Pieces that are no numbers read 0; a text of neither kind changes nothing.
    readings.ProcessMonitorText(pushed("COMMAND\\PERF\\STORAGE\\L: x/\\F:\\BLANK 5\\USAGE\\CPU = inf%\\"));
    EXPECT_EQ(readings.measure(7).Current, 0);
    EXPECT_EQ(readings.measure(8).Current, 0);
    EXPECT_EQ(readings.measure(9).Current, 0);
    EXPECT_EQ(readings.measure(6).Current, 0);
    // A line in the right form is not enough: the text must be recognised as a report first, so
    // measure 1 keeps 130 and does not become 5.
    EXPECT_EQ(readings.ProcessMonitorText(pushed("STATUS OK\\TOTAL MOUNTS = 5\\")), MonitorOutcome::Ignored);
    EXPECT_EQ(readings.measure(1).Raw, 130);
}

TEST(MonitorReadingsTest, TheDeviceListAsksOnceAboutTheLibraries)
{
    MonitorReadings readings;
    readings.Libraries = 1;
    readings.Devices = 2;
    std::vector<std::string> questions;
    readings.OnLibraryQuestion = [&](const std::string& question, int32_t, int32_t) {
        questions.push_back(question);
        return true;
    };
    EXPECT_EQ(readings.ProcessMonitorText(pushed("DEVICE=S\\")), MonitorOutcome::Ignored);
    EXPECT_FALSE(readings.LibsChecked); // no library seen yet
    // L01 has two drives, L02 three and L03 two, so the answer is 3 libraries with at most 3
    // devices. The shelf S01 stands between the drives of L03 and counts neither as a library nor
    // as a drive.
    const std::string list = "DEVICE=L01 LIBRARY ONE\\DEVICE=L01D01\\DEVICE=L01D02\\DEVICE=L02 LIBRARY TWO\\"
                             "DEVICE=L02D01\\DEVICE=L02D02\\DEVICE=L02D03\\DEVICE=L03 LIBRARY THREE\\"
                             "DEVICE=L03D01\\DEVICE=S01 SHELF\\DEVICE=L03D02\\";
    EXPECT_EQ(readings.ProcessMonitorText(pushed(list)), MonitorOutcome::Ignored);
    EXPECT_TRUE(readings.LibsChecked);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Arkelon reports that this system has 3 libraries and a maximum of 3 devices in any "
                            "library.  Your preferences are set to 1 libraries and a maximum of 2 devices in any "
                            "library.  Would you like to update your preferences?");
    EXPECT_EQ(readings.Libraries, 3);
    EXPECT_EQ(readings.Devices, 3);
    // A device list brings no readings, so the next monitor push still counts as the first and its
    // counters will show 0.
    EXPECT_TRUE(readings.FirstReading);
    readings.ProcessMonitorText(pushed(list));
    EXPECT_EQ(questions.size(), 1u);
}

} // namespace
} // namespace arkeo
