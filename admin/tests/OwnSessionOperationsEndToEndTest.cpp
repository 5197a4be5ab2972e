// More of the dialogs on connections of their own end to end, on the site of ownSessionSite(): Move Volume with the
// destinations of the pushed device list (from the browser and from the menu), Recover with its preview in a task
// window, Import VSET run twice in one dialog (each Run's connection ends before the next opens), a connection that
// cannot be opened and one the server ends, and the controls each release of the storage manager offers.
#include "admin/browser/Base.h"
#include "admin/frame/CommandStates.h"
#include "admin/frame/Main.h"
#include "admin/storage/ExportDialogs.h"
#include "admin/storage/ImportDialogs.h"
#include "admin/storage/Retire.h"
#include "admin/storage/VolMove.h"
#include "admin/storage/VolRecov.h"

#include "OwnSessionFixture.h"
#include "TcpRelay.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

class OwnSessionOperations : public OwnSessionEndToEnd
{
protected:
    //! Starts the programs on the site with the server's device-status documents pushed (they come at once on the
    //! plug-in's request at sign-on, and every minute), signs on and waits for the device list.
    TfrmBase* signOnWithDevices(const std::vector<std::pair<std::string, std::string>>& site)
    {
        m_definitionValues = {{"DevStatsInterval", "1"}};
        start(StorageManager::Running, site, true);
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        TfrmBase* base = signOn();
        if (!base)
            return nullptr;
        TfrmMain* main = base->frmMainRef();
        if (!QTest::qWaitFor([&] { return m_main && !main->Devices.empty(); }, 90000)) {
            ADD_FAILURE() << "no device list\n" << serverOutput();
            return nullptr;
        }
        return base;
    }

    void openFromMenu(TfrmBase& base, MenuCommand command)
    {
        QAction* item = base.frmMainRef()->menuItem(command);
        item->setEnabled(true);
        item->trigger();
    }

    //! Clicks the action button and waits for the answer: a box more, or (`box` false) the buttons back.
    static bool runAndWait(TOwnSessionDialog& dialog, ui::testing::ScriptedResponder& boxes, bool box)
    {
        const size_t shown = boxes.texts().size();
        if (box)
            boxes.answer(ModalResult::Ok);
        dialog.btnAction->click();
        return QTest::qWaitFor(
            [&] {
                return (!box || boxes.texts().size() > shown) && dialog.btnAction->isEnabled() &&
                       ui::Screen::instance().cursor() == ui::Cursor::Default;
            },
            30000);
    }

    static QStringList items(const QComboBox& box)
    {
        QStringList texts;
        for (int index = 0; index < box.count(); ++index)
            texts << box.itemText(index);
        return texts;
    }

    size_t serverCount(std::string_view line) const
    {
        const std::string output = serverOutput();
        size_t found = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + line.size()))
            ++found;
        return found;
    }
};

TEST_F(OwnSessionOperations, MoveVolumeFromTheBrowserOffersTheOtherDevicesAndSaysWhenTheDestinationCannotHoldIt)
{
    TfrmBase* base = signOnWithDevices(ownSessionSite());
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(selectVolume(*base, "OEB006:A"));
    bool ran = false;
    whenShown<TfrmVolMove>(m_pollers.get(), [&](TfrmVolMove& dialog) {
        EXPECT_EQ(dialog.edtVol->text(), "OEB006");
        // The three-character libraries and shelves of the pushed list, without the volume's own shelf S01.
        EXPECT_EQ(items(*dialog.cbxTarget), (QStringList{"L00", "L01"}));
        EXPECT_EQ(dialog.cbxTarget->currentIndex(), -1);
        // L00's drives read another medium: the storage manager refuses the move.
        QTest::keyClicks(dialog.cbxTarget->lineEdit(), "L00");
        EXPECT_TRUE(runAndWait(dialog, m_boxes, true)) << serverOutput();
        EXPECT_EQ(m_boxes.texts().back(),
                  "The volume's current location and the selected destination are incompatible.");
        EXPECT_TRUE(dialog.isVisible());
        // L01 holds it: the volume moves, and the dialog stays for another.
        dialog.cbxTarget->setCurrentIndex(int(items(*dialog.cbxTarget).indexOf("L01")));
        const size_t boxes = m_boxes.texts().size();
        EXPECT_TRUE(runAndWait(dialog, m_boxes, false)) << serverOutput();
        EXPECT_EQ(m_boxes.texts().size(), boxes);
        ran = true;
        dialog.setModalResult(ModalResult::Cancel);
    });
    base->MoveVolume();
    EXPECT_TRUE(ran);
    const std::string log = storageManagerLog();
    EXPECT_NE(log.find(R"("MOVE VOLUME OEB\"006\" L00 /REPORT")"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("MOVE VOLUME OEB\"006\" L01 /REPORT")"), std::string::npos) << log;
    EXPECT_TRUE(m_selected.empty());
    EXPECT_FALSE(base->lvGeneral->findCaption("OEB006:A")->Cut());
}

