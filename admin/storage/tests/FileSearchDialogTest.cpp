// The file search dialog on the fake shell, opened by the main form's file-search command and answered by the
// sample site: the first search's presets, the hand-over to the browser's file list and the second opening with
// every criterion, the long-search question, the version and volume checks, the directory choices and the release
// gates, the rules between the controls, the locked search into the browser's list, and replies that are no
// document.
#include "admin/browser/OlderListings.h"
#include "admin/frame/FileSearch.h"
#include "admin/legacy/FileWait.h"
#include "admin/legacy/FileWaitOpener.h"
#include "admin/storage/FileWiz1.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// The expected texts are compared character for character with what the message box recorded, so
// the line breaks and the blank before each of them are part of the check.
constexpr const char* s_longSearch =
    "You've provided very little search criteria; \r\ntherefore, the search could potentially \r\ntake a very long "
    "time... \r\n\r\nDo you want to proceed anyway?";
constexpr const char* s_versionRange = "Valid version range is from 0 to -32767; please re-enter.";

// Each test drives one or more whole searches. The body passed to search() runs while the dialog
// is open, inside the file-search command; it must end with a click that closes the dialog, or
// with a reply that does. What the dialog sends while open is taken by the body through
// commands(), and what follows the close comes back from search().
class FileSearch : public ObjectDialogs
{
protected:
    void TearDown() override
    {
        // The opener is set by a free function and so outlives the fixture object; it is reset
        // before the base class takes the main form and shell apart.
        setFileSearchOpener({});
        ObjectDialogs::TearDown();
    }

    //! Runs the file-search command with the body on its dialog; the lines sent once it closed (the browser's
    //! file list, which is answered by the site so that the next search may start).
    std::vector<std::string> search(std::function<void(TfrmFileWiz1&)> body)
    {
        // Without this flag a command that opened no dialog would skip the body and every check in
        // it, and the test would still pass.
        bool shown = false;
        whileShown<TfrmFileWiz1>([&](TfrmFileWiz1& dialog) {
            shown = true;
            body(dialog);
        });
        // The body has run by the time this returns, so variables it captures by reference hold
        // their final values afterwards.
        fileSearchCommand(*main);
        EXPECT_TRUE(shown);
        return answered();
    }

    //! The name typed and Find clicked: the dialog closes unless a check failed.
    static void find(TfrmFileWiz1& dialog, const QString& name)
    {
        // The text goes in first because it decides whether Find is enabled, and
        // QPushButton::click() does nothing on a disabled button. A name that is empty or begins
        // with a blank therefore never reaches the checks.
        dialog.edtFileName->setText(name);
        dialog.btnFind->click();
    }

    // A refused search leaves the result at None with the dialog still open. A locked search ends
    // with Cancel, so this holds only for a search that is handed on to the browser.
    static bool closedWithOk(const TfrmFileWiz1& dialog) { return dialog.modalResult() == ModalResult::Ok; }
};

