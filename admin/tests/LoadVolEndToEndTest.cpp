// The load-blank-volumes window end to end: signed on as ADMIN through hgserver2 to the simulated storage manager,
// which serves its activity log; the window's own session sends MIGRATE /BLANKS and its replies, and the operator
// messages the storage manager raises come back through the server's activity-log link and the push reader. With the
// server's label printer (a simulated printer on a pseudo-terminal), the labels of a library whose media take them
// are printed there.
#include "admin/browser/Base.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/LoadVol.h"

#include "sim/peers/LabelPrinterPeer.h"
#include "ui/ListView.h"
#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"

#include "ServerLabelPrinter.h"
#include "SignedOnFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

//! The sample site plus a library whose drive takes optical media, whose labels the printer can print.
const std::pair<std::string, std::string> s_opticalLibrary{
    "[device N00]", "[device L01]\nTYPE = LIBRARY\nSTATUS = UP\nMODE = AUTO\nMEDIA = OEB:16\nSLOTS = 16\n\n"
                    "[device L01D01]\nTYPE = DRIVE\nSTATUS = UP\nMODE =\nMEDIA = OEB:OPT\n\n[device N00]"};

class LoadVolEndToEnd : public SignedOnTest
{
protected:
    void SetUp() override
    {
        setBrowserFactory([](QWidget* parent) { return new TfrmBase(parent); });
        // The server's device-status documents, which list the libraries, come every minute and at once on
        // request.
        m_definitionValues = {{"MonitorInterval", "1"}, {"DevStatsInterval", "1"}};
        const QString site = m_serverHome.filePath("actlog.site");
        std::ofstream(site.toStdString()) << "actlog-server 0\n";
        m_qnsimArguments << "--site" << site;
    }
    void TearDown() override
    {
        SignedOnTest::TearDown();
        setBrowserFactory({});
    }

    //! Signs on, opens the window on the library list once the pushed device list is in, and waits for its
    //! session's start-up to end with its console request answered, when Begin is enabled. `silence` is the
    //! window's watch.
    TfrmLoadVol* openLoadWindow(int silenceMs, const std::function<void(TfrmMain&)>& beforeOpening = {})
    {
        TfrmMain* main = openSignedOnAsAdmin();
        if (main == nullptr)
            return nullptr;
        if (beforeOpening)
            beforeOpening(*main);
        if (!QTest::qWaitFor([&] { return m_main && !main->Devices.empty(); }, 90000)) {
            ADD_FAILURE() << "no device list\n" << serverOutput();
            return nullptr;
        }
        TfrmLoadVol* load = main->OpenLoadVol(201);
        if (load == nullptr) {
            ADD_FAILURE() << "no load window";
            return nullptr;
        }
        load->tmrGeneral->setInterval(silenceMs);
        const QPointer<TfrmLoadVol> alive(load);
        if (!QTest::qWaitFor([&] { return alive && alive->isConsoleReady(); }, 90000)) {
            ADD_FAILURE() << "the window's session did not get ready\n" << storageManagerLog() << serverOutput();
            return nullptr;
        }
        EXPECT_NE(storageManagerLog().find("\"CONSOLE /ALL\""), std::string::npos);
        EXPECT_TRUE(load->btnOK->isEnabled());
        waitIdle("the window's start-up");
        return load;
    }

    static size_t count(const std::string& text, std::string_view what)
    {
        size_t found = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++found;
        return found;
    }

    void waitIdle(const char* after)
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 60000))
            << after;
    }

    bool waitForCartridge(const QPointer<TfrmLoadVol>& load, const QString& id)
    {
        const bool shown = QTest::qWaitFor(
            [&] { return load.isNull() || (load->lblCartId->text() == id && load->btnOK->isEnabled()); }, 120000);
        EXPECT_TRUE(shown && load) << id.toStdString() << " not shown\n" << storageManagerLog() << serverOutput();
        return shown && load;
    }

    void begin(TfrmLoadVol& load, const char* volumes)
    {
        load.edtVols->setText(volumes);
        load.btnOKClick();
    }

    //! A simulated label printer the server finds as its label-printer port, with the narrow tape optical
    //! cartridges' labels need; written before the server starts.
    void addLabelPrinter()
    {
        // What labels of 5.25-inch optical cartridges take.
        m_printer = addServerLabelPrinter(m_serverHome, m_deviceFolder, {.tapeWidth = 6});
        ASSERT_NE(m_printer, nullptr);
    }

    void waitForInstructions(const QPointer<TfrmLoadVol>& load, const QString& top)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return load.isNull() || load->lblTop->text() == top; }, 120000))
            << top.toStdString() << " not shown: " << (load ? load->lblTop->text().toStdString() : "closed") << "\n"
            << storageManagerLog() << serverOutput();
    }

    std::unique_ptr<simpeers::LabelPrinterPeer> m_printer;
};

