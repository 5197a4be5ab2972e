// The VSET properties and settings dialogs on the fake shell, opened through the browser's actions on its VSET
// list and answered by the sample site: the grid read on every activation, the read of one VSET's values (a free
// pool's library, a primary VSET's archive and backup choices), the archive and backup lists with their FSETs,
// runs over one and several VSETs with their qualifiers, a property the storage manager refuses, and the narrowed
// layout.
#include "admin/frame/Conversions.h"
#include "admin/storage/VSETProps.h"
#include "admin/storage/VSETSet.h"

#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Drives the two VSET dialogs through a modal conversation: a handler is registered first, the
// browser action opens the dialog, and the handler plays the user, by clicking and typing, and the
// storage manager, by answering. commands() hands over the lines sent since the last call, so a
// test that leaves one uncollected sees it in its next check. siteReply() runs a line against the
// sample site, and a SET changes that site, which is why vset() can confirm a run afterwards. An
// ASSERT inside a handler ends only the handler, so results needed later go to locals outside.
QStringList items(const QComboBox& box)
{
    QStringList texts;
    for (int index = 0; index < box.count(); ++index)
        texts << box.itemText(index);
    return texts;
}

//! The control's background colour as "#rrggbb".
QString colour(const QWidget* control)
{
    return control->palette().color(QPalette::Base).name();
}

class VSETDialogs : public ObjectDialogs
{
protected:
    //! Activates the dialog (the read comes with the activation); the lines it sent.
    std::vector<std::string> activated(TfrmVSProps& dialog)
    {
        dialog.activateWindow();
        std::vector<std::string> lines;
        // The activation arrives through the event loop, so the lines are polled for, up to 30
        // seconds. commands() empties its store, so the first non-empty batch is kept in lines and
        // ends the wait; asking once more would lose it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                lines = commands();
                return !lines.empty();
            },
            30000));
        return lines;
    }

    // Asks the sample site directly, without dialog or browser, so the record shows what the SETs
    // answered by siteReply() left behind, not what a control displays.
    std::string vset(std::string_view name) { return siteReply("SHOW VSET " + std::string(name) + " /FULL /XML"); }

    //! Opens Set VSET on the rows, answers its read and runs the body.
    void setVSETs(const QStringList& rows, std::function<void(TfrmVSSet&)> body)
    {
        selectRows(*browser->lvVSETs, rows);
        // The handler has to be in place before SetVSETs() opens the dialog below.
        whileShown<TfrmVSSet>([this, body](TfrmVSSet& dialog) {
            // With several VSETs the name field holds "Multiple..." and no read goes out, so there
            // is nothing to answer. With one, exactly one line must be waiting; otherwise the
            // ASSERT leaves the handler and body is not run.
            if (dialog.edtName->text() != "Multiple...") {
                const std::vector<std::string> lines = commands();
                ASSERT_EQ(lines.size(), 1u);
                answer(dialog, siteReply(lines[0]));
            }
            body(dialog);
        });
        browser->SetVSETs();
    }
};

