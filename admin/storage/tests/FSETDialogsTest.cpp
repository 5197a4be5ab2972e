// The FSET dialogs on the fake shell, opened through the browser's FSET actions on its FSET list and answered by
// the sample site: Create and Clone FSET (the line, the directory checks, the cut retention part, the swallowed
// backspace, "Created" and "Done"), FSET Properties, Set FSET (the read, one command per raised flag in their
// order, XRSSIZELIMIT stopping the run, the staging toggles, several FSETs, the strict-retention note),
// Partitions, and both Filter List dialogs; and the older build's plain listings and fewer controls in them.
#include "admin/storage/FSETPart.h"
#include "admin/storage/FSETProps.h"
#include "admin/storage/FSNew.h"
#include "admin/storage/FSSet.h"
#include "admin/storage/ListFilters.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Holds what the tests of both builds share. Its check starts with DATA selected and needs a LOGFS
// row in the browser's list as well.
class FSETDialogBase : public ObjectDialogs
{
protected:
    //! Partitions of LOGFS, which has none, instead of DATA: the site's not-found answer closes the dialog.
    void logfsHasNoPartitions()
    {
        // The selection moves from DATA to LOGFS, so that the browser action works on exactly one
        // FSET.
        browser->lvGeneral->findCaption("DATA")->setSelected(false);
        browser->lvGeneral->findCaption("LOGFS")->setSelected(true);
        m_boxes.answer(ModalResult::Ok);
        // The handler is registered before the action that opens the dialog, because that action
        // returns only when the dialog has closed. The same order holds in the tests below.
        whileShown<TfrmFSPart>([&](TfrmFSPart& dialog) {
            // at(0) throws when nothing was sent, so a missing request fails the test here instead
            // of being answered with something else.
            answer(dialog, siteReply(commands().at(0)));
            EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
        });
        browser->ShowFSETPartitions();
        EXPECT_EQ(m_boxes.texts().back(), "No partitions were found for this FSET.");
    }
};

class FSETDialogs : public FSETDialogBase
{
protected:
    void SetUp() override
    {
        // The base class goes first, as the steps after it use its main window and browser.
        ObjectDialogs::SetUp();
        // These are the replication classes the dialogs offer; DATA belongs to GOLD, and SILVER is
        // chosen in a later test.
        main->RplClasses = {"GOLD", "SILVER"};
        listFSETs("PRIMARY1");
    }

    // Selects the FSETs node of a VSET and answers its query, so that the browser's list and the
    // dialogs opened from it refer to that VSET. It returns void because ASSERT_EQ needs that.
    void listFSETs(const QString& vset)
    {
        select("VSETs/" + vset + "/FSETs");
        answered();
        // A default cursor shows that the browser is no longer waiting for a reply.
        ASSERT_EQ(cursor(), ui::Cursor::Default);
    }
};

// The first F1 is created and the dialog's "Modified" makes the browser list again. The second is
// refused by the sample site, which remembers the first, and leaves the list alone.
TEST_F(FSETDialogs, CreateSendsTheLineAndListsTheFSETsAgain)
{
    std::vector<std::string> lines;
    whileShown<TfrmFSNew>([&](TfrmFSNew& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Create FSET");
        EXPECT_EQ(dialog.cbxVSET->currentText(), "PRIMARY1");
        EXPECT_FALSE(dialog.btnCreate->isEnabled());
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_TRUE(dialog.Props->pnlRetention->isVisible());
        EXPECT_TRUE(dialog.chkContiguous->isChecked());
        EXPECT_EQ(dialog.Props->cbxSize->currentText(), "Bytes");
        // Typing is filtered and put in upper case: of "f1 /x" the blank and the slash are
        // dropped, which leaves F1X.
        QTest::keyClicks(dialog.edtFSET, "f1 /x");
        EXPECT_EQ(dialog.edtFSET->text(), "F1X");
        dialog.edtFSET->setText("F1");
        EXPECT_TRUE(dialog.btnCreate->isEnabled());
        // The values are typed rather than set, since a line edit reports textEdited only for
        // edits made by the user.
        QTest::keyClicks(dialog.Props->edtSize, "10");
        dialog.Props->cbxSize->setCurrentText("MB");
        QTest::keyClicks(dialog.Props->edtLimit, "0");
        // A backspace that would empty the field is swallowed; one that leaves a character is not.
        QTest::keyClick(dialog.Props->edtLimit, Qt::Key_Backspace);
        EXPECT_EQ(dialog.Props->edtLimit->text(), "0");
        QTest::keyClicks(dialog.Props->edtUpdate, "20");
        // Worked through: "20" less its last character is "2", and the "0" typed afterwards makes
        // it 20 again, the value in the line below.
        QTest::keyClick(dialog.Props->edtUpdate, Qt::Key_Backspace);
        EXPECT_EQ(dialog.Props->edtUpdate->text(), "2");
        QTest::keyClicks(dialog.Props->edtUpdate, "0");
        // The box starts checked, so one click clears it and brings /NONCONTIGUOUS into the line.
        dialog.chkContiguous->click();
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "create-fset").isEmpty());
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreate->click();
        lines = commands();
        // A failed ASSERT leaves only the lambda. It keeps lines[0] from being read when nothing
        // was sent.
        ASSERT_EQ(lines.size(), 1u);
        // Both buttons are off while the reply is awaited, so the command can neither be sent
        // twice nor be abandoned halfway.
        EXPECT_FALSE(dialog.btnCreate->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        answer(dialog, siteReply(lines[0]));
        EXPECT_EQ(m_boxes.texts().back(), "The new file set was successfully created.");
        // This hint is what the browser goes by: with it the FSETs are listed again, and with the
        // empty hint of the refused attempt below they are not.
        EXPECT_EQ(dialog.Hint, "Modified");
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_FALSE(dialog.btnCreate->isEnabled());
        dialog.btnCancel->click();
    });
    browser->CreateFSET();
    // 10 and MB become /SIZE=10M. The limit of 0 sends no /LIMIT, and the untouched retention of a
    // primary VSET goes as /RETENTION=DEFAULT.
    EXPECT_EQ(lines[0], "CREATE FSET F1 /REPORT /VSET=PRIMARY1 /NONCONTIGUOUS /SIZE=10M /UPDATE=20 "
                        "/RETENTION=DEFAULT");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /FULL /XML"});
    EXPECT_NE(browser->lvGeneral->findCaption("F1"), nullptr);

    // A second F1 is refused by the storage manager: the advisory, Cancel back, Create until the next edit.
    whileShown<TfrmFSNew>([&](TfrmFSNew& dialog) {
        dialog.edtFSET->setText("F1");
        dialog.Props->edtUpdate->setText("5");
        // A made-up caption, so that the reset to "Cancel" by the next typed character can be
        // seen.
        dialog.btnCancel->setText("x");
        QTest::keyClicks(dialog.Props->edtUpdate, "0");
        EXPECT_EQ(dialog.btnCancel->text(), "Cancel");
        // The handler is called directly, which works whatever the state of the button. The box
        // comes only with the reply, so its answer can be queued after this call.
        dialog.btnCreateClick();
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        // Create stays off after a refusal, because the same values would be refused again; an
        // edit is needed first.
        EXPECT_FALSE(dialog.btnCreate->isEnabled());
        EXPECT_TRUE(dialog.Hint.isEmpty());
        dialog.btnCancel->click();
    });
    browser->CreateFSET();
    EXPECT_TRUE(commands().empty()); // nothing created, nothing listed again
}

