// The volume properties and settings dialogs on the fake shell, opened through the browser's actions on its volume
// list and answered by the sample site: the grid, the state check list and its keys, Copy Property and Escape,
// the read of one volume's values, the range checks and refused values, and runs over one and several volumes
// with the commands in their order, the side letter of Cycle and the VSET qualifier.
#include "admin/frame/Conversions.h"
#include "admin/storage/VolumeProps.h"
#include "admin/storage/VolumeSet.h"

#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Expected dates are put through the conversion instead of being spelled out, so the expectations
// follow whatever form it gives a date such as 12-JAN-2024 09:31:00.
std::string date(std::string_view text)
{
    return GenFuncs::QNDateToStr(text);
}

// The texts come back in the order of the list's rows, not in the order of the state text.
// Expectations therefore have to be written in list order: DEACTIVATED,ACTIVE is compared as
// Active, Deactivated.
QStringList checkedStates(const TfrmVolProps& dialog)
{
    QStringList checked;
    for (int row = 0; row < dialog.clbStates->count(); ++row)
        if (dialog.clbStates->item(row)->checkState() == Qt::Checked)
            checked << dialog.clbStates->item(row)->text();
    return checked;
}

// The base fixture is set up first and the volume list is filled after it, so a test can start by
// selecting rows by their volume ids.
class VolumeDialogs : public ObjectDialogs
{
protected:
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        listVolumes();
    }

    //! The site's volume record as its full document.
    std::string volume(std::string_view id)
    {
        // This asks the sample site directly, past the dialogs, so a test can check what a run has
        // really changed there. The id needs its quoted form: MIA001:A goes out as MIA"001":A.
        return siteReply("SHOW VOLUME " + GenFuncs::QuoteVolID(id) + " /FULL /XML");
    }
};

TEST_F(VolumeDialogs, PropertiesFillTheGridTheStatesAndTheLastStateChange)
{
    selectRows(*browser->lvGeneral, {"MIA001:A"});
    // Set as the last step of the callback. A failed ASSERT inside the lambda returns from the
    // lambda alone, so the flag also shows that the checks ran to their end.
    bool checked = false;
    // The callback has to be registered before the browser's action, because the dialog is opened
    // and finished within that call.
    whileShown<TfrmVolProps>([&](TfrmVolProps& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Volume Properties");
        EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
        const std::vector<std::string> lines = commands();
        // commands() hands over the lines sent since the last call and empties the list. The size
        // and content are asserted here because lines[0] is used for the reply.
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW VOLUME MIA\"001\":A /FULL /XML"});
        answer(dialog, siteReply(lines[0]));
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        // Asserted rather than expected: the loop below dereferences the items of 22 rows and
        // would hit a null item in a shorter grid.
        ASSERT_EQ(dialog.grdProps->rowCount(), 22);
        ASSERT_EQ(dialog.grdProps->columnCount(), 2);
        // The position in this table is the grid row, and the captions start with a blank. Other
        // tests rely on the numbering, for instance row 13 for Location. The space figures agree
        // with each other: 768,000 free of 256,000 + 768,000 KB is 75%.
        const std::vector<std::pair<QString, std::string>> rows = {
            {" Volume ID:", "MIA001:A"},
            {" Created:", date("12-JAN-2024 09:31:00")},
            {" Cycle:", "0"},
            {" Deactivate:", "0"},
            {" Directory:", "PRIMARY"},
            {" Expire:", "0"},
            {" First:", date("12-JAN-2024 09:50:00")},
            {" Gen'l allocated:", "256,000 KB"},
            {" Gen'l free:", "768,000 KB"},
            {" Hold:", "NOHOLD"},
            {" Initialized:", date("12-JAN-2024 09:31:00")},
            {" Last:", date("05-DEC-2026 08:00:00")},
            {" Last dismount:", "none"},
            {" Location:", "F00"},
            {" Memo:", ""},
            {" Modified:", date("05-DEC-2026 08:00:00")},
            {" Mounts:", "1"},
            {" Site ID:", "QVS01"},
            {" System ID:", "ARK1"},
            {" VSET:", "PRIMARY1"},
            {" Writable %:", "75%"},
            {" Writable space:", "768,000 KB"},
        };
        for (int row = 0; row < 22; ++row) {
            EXPECT_EQ(dialog.grdProps->item(row, 0)->text(), rows[size_t(row)].first) << row;
            EXPECT_EQ(dialog.value(row).toStdString(), rows[size_t(row)].second) << row;
        }
        // The last state change stands in its own edit field, outside the grid.
        EXPECT_EQ(dialog.edtChange->text().toStdString(), date("12-JAN-2024 09:31:00"));
        EXPECT_EQ(checkedStates(dialog), (QStringList{"Active", "Cataloged"}));
        EXPECT_FALSE(dialog.clbStates->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "volume-properties").isEmpty());
        checked = true;
    });
    browser->ShowVolumeProps();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(m_boxes.records().empty());
}