TEST_F(VSETDialogs, PropertiesFillTheGridAndReadAgainOnEachActivation)
{
    selectRows(*browser->lvVSETs, {"ARCHIVE1"});
    // Set as the handler's last step: a failed ASSERT, or a dialog that was not shown, leaves it
    // false, and the check after ShowVSETProps() then fails.
    bool checked = false;
    whileShown<TfrmVSProps>([&](TfrmVSProps& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "VSET Properties");
        const std::vector<std::string> lines = activated(dialog);
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW VSET ARCHIVE1 /FULL /XML"});
        answer(dialog, siteReply(lines[0]));
        ASSERT_EQ(dialog.grdProps->rowCount(), 20);
        // After the name, the rows are sorted by label. The expected dates are made with
        // QNDateToStr(), so they hold for whatever format it yields. Sizes are grouped by
        // thousands with their unit, 2,048,000 KB, while Limit has none, and the memo checks that
        // & and <> come through the XML as plain characters.
        const std::vector<std::pair<QString, std::string>> rows = {
            {" VSET Name:", "ARCHIVE1"},
            {" Archive FSET:", "none"},
            {" Archive VSET:", "none"},
            {" Backup FSET:", "none"},
            {" Backup VSET:", "none"},
            {" Created:", GenFuncs::QNDateToStr("03-MAR-2024 11:00:00")},
            {" Cycle:", "0"},
            {" Deactivate:", "0"},
            {" Directory:", "ARCHIVE"},
            {" Expire:", "0"},
            {" Free:", "1,024,000 KB"},
            {" Gen'l allocated:", "1,024,000 KB"},
            {" Hold:", "HOLD"},
            {" Library:", ""},
            {" Limit:", "0"},
            {" Media:", "OEB"},
            {" Memo:", "Shelf archive & long-term <records>"},
            {" Modified:", GenFuncs::QNDateToStr("20-NOV-2026 10:12:00")},
            {" Sides:", "2"},
            {" Size:", "2,048,000 KB"},
        };
        for (int row = 0; row < 20; ++row) {
            EXPECT_EQ(dialog.grdProps->item(row, 0)->text(), rows[size_t(row)].first) << row;
            EXPECT_EQ(dialog.value(row).toStdString(), rows[size_t(row)].second) << row;
        }
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "vset-properties").isEmpty());

        // Another activation reads again, under a new tag.
        const intptr_t firstTag = dialog.Tag;
        dialog.FormActivate();
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VSET ARCHIVE1 /FULL /XML"});
        EXPECT_NE(dialog.Tag, firstTag);
        // Values other than the site's show that the grid is filled again from the second answer:
        // row 12 is Hold, HOLD before and NOHOLD now, and row 14 is Limit, 0 before and 1048576,
        // grouped as 1,048,576, now.
        answer(dialog, recordDocument("VSETINFO", {{"VSET", "ARCHIVE1"}, {"HOLD", "NOHOLD"}, {"LIMIT", "1048576"}}));
        EXPECT_EQ(dialog.value(12), "NOHOLD");
        EXPECT_EQ(dialog.value(14), "1,048,576");
        checked = true;
    });
    browser->ShowVSETProps();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(VSETDialogs, PropertiesWithNoRowOrSeveralOnlyBeepAndABadDocumentShowsItsError)
{
    for (const QStringList& rows : {QStringList{}, QStringList{"PRIMARY1", "BACKUP1"}}) {
        selectRows(*browser->lvVSETs, rows);
        const uint64_t beeps = ui::beepCount();
        browser->ShowVSETProps();
        EXPECT_EQ(ui::beepCount(), beeps + 1);
        EXPECT_TRUE(commands().empty());
    }
    selectRows(*browser->lvVSETs, {"BACKUP1"});
    // The answer is queued before the box opens, because the box holds up the code that raised it
    // until it is answered.
    m_boxes.answer(ModalResult::Ok);
    whileShown<TfrmVSProps>([&](TfrmVSProps& dialog) {
        activated(dialog);
        // VSET is not closed, so the document does not parse: the grid stays empty and one box
        // ending in (X216) appears.
        answer(dialog, "<QNXML><VSETINFO><VSET>BACKUP1</VSETINFO>");
        EXPECT_EQ(dialog.value(0), "");
        // Closing the box activates the dialog again; the failed read is not repeated, box after box.
        dialog.FormActivate();
        EXPECT_TRUE(commands().empty());
    });
    browser->ShowVSETProps();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].endsWith(" (X216)"));
}