// The checks are met one at a time, each cause being removed before the next is set: the missing
// name, staging outside Primary, retention outside Primary, then text in the size that is not a
// number.
TEST_F(FSETDialogs, CreateChecksTheNameAndTheDirectoryOfItsVSET)
{
    // SetUp listed PRIMARY1; this moves the browser to a VSET of the Backup directory, and the
    // dialog takes its VSET from there.
    listFSETs("BACKUP1");
    whileShown<TfrmFSNew>([&](TfrmFSNew& dialog) {
        EXPECT_FALSE(dialog.Props->pnlRetention->isVisible()); // not a primary VSET
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "create-fset-backup").isEmpty());
        m_boxes.answer(ModalResult::Ok);
        // Create is disabled while the name is empty, so click() would do nothing; the handler is
        // called instead to reach its own check.
        dialog.btnCreateClick();
        EXPECT_EQ(m_boxes.texts().back(), "You must provide a valid FSET name.");
        dialog.edtFSET->setText("F2");
        dialog.Props->chkAutoStage->setChecked(true);
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreateClick();
        EXPECT_EQ(m_boxes.texts().back(),
                  "Sorry - Automatic file staging is only available for FSETs being created in the Primary "
                  "directory. You are attempting to create this FSET in a VSET that is in the Backup directory.");
        dialog.Props->chkAutoStage->setChecked(false);
        dialog.Props->rbRetenForever->setChecked(true); // set behind the cut part
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreateClick();
        EXPECT_EQ(m_boxes.texts().back(),
                  "Sorry - Retention can only be set for FSETs being created in the Primary directory. You are "
                  "attempting to create this FSET in a VSET that is in the Backup directory.");
        dialog.Props->rbRetenDef->setChecked(true);
        // The size becomes part of the command line, where the text after the number would count
        // as another qualifier.
        dialog.Props->edtSize->setText("1 /CONTIGUOUS");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreateClick();
        EXPECT_TRUE(m_boxes.texts().back().startsWith("The Size may not contain"));
        EXPECT_TRUE(commands().empty());
        dialog.Props->edtSize->setText("");
        // createLine() builds the line without sending it. The contiguous box is still checked,
        // and that default adds no qualifier.
        EXPECT_EQ(dialog.createLine(), "CREATE FSET F2 /REPORT /VSET=BACKUP1");
        dialog.btnCancel->click();
    });
    browser->CreateFSET();

    // Before 5.3 there is no staging box, and nothing of it is sent.
    main->QNVer.Release = "5.2";
    whileShown<TfrmFSNew>([&](TfrmFSNew& dialog) {
        EXPECT_FALSE(dialog.Props->chkAutoStage->isVisible());
        dialog.edtFSET->setText("F2");
        // The box is checked although it is hidden, to show that the line goes by the release and
        // not only by the state of the box.
        dialog.Props->chkAutoStage->setChecked(true);
        EXPECT_EQ(dialog.createLine(), "CREATE FSET F2 /REPORT /VSET=BACKUP1");
        dialog.btnCancel->click();
    });
    browser->CreateFSET();
}

