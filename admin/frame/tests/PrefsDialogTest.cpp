// First-run preferences and the preferences dialog, under the offscreen platform.
#include "admin/frame/Prefs.h"

#include "platform/Registry.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include "TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace arkadmin;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

namespace {

// Runs preference loading and the preferences dialog against a registry and folder made for each
// test. SetUp loads from an empty registry, which writes the defaults; a test then opens the
// dialog on the shared m_prefs and m_store, drives its controls, and compares the controls, the
// preferences in memory and the registry. Those three can differ: an accepted chart threshold goes
// into m_prefs at once, while the other settings wait for btnOK. Where an action raises a message
// box, a ScriptedResponder with its answers has to exist before the action, because the box is
// answered from it.
class PrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int chartChoice = -1;
        int treeWidth = -1;
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // preferences that failed to load.
        ASSERT_TRUE(loadPreferences(m_store, m_prefs, chartChoice, treeWidth));
    }

    // The dialog works on the fixture's own m_prefs and m_store, so changes show up there
    // directly. Tests keep the returned pointer in a local, which is destroyed before the fixture
    // members the dialog uses.
    std::unique_ptr<TfrmPrefs> openDialog(std::string release = "5.6")
    {
        auto dialog = std::make_unique<TfrmPrefs>(nullptr, m_prefs, m_store, std::move(release));
        dialog->show();
        return dialog;
    }

    std::string key{PrefsStore::kKey};
    // Declaration order matters from here on: the registry's file lies in m_folder and m_store is
    // built from both. Members are initialised in this order and destroyed in reverse.
    TempFolder m_folder;
    platform::Registry m_registry{m_folder / "registry.db"};
    PrefsStore m_store{m_registry, m_folder.path()};
    TrecPrefs m_prefs;
};

// The load under test already ran in SetUp; the body only inspects what it left in the registry,
// in m_prefs and on disk.
TEST_F(PrefsTest, FirstRunCreatesTheDefaultsWithoutABox)
{
    EXPECT_TRUE(m_registry.keyExists(key));
    EXPECT_EQ(m_prefs, m_store.defaults());
    EXPECT_EQ(m_prefs.TimeOutSecs, 60);
    EXPECT_EQ(m_prefs.QNRelease, "4.2");
    EXPECT_TRUE(std::filesystem::is_directory(m_prefs.LogDir));
    EXPECT_TRUE(std::filesystem::is_directory(m_prefs.ScriptDir));
}

TEST_F(PrefsTest, AMissingCriticalValueEndsWithTheBox)
{
    // The key itself stays, so this is not a first run: the load has to fail rather than fill the
    // gap with defaults.
    ASSERT_TRUE(m_registry.deleteValue(key, "TimeOutSecs"));
    ASSERT_TRUE(m_registry.deleteValue(key, "Splitter")); // has a fallback
    ScriptedResponder responder;
    responder.answer(ModalResult::Ok);
    TrecPrefs prefs;
    // A marker value: the failed load must leave the caller's structure as it was, including
    // fields whose registry values are still present.
    prefs.BufferLines = 7;
    int chartChoice = 0;
    int treeWidth = 0;
    EXPECT_FALSE(loadPreferences(m_store, prefs, chartChoice, treeWidth));
    EXPECT_EQ(responder.texts(),
              std::vector<QString>{"One or more critical Arkelon/Admin Registry entries are missing."});
    EXPECT_EQ(prefs.BufferLines, 7) << "nothing taken over";
    EXPECT_FALSE(m_registry.valueExists(key, "TimeOutSecs")) << "no partial defaults written";
}