// States are matched as whole keys, not as parts of the text: UNCATALOGED must not tick Cataloged,
// nor CATALOGING tick Cataloged. A question mark wins over the other keys, so ACTIVE,? leaves
// Unknown as the single tick. Keys and captions may differ, as with PERM_LOCKED and Permlocked.
TEST_F(VolumeDialogs, TheStateTextChecksItsItemsByTheirKeys)
{
    struct Case
    {
        const char* state;
        QStringList checked;
    };
    const std::vector<Case> cases = {
        {"ACTIVE,CATALOGED,NEEDS_CLEANING", {"Active", "Cataloged", "Needs cleaning"}},
        {"CATALOGED,WRITELOCKED", {"Cataloged", "Writelocked"}},
        {"?", {"Unknown"}},
        {"ACTIVE,?", {"Unknown"}},
        {"UNCATALOGED", {"Uncataloged"}},
        {"UNCATALOGING", {"Uncataloging"}},
        {"CATALOGING", {"Cataloging"}},
        {"DEACTIVATED,CATALOGED", {"Cataloged", "Deactivated"}},
        {"DEACTIVATED,ACTIVE", {"Active", "Deactivated"}},
        {"BLANK,INITIALIZED", {"Blank", "Initialized"}},
        {"DISABLED,ERASING,EXPIRED,PERM_LOCKED,RETIRE", {"Disabled", "Erasing", "Expired", "Permlocked", "Retire"}},
    };
    selectRows(*browser->lvGeneral, {"MIA001:A"});
    whileShown<TfrmVolProps>([&](TfrmVolProps& dialog) {
        for (const Case& c : cases) {
            // Drops the request left from the opening or from the previous pass. The reply is
            // built by the test, so the command itself is of no interest here.
            commands();
            // A later reading takes the grid and the list over from the one before.
            dialog.FormShow();
            answer(dialog, recordDocument("VOLINFO", {{"VOLID", "MIA001:A"}, {"STATE", c.state}}));
            EXPECT_EQ(checkedStates(dialog), c.checked) << c.state;
        }
    });
    browser->ShowVolumeProps();
}

// One good reading comes first, so that the broken reply has values it could wrongly clear or
// overwrite.
TEST_F(VolumeDialogs, AReplyThatIsNoDocumentShowsItsErrorAndKeepsTheValues)
{
    selectRows(*browser->lvGeneral, {"TFA001:A"});
    // The answer to the message box is queued in advance, since the box comes up while the dialog
    // is handling the reply.
    m_boxes.answer(ModalResult::Ok);
    whileShown<TfrmVolProps>([&](TfrmVolProps& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_EQ(dialog.value(13), "L00");
        EXPECT_EQ(checkedStates(dialog), (QStringList{"Active", "Cataloged", "Needs cleaning"}));
        // The request is sent again by hand under the same request kind, so that the next reply is
        // handled as a reading of the properties.
        dialog.sendRequest(TfrmVolProps::kProperties, "SHOW VOLUME TFA\"001\":A /FULL /XML");
        commands();
        // VOLID is left open when VOLINFO closes, so the text is not well-formed XML although it
        // starts like a proper reply.
        answer(dialog, "<QNXML><VOLINFO><VOLID>TFA001:A</VOLINFO>");
        EXPECT_EQ(dialog.value(13), "L00");
        EXPECT_EQ(checkedStates(dialog), (QStringList{"Active", "Cataloged", "Needs cleaning"}));
        EXPECT_EQ(cursor(), ui::Cursor::Default);
    });
    browser->ShowVolumeProps();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    // Just the ending is compared. The code tells the place of the failure: X220 here, X225 for
    // the read in the settings dialog.
    EXPECT_TRUE(m_boxes.texts()[0].endsWith(" (X220)")) << m_boxes.texts()[0].toStdString();
}