TEST_F(FileSearch, TheFirstSearchHandsOverToTheBrowserAndTheSecondShowsEveryCriterion)
{
    // The default group has to be set before the command runs, as the dialog picks it up while
    // opening.
    main->DefGroup = "USERS";
    const std::vector<std::string> sent = search([&](TfrmFileWiz1& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "File Search Criteria");
        EXPECT_TRUE(dialog.NewSearch);
        // This text is only a hint in the name field. Find treats it as no name at all, which the
        // table of refused input below relies on.
        EXPECT_EQ(dialog.edtFileName->text(), "(case sensitive)");
        EXPECT_EQ(dialog.cbxGroup->currentText(), "USERS");
        EXPECT_EQ(dialog.cbxGroup->itemText(0), "*");
        EXPECT_EQ(dialog.edtVersion->text(), "0");
        EXPECT_TRUE(dialog.chkDir->isChecked());
        EXPECT_EQ(dialog.rgDir.itemIndex(), 0);
        // The copy choice that matches the chosen directory is switched off: index 0 searches
        // PRIMARY, so asking whether a primary copy exists makes no sense, while the backup choice
        // stays open.
        EXPECT_FALSE(dialog.rgPrimary.box->isEnabled());
        EXPECT_TRUE(dialog.rgBackup.box->isEnabled());
        EXPECT_TRUE(dialog.radAny->isChecked());
        EXPECT_EQ(dialog.crBefore.date->date(), QDate::currentDate());
        EXPECT_FALSE(dialog.crBefore.date->isEnabled());
        EXPECT_TRUE(dialog.chkBuffered->isVisible());
        EXPECT_TRUE(dialog.rgArchive.box->isVisible());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-search").isEmpty());

        dialog.chkVSET->setChecked(true);
        EXPECT_FALSE(dialog.chkDir->isChecked());
        EXPECT_FALSE(dialog.rgDir.box->isEnabled());
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        // The change handler is called directly after the selection is set from code. Both steps
        // together must produce a single FSET request, which the next check confirms.
        dialog.cbxVSETChange();
        const std::vector<std::string> fsets = commands();
        ASSERT_EQ(fsets, std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
        answer(dialog, siteReply(fsets[0]));
        // The first entry is blank so that a VSET can be searched without naming an FSET; a real
        // FSET is therefore found at index 1 or later.
        EXPECT_EQ(dialog.cbxFSET->itemText(0), "");
        ASSERT_GE(dialog.cbxFSET->findText("DATA"), 1);
        EXPECT_TRUE(dialog.cbxFSET->isEnabled());
        dialog.cbxFSET->setCurrentIndex(dialog.cbxFSET->findText("DATA"));
        dialog.chkDeleted->setChecked(true);
        dialog.crSince.box->setChecked(true);
        dialog.crSince.date->setDate(QDate(2026, 1, 31));
        dialog.crSince.time->setTime(QTime(17, 5, 9));
        // Natural order adds no qualifier, which is why the line expected below has no /ORDER,
        // while the searches that leave the "any" button chosen end in /ORDER=ANY.
        dialog.radNatural->setChecked(true);
        // The middle state means the negative, not "undecided": it is sent as /NORESIDENT. A full
        // check mark asks for the positive form and an empty box adds nothing.
        dialog.chkResident->setCheckState(Qt::PartiallyChecked);
        EXPECT_EQ(dialog.chkResident->text(), "Not Resident");
        find(dialog, "payroll/*");
        EXPECT_TRUE(closedWithOk(dialog));
    });
    EXPECT_TRUE(m_boxes.records().empty());
    // The FSET request is missing here because the body already took it with commands(). The date
    // and time set above, 31 January 2026 and 17:05:09, are joined by a colon into one /SINCE
    // value.
    ASSERT_EQ(sent,
              std::vector<std::string>{"SHOW FILE \"payroll/*\" /FULL /XML /GROUP=USERS /SINCE=31-Jan-2026:17:05:09"
                                       " /VERSION=0 /VSET=PRIMARY1 /FSET=DATA /DELETED /NORESIDENT"});
    // The browser keeps only the part from /VERSION on; the name, the group and the date are not
    // in this string.
    EXPECT_EQ(browser->FileQualifiers, " /VERSION=0 /VSET=PRIMARY1 /FSET=DATA /DELETED /NORESIDENT");
    // A VSET search names no directory, yet the browser still works with PRIMARY.
    EXPECT_EQ(browser->CurrVSETDir, "PRIMARY");
    EXPECT_TRUE(browser->inFront(browser->lvGeneral));
    ASSERT_FALSE(shell.selected.empty());
    EXPECT_EQ(shell.selected.back(), "Arkelon Resources");
    EXPECT_EQ(main->FileSearch.FileName, "payroll/*");
    EXPECT_EQ(main->FileSearch.FSET, "DATA");

    // The default is changed so that "USERS" in the second dialog can only come from the stored
    // record. The value "none" also serves the third search, where it has to appear as "*".
    main->DefGroup = "none";
    search([&](TfrmFileWiz1& dialog) {
        EXPECT_FALSE(dialog.NewSearch);
        EXPECT_EQ(dialog.edtFileName->text(), "payroll/*");
        EXPECT_EQ(dialog.cbxGroup->currentText(), "USERS");
        EXPECT_TRUE(dialog.chkVSET->isChecked());
        EXPECT_FALSE(dialog.chkDir->isChecked());
        EXPECT_EQ(dialog.cbxVSET->currentText(), "PRIMARY1");
        // Reopening with a stored VSET asks for its FSET list without any user action. The stored
        // FSET is checked only after the reply, since the list has to be filled before DATA can be
        // selected.
        const std::vector<std::string> fsets = commands();
        ASSERT_EQ(fsets, std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
        answer(dialog, siteReply(fsets[0]));
        EXPECT_EQ(dialog.cbxFSET->currentText(), "DATA");
        EXPECT_TRUE(dialog.chkDeleted->isChecked());
        EXPECT_TRUE(dialog.crSince.box->isChecked());
        EXPECT_TRUE(dialog.crSince.date->isEnabled());
        EXPECT_EQ(dialog.crSince.date->date(), QDate(2026, 1, 31));
        EXPECT_EQ(dialog.crSince.time->time(), QTime(17, 5, 9));
        EXPECT_TRUE(dialog.radNatural->isChecked());
        dialog.btnCancel->click();
    });
    // Cancel must leave the stored criteria as they were, so that the next opening still shows the
    // last search that ran.
    EXPECT_EQ(main->FileSearch.FileName, "payroll/*");

    // A new search after a cleared record starts from the session's default group, or "*" without one.
    main->FileSearch = {};
    search([&](TfrmFileWiz1& dialog) {
        EXPECT_EQ(dialog.cbxGroup->currentText(), "*");
        dialog.btnCancel->click();
    });
}

TEST_F(FileSearch, AMaskWithoutOtherCriteriaAsksFirstAndCancelReturnsToTheName)
{
    std::vector<std::string> sent = search([&](TfrmFileWiz1& dialog) {
        dialog.cbxGroup->setCurrentText("*");
        // With Directory off and neither VSET, volume nor date chosen, the wildcard name stands
        // alone, and that is what brings up the question.
        dialog.chkDir->setChecked(false);
        // The answer is queued before the click because the message box opens and closes inside
        // it; the same order is needed wherever a box is expected.
        m_boxes.answer(ModalResult::Cancel);
        find(dialog, "payroll/*");
        ASSERT_EQ(m_boxes.records().size(), 1u);
        EXPECT_EQ(m_boxes.records()[0].text, s_longSearch);
        EXPECT_EQ(m_boxes.records()[0].defaultButton, ModalResult::Cancel);
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        // Qt reports focus only in an active window, which a test platform may not provide, so an
        // inactive window is accepted as well.
        EXPECT_TRUE(dialog.edtFileName->hasFocus() || !dialog.isActiveWindow());
        m_boxes.answer(ModalResult::Ok);
        // The name is still in the field after the refusal, so a second click is enough. Ok then
        // sends the search unchanged, without a /DIRECTORY.
        dialog.btnFind->click();
        EXPECT_TRUE(closedWithOk(dialog));
    });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "SHOW FILE \"payroll/*\" /FULL /XML /GROUP=* /VERSION=0 /ORDER=ANY");

    // A VSET, a volume or a date narrows the search enough.
    const std::vector<std::function<void(TfrmFileWiz1&)>> narrowing = {
        [](TfrmFileWiz1& d) {
            d.chkVSET->setChecked(true);
            d.cbxVSET->setCurrentIndex(0);
        },
        [](TfrmFileWiz1& d) {
            d.chkVolume->setChecked(true);
            d.edtVolume->setText("MIA*");
        },
        [](TfrmFileWiz1& d) {
            d.chkDir->setChecked(false);
            d.unused.box->setChecked(true);
        },
    };
    for (size_t index = 0; index < narrowing.size(); ++index) {
        // The box records pile up over the whole test, so each round compares with the count at
        // its own start instead of expecting none.
        const size_t boxesBefore = m_boxes.records().size();
        sent = search([&](TfrmFileWiz1& dialog) {
            narrowing[index](dialog);
            commands(); // the FSET list of a chosen VSET is not awaited
            find(dialog, "payroll/*");
            EXPECT_TRUE(closedWithOk(dialog)) << index;
        });
        EXPECT_EQ(m_boxes.records().size(), boxesBefore) << index;
        // Only the file search is left to count, because the body has already drained any FSET
        // request.
        EXPECT_EQ(sent.size(), 1u) << index;
    }
}

