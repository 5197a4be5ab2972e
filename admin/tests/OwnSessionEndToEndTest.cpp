// The dialogs on connections of their own end to end: signed on through hgserver2 to the simulated storage
// manager's sample site, each dialog opens a real second connection to the server, signs on over it, runs its
// command and signs off when it closes. Export Volume of a cataloged volume gives the storage manager's
// XRNOTUNCAT text; Export VSET of only the uncataloged volumes of a VSET that has none gives its warning; Move
// VSET reads the VSET's memo over its connection; an export slower than the report time is taken as started and
// brings the status window forward.
#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/CommandStates.h"
#include "admin/frame/Main.h"
#include "admin/storage/ExportDialogs.h"
#include "admin/storage/Retire.h"
#include "admin/storage/VSMove.h"

#include "OwnSessionFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <chrono>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

TEST_F(OwnSessionEndToEnd, ExportVolumeOfACatalogedVolumeShowsTheNotUncatalogedText)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(selectVolume(*base, "OEB001:A"));

    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    int32_t session = 0;
    whenShown<TfrmVolExport>(m_pollers.get(), [&](TfrmVolExport& dialog) {
        dialog.btnYes->click();
        session = dialog.sessionId();
        closed = waitUntilClosed(dialog);
    });
    base->ExportVolume();
    EXPECT_TRUE(closed) << serverOutput();
    EXPECT_NE(session, 0);
    ASSERT_EQ(m_boxes.texts().size(), 1u) << serverOutput();
    EXPECT_EQ(m_boxes.texts()[0],
              "One or more of the volumes you are trying to export has not been uncataloged. Uncatalog the desired "
              "volume(s) and retry this operation.");
    EXPECT_TRUE(qnsimLog().contains("EXPORT ARCHIVE1 /DIVIDE=OEB")) << qnsimLog().toStdString();
    EXPECT_TRUE(m_selected.empty());
}

TEST_F(OwnSessionEndToEnd, ExportVSETWithoutUncatalogedVolumesWarnsAndDoesNotSwitch)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    ASSERT_NO_FATAL_FAILURE(selectRow(*base->lvVSETs, "ARCHIVE1"));
    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    whenShown<TfrmVSExport>(m_pollers.get(), [&](TfrmVSExport& dialog) {
        dialog.radDivide->setChecked(true);
        dialog.btnYes->click();
        closed = waitUntilClosed(dialog);
    });
    base->ExportVSET();
    EXPECT_TRUE(closed) << serverOutput();
    ASSERT_EQ(m_boxes.texts().size(), 1u) << serverOutput();
    EXPECT_EQ(m_boxes.texts()[0],
              "There are no uncataloged volumes in the selected VSET; therefore, no volumes will be exported.");
    EXPECT_TRUE(m_selected.empty());
}

TEST_F(OwnSessionEndToEnd, MoveVSETReadsTheMemoOverItsConnectionAndMovesTheVSET)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    ASSERT_NO_FATAL_FAILURE(selectRow(*base->lvVSETs, "BACKUP1"));
    QString memo;
    bool answered = false;
    whenShown<TfrmVSMove>(m_pollers.get(), [&](TfrmVSMove& dialog) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.edtMemo->text().isEmpty(); }, 30000)) << serverOutput();
        memo = dialog.edtMemo->text();
        dialog.cbxTarget->setEditText("L00");
        dialog.btnYes->click();
        answered = QTest::qWaitFor(
            [&] { return dialog.btnYes->isEnabled() && ui::Screen::instance().cursor() == ui::Cursor::Default; },
            30000);
        dialog.setModalResult(ModalResult::Cancel);
    });
    base->MoveVSET();
    EXPECT_EQ(memo, "Nightly backups");
    EXPECT_TRUE(answered);
    const QString log = qnsimLog();
    EXPECT_TRUE(log.contains("SHOW VSET BACKUP1 /FULL /XML")) << log.toStdString();
    EXPECT_TRUE(log.contains("MOVE VSET BACKUP1 L00 /REPORT")) << log.toStdString();
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(OwnSessionEndToEnd, AnExportSlowerThanTheReportTimeIsStartedAndTheStatusWindowComesForward)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running,
                                  {{"SLOW_MS = 0\nSLOW_COMMANDS =\n", "SLOW_MS = 4000\nSLOW_COMMANDS = export\n"}},
                                  true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    ASSERT_NO_FATAL_FAILURE(selectRow(*base->lvVSETs, "ARCHIVE1"));
    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    whenShown<TfrmVSExport>(m_pollers.get(), [&](TfrmVSExport& dialog) {
        dialog.radDivide->setChecked(true);
        dialog.btnYes->click();
        closed = waitUntilClosed(dialog);
    });
    base->ExportVSET();
    EXPECT_TRUE(closed) << serverOutput();
    ASSERT_EQ(m_boxes.texts().size(), 1u) << serverOutput();
    EXPECT_EQ(m_boxes.texts()[0], operationStartedText("Export Volume Set"));
    EXPECT_EQ(m_selected, std::vector<QString>{"Arkelon Status"});
    // The late answer finds the connection signed off: no second box.
    QTest::qWait(0);
    EXPECT_EQ(m_boxes.texts().size(), 1u);
}