TEST_F(FSETDialogs, CloneReadsTheFSETItCopies)
{
    // SetUp leaves the selection open, and Clone is to work on DATA alone.
    browser->lvGeneral->clearSelection();
    browser->lvGeneral->findCaption("DATA")->setSelected(true);
    whileShown<TfrmFSNew>([&](TfrmFSNew& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Clone FSET DATA");
        EXPECT_EQ(dialog.clonedFSET(), "DATA");
        // Cancel is locked until the FSET to copy has been read.
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        // The request is kept in a variable, because a second call of commands() would no longer
        // return it.
        const std::vector<std::string> read = commands();
        ASSERT_EQ(read, std::vector<std::string>{"SHOW FSET DATA /VSET=PRIMARY1 /FULL /XML"});
        answer(dialog, siteReply(read[0]));
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(dialog.Props->edtLimit->text(), "2048000");
        EXPECT_EQ(dialog.Props->edtUpdate->text(), "1");
        EXPECT_TRUE(dialog.Props->chkAutoStage->isChecked());
        EXPECT_TRUE(dialog.Props->rbRetenDef->isChecked());
        EXPECT_EQ(dialog.Props->cbxRplClass->currentText(), "GOLD");
        dialog.edtFSET->setText("DATA2");
        // Limit, update percent, staging and class are carried over from DATA. Its size is not:
        // the line has no /SIZE, although Set FSET reads one for the same FSET.
        EXPECT_EQ(dialog.createLine(), "CREATE FSET DATA2 /REPORT /VSET=PRIMARY1 /LIMIT=2048000 /UPDATE=1 /AUTO_STAGE "
                                       "/RETENTION=DEFAULT /RPL_CLASS=GOLD");
        dialog.btnCancel->click();
    });
    browser->CloneFSET();

    browser->lvGeneral->findCaption("LOGFS")->setSelected(true);
    browser->lvGeneral->findCaption("DATA")->setSelected(false);
    m_boxes.answer(ModalResult::Ok);
    whileShown<TfrmFSNew>([&](TfrmFSNew& dialog) {
        // Drops the read request, which is answered by hand below and not by the sample site.
        commands();
        // XML that breaks off cannot be parsed. The dialog reports it with a code at the end of
        // the message, leaves its fields empty and lets the user cancel.
        answer(dialog, "<QNXML><FSETINFO>");
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_TRUE(dialog.Props->edtLimit->text().isEmpty());
        dialog.btnCancel->click();
    });
    browser->CloneFSET();
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X240)"));
}

TEST_F(FSETDialogs, PropertiesShowTheFSETsValues)
{
    browser->lvGeneral->findCaption("LOGFS")->setSelected(true);
    // Set as the last step of the handler, so it stays false if the dialog never opened or an
    // ASSERT left the handler early.
    bool checked = false;
    whileShown<TfrmFSProps>([&](TfrmFSProps& dialog) {
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW FSET LOGFS /VSET=PRIMARY1 /FULL /XML"});
        answer(dialog, siteReply(lines[0]));
        ASSERT_EQ(dialog.grdProps->rowCount(), 15);
        // The values are shown with thousands separators and units: a retention of 30 becomes "30
        // days", an update percent of 0 becomes "0%". A limit of 0 stands without a unit.
        const std::vector<std::pair<QString, QString>> rows = {
            {"FSET Name:", "LOGFS"}, {"Directory:", "PRIMARY"},      {"General allocated:", "50,000 KB"},
            {"Limit:", "0"},         {"Replication class:", "none"}, {"Retention:", "30 days"},
            {"Size:", "102,400 KB"}, {"State:", "CONTIGUOUS"},       {"Update percent:", "0%"},
            {"VSET:", "PRIMARY1"},
        };
        // Rows are found by their label, so the order of the grid is left open.
        for (const auto& [label, shown] : rows)
            for (int row = 0; row < dialog.grdProps->rowCount(); ++row) {
                if (dialog.grdProps->item(row, 0)->text() == label) {
                    EXPECT_EQ(dialog.value(row), shown) << label.toStdString();
                }
            }
        EXPECT_GE(dialog.grdProps->columnWidth(1), 250);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "fset-properties").isEmpty());
        checked = true;
    });
    browser->ShowFSETProps();
    EXPECT_TRUE(checked);
    // The empty value and DEFAULT are tried on the function itself, as LOGFS has a number of days.
    EXPECT_EQ(fsetRetentionShown(""), "N/A");
    EXPECT_EQ(fsetRetentionShown("DEFAULT"), "DEFAULT");

    // The grid depends on the release: 5.5 has two rows fewer than the 15 above.
    main->QNVer.Release = "5.5";
    whileShown<TfrmFSProps>([&](TfrmFSProps& dialog) {
        EXPECT_EQ(dialog.grdProps->rowCount(), 13);
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, "<QNXML><FSETINFO>");
        // The test closes the dialog itself here; otherwise the browser's call would not return.
        dialog.setModalResult(ModalResult::Cancel);
    });
    browser->ShowFSETProps();
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X241)"));
}

