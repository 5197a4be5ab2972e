// Two activity monitors end to end, on two data sources naming two storage managers that the console server
// defines on one simulated site whose counters move and one of whose drives is busy: each window shows its storage
// manager's readings, the second reading differing from the first; closing one ends only its session; stopping
// the server gives each remaining window the box and leaves it its last data. The server polls once a minute, so
// the test takes about three minutes.
#include "RoutingFixture.h"

#include "reports/QNSelect.h"
#include "reports/Settings.h"

#include "shell/testing/WhenShown.h"
#include "ui/ChartWidget.h"
#include "ui/testing/Screenshot.h"

#include <QDir>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <fstream>
#include <sstream>

namespace arkeo::testing {
namespace {

class MonitorsEndToEnd : public RoutingEndToEnd
{
protected:
    //! The sample site with moving counters and its loaded drive busy.
    std::string siteModel() override
    {
        std::ifstream in(modelFile());
        std::stringstream content;
        content << in.rdbuf();
        std::string text = content.str();
        const std::string drive = "[device L00D01]\n";
        const size_t at = text.find(drive);
        if (at != std::string::npos)
            text.insert(at + drive.size(), "BUSY = YES\n");
        text += "\n[monitor-step]\nUSEMOUNT = 4\nUSEREAD = 100\n";
        const std::string path = (std::filesystem::path(m_serverHome.path().toStdString()) / "moving.model").string();
        std::ofstream(path) << text;
        return path;
    }
    std::vector<std::string> definitions() const override { return {"ARK1", "ARK2"}; }
    bool detailedDebug() const override { return true; }

    //! Opens a monitor on the data source chosen in the selection dialog.
    TfrmQNActivity* openOn(const QString& source)
    {
        FormWatch watch;
        watch.whenShown<TfrmQNSelect>([source](TfrmQNSelect& dialog) {
            const QList<QListWidgetItem*> found = dialog.lbSMs->findItems(source, Qt::MatchExactly);
            if (!found.isEmpty())
                dialog.lbSMs->setCurrentItem(found.front());
            dialog.btnOK->click();
        });
        const size_t before = m_shell->intf->WindowList.size();
        m_main->aActivityMonitor->trigger();
        return monitor(before);
    }

    static size_t pushes(const TfrmQNActivity* window)
    {
        size_t count = 0;
        for (const auto& message : window->monitorMessages)
            count += message.size() > 5 && message[0] == 13 && message[4] == 2 ? 1 : 0; // monitor documents
        return count;
    }

    static QString cell(const TfrmQNActivity& window, int row, int column)
    {
        const QTableWidgetItem* item = window.sgMeasures->item(row, column);
        return item ? item->text() : QString();
    }

    size_t sessionEnds() const
    {
        const std::string log = m_server->output();
        size_t count = 0;
        for (size_t at = log.find("Client thread ended"); at != std::string::npos;
             at = log.find("Client thread ended", at + 1))
            ++count;
        return count;
    }
};

TEST_F(MonitorsEndToEnd, TwoStorageManagersTwoWindowsEachItsOwnReadings)
{
    const std::string second = dataSourceKey("ARK2");
    m_registry->writeString(second, "QNName", "ARK2");
    m_registry->writeString(second, "ServerAddress",
                            "127.0.0.1," + std::to_string(*m_server->listeningPorts().begin()));
    m_shell->host.resize(900, 650);
    m_main->resize(m_shell->host.size());
    m_shell->host.show();
    TfrmQNActivity* one = openOn(QStringLiteral("ARK1"));
    TfrmQNActivity* two = openOn(QStringLiteral("ARK2"));
    ASSERT_TRUE(one && two) << m_boxes.texts().size();
    EXPECT_EQ(one->MonitorQN, "ARK1");
    EXPECT_EQ(two->MonitorQN, "ARK2");
    EXPECT_EQ(m_shell->connections(), 2u);
    // The second window trends the mounts and the busy drives from the start.
    two->sgMeasuresSelectCell(1, 1);
    two->sgMeasuresSelectCell(6, 1);
    two->btnApply->click();

    // Each window asks once whether to take the site's library counts.
    m_boxes.answer(ui::ModalResult::No).answer(ui::ModalResult::No);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushes(one) >= 2 && pushes(two) >= 2; }, 200000)) << m_server->output();
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    for (const TfrmQNActivity* window : {one, two}) {
        // The counters moved between the two readings; the busy drive is the one available of two.
        EXPECT_GT(window->readings.measure(1).Current, 0) << window->MonitorQN;
        EXPECT_GT(window->readings.measure(2).Current, 0) << window->MonitorQN;
        EXPECT_EQ(cell(*window, 10, 3), QStringLiteral("50.0")) << window->MonitorQN;
        EXPECT_EQ(cell(*window, 11, 3), QStringLiteral("100.0")) << window->MonitorQN;
    }
    EXPECT_EQ(one->GSGraph2->model().numPoints(), 11);
    EXPECT_TRUE(two->GSGraph2->isHidden());
    EXPECT_TRUE(two->GSGraph1->model().value(1, TrendPoints).has_value());
    for (TfrmQNActivity* window : {one, two}) {
        window->show();
        window->raise();
        window->FormResize();
    }
    EXPECT_FALSE(ui::testing::saveScreenshot(*one, QStringLiteral("monitors-ark1-bars")).isEmpty());
    EXPECT_FALSE(ui::testing::saveScreenshot(*two, QStringLiteral("monitors-ark2-trend")).isEmpty());
    const QString pdf = QDir(ui::testing::outputFolder()).filePath(QStringLiteral("monitors-ark2-print.pdf"));
    QFile::remove(pdf);
    QPrinter& printer = m_main->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    two->PrintMonitor(printer);
    EXPECT_TRUE(QFile::exists(pdf));

    // Closing the first window ends its session only.
    const size_t endsBefore = sessionEnds();
    one->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sessionEnds() == endsBefore + 1; }, 20000)) << m_server->output();
    EXPECT_EQ(m_shell->connections(), 1u);
    ASSERT_TRUE(monitor(0) == two || monitor(1) == two);

    // Stopping the server: the box for the second window, which keeps its last data.
    const QString busy = cell(*two, 11, 3);
    m_boxes.answer(ui::ModalResult::Ok);
    m_server->stop(40s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.records().size() >= 3; }, 40000)) << m_server->output();
    EXPECT_EQ(m_boxes.texts()[2], QStringLiteral("The HG Server for Window 2 - Activity on ARK2\nhas terminated the "
                                                 "connection.  Monitoring has stopped."));
    EXPECT_EQ(cell(*two, 11, 3), busy);
    EXPECT_EQ(cell(*two, 11, 3), QStringLiteral("100.0"));
}

} // namespace
} // namespace arkeo::testing