TEST_F(FileSearch, TheNameVersionVolumeLevelAndVSETChecks)
{
    search([&](TfrmFileWiz1& dialog) {
        struct Refused
        {
            std::function<void(TfrmFileWiz1&)> set;
            const char* name;
            const char* text;
            QWidget* focus;
        };
        // The entries share one open dialog, so each one first mends what the previous one broke.
        // The volume entry, for example, puts the version back from "1-" to 0; otherwise two
        // criteria would be wrong at once and the text shown would depend on the order of the
        // checks.
        const std::vector<Refused> refused = {
            {[](TfrmFileWiz1&) {}, "(case sensitive)", "You must provide some part of the file name.", nullptr},
            {[](TfrmFileWiz1& d) { d.edtVersion->setText("-32768"); }, "a", s_versionRange, dialog.edtVersion},
            {[](TfrmFileWiz1& d) { d.edtVersion->setText("1"); }, "a", s_versionRange, dialog.edtVersion},
            {[](TfrmFileWiz1& d) { d.edtVersion->setText("1-"); }, "a", s_versionRange, dialog.edtVersion},
            {[](TfrmFileWiz1& d) {
                 d.edtVersion->setText("0");
                 d.chkVolume->setChecked(true);
                 d.edtVolume->clear();
             },
             "a", "Please specify a volume ID or clear the Volume check box.", dialog.edtVolume},
            {[](TfrmFileWiz1& d) {
                 d.chkVolume->setChecked(false);
                 d.chkLevel->setChecked(true);
             },
             "a", "Please specify a level or clear the Level check box.", dialog.cbxLevel},
            {[](TfrmFileWiz1& d) {
                 d.chkLevel->setChecked(false);
                 d.chkVSET->setChecked(true);
                 // Index -1 clears the selection, which leaves the VSET box checked with nothing
                 // chosen.
                 d.cbxVSET->setCurrentIndex(-1);
             },
             "a", "Please specify a VSET or clear the VSET check box.", dialog.cbxVSET},
            {[](TfrmFileWiz1& d) { d.chkVSET->setChecked(false); }, "a\" /DELETED \"",
             "The File name may not contain a double quote (\").", dialog.edtFileName},
        };
        // The name is sent between double quotes, so a quote inside it would end the name early:
        // a" /DELETED " would turn its middle part into a qualifier. The last entry expects it to
        // be refused.
        for (const Refused& c : refused) {
            const size_t before = m_boxes.records().size();
            m_boxes.answer(ModalResult::Ok);
            c.set(dialog);
            find(dialog, c.name);
            ASSERT_EQ(m_boxes.records().size(), before + 1) << c.text;
            EXPECT_EQ(m_boxes.records().back().text, c.text);
            EXPECT_EQ(dialog.modalResult(), ModalResult::None) << c.text;
        }
        // This covers the whole table: none of the refused clicks sent anything.
        EXPECT_TRUE(commands().empty());
        dialog.btnCancel->click();
    });
    EXPECT_TRUE(main->FileSearch.FileName.empty());

    struct Passed
    {
        const char* version;
        bool volume;
        const char* typedVolume;
        const char* name;
        const char* qualifiers;
        // The volume id as it stands in the field after Find, which may differ from what was
        // typed.
        const char* shownVolume;
    };
    // An empty version is sent as 0. A plain volume id gets a side added, so OEB001 becomes
    // OEB001:A, while OEB* and OEB001:B stay as typed. With a volume and a wildcard name such as
    // "a*", version 0 is not sent at all. The rows without a volume come first because every
    // search starts from the stored one: a volume search leaves Directory off, and a later row
    // would then lack /DIRECTORY=PRIMARY.
    const std::vector<Passed> passed = {
        {"*", false, "", "a", " /VERSION=* /DIRECTORY=PRIMARY /ORDER=ANY", ""},
        {"0", false, "", "a", " /VERSION=0 /DIRECTORY=PRIMARY /ORDER=ANY", ""},
        {"", false, "", "a", " /VERSION=0 /DIRECTORY=PRIMARY /ORDER=ANY", ""},
        {"-3", true, "OEB001", "Notes & <drafts>.txt", " /VERSION=-3 /VOLUME=\"OEB001:A\" /ORDER=ANY", "OEB001:A"},
        {"0", true, "OEB*", "a", " /VERSION=0 /VOLUME=\"OEB*\" /ORDER=ANY", "OEB*"},
        {"0", true, "OEB001:B", "a", " /VERSION=0 /VOLUME=\"OEB001:B\" /ORDER=ANY", "OEB001:B"},
        {"0", true, "OEB001", "a*", " /VOLUME=\"OEB001:A\" /ORDER=ANY", "OEB001:A"},
    };
    for (const Passed& c : passed) {
        const std::vector<std::string> sent = search([&](TfrmFileWiz1& dialog) {
            dialog.edtVersion->setText(c.version);
            // Checking Volume clears Directory, which is why the volume rows expect no /DIRECTORY.
            dialog.chkVolume->setChecked(c.volume);
            dialog.edtVolume->setText(c.typedVolume);
            find(dialog, c.name);
            EXPECT_TRUE(closedWithOk(dialog)) << c.qualifiers;
            EXPECT_EQ(dialog.edtVolume->text(), c.shownVolume);
        });
        ASSERT_EQ(sent.size(), 1u) << c.qualifiers;
        // The browser's volume search adds " /EXT".
        EXPECT_EQ(sent[0], "SHOW FILE \"" + std::string(c.name) + "\" /FULL /XML /GROUP=*" + c.qualifiers +
                               (c.volume ? " /EXT" : ""));
        // The record takes the completed id, so the next opening shows OEB001:A even if only
        // OEB001 was typed.
        EXPECT_EQ(main->FileSearch.Volume, c.shownVolume);
    }
}