TEST_F(FSETDialogs, SetSendsOneCommandPerRaisedFlagInOrder)
{
    browser->lvGeneral->findCaption("DATA")->setSelected(true);
    std::vector<std::string> lines;
    whileShown<TfrmFSSet>([&](TfrmFSSet& dialog) {
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        const std::vector<std::string> read = commands();
        ASSERT_EQ(read, std::vector<std::string>{"SHOW FSET DATA /VSET=PRIMARY1 /FULL /XML"});
        answer(dialog, siteReply(read[0]));
        // Set FSET shows sizes in KB with separators, 2,048,000 for the limit, where Clone shows
        // the same limit as 2048000.
        EXPECT_EQ(dialog.Props->cbxSize->currentText(), "KB");
        EXPECT_EQ(dialog.Props->edtSize->text(), "1,024,000");
        EXPECT_EQ(dialog.Props->edtLimit->text(), "2,048,000");
        EXPECT_EQ(dialog.Props->edtUpdate->text(), "1");
        EXPECT_TRUE(dialog.Props->chkAutoStage->isChecked());
        EXPECT_EQ(dialog.Props->cbxRplClass->currentText(), "GOLD");
        // Filling the fields from the reply must raise no flag. Otherwise Set would be enabled at
        // once and would send back values that nobody changed.
        EXPECT_FALSE(dialog.btnSet->isEnabled());
        EXPECT_EQ(dialog.Flags, TfrmFSSet::Changes{});
        // Edits raise their flags; the commands go in the flags' order, not the edits'.
        dialog.Props->edtUpdate->clear();
        // The field is cleared first because typed characters are added to what is there.
        QTest::keyClicks(dialog.Props->edtUpdate, "30");
        dialog.Props->edtSize->clear();
        QTest::keyClicks(dialog.Props->edtSize, "2,000,000");
        EXPECT_TRUE(dialog.btnSet->isEnabled());
        dialog.btnSet->click();
        // answerAll replies to each command in turn and collects them; the next command goes out
        // only after the reply to the one before.
        lines = answerAll(dialog);
        // Set strips the separators typed by the user and writes the plain number back. With the
        // unit still at KB, 2,000,000 becomes /SIZE=2000000K.
        EXPECT_EQ(dialog.Props->edtSize->text(), "2000000");
        EXPECT_EQ(dialog.Hint, "Modified");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    browser->SetFSETs();
    // The update percent was edited first, but the size command leads.
    EXPECT_EQ(lines, (std::vector<std::string>{"SET FSET DATA /VSET=PRIMARY1 /REPORT /SIZE=2000000K",
                                               "SET FSET DATA /VSET=PRIMARY1 /REPORT /UPDATE=30"}));
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET * /VSET=PRIMARY1 /FULL /XML"});
    // The sample site is asked directly, past the browser, to show that the new percent was really
    // stored.
    EXPECT_NE(siteReply("SHOW FSET DATA /VSET=PRIMARY1 /FULL /XML").find("<UPDATE_PERCENT>30</UPDATE_PERCENT>"),
              std::string::npos);
}

TEST_F(FSETDialogs, AContiguousFSETsSizeStopsTheRunAndStagingGoesOnThenOff)
{
    browser->lvGeneral->findCaption("LOGFS")->setSelected(true);
    whileShown<TfrmFSSet>([&](TfrmFSSet& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        // One more digit is enough to raise the size flag. The number itself does not matter, and
        // the check below looks only for /SIZE=.
        QTest::keyClicks(dialog.Props->edtSize, "0");
        // This raises a second flag, so that there is a later command for the failed size to hold
        // back.
        QTest::keyClicks(dialog.Props->edtUpdate, "5");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnSet->click();
        // Only the size is out at this point; the update command would wait for its reply.
        const std::vector<std::string> size = commands();
        ASSERT_EQ(size.size(), 1u);
        EXPECT_NE(size[0].find("/SIZE="), std::string::npos);
        answer(dialog, siteReply(size[0]));
        EXPECT_TRUE(m_boxes.texts().back().startsWith("The Arkelon system generated an XRSSIZELIMIT error"));
        EXPECT_TRUE(m_boxes.texts().back().contains("FSET \"LOGFS\" was created to be CONTIGUOUS"));
        EXPECT_TRUE(commands().empty()); // no update line follows
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        // The dialog stays open after the error and Cancel is enabled again, so the user can
        // correct the size or leave.
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        dialog.btnCancel->click();
    });
    browser->SetFSETs();

    std::vector<std::string> lines;
    browser->lvGeneral->findCaption("LOGFS")->setSelected(false);
    browser->lvGeneral->findCaption("DATA")->setSelected(true);
    whileShown<TfrmFSSet>([&](TfrmFSSet& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        ASSERT_TRUE(dialog.Props->chkAutoStage->isChecked());
        // DATA starts with staging on. After two clicks only StageOn is raised, after the third
        // both are. A toggle to on clears StageOff, but a toggle to off leaves StageOn standing.
        dialog.Props->chkAutoStage->click(); // off
        dialog.Props->chkAutoStage->click(); // on again: ends on
        EXPECT_TRUE(dialog.Flags[TfrmFSSet::StageOn]);
        EXPECT_FALSE(dialog.Flags[TfrmFSSet::StageOff]);
        dialog.Props->chkAutoStage->click(); // off again
        EXPECT_TRUE(dialog.Flags[TfrmFSSet::StageOn]);
        EXPECT_TRUE(dialog.Flags[TfrmFSSet::StageOff]);
        dialog.btnSet->click();
        lines = answerAll(dialog);
    });
    browser->SetFSETs();
    // With both flags raised both commands go, on before off, so the FSET ends with staging off as
    // the box shows.
    EXPECT_EQ(lines, (std::vector<std::string>{"SET FSET DATA /VSET=PRIMARY1 /REPORT /AUTO_STAGE",
                                               "SET FSET DATA /VSET=PRIMARY1 /REPORT /NOAUTO_STAGE"}));
}

TEST_F(FSETDialogs, SeveralFSETsEachGetTheirCommandsWithTheirVSET)
{
    // The list is filled by hand to mix rows of two VSETs. The first sub-item is the VSET, and the
    // commands take it from there.
    browser->lvGeneral->clear();
    for (const auto& [fset, vset] : std::vector<std::pair<const char*, const char*>>{
             {"DATA", "PRIMARY1"}, {"LOGFS", "PRIMARY1"}, {"BKFS", "BACKUP1"}}) {
        ui::TListItem* row = browser->lvGeneral->add(fset);
        row->addSubItem(vset);
        row->setSelected(true);
    }
    main->StrictRetention = true;
    std::vector<std::string> lines;
    whileShown<TfrmFSSet>([&](TfrmFSSet& dialog) {
        EXPECT_EQ(dialog.edtName->text(), "Multiple...");
        // With several FSETs there is no single set of values to show, so nothing is read, and Set
        // is enabled without waiting for an edit.
        EXPECT_TRUE(commands().empty());
        EXPECT_TRUE(dialog.btnSet->isEnabled());
        // Under strict retention the note stands in place of the retention group when several
        // FSETs are selected.
        EXPECT_TRUE(dialog.lblNoReten->isVisible());
        EXPECT_FALSE(dialog.Props->grpRetention->isVisible());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "set-fset-strict").isEmpty());
        dialog.chkRelease->click();
        dialog.btnSet->click();
        lines = answerAll(dialog);
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    browser->SetFSETs();
    // One raised flag and three FSETs make three commands, in the order of the rows, each with the
    // VSET of its own row.
    EXPECT_EQ(lines, (std::vector<std::string>{"SET FSET DATA /VSET=PRIMARY1 /REPORT /RELEASE",
                                               "SET FSET LOGFS /VSET=PRIMARY1 /REPORT /RELEASE",
                                               "SET FSET BKFS /VSET=BACKUP1 /REPORT /RELEASE"}));
}

// One FSET under strict retention, read from the site. After that commandFor() is called for each
// kind of change, which builds its line from the fields without sending it or needing a flag.
TEST_F(FSETDialogs, TheRetentionReadAndTheLinesOfEachFlag)
{
    main->StrictRetention = true;
    browser->lvGeneral->findCaption("LOGFS")->setSelected(true);
    whileShown<TfrmFSSet>([&](TfrmFSSet& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_TRUE(dialog.Props->rbRetenDays->isChecked());
        EXPECT_EQ(dialog.Props->spnReten->value(), 30);
        // The spin box starts at the FSET's own 30 days and Default is disabled, so under strict
        // retention the period cannot be set below its present value here.
        EXPECT_EQ(dialog.Props->spnReten->minimum(), 30);
        EXPECT_FALSE(dialog.Props->rbRetenDef->isEnabled());
        EXPECT_EQ(dialog.Props->cbxRplClass->currentText(), "<none>");
        dialog.Props->cbxLimit->setCurrentText("GB");
        // The comma counts as a thousands separator and not as a decimal point: "1,5" with GB
        // gives /LIMIT=15G.
        dialog.Props->edtLimit->setText("1,5");
        dialog.Props->cbxSize->setCurrentText("Bytes");
        dialog.Props->edtSize->setText("4,096");
        dialog.Props->chkRetenForce->setChecked(true);
        const std::vector<std::pair<TfrmFSSet::Change, std::string>> cases = {
            {TfrmFSSet::Size, "/SIZE=4096"},
            {TfrmFSSet::Limit, "/LIMIT=15G"},
            {TfrmFSSet::RplClass, "/NORPL_CLASS"},
            {TfrmFSSet::Retention, "/RETENTION=30"},
            {TfrmFSSet::ForceRetention, "/FORCE_RETENTION"},
            {TfrmFSSet::Release, "/RELEASE"},
        };
        for (const auto& [change, tail] : cases)
            EXPECT_EQ(dialog.commandFor(change, "LOGFS", "PRIMARY1"), "SET FSET LOGFS /VSET=PRIMARY1 /REPORT " + tail);
        // A class name goes out in upper case, whatever way it was entered.
        dialog.Props->cbxRplClass->setCurrentText("silver");
        EXPECT_EQ(dialog.commandFor(TfrmFSSet::RplClass, "LOGFS", "PRIMARY1"),
                  "SET FSET LOGFS /VSET=PRIMARY1 /REPORT /RPL_CLASS=SILVER");
        // Building the line also changes the field: the cleaned number replaces "1,5".
        EXPECT_EQ(dialog.Props->edtLimit->text(), "15");
        dialog.btnCancel->click();
    });
    browser->SetFSETs();
}

TEST_F(FSETDialogs, PartitionsListTheVolumesAndSort)
{
    browser->lvGeneral->findCaption("DATA")->setSelected(true);
    whileShown<TfrmFSPart>([&](TfrmFSPart& dialog) {
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW PARTITION DATA /VSET=PRIMARY1 /XML"});
        answer(dialog, siteReply(lines[0]));
        ASSERT_EQ(dialog.lvParts->count(), 2);
        EXPECT_EQ(dialog.lvParts->item(0)->Caption(), "MIA001:A");
        // The numbers are shown with separators, so the columns hold text made for display and not
        // the raw reply.
        EXPECT_EQ(dialog.lvParts->item(0)->SubItems(), (QStringList{"PRIMARY", "512,000", "312,000", "4,500"}));
        // The first click on a column sorts it upwards and the second turns the order round: A
        // stays in front, then B comes first.
        dialog.lvPartsColumnClick(0);
        EXPECT_EQ(dialog.lvParts->item(0)->Caption(), "MIA001:A");
        dialog.lvPartsColumnClick(0);
        EXPECT_EQ(dialog.lvParts->item(0)->Caption(), "MIA001:B");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "fset-partitions").isEmpty());
        // Escape is sent to the list, which has the keyboard in this dialog, and must still close
        // it.
        QTest::keyClick(dialog.lvParts, Qt::Key_Escape);
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    });
    browser->ShowFSETPartitions();

    // Called last, as it starts from the selection of DATA made above.
    logfsHasNoPartitions();
}

