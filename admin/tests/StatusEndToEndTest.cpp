// The status window end to end: signed on as ADMIN through hgserver2 to the simulated storage manager, the
// server's pushed device-status and monitor documents fill the device list, the statistics and the chart, and a
// device brought up or set read-write comes back changed in the next pushed document.
#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/Login.h"
#include "admin/frame/Status.h"

#include "ui/ListView.h"
#include "ui/PieChart.h"
#include "ui/testing/Screenshot.h"

#include "SignedOnFixture.h"

#include "sim/qnsim/ActLogServer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fstream>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

//! Blank volumes in the free pool of library L00, before the sample's first volume.
const std::pair<std::string, std::string> kFreePool = {
    "[volume MIA001:A]",
    "[volume TFA003:A]\nLOCATION = L00\nFREE_POOL = L00\nGENERAL_ALLOCATED = 0\nGENERAL_FREE = 1000\n\n"
    "[volume TFA004:A]\nLOCATION = L00\nFREE_POOL = L00\nGENERAL_ALLOCATED = 0\nGENERAL_FREE = 1000\n\n"
    "[volume TFB001:A]\nLOCATION = L00\nFREE_POOL = L00\nGENERAL_ALLOCATED = 0\nGENERAL_FREE = 1000\n\n"
    "[volume MIA001:A]"};

//! Two operator messages: a notice raised when the storage manager starts, and a request that bringing L00D02 up
//! raises.
const std::pair<std::string, std::string> kOperatorMessages = {
    "[monitor]", "[opermsg 0041]\nTEXT = 0041 (I) Library L00 is online\nREPLY = NO\n\n"
                 "[opermsg 0042]\nTEXT = 0042 (E) Load TFA003 into L00D02, 'C'-CONTINUE REPLY\nREPLY = YES\n"
                 "RAISE_ON = UP DEVICE L00D02 /REPORT\n\n[monitor]"};

class StatusEndToEnd : public SignedOnTest
{
protected:
    //! The storage manager also serves its activity log; the server's definition names its port.
    void serveActivityLog()
    {
        const QString site = m_serverHome.filePath("actlog.site");
        std::ofstream(site.toStdString()) << "actlog-server 0\n";
        m_qnsimArguments << "--site" << site;
    }

    void SetUp() override
    {
        setBrowserFactory([](QWidget* parent) { return new TfrmBase(parent); });
        // The server's monitoring runs every minute, and at once when a session asks for fresh documents.
        m_definitionValues = {{"MonitorInterval", "1"}, {"DevStatsInterval", "1"}};
    }
    void TearDown() override
    {
        SignedOnTest::TearDown();
        setBrowserFactory({});
    }

    //! Signs on as ADMIN and waits for the pushed device list in the status window.
    TfrmStatus* signOn()
    {
        whenShown<TfrmLogin>(m_pollers.get(), [](TfrmLogin& login) {
            QTest::keyClicks(login.edtName, "admin");
            QTest::keyClicks(login.edtPW, "admin1");
            login.btnLogin->click();
        });
        TfrmMain* main = openInstance();
        auto status = [&] { return m_main ? dynamic_cast<TfrmStatus*>(main->frmStatus.data()) : nullptr; };
        auto browser = [&] { return m_main ? dynamic_cast<TfrmBase*>(main->frmBase.data()) : nullptr; };
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser() && !browser()->StartupChain; }, 60000)) << serverOutput();
        EXPECT_TRUE(QTest::qWaitFor([&] { return status() && status()->lstDevices->count() > 0; }, 90000))
            << serverOutput();
        waitIdle();
        if (TfrmStatus* window = status()) {
            window->show();
            window->FormActivate();
        }
        return status();
    }

    void waitIdle(const QString& after = {})
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000))
            << after.toStdString() << " cursor " << int(ui::Screen::instance().cursor());
    }

    void choose(TfrmStatus& status, const QString& category)
    {
        status.cbxStats->setCurrentIndex(status.cbxStats->findText(category));
        status.cbxStatsChange();
        waitIdle(category);
    }

    static QStringList column(const ui::TListView& list, int index)
    {
        QStringList cells;
        for (int i = 0; i < list.count(); ++i)
            cells << (index == 0 ? list.item(i)->Caption() : list.item(i)->SubItem(index - 1));
        return cells;
    }
};

