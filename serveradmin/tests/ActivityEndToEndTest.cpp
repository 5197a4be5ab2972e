// The administration plug-in's views of the running console server: the Performance and Clients pages with other
// sessions signed on (one attached to a console port), the diagnostics lines the server pushes, the call-home
// settings stored and read back, and a definition made in the wizard that signs on.
#include "EndToEndFixture.h"

#include "serveradmin/forms/CallHome.h"
#include "serveradmin/forms/DebugWindow.h"
#include "serveradmin/forms/QNWiz.h"
#include "serveradmin/forms/SPWiz.h"

#include "server/sessions/PortRequestRecords.h"
#include "server/testclient/ConsoleTestClient.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableWidget>

using namespace hgadmin;
using namespace hgadmin::endtoend;

namespace {

// Drives the plug-in's pages, dialogs and wizards against a running server and checks the outcome
// from the other side too: in the server's output, its registry file or a separate console
// session. The tests call start(), stop if it failed, and then openLoaded(), since frmConfig is
// there only once the plug-in has opened. Handlers for dialogs and answers to message boxes are
// queued in m_watch and m_boxes before the call that brings them up. The console sessions number
// their requests 1 for the sign-on, 2 for the port list and 3 for the attach, and wait for the
// reply with the same number.
class ActivityEndToEnd : public ServerAdminEndToEnd
{
protected:
    //! A session signed on as ADMIN to QN1.
    std::unique_ptr<hgconsole::ConsoleTestClient> signedOnSession()
    {
        auto client = hgconsole::ConsoleTestClient::connect("127.0.0.1", *m_server->listeningPorts().begin());
        EXPECT_TRUE(client) << client.error().text;
        // An ASSERT cannot be used in a function that returns a value, so a failed connection is
        // recorded above and handed on as null for the caller to assert on.
        if (!client)
            return nullptr;
        std::unique_ptr<hgconsole::ConsoleTestClient> session = std::move(client.value());
        session->sendSignon(1, "ADMIN", "ADMIN1", "QN1");
        // A missing sign-on reply marks the test as failed but still returns the session, so a
        // non-null result proves the connection only.
        EXPECT_TRUE(session->receiveReply(1, 20s)) << m_server->output();
        return session;
    }

    //! Attaches the session to the port described so in the server's port list.
    bool attach(hgconsole::ConsoleTestClient& session, std::string_view description)
    {
        session.send(hgserver::buildPortListRequest(2));
        const auto list = session.receiveReply(2, 20s);
        if (!list)
            return false;
        if (list->pieces.empty())
            return false;
        const auto& bytes = list->pieces.front();
        // Copies the four bytes out because entries of 29 bytes leave the numbers unaligned: in
        // the second entry this one starts at 8 + 29 + 4 = 41.
        const auto number = [&bytes](size_t at) {
            int32_t value = 0;
            std::memcpy(&value, bytes.data() + at, sizeof value);
            return value;
        };
        // An 8-byte head is followed by entries of 29 bytes, and the bound admits whole entries
        // only. With 66 bytes, k = 0 ends at 37 and k = 1 at 66, while k = 2 would need 95 and
        // ends the loop.
        for (size_t k = 0; 8 + 29 * (k + 1) <= bytes.size(); ++k) {
            const size_t entry = 8 + 29 * k;
            // The description begins 8 bytes into the entry and is read up to its first zero byte.
            const std::string text(reinterpret_cast<const char*>(bytes.data() + entry + 8));
            if (text != description)
                continue;
            // The number 4 bytes into the entry is what the attach request names the port by. True
            // means that a reply came in time; its content is not read, so the COM3 cell on the
            // Clients page is what shows the attachment.
            session.send(hgserver::buildPortAttachRequest(3, number(entry + 4), hgserver::PA_ATTACH));
            return session.receiveReply(3, 20s).has_value();
        }
        return false;
    }

    //! The Clients page's rows as account and port cells, after a Refresh.
    std::vector<std::pair<QString, QString>> clientRows()
    {
        // Reads the table as it stands and asks the server for nothing; waitForRefreshed() does
        // the refreshing around it.
        QTableWidget* list = m_main->frmConfig->lvClients;
        std::vector<std::pair<QString, QString>> rows;
        for (int row = 0; row < list->rowCount(); ++row)
            rows.emplace_back(list->item(row, 0)->text(), list->item(row, 3)->text());
        return rows;
    }