TEST_F(PrefsTest, ShowFillsTheControls)
{
    // Set before the dialog is opened, because the dialog takes its control values from m_prefs
    // when it opens.
    m_prefs.IsOperator = true;
    m_prefs.BufferLines = 100;
    m_prefs.TimeOutSecs = 30;
    m_prefs.ChartThlds[0] = {70, 80};
    auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), "Preferences");
    EXPECT_TRUE(dialog->ConfDelCKB->isChecked());
    EXPECT_TRUE(dialog->chkOpWkstn->isChecked());
    EXPECT_FALSE(dialog->chkDebug->isChecked());
    EXPECT_EQ(dialog->edtLogDir->text().toStdString(), m_prefs.LogDir);
    EXPECT_EQ(dialog->BuffLinesSpin->value(), 100);
    EXPECT_EQ(dialog->TimeOutSpin->value(), 30);
    EXPECT_EQ(dialog->pgcPrefs->currentIndex(), 0);
    EXPECT_EQ(dialog->cbxDataType->currentIndex(), 0);
    EXPECT_EQ(dialog->edtYellow->value(), 70);
    EXPECT_EQ(dialog->edtRed->value(), 80);
    EXPECT_FALSE(dialog->btnOK->isEnabled()) << "filling the controls is no change";
    EXPECT_FALSE(dialog->operatorChanged());

    for (int tab = 0; tab < dialog->pgcPrefs->count(); ++tab) {
        dialog->pgcPrefs->setCurrentIndex(tab);
        EXPECT_FALSE(ui::testing::saveScreenshot(*dialog, "prefs-" + dialog->pgcPrefs->tabText(tab)).isEmpty());
    }
    // The user's click enables btnOK, where the programmatic filling above did not.
    dialog->ConfDelCKB->click();
    EXPECT_TRUE(dialog->btnOK->isEnabled());
}

TEST_F(PrefsTest, DriveUsageFromRelease5)
{
    // "10.1" guards against comparing releases as text, where it would sort before "5.0" and
    // wrongly give six entries.
    struct Case
    {
        const char* release;
        int resources;
    } cases[] = {{"4.2", 6}, {"4.10", 6}, {"5.0", 7}, {"5.6.1", 7}, {"10.1", 7}};
    for (const Case& c : cases) {
        auto dialog = openDialog(c.release);
        EXPECT_EQ(dialog->cbxDataType->count(), c.resources) << c.release;
        // The position matters because the combo index also selects the pair in ChartThlds. Volume
        // Usage has index 5 in both lists: the last of six, or followed by one more.
        EXPECT_EQ(dialog->cbxDataType->itemText(5), "Volume Usage");
    }
}

TEST_F(PrefsTest, ThresholdsAreCheckedWhenASpinIsLeft)
{
    auto dialog = openDialog();
    // Index 3 makes ChartThlds[3] the pair that the two spins show and store.
    dialog->cbxDataType->setCurrentIndex(3);
    EXPECT_EQ(dialog->edtYellow->value(), 90);

    // Accepted values go into the preferences at once.
    dialog->edtYellow->setValue(60);
    // Called directly in place of the focus change. Yellow 60 is below the default red 95 and is
    // accepted; red 75 is then above 60, which gives the pair {60, 75}.
    dialog->SetYellowThreshhold();
    dialog->edtRed->setValue(75);
    dialog->SetRedThreshhold();
    EXPECT_EQ(m_prefs.ChartThlds[3], (ChartThreshold{60, 75}));

    ScriptedResponder responder;
    responder.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
    dialog->edtYellow->setValue(95);
    dialog->edtRed->setValue(95);
    // Red equal to yellow is refused: 95 becomes 96 in the spin only. The corrected number is not
    // stored, so the preferences keep {60, 75}.
    dialog->SetRedThreshhold();
    EXPECT_EQ(dialog->edtRed->value(), 96);
    EXPECT_EQ(m_prefs.ChartThlds[3], (ChartThreshold{60, 75})) << "nothing stored";

    dialog->edtYellow->setValue(100);
    dialog->edtRed->setValue(100);
    // Leaving yellow moves yellow: 100 against red 100 drops to 99.
    dialog->SetYellowThreshhold();
    EXPECT_EQ(dialog->edtYellow->value(), 99);
    EXPECT_EQ(dialog->edtRed->value(), 100);

    dialog->edtYellow->setValue(100);
    // Leaving red would normally raise red to yellow + 1, but 101 is past the top of the range, so
    // yellow goes down to 99 and red stays 100.
    dialog->SetRedThreshhold();
    EXPECT_EQ(dialog->edtYellow->value(), 99);
    EXPECT_EQ(dialog->edtRed->value(), 100);
    EXPECT_EQ(responder.texts(),
              (std::vector<QString>{"Red value must be greater than the Yellow value. Red value will be adjusted.",
                                    "Yellow value must be less than the Red value. Yellow value will be adjusted.",
                                    "Red value must be greater than the Yellow value. Red value will be adjusted."}));

    dialog->cbxDataType->setCurrentIndex(0);
    EXPECT_EQ(dialog->edtYellow->value(), 90) << "each resource shows its own pair";
    // Coming back to the resource shows the stored 60 and not the refused 99 that was last in the
    // spin.
    dialog->cbxDataType->setCurrentIndex(3);
    EXPECT_EQ(dialog->edtYellow->value(), 60);

    // Kept even when the dialog is cancelled, and saved with the next Save.
    dialog->btnCancel->click();
    EXPECT_EQ(m_prefs.ChartThlds[3], (ChartThreshold{60, 75}));
    // The registry still holds the seven default pairs, so memory and registry differ until a save
    // writes them.
    EXPECT_EQ(m_registry.readString(key, "ChartThlds").valueOr({}), "90,95,90,95,90,95,90,95,90,95,90,95,90,95,");
}