TEST_F(OwnSessionEndToEnd, ARefusedSignOnOfTheTasksConnectionSendsNoCommand)
{
    // The storage manager takes the server's own sign-on and the main session's, and refuses every later one.
    ASSERT_NO_FATAL_FAILURE(
        start(StorageManager::Running, {{"SLOW_MS = 0\n", "REFUSE_SIGNONS_AFTER = 2\nSLOW_MS = 0\n"}}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr) << qnsimLog().toStdString();
    ASSERT_NO_FATAL_FAILURE(selectRow(*base->lvVSETs, "ARCHIVE1"));
    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    whenShown<TfrmVSExport>(m_pollers.get(), [&](TfrmVSExport& dialog) {
        dialog.btnYes->click();
        closed = waitUntilClosed(dialog);
    });
    base->ExportVSET();
    EXPECT_TRUE(closed) << serverOutput();
    ASSERT_EQ(m_boxes.texts().size(), 1u) << serverOutput();
    EXPECT_EQ(m_boxes.texts()[0], "The storage manager refused the sign-on for this task (result 2).");
    EXPECT_FALSE(qnsimLog().contains("EXPORT ARCHIVE1")) << qnsimLog().toStdString();
}

TEST_F(OwnSessionEndToEnd, AnAnswerWithinTheReportTimeIsJudgedAfterTheChangedDefaults)
{
    // The answer comes 1.5 s after the command (well inside the report time even on a loaded machine): it is judged
    // (the no-uncataloged warning) and the timer never fires. The defaults changed in this run go first.
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running,
                                  {{"SLOW_MS = 0\nSLOW_COMMANDS =\n", "SLOW_MS = 1500\nSLOW_COMMANDS = export\n"}},
                                  true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    TfrmMain* main = base->frmMainRef();
    main->DefaultsChanged = true;
    main->DefGroup = "USERS";
    main->DefVSET = "none";
    main->DefFSET = "none";
    ASSERT_NO_FATAL_FAILURE(selectRow(*base->lvVSETs, "ARCHIVE1"));
    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    whenShown<TfrmVSExport>(m_pollers.get(), [&](TfrmVSExport& dialog) {
        dialog.radDivide->setChecked(true);
        dialog.btnYes->click();
        closed = waitUntilClosed(dialog);
    });
    base->ExportVSET();
    main->DefaultsChanged = false;
    EXPECT_TRUE(closed) << serverOutput();
    ASSERT_EQ(m_boxes.texts().size(), 1u) << serverOutput();
    EXPECT_EQ(m_boxes.texts()[0],
              "There are no uncataloged volumes in the selected VSET; therefore, no volumes will be exported.");
    EXPECT_TRUE(m_selected.empty()) << "no Switch";
    const std::string log = storageManagerLog();
    const size_t setUser = log.find("\"SET USER /GROUP=USERS\"");
    const size_t command = log.find("\"EXPORT ARCHIVE1 /NOCONFIRM /DIVIDE /REPORT\"");
    ASSERT_NE(setUser, std::string::npos) << log;
    ASSERT_NE(command, std::string::npos) << log;
    EXPECT_LT(setUser, command);
}

TEST_F(OwnSessionEndToEnd, RetireKeepsItsConnectionAndSaysWhenNoVolumeWasRetired)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, ownSessionSite(), true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    const auto signOns = [&] {
        const std::string log = storageManagerLog();
        size_t count = 0;
        for (size_t at = log.find("signed on ADMIN"); at != std::string::npos; at = log.find("signed on ADMIN", at + 1))
            ++count;
        return count;
    };
    bool ran = false;
    whenShown<TfrmRetire>(m_pollers.get(), [&](TfrmRetire& dialog) {
        QTest::keyClicks(dialog.edtVolName, "ZZZ");
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            const size_t boxes = m_boxes.texts().size();
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() > boxes; }, 30000)) << serverOutput();
            EXPECT_EQ(m_boxes.texts().back(), "No volumes were retired because no volumes met the selection criteria.");
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.btnOK->isEnabled(); }, 30000));
        }
        ran = true;
        dialog.setModalResult(ModalResult::Cancel);
    });
    const size_t before = signOns();
    QAction* item = base->frmMainRef()->menuItem(MenuCommand::VolRetire);
    item->setEnabled(true);
    item->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(signOns(), before + 1) << "the second Run used the first Run's connection\n" << storageManagerLog();
    const std::string log = storageManagerLog();
    size_t runs = 0;
    for (size_t at = log.find("\"RETIRE VOLUME ZZZ"); at != std::string::npos;
         at = log.find("\"RETIRE VOLUME ZZZ", at + 1))
        ++runs;
    EXPECT_EQ(runs, 2u) << log;
}

