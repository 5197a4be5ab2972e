// Create Primary, Write-back, Extract Directory and Restore Directory from the main menu on the fake shell: the drive
// count's checks and lines by release, the hand-over of the drive qualifier alone; Extract's FSET list with the session
// default and the VTF the system answers, its line now and scheduled; Restore's ID checks and line; Create
// Primary by file ID without group or version, its version range and a site without PRIMARY VSETs.
#include "admin/frame/QNTask.h"
#include "admin/storage/CrPrimary.h"
#include "admin/storage/Extract.h"
#include "admin/storage/FileWrBack.h"
#include "admin/storage/RestoreDir.h"
#include "admin/storage/Schedule.h"

#include "ui/testing/Screenshot.h"

#include "FileOperationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

using DirectoryDialogs = FileOperations;

// Each case opens its own dialog, because a successful OK closes it. The percent case 101 is
// refused while 100 passes, and a plain number goes out without the P: 100 percent becomes
// /DRIVES=100P, 5 drives become /DRIVES=5.
TEST_F(DirectoryDialogs, WriteBackHoldsThePercentToOneToAHundredAndSendsAllOnlyFrom54)
{
    struct Case
    {
        const char* release;
        bool percent;
        const char* count;
        const char* line; // empty: refused
    };
    for (const Case& c : {Case{"5.6", true, "100", "BACKUP /DRIVES=100P /ALL"}, Case{"5.6", true, "0", ""},
                          Case{"5.6", true, "101", ""}, Case{"5.6", false, "5", "BACKUP /DRIVES=5 /ALL"},
                          Case{"5.3", true, "100", "BACKUP /DRIVES=100P"}}) {
        // The release must be set before the dialog opens, as the visibility of the All box is
        // checked as soon as it is up.
        main->QNVer.Release = c.release;
        run<TfrmFileWrBack>(CommandDialog::FileWrBack, [&](TfrmFileWrBack& dialog) {
            EXPECT_EQ(dialog.edtDrives->text(), "100");
            EXPECT_TRUE(dialog.radPercent->isChecked());
            // This compares text character by character, which orders these one-digit releases
            // correctly: "5.6" is at or above "5.4", "5.3" is below. isVisible is true only while
            // the dialog itself is shown, so the check belongs inside run.
            EXPECT_EQ(dialog.chkAll->isVisible(), std::string_view(c.release) >= "5.4");
            dialog.chkAll->setChecked(true); // hidden before 5.4, and then never sent
            // Checking radNumber unchecks radPercent, as the two exclude each other. In the
            // percent cases this unchecks a button that is already off, so the default choice
            // stays.
            dialog.radNumber->setChecked(!c.percent);
            dialog.edtDrives->setText(c.count);
            // One queued answer serves both branches: either the refusal or the "successfully
            // queued" message takes it. It has to be there before the click, since a message box
            // waits for its answer.
            m_boxes.answer(ModalResult::Ok);
            dialog.btnYes->click();
            if (!*c.line) {
                EXPECT_EQ(m_boxes.texts().back(), "The percent of drives to use must be a value between 1 and 100.");
                EXPECT_TRUE(commands().empty());
                // This leaves the lambda only; the loop goes on with the next case.
                return;
            }
            // commands() gives what was sent since its last call, so a comparison with one line
            // also proves that nothing else went out.
            EXPECT_EQ(commands(), std::vector<std::string>{c.line});
            // The success message and the Ok result come only after the system's reply, not with
            // the click.
            answer(dialog, "APICMDEND");
            EXPECT_EQ(m_boxes.texts().back(), "The operation was successfully queued.");
            EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
        });
    }
    main->QNVer.Release = "5.6";
    run<TfrmFileWrBack>(CommandDialog::FileWrBack, [&](TfrmFileWrBack& dialog) {
        dialog.chkAll->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "write-back").isEmpty());
        // Command and qualifiers are handed over separately. /ALL is absent although its box is
        // checked and 5.6 would send it when run directly.
        EXPECT_EQ(handedOver(dialog), (std::pair<QString, QString>{"BACKUP", "/DRIVES=100P"}));
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok) << "closes either way";
    });
}