TEST_F(FileSearch, TheDirectoryChoicesAndTheReleaseGates)
{
    std::vector<std::string> sent = search([&](TfrmFileWiz1& dialog) {
        // Button 1 is Backup. The choices swap over: the backup one is switched off and the
        // primary one, disabled until now, becomes available for the next step.
        dialog.rgDir.items->button(1)->click();
        EXPECT_FALSE(dialog.rgBackup.box->isEnabled());
        EXPECT_TRUE(dialog.rgPrimary.box->isEnabled());
        // NotIn is sent as /NOPRIMARY_EXISTS and AlsoIn as /ARCHIVE_EXISTS.
        dialog.rgPrimary.setItemIndex(FileSearchChoice::NotIn);
        dialog.rgArchive.setItemIndex(FileSearchChoice::AlsoIn);
        dialog.chkBkAttr->setCheckState(Qt::Checked);
        find(dialog, "payroll/2026/jan.dat");
    });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "SHOW FILE \"payroll/2026/jan.dat\" /FULL /XML /GROUP=* /VERSION=0 /DIRECTORY=BACKUP "
                       "/NOPRIMARY_EXISTS /ARCHIVE_EXISTS /BKP_ATTR /ORDER=ANY");
    EXPECT_EQ(browser->CurrVSETDir, "BACKUP");
    EXPECT_EQ(main->FileSearch.Directory, "BACKUP");
    EXPECT_EQ(main->FileSearch.PrimaryChoice, FileSearchChoice::NotIn);

    // Before 5.4 the choices are out of sight and send nothing, before 5.6 the three-state boxes.
    for (const char* release : {"5.3", "5.5"}) {
        // The release is changed before the dialog opens. Directory BACKUP is not chosen again; it
        // carries over from the search above and must be sent under both releases.
        main->QNVer.Release = release;
        sent = search([&](TfrmFileWiz1& dialog) {
            EXPECT_EQ(dialog.rgPrimary.box->isVisible(), std::string(release) == "5.5");
            EXPECT_FALSE(dialog.chkBuffered->isVisible());
            // Set although the box is out of sight. Neither this nor the backup attribute stored
            // by the first search may appear in the line.
            dialog.chkResident->setCheckState(Qt::Checked);
            // Set while out of sight (before 5.4), the choices still send nothing.
            dialog.rgPrimary.setItemIndex(FileSearchChoice::NotIn);
            dialog.rgArchive.setItemIndex(FileSearchChoice::AlsoIn);
            if (std::string(release) == "5.3") {
                EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-search-5.3").isEmpty());
            }
            find(dialog, "payroll/2026/jan.dat");
        });
        ASSERT_EQ(sent.size(), 1u) << release;
        // Only 5.5 sends the two copy choices; for 5.3 the expected part stays empty although both
        // were set to the same values.
        const std::string expected = std::string(release) == "5.5" ? " /NOPRIMARY_EXISTS /ARCHIVE_EXISTS" : "";
        EXPECT_EQ(sent[0], "SHOW FILE \"payroll/2026/jan.dat\" /FULL /XML /GROUP=* /VERSION=0 /DIRECTORY=BACKUP" +
                               expected + " /ORDER=ANY")
            << release;
    }
}