TEST_F(StatusEndToEnd, PushedDocumentsFillDevicesStatisticsAndChart)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {kFreePool}, true));
    TfrmStatus* status = signOn();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->pnlCount->text(), " 7 devices");
    ui::TListItem* drive = status->lstDevices->findCaption("L00D02");
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->SubItem(0), "Down");
    EXPECT_EQ(drive->ImageIndex(), 3);
    EXPECT_EQ(drive->SubItem(1), "RO");
    EXPECT_EQ(status->lstDevices->findCaption("L00")->SubItem(0), "Up");
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-devices").isEmpty());

    // The monitor categories read the pushed document.
    ASSERT_FALSE(m_main->pushReader().monitorDocument().empty());
    choose(*status, "Usage");
    EXPECT_GE(status->lvStats->count(), 11);
    EXPECT_EQ(status->lvStats->item(0)->Caption(), "CPU busy");
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-usage").isEmpty());
    choose(*status, "Drives");
    EXPECT_EQ(column(*status->lvStats, 0), (QStringList{"L00D01", "L00D02"}));
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-drives").isEmpty());
    choose(*status, "Libraries");
    EXPECT_EQ(column(*status->lvStats, 0), QStringList{"L00"});
    EXPECT_EQ(column(*status->lvStats, 2), QStringList{"2"});
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-libraries").isEmpty());
    for (const char* category : {"Performance", "Network"}) {
        choose(*status, category);
        EXPECT_GT(status->lvStats->columnCount(), 0) << category;
    }
    // The storage manager tallies the commands the server ran before its monitor command, and lists each of
    // its sessions (the server's monitoring session at least) as a TCP connection from this machine.
    choose(*status, "Performance");
    const QStringList commands = column(*status->lvStats, 0);
    ASSERT_TRUE(commands.contains("SHOW")) << commands.join(',').toStdString();
    EXPECT_NE(column(*status->lvStats, 1).value(int(commands.indexOf("SHOW"))), "0");
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-performance").isEmpty());
    choose(*status, "Network");
    ASSERT_GT(status->lvStats->count(), 0);
    for (const QString& type : column(*status->lvStats, 0))
        EXPECT_EQ(type, "TCP");
    EXPECT_TRUE(column(*status->lvStats, 1).contains("127.0.0.1"));
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-network").isEmpty());

    // The categories asked for with commands.
    choose(*status, "Free Pool");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->LibraryWork; }, 30000));
    EXPECT_EQ(column(*status->lvStats, 1), (QStringList{"2", "1"}));
    EXPECT_TRUE(column(*status->lvStats, 2).value(0).startsWith("TFA:  "));
    EXPECT_TRUE(column(*status->lvStats, 2).value(1).startsWith("TFB:  "));
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-free-pool").isEmpty());
    choose(*status, "Current Users");
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->lvStats->count() > 0; }, 30000));
    EXPECT_TRUE(column(*status->lvStats, 0).contains("ADMIN"));
    // The session's current command is the one that asked for the list (its verb and object).
    const int admin = int(column(*status->lvStats, 0).indexOf("ADMIN"));
    EXPECT_EQ(column(*status->lvStats, 6).value(admin), "SHOW USER");
    EXPECT_EQ(column(*status->lvStats, 5).value(admin), "Yes") << "the start-up made the main session a console";
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-users").isEmpty());

    // Every chart item draws from the same document.
    status->btnChartClick();
    for (int item = 0; item < status->cbxChart->count(); ++item) {
        status->cbxChart->setCurrentIndex(item);
        status->cbxChartChange();
        EXPECT_FALSE(status->lblTotalValue->text().isEmpty()) << status->cbxChart->currentText().toStdString();
        EXPECT_TRUE(status->lblPct->text().endsWith('%'));
        ui::testing::saveScreenshot(*status, QString("status-chart-%1").arg(item));
    }
    EXPECT_TRUE(m_boxes.records().empty()) << m_boxes.texts().front().toStdString();
}