TEST_F(OwnSessionEndToEnd, AnExportHeldOnAnOperatorMessageIsStartedSignsOffAndCompletesOnTheReply)
{
    // The export waits for its operator message; the dialog takes it as started, and the reply completes it even
    // though the dialog's connection was signed off meanwhile (the server does not abort a long-running verb).
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, ownSessionSite({.more = s_heldExport}), true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(selectVolume(*base, "OEB006:A"));

    m_boxes.answer(ModalResult::Ok);
    bool closed = false;
    whenShown<TfrmVolExport>(m_pollers.get(), [&](TfrmVolExport& dialog) {
        dialog.btnYes->click();
        closed = waitUntilClosed(dialog);
    });
    base->ExportVolume();
    EXPECT_TRUE(closed) << serverOutput();
    ASSERT_EQ(m_boxes.texts().size(), 1u) << serverOutput();
    EXPECT_EQ(m_boxes.texts()[0], operationStartedText("Export Volume"));
    EXPECT_EQ(m_selected, std::vector<QString>{"Arkelon Status"});
    EXPECT_TRUE(exportHeld()) << storageManagerLog();
    // The dialog's connection is signed off and gone at the server.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return serverOutput().find("Client session ending...") != std::string::npos; }, 30000))
        << serverOutput();

    // The operator's reply releases the held export, which then runs in the storage manager's model.
    base->frmMainRef()->OpenQNTask("CONSOLE /REPLY=0077 C");
    const auto listedWithoutOEB006 = [&] {
        base->ListVolumes("", "*", true, "*");
        return QTest::qWaitFor([&] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, 30000) &&
               base->lvGeneral->findCaption("OEB001:A") != nullptr &&
               base->lvGeneral->findCaption("OEB006:A") == nullptr;
    };
    // The volumes are listed again until the export has run (it runs as soon as the held session sees the reply).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool exported = false;
    while (!exported && std::chrono::steady_clock::now() < deadline)
        exported = listedWithoutOEB006();
    EXPECT_TRUE(exported) << storageManagerLog();
    EXPECT_NE(storageManagerLog().find("CONSOLE /REPLY=0077 C"), std::string::npos);
}

} // namespace