TEST_F(VSETDialogs, SetReadsTheValuesAndThePrimaryVSETsChoices)
{
    // A primary VSET shows its archive and backup choices from its own record: each of the four
    // lists holds just the name now set. The longer lists are asked for when a box is ticked, as
    // the archive test below shows.
    setVSETs({"PRIMARY1"}, [&](TfrmVSSet& dialog) {
        EXPECT_EQ(dialog.edtName->text(), "PRIMARY1");
        EXPECT_EQ(items(*dialog.cbxLibrary), (QStringList{"Default", "L00", "L01"}));
        EXPECT_EQ(dialog.cbxSize->currentText(), "KB");
        EXPECT_EQ(dialog.cbxLimit->currentText(), "KB");
        EXPECT_EQ(dialog.edtSize->text(), "2,048,000");
        EXPECT_EQ(dialog.edtLimit->text(), "0");
        // A disk free pool keeps its library.
        EXPECT_FALSE(dialog.chkLibrary->isEnabled());
        EXPECT_EQ(items(*dialog.cbxArcVSET), QStringList{"ARCHIVE1"});
        EXPECT_EQ(items(*dialog.cbxArcFSET), QStringList{"ARFS"});
        EXPECT_EQ(items(*dialog.cbxBkVSET), QStringList{"BACKUP1"});
        EXPECT_EQ(items(*dialog.cbxBkFSET), QStringList{"BKFS"});
        EXPECT_TRUE(dialog.radNoHold->isChecked());
        EXPECT_EQ(dialog.edtMemo->text(), "Primary disk storage");
        // OK waits for a ticked box: nothing is chosen for change yet, so it is off, and ticking
        // Hold below turns it on together with the Hold radio button.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(dialog.lblLclStatus->text(), "");
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        // Values are shown but locked until their check box is ticked. The casts are needed
        // because the controls are of different classes and the initializer list needs a single
        // element type.
        for (QWidget* control : {static_cast<QWidget*>(dialog.edtCycle), static_cast<QWidget*>(dialog.cbxLibrary),
                                 static_cast<QWidget*>(dialog.cbxArcVSET), static_cast<QWidget*>(dialog.radHold)})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        dialog.chkLibrary->click(); // disabled: the click goes nowhere
        EXPECT_FALSE(dialog.cbxLibrary->isEnabled());
        dialog.chkHold->click();
        EXPECT_TRUE(dialog.radHold->isEnabled());
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "vset-settings-primary").isEmpty());
    });
    setVSETs({"BACKUP1"}, [&](TfrmVSSet& dialog) {
        EXPECT_TRUE(dialog.chkLibrary->isEnabled());
        EXPECT_EQ(dialog.cbxLibrary->currentText(), "L00");
        EXPECT_EQ(dialog.edtCycle->text(), "30");
        EXPECT_EQ(dialog.edtExpire->text(), "365");
        EXPECT_EQ(dialog.edtSize->text(), "204,800,000");
        EXPECT_TRUE(dialog.cbxArcVSET->count() == 0);
    });
}

TEST_F(VSETDialogs, CycleAndMemoOnOneVSETGoOneAfterTheOtherAndTheListIsAskedForAgain)
{
    std::vector<std::string> sent;
    QString hint;
    setVSETs({"BACKUP1"}, [&](TfrmVSSet& dialog) {
        dialog.chkCycle->click();
        dialog.edtCycle->setText("45");
        dialog.chkMemo->click();
        dialog.edtMemo->setText("Nightly backups, kept");
        dialog.btnOK->click();
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        // The memo goes only after the cycle's answer.
        const std::vector<std::string> first = commands();
        // Each ticked property is its own SET line, and the next is sent when the previous one has
        // been answered. Both buttons are off meanwhile, so the run can be neither started twice
        // nor cancelled halfway.
        EXPECT_EQ(first, std::vector<std::string>{"SET VSET BACKUP1 /REPORT /CYCLE=45"});
        answer(dialog, siteReply(first.at(0)));
        sent = answerAll(dialog);
        hint = dialog.Hint;
    });
    EXPECT_EQ(sent, std::vector<std::string>{"SET VSET BACKUP1 /REPORT /MEMO=\"Nightly backups, kept\""});
    EXPECT_EQ(hint, "Modified");
    // A run that ends with Modified makes the browser list the VSETs again once the dialog is
    // closed. The test with the answer APICMDEND shows the opposite: no Modified and no new list.
    const std::vector<std::string> refresh = commands();
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_TRUE(refresh[0].starts_with("SHOW VSET * ")) << refresh[0];
    const std::string record = vset("BACKUP1");
    EXPECT_NE(record.find("<CYCLE>45</CYCLE>"), std::string::npos) << record;
    EXPECT_NE(record.find("<MEMO>Nightly backups, kept</MEMO>"), std::string::npos) << record;
}

