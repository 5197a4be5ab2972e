// The relocation wizard from the main menu on the fake shell, its lists answered by the sample site: the pages in
// order (the dates page only from 5.4), the destination VSETs by the chosen criteria, the Finish checks with the
// page each goes back to, and the line with its dates in English month names.
#include "admin/storage/FileRelo.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/Schedule.h"

#include "ui/testing/Screenshot.h"

#include "FileOperationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QtTest/QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Each test hands run a body that works the open wizard through its own buttons. Requests the
// wizard sends wait until answer or answerAll replies, so a list has to be answered before an
// entry is chosen from it. Once the dialog has closed, taskLine tells what Finish started, and
// handedOver what went to the schedule dialog instead.
class Relocation : public FileOperations
{
protected:
    void run(std::function<void(TfrmFileRelo&)> body)
    {
        // taskLine reads the last task window, so without this reset a refused run would report
        // the line of the accepted run before it.
        main->LastTask = nullptr;
        // The qualified name is needed because this run hides the template of the same name in the
        // base class.
        FileOperations::run<TfrmFileRelo>(CommandDialog::FileRelo, std::move(body));
    }

    //! Next until the destination page, answering the FSET requests on the way.
    void toDest(TfrmFileRelo& dialog)
    {
        // The way from NAME takes at most three clicks (CHOICE, DATES, DEST). The bound of four
        // makes a wizard that refuses to move on fail the check below instead of looping forever.
        for (int step = 0; step < 4 && dialog.pages->currentIndex() != TfrmFileRelo::DEST; ++step) {
            dialog.btnOK->click();
            answerAll(dialog);
        }
        // A fatal assertion leaves only this helper; the calling body carries on after it.
        ASSERT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::DEST);
    }

    //! A modal window of its own comes over the wizard and closes, as a refusal's box does.
    static void boxShownAndClosed(TfrmFileRelo& dialog)
    {
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        box.activateWindow();
        // Activation arrives asynchronously. Without this wait the box could close before the
        // wizard ever lost the focus, and the return to the wizard below would prove nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.close();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

TEST_F(Relocation, ByVSETAndFSETTheDestinationIsOfThatDirectoryAndTheSameVSETAndFSETAreRefused)
{
    run([&](TfrmFileRelo& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the wizard starts on its first page once in front";
        EXPECT_TRUE(commands().empty()) << "no session default VSET: no FSETs asked for";
        EXPECT_EQ(dialog.btnOK->text(), "Next  >");
        EXPECT_FALSE(dialog.btnPrev->isEnabled());
        EXPECT_EQ(dialog.cbxDir->currentText(), "Primary");
        EXPECT_EQ(dialog.cbxVSET->currentText(), "*");
        dialog.edtFileName->setText("data*");
        dialog.chkWait->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "relocate-name").isEmpty());
        dialog.btnOK->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::CHOICE);
        dialog.radVSET->setChecked(true);
        choose(*dialog.cbxVSET, "PRIMARY1");
        // The reply has to be in before the next line, as choose fails on an entry the list
        // doesn't hold.
        EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
        choose(*dialog.cbxFSET, "DATA");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "relocate-choice").isEmpty());
        dialog.btnOK->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::DATES);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "relocate-dates").isEmpty());
        dialog.btnOK->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::DEST);
        EXPECT_EQ(dialog.btnOK->text(), "Finish");
        EXPECT_EQ(comboItems(*dialog.cbxToVSET), QStringList{"PRIMARY1"}) << "the VSETs of PRIMARY1's directory";
        EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /XML"});
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "relocate-dest").isEmpty());
        // PRIMARY1 is the only destination VSET, so choosing DATA makes the destination pair equal
        // to the source pair, PRIMARY1 and DATA.
        choose(*dialog.cbxToFSET, "DATA");
        // The answer is queued before the click, because the box is raised while the click is
        // still being handled.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_EQ(m_boxes.texts().back(), "The source and destination VSETs and FSETs cannot be the same.");
        // The wizard goes to its first page when it first comes to the front. This second
        // activation must not do so again, or the page chosen by the refusal would be lost.
        ASSERT_NO_FATAL_FAILURE(boxShownAndClosed(dialog));
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::CHOICE) << "the wizard keeps the page of the refusal";
        EXPECT_EQ(dialog.btnOK->text(), "Next  >");
        toDest(dialog);
        // With "*" as the destination FSET the pairs differ, although the VSET is PRIMARY1 on both
        // sides, and Finish goes on to its next box.
        choose(*dialog.cbxToFSET, "*");
        m_boxes.answer(ModalResult::Ok); // the lengthy-process box
        dialog.btnOK->click();
        EXPECT_TRUE(m_boxes.texts().back().startsWith("This can be a lengthy process."));
    });
    // The DATES page was passed with its boxes untouched, so no date qualifier appears.
    EXPECT_EQ(taskLine(), "RELOCATE \"data*\" /VSET=PRIMARY1 /FSET=DATA /TO_FSET=* /TO_VSET=PRIMARY1 /WAIT /REPORT");
}

