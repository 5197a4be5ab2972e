// The activity monitors' routing end to end: the simulated storage manager of the sample site, the console server
// hgserver2 in the foreground in front of it, and the report plug-in whose connections go through the shell's
// network component and connection router over the real transport. Two monitors on one data source are numbered
// and each takes the pushed monitor messages of its own connection; stopping the server gives the box naming the
// window; a port nobody listens on gives the failure box and the shell closes that monitor.
#include "RoutingFixture.h"

#include <QTcpServer>
#include <QTest>

namespace arkeo::testing {
namespace {

TEST_F(RoutingEndToEnd, TwoMonitorsTakeTheirPushesAndHearTheServerStop)
{
    m_main->aActivityMonitor->trigger();
    m_main->aActivityMonitor->trigger();
    TfrmQNActivity* first = monitor(0);
    TfrmQNActivity* second = monitor(1);
    ASSERT_TRUE(first && second) << m_boxes.texts().size();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("1 - Activity on ARK1"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("2 - Activity on ARK1"));
    EXPECT_NE(first->ConnNo, second->ConnNo);
    EXPECT_EQ(m_shell->connections(), 2u);

    // The viewers are signed on when their connections come up; the server's next minute pushes the documents.
    // The data source names no library counts, so each window asks once whether to take the site's.
    m_boxes.answer(ui::ModalResult::No).answer(ui::ModalResult::No);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPush(first) && hasPush(second); }, 150000)) << m_server->output();
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    for (const QString& text : m_boxes.texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Arkelon reports that this system has "))) << text.toStdString();

    // Stopping the server ends both connections: one box per window, naming it.
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    m_server->stop(40s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.records().size() >= 4; }, 40000)) << m_server->output();
    std::vector<QString> texts = m_boxes.texts();
    texts.erase(texts.begin(), texts.begin() + 2); // the questions
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts[0], QStringLiteral("The HG Server for Window 1 - Activity on ARK1\nhas terminated the connection.  "
                                       "Monitoring has stopped."));
    EXPECT_EQ(texts[1], QStringLiteral("The HG Server for Window 2 - Activity on ARK1\nhas terminated the connection.  "
                                       "Monitoring has stopped."));
}

TEST_F(RoutingEndToEnd, AClosedPortShowsTheFailureAndClosesTheMonitor)
{
    QTcpServer probe; // a port that was free a moment ago and is closed now
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = probe.serverPort();
    probe.close();
    m_registry->writeString(s_dataSource, "ServerAddress", "127.0.0.1," + std::to_string(port));

    m_boxes.answer(ui::ModalResult::Ok);
    m_main->aActivityMonitor->trigger();
    QPointer<TfrmQNActivity> window = monitor(0);
    ASSERT_TRUE(window || !m_boxes.records().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_boxes.records().empty(); }, 20000));
    EXPECT_EQ(m_boxes.texts()[0], QStringLiteral("Arkelon/EO was unable to contact the desired\nHG Server.  It may "
                                                 "not be active or there\nmay be a network problem."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000)) << "the shell did not close the monitor";
    EXPECT_EQ(m_shell->connections(), 0u);
}

} // namespace
} // namespace arkeo::testing
