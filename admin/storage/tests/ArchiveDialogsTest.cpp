// Archive and Backup from the main menu on the fake shell, their lists answered by the sample site: the lines in
// a task window and handed to the schedule dialog (archive after its verb, backup with the blank before the
// name), the copy-to choices preselected from the chosen VSET's properties, the warning of a site without copy
// VSETs, the version checks; and the segment mode's script, two lines per file of each segment, with a catalogue
// name that would change a line stopping the run.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/QNTask.h"
#include "admin/frame/ScriptFiles.h"
#include "admin/storage/Archive.h"
#include "admin/storage/FileBkUp.h"
#include "admin/storage/Schedule.h"

#include "ui/testing/Screenshot.h"

#include "FileOperationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

using ArchiveDialogs = FileOperations;

// The same choices are checked in both forms the dialog gives them. The schedule dialog gets the
// verb and the rest as a pair, while the task gets them joined by one blank with /REPORT added, so
// an option added to one form only fails here.
TEST_F(ArchiveDialogs, ArchiveOfAMaskWithItsGroupRunsNowOrIsHandedOverAfterTheVerb)
{
    run<TfrmArchive>(CommandDialog::Archive, [&](TfrmArchive& dialog) {
        EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW VSET * /XML"});
        EXPECT_EQ(comboItems(*dialog.cbxVSET), (QStringList{"*", "PRIMARY1"}));
        EXPECT_EQ(dialog.cbxVSET->currentText(), "*");
        // One reply feeds both boxes: PRIMARY1 is offered only as a source and ARCHIVE1 only as a
        // target.
        EXPECT_EQ(comboItems(*dialog.cbxToVSET), QStringList{"ARCHIVE1"});
        // No target is chosen yet, which is why the lines below carry /TO_FSET=* but no /TO_VSET.
        EXPECT_EQ(dialog.cbxToVSET->currentIndex(), -1);
        EXPECT_EQ(dialog.cbxToFSET->currentText(), "*");
        EXPECT_EQ(dialog.cbxGroup->currentText(), "*");
        EXPECT_TRUE(dialog.lblLclStatus->text().isEmpty());
        EXPECT_FALSE(dialog.btnOK->isEnabled()) << "until a change";
        dialog.edtFileName->setText("a*");
        dialog.chkGroup->setChecked(true);
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "archive-file").isEmpty());
        // Cancelled in the schedule dialog: the dialog stays, its buttons enabled again.
        EXPECT_EQ(handedOver(dialog), (std::pair<QString, QString>{"ARCHIVE", "\"a*\" /GROUP=* /TO_FSET=*"}));
        // Handing over must not close the dialog, since the click below still needs it open to run
        // the same choices now.
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        dialog.btnOK->click();
    });
    EXPECT_EQ(taskLine(), "ARCHIVE \"a*\" /GROUP=* /TO_FSET=* /REPORT");
}

// The dialog can only be inspected while it is open, so the callback copies what it sees into
// locals that are compared after the click. Their starting values match none of the expectations,
// so a dialog that never opens fails the test too.
TEST_F(ArchiveDialogs, TheSegmentItemsOpenTheirDialogInTheSegmentLayoutForTheSegmentChain)
{
    struct Case
    {
        const char* item;
        const char* caption;
        int chainKind; // what the segment file chain reports the listing's end to
    };
    for (const Case& c : {Case{"miArchiveSeg", "Archive", 3}, Case{"miBackupSeg", "Backup", 4}}) {
        SCOPED_TRACE(c.item);
        QString caption;
        QString fileName;
        bool segmentMode = false;
        // Set up before the click that opens the dialog. TfrmArchive serves for both items because
        // the backup dialog is also a TfrmArchive.
        whileShown<TfrmArchive>([&](TfrmArchive& dialog) {
            caption = dialog.windowTitle();
            fileName = dialog.edtFileName->text();
            // isHidden() tells whether the group itself was hidden; isVisible() would also be
            // false merely because a parent is not on screen.
            segmentMode = dialog.Mode == TfrmArchive::kSegmentMode && dialog.grpSelectBy->isHidden();
        });
        browser->menuItemClick(QString::fromLatin1(c.item));
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(fileName, "All files in selected segments");
        EXPECT_TRUE(segmentMode);
        EXPECT_EQ(browser->RClickKind, c.chainKind);
    }
}