TEST_F(Relocation, TheVersionRangeFollowsTheDirectoryBoxWhicheverSelectionIsChosen)
{
    struct Case
    {
        const char* directory;
        bool byVolume;
        const char* box; // empty: accepted
    };
    // The version is -40000 in each case: Archive takes it and Primary refuses it. The third case
    // separates the two possible sources of the range, since its volume lies in BACKUP while the
    // box still says Primary, and it is refused all the same.
    for (const Case& c : {Case{"Archive", false, ""}, Case{"Primary", false, "When using files from the Primary"},
                          Case{"Primary", true, "When using files from the Primary"}}) {
        run([&](TfrmFileRelo& dialog) {
            dialog.edtFileName->setText("f");
            dialog.chkVersion->setChecked(true);
            dialog.edtVersion->setText("-40000");
            dialog.btnOK->click();
            dialog.cbxDir->setCurrentText(c.directory);
            if (c.byVolume) {
                dialog.radVol->setChecked(true);
                dialog.edtVol->setText("MIA001:A");
            }
            // Two clicks lead from CHOICE over DATES to DEST.
            dialog.btnOK->click();
            dialog.btnOK->click();
            if (c.byVolume) {
                ASSERT_EQ(commands(), std::vector<std::string>{"SHOW VOL MIA\"001\":A /FULL /XML"});
                answer(dialog, recordDocument("VOLINFO", {{"VOLID", "MIA001:A"}, {"DIRECTORY", "BACKUP"}}));
                // The destination list follows the directory in the volume's record, not the
                // Primary in the box.
                EXPECT_EQ(comboItems(*dialog.cbxToVSET), QStringList{"BACKUP1"}) << "the volume's directory";
            }
            answerAll(dialog);
            // One answer serves every case: it closes either the refusal or, for Archive, the box
            // shown before the task starts.
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            if (*c.box) {
                EXPECT_TRUE(m_boxes.texts().back().startsWith(c.box)) << m_boxes.texts().back().toStdString();
                EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::NAME);
            }
        });
        EXPECT_EQ(taskLine().empty(), *c.box != 0) << c.directory << " " << c.byVolume;
    }
    // The Archive case did leave a line, so this also shows that run cleared it for the later
    // cases.
    EXPECT_EQ(taskLine(), "");
}

