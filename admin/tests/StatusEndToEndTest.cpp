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

class StatusEndToEnd : public SignedOnTest
{
protected:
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

} // namespace