TEST_F(OwnSessionOperations, AMoveVolumeSlowerThanTheReportTimeCutsBothSidesOfTheVolume)
{
    // L00 and S01 are the only libraries and shelves: L00, the one left, is chosen. The answer comes after the
    // report time, whatever it says, and finds the dialog gone.
    std::vector<std::pair<std::string, std::string>> site = ownSessionSite({.withLibraryL01 = false});
    site.emplace_back("SLOW_MS = 0\nSLOW_COMMANDS =\n", "SLOW_MS = 4000\nSLOW_COMMANDS = move volume\n");
    TfrmBase* base = signOnWithDevices(site);
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(selectVolume(*base, "OEB006:A"));
    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    whenShown<TfrmVolMove>(m_pollers.get(), [&](TfrmVolMove& dialog) {
        EXPECT_EQ(items(*dialog.cbxTarget), QStringList{"L00"});
        EXPECT_EQ(dialog.cbxTarget->currentText(), "L00");
        EXPECT_TRUE(dialog.btnOK->isEnabled()) << "the volume and its one destination are given";
        dialog.btnOK->click();
        closed = waitUntilClosed(dialog);
    });
    base->MoveVolume();
    EXPECT_TRUE(closed) << serverOutput();
    ASSERT_EQ(m_boxes.texts().size(), 1u) << serverOutput();
    EXPECT_EQ(m_boxes.texts()[0], operationStartedText("Move Volume"));
    EXPECT_EQ(m_selected, std::vector<QString>{"Arkelon Status"});
    ui::TListItem* sideA = base->lvGeneral->findCaption("OEB006:A");
    ui::TListItem* sideB = base->lvGeneral->findCaption("OEB006:B");
    ASSERT_TRUE(sideA && sideB);
    EXPECT_TRUE(sideA->Cut());
    EXPECT_TRUE(sideB->Cut());
    EXPECT_NE(storageManagerLog().find(R"("MOVE VOLUME OEB\"006\" L00 /REPORT")"), std::string::npos);
}

TEST_F(OwnSessionOperations, MoveVolumeFromTheMenuNeedsALocationForAMask)
{
    TfrmBase* base = signOnWithDevices(ownSessionSite());
    ASSERT_NE(base, nullptr);
    bool ran = false;
    whenShown<TfrmVolMove>(m_pollers.get(), [&](TfrmVolMove& dialog) {
        EXPECT_EQ(items(*dialog.cbxLocn), (QStringList{"L00", "L01", "S01"}));
        QTest::keyClicks(dialog.edtVol, "OEB*");
        QTest::keyClicks(dialog.cbxTarget->lineEdit(), "L01");
        const size_t boxes = m_boxes.texts().size();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        ASSERT_EQ(m_boxes.texts().size(), boxes + 1);
        EXPECT_EQ(m_boxes.texts().back(), "If you specify a wild card in the volume ID, you must also specify a "
                                          "selection VSET or location");
        EXPECT_EQ(dialog.sessionId(), 0) << "no connection for a refused line";
        dialog.chkLocn->setChecked(true);
        dialog.cbxLocn->setCurrentText("S01");
        EXPECT_TRUE(runAndWait(dialog, m_boxes, false)) << serverOutput();
        ran = true;
        dialog.setModalResult(ModalResult::Cancel);
    });
    openFromMenu(*base, MenuCommand::VolMove);
    EXPECT_TRUE(ran);
    const std::string log = storageManagerLog();
    EXPECT_EQ(log.find("\"MOVE VOLUME OEB* L01 /REPORT\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"MOVE VOLUME OEB* L01 /LOCATION=S01 /REPORT\""), std::string::npos) << log;
    // The shelf's four sides went to the library.
    base->ListVolumes("", "*", true, "*");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ui::TListItem* row = base->lvGeneral->findCaption("OEB007:B");
            return row && row->SubItem(2) == "L01";
        },
        30000));
    EXPECT_EQ(base->lvGeneral->findCaption("OEB006:A")->SubItem(2), "L01");
}