// Here the search does not come back through search(). The browser opens its In Progress dialog,
// whose watcher takes the command, notes it in `listed` and replies with the site's answer, so the
// tests read `listed` and expect search() to return nothing.
class OlderFileSearch : public FileSearch
{
protected:
    // Set in the constructor because GoogleTest runs it before SetUp(), so the base fixture
    // already finds the older configuration when it builds the forms.
    OlderFileSearch() { m_configuration = Configuration::Older; }

    //! The browser lists what a search finds in the older build's In Progress dialog: its lines, answered by the
    //! site, are kept in `listed`.
    void SetUp() override
    {
        FileSearch::SetUp();
        legacy::installOlderListings();
        m_inProgress.whenShown<legacy::TfrmFileWait>([this](legacy::TfrmFileWait& dialog) {
            // Taking the lines here removes them from the shell, so the fixture's own answering
            // finds nothing left to reply to.
            const std::vector<std::string> lines = commands();
            listed.insert(listed.end(), lines.begin(), lines.end());
            // A dialog that sent nothing gets no reply; back() on an empty vector would be
            // undefined. The reply carries the dialog's Tag as its request number.
            if (!lines.empty())
                shell.receive(netId, commandReply(uint16_t(dialog.Tag), siteReply(lines.back())));
        });
    }