TEST_F(FSETDialogs, TheFiltersTakeOneWildcardNotInFront)
{
    // The second argument is only the subject of the message; the rule is the same for both. An
    // empty result means that the pattern is accepted.
    for (const char* what : {"Names", "Names and IDs"}) {
        EXPECT_EQ(patternWarning("*", what), "");
        EXPECT_EQ(patternWarning("AB*", what), "");
        EXPECT_EQ(patternWarning("AB", what), "");
        EXPECT_EQ(patternWarning("*AB", what),
                  std::string(what) + " may not begin with a wildcard character \r\nunless it is the only character.");
        EXPECT_EQ(patternWarning("A*B*", what), std::string(what) + " may not contain multiple wildcard characters.");
    }

    // The FSET filter's query, run by the browser.
    whileShown<TfrmFSFilter>([&](TfrmFSFilter& dialog) {
        EXPECT_EQ(dialog.lblPattern->text(), "Include names like:");
        EXPECT_EQ(dialog.edtPattern->text(), "*");
        // One answer for the one refusal; the second OK shows no box.
        m_boxes.answer(ModalResult::Ok);
        dialog.edtPattern->setText("*AB");
        dialog.btnOK->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        dialog.edtPattern->clear();
        // Typed small letters become capitals, so "da*" asks for DA*.
        QTest::keyClicks(dialog.edtPattern, "da*");
        dialog.btnOK->click();
        // The dialog sends nothing itself. It leaves the whole query in Hint, and the browser runs
        // it after the dialog has closed.
        EXPECT_EQ(dialog.Hint, "SHOW FSET DA* /VSET=PRIMARY1 /FULL /XML");
    });
    browser->FilterFSETs();
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET DA* /VSET=PRIMARY1 /FULL /XML"});
    EXPECT_EQ(browser->lvGeneral->column(0).caption, "FSET Name");
    EXPECT_EQ(captions(*browser->lvGeneral), QStringList{"DATA"});

    whileShown<TfrmFSFilter>([&](TfrmFSFilter& dialog) {
        // With the pattern left at "*", this widens the query to /VSET=*. The browser marks such a
        // list with a star after the column caption.
        dialog.chkAllVSETs->setChecked(true);
        dialog.btnOK->click();
    });
    browser->FilterFSETs();
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW FSET * /VSET=* /FULL /XML"});
    EXPECT_EQ(browser->lvGeneral->column(0).caption, "FSET Name*");

    // A pattern that would add a qualifier is refused; Cancel lists nothing.
    whileShown<TfrmFSFilter>([&](TfrmFSFilter& dialog) {
        dialog.edtPattern->setText("A /VSET=X");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        // The refusal keeps the dialog open, so the test has to cancel it before the browser's
        // call can return.
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        dialog.btnCancel->click();
    });
    browser->FilterFSETs();
    EXPECT_TRUE(commands().empty());

    // The general filter sends nothing and leaves its pattern.
    TfrmFilter filter(main);
    EXPECT_EQ(filter.lblPattern->text(), "Include names or IDs like:");
    filter.edtPattern->setText("A*B*");
    m_boxes.answer(ModalResult::Ok);
    filter.btnOKClick();
    EXPECT_EQ(m_boxes.texts().back(), "Names and IDs may not contain multiple wildcard characters.");
    filter.edtPattern->setText("AB*");
    filter.btnOKClick();
    EXPECT_EQ(filter.modalResult(), ModalResult::Ok);
    EXPECT_EQ(filter.Hint, "AB*"); // the entry is the result
    EXPECT_TRUE(commands().empty());

    // Typed names are upper case, unless the list's names are case-sensitive.
    for (const bool caseSensitive : {false, true}) {
        // A new dialog for each pass, since caseSensitive() changes the label and the handling of
        // input for the dialog it is called on.
        TfrmFilter names(main);
        if (caseSensitive)
            names.caseSensitive();
        names.edtPattern->setText("ab*");
        // setText does not emit textEdited, so the signal is sent by hand to run what typing would
        // run.
        emit names.edtPattern->textEdited("ab*");
        EXPECT_EQ(names.edtPattern->text(), caseSensitive ? "ab*" : "AB*");
        EXPECT_EQ(names.lblPattern->text(), caseSensitive ? "Include case-sensitive names like:"
                                                          : "Include names or IDs like:");
    }
}

