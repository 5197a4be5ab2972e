// The status window on the documents the console server really pushes: the device-status and monitor documents
// built by the server's own document writers from the replies of the simulated storage manager's sample site.
#include "StatusWindowFixture.h"

#include "server/links/AutoCommandReplies.h"
#include "sim/engine/QnDate.h"
#include "sim/engine/TemporarySite.h"

#include "ui/PieChart.h"

#include <QLabel>

#include <ctime>
#include <memory>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Joins the window fixture to a simulated site. Command replies from one engine session go through
// the server's document writers, and the tests push the finished text into the window. A change in
// the reply format, the writers or the window's parsing can therefore fail here.
class StatusServerDocuments : public StatusWindow
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use m_site
        // and m_session without checking them.
        auto site = qnsim::TemporarySite::fromFile(qnsim::sampleSitePath());
        ASSERT_TRUE(site) << site.error().text;
        m_site = std::make_unique<qnsim::TemporarySite>(std::move(*site));
        // A fixed clock keeps the replies independent of the day the test runs.
        m_site->engine().setClock(qnsim::parseQnDate("05-DEC-2026 14:30:00"));
        m_session = m_site->engine().openSession("ADMIN");
    }

    // All commands of a test share one session, and the engine counts them, so an extra call can
    // change later monitor values. The status is checked with EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    std::vector<std::string> linesOf(std::string_view command)
    {
        const qnsim::CommandReply reply = m_session->execute(command);
        EXPECT_EQ(reply.status, 0) << command;
        return reply.lines;
    }

    //! The device-status document as the server builds it from "sh dev *".
    std::string deviceDocument()
    {
        std::tm stamp{};
        // std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026, the
        // same day as the engine's clock.
        stamp.tm_year = 126;
        stamp.tm_mon = 11;
        stamp.tm_mday = 5;
        hgserver::DeviceStatusDocument document(hgserver::documentTime(stamp));
        for (const std::string& line : linesOf("sh dev *"))
            document.addLine(line);
        return std::move(document).finish();
    }

    //! The monitor document as the server reassembles it from "mon /all /int=0 /xml".
    std::string monitorDocument()
    {
        hgserver::MonitorDocument document;
        for (const std::string& line : linesOf("mon /all /int=0 /xml"))
            document.addLine(line);
        return document.finish();
    }

    //! The row of the list whose first column is the caption, all columns.
    static QStringList row(const ui::TListView& list, const QString& caption)
    {
        const ui::TListItem* item = list.findCaption(caption);
        // A missing row gives an empty list, so the caller's comparison fails with a readable
        // message instead of following a null pointer.
        if (!item)
            return {};
        QStringList cells{item->Caption()};
        cells << item->SubItems();
        return cells;
    }

    std::unique_ptr<qnsim::TemporarySite> m_site;
    // Declared after m_site so that it is destroyed first, before the site whose engine opened it.
    std::unique_ptr<qnsim::CommandSession> m_session;
};