TEST_F(Relocation, Before54ThePagesSkipTheDatesAndNoDateIsSent)
{
    main->QNVer.Release = "5.3";
    run([&](TfrmFileRelo& dialog) {
        dialog.edtFileName->setText("f");
        // These boxes belong to the page that 5.3 skips. They are set on purpose, so that the
        // expected line without a date shows they are ignored.
        dialog.chkDates->setChecked(false);
        dialog.chkCrBefore->setChecked(true);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::CHOICE);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::DEST);
        answerAll(dialog);
        dialog.btnPrev->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::CHOICE);
        dialog.btnPrev->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::NAME);
        EXPECT_FALSE(dialog.btnPrev->isEnabled());
        toDest(dialog);
        choose(*dialog.cbxToVSET, "BACKUP1");
        // Choosing a destination VSET asks for its FSETs, and that request is answered before
        // Finish.
        answerAll(dialog);
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
    });
    EXPECT_EQ(taskLine(), "RELOCATE \"f\" /TO_FSET=* /TO_VSET=BACKUP1 /REPORT");

    main->QNVer.Release = "5.6";
    std::pair<QString, QString> handed;
    run([&](TfrmFileRelo& dialog) {
        dialog.edtFileName->setText("f");
        // At 5.6 two clicks from NAME stop on DATES, where the same kind of boxes now count.
        dialog.btnOK->click();
        dialog.btnOK->click();
        dialog.chkDates->setChecked(false);
        dialog.chkCrSince->setChecked(true);
        dialog.dtpSinceDate->setDate(QDate(2026, 3, 4));
        dialog.dtpSinceTime->setTime(QTime(5, 6, 7));
        toDest(dialog);
        choose(*dialog.cbxToVSET, "BACKUP1");
        answerAll(dialog);
        handed = handedOver(dialog);
    });
    // 4 March 2026, 5:06:07 becomes 04-Mar-2026:05:06:07, with day and time padded to two digits.
    // Unlike the line of a task window, the parameters handed over carry no /REPORT.
    EXPECT_EQ(handed, (std::pair<QString, QString>{"RELOCATE",
                                                   "\"f\" /SINCE=04-Mar-2026:05:06:07 /TO_FSET=* /TO_VSET=BACKUP1"}));
}

TEST_F(Relocation, AVolumeSelectionNeedsAVolumeID)
{
    run([&](TfrmFileRelo& dialog) {
        dialog.edtFileName->setText("f");
        dialog.chkWait->setChecked(true); // enables the action
        dialog.btnOK->click();
        dialog.radVol->setChecked(true);
        dialog.edtVol->setText("*");
        // This click still passes with "*" as the volume and stops on DATES. The refusal comes
        // with the next one, which would enter DEST, and it leads back to CHOICE.
        dialog.btnOK->click();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        // Guards the call of back() below, which is undefined on an empty list.
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), "You must provide a valid volume ID.");
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::CHOICE);
        // The volume is refused before it is looked up, so no SHOW VOL goes out.
        EXPECT_TRUE(commands().empty());
    });
}

} // namespace

namespace {

class OlderRelocation : public Relocation
{
protected:
    // googletest constructs the fixture before it calls SetUp, so the choice is already made when
    // set-up starts.
    OlderRelocation() { m_configuration = Configuration::Older; }
};

// The older build has no dates page whatever the release, and its lists are the same.
TEST_F(OlderRelocation, ThePagesSkipTheDatesAtAnyRelease)
{
    // Both preconditions matter: at release 5.6 the other build does show the dates page, so a
    // skipped page here can only come from the build.
    ASSERT_TRUE(main->OlderBuild());
    ASSERT_EQ(main->QNVer.Release, "5.6");
    // The older browser's start-up lists no VSETs: the user has opened the VSET list before.
    browser->ListVSETs("*", true);
    // The listing has to be completed before the wizard opens, since BACKUP1 is chosen from the
    // destination VSETs further down.
    answered();
    run([&](TfrmFileRelo& dialog) {
        dialog.edtFileName->setText("data*");
        dialog.chkDates->setChecked(false); // the hidden page's boxes send nothing
        dialog.chkCrBefore->setChecked(true);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::CHOICE);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::DEST);
        EXPECT_EQ(dialog.btnOK->text(), "Finish");
        answerAll(dialog);
        dialog.btnPrev->click();
        EXPECT_EQ(dialog.pages->currentIndex(), TfrmFileRelo::CHOICE);
        toDest(dialog);
        choose(*dialog.cbxToVSET, "BACKUP1");
        answerAll(dialog);
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
    });
    EXPECT_EQ(taskLine(), "RELOCATE \"data*\" /TO_FSET=* /TO_VSET=BACKUP1 /REPORT");
}

} // namespace
