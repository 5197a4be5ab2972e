// The monitor output of a site whose counters move and whose drives are busy.
#include "EngineTestSupport.h"

#include "sim/engine/Fixture.h"

namespace qnsim::testing {
namespace {

constexpr std::string_view MovingSite = R"([parameters]
RELEASE = "5.6"
[account A]
PASSWORD = A
[monitor]
USEMOUNT = 3
USEREAD = 1,024KB
[monitor-step]
USEMOUNT = 5
USEREAD = 10
USEOPEN = 2
USESHELF = x
[device L00]
TYPE = LIBRARY
STATUS = UP
[device L00D01]
TYPE = DRIVE
STATUS = UP
BUSY = YES
[device L00D02]
TYPE = DRIVE
STATUS = UP
BUSY = no
[device L00D03]
TYPE = DRIVE
STATUS = DOWN
BUSY = yes
[device L01]
TYPE = LIBRARY
STATUS = UP
[device L01D01]
TYPE = DRIVE
STATUS = UP
)";

TEST(MonitorStepTest, CountersMoveAfterEachMonitorCommand)
{
    TemporarySite site = siteFromText(MovingSite);
    auto session = site.engine().openSession("A");
    struct Reading
    {
        std::string mounts, read, open, shelf;
    };
    std::vector<Reading> readings;
    for (int i = 0; i < 3; ++i) {
        const auto document = replyDocument(session->execute("mon /all /int=0 /xml"));
        const pugi::xml_node usage = records(*document, "HGSUSE").at(0);
        readings.push_back(
            {field(usage, "USEMOUNT"), field(usage, "USEREAD"), field(usage, "USEOPEN"), field(usage, "USESHELF")});
    }
    EXPECT_EQ(readings[0].mounts, "3"); // the first output shows the fixture's values
    EXPECT_EQ(readings[1].mounts, "8");
    EXPECT_EQ(readings[2].mounts, "13");
    EXPECT_EQ(readings[0].read, "1,024KB");
    EXPECT_EQ(readings[1].read, "1034KB"); // the unit stays
    EXPECT_EQ(readings[0].open, "0");      // absent: from 0
    EXPECT_EQ(readings[2].open, "4");
    EXPECT_EQ(readings[2].shelf, "0"); // an amount that is no number moves nothing

    // The plain output moves too, and the stepped values are the model's: a saved fixture keeps them.
    EXPECT_NE(replyText(session->execute("mon /all /int=0")).find("USEMOUNT=18"), std::string::npos);
    const SiteModel model = site.model();
    EXPECT_EQ(model.value("monitor", "USEMOUNT"), "23");
    auto reread = parseFixture(formatFixture(model));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->value("monitor-step", "USEMOUNT"), "5");
    EXPECT_EQ(*reread, model);
}

TEST(MonitorStepTest, BusyDrivesCountIntoTheirLibraries)
{
    TemporarySite site = siteFromText(MovingSite);
    const auto document = replyDocument(site.engine().openSession("A")->execute("mon /all /int=0 /xml"));
    const std::vector<pugi::xml_node> libraries = records(*document, "HGSLIB");
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_EQ(field(libraries[0], "LIBDRIVES"), "3");
    EXPECT_EQ(field(libraries[0], "LIBBUSY"), "2"); // YES in any case, a drive that is down included
    EXPECT_EQ(field(libraries[0], "LIBNA"), "1");
    EXPECT_EQ(field(libraries[1], "LIBBUSY"), "0");
}

} // namespace
} // namespace qnsim::testing