    void TearDown() override
    {
        // The watcher's callback uses this fixture and the shell, so it is cancelled before either
        // is taken down.
        m_inProgress.cancel();
        setOlderListingRunner({});
        FileSearch::TearDown();
    }

    std::vector<std::string> listed;
    hgtesting::FormWatch m_inProgress;
};

// The older build: no locked search, copy choices or three-state boxes, the directory from a list, and the brief
// plain listing.
TEST_F(OlderFileSearch, TheDirectoryComesFromAListAndTheListingIsBrief)
{
    ASSERT_TRUE(main->OlderBuild());
    std::vector<std::string> sent = search([&](TfrmFileWiz1& dialog) {
        // isVisibleTo() tells whether a control would show within the dialog, whatever the state
        // of the dialog window itself. The casts give the mixed control types one common pointer
        // type for the list.
        for (QWidget* hidden : {static_cast<QWidget*>(dialog.chkLocked), static_cast<QWidget*>(dialog.rgDir.box),
                                static_cast<QWidget*>(dialog.rgPrimary.box), static_cast<QWidget*>(dialog.chkBuffered),
                                static_cast<QWidget*>(dialog.chkResident), static_cast<QWidget*>(dialog.chkBkAttr)})
            EXPECT_FALSE(hidden->isVisibleTo(&dialog)) << hidden->objectName().toStdString();
        ASSERT_TRUE(dialog.cbxDir->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.cbxDir->itemText(2), "Archive");
        // Index 1 is Backup. Switching Directory off and on again must keep this selection, as
        // /DIRECTORY=BACKUP in the final command shows.
        dialog.cbxDir->setCurrentIndex(1);
        dialog.chkDir->setChecked(false);
        EXPECT_FALSE(dialog.cbxDir->isEnabled());
        dialog.chkDir->setChecked(true);
        EXPECT_TRUE(dialog.cbxDir->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-search-older").isEmpty());
        find(dialog, "payroll/2026/jan.dat");
    });
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], "SHOW FILE \"payroll/2026/jan.dat\" /BRIEF /GROUP=* /VERSION=0 /DIRECTORY=BACKUP /ORDER=ANY");
    EXPECT_EQ(browser->title(), "  Files");
    EXPECT_EQ(main->FileSearch.Directory, "BACKUP");

    // The second search shows the directory chosen.
    search([&](TfrmFileWiz1& dialog) {
        EXPECT_EQ(dialog.cbxDir->currentText(), "Backup");
        dialog.btnCancel->click();
    });
}