// Backup takes the same input as the archive test above but differs in two ways. The copy-to FSET
// box is disabled and sends no /TO_FSET, and the blank before the name belongs to the handed-over
// rest instead of being added at the join. The task's line still has exactly one blank there.
TEST_F(ArchiveDialogs, BackupInTheSameStateSendsNoCopyToFSETAndKeepsTheBlankBeforeTheName)
{
    run<TfrmFileBkUp>(CommandDialog::FileBkUp, [&](TfrmFileBkUp& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Backup");
        EXPECT_EQ(dialog.btnOK->text(), "Backup");
        EXPECT_FALSE(dialog.chkRecord->isVisible());
        answerAll(dialog);
        EXPECT_EQ(comboItems(*dialog.cbxToVSET), QStringList{"BACKUP1"});
        EXPECT_FALSE(dialog.cbxToFSET->isEnabled());
        dialog.edtFileName->setText("a*");
        dialog.chkGroup->setChecked(true);
        // Unchecked although it is invisible, to show that its state is ignored: the backup line
        // has no /NORECORD, which the archive line in the next test does get.
        dialog.chkRecord->setChecked(false); // the archive flag is no backup choice
        EXPECT_EQ(handedOver(dialog), (std::pair<QString, QString>{"CREATE BACKUP", " \"a*\" /GROUP=*"}));
        dialog.btnOK->click();
    });
    EXPECT_EQ(taskLine(), "CREATE BACKUP \"a*\" /GROUP=* /REPORT");
}

// Only the source VSET is chosen by hand. Its properties name a copy VSET and FSET for each kind
// of dialog, so the same PRIMARY1 leads to ARCHIVE1 and ARFS for archive but to BACKUP1 and BKFS
// for backup. The remaining options are then set to fix their order in the line.
TEST_F(ArchiveDialogs, ChoosingAPrimaryVSETPreselectsItsCopyVSETAndFSET)
{
    struct Case
    {
        CommandDialog kind;
        const char* copyVSET;
        const char* copyFSET;
        const char* line;
    };
    for (const Case& c :
         {Case{CommandDialog::Archive, "ARCHIVE1", "ARFS",
               "ARCHIVE \"x\" /VSET=PRIMARY1 /FSET=DATA /VERSION=-3 /TO_FSET=ARFS /TO_VSET=ARCHIVE1 /NORECORD "
               "/NOINCREMENTAL /WAIT /REPORT"},
          Case{CommandDialog::FileBkUp, "BACKUP1", "BKFS",
               "CREATE BACKUP \"x\" /VSET=PRIMARY1 /FSET=DATA /VERSION=-3 /TO_FSET=BKFS /TO_VSET=BACKUP1 "
               "/NOINCREMENTAL /WAIT /REPORT"}}) {
        // Cleared so that the task of the previous case cannot pass for this one's.
        main->LastTask = nullptr;
        // Takes the base type, so one body drives both dialogs; only the run call below has to
        // name the concrete type.
        const auto body = [&](TfrmArchive& dialog) {
            answerAll(dialog);
            choose(*dialog.cbxVSET, "PRIMARY1");
            // The choice sets off three requests: the VSET's properties, its own FSETs, and the
            // FSETs of the copy VSET. The last can only be asked once the properties have named
            // that VSET.
            EXPECT_EQ(answerAll(dialog),
                      (std::vector<std::string>{"SHOW VSET PRIMARY1 /FULL /XML", "SHOW FSET * /VSET=PRIMARY1 /XML",
                                                "SHOW FSET * /VSET=" + std::string(c.copyVSET) + " /XML"}));
            EXPECT_EQ(dialog.cbxToVSET->currentText(), c.copyVSET);
            EXPECT_EQ(dialog.cbxToFSET->currentText(), c.copyFSET);
            EXPECT_EQ(dialog.cbxFSET->itemText(0), "*");
            EXPECT_TRUE(dialog.lblLclStatus->text().isEmpty());
            // The cursor must be back to normal once the last of the chained replies is in.
            EXPECT_EQ(cursor(), ui::Cursor::Default);
            dialog.edtFileName->setText("x");
            dialog.chkVSET->setChecked(true);
            // DATA can be chosen only now, because the FSET list is filled by the replies answered
            // above and starts with "*".
            choose(*dialog.cbxFSET, "DATA");
            dialog.chkVersion->setChecked(true);
            dialog.edtVersion->setText("-3");
            dialog.chkRecord->setChecked(false);
            dialog.chkIncremental->setChecked(false);
            dialog.chkWait->setChecked(true);
            dialog.btnOK->click();
        };
        if (c.kind == CommandDialog::Archive)
            run<TfrmArchive>(c.kind, body);
        else
            run<TfrmFileBkUp>(c.kind, [&](TfrmFileBkUp& dialog) { body(dialog); });
        EXPECT_EQ(taskLine(), c.line);
    }
}