    // Turns a displayed count back into a number by dropping all but the digits, so "1,234" gives
    // 1234. Text without digits gives 0.
    static qulonglong plain(const QString& grouped)
    {
        QString digits = grouped;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        return digits.toULongLong();
    }
};

TEST_F(ActivityEndToEnd, ThePerformanceAndClientsPagesCountTheOtherSessions)
{
    start({}, {.serialPorts = true});
    // A fatal assertion inside start() returns only from start(), so the test has to look for it
    // here to stop as well.
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    auto first = signedOnSession();
    auto second = signedOnSession();
    ASSERT_TRUE(first && second);
    // "Console" is the description that start() writes for COM3 in the registry.
    ASSERT_TRUE(attach(*first, "Console")) << m_server->output();
    ASSERT_TRUE(openLoaded()) << m_server->output();
    TfrmConfig& config = *m_main->frmConfig;

    config.showPage(QStringLiteral("Clients"));
    // Three rows are the two sessions and the plug-in's own connection, which must not appear
    // under ADMIN.
    ASSERT_TRUE(waitForRefreshed([&] { return clientRows().size() == 3; })) << m_server->output();
    const auto rows = clientRows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.first == "ADMIN"; }), 2);
    // One attached port and two "(none)" cells account for all three rows, so neither the second
    // session nor the plug-in may show a port.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.second == "COM3"; }), 1);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.second == "(none)"; }), 2);

    config.showPage(QStringLiteral("Performance"));
    ASSERT_TRUE(waitForRefreshed([&] { return config.lblClientsActive->text().startsWith("3 connected"); }))
        << config.lblClientsActive->text().toStdString();
    EXPECT_EQ(config.lblQNsActive->text(), "1 active");
    EXPECT_TRUE(config.lblServerUp->text().startsWith("Running for "));
    EXPECT_FALSE(config.lblServerBuild->text().isEmpty());
    // Each Refresh is answered: the server's count of messages sent to clients goes up.
    const auto sent = [&] { return plain(config.lvTraffic->topLevelItem(0)->text(4)); };
    // Taken before the click, so that the reply to this Refresh is what can raise the count. Only
    // growth is asked for, because other messages may be counted in the meantime.
    const qulonglong before = sent();
    config.btnRefreshStatsClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent() > before; }, 10000)) << before;
}

TEST_F(ActivityEndToEnd, DiagnosticsLinesArriveInTheServersColours)
{
    start();
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    DebugLineModel& lines = *m_main->frmConfig->DebugWindow->lines();
    // Gives the colour of the first line containing the text, or nothing if there is no such line
    // yet, which keeps a missing line apart from a colour of 0.
    const auto colourOf = [&](const QString& text) -> std::optional<uint32_t> {
        for (int row = 0; row < lines.rowCount(); ++row)
            if (lines.data(lines.index(row), Qt::DisplayRole).toString().contains(text))
                return lines.data(lines.index(row), DebugLineModel::ColourRole).value<uint32_t>();
        return std::nullopt;
    };
    // A change that restarts the connection: the server's warning line is yellow.
    changeQN1([](TfrmQNAdd& dialog) { dialog.seMonitor->setValue(8); });
    // Waiting for the server's own output first tells a restart that never happened from a line
    // that never reached the plug-in.
    ASSERT_TRUE(waitForLog("Attempting to restart connection to Arkelon QN1")) << m_server->output();
    ASSERT_TRUE(QTest::qWaitFor([&] { return colourOf("Attempting to restart connection").has_value(); }, 20000))
        << lines.rowCount();
    // The lowest byte is red: FF red, FF green and 00 blue make yellow. Read as 0xRRGGBB the same
    // number would be cyan.
    EXPECT_EQ(*colourOf("Attempting to restart connection"), 0x0000FFFFu);
    EXPECT_GT(lines.rowCount(), 1);
}