TEST_F(VSETDialogs, HoldOnTwoVSETsSendsOneCommandEachAndEmptiesTheSelection)
{
    std::vector<std::string> sent;
    setVSETs({"BACKUP1", "ARCHIVE1"}, [&](TfrmVSSet& dialog) {
        EXPECT_TRUE(commands().empty()); // several VSETs are not read
        dialog.chkHold->click();
        // With several VSETs no read has set the radio buttons, so Hold is chosen explicitly.
        dialog.radHold->setChecked(true);
        dialog.btnOK->click();
        sent = answerAll(dialog);
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"SET VSET BACKUP1 /REPORT /HOLD", "SET VSET ARCHIVE1 /REPORT /HOLD"}));
    EXPECT_EQ(browser->lvVSETs->selCount(), 0);
    EXPECT_NE(vset("BACKUP1").find("<HOLD>HOLD</HOLD>"), std::string::npos);
}

TEST_F(VSETDialogs, TheLibraryLimitAndSizeQualifiers)
{
    struct Case
    {
        const char* library;
        const char* limitUnit;
        const char* sizeUnit;
        std::vector<std::string> lines;
    };
    // Only the suffix follows the unit; the number is not converted. The limit 1,048,576 goes out
    // as 1,048,576K for KB and 1,048,576G for GB, the size 204,800,000 without a suffix for Bytes
    // and with M for MB. "Default" becomes /LIBRARY without a value, a named library /LIBRARY=L01.
    const std::vector<Case> cases = {
        {"Default",
         "KB",
         "Bytes",
         {"SET VSET BACKUP1 /REPORT /LIBRARY", "SET VSET BACKUP1 /REPORT /LIMIT=1,048,576K",
          "SET VSET BACKUP1 /REPORT /SIZE=204,800,000"}},
        {"L01",
         "GB",
         "MB",
         {"SET VSET BACKUP1 /REPORT /LIBRARY=L01", "SET VSET BACKUP1 /REPORT /LIMIT=1,048,576G",
          "SET VSET BACKUP1 /REPORT /SIZE=204,800,000M"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sent;
        selectRows(*browser->lvVSETs, {"BACKUP1"});
        whileShown<TfrmVSSet>([&](TfrmVSSet& dialog) {
            answer(dialog, recordDocument("VSETINFO", {{"VSET", "BACKUP1"},
                                                       {"DIRECTORY", "BACKUP"},
                                                       {"LIBRARY", "L00"},
                                                       {"LIMIT", "1048576"},
                                                       {"SIZE", "204800000"},
                                                       {"HOLD", "NOHOLD"}}));
            // Collects and drops the SHOW line of the read, which the loop below would otherwise
            // take for the first SET.
            commands();
            EXPECT_EQ(dialog.edtLimit->text(), "1,048,576");
            dialog.chkLibrary->click();
            dialog.cbxLibrary->setCurrentText(c.library);
            dialog.chkLimit->click();
            dialog.cbxLimit->setCurrentText(c.limitUnit);
            dialog.chkSize->click();
            dialog.cbxSize->setCurrentText(c.sizeUnit);
            dialog.btnOK->click();
            // Three boxes make three lines, so the fourth round finds none and leaves; five is
            // only a bound against a run that does not end.
            for (int step = 0; step < 5; ++step) {
                const std::vector<std::string> lines = commands();
                if (lines.empty())
                    break;
                sent.insert(sent.end(), lines.begin(), lines.end());
                answer(dialog, "VSET BACKUP1 Updated");
            }
        });
        browser->SetVSETs();
        EXPECT_EQ(sent, c.lines) << c.library;
        answered(); // the VSETs listed again
        ASSERT_EQ(cursor(), ui::Cursor::Default);
    }
}

TEST_F(VSETDialogs, ArchiveChoicesComeFromTheStorageManagerAndNoneSendsNoArcVSET)
{
    std::vector<std::string> sent;
    setVSETs({"PRIMARY1"}, [&](TfrmVSSet& dialog) {
        // Ticking Archive VSET asks for the VSETs of directory ARCHIVE and replaces the one name
        // from the record with "(none)" and the names in the answer. The FSET list is empty until
        // a VSET is chosen.
        dialog.chkArcVSET->click();
        EXPECT_EQ(dialog.lblLclStatus->text(), "Requesting archive VSETs ...");
        std::vector<std::string> lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW VSET * /DIRECTORY=ARCHIVE /XML"});
        answer(dialog, siteReply(lines[0]));
        EXPECT_EQ(items(*dialog.cbxArcVSET), (QStringList{"(none)", "ARCHIVE1"}));
        EXPECT_TRUE(dialog.cbxArcFSET->count() == 0);
        EXPECT_TRUE(dialog.cbxArcVSET->isEnabled());
        EXPECT_EQ(dialog.lblLclStatus->text(), "");

        // A VSET with FSETs lists them after "*".
        dialog.cbxArcVSET->setCurrentIndex(1);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(),
        // so the signal is raised by hand; the FSET request depends on it.
        emit dialog.cbxArcVSET->activated(1);
        lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW FSET * /VSET=ARCHIVE1 /XML"});
        answer(dialog, siteReply(lines[0]));
        EXPECT_EQ(items(*dialog.cbxArcFSET), (QStringList{"*", "ARFS"}));

        // "(none)" has none: the storage manager's not-found answer is told, the list stays empty.
        m_boxes.answer(ModalResult::Ok);
        dialog.cbxArcVSET->setCurrentIndex(0);
        emit dialog.cbxArcVSET->activated(0);
        lines = commands();
        ASSERT_EQ(lines.size(), 1u);
        answer(dialog, siteReply(lines[0]));
        EXPECT_TRUE(dialog.cbxArcFSET->count() == 0);
        dialog.btnOK->click();
        sent = answerAll(dialog);
    });
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "No FSETs have been created for the selected VSET.");
    // "(none)" turns into /NOARCVSET and the empty FSET list into /ARCFSET= without a value, so
    // one ticked box yields two lines. The site then holds none for both, where the record named
    // ARCHIVE1 and ARFS before.
    EXPECT_EQ(sent, (std::vector<std::string>{"SET VSET PRIMARY1 /REPORT /NOARCVSET",
                                              "SET VSET PRIMARY1 /REPORT /ARCFSET="}));
    const std::string record = vset("PRIMARY1");
    EXPECT_NE(record.find("<ARCVSET>none</ARCVSET>"), std::string::npos) << record;
    EXPECT_NE(record.find("<ARCFSET>none</ARCFSET>"), std::string::npos) << record;
}

TEST_F(VSETDialogs, OversizedListsShowTheirTexts)
{
    setVSETs({"PRIMARY1"}, [&](TfrmVSSet& dialog) {
        // The first piece of the answer is 48 characters long and already passes the limit of 40.
        // A VSET list that is too large is dropped whole: the box with X217, an empty list, and
        // the cursor back to normal.
        dialog.ReplyBuffer.setLimit(40);
        m_boxes.answer(ModalResult::Ok);
        dialog.chkBkVSET->click();
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW VSET * /DIRECTORY=BACKUP /XML"});
        answer(dialog, "<QNXML><VSETINFO><VSET>BACKUP1</VSET></VSETINFO>", SEQ_FIRST);
        answer(dialog, "<VSETINFO><VSET>BACKUP2</VSET></VSETINFO></QNXML>", SEQ_LAST);
        EXPECT_TRUE(dialog.cbxBkVSET->count() == 0);
        EXPECT_EQ(cursor(), ui::Cursor::Default);

        // An FSET list keeps what came before the limit.
        dialog.ReplyBuffer.setLimit(1 << 20);
        dialog.cbxBkVSET->addItem("BACKUP1");
        dialog.cbxBkVSET->setCurrentIndex(0);
        emit dialog.cbxBkVSET->activated(0);
        commands();
        // Lowered only after the request is out. The first piece has 55 characters and fits under
        // 60; the second brings the total to 91. BKFS, complete in the first piece, is kept after
        // "*", and MORE, which came with the second, is left out.
        dialog.ReplyBuffer.setLimit(60);
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, "<QNXML><FSETINFO><FSET>BKFS</FSET></FSETINFO><FSETINFO>", SEQ_FIRST);
        answer(dialog, "<FSET>MORE</FSET></FSETINFO></QNXML>", SEQ_LAST);
        EXPECT_EQ(items(*dialog.cbxBkFSET), (QStringList{"*", "BKFS"}));
        EXPECT_EQ(cursor(), ui::Cursor::Default);
    });
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[0], "X217 - There is too much data to be processed correctly. The was caused by too many "
                                  "VSETs in an XML stream.");
    EXPECT_EQ(m_boxes.texts()[1],
              "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.");
}