TEST_F(OwnSessionOperations, RecoverRunsOnItsConnectionAndPreviewsInATaskWindow)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, ownSessionSite(), true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    bool closed = false;
    whenShown<TfrmVolRecov>(m_pollers.get(), [&](TfrmVolRecov& dialog) {
        QTest::keyClicks(dialog.edtVolName, "oeb001");
        EXPECT_EQ(dialog.edtVolName->text(), "OEB001");
        dialog.chkDisabled->setChecked(false);
        EXPECT_TRUE(runAndWait(dialog, m_boxes, false)) << serverOutput();
        EXPECT_TRUE(dialog.isVisible());
        // The preview lists in a task window, and the dialog closes.
        dialog.edtVolName->clear();
        QTest::keyClicks(dialog.edtVolName, "OEB*");
        dialog.chkPreview->setChecked(true);
        EXPECT_EQ(dialog.btnOK->text(), "Preview");
        dialog.btnOK->click();
        closed = waitUntilClosed(dialog);
    });
    openFromMenu(*base, MenuCommand::VolRecover);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return storageManagerLog().find("\"RECOVER VOLUME OEB* /NODISABLED /PREVIEW /REPORT /NOCONFIRM\"") !=
                   std::string::npos;
        },
        30000))
        << storageManagerLog();
    EXPECT_NE(storageManagerLog().find(R"("RECOVER VOLUME OEB\"001\" /NODISABLED /REPORT")"), std::string::npos)
        << storageManagerLog();
}

TEST_F(OwnSessionOperations, ASecondImportEndsTheFirstImportsConnectionAndClosingEndsTheSecond)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, ownSessionSite(), true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    // One line for each connection the server sees closed; which text follows it depends on whether the session's
    // sign-off had already taken it off the server's list.
    const std::string_view ended = "Client session ending...";
    bool ran = false;
    whenShown<TfrmVSImport>(m_pollers.get(), [&](TfrmVSImport& dialog) {
        QTest::keyClicks(dialog.edtVSET, "NEWSET1");
        EXPECT_TRUE(runAndWait(dialog, m_boxes, false)) << serverOutput();
        EXPECT_EQ(serverCount(ended), 0u) << "the first Run's connection stays until the next Run";
        dialog.edtVSET->clear();
        QTest::keyClicks(dialog.edtVSET, "NEWSET2");
        EXPECT_TRUE(runAndWait(dialog, m_boxes, false)) << serverOutput();
        EXPECT_TRUE(QTest::qWaitFor([&] { return serverCount(ended) == 1; }, 30000)) << serverOutput();
        ran = true;
        dialog.setModalResult(ModalResult::Cancel);
    });
    base->ImportVSET();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverCount(ended) == 2; }, 30000)) << serverOutput();
    const std::string log = storageManagerLog();
    EXPECT_NE(log.find("\"IMPORT NEWSET1 /REPORT /NOCONFIRM\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"IMPORT NEWSET2 /REPORT /NOCONFIRM\""), std::string::npos) << log;
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(OwnSessionOperations, AConnectionThatCannotBeOpenedGivesItsTextAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    TfrmMain* main = base->frmMainRef();
    ASSERT_NO_FATAL_FAILURE(selectRow(*base->lvVSETs, "ARCHIVE1"));
    // The task's connection goes where nothing listens.
    const std::string address = main->ServerAddress;
    main->ServerAddress = "127.0.0.1,1";
    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    whenShown<TfrmVSExport>(m_pollers.get(), [&](TfrmVSExport& dialog) {
        dialog.btnYes->click();
        closed = waitUntilClosed(dialog);
    });
    base->ExportVSET();
    main->ServerAddress = address;
    EXPECT_TRUE(closed);
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "The server communications session failed. The server application may be down or "
                                  "the network may be having difficulties. Consult your in-house technical support "
                                  "staff.");
    EXPECT_EQ(storageManagerLog().find("EXPORT ARCHIVE1"), std::string::npos);
}