// The first half answers with a single primary VSET, so the target list has nothing to offer and
// the warning appears. The second half tries names and versions that must be refused without
// closing the dialog, then one that passes.
TEST_F(ArchiveDialogs, ASiteWithoutCopyVSETsIsWarnedAndBadInputIsRefused)
{
    run<TfrmArchive>(CommandDialog::Archive, [&](TfrmArchive& dialog) {
        // The box opens inside the call that delivers the reply, so its answer has to be given
        // beforehand.
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, recordDocument("VSETINFO", {{"VSET", "P9"}, {"DIRECTORY", "PRIMARY"}}));
        EXPECT_TRUE(m_boxes.texts().back().startsWith("There are currently no VSETs assigned to the Archive"));
        EXPECT_EQ(comboItems(*dialog.cbxVSET), (QStringList{"*", "P9"}));
        dialog.chkWait->setChecked(true); // enables the action
        struct Case
        {
            const char* name;
            const char* version;
            const char* box;
        };
        // The hint text "(case sensitive)" and a name of blanks both count as no name. For
        // versions, -32768 is one past the lower end, 1 is above the upper end 0, and "1-" is no
        // number. The last name would close its own quotes, giving "f" /DELETE" in the line, so
        // that /DELETE would be read as an option.
        for (const Case& c : {Case{"(case sensitive)", "*", "You must enter a file name or mask."},
                              Case{"  ", "*", "You must enter a file name or mask."},
                              Case{"f", "-32768", "Valid version range is from 0 to -32767; please re-enter."},
                              Case{"f", "1", "Valid version range is from 0 to -32767; please re-enter."},
                              Case{"f", "1-", "Valid version range is from 0 to -32767; please re-enter."},
                              Case{"f\" /DELETE", "*", "double quote"}}) {
            dialog.edtFileName->setText(c.name);
            dialog.edtVersion->setText(c.version);
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            EXPECT_TRUE(m_boxes.texts().back().contains(c.box)) << c.name << " " << c.version;
            // A refusal leaves the dialog open with its action enabled, which the next case needs
            // in order to click again.
            EXPECT_EQ(dialog.modalResult(), ModalResult::None);
            EXPECT_TRUE(dialog.btnOK->isEnabled());
        }
        dialog.edtFileName->setText("f");
        // An empty version is not an error: it is turned into "*", and the line then carries no
        // /VERSION at all.
        dialog.edtVersion->clear();
        dialog.btnOK->click();
        EXPECT_EQ(dialog.edtVersion->text(), "*");
    });
    EXPECT_EQ(taskLine(), "ARCHIVE \"f\" /TO_FSET=* /WAIT /REPORT");
}

class OlderArchiveDialogs : public ArchiveDialogs
{
protected:
    // Set in the constructor because GoogleTest calls SetUp only afterwards, so the configuration
    // is already chosen when the fixture is built up.
    OlderArchiveDialogs() { m_configuration = Configuration::Older; }
};