TEST_F(LoadVolEndToEnd, TwoBlanksOnL00ByHandAreAskedForInTurnAndTheWindowEndsComplete)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    QPointer<TfrmLoadVol> load = openLoadWindow(60000);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->cbxLib->currentText(), "L00");
    begin(*load, "2");
    ASSERT_TRUE(waitForCartridge(load, "TFA003"));
    EXPECT_NE(storageManagerLog().find("MIGRATE /BLANKS=3 L00"), std::string::npos) << "one blank more than asked";
    EXPECT_EQ(load->lblTop->text(), "Label a blank cartridge as Volume ID ");
    EXPECT_FALSE(ui::testing::saveScreenshot(*load, "load-window-prompt").isEmpty());

    load->btnOKClick();
    ASSERT_TRUE(waitForCartridge(load, "TFA004"));
    load->btnOKClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return load && load->lblCartId->text() == "Complete"; }, 120000))
        << storageManagerLog();
    ASSERT_EQ(load->lvLoaded->count(), 2);
    EXPECT_EQ(load->lvLoaded->item(0)->Caption(), "TFA003");
    EXPECT_EQ(load->lvLoaded->item(1)->Caption(), "TFA004");
    EXPECT_EQ(load->lvLoaded->item(1)->ImageIndex(), 19);
    // Both volumes were taken with C, and the third prompt was answered E without being shown.
    const std::string log = storageManagerLog();
    EXPECT_EQ(count(log, "\"CONSOLE /REPLY="), 3u) << log;
    EXPECT_EQ(count(log, " C\""), 2u) << log;
    EXPECT_EQ(count(log, " E\""), 1u) << log;
    EXPECT_EQ(load->lblCartId->text(), "Complete") << "the loads ended at qnsim's notice";
    EXPECT_FALSE(ui::testing::saveScreenshot(*load, "load-window-complete").isEmpty());
    load->btnOKClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return load.isNull() || !load->isVisible(); }, 30000));
}

TEST_F(LoadVolEndToEnd, NoCartridgeInTheExchangeStationThenOkRetriesTheSameCartridge)
{
    ASSERT_NO_FATAL_FAILURE(
        start(StorageManager::Running, {{"[switches]", "[switches]\nLOAD_FAULTS = XRLEMPTY"}}, true));
    QPointer<TfrmLoadVol> load = openLoadWindow(60000);
    ASSERT_NE(load, nullptr);
    begin(*load, "1");
    ASSERT_TRUE(waitForCartridge(load, "TFA003"));
    load->btnOKClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return load->lblTop->text() == "No Cartridge in Exchange Station"; }, 120000))
        << load->lblTop->text().toStdString() << "\n"
        << storageManagerLog();
    EXPECT_EQ(load->lvLoaded->count(), 0) << "the failed cartridge leaves the list";
    EXPECT_TRUE(load->btnOK->isEnabled());
    load->btnOKClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return load && load->lblCartId->text() == "Complete"; }, 120000))
        << load->lblTop->text().toStdString() << "\n"
        << storageManagerLog();
    ASSERT_EQ(load->lvLoaded->count(), 1);
    EXPECT_EQ(load->lvLoaded->item(0)->Caption(), "TFA003");
}

TEST_F(LoadVolEndToEnd, ASilentStorageManagerGivesTheOperatorMessagesWarningAndTheWindowCloses)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {{"[switches]", "[switches]\nLOAD_SILENT = YES"}}, true));
    QPointer<TfrmLoadVol> load = openLoadWindow(3000);
    ASSERT_NE(load, nullptr);
    m_boxes.answer(ui::ModalResult::Ok);
    begin(*load, "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_boxes.records().empty(); }, 60000)) << storageManagerLog();
    EXPECT_TRUE(m_boxes.texts().front().contains("\"Operator Messages\"")) << m_boxes.texts().front().toStdString();
    EXPECT_NE(storageManagerLog().find("MIGRATE /BLANKS=2 L00"), std::string::npos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return load.isNull() || !load->isVisible(); }, 30000));
}