// The older browser lists no VSETs at start and reads its lists as plain text (the browser's own readers): its
// FSET list and VSET list are filled here as the browser would show them, and the dialogs that take the tree's VSET
// node are opened with that preset.
class OlderFSETDialogs : public FSETDialogBase
{
protected:
    // Chosen in the constructor, since the fixture's SetUp comes later and has to find it.
    OlderFSETDialogs() { m_configuration = Configuration::Older; }

    void SetUp() override
    {
        FSETDialogBase::SetUp();
        browser->lvVSETs->clear();
        browser->lvVSETs->add(QStringLiteral("PRIMARY1"));
        fillFSETs();
    }

    // Starts from an empty list, so it can be called again after a test has made the browser
    // refresh. The sub-items are the VSET and then the directory. New rows are not selected, so
    // each test selects its own.
    void fillFSETs()
    {
        browser->lvGeneral->clear();
        for (const char* fset : {"DATA", "LOGFS"}) {
            ui::TListItem* row = browser->lvGeneral->add(QString::fromLatin1(fset));
            row->addSubItem(QStringLiteral("PRIMARY1"));
            row->addSubItem(QStringLiteral("PRIMARY"));
        }
    }

    //! The dialog opened as the browser opens it from the VSET node PRIMARY1 of the primary directory.
    QString openFromPrimary1(StorageDialogKind kind)
    {
        StorageDialogPreset preset;
        preset.file.vset = "PRIMARY1";
        preset.directory = "PRIMARY";
        return openStorageDialog(*browser, kind, preset).value_or(QString());
    }