TEST_F(PrefsTest, LeavingTheSpinRunsTheCheck)
{
    auto dialog = openDialog();
    ScriptedResponder responder;
    responder.answer(ModalResult::Ok);
    dialog->edtYellow->setValue(99);
    // Sending the event directly runs the handler at once and does not depend on the offscreen
    // platform moving real focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog->edtYellow, &leave);
    EXPECT_EQ(responder.texts().size(), 1u);
    // Yellow 99 is not below the default red 95, so it is set to 95 - 1 = 94.
    EXPECT_EQ(dialog->edtYellow->value(), 94);

    dialog->edtRed->setValue(97);
    QApplication::sendEvent(dialog->edtRed, &leave);
    // The stored yellow is still 90 although the spin shows 94: the correction was never stored,
    // and accepting red stores red alone.
    EXPECT_EQ(m_prefs.ChartThlds[0], (ChartThreshold{90, 97})) << "an accepted red is stored";
}

TEST_F(PrefsTest, KeysThatReachTheSpins)
{
    auto dialog = openDialog();
    dialog->edtYellow->setValue(0);
    // With the old text selected, the typed keys replace it; without this they would be added to
    // the 0.
    dialog->edtYellow->selectAll();
    QTest::keyClicks(dialog->edtYellow, "7x-5");
    EXPECT_EQ(dialog->edtYellow->value(), 75) << "letters and signs are dropped";

    const int buffer = dialog->BuffLinesSpin->value();
    dialog->BuffLinesSpin->selectAll();
    QTest::keyClicks(dialog->BuffLinesSpin, "100"); // a value the spin itself would take
    EXPECT_EQ(dialog->BuffLinesSpin->value(), buffer) << "no typing into the terminal buffer spin";
    QTest::keyClick(dialog->BuffLinesSpin, Qt::Key_Down);
    EXPECT_EQ(dialog->BuffLinesSpin->value(), buffer - 25) << "its arrows still step";

    EXPECT_TRUE(TfrmPrefs::edtKeyPress('0'));
    EXPECT_TRUE(TfrmPrefs::edtKeyPress(','));
    EXPECT_FALSE(TfrmPrefs::edtKeyPress('.'));
    // QChar::isDigit() is true for this character, so the filter has to compare with '0' to '9'
    // instead.
    EXPECT_FALSE(TfrmPrefs::edtKeyPress(QChar(0x0663))); // another script's digit
}

TEST_F(PrefsTest, FoldersMustExistWhenGiven)
{
    auto dialog = openDialog();
    const QString missing = QString::fromStdString((m_folder / "missing").string());
    struct Case
    {
        QLineEdit* edit;
        const char* message;
    } cases[] = {
        {dialog->edtXferDest, "The directory named as the default destination for files being copied or moved does "
                              "not exist. Please create it and retry the operation."},
        {dialog->edtLogDir, "The directory named as the location for log files does not exist. Please create it and "
                            "retry the operation."},
        {dialog->edtScrDir, "The directory named as the default location for script files does not exist. Please "
                            "create it and retry the operation."},
    };
    const TrecPrefs before = m_prefs;
    for (const Case& c : cases) {
        const QString kept = c.edit->text();
        // Changing the text also enables btnOK; click() does nothing on a disabled button.
        c.edit->setText(missing);
        // A new responder for each case, so texts() holds the box of this case alone.
        ScriptedResponder responder;
        responder.answer(ModalResult::Ok);
        dialog->btnOK->click();
        EXPECT_EQ(responder.texts(), std::vector<QString>{c.message});
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(m_prefs, before) << "nothing saved";
        // Put back so that one folder at a time is missing. The folders are checked in a fixed
        // order, and an earlier one left wrong would be reported in place of the next case's.
        c.edit->setText(kept);
    }
}