TEST_F(ActivityEndToEnd, CallHomeSettingsAreStoredAndReadBack)
{
    start();
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    TfrmConfig& config = *m_main->frmConfig;
    // The settings arrive in a reply of their own, so a loaded configuration does not yet mean
    // that they are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return config.CallHome.has_value(); }, 10000));
    const auto add = [this](TfrmCallHome& dialog, const QString& text) {
        // The handler is set before the click that opens the box, and holds its own copy of the
        // text.
        m_watch.whenShown<TfrmCallHomeAdd>([text](TfrmCallHomeAdd& box) {
            box.ebAddName->setText(text);
            box.btnOk->click();
        });
        dialog.btnAddClick();
    };
    m_watch.whenShown<TfrmCallHome>([&](TfrmCallHome& dialog) {
        dialog.ebMailHost->setText("mail.example.net");
        dialog.ebMailUser->setText("hgserver");
        add(dialog, "ops@example.net");
        add(dialog, "oncall@example.net");
        dialog.cbxEnableMail->setChecked(true);
        dialog.btnOk->click();
    });
    config.btnCallHomeClick();
    const AdminCallHome expected{true, "mail.example.net", "hgserver", {"ops@example.net", "oncall@example.net"}};
    const auto same = [&] {
        if (!config.CallHome || config.CallHome->Enabled != expected.Enabled ||
            config.CallHome->MailServer != expected.MailServer || config.CallHome->MailUser != expected.MailUser)
            return false;
        // Sorts copies, so the order in which recipients come back does not matter and the kept
        // settings stay untouched. A recipient stored twice would still differ.
        std::vector<std::string> read = config.CallHome->Recipients;
        std::vector<std::string> want = expected.Recipients;
        std::sort(read.begin(), read.end());
        std::sort(want.begin(), want.end());
        return read == want;
    };
    // The kept copy is what was sent at once; the read reply must bring the same back.
    EXPECT_TRUE(same());
    // Emptied so that a value can only come from a new reply; otherwise the wait below would end
    // at once on the kept copy.
    config.CallHome.reset();
    m_main->RequestCallHome();
    EXPECT_TRUE(QTest::qWaitFor([&] { return config.CallHome.has_value(); }, 10000));
    EXPECT_TRUE(same());
    // Each recipient is a value named by its address under this key, with a fixed text as its
    // data.
    const std::string recipients = std::string(s_serverKey) + "\\CallHome\\Recipients";
    EXPECT_EQ(serverValue(recipients, "ops@example.net"), "Added by HGAdmin");
    EXPECT_EQ(serverValue(recipients, "oncall@example.net"), "Added by HGAdmin");
    EXPECT_EQ(serverValue(std::string(s_serverKey) + "\\CallHome", "MailHost"), "mail.example.net");
    EXPECT_EQ(serverValue(std::string(s_serverKey) + "\\CallHome", "MailUser"), "hgserver");
}

TEST_F(ActivityEndToEnd, AWizardsDefinitionSignsOnWithItsTypedPassword)
{
    start();
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    // QN1's port is used again, so QN4 is a second connection to the same storage manager.
    const QString port = QString::fromStdString(serverValue(s_qn1, "DAZEVPort"));
    m_watch.whenShown<TfrmQNWiz>([port](TfrmQNWiz& wiz) {
        wiz.ebQNName->setText("QN4");
        wiz.ebQNDNSName->setText("localhost");
        wiz.ebQNIPPort->setText(port);
        wiz.ebAccount->setText("ADMIN");
        wiz.ebPassword->setText("ADMIN1");
        wiz.ebConfirmPassword->setText("ADMIN1");
        wiz.cbxALogEnable->setChecked(false);
        wiz.seReconnect->setValue(1);
        // Walks through the pages whatever their number. A click on a disabled button does
        // nothing, so Next is enabled by hand each time to keep the loop from running forever; the
        // click on Finish comes after it.
        while (wiz.btnNext->text() != "Finish") {
            wiz.btnNext->setEnabled(true);
            wiz.btnNext->click();
        }
        wiz.btnNext->click();
    });
    m_boxes.answer(ui::ModalResult::Ok); // the Apply question
    m_main->frmConfig->QNAdd();
    // Looked at before any Refresh: 6 is the icon of a row just added, which the server's state
    // later replaces with 1.
    EXPECT_EQ(m_main->frmConfig->rowIcon(rowOf("QN4")), 6);
    ASSERT_TRUE(waitForLog("Logged on to Arkelon QN4", 60s)) << m_server->output();
    EXPECT_TRUE(waitForIcon("QN4", 1)) << m_server->output();
    // The server runs with -debug, and even that output must not contain the typed password.
    EXPECT_EQ(m_server->output().find("ADMIN1"), std::string::npos);
}