TEST_F(FileSearch, TheRulesBetweenTheControls)
{
    // All steps run on one dialog and build on each other: the boxes left checked by one block are
    // what the later blocks, above all the unlocking at the end, count on.
    search([&](TfrmFileWiz1& dialog) {
        // Find only for a name that does not begin with a blank.
        dialog.edtFileName->clear();
        EXPECT_FALSE(dialog.btnFind->isEnabled());
        dialog.edtFileName->setText(" a");
        EXPECT_FALSE(dialog.btnFind->isEnabled());
        dialog.edtFileName->setText("a");
        EXPECT_TRUE(dialog.btnFind->isEnabled());

        // Directory, VSET, Volume and Level.
        dialog.chkLevel->setChecked(true);
        EXPECT_FALSE(dialog.chkDir->isChecked());
        EXPECT_TRUE(dialog.cbxLevel->isEnabled());
        dialog.chkVolume->setChecked(true);
        EXPECT_TRUE(dialog.edtVolume->isEnabled());
        dialog.chkVSET->setChecked(true);
        EXPECT_FALSE(dialog.chkVolume->isChecked());
        EXPECT_FALSE(dialog.edtVolume->isEnabled());
        EXPECT_TRUE(dialog.cbxVSET->isEnabled());
        EXPECT_TRUE(dialog.chkLevel->isChecked());
        dialog.chkDir->setChecked(true);
        EXPECT_FALSE(dialog.chkVSET->isChecked());
        EXPECT_FALSE(dialog.cbxVSET->isEnabled());
        EXPECT_FALSE(dialog.cbxFSET->isEnabled());
        EXPECT_FALSE(dialog.chkLevel->isChecked());
        EXPECT_FALSE(dialog.cbxLevel->isEnabled());
        EXPECT_TRUE(dialog.rgDir.box->isEnabled());
        // Volume stays checked from here on. That keeps its field enabled for the typing test and
        // gives the unlocking something to restore.
        dialog.chkVolume->setChecked(true);
        EXPECT_FALSE(dialog.chkDir->isChecked());
        EXPECT_FALSE(dialog.rgDir.box->isEnabled());
        EXPECT_FALSE(dialog.rgBackup.box->isEnabled());

        // The date boxes and their pickers.
        dialog.crBefore.box->setChecked(true);
        EXPECT_TRUE(dialog.crBefore.date->isEnabled());
        EXPECT_TRUE(dialog.crBefore.time->isEnabled());
        EXPECT_FALSE(dialog.crSince.date->isEnabled());

        // The three states and their labels.
        const std::vector<std::tuple<QCheckBox*, QString, QString>> triStates = {
            {dialog.chkBuffered, "Buffered", "Not Buffered"},
            {dialog.chkResident, "Resident", "Not Resident"},
            {dialog.chkBkAttr, "Set for backup", "Not set for backup"},
        };
        for (const auto& [box, label, notLabel] : triStates) {
            // The negative state is set first, so that the plain label afterwards proves a change
            // back and not just the initial text.
            box->setCheckState(Qt::PartiallyChecked);
            EXPECT_EQ(box->text(), notLabel);
            box->setCheckState(Qt::Checked);
            EXPECT_EQ(box->text(), label);
        }

        // The key filters drop what their boxes do not take; the volume id is upper case.
        dialog.edtVersion->clear();
        dialog.edtVersion->setFocus();
        QTest::keyClicks(dialog.edtVersion, "-1a /*");
        EXPECT_EQ(dialog.edtVersion->text(), "-1*");
        dialog.edtVolume->clear();
        // The blank, the slash and the quote are dropped and the letters are raised, so the typed
        // text ends as OEB001:A.
        QTest::keyClicks(dialog.edtVolume, "oeb 0/01:a\"");
        EXPECT_EQ(dialog.edtVolume->text(), "OEB001:A");

        // Locked: the name becomes the file id and the other criteria wait.
        dialog.chkLocked->setChecked(true);
        EXPECT_EQ(dialog.lblFileName->text(), "File ID:");
        // The volume field and the "before" date were enabled just before, so finding them
        // disabled shows the effect of the lock and not of their own boxes.
        for (QWidget* control :
             std::initializer_list<QWidget*>{dialog.cbxGroup, dialog.edtVersion, dialog.chkVolume, dialog.edtVolume,
                                             dialog.chkDir, dialog.radAny, dialog.crBefore.date, dialog.chkBuffered})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(dialog.edtFileName->isEnabled());
        EXPECT_TRUE(dialog.chkLocked->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-search-locked").isEmpty());
        // Unlocking must not simply enable everything: each field goes back to what its own box
        // says, so the volume field returns and the VSET list stays off.
        dialog.chkLocked->setChecked(false);
        EXPECT_EQ(dialog.lblFileName->text(), "File name:");
        EXPECT_TRUE(dialog.cbxGroup->isEnabled());
        EXPECT_TRUE(dialog.edtVolume->isEnabled()); // Volume is checked
        EXPECT_FALSE(dialog.cbxVSET->isEnabled());  // VSET is not
        EXPECT_FALSE(dialog.rgDir.box->isEnabled());
        EXPECT_TRUE(dialog.crBefore.date->isEnabled());
        EXPECT_FALSE(dialog.crSince.date->isEnabled());
        dialog.btnCancel->click();
    });
}

TEST_F(FileSearch, ALockedSearchFillsTheBrowsersListAndLeavesTheCriteria)
{
    // A copy, so that the record can be compared after the search has ended.
    const TRecFileSearch before = main->FileSearch;
    search([&](TfrmFileWiz1& dialog) {
        dialog.chkLocked->setChecked(true);
        m_boxes.answer(ModalResult::Ok);
        // "abc" is neither of the form x.y nor a wildcard, so it is refused before anything is
        // sent and the dialog stays open for the next name.
        find(dialog, "abc");
        ASSERT_EQ(m_boxes.records().size(), 1u);
        EXPECT_EQ(m_boxes.records()[0].text,
                  "To search for locked files you must enter a File ID (x.y) and/or the wildcard character (*).");
        EXPECT_TRUE(commands().empty());
        find(dialog, "40.1");
        const std::vector<std::string> sent = commands();
        ASSERT_EQ(sent, std::vector<std::string>{"SHOW LOCKS 40.1 /XML"});
        // While the reply is awaited neither Find nor Cancel can be used, so no second request can
        // start and the dialog stays to receive the answer.
        EXPECT_FALSE(dialog.btnFind->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(browser->title(), "  Locked Files");
        EXPECT_EQ(browser->statusText(), " Getting lock information...");
        EXPECT_EQ(editState(), "DDDDDD");
        answer(dialog, siteReply(sent[0]));
        // The dialog closes with Cancel although the search succeeded. The result is already in
        // the browser, and Ok would mean a file search to run and criteria to store.
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    });
    EXPECT_EQ(browser->ListKind, 19);
    ASSERT_EQ(browser->lvGeneral->columnCount(), 4);
    const QStringList columns = {"File Name", "FID", "Group", "Locked By"};
    const int widths[] = {222, 100, 80, 110};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(browser->lvGeneral->column(column).caption, columns[column]);
        EXPECT_EQ(browser->lvGeneral->column(column).width, widths[column]);
    }
    ASSERT_EQ(browser->lvGeneral->count(), 1);
    const ui::TListItem* row = browser->lvGeneral->item(0);
    EXPECT_EQ(row->Caption(), "DB1.T.0001.0001");
    // The caption fills the first column and the sub-items the other three: file id, group and
    // holder.
    EXPECT_EQ(row->SubItems(), (QStringList{"40.1", "SQLDATA", "SQLBK"}));
    EXPECT_EQ(row->ImageIndex(), 16);
    EXPECT_EQ(browser->statusText(), " 1 locked file found");
    EXPECT_TRUE(browser->inFront(browser->lvGeneral));
    EXPECT_EQ(editState(), "DDDDEE");
    EXPECT_EQ(main->FileSearch.FileName, before.FileName);
    EXPECT_TRUE(main->FileSearch.FileName.empty());
    EXPECT_TRUE(commands().empty()); // no file list follows

    // No lock found.
    search([&](TfrmFileWiz1& dialog) {
        dialog.chkLocked->setChecked(true);
        find(dialog, "99.*");
        // at() throws if no command was sent, where an index on the empty vector would be
        // undefined.
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    });
    // The wording follows the count: "file" for one, "files" for none.
    EXPECT_EQ(browser->statusText(), " 0 locked files found");
}

TEST_F(FileSearch, RepliesThatAreNoDocumentShowTheReadersTextAndKeepTheLists)
{
    search([&](TfrmFileWiz1& dialog) {
        dialog.chkLocked->setChecked(true);
        find(dialog, "*");
        // Takes the lock request off the shell, so that the broken reply below is the only answer
        // it gets.
        commands();
        m_boxes.answer(ModalResult::Ok);
        // The text breaks off with LOCKINFO and QNXML still open, so it cannot be read as a
        // document. The dialog closes all the same, and no row is added for the file named in it.
        answer(dialog, "<QNXML><LOCKINFO><FILE>x</FILE>");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    });
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.endsWith(" (X234)")) << m_boxes.records()[0].text.toStdString();
    EXPECT_EQ(browser->lvGeneral->count(), 0);

    search([&](TfrmFileWiz1& dialog) {
        dialog.chkVSET->setChecked(true);
        dialog.cbxVSET->setCurrentIndex(0);
        dialog.cbxVSETChange();
        commands();
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, "<QNXML><FSETINFO><FSET>x</FSET>");
        EXPECT_EQ(dialog.cbxFSET->count(), 1); // the empty entry only
        // With nothing but the blank entry there is nothing to choose, so the list stays disabled.
        EXPECT_FALSE(dialog.cbxFSET->isEnabled());
        // A reply that cannot be read still ends the request; otherwise the dialog would go on
        // waiting for an answer that has already come.
        EXPECT_FALSE(dialog.requestOutstanding());
        dialog.btnCancel->click();
    });
    ASSERT_EQ(m_boxes.records().size(), 2u);
    // The suffix differs from the (X234) of the lock list, so the two readers can be told apart by
    // their messages.
    EXPECT_TRUE(m_boxes.records()[1].text.endsWith(" (X104)")) << m_boxes.records()[1].text.toStdString();
}

TEST_F(FileSearch, TheCommandWaitsForARunningRequestAndAsksForItsPrivileges)
{
    // The hourglass cursor is how the command recognises a running request. It is called directly
    // here because search() would fail when no dialog appears.
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    fileSearchCommand(*main); // nothing opens while a request runs
    // The screen object is shared by the whole process, so a cursor left as an hourglass would
    // block the next call and the tests after it.
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    EXPECT_TRUE(m_boxes.records().empty());

    // SHOW alone meets the first half of the condition, "SHOW or FILE", but SETGROUP is missing,
    // so the command shows the required privileges in a box.
    main->Privs = Priv::SHOW;
    m_boxes.answer(ModalResult::Ok);
    fileSearchCommand(*main);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.contains("( SHOW or FILE ) and SETGROUP"));
}

} // namespace
