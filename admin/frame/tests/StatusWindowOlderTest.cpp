// The status window of the older build on a fake shell: the storage manager's plain monitor output fills the Usage
// list and the chart, Current Users asks and reads the plain listing; devices and operator lines come as in the
// current build.
#include "StatusWindowFixture.h"

#include "ui/PieChart.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// The plain output as the simulated storage manager writes it, one item a line.
const std::string kPlainMonitor = "USECPU=12 \\USEMOUNT=1234 \\USESHELF=0 \\USEOPEN=4 \\USEREAD=1,024KB \\"
                                  "USEWRT=512KB \\USECOPY=x \\USEPRIM=2 \\USEBACKUP=1 \\USEARCHIVE=0 \\USEFILES=7 \\"
                                  "USEAVAIL=88 \\LFREE=1,000KB \\LTOTAL=4,000KB \\";

class OlderStatusWindow : public StatusWindow
{
protected:
    OlderStatusWindow() : StatusWindow(Configuration::Older)
    {
        main->XMLReplies = false; // as the older start-up leaves it
    }
};

TEST_F(OlderStatusWindow, UsageFromThePlainOutputEndsWithGrowthRemaining)
{
    ASSERT_TRUE(main->OlderBuild());
    push(PUSH_MONITOR, kPlainMonitor);
    EXPECT_TRUE(m_boxes.records().empty());
    chooseCategory("Usage");
    EXPECT_TRUE(m_boxes.records().empty());
    EXPECT_EQ(column(status->lvStats, 0), (QStringList{"CPU busy", "Mounts", "Shelf operations", "File opens", "Read",
                                                       "Written", "Copied", "Primary Catalog", "Backup Catalog",
                                                       "Archive Catalog", "All catalogs", "Growth remaining"}));
    EXPECT_EQ(column(status->lvStats, 1), (QStringList{"12%", "1,234", "0", "4", "1,024MB", "512MB", "0MB", "2 files",
                                                       "1 files", "0 files", "7 files", "88 files"}));
    // The older build names it so whatever the release.
    main->QNVer.Release = "5.4";
    chooseCategory("Usage");
    EXPECT_EQ(status->lvStats->item(status->lvStats->count() - 1)->Caption(), "Growth remaining");

    // The plain output carries no rows: the row categories stay empty, without a box.
    for (const char* category : {"Drives", "Libraries", "Network", "Performance"}) {
        chooseCategory(category);
        EXPECT_EQ(status->lvStats->count(), 0) << category;
        EXPECT_GT(status->lvStats->columnCount(), 0) << category;
    }
    EXPECT_TRUE(m_boxes.records().empty());

    // A document from a current server is read as one.
    push(PUSH_MONITOR, "<?xml version=\"1.0\"?><MONITOR><HGSUSE><USECPU>40</USECPU></HGSUSE>"
                       "<HGSDRV><DRVID>L01D01</DRVID><DRVLOAD>3</DRVLOAD></HGSDRV></MONITOR>");
    chooseCategory("Usage");
    EXPECT_EQ(status->lvStats->item(0)->SubItem(0), "40%");
    chooseCategory("Drives");
    EXPECT_EQ(column(status->lvStats, 0), QStringList{"L01D01"});
}

TEST_F(OlderStatusWindow, TheChartReadsThePlainOutput)
{
    AdminPrefs.ChartThlds[2] = {70, 90};
    push(PUSH_MONITOR, kPlainMonitor);
    expectLibrarySpaceChart();

    status->cbxChart->setCurrentIndex(0); // Avg CPU Utilization
    status->cbxChartChange();
    EXPECT_EQ(status->lblTopValue->text(), "88%");
    EXPECT_EQ(status->lblPct->text(), "12%");

    // Drive Usage needs the drive rows, which the plain output does not carry: the last values stay.
    status->cbxChart->setCurrentIndex(6);
    status->cbxChartChange();
    EXPECT_EQ(status->lblPct->text(), "12%");
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(OlderStatusWindow, CurrentUsersAsksAndReadsThePlainListing)
{
    chooseCategory("Current Users");
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"SHOW USER * /FULL"});
    reply("AID=ADMIN UID=1 GROUP=USERS VSET=PRIMARY1 FSET=DATA CONSOLE=ENABLED \\"
          "  COMMAND=\"SHOW DEVICE\" PRIVILEGE=(SHOW,OPERATOR) \\",
          SEQ_FIRST);
    reply("AID=OPER UID=20 CONSOLE=DISABLED PRIVILEGE=CONSOLE \\", SEQ_LAST);
    EXPECT_TRUE(m_boxes.records().empty());
    EXPECT_EQ(column(status->lvStats, 0), (QStringList{"ADMIN", "OPER"}));
    EXPECT_EQ(column(status->lvStats, 1), (QStringList{"1", "20"}));
    EXPECT_EQ(column(status->lvStats, 3), (QStringList{"PRIMARY1", ""}));
    EXPECT_EQ(column(status->lvStats, 5), (QStringList{"Yes", "No"}));
    EXPECT_EQ(column(status->lvStats, 6), (QStringList{"SHOW DEVICE", ""}));
    EXPECT_FALSE(status->lblAsOf->text().isEmpty());

    expectUsersSortedWithTheirPrivileges();

    // Without SHOW only the account itself is asked for; a refusal leaves the list alone.
    status->Privs = Priv::OPERATOR;
    chooseCategory("Current Users");
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"SHOW USER /FULL"});
    reply("%QN-E-XTNOFIND, no such user");
    EXPECT_EQ(column(status->lvStats, 0), (QStringList{"OPER", "ADMIN"}));
}

TEST_F(OlderStatusWindow, DevicesAndOperatorLinesAsInTheCurrentBuild)
{
    push(PUSH_DEVSTATUS, "<?xml version=\"1.0\"?><DEVSTATUS><HGSDEV><DEVID>L01D02</DEVID><DEVSTAT>DOWN</DEVSTAT>"
                         "<DEVMODE>(READ_ONLY)</DEVMODE><DEVMEDIA>(TFA:LTO)</DEVMEDIA></HGSDEV></DEVSTATUS>");
    ASSERT_NE(deviceRow("L01D02"), nullptr);
    EXPECT_EQ(deviceRow("L01D02")->SubItem(0), "Down");
    push(PUSH_OPERMSG, "0042 (I) mount TFA001 'C'-CONTINUE");
    ASSERT_EQ(status->lstMsgs->count(), 1);
    EXPECT_EQ(status->lstMsgs->item(0)->text(), "0042 (I) mount TFA001 'C'-CONTINUE");
    EXPECT_TRUE(m_boxes.records().empty());
    EXPECT_FALSE(main->Closing());
}

} // namespace
