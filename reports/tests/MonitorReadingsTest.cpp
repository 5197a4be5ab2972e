#include "reports/MonitorReadings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arkeo {
namespace {

//! A pushed monitor message: five leading bytes, then the text and a NUL.
std::vector<uint8_t> pushed(const std::string& text, bool nul = true)
{
    std::string bytes = std::string("\x0d\0\0\0\x02", 5) + text;
    if (nul)
        bytes.push_back('\0');
    return {bytes.begin(), bytes.end()};
}

std::string usage(const std::string& mounts, const std::string& read, const std::string& cpu = "7")
{
    return "<HGSUSE><USEMOUNT>" + mounts + "</USEMOUNT><USEREAD>" + read +
           "</USEREAD><USEWRT>5</USEWRT><USESHELF>1</USESHELF><USEOPEN>2</USEOPEN><USECPU>" + cpu +
           "</USECPU></HGSUSE>";
}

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
    ASSERT_EQ(readings.ProcessMonitorText(pushed(document(usage("100", " 1,024KB ")))), MonitorOutcome::Updated);
    EXPECT_EQ(readings.measure(1).Current, 0);
    EXPECT_EQ(readings.measure(2).Current, 0);
    EXPECT_EQ(readings.measure(2).Raw, 1024);  // digit groups and "KB"
    EXPECT_EQ(readings.measure(6).Current, 7); // a level shows at once

    readings.ProcessMonitorText(pushed(document(usage("130", "2,048 KB", "9"))));
    EXPECT_EQ(readings.measure(1).Current, 30);
    EXPECT_EQ(readings.measure(2).Current, 1024);
    EXPECT_EQ(readings.measure(6).Last, 7);
    EXPECT_EQ(readings.measure(6).Current, 9);

    readings.ProcessMonitorText(pushed(document(usage("12", "2048"))));
    EXPECT_EQ(readings.measure(1).Current, 12); // restarted: the reading itself
    EXPECT_EQ(readings.measure(1).Last, 30);
}

TEST(MonitorReadingsTest, DrivesAndStorageInPercent)
{
    MonitorReadings readings;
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
    for (const auto& [value, colour] : std::vector<std::pair<double, BarColour>>{
             {99, BarColour::Green}, {90, BarColour::Yellow}, {80, BarColour::Red}}) {
        readings.measure(10).Current = value;
        EXPECT_EQ(readings.ColourBar(10), colour) << value;
    }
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
    const MonitorReadings before = readings;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        MonitorOutcome outcome;
    };
    std::vector<uint8_t> cut = pushed(document(usage("999", "999")), false);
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
        for (size_t i = 1; i <= MeasureCount; ++i)
            EXPECT_EQ(readings.measure(i).Raw, before.measure(i).Raw) << c.what << " " << i;
    }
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
    readings.OnLibraryQuestion = [&](const std::string& question, int32_t, int32_t) {
        questions.push_back(question);
        return yes;
    };
    readings.ProcessMonitorText(pushed(document(library(4, 0, 0))));
    EXPECT_TRUE(questions.empty()); // the same counts
    readings.LibsChecked = false;
    yes = true;
    readings.ProcessMonitorText(pushed(document(library(4, 0, 0) + library(6, 0, 0))));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Arkelon reports that this system has 2 libraries and a maximum of 6 devices in any "
                            "library.  Your preferences are set to 1 libraries and a maximum of 4 devices in any "
                            "library.  Would you like to update your preferences?");
    EXPECT_EQ(readings.Libraries, 2);
    EXPECT_EQ(readings.Devices, 6);
    readings.ProcessMonitorText(pushed(document(library(8, 0, 0))));
    EXPECT_EQ(questions.size(), 1u);
}

} // namespace
} // namespace arkeo