TEST_F(VSETDialogs, ARefusedPropertyStopsTheRunWithItsControlInRed)
{
    std::vector<std::string> sent;
    m_boxes.answer(ModalResult::Ok);
    bool stopped = false;
    setVSETs({"BACKUP1"}, [&](TfrmVSSet& dialog) {
        dialog.chkSize->click();
        dialog.edtSize->setText("1,000");
        dialog.chkHold->click();
        dialog.btnOK->click();
        sent = answerAll(dialog);
        EXPECT_TRUE(dialog.isVisible());
        // After a refusal the dialog stays open with both buttons on again, so the value can be
        // corrected and the run repeated.
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        EXPECT_EQ(colour(dialog.edtSize), QColor(Qt::red).name());
        const QString face = QApplication::palette().color(QPalette::Button).name();
        for (QWidget* control : {static_cast<QWidget*>(dialog.edtCycle), static_cast<QWidget*>(dialog.cbxSize),
                                 static_cast<QWidget*>(dialog.radNoHold), static_cast<QWidget*>(dialog.cbxBkFSET)})
            EXPECT_EQ(colour(control), face) << control->objectName().toStdString();
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "vset-settings-refused").isEmpty());
        stopped = true;

        // Hold is refused next: its chosen radio button is the red one.
        dialog.chkSize->click();
        m_boxes.answer(ModalResult::Ok);
        // With Size unticked, Hold is the one property left to send. The radio button still stands
        // at No Hold, as read from the site, so the line says /NOHOLD.
        dialog.btnOK->click();
        const std::vector<std::string> lines = commands();
        ASSERT_EQ(lines, std::vector<std::string>{"SET VSET BACKUP1 /REPORT /NOHOLD"});
        answer(dialog, "%QN-E-XRSLOCKED, VSET BACKUP1 is locked");
        EXPECT_EQ(colour(dialog.radNoHold), QColor(Qt::red).name());
        EXPECT_EQ(colour(dialog.edtSize), face);
    });
    EXPECT_TRUE(stopped);
    // The size below the allocation is refused; Hold is not sent after it.
    EXPECT_EQ(sent, std::vector<std::string>{"SET VSET BACKUP1 /REPORT /SIZE=1,000K"});
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Arkelon returned the following advisory message:"));
    EXPECT_NE(vset("BACKUP1").find("<SIZE>204800000</SIZE>"), std::string::npos);
}