TEST_F(VolumeDialogs, CopyPropertyTakesTheTrimmedValueAndEscapeCloses)
{
    selectRows(*browser->lvGeneral, {"OEB001:A"});
    m_boxes.answer(ModalResult::Ok);
    // Starts as None, so a callback that did not run cannot pass for a dialog closed with Cancel.
    ModalResult closedWith = ModalResult::None;
    watch.whenShown<TfrmVolProps>([&](TfrmVolProps& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        // The blanks around the value are put in on purpose: the clipboard must receive SHELF-3
        // without them.
        dialog.setValue(13, "  SHELF-3 ");
        dialog.grdProps->setCurrentCell(13, 1);
        dialog.miCopyProp->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "SHELF-3");
        EXPECT_EQ(checkedStates(dialog), (QStringList{"Cataloged", "Writelocked"}));
        // Escape in the open pop-up menu closes the menu only.
        dialog.pmProps->popup(dialog.grdProps->mapToGlobal(QPoint(10, 10)));
        QTest::keyClick(dialog.pmProps, Qt::Key_Escape);
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        // The menu is hidden explicitly before the focus goes back to the grid, so the second
        // Escape is meant for the dialog and not for the menu. Sent to the grid, it must still
        // reach the dialog and end it with Cancel.
        dialog.pmProps->hide();
        dialog.grdProps->setFocus();
        QTest::keyClick(dialog.grdProps, Qt::Key_Escape);
        closedWith = dialog.modalResult();
    });
    browser->ShowVolumeProps();
    EXPECT_EQ(closedWith, ModalResult::Cancel);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "Selected property was copied to the clipboard");
}

// The properties need exactly one selected row, while the settings accept several and refuse an
// empty selection alone. No command may go out in the refused cases.
TEST_F(VolumeDialogs, PropertiesWithNoRowOrSeveralRowsOnlyBeep)
{
    for (const QStringList& rows : {QStringList{}, QStringList{"MIA001:A", "MIA001:B"}}) {
        selectRows(*browser->lvGeneral, rows);
        // The counter keeps running, so the beep is measured against its value just before the
        // action.
        const uint64_t beeps = ui::beepCount();
        browser->ShowVolumeProps();
        EXPECT_EQ(ui::beepCount(), beeps + 1);
        EXPECT_TRUE(commands().empty());
    }
    selectRows(*browser->lvGeneral, {});
    const uint64_t beeps = ui::beepCount();
    browser->SetVolumes();
    EXPECT_EQ(ui::beepCount(), beeps + 1);
    EXPECT_TRUE(commands().empty());
}

TEST_F(VolumeDialogs, ADoubleClickOnAVolumeRowOpensItsProperties)
{
    selectRows(*browser->lvGeneral, {"TFA002:A"});
    QString opened;
    // The properties dialog carries the id of its volume in Hint. In the settings dialog the same
    // field reports the outcome of the run instead.
    whileShown<TfrmVolProps>([&](TfrmVolProps& dialog) { opened = dialog.Hint; });
    browser->lvGeneral->OnDblClick();
    EXPECT_EQ(opened, "TFA002:A");
}

// --- Set Volume -------------------------------------------------------------------------------------------------

TEST_F(VolumeDialogs, SetReadsOneVolumesValuesIntoItsControls)
{
    struct Case
    {
        const char* volume;
        const char* cycle;
        const char* expire;
        bool hold, writelocked;
    };
    // The two volumes differ in all four compared values, so a reading that left the controls
    // untouched could not satisfy both passes.
    for (const Case& c : {Case{"TFA001:A", "30", "365", false, false}, Case{"OEB001:A", "", "", true, true}}) {
        selectRows(*browser->lvGeneral, {c.volume});
        whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
            EXPECT_EQ(dialog.edtName->text(), c.volume);
            // Both buttons stay disabled while the read is outstanding. The reply frees Cancel,
            // but OK waits until a property is ticked.
            EXPECT_FALSE(dialog.btnOK->isEnabled());
            EXPECT_FALSE(dialog.btnCancel->isEnabled());
            EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
            const std::vector<std::string> lines = commands();
            ASSERT_EQ(lines, std::vector<std::string>{"SHOW VOL " + GenFuncs::QuoteVolID(c.volume) + " /FULL /XML"});
            answer(dialog, siteReply(lines[0]));
            EXPECT_EQ(dialog.edtCycle->text(), c.cycle);
            EXPECT_EQ(dialog.edtExpire->text(), c.expire);
            EXPECT_EQ(dialog.radHold->isChecked(), c.hold) << c.volume;
            EXPECT_EQ(dialog.radNoHold->isChecked(), !c.hold);
            EXPECT_EQ(dialog.radWLock->isChecked(), c.writelocked);
            EXPECT_TRUE(dialog.radEnable->isChecked());
            EXPECT_FALSE(dialog.btnOK->isEnabled());
            EXPECT_TRUE(dialog.btnCancel->isEnabled());
            EXPECT_EQ(cursor(), ui::Cursor::Default);
            // A value can be edited only after its own check box is ticked: ticking Cycle frees
            // the Cycle field and OK but leaves the Hold buttons locked until Hold is ticked too.
            EXPECT_FALSE(dialog.edtCycle->isEnabled());
            dialog.chkCycle->click();
            EXPECT_TRUE(dialog.edtCycle->isEnabled());
            EXPECT_TRUE(dialog.btnOK->isEnabled());
            EXPECT_FALSE(dialog.radHold->isEnabled());
            dialog.chkHold->click();
            EXPECT_TRUE(dialog.radHold->isEnabled());
            EXPECT_TRUE(dialog.radNoHold->isEnabled());
        });
        browser->SetVolumes();
    }
}