TEST_F(DirectoryDialogs, ExtractSelectsTheDefaultFSETAndTheSystemsVTFAndRunsItsLine)
{
    // Both defaults are set before opening, because the dialog asks for the FSETs of the default
    // VSET straight away.
    main->DefVSET = "PRIMARY1";
    main->DefFSET = "LOGFS";
    run<TfrmExtract>(CommandDialog::Extract, [&](TfrmExtract& dialog) {
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
        answer(dialog, siteReply("SHOW FSET * /VSET=PRIMARY1 /XML"));
        EXPECT_EQ(dialog.cbxFSET->itemText(0), "DATA") << "no \"*\" entry";
        EXPECT_EQ(dialog.cbxFSET->currentText(), "LOGFS");
        // The two requests go one after the other: the VTF is asked for only once the FSET list
        // has been answered.
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW SYSTEM VTF"});
        answer(dialog, "VTF = DIRECT");
        EXPECT_EQ(dialog.cbxVTF->currentText(), "DIRECT");
        EXPECT_FALSE(dialog.cbxVTF->isEnabled());
        // This one box brings both /TO_VSET and /TO_FSET into the line. The VTF combo already
        // holds DIRECT, but stays disabled until its own box is checked.
        dialog.chkVSET->setChecked(true);
        dialog.chkVTF->setChecked(true);
        EXPECT_TRUE(dialog.cbxVTF->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "extract-directory").isEmpty());
        dialog.btnOK->click();
    });
    // The line is run as a task, so it is read from taskLine() after the dialog has closed and not
    // from commands(). /REPORT and /NOCONFIRM belong to no control set here.
    EXPECT_EQ(taskLine(),
              "EXTRACT DIRECTORY /TO_VSET=PRIMARY1 /TO_FSET=LOGFS /VTF=DIRECT /INCREMENTAL /REPORT /NOCONFIRM");

    // Nothing checked but the default Incremental.
    main->DefVSET = "none";
    // DefFSET is still LOGFS from above, yet no /TO_FSET is sent when no VSET is chosen.
    run<TfrmExtract>(CommandDialog::Extract, [&](TfrmExtract& dialog) {
        EXPECT_TRUE(commands().empty()) << "no VSET chosen: no FSETs asked for";
        dialog.btnOK->click();
    });
    EXPECT_EQ(taskLine(), "EXTRACT DIRECTORY /INCREMENTAL /REPORT /NOCONFIRM");
    std::pair<QString, QString> handed;
    run<TfrmExtract>(CommandDialog::Extract, [&](TfrmExtract& dialog) { handed = handedOver(dialog); });
    // The hand-over leaves out /REPORT and /NOCONFIRM, which the directly run line above carries.
    EXPECT_EQ(handed, (std::pair<QString, QString>{"EXTRACT DIRECTORY", "/INCREMENTAL"}));
}

TEST_F(DirectoryDialogs, RestoreChecksTheExplicitIDAndRunsOrHandsOverItsLine)
{
    struct Case
    {
        const char* id;
        const char* box;
    };
    // The comma makes the second ID fail the digits-only rule. Only the start of each message is
    // compared, as its text may go on.
    for (const Case& c : {Case{"", "You must provide an extraction file ID."},
                          Case{"2026,1228", "Invalid extraction file ID. A valid ID uses all numeric values"}}) {
        run<TfrmRestoreDir>(CommandDialog::RestoreDir, [&](TfrmRestoreDir& dialog) {
            EXPECT_FALSE(dialog.btnOK->isEnabled()) << "until a box is clicked";
            // click() does nothing on a disabled button, so the message box below also proves that
            // checking this box enabled OK.
            dialog.chkID->setChecked(true);
            dialog.edtID->setText(c.id);
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            EXPECT_TRUE(m_boxes.texts().back().startsWith(c.box)) << c.id;
            // A refused ID leaves the dialog open for correction.
            EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        });
    }
    run<TfrmRestoreDir>(CommandDialog::RestoreDir, [&](TfrmRestoreDir& dialog) {
        dialog.chkID->setChecked(true);
        dialog.edtID->setText("20261228013000");
        dialog.chkPreview->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "restore-directory").isEmpty());
        dialog.btnOK->click();
    });
    EXPECT_EQ(taskLine(), "RESTORE DIRECTORY /ID=20261228013000 /PREVIEW /REPORT /NOCONFIRM");
    std::pair<QString, QString> handed;
    // With the ID box left alone no ID is demanded, and /PREVIEW is handed over by itself.
    run<TfrmRestoreDir>(CommandDialog::RestoreDir, [&](TfrmRestoreDir& dialog) {
        dialog.chkPreview->setChecked(true);
        handed = handedOver(dialog);
    });
    EXPECT_EQ(handed, (std::pair<QString, QString>{"RESTORE DIRECTORY", "/PREVIEW"}));
}