TEST_F(VSETDialogs, AnAnswerWithNeitherMarkerNorAdvisoryGoesOnWithoutModified)
{
    std::vector<std::string> sent;
    // Starts as "unset", so the empty text expected below can only have been copied from the
    // dialog.
    QString hint = "unset";
    setVSETs({"BACKUP1"}, [&](TfrmVSSet& dialog) {
        dialog.chkDeactivate->click();
        dialog.edtDeactivate->setText("7");
        dialog.chkExpire->click();
        dialog.edtExpire->setText("400");
        dialog.btnOK->click();
        for (int step = 0; step < 3; ++step) {
            const std::vector<std::string> lines = commands();
            if (lines.empty())
                break;
            sent.insert(sent.end(), lines.begin(), lines.end());
            // This answer does not count as a failure: the run goes on from Deactivate to Expire
            // and the dialog closes with Ok. Hint stays empty, though, and the browser does not
            // ask for the list again.
            answer(dialog, "APICMDEND");
        }
        hint = dialog.Hint;
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"SET VSET BACKUP1 /REPORT /DEACTIVATE=7",
                                              "SET VSET BACKUP1 /REPORT /EXPIRE=400"}));
    EXPECT_EQ(hint, "");
    EXPECT_TRUE(commands().empty());
}

TEST_F(VSETDialogs, TypedValuesAreCheckedBeforeTheFirstCommand)
{
    struct Case
    {
        QCheckBox* TfrmVSSet::*box;
        QLineEdit* TfrmVSSet::*edit;
        const char* text;
        const char* refusal;
    };
    // 20001 and 10001 are one above their limits of 20,000 and 10,000. An empty field is refused
    // with the same text as a number too large, and the size refusal names the character it cannot
    // accept, the x in 12x.
    const std::vector<Case> cases = {
        {&TfrmVSSet::chkExpire, &TfrmVSSet::edtExpire, "20001", "Maximum \"Expire\" value is 20,000. Please re-enter."},
        {&TfrmVSSet::chkCycle, &TfrmVSSet::edtCycle, "", "Maximum \"Cycle\" value is 10,000. Please re-enter."},
        {&TfrmVSSet::chkDeactivate, &TfrmVSSet::edtDeactivate, "10001",
         "Maximum \"Deactivate\" value is 10,000. Please re-enter."},
        {&TfrmVSSet::chkMemo, &TfrmVSSet::edtMemo, "a \"b\"", "The Memo may not contain a double quote (\")."},
        {&TfrmVSSet::chkSize, &TfrmVSSet::edtSize, "12x",
         "The Size may not contain \"x\": it accepts digits and \",\" only."},
    };
    setVSETs({"BACKUP1"}, [&](TfrmVSSet& dialog) {
        for (const Case& c : cases) {
            (dialog.*c.box)->click();
            (dialog.*c.edit)->setText(c.text);
            m_boxes.answer(ModalResult::Ok);
            // Each refusal shows its box, puts the focus in the field concerned and sends nothing.
            // The check box is unticked after that, so the next case is not stopped by this
            // field's text.
            dialog.btnOK->click();
            EXPECT_EQ(m_boxes.texts().back().toStdString(), c.refusal);
            EXPECT_EQ(dialog.focusWidget(), dialog.*c.edit) << c.refusal;
            EXPECT_TRUE(commands().empty());
            (dialog.*c.box)->click();
        }
    });
}