TEST_F(StatusServerDocuments, EverySampleDeviceReadsWithItsStatusModeAndMedia)
{
    push(PUSH_DEVSTATUS, deviceDocument());
    struct Expected
    {
        const char* device;
        const char* status; // as the main form keeps it
        const char* mode;
        const char* media;
        const char* shownStatus; // the status window's columns
        const char* shownMode;
    };
    // The order matters, because rows are compared by position with what the main form keeps.
    // L00E00 and N00 have no mode, yet the status window shows RW for them.
    const Expected table[] = {
        {"F00", "UP", "Read / Write", "MIA:PRIMARY1", "Up", "RW"},
        {"F01", "UP", "Read / Write", "MIB:F01.F", "Up", "RW"},
        {"L00", "UP", "Auto", "TFA:24", "Up", "RW"},
        {"L00D01", "UP", "Read / Write", "TFA:LTO", "Up", "RW"},
        {"L00D02", "DOWN", "Read only", "TFA:LTO", "Down", "RO"},
        {"L00E00", "UP", "", "", "Up", "RW"},
        {"N00", "UP", "", "NAA:TCP", "Up", "RW"},
    };
    const std::vector<DeviceRow>& rows = main->Devices.rows();
    // Must be fatal, since the loop indexes the table by the row number.
    ASSERT_EQ(rows.size(), std::size(table));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Expected& expected = table[i];
        SCOPED_TRACE(expected.device);
        EXPECT_EQ(rows[i], (DeviceRow{expected.device, expected.status, expected.mode, expected.media}));
        EXPECT_EQ(row(*status->lstDevices, expected.device).mid(0, 3),
                  (QStringList{expected.device, expected.shownStatus, expected.shownMode}));
    }
    EXPECT_EQ(status->pnlCount->text(), " 7 devices");
    // 3 is the image index that deviceStatusCell gives for DOWN.
    EXPECT_EQ(deviceRow("L00D02")->ImageIndex(), 3);
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(StatusServerDocuments, EveryMonitorCategoryReadsTheSitesValues)
{
    // These two commands produce the SHOW count of 2 in the Performance row, so they must run
    // before the monitor document is built.
    linesOf("SHOW TIME");
    linesOf("SHOW VOLUME *");
    push(PUSH_MONITOR, monitorDocument());
    struct Expected
    {
        const char* category;
        const char* caption;
        QStringList row;
    };
    const Expected table[] = {
        {"Usage", "Mounts", {"Mounts", "3"}},
        {"Usage", "Read", {"Read", "1,024MB"}},
        {"Usage", "CPU busy", {"CPU busy", "12%"}},
        {"Drives", "L00D01", {"L00D01", "UP", "LOADED", "TFA001:A", "0", "0", "0"}},
        {"Drives", "L00D02", {"L00D02", "DOWN", "EMPTY", "", "0", "0", "0"}},
        {"Libraries", "L00", {"L00", "UP", "2", "0", "1", "0", "1", "0", "0"}},
        // The engine's session has no client address; the monitor ran SHOW twice before this document.
        {"Network", "TCP", {"TCP", "", "", "QNCMD0001", "ACTIVE"}},
        {"Performance", "SHOW", {"SHOW", "2", "0", "0", "0", "0", "1", "1", "1"}},
    };
    for (const Expected& expected : table) {
        SCOPED_TRACE(std::string(expected.category) + " " + expected.caption);
        // Every category is shown in the same lvStats list, so the category has to be chosen
        // before its row is looked up.
        chooseCategory(expected.category);
        QStringList found = row(*status->lvStats, expected.caption);
        // Only as many leading columns as the table lists are compared; further columns may hold
        // anything. A missing row stays empty and still fails.
        found = found.mid(0, int(expected.row.size()));
        EXPECT_EQ(found, expected.row);
    }

    // The chart reads the storage summary of the same document.
    status->btnChartClick();
    status->cbxChart->setCurrentIndex(status->cbxChart->findText("Library Slots"));
    status->cbxChartChange();
    EXPECT_EQ(status->lblTotalValue->text(), "24");
    EXPECT_TRUE(m_boxes.records().empty());
}

// Follows a reset full circle: the window sends a command, the test runs it on the simulated
// engine, and the next document brings the new values back.
TEST_F(StatusServerDocuments, ACounterResetShowsInTheNextDocument)
{
    push(PUSH_MONITOR, monitorDocument());
    chooseCategory("Usage");
    EXPECT_EQ(row(*status->lvStats, "Mounts").value(1), "3");
    // The answer is set before the click, because the reset asks for confirmation while its
    // handler runs.
    m_boxes.answer(ui::ModalResult::Ok);
    status->btnResetClick();
    const std::vector<std::string> sent = sentTexts();
    ASSERT_FALSE(sent.empty());
    // Cuts off whatever precedes the command in the sent text, as the engine session takes the
    // bare command. If MONITOR is absent, substr throws and the test fails.
    const std::string command = sent.back().substr(sent.back().find("MONITOR"));
    EXPECT_EQ(linesOf(command), std::vector<std::string>{}) << command;
    push(PUSH_MONITOR, monitorDocument());
    // Usage is still the chosen category, so the pushed document has to refresh the visible list
    // by itself.
    EXPECT_EQ(row(*status->lvStats, "Mounts").value(1), "0");
    EXPECT_EQ(row(*status->lvStats, "CPU busy").value(1), "12%") << "a level, not a counter";
}

} // namespace