    //! The dialog's one request, without "/XML", answered by the site's plain listing.
    void answerPlain(const TStorageDialog& dialog, const std::string& expected)
    {
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{expected});
        const std::string reply = siteReply(lines[0]);
        // Makes sure that the site really answered in plain text; with an XML reply the test would
        // not reach the plain reader.
        ASSERT_EQ(reply.find("<?xml"), std::string::npos) << reply;
        answer(dialog, reply);
    }
};

// The older build's Create and Clone FSET: no staging, retention or replication class, neither shown nor sent;
// the clone reads the plain listing.
TEST_F(OlderFSETDialogs, CreateAndCloneHaveNoStagingOrRetention)
{
    ASSERT_TRUE(main->OlderBuild());
    std::vector<std::string> lines;
    // Opened from the preset, the dialog knows that PRIMARY1 is in the primary directory. The
    // retention part is hidden even so, which puts the cause on the build and not on the
    // directory.
    whileShown<TfrmFSNew>([&](TfrmFSNew& dialog) {
        EXPECT_FALSE(dialog.Props->pnlRetention->isVisible());
        EXPECT_FALSE(dialog.Props->chkAutoStage->isVisible());
        dialog.edtFSET->setText("F1");
        QTest::keyClicks(dialog.Props->edtSize, "10");
        dialog.Props->cbxSize->setCurrentText("MB");
        QTest::keyClicks(dialog.Props->edtUpdate, "20");
        dialog.chkContiguous->click();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreate->click();
        lines = commands();
        ASSERT_EQ(lines.size(), 1u);
        answer(dialog, siteReply(lines[0]));
        EXPECT_EQ(m_boxes.texts().back(), "The new file set was successfully created.");
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
        dialog.btnCancel->click();
    });
    EXPECT_EQ(openFromPrimary1(StorageDialogKind::FSETCreate), "Modified");
    // The same entries in the current build end with /RETENTION=DEFAULT; here that part is
    // missing.
    EXPECT_EQ(lines,
              std::vector<std::string>{"CREATE FSET F1 /REPORT /VSET=PRIMARY1 /NONCONTIGUOUS /SIZE=10M /UPDATE=20"});
    // The site is asked in the XML form directly. This only looks at what it stored and does not
    // pass through the older build's readers.
    EXPECT_NE(siteReply("SHOW FSET F1 /VSET=PRIMARY1 /FULL /XML").find("<FSET>F1</FSET>"), std::string::npos);

    browser->lvGeneral->clearSelection();
    browser->lvGeneral->findCaption("DATA")->setSelected(true);
    whileShown<TfrmFSNew>([&](TfrmFSNew& dialog) {
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        // Cancel is disabled until this reply has been read, as in the current build.
        answerPlain(dialog, "SHOW FSET DATA /VSET=PRIMARY1 /FULL");
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        EXPECT_EQ(dialog.Props->edtLimit->text(), "2048000");
        EXPECT_EQ(dialog.Props->edtUpdate->text(), "1");
        EXPECT_FALSE(dialog.Props->chkAutoStage->isChecked()); // DATA stages automatically in the current build
        dialog.edtFSET->setText("DATA2");
        // Only limit and update percent are left to copy. Staging, retention and the class GOLD,
        // which the current build adds for DATA, do not appear.
        EXPECT_EQ(dialog.createLine(), "CREATE FSET DATA2 /REPORT /VSET=PRIMARY1 /LIMIT=2048000 /UPDATE=1");
        dialog.btnCancel->click();
    });
    browser->CloneFSET();
}