TEST_F(ActivityEndToEnd, AWizardsPortRunsLogsAndIsRemovedAgain)
{
    // COM5 is a second simulated console; the port log file is one the test made.
    auto console = simpeers::ConsolePeer::create();
    ASSERT_TRUE(console) << console.error().text;
    std::unique_ptr<simpeers::ConsolePeer> com5 = std::move(console.value());
    ASSERT_TRUE(m_deviceFolder.isValid());
    // The link must be in the device folder under the port's name; start() adds COM3 to the same
    // folder and points the server's PortDeviceDir at it.
    std::filesystem::create_symlink(com5->slavePath(),
                                    std::filesystem::path(m_deviceFolder.path().toStdString()) / "COM5");
    const std::filesystem::path logs = std::filesystem::path(m_serverHome.path().toStdString()) / "portlogs";
    std::filesystem::create_directories(logs);
    // The name joins the port name and the QN name entered in the wizard below, so changing either
    // there means changing it here.
    const std::filesystem::path logFile = logs / "C-Port on QN1";
    std::ofstream(logFile).flush();
    start({{"PortLogDir", QString::fromStdString(logs.string())}}, {.serialPorts = true});
    ASSERT_FALSE(HasFatalFailure()); // a failed start leaves nothing to open
    ASSERT_TRUE(openLoaded()) << m_server->output();
    TfrmConfig& config = *m_main->frmConfig;

    m_watch.whenShown<TfrmSPWiz>([](TfrmSPWiz& wiz) {
        wiz.cbSPName->setCurrentText("COM5");
        wiz.ebQNPortName->setText("C-Port");
        wiz.cbSPQNName->setCurrentText("QN1");
        wiz.btnNext->click();
        wiz.cbxLogged->setChecked(true);
        wiz.btnNext->click();
    });
    config.SPAdd();
    // The row exists in the plug-in only until Apply; without a row portIcon() would give -1.
    ASSERT_EQ(portIcon("COM5"), 6);
    m_boxes.answer(ui::ModalResult::Ok);
    config.btnApplyClick();
    EXPECT_TRUE(waitForPortIcon("COM5", 0)) << m_server->output();
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the value and leaves the rest open. The wizard handler picks no speed; 19200 is what the
    // wizard fills in.
    EXPECT_EQ(serverValue(std::string(s_qn1) + "\\SerialPorts", "COM5").rfind("C-Port,19200", 0), 0u)
        << serverValue(std::string(s_qn1) + "\\SerialPorts", "COM5");

    // A signed-on session is offered the port.
    auto session = signedOnSession();
    ASSERT_TRUE(session);
    session->send(hgserver::buildPortListRequest(2));
    const auto list = session->receiveReply(2, 20s);
    ASSERT_TRUE(list && !list->pieces.empty());
    const auto& bytes = list->pieces.front();
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), reinterpret_cast<const std::byte*>("C-Port"),
                          reinterpret_cast<const std::byte*>("C-Port") + 6),
              bytes.end());

    // What the console prints reaches the port log.
    ASSERT_TRUE(com5->write("CONSOLE LINE FOR THE LOG\r\n"));
    // The line passes through the pseudo-terminal and the server before it is in the file, hence
    // the polling.
    EXPECT_TRUE(pollUntil([&] { return fileText(logFile).find("CONSOLE LINE FOR THE LOG") != std::string::npos; }, 20s))
        << m_server->output();

    // Removed and applied, the definition leaves the server's registry.
    config.SPListView->clearSelection();
    config.findPortRow("COM5")->setSelected(true);
    // Answers are used in the order given: Yes for the removal, then Ok for the Apply.
    m_boxes.answer(ui::ModalResult::Yes).answer(ui::ModalResult::Ok);
    config.SPRemove();
    config.btnApplyClick();
    EXPECT_TRUE(pollUntil([&] { return serverValue(std::string(s_qn1) + "\\SerialPorts", "COM5") == "<none>"; }, 20s));
    // COM5 has to lose its row while COM3 still runs, which shows that the removal took only the
    // selected port.
    EXPECT_TRUE(waitForRefreshed([&] { return portIcon("COM5") == -1 && portIcon("COM3") == 0; }));
}

} // namespace