// The older build reads plain VSET and FSET listings, shows no progress and names the backup action "Create".
TEST_F(OlderArchiveDialogs, TheListsAreReadFromThePlainListings)
{
    ASSERT_TRUE(main->OlderBuild());
    run<TfrmFileBkUp>(CommandDialog::FileBkUp, [&](TfrmFileBkUp& dialog) {
        EXPECT_EQ(dialog.btnOK->text(), "Create");
        EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW VSET *"});
        EXPECT_EQ(comboItems(*dialog.cbxVSET), (QStringList{"*", "PRIMARY1"}));
        EXPECT_EQ(comboItems(*dialog.cbxToVSET), QStringList{"BACKUP1"});
        choose(*dialog.cbxVSET, "PRIMARY1");
        // The same three requests as in the newer build, without /XML; the preselected copy VSET
        // and FSET must come out the same from the plain text.
        EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW VSET PRIMARY1 /FULL", "SHOW FSET * /VSET=PRIMARY1",
                                                               "SHOW FSET * /VSET=BACKUP1"}));
        EXPECT_EQ(dialog.cbxToVSET->currentText(), "BACKUP1");
        EXPECT_EQ(dialog.cbxToFSET->currentText(), "BKFS");
        EXPECT_TRUE(comboItems(*dialog.cbxFSET).contains("DATA"));
        EXPECT_TRUE(dialog.lblLclStatus->text().isEmpty());
    });
}

// Sends the script to a temporary folder and selects two segments in the browser. The tests play
// the browser's part: they take the listing command the dialog causes and then report the
// listing's end themselves.
class SegmentScript : public ArchiveDialogs
{
protected:
    void SetUp() override
    {
        ArchiveDialogs::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // AdminPrefs is shared by all tests in the program, so the folder is kept here and put
        // back in TearDown.
        m_savedFolder = AdminPrefs.ScriptDir;
        AdminPrefs.ScriptDir = m_folder.path().toStdString();
        browser->lvSegments->clear();
        for (const char* segment : {"DB1.T.0001.0001", "DB1.T.0001.0002"})
            browser->lvSegments->add(segment)->setSelected(true);
    }

    void TearDown() override
    {
        AdminPrefs.ScriptDir = m_savedFolder;
        ArchiveDialogs::TearDown();
    }

    //! The browser's listing of one segment's files ends: its files in the general list, the script told.
    void segmentListed(const std::vector<std::pair<QString, QString>>& files)
    {
        // The general list holds one segment's files at a time; without clearing it, the first
        // segment's files would be scripted again with the second's.
        browser->lvGeneral->clear();
        for (const auto& [file, group] : files)
            browser->lvGeneral->add(file)->addSubItem(group);
        // The callback is set only while a run is waiting for a listing. A failed assertion leaves
        // this helper but not the test that called it.
        ASSERT_TRUE(browser->SegmentScriptDone);
        browser->SegmentScriptDone(3);
    }

    std::vector<std::string> script() const
    {
        // If no script can be read, an empty list is returned, so the caller's comparison fails
        // with a readable difference.
        return readScriptLines(m_folder.filePath("segbkup.scr").toStdString()).value_or(std::vector<std::string>{});
    }

    QTemporaryDir m_folder;
    std::string m_savedFolder;
};