// The older build's Set FSET reads the plain listing's sizes and offers no staging, retention or class.
TEST_F(OlderFSETDialogs, SetReadsThePlainListingWithoutStagingOrRetention)
{
    browser->lvGeneral->findCaption("DATA")->setSelected(true);
    std::vector<std::string> lines;
    whileShown<TfrmFSSet>([&](TfrmFSSet& dialog) {
        // The values below equal those of the current build's test, so the plain reader and the
        // XML reader agree on them.
        answerPlain(dialog, "SHOW FSET DATA /VSET=PRIMARY1 /FULL");
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(dialog.Props->cbxSize->currentText(), "KB");
        EXPECT_EQ(dialog.Props->edtSize->text(), "1,024,000");
        EXPECT_EQ(dialog.Props->edtLimit->text(), "2,048,000");
        EXPECT_EQ(dialog.Props->edtUpdate->text(), "1");
        EXPECT_FALSE(dialog.Props->chkAutoStage->isVisible());
        EXPECT_FALSE(dialog.Props->pnlRetention->isVisible());
        // Reading the plain listing must not raise flags either, or unchanged values would be
        // sent.
        EXPECT_FALSE(dialog.btnSet->isEnabled());
        EXPECT_EQ(dialog.Flags, TfrmFSSet::Changes{});
        dialog.Props->edtUpdate->clear();
        QTest::keyClicks(dialog.Props->edtUpdate, "30");
        dialog.btnSet->click();
        lines = answerAll(dialog);
        EXPECT_EQ(dialog.Hint, "Modified");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    browser->SetFSETs();
    EXPECT_EQ(lines, std::vector<std::string>{"SET FSET DATA /VSET=PRIMARY1 /REPORT /UPDATE=30"});
    // Takes the browser's new list request off the queue without answering it, so that the later
    // check for no commands holds. The rows are then put back by hand.
    commands(); // the browser's list again
    fillFSETs();
    EXPECT_NE(siteReply("SHOW FSET DATA /VSET=PRIMARY1 /FULL /XML").find("<UPDATE_PERCENT>30</UPDATE_PERCENT>"),
              std::string::npos);

    // Several FSETs: no strict-retention note, as there is no retention to set.
    browser->lvGeneral->findCaption("DATA")->setSelected(true);
    browser->lvGeneral->findCaption("LOGFS")->setSelected(true);
    main->StrictRetention = true;
    whileShown<TfrmFSSet>([&](TfrmFSSet& dialog) {
        EXPECT_EQ(dialog.edtName->text(), "Multiple...");
        EXPECT_TRUE(commands().empty());
        EXPECT_FALSE(dialog.lblNoReten->isVisible());
        EXPECT_FALSE(dialog.Props->pnlRetention->isVisible());
        // Nothing was changed, so the dialog is left through Cancel and no command is sent.
        dialog.btnCancel->click();
    });
    browser->SetFSETs();
}

// The older build's Partitions read the plain listing, one record per partition.
TEST_F(OlderFSETDialogs, PartitionsReadThePlainListing)
{
    browser->lvGeneral->findCaption("DATA")->setSelected(true);
    whileShown<TfrmFSPart>([&](TfrmFSPart& dialog) {
        // The plain listing gives the same two partitions, with the same formatting, as the XML
        // reply of the current build.
        answerPlain(dialog, "SHOW PARTITION DATA /VSET=PRIMARY1");
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        ASSERT_EQ(dialog.lvParts->count(), 2);
        EXPECT_EQ(dialog.lvParts->item(0)->Caption(), "MIA001:A");
        EXPECT_EQ(dialog.lvParts->item(0)->SubItems(), (QStringList{"PRIMARY", "512,000", "312,000", "4,500"}));
        EXPECT_EQ(dialog.lvParts->item(1)->Caption(), "MIA001:B");
    });
    browser->ShowFSETPartitions();

    // The not-found answer has to be recognised in plain text as well, and closes the dialog in
    // the same way.
    logfsHasNoPartitions();
}

// The older build's FSET filter hands the browser the plain query; its checks are the current build's.
TEST_F(OlderFSETDialogs, TheFSETFilterAsksForThePlainListing)
{
    whileShown<TfrmFSFilter>([&](TfrmFSFilter& dialog) {
        // Only the pattern that starts with the wildcard needs an answer; DA* passes without a
        // message.
        m_boxes.answer(ModalResult::Ok);
        dialog.edtPattern->setText("*AB");
        dialog.btnOK->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        dialog.edtPattern->setText("DA*");
        dialog.btnOK->click();
        EXPECT_EQ(dialog.Hint, "SHOW FSET DA* /VSET=PRIMARY1 /FULL");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    // The query comes back as the result of opening the dialog. The preset supplied its VSET, and
    // /XML is left out for this build.
    EXPECT_EQ(openFromPrimary1(StorageDialogKind::FSETFilter), "SHOW FSET DA* /VSET=PRIMARY1 /FULL");
}

} // namespace