TEST_F(VolumeDialogs, SetWithNothingCheckedClosesAtOnce)
{
    selectRows(*browser->lvGeneral, {"TFA001:A"});
    whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        // With nothing ticked the button is disabled, so the test enables it by hand to reach the
        // empty run behind it.
        dialog.btnOK->setEnabled(true);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
        EXPECT_TRUE(commands().empty());
    });
    browser->SetVolumes();
    EXPECT_TRUE(commands().empty()); // nothing modified: the list is not asked for again

    selectRows(*browser->lvGeneral, {"MIA001:A", "TFA001:A", "OEB001:B"});
    whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
        EXPECT_EQ(dialog.edtName->text(), "Multiple...");
        EXPECT_TRUE(commands().empty()); // several volumes are not read
        dialog.btnOK->setEnabled(true);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    browser->SetVolumes();
    EXPECT_TRUE(commands().empty());
    // The selection is dropped even though the run had nothing to send.
    EXPECT_EQ(browser->lvGeneral->selCount(), 0);
}

// Expire is checked before Cycle: the third case exceeds both limits and must be refused for
// Expire. The limits themselves are allowed, so 20000, 10000 and 10000 pass while 10001 for
// Deactivate does not. An empty or non-numeric period that is ticked gets the same text as one
// that is too large.
TEST_F(VolumeDialogs, ThePeriodsAreCheckedInTheirOrderAgainstTheirMaximum)
{
    struct Case
    {
        const char *expire, *cycle, *deactivate;
        const char* refusal; // empty: accepted
        const char* focus;
    };
    const std::vector<Case> cases = {
        {"", "10001", "", "Maximum \"Cycle\" value is 10,000. Please re-enter.", "edtCycle"},
        {"", "", "", "Maximum \"Cycle\" value is 10,000. Please re-enter.", "edtCycle"},
        {"20001", "10001", "", "Maximum \"Expire\" value is 20,000. Please re-enter.", "edtExpire"},
        {"20000", "10000", "10001", "Maximum \"Deactivate\" value is 10,000. Please re-enter.", "edtDeactivate"},
        {"", "1x", "", "Maximum \"Cycle\" value is 10,000. Please re-enter.", "edtCycle"},
        {"20000", "10000", "10000", "", ""},
    };
    selectRows(*browser->lvGeneral, {"TFA002:A"});
    std::vector<std::string> sent;
    whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        dialog.chkCycle->click();
        dialog.chkDeactivate->click();
        dialog.chkExpire->click();
        for (const Case& c : cases) {
            dialog.edtExpire->setText(c.expire);
            dialog.edtCycle->setText(c.cycle);
            dialog.edtDeactivate->setText(c.deactivate);
            // Expire and Deactivate are ticked only when the case gives them a value, so their
            // empty texts are not checked. Cycle stays ticked throughout, which is why the second
            // case, with three empty fields, is refused for Cycle.
            dialog.chkExpire->setChecked(*c.expire != 0);
            dialog.chkDeactivate->setChecked(*c.deactivate != 0);
            // The records pile up over the cases, so each refusal is counted from the number
            // before the click.
            const size_t boxes = m_boxes.records().size();
            if (*c.refusal)
                m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            if (*c.refusal) {
                ASSERT_EQ(m_boxes.records().size(), boxes + 1);
                EXPECT_EQ(m_boxes.texts().back().toStdString(), c.refusal);
                EXPECT_EQ(dialog.focusWidget()->objectName().toStdString(), c.focus);
                EXPECT_TRUE(commands().empty());
                EXPECT_TRUE(dialog.btnOK->isEnabled());
                // A refusal leaves the dialog open with OK enabled, so the next case can be
                // entered into the same dialog.
                continue;
            }
            // Reached by the accepted case alone. The lines are kept outside the callback and
            // compared once the dialog has closed.
            sent = answerAll(dialog);
        }
    });
    browser->SetVolumes();
    // The sending order, Cycle, Deactivate, Expire, is not the order of the checks, and each
    // property gets a command of its own. A run over one volume carries no /VSET, unlike the runs
    // over several.
    EXPECT_EQ(sent, (std::vector<std::string>{"SET VOL TFA\"002\":A /REPORT /CYCLE=10000",
                                              "SET VOL TFA\"002\":A /REPORT /DEACTIVATE=10000",
                                              "SET VOL TFA\"002\":A /REPORT /EXPIRE=20000"}));
}