// Two segments of two files at two lines each make eight lines. The callback is registered first
// and runs when openDialog shows the dialog further down; the script is read after that.
TEST_F(SegmentScript, TwoSegmentsOfTwoFilesGiveEightLinesEachFileMarkedBeforeItIsCopied)
{
    whileShown<TfrmArchive>([&](TfrmArchive& dialog) {
        answerAll(dialog);
        EXPECT_FALSE(dialog.grpSelectBy->isVisible());
        EXPECT_FALSE(dialog.btnSchedule->isVisible());
        EXPECT_TRUE(dialog.edtFileName->isReadOnly());
        EXPECT_EQ(dialog.edtFileName->text(), "All files in selected segments");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "archive-segments").isEmpty());
        choose(*dialog.cbxToVSET, "ARCHIVE1");
        answerAll(dialog);
        dialog.chkWait->setChecked(true);
        dialog.btnOK->click();
        commands(); // the browser's listing of the first segment
        segmentListed({{"seg1a.dat", "DBGRP"}, {"seg1b.dat", "DBGRP"}});
        // The selection serves as the list of work left: a finished segment is deselected, so one
        // of the two remains.
        EXPECT_EQ(browser->lvSegments->selCount(), 1);
        commands();
        // Needed before the second listing ends, because with no segment left the run finishes
        // inside that call and shows its closing box.
        m_boxes.answer(ModalResult::Ok);
        segmentListed({{"seg2a.dat", "DBGRP"}, {"seg2b.dat", "G2"}});
        EXPECT_EQ(browser->statusText(), "Script ready");
        EXPECT_TRUE(m_boxes.texts().back().startsWith("A script for the segment file archive operation"));
        EXPECT_NE(main->LastScrPlayer, nullptr);
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    openDialog<TfrmArchive>(*main, browser, [](TfrmArchive& dialog) { dialog.segmentLayout(); });
    // Builds the two lines expected for one file, the marking before the copy. For seg2b.dat in G2
    // they are SET FILE "seg2b.dat" with /GROUP=G2, then ARCHIVE "seg2b.dat" with the same group.
    const auto lines = [](const char* file, const char* group) {
        const std::string name = "\"" + std::string(file) + "\"";
        return std::vector<std::string>{"SET FILE " + name + " /ARCHIVED /VERSION=0 /GROUP=" + group + " /REPORT",
                                        "ARCHIVE " + name + " /GROUP=" + group +
                                            " /VERSION=0 /REPORT /TO_FSET=* /TO_VSET=ARCHIVE1 /WAIT"};
    };
    std::vector<std::string> expected;
    for (const auto& [file, group] : std::initializer_list<std::pair<const char*, const char*>>{
             {"seg1a.dat", "DBGRP"}, {"seg1b.dat", "DBGRP"}, {"seg2a.dat", "DBGRP"}, {"seg2b.dat", "G2"}}) {
        const std::vector<std::string> two = lines(file, group);
        expected.insert(expected.end(), two.begin(), two.end());
    }
    EXPECT_EQ(script(), expected);
    if (main->LastScrPlayer)
        main->LastScrPlayer->close();
}

// The group is written without quotes, so "DB GRP /DELETE" would end at its first blank and add an
// option to the line. The run stops at that file, while the lines of the segment before it stay in
// the script.
TEST_F(SegmentScript, ACatalogueNameThatWouldChangeALineStopsTheRunKeepingTheSegmentsDone)
{
    whileShown<TfrmFileBkUp>([&](TfrmFileBkUp& dialog) {
        answerAll(dialog);
        EXPECT_EQ(dialog.lblDesc->text(),
                  "This procedure backs up the files in all selected segments to backup volume sets.");
        dialog.btnOK->click();
        commands();
        segmentListed({{"ok.dat", "DBGRP"}});
        commands();
        m_boxes.answer(ModalResult::Ok);
        segmentListed({{"bad.dat", "DB GRP /DELETE"}});
        EXPECT_TRUE(m_boxes.texts().back().contains("bad.dat")) << m_boxes.texts().back().toStdString();
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        EXPECT_EQ(main->LastScrPlayer, nullptr) << "nothing is played";
        // The callback is dropped with the run, so the end of a later listing cannot resume it.
        EXPECT_FALSE(browser->SegmentScriptDone);
    });
    openDialog<TfrmFileBkUp>(*main, browser, [](TfrmFileBkUp& dialog) { dialog.segmentLayout(); });
    // Neither of bad.dat's lines is here, not even the marking one. With no target chosen, the
    // copy line has no /TO_VSET or /TO_FSET.
    EXPECT_EQ(script(), (std::vector<std::string>{"SET FILE \"ok.dat\" /BACKUP /VERSION=0 /GROUP=DBGRP /REPORT",
                                                  "CREATE BACKUP \"ok.dat\" /GROUP=DBGRP /VERSION=0 /REPORT"}));
}

} // namespace
