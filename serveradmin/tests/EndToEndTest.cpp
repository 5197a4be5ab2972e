// The server administration plug-in through the real console server in front of the simulated storage manager:
// a changed definition reaches the server with the command it asks for and reads back, a renamed one signs on
// with its typed password and keeps it out of the logs, an older storage manager and the serial ports show their
// icons, and the sign-on form when no host may administer.
#include "EndToEndFixture.h"

using namespace hgadmin;
using namespace hgadmin::endtoend;

namespace {

TEST_F(ServerAdminEndToEnd, AChangedIntervalIsSignalledOrRestartsAndReadsBack)
{
    start();
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    TfrmConfig& config = *m_main->frmConfig;
    EXPECT_EQ(config.QNListView->topLevelItem(0)->text(ColMonitor), "5");

    changeQN1([](TfrmQNAdd& dialog) {
        dialog.seMonitor->setValue(7);
        dialog.ckStartQN->setChecked(false);
    });
    ASSERT_TRUE(waitForLog("Signaling Arkelon QN1 to re-read the registry.")) << m_server->output();
    EXPECT_TRUE(pollUntil([&] { return serverValue(s_qn1, "MonitorInterval") == "7"; }, 10s))
        << serverValue(s_qn1, "MonitorInterval");
    // The Refresh after the Apply brings the server's copy into the undo buffer: Undo shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_main->IconRefreshOnly() && !m_main->ChangesPending; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<AdminConfig> copy = readConfigReply(config.UndoCopy);
            return copy && !copy->Entries.empty() && copy->Entries.front().Monitor == 7;
        },
        30000));
    config.btnUndoClick();
    EXPECT_EQ(config.QNListView->topLevelItem(0)->text(ColMonitor), "7");

    changeQN1([](TfrmQNAdd& dialog) { dialog.seMonitor->setValue(8); });
    EXPECT_TRUE(waitForLog("Attempting to restart connection to Arkelon QN1")) << m_server->output();
    EXPECT_TRUE(m_boxes.records().size() >= 2);
}

TEST_F(ServerAdminEndToEnd, ARenamedDefinitionSignsOnWithItsTypedPasswordKeptOutOfTheLogs)
{
    start();
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    changeQN1([](TfrmQNAdd& dialog) {
        dialog.ebQNName->setText("QN5");
        dialog.ebPassword->setText("ADMIN1");
        emit dialog.ebPassword->textEdited("ADMIN1");
        dialog.ebConfirmPassword->setText("ADMIN1");
        emit dialog.ebConfirmPassword->textEdited("ADMIN1");
    });
    ASSERT_TRUE(waitForLog("Logged on to Arkelon QN5", 60s)) << m_server->output();
    EXPECT_EQ(m_server->output().find("ADMIN1"), std::string::npos);
    EXPECT_NE(serverValue("Software\\Quorvane\\hg\\Server2\\QNList\\QN5", "Password"), "ADMIN1");
}

TEST_F(ServerAdminEndToEnd, DisconnectConnectAndRemoveOfASecondDefinition)
{
    start({}, {.qn2 = true});
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(waitForLog("Logged on to Arkelon QN2")) << m_server->output();
    ASSERT_TRUE(openLoaded()) << m_server->output();
    TfrmConfig& config = *m_main->frmConfig;
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("QN2") >= 0; }, 10000));
    ASSERT_TRUE(waitForIcon("QN2", 1));

    config.QNListView->topLevelItem(rowOf("QN2"))->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok);
    config.QNDisconnect();
    ASSERT_TRUE(waitForLog("Attempting to stop connection to Arkelon QN2")) << m_server->output();
    EXPECT_TRUE(waitForIcon("QN2", 3)) << m_server->output();

    config.QNListView->clearSelection();
    config.QNListView->topLevelItem(rowOf("QN2"))->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok);
    config.QNConnect();
    EXPECT_TRUE(pollUntil(
        [&] {
            const std::string log = m_server->output();
            return log.find("Attempting to restart connection to Arkelon QN2") != std::string::npos ||
                   log.find("Attempting to start connection to Arkelon QN2") != std::string::npos;
        },
        30s))
        << m_server->output();
    EXPECT_TRUE(waitForIcon("QN2", 1)) << m_server->output();

    config.QNListView->clearSelection();
    config.QNListView->topLevelItem(rowOf("QN2"))->setSelected(true);
    m_boxes.answer(ui::ModalResult::Yes).answer(ui::ModalResult::Ok);
    config.QNRemove();
    EXPECT_TRUE(waitForLog("Disconnecting from Arkelon QN2")) << m_server->output();
    EXPECT_EQ(rowOf("QN2"), -1);
}