TEST_F(StatusEndToEnd, DeviceActionsComeBackInTheNextPush)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmStatus* status = signOn();
    ASSERT_NE(status, nullptr);
    const auto row = [&] { return status->lstDevices->findCaption("L00D02"); };
    ASSERT_NE(row(), nullptr);

    row()->setSelected(true);
    ASSERT_TRUE(status->prepareDevicePopup());
    ASSERT_TRUE(status->miUp->isEnabled());
    m_boxes.answer(ui::ModalResult::Ok);
    status->miUpClick();
    EXPECT_EQ(row()->SubItem(0), "C-Up");
    EXPECT_TRUE(QTest::qWaitFor([&] { return row() && row()->SubItem(0) == "Up"; }, 60000)) << serverOutput();

    row()->setSelected(true);
    ASSERT_TRUE(status->prepareDevicePopup());
    EXPECT_EQ(status->miReadOnly->text(), "Set Read-Write");
    m_boxes.answer(ui::ModalResult::Ok);
    status->miReadOnlyClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return row() && row()->SubItem(1) == "RW"; }, 60000)) << serverOutput();
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-device-up").isEmpty());
}

TEST_F(StatusEndToEnd, OperatorMessageFromTheActivityLogArrivesYellow)
{
    qnsim::ActLogServer actLog;
    ASSERT_TRUE(actLog.start().ok());
    m_definitionValues.emplace_back("ActLog\\ALogPort", std::to_string(actLog.port()));
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmStatus* status = signOn();
    ASSERT_NE(status, nullptr);
    AdminPrefs.IsOperator = true;
    m_main->operatorStationChanged(true);

    // The link asks for its first record once the server knows the storage manager's release.
    ASSERT_TRUE(QTest::qWaitFor([&] { return actLog.received().size() >= 2; }, 120000)) << serverOutput();
    actLog.queueAnswer(qnsim::actLogOperatorMessage("0042", "1", " (E) Load TFA003 into L00, 'C'-CONTINUE REPLY"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->lstMsgs->count() > 0; }, 60000)) << serverOutput();
    const QListWidgetItem* line = status->lstMsgs->item(0);
    EXPECT_EQ(line->text(), "0042 (E) Load TFA003 into L00, 'C'-CONTINUE REPLY");
    EXPECT_EQ(line->foreground().color(), QColor(Qt::yellow));

    status->lstMsgs->setCurrentRow(0);
    status->lstMsgsClick();
    EXPECT_EQ(status->edtReply->text(), "CONS /REPLY=0042 C");
    EXPECT_TRUE(status->btnSend->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-messages").isEmpty());
    EXPECT_TRUE(m_boxes.records().empty()) << m_boxes.texts().front().toStdString();
    actLog.stop();
}