TEST_F(PrefsTest, SaveWritesMemoryAndRegistry)
{
    auto dialog = openDialog();
    bool operatorLayout = false;
    dialog->operatorStationChanged = [&](bool isOperator) { operatorLayout = isOperator; };
    const std::string transfers = (m_folder / "transfers").string();
    // The folder has to exist before the save, which refuses a named folder that is missing.
    std::filesystem::create_directories(transfers);

    // Replaces the folder chooser, so that the browse button gets its answer without a window
    // waiting for input.
    dialog->chooseDirectory = [&](const QString&) { return std::optional<QString>(QString::fromStdString(transfers)); };
    dialog->btnBrowse1->click();
    EXPECT_EQ(dialog->edtXferDest->text().toStdString(), transfers);
    dialog->btnMatchClick();
    EXPECT_EQ(dialog->edtLogDir->text().toStdString(), transfers);
    EXPECT_EQ(dialog->edtScrDir->text().toStdString(), transfers);
    dialog->edtScrDir->clear(); // an empty folder is accepted
    dialog->chkOpWkstn->click();
    dialog->chkDebug->setChecked(true);
    dialog->ConfDelCKB->setChecked(false);
    dialog->TimeOutSpin->setValue(120);
    dialog->BuffLinesSpin->setValue(50);
    ASSERT_TRUE(dialog->btnOK->isEnabled());
    dialog->btnOK->click();

    EXPECT_FALSE(dialog->isVisible());
    // A completed save also ends with Cancel, so a caller cannot learn from the result whether
    // anything was saved.
    EXPECT_EQ(dialog->modalResult(), ModalResult::Cancel);
    EXPECT_TRUE(operatorLayout);
    EXPECT_TRUE(m_prefs.IsOperator);
    EXPECT_TRUE(m_prefs.Debug);
    EXPECT_FALSE(m_prefs.ConfirmDel);
    EXPECT_EQ(m_prefs.TimeOutSecs, 120);
    EXPECT_EQ(m_prefs.BufferLines, 50);
    // The edit held the path without a closing slash; saving adds it. An empty folder stays empty
    // and does not turn into "/".
    EXPECT_EQ(m_prefs.XferDest, transfers + "/");
    EXPECT_EQ(m_prefs.ScriptDir, "");

    // Loaded into a fresh structure, so the comparison covers what reached the registry and not
    // what is still in memory.
    TrecPrefs reread;
    int chartChoice = 0;
    int treeWidth = 0;
    ASSERT_TRUE(loadPreferences(m_store, reread, chartChoice, treeWidth));
    EXPECT_EQ(reread, m_prefs) << "the next start reads what was saved";
}

TEST_F(PrefsTest, SaveWithoutTheKeyChangesNothing)
{
    auto dialog = openDialog();
    dialog->cbxDataType->setCurrentIndex(1);
    dialog->edtYellow->setValue(10);
    dialog->SetYellowThreshhold();
    dialog->TimeOutSpin->setValue(200);
    // Removed while the dialog is open, so the failure comes at the save and not at the load.
    ASSERT_TRUE(m_registry.deleteTree(key));

    ScriptedResponder responder;
    responder.answer(ModalResult::Ok);
    dialog->btnOK->click();
    EXPECT_EQ(responder.texts(), std::vector<QString>{"No preferences changed: \r\nunable to open the Registry."});
    EXPECT_FALSE(dialog->isVisible()) << "the dialog closes";
    // The 200 in the spin is lost, while yellow 10 was already stored when its check accepted it.
    EXPECT_EQ(m_prefs.TimeOutSecs, 60);
    EXPECT_EQ(m_prefs.ChartThlds[1].yellow, 10) << "except the thresholds";
    EXPECT_FALSE(m_registry.keyExists(key)) << "the key is not made again";
}

TEST_F(PrefsTest, ModalRunEndsWithCancelsResult)
{
    TfrmPrefs dialog(nullptr, m_prefs, m_store, "5.6");
    // Queued before ShowModal(), which blocks in its own event loop; the timer fires inside that
    // loop and closes the dialog.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.TimeOutSpin->setValue(90);
        dialog.btnOK->click();
    });
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
    EXPECT_EQ(m_prefs.TimeOutSecs, 90);
}

} // namespace