TEST_F(ServerAdminEndToEnd, AnOlderStorageManagerHasNoActivityLogIconAndThePortsShowTheirDevices)
{
    start({}, {.qn3 = true, .serialPorts = true});
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(waitForLog("Logged on to Arkelon QN3")) << m_server->output();
    ASSERT_TRUE(openLoaded()) << m_server->output();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("QN3") >= 0; }, 10000));
    // The release is asked at the first monitor tick; below 5 there is no activity log to report.
    EXPECT_TRUE(waitForIcon("QN3", 4)) << m_server->output();

    // The port with its console runs; the one without a device is shown stopped.
    EXPECT_TRUE(waitForPortIcon("COM3", 0)) << m_server->output();
    EXPECT_TRUE(waitForPortIcon("COM4", 3)) << m_server->output();
    QTreeWidget* ports = m_main->frmConfig->SPListView;
    for (int row = 0; row < ports->topLevelItemCount(); ++row)
        EXPECT_EQ(ports->topLevelItem(row)->text(SPColQN), "QN1");
}

TEST_F(ServerAdminEndToEnd, AStorageManagerWithItsActivityLogUpShowsBothLinksUp)
{
    start({}, {.activityLog = true});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openLoaded()) << m_server->output();
    // The release comes with the first minute's tick, and the link is begun only once it is known to be 5 or later.
    EXPECT_TRUE(waitForIcon("QN1", 0, 150s)) << m_server->output();
}

TEST_F(ServerAdminEndToEnd, WithoutAnAdministrationHostTheSignOnFormAppears)
{
    start({{"AdminHosts", ""}, {"AdminAccounts", "ADMIN"}});
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    int shown = 0;
    std::function<void(TfrmSignon&)> fill;
    fill = [&](TfrmSignon& form) {
        ++shown;
        EXPECT_EQ(form.cbQNName->currentText(), "QN1");
        form.edtAccount->setText("ADMIN");
        form.edtPassword->setText(shown == 1 ? "WRONG" : "ADMIN1");
        if (shown == 1)
            m_boxes.answer(ui::ModalResult::Ok, [&] { m_watch.whenShown<TfrmSignon>(fill); });
        form.btnOK->click();
    };
    m_watch.whenShown<TfrmSignon>(fill);
    ASSERT_TRUE(openLoaded()) << m_server->output();
    EXPECT_EQ(shown, 2);
    ASSERT_FALSE(m_boxes.records().empty());
    EXPECT_EQ(m_boxes.records()[0].text, "The HG Server refused the sign-on.");
    EXPECT_EQ(m_main->frmConfig->QNListView->topLevelItem(0)->text(ColName), "QN1");
    EXPECT_EQ(m_server->output().find("ADMIN1"), std::string::npos);

    // Another instance cancels its sign-on: it ends.
    delete m_main.data();
    m_shell.reset();
    m_boxes.answer(ui::ModalResult::Ok);
    m_watch.whenShown<TfrmSignon>([](TfrmSignon& form) { form.btnCancel->click(); });
    openInstance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_main && m_main->frmConfig; }, 20000));
    m_main->SplashGraphicClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_shell->host.closeCount == 1; }, 20000));
    EXPECT_TRUE(m_boxes.records().back().text.contains("AdminHosts"));
}

} // namespace