TEST_F(StatusEndToEnd, OperatorMessagesAreRaisedRepliedToAndListedAgain)
{
    serveActivityLog();
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {kOperatorMessages}, true));
    TfrmStatus* status = signOn();
    ASSERT_NE(status, nullptr);
    AdminPrefs.IsOperator = true;
    m_main->operatorStationChanged(true);
    const auto lines = [&] {
        QStringList texts;
        for (int i = 0; i < status->lstMsgs->count(); ++i)
            texts << status->lstMsgs->item(i)->text();
        return texts;
    };
    const auto indexOf = [&](const QString& line) { return int(lines().indexOf(line)); };
    const QString notice = "0041 (I) Library L00 is online";
    const QString request = "0042 (E) Load TFA003 into L00D02, 'C'-CONTINUE REPLY";

    // The notice raised at start comes through the activity log once the server's link is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexOf(notice) >= 0; }, 120000)) << serverOutput();
    EXPECT_EQ(status->lstMsgs->item(indexOf(notice))->foreground().color(), QColor(Qt::white));

    // Bringing the drive up raises the request, which arrives yellow.
    status->lstDevices->findCaption("L00D02")->setSelected(true);
    ASSERT_TRUE(status->prepareDevicePopup());
    m_boxes.answer(ui::ModalResult::Ok);
    status->miUpClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexOf(request) >= 0; }, 60000)) << serverOutput();
    EXPECT_EQ(status->lstMsgs->item(indexOf(request))->foreground().color(), QColor(Qt::yellow));
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-operator-request").isEmpty());

    // The reply closes the request at the storage manager: a second reply to it is refused there.
    const auto reply = [&] {
        status->lstMsgs->setCurrentRow(indexOf(request));
        status->lstMsgsClick();
        EXPECT_EQ(status->edtReply->text(), "CONS /REPLY=0042 C");
        status->btnSendClick();
    };
    const size_t boxesBefore = m_boxes.records().size(); // the confirmation of Bring Up
    reply();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return storageManagerLog().find("CONS /REPLY=0042 C") != std::string::npos; }, 60000))
        << storageManagerLog();
    waitIdle("the first reply");
    EXPECT_EQ(m_boxes.records().size(), boxesBefore) << m_boxes.texts().back().toStdString();
    m_boxes.answer(ui::ModalResult::Ok);
    reply();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.records().size() > boxesBefore; }, 60000)) << serverOutput();
    EXPECT_TRUE(m_boxes.texts().back().startsWith("You replied to the selected message earlier."))
        << m_boxes.texts().back().toStdString();
    EXPECT_EQ(indexOf(request), -1) << "the line replied to leaves the list";

    // "&Get..." lists what is still open at the storage manager (the notice, not the closed request) and brings the
    // status window forward.
    QStringList selected;
    m_shell->intf->SelectWorkingWindow = [&](const QString& caption) { selected << caption; };
    status->miClearClick();
    m_main->miGetMsgsClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lines().isEmpty() && selected.size() >= 2; }, 60000))
        << lines().join('|').toStdString() << " selected " << selected.join('|').toStdString();
    // Each reply line ends where the server's line separator began: with a blank.
    QStringList listed;
    for (const QString& line : lines())
        listed << line.trimmed();
    EXPECT_EQ(listed, QStringList{notice});
    for (const QString& caption : selected)
        EXPECT_EQ(caption, "Arkelon Status");
    waitIdle("Get Messages");
    EXPECT_FALSE(ui::testing::saveScreenshot(*status, "status-get-messages").isEmpty());
}

// A storage manager whose monitor and device commands answer without a line. The server has no monitor document
// then and pushes its "unavailable" text, which the plug-in passes over; but its device document of a reply without
// lines is the end tag alone, which is no XML: the plug-in says once that the versions do not match and closes.
TEST_F(StatusEndToEnd, EmptyStatusGivesTheUnavailableTextAndTheWindowsStayAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {{"[switches]", "[switches]\nEMPTY_STATUS = YES"}}, true));
    whenShown<TfrmLogin>(m_pollers.get(), [](TfrmLogin& login) {
        QTest::keyClicks(login.edtName, "admin");
        QTest::keyClicks(login.edtPW, "admin1");
        login.btnLogin->click();
    });
    openInstance();
    const auto pushed = [&](const char* what) { return serverOutput().find(what) != std::string::npos; };
    // The unavailable record is its text, its NUL, one more zero byte and the six bytes before the text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pushed("Sending MONITOR command to users, length is 57"); }, 120000))
        << serverOutput();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pushed("Sending STATS command to users, length is 57"); }, 120000))
        << serverOutput();
    // Neither push is a document of another release: no box, and the plug-in stays.
    EXPECT_FALSE(QTest::qWaitFor([&] { return m_main.isNull() || !m_boxes.records().empty(); }, 5000))
        << (m_boxes.records().empty() ? std::string("the plug-in closed") : m_boxes.texts().front().toStdString());
}

} // namespace