TEST_F(VSETDialogs, AVSETThatIsNotPrimaryGetsTheNarrowedLayout)
{
    setVSETs({"ARCHIVE1"}, [&](TfrmVSSet& dialog) {
        // A VSET outside the primary directory gets no archive or backup settings, so these ten
        // controls are hidden and the dialog is narrowed around the rest.
        for (QWidget* control : {static_cast<QWidget*>(dialog.lblArcVSET), static_cast<QWidget*>(dialog.chkArcVSET),
                                 static_cast<QWidget*>(dialog.lblArcFSET), static_cast<QWidget*>(dialog.lblBkVSET),
                                 static_cast<QWidget*>(dialog.chkBkVSET), static_cast<QWidget*>(dialog.lblBkFSET),
                                 static_cast<QWidget*>(dialog.cbxArcVSET), static_cast<QWidget*>(dialog.cbxArcFSET),
                                 static_cast<QWidget*>(dialog.cbxBkVSET), static_cast<QWidget*>(dialog.cbxBkFSET)})
            EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();
        EXPECT_EQ(dialog.width(), 392);
        EXPECT_EQ(dialog.pnlBase->width(), 376);
        EXPECT_EQ(dialog.Bevel1->width(), 350);
        EXPECT_TRUE(dialog.radHold->isChecked()); // ARCHIVE1 is held
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "vset-settings-narrowed").isEmpty());
    });
    setVSETs({"PRIMARY1"}, [&](TfrmVSSet& dialog) { EXPECT_TRUE(dialog.chkArcVSET->isVisible()); });
    // Several VSETs are not read, so the wide layout stays even though ARCHIVE1, narrowed on its
    // own above, is among them.
    setVSETs({"PRIMARY1", "ARCHIVE1"}, [&](TfrmVSSet& dialog) { EXPECT_TRUE(dialog.chkArcVSET->isVisible()); });
}

} // namespace