TEST_F(DirectoryDialogs, CreatePrimaryByFileIDSendsNoGroupOrVersionAndTheCopyToQualifiersBeforeReport)
{
    run<TfrmCrPrimary>(CommandDialog::CrPrimary, [&](TfrmCrPrimary& dialog) {
        EXPECT_EQ(dialog.cbxDir->currentText(), "Backup");
        // The FSET request names PRIMARY1, the primary VSET learned from the first reply, so the
        // two requests cannot change places.
        EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW VSET * /XML", "SHOW FSET * /VSET=PRIMARY1 /XML"}));
        // The VSET reply is split by directory: sources come from the chosen Backup directory with
        // "*" in front, targets from Primary without it.
        EXPECT_EQ(comboItems(*dialog.cbxVSET), (QStringList{"*", "BACKUP1"}));
        EXPECT_EQ(comboItems(*dialog.cbxToVSET), QStringList{"PRIMARY1"});
        EXPECT_EQ(dialog.cbxToFSET->currentText(), "*");
        EXPECT_TRUE(dialog.lblLclStatus->text().isEmpty());
        // The version range of copies: -65535 passes, -65536 is refused.
        dialog.edtFileName->setText("f");
        dialog.chkVersion->setChecked(true);
        dialog.edtVersion->setText("-65536");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_EQ(m_boxes.texts().back(), "Valid version range is from 0 to -65535; please re-enter.");
        dialog.edtVersion->setText("-65535");
        // Group and version are both checked before the switch to file ID, so that the final line
        // proves they are dropped. The switch also empties the file name, which is why the next
        // click is refused.
        dialog.chkGroup->setChecked(true);
        dialog.radFID->setChecked(true);
        EXPECT_TRUE(dialog.edtFileName->text().isEmpty());
        EXPECT_FALSE(dialog.chkGroup->isEnabled());
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_EQ(m_boxes.texts().back(), "You must enter a file name or file ID.");
        dialog.edtFileName->setText("1234.5");
        dialog.chkWait->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "create-primary").isEmpty());
        dialog.btnOK->click();
    });
    EXPECT_EQ(taskLine(),
              "CREATE PRIMARY \"1234.5\" /DIRECTORY=Backup /FID /TO_FSET=* /TO_VSET=PRIMARY1 /WAIT /REPORT");

    run<TfrmCrPrimary>(CommandDialog::CrPrimary, [&](TfrmCrPrimary& dialog) {
        // The answer is queued before the reply, because the message appears while the reply is
        // being handled. The only VSET listed is in BACKUP, so no target remains.
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, recordDocument("VSETINFO", {{"VSET", "B1"}, {"DIRECTORY", "BACKUP"}}));
        EXPECT_TRUE(m_boxes.texts().back().startsWith("There are no VSETs in the Primary directory."));
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel) << "the dialog closes";
    });
}

} // namespace

namespace {

class OlderDirectoryDialogs : public DirectoryDialogs
{
protected:
    // The constructor runs before SetUp, so the configuration is already chosen when the fixture
    // is set up.
    OlderDirectoryDialogs() { m_configuration = Configuration::Older; }
};

// The older build asks for plain VSET and FSET listings and reads them; the line is the same.
TEST_F(OlderDirectoryDialogs, CreatePrimaryReadsThePlainListings)
{
    ASSERT_TRUE(main->OlderBuild());
    run<TfrmCrPrimary>(CommandDialog::CrPrimary, [&](TfrmCrPrimary& dialog) {
        EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW VSET *", "SHOW FSET * /VSET=PRIMARY1"}));
        EXPECT_EQ(comboItems(*dialog.cbxVSET), (QStringList{"*", "BACKUP1"}));
        EXPECT_EQ(comboItems(*dialog.cbxToVSET), QStringList{"PRIMARY1"});
        EXPECT_TRUE(comboItems(*dialog.cbxToFSET).contains("DATA"))
            << comboItems(*dialog.cbxToFSET).join(' ').toStdString();
        // A new directory asks for the VSETs and the target's FSETs again; choosing a source VSET
        // below asks only for that VSET's FSETs.
        choose(*dialog.cbxDir, "Archive");
        EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW VSET *", "SHOW FSET * /VSET=PRIMARY1"}));
        EXPECT_EQ(comboItems(*dialog.cbxVSET), (QStringList{"*", "ARCHIVE1"}));
        choose(*dialog.cbxVSET, "ARCHIVE1");
        EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW FSET * /VSET=ARCHIVE1"});
        EXPECT_EQ(comboItems(*dialog.cbxFSET), (QStringList{"*", "ARFS"}));
        dialog.edtFileName->setText("Notes*");
        // This box puts /VSET and /FSET into the line. In the file ID test it stays unchecked and
        // the line has neither.
        dialog.chkVSET->setChecked(true);
        choose(*dialog.cbxFSET, "ARFS");
        dialog.btnOK->click();
    });
    EXPECT_EQ(taskLine(), "CREATE PRIMARY \"Notes*\" /DIRECTORY=Archive /VSET=ARCHIVE1 /FSET=ARFS /TO_FSET=* "
                          "/TO_VSET=PRIMARY1 /REPORT");
}

} // namespace