TEST_F(LoadVolEndToEnd, OnAnOpticalLibraryTheServersPrinterPrintsTheLabelAndReprintPrintsAnother)
{
    ASSERT_NO_FATAL_FAILURE(addLabelPrinter());
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {s_opticalLibrary}, true));
    QPointer<TfrmLoadVol> load = openLoadWindow(60000);
    ASSERT_NE(load, nullptr);
    const int optical = load->cbxLib->findText("L01");
    ASSERT_GE(optical, 0);
    load->cbxLib->setCurrentIndex(optical);
    load->cbxLibChange();
    // The server's port list named its printer, and no media of the library begins with "T".
    ASSERT_FALSE(load->radByPrinter->isHidden());
    EXPECT_TRUE(load->radByPrinter->isChecked());
    EXPECT_GE(load->cbxMedia->findText("OEB"), 1);
    EXPECT_TRUE(load->btnOK->isEnabled());

    begin(*load, "1");
    waitForInstructions(load, "Printed label ready for Volume ID");
    ASSERT_TRUE(load);
    EXPECT_EQ(load->lblCartId->text(), "OEB002") << "the media's next free id";
    EXPECT_NE(storageManagerLog().find("MIGRATE /BLANKS=2 L01"), std::string::npos) << storageManagerLog();
    ASSERT_TRUE(m_printer->waitForLabels(1)) << serverOutput();
    EXPECT_FALSE(load->btnReprint->isHidden());
    EXPECT_TRUE(load->btnReprint->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(*load, "load-window-label-printed").isEmpty());

    load->btnReprintClick();
    waitForInstructions(load, "Reprinted label ready for Volume ID");
    ASSERT_TRUE(load);
    ASSERT_TRUE(m_printer->waitForLabels(2)) << "the reprint\n" << serverOutput();
    EXPECT_EQ(load->lblCartId->text(), "OEB002");

    load->btnOKClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return load && load->lblCartId->text() == "Complete"; }, 120000))
        << storageManagerLog();
    ASSERT_EQ(load->lvLoaded->count(), 1);
    EXPECT_EQ(load->lvLoaded->item(0)->Caption(), "OEB002");
    EXPECT_EQ(load->lvLoaded->item(0)->ImageIndex(), 15) << "not a tape";
    const std::string log = storageManagerLog();
    EXPECT_EQ(count(log, " C\""), 1u) << log;
    EXPECT_EQ(count(log, " E\""), 1u) << log;
    EXPECT_EQ(count(log, "\"CONSOLE /REPLY="), 2u) << "the reprint asked the storage manager nothing\n" << log;
}

// Session defaults as "Modified" in the current-user dialog leaves them with "(Account Default)" for the group
// and FSET: the window's session sets them empty, which the storage manager takes, and goes on to the console.
TEST_F(LoadVolEndToEnd, AnAccountDefaultGoesEmptyInTheWindowsSetUserAndIsAccepted)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    QPointer<TfrmLoadVol> load = openLoadWindow(60000, [](TfrmMain& main) {
        main.DefGroup.clear(); // what "(Account Default)" leaves
        main.DefVSET = "PRIMARY1";
        main.DefFSET.clear();
        main.DefaultsChanged = true;
    });
    ASSERT_NE(load, nullptr);
    const std::string log = storageManagerLog();
    const size_t setUser = log.find("\"SET USER /GROUP= /VSET=PRIMARY1 /FSET=\"");
    ASSERT_NE(setUser, std::string::npos) << log;
    EXPECT_NE(log.find("\"SET USER /CONSOLE\"", setUser), std::string::npos) << "the defaults were taken";
    EXPECT_TRUE(m_boxes.records().empty()) << m_boxes.texts().front().toStdString();
    begin(*load, "1");
    EXPECT_TRUE(waitForCartridge(load, "TFA003"));
}

} // namespace
