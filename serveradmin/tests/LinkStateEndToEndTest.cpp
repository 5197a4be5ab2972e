// The link-state icons of the storage-manager rows when a storage manager goes away under the running console
// server: the server finds its session lost at its next monitor command, and the row's icon follows at a Refresh.
// An older storage manager (no activity log) is then shown with both links unusable; one whose activity log is
// served by another machine, which stays up, is shown connected to its activity log only.
#include "EndToEndFixture.h"

using namespace hgadmin;
using namespace hgadmin::endtoend;

namespace {

class LinkStateEndToEnd : public ServerAdminEndToEnd
{
protected:
    //! Whether the action menu of the named row offers Connect, and not Disconnect.
    bool offersConnect(const QString& name)
    {
        TfrmConfig& config = *m_main->frmConfig;
        config.QNListView->clearSelection();
        config.QNListView->topLevelItem(rowOf(name))->setSelected(true);
        config.preparePopup();
        EXPECT_NE(config.miConnect->isVisible(), config.miDisconnect->isVisible());
        return config.miConnect->isVisible();
    }

    bool logged(const std::string& text) { return m_server->output().find(text) != std::string::npos; }
};

// The first monitor command comes with the first minute's tick, and the loss is found at the one after the stop.
constexpr auto TwoTicks = 150s;

TEST_F(LinkStateEndToEnd, AStoppedOlderStorageManagerShowsBothLinksUnusable)
{
    start({}, {.qn3 = true});
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(waitForLog("Logged on to Arkelon QN3")) << m_server->output();
    ASSERT_TRUE(openLoaded()) << m_server->output();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("QN3") >= 0; }, 10000));
    ASSERT_TRUE(waitForIcon("QN3", 4, TwoTicks)) << m_server->output();
    EXPECT_FALSE(offersConnect("QN3"));

    m_olderStorageManager->stop();
    EXPECT_TRUE(waitForIcon("QN3", 5, TwoTicks)) << m_server->output();
    EXPECT_TRUE(logged("Arkelon QN3 (dns=127.0.0.1) has disconnected (abnormally).")) << m_server->output();
    EXPECT_TRUE(offersConnect("QN3"));
    // QN1, on the storage manager that still runs, is not touched.
    EXPECT_EQ(m_main->frmConfig->rowIcon(rowOf("QN1")), 1);
    EXPECT_FALSE(logged("Arkelon QN1 (dns=127.0.0.1) has disconnected"));
}

TEST_F(LinkStateEndToEnd, AStoppedStorageManagerWhoseActivityLogRunsOnShowsOnlyTheActivityLog)
{
    start({}, {.activityLog = true, .activityLogApart = true, .qn1Monitor = "1"});
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    // The activity-log link is begun once the first tick has read the release.
    ASSERT_TRUE(waitForIcon("QN1", 0, TwoTicks)) << m_server->output();

    m_storageManager->stop();
    EXPECT_TRUE(waitForIcon("QN1", 2, TwoTicks)) << m_server->output();
    EXPECT_TRUE(logged("Arkelon QN1 (dns=127.0.0.1) has disconnected (abnormally).")) << m_server->output();
    // Only the activity log is up: the row is still offered Disconnect.
    EXPECT_FALSE(offersConnect("QN1"));
}

} // namespace