TEST_F(OwnSessionOperations, AConnectionTheServerEndsGivesItsTextAndCloses)
{
    // The export waits for its operator message, and the report time is longer than the test: the dialog is still
    // waiting when its connection ends. Only the dialog's connection goes through the relay, so the main session
    // stays up and the box is the dialog's own.
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, ownSessionSite({.more = s_heldExport}), true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(selectVolume(*base, "OEB006:A"));
    TfrmMain* main = base->frmMainRef();
    const std::string address = main->ServerAddress;
    TcpRelay relay(uint16_t(std::stoi(address.substr(address.find(',') + 1))));
    ASSERT_NE(relay.port(), 0);
    main->ServerAddress = "127.0.0.1," + std::to_string(relay.port());
    bool closed = false;
    size_t boxes = 0;
    whenShown<TfrmVolExport>(m_pollers.get(), [&](TfrmVolExport& dialog) {
        dialog.ReportIntervalMs = 600000;
        dialog.btnYes->click();
        ASSERT_TRUE(exportHeld()) << storageManagerLog();
        ASSERT_EQ(relay.accepted(), 1u);
        boxes = m_boxes.texts().size();
        m_boxes.answer(ModalResult::Ok);
        relay.cut();
        closed = waitUntilClosed(dialog);
    });
    base->ExportVolume();
    main->ServerAddress = address;
    EXPECT_TRUE(closed);
    std::vector<std::string> shown;
    for (size_t i = boxes; i < m_boxes.texts().size(); ++i)
        shown.push_back(m_boxes.texts()[i].toStdString());
    EXPECT_EQ(shown, std::vector<std::string>{"The server ended the network connection for this task. The server "
                                              "application may be down or the network may be having "
                                              "difficulties. Re-try this task or consult your in-house technical "
                                              "support staff."});
    EXPECT_TRUE(m_selected.empty());
    // The operator's reply lets the held export end, so the server's session that ran it is not left waiting.
    main->OpenQNTask("CONSOLE /REPLY=0077 C");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return storageManagerLog().find("CONSOLE /REPLY=0077 C") != std::string::npos; }, 30000));
}

//! The controls the dialogs offer by the storage manager's release, which the plug-in reads from it at sign-on.
struct ReleaseCase
{
    const char* release;
    bool needsCleaning; // Move Volume, from 5.1
    bool maxErrors;     // Retire and Recover, from 5.4
    bool erase;         // Recover, from 5.6
};

class OwnSessionReleases : public OwnSessionOperations, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(OwnSessionReleases, TheDialogsOfferWhatTheReleaseHas)
{
    const ReleaseCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, ownSessionSite({.release = row.release}), true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    bool moveShown = false;
    whenShown<TfrmVolMove>(m_pollers.get(), [&](TfrmVolMove& dialog) {
        EXPECT_EQ(!dialog.chkNeedsClean->isHidden(), row.needsCleaning);
        moveShown = true;
        dialog.setModalResult(ModalResult::Cancel);
    });
    openFromMenu(*base, MenuCommand::VolMove);
    EXPECT_TRUE(moveShown);
    bool retireShown = false;
    whenShown<TfrmRetire>(m_pollers.get(), [&](TfrmRetire& dialog) {
        EXPECT_EQ(!dialog.chkErrors->isHidden(), row.maxErrors);
        retireShown = true;
        dialog.setModalResult(ModalResult::Cancel);
    });
    openFromMenu(*base, MenuCommand::VolRetire);
    EXPECT_TRUE(retireShown);
    // Recover sends the maximum of errors only where the release has it.
    bool ran = false;
    whenShown<TfrmVolRecov>(m_pollers.get(), [&](TfrmVolRecov& dialog) {
        EXPECT_EQ(!dialog.chkErrors->isHidden(), row.maxErrors);
        EXPECT_EQ(!dialog.chkErase->isHidden(), row.erase);
        QTest::keyClicks(dialog.edtVolName, "ZZZ*");
        dialog.chkErrors->setChecked(true);
        dialog.edtErrors->setText("3");
        EXPECT_TRUE(runAndWait(dialog, m_boxes, false)) << serverOutput();
        ran = true;
        dialog.setModalResult(ModalResult::Cancel);
    });
    openFromMenu(*base, MenuCommand::VolRecover);
    EXPECT_TRUE(ran);
    const std::string line =
        std::string("\"RECOVER VOLUME ZZZ*") + (row.maxErrors ? " /MAX_ERRORS=3" : "") + " /REPORT\"";
    EXPECT_NE(storageManagerLog().find(line), std::string::npos) << line << "\n" << storageManagerLog();
}

INSTANTIATE_TEST_SUITE_P(Releases, OwnSessionReleases,
                         ::testing::Values(ReleaseCase{"5.0", false, false, false},
                                           ReleaseCase{"5.3", true, false, false},
                                           ReleaseCase{"5.5", true, true, false}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) {
                             std::string name = std::string("Release") + info.param.release;
                             name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                             return name;
                         });

} // namespace