// The memo is sent between double quotes, as in /MEMO="checked & sealed", so a quote within it
// would end the value early. After either refusal the focus is back in the memo field for
// correction.
TEST_F(VolumeDialogs, AQuoteOrTildeInTheMemoIsRefusedAndNothingIsSent)
{
    selectRows(*browser->lvGeneral, {"TFA002:A"});
    whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        dialog.chkMemo->click();
        for (const char* memo : {"say \"hi\"", "a~SHUTDOWN /NOW"}) {
            dialog.edtMemo->setText(memo);
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            EXPECT_TRUE(commands().empty()) << memo;
            EXPECT_EQ(dialog.focusWidget(), dialog.edtMemo);
        }
    });
    browser->SetVolumes();
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[0], "The Memo may not contain a double quote (\").");
    EXPECT_EQ(m_boxes.texts()[1], "The Memo may not contain a tilde (~).");
}

TEST_F(VolumeDialogs, SeveralVolumesGetTheirCommandsVolumeByVolumeWithTheirVSET)
{
    selectRows(*browser->lvGeneral, {"MIA001:A", "TFA001:A", "OEB001:B"});
    // A row whose VSET names a library's pool goes without the VSET qualifier.
    browser->lvGeneral->findCaption("TFA001:A")->setSubItem(0, "L00.L");
    std::vector<std::string> sent;
    whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
        dialog.chkHold->click();
        dialog.radHold->setChecked(true);
        dialog.chkMemo->click();
        dialog.edtMemo->setText("checked & sealed");
        dialog.btnOK->click();
        // The buttons are locked and the hourglass is up until the last command has been answered.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
        sent = answerAll(dialog);
    });
    browser->SetVolumes();
    // The run finishes one volume before it starts the next, with Hold before Memo: three volumes
    // times two properties make six commands. MIA001:A and OEB001:B carry the VSET of their own
    // rows.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "SET VOL MIA\"001\":A /REPORT /HOLD /VSET=PRIMARY1",
                        "SET VOL MIA\"001\":A /REPORT /MEMO=\"checked & sealed\" /VSET=PRIMARY1",
                        "SET VOL TFA\"001\":A /REPORT /HOLD",
                        "SET VOL TFA\"001\":A /REPORT /MEMO=\"checked & sealed\"",
                        "SET VOL OEB\"001\":B /REPORT /HOLD /VSET=ARCHIVE1",
                        "SET VOL OEB\"001\":B /REPORT /MEMO=\"checked & sealed\" /VSET=ARCHIVE1",
                    }));
    // A run that changed something makes the browser read its list again, and the selection is
    // gone afterwards.
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME * /FULL /VSET=* /XML"});
    EXPECT_EQ(browser->lvGeneral->selCount(), 0);
    for (const char* id : {"MIA001:A", "TFA001:A", "OEB001:B"}) {
        const std::string record = volume(id);
        EXPECT_NE(record.find("<HOLD>HOLD</HOLD>"), std::string::npos) << id << record;
        // The ampersand went out as typed in the command, while the record is XML and shows it as
        // &amp;.
        EXPECT_NE(record.find("<MEMO>checked &amp; sealed</MEMO>"), std::string::npos) << id << record;
    }
    EXPECT_TRUE(m_boxes.records().empty());
}

// Cycle is addressed to side A even when side B is selected, while the other properties keep the
// chosen side.
TEST_F(VolumeDialogs, CycleGoesToSideAAndTheOtherPropertiesToTheChosenSide)
{
    selectRows(*browser->lvGeneral, {"OEB001:B"});
    std::vector<std::string> sent;
    QString hint;
    whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
        answer(dialog, siteReply(commands().at(0)));
        dialog.chkCycle->click();
        dialog.edtCycle->setText("14");
        dialog.chkWriteLock->click();
        dialog.radUnWLock->setChecked(true);
        dialog.chkEnable->click();
        dialog.radDisable->setChecked(true);
        dialog.chkCleaned->click();
        dialog.btnOK->click();
        sent = answerAll(dialog);
        hint = dialog.Hint;
    });
    browser->SetVolumes();
    EXPECT_EQ(hint, "Modified");
    // The order is the dialog's own and not that of the clicks: Cleaned was ticked last and is
    // sent first.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "SET VOL OEB\"001\":B /REPORT /CLEANED",
                        "SET VOL OEB\"001\":A /REPORT /CYCLE=14",
                        "SET VOL OEB\"001\":B /REPORT /UNWRITELOCK",
                        "SET VOL OEB\"001\":B /REPORT /DISABLE",
                    }));
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME * /FULL /VSET=* /XML"});
    EXPECT_NE(volume("OEB001:A").find("<CYCLE>14</CYCLE>"), std::string::npos);
    EXPECT_NE(volume("OEB001:B").find("DISABLED"), std::string::npos);

    // An id without a side letter is passed through unchanged, and a property other than Cycle
    // keeps side B.
    EXPECT_EQ(TfrmVolSet::commandVolume(TfrmVolSet::Cycle, "TAA001"), "TAA001");
    EXPECT_EQ(TfrmVolSet::commandVolume(TfrmVolSet::Cycle, "MIA001:B"), "MIA001:A");
    EXPECT_EQ(TfrmVolSet::commandVolume(TfrmVolSet::Hold, "MIA001:B"), "MIA001:B");
}

TEST_F(VolumeDialogs, ARefusedPropertyIsShownAndTheRunGoesOnWithoutModified)
{
    selectRows(*browser->lvGeneral, {"MIA001:A", "MIA001:B"});
    std::vector<std::string> sent;
    // The starting text differs from the expected empty hint, so the check fails if the callback
    // never gets to read it.
    QString hint = "unset";
    // Two refusals bring up two message boxes, so two answers are queued.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
        dialog.chkHold->click();
        dialog.radHold->setChecked(true);
        dialog.btnOK->click();
        // The replies are given by hand because both must be refusals. Each pass finds exactly one
        // line: the command for side B goes out only after side A's has been answered, and a
        // refusal does not stop the run.
        for (int step = 0; step < 2; ++step) {
            const std::vector<std::string> lines = commands();
            ASSERT_EQ(lines.size(), 1u);
            sent.push_back(lines[0]);
            answer(dialog, "%QN-E-XTVIDBAD, invalid volume id");
        }
        EXPECT_TRUE(commands().empty());
        hint = dialog.Hint;
    });
    browser->SetVolumes();
    EXPECT_EQ(sent, (std::vector<std::string>{"SET VOL MIA\"001\":A /REPORT /HOLD /VSET=PRIMARY1",
                                              "SET VOL MIA\"001\":B /REPORT /HOLD /VSET=PRIMARY1"}));
    // Since no command succeeded, Hint stays empty instead of Modified, and the browser has no
    // reason to read the list again.
    EXPECT_EQ(hint, "");
    EXPECT_TRUE(commands().empty()); // not modified: the list stays
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_TRUE(m_boxes.texts()[0].contains("XTVIDBAD"));
}

TEST_F(VolumeDialogs, AReadThatIsNoDocumentShowsItsErrorAndLeavesTheControls)
{
    selectRows(*browser->lvGeneral, {"TFA001:A"});
    m_boxes.answer(ModalResult::Ok);
    whileShown<TfrmVolSet>([&](TfrmVolSet& dialog) {
        // Drops the read request, since a broken reply is given in place of the site's.
        commands();
        // VOLINFO is not closed, so the document is refused as a whole. The readable CYCLE value
        // of 9 must not find its way into the field.
        answer(dialog, "<QNXML><VOLINFO><CYCLE>9</QNXML>");
        EXPECT_EQ(dialog.edtCycle->text(), "");
        // Cancel has to come free after a failed read as well, or the user could not leave the
        // dialog with it.
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(cursor(), ui::Cursor::Default);
    });
    browser->SetVolumes();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].endsWith(" (X225)")) << m_boxes.texts()[0].toStdString();
}

} // namespace
