// The segment-delete dialog of release 3.3 on the fake shell, its requests answered by the sample site's engine and
// its tables taken from the browser's table list: only the script's events of its own database listed, the
// command of "Run Segment Delete Now" against the scheduled one byte for byte, and the values refused before
// anything is sent.
#include "admin/database/SegDel33.h"
#include "admin/database/ScriptEvents.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/QNTask.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "../../storage/tests/ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Each test opens the dialog with shown(), lets the sample site answer its requests through
// answerAll(), then works the controls and compares the command text. The table rows live in the
// browser's list, not in the dialog, so a test picks tables there before it presses a button.
class SegmentDelete33 : public ObjectDialogs
{
protected:
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        main->QDVer.Release = "3.3";
        // The browser's table list of ARKDB1: name, creator, owner, tablespace, id.
        browser->lvGeneral->clear();
        // The first string becomes the caption and the rest sub-items, so the table id lands in
        // SubItem(3). The script's -t option is built from that cell: ORDERS and ITEMS give "-t
        // 12,14".
        for (const QStringList& row :
             {QStringList{"ORDERS", "ADMIN", "ADMIN", "TS1", "12"}, QStringList{"ITEMS", "ADMIN", "ADMIN", "TS1", "14"},
              QStringList{"PARTS", "ADMIN", "ADMIN", "TS2", "15"}}) {
            ui::TListItem* item = browser->lvGeneral->add(row.front());
            for (const QString& cell : row.mid(1))
                item->addSubItem(cell);
        }
    }

    // The database name and the fixed clock are set before show(), so they are in place when the
    // dialog first uses them. Each call makes a further dialog, and one test may hold several at
    // once.
    TfrmSegDel33& shown(const std::string& database)
    {
        auto* dialog = new TfrmSegDel33(main); // owned by the main form
        dialog->frmMain = main;
        dialog->DBName = database;
        dialog->events().Clock = [] { return *makeDateTime(2026, 12, 5, 14, 0); };
        dialog->show();
        return *dialog;
    }

    void selectTables(const QStringList& names) { selectRows(*browser->lvGeneral, names); }

    // Puts an event straight into the simulated site, past the dialog. Call it before answerAll(),
    // because the dialog's list is filled from the schedule reply. A failed assertion here leaves
    // only this helper, and the test goes on.
    void siteEvent(const std::string& command)
    {
        const std::string line = "SCHEDULE /REPORT /START=05-DEC-2027:10:00:00 /SCHEDULE=EOM !" + command;
        ASSERT_NE(siteReply(line).find("Created"), std::string::npos) << line;
    }

    // Returns the command of the task that the click started, or an empty string when the dialog
    // refused to start one.
    std::string ranNow(TfrmSegDel33& dialog)
    {
        // Without this reset a refused click would return the command of an earlier run.
        main->LastTask = nullptr;
        dialog.btnRun->click();
        return main->LastTask ? main->LastTask->Hint.toStdString() : std::string();
    }

    // Column 0 is the caption and column n is SubItem(n - 1), so column 4 reads SubItem(3).
    static QStringList column(const ui::TListView& list, int index)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << (index == 0 ? list.item(row)->Caption() : list.item(row)->SubItem(index - 1));
        return texts;
    }
};

TEST_F(SegmentDelete33, OnlyTheScriptsEventsOfItsOwnDatabaseAreListed)
{
    // Of the four events two must be listed. ARKDB10 shows that the name is matched whole and not
    // as a prefix, lower-case arkdb1 that case is ignored, and arkjou_cycle that another script on
    // the same database is left out.
    siteEvent(R"(RUN HELMGATE "./arkseg_delete -d 3 -t 12 ARKDB1")");
    siteEvent(R"(RUN HELMGATE "./arkseg_delete -t 7 ARKDB10")");
    siteEvent(R"(RUN HELMGATE "./arkseg_delete -l 20 -t 14 arkdb1")");
    siteEvent(R"(RUN HELMGATE "./arkjou_cycle -v ARKDB1")");
    TfrmSegDel33& dialog = shown("ARKDB1");
    EXPECT_EQ(dialog.windowTitle(), "Delete Segments: ARKDB1");
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW TIME", "SHOW SCHEDULE /XML"}));
    const TScriptEvents& events = dialog.events();
    EXPECT_EQ(column(*events.lvEvents, 4), (QStringList{"-D 3 -T 12 ARKDB1", "-L 20 -T 14 ARKDB1"}));
    EXPECT_EQ(column(*events.lvEvents, 3), (QStringList{"End-of-Month", "End-of-Month"}));
    EXPECT_EQ(events.pnlCount->text(), " 2 Events found");
    EXPECT_EQ(dialog.lblNote->text(), TfrmSegDel33::kNote);
    EXPECT_EQ(dialog.btnCancel->text(), "Done");
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "segment-delete-33").isEmpty());
}

TEST_F(SegmentDelete33, RunNowAndTheScheduledEventDifferInTheirBlanksAndVerbosity)
{
    // One set of inputs with its three results: the command run at once, the command behind the
    // schedule, and the upper-case parameters shown in the event list.
    struct Case
    {
        bool days;
        const char* dayText;
        bool lock;
        const char* lockText;
        QStringList tables;
        const char* now;
        const char* scheduled;
        const char* parameters;
    };
    // With no table selected -t stands alone. The immediate command has two blanks after the
    // script name and "-v 1" before the database; the scheduled one has a single blank and no -v.
    const Case cases[] = {
        {false,
         "",
         false,
         "",
         {},
         R"(RUN HELMGATE "./arkseg_delete  -t -v 1 ARKDB1")",
         R"(RUN HELMGATE "./arkseg_delete -t ARKDB1")",
         "-T ARKDB1"},
        {true,
         "5",
         true,
         "30",
         {"ORDERS", "ITEMS"},
         R"(RUN HELMGATE "./arkseg_delete  -d 5 -l 30 -t 12,14 -v 1 ARKDB1")",
         R"(RUN HELMGATE "./arkseg_delete -d 5 -l 30 -t 12,14 ARKDB1")",
         "-D 5 -L 30 -T 12,14 ARKDB1"},
        // A ticked option with an empty box, and an unticked one with a value, add nothing.
        {true,
         "",
         false,
         "9",
         {"PARTS"},
         R"(RUN HELMGATE "./arkseg_delete  -t 15 -v 1 ARKDB1")",
         R"(RUN HELMGATE "./arkseg_delete -t 15 ARKDB1")",
         "-T 15 ARKDB1"},
    };
    // A new dialog for each case starts with fresh options, but the browser's selection is shared,
    // so it is set anew even when the case has no tables.
    for (const Case& c : cases) {
        TfrmSegDel33& dialog = shown("ARKDB1");
        answerAll(dialog);
        selectTables(c.tables);
        dialog.chkDays->setChecked(c.days);
        dialog.edtDays->setText(c.dayText);
        dialog.chkLock->setChecked(c.lock);
        dialog.edtLock->setText(c.lockText);
        EXPECT_EQ(ranNow(dialog), c.now);
        // Running now leaves the dialog open, so the same inputs can be scheduled from it next.
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);

        TScriptEvents& events = dialog.events();
        events.cbxFreq->setCurrentIndex(events.cbxFreq->findText("Daily"));
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
        // test emits it to let the dialog react to the frequency.
        emit events.cbxFreq->activated(events.cbxFreq->currentIndex());
        events.btnSchedule->click();
        const std::vector<std::string> sent = answerAll(dialog);
        // front() on an empty vector would be undefined, so the test stops here if nothing was
        // sent.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(),
                  "SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=DAILY:1 !" + std::string(c.scheduled));
        // Events scheduled by the earlier cases are still on the site, so the row is looked for
        // among the others instead of comparing the whole column.
        EXPECT_TRUE(column(*events.lvEvents, 4).contains(c.parameters)) << c.parameters;
    }
}

TEST_F(SegmentDelete33, ValuesThatWouldChangeTheScriptsLineSendNothing)
{
    TfrmSegDel33& dialog = shown("ARKDB1");
    answerAll(dialog);
    // Pasted text passes the key filter; it is checked when sent.
    dialog.chkDays->setChecked(true);
    // Put into the command unchecked, this text would read "-d 5 -t 1" and bring in a second
    // option.
    dialog.edtDays->setText("5 -t 1");
    m_boxes.answer(ModalResult::Ok);
    EXPECT_EQ(ranNow(dialog), "");
    EXPECT_TRUE(m_boxes.texts().back().contains("minimum days"));
    // A valid number again, so that the next refusal can come only from the table id.
    dialog.edtDays->setText("5");
    browser->lvGeneral->item(0)->setSubItem(3, "12 -x");
    selectTables({"ORDERS"});
    m_boxes.answer(ModalResult::Ok);
    EXPECT_EQ(ranNow(dialog), "");
    EXPECT_TRUE(m_boxes.texts().back().contains("table id \"12 -x\""));
    m_boxes.answer(ModalResult::Ok);
    dialog.events().cbxFreq->setCurrentIndex(0);
    emit dialog.events().cbxFreq->activated(0);
    dialog.events().btnSchedule->click();
    // Covers all the attempts so far: neither the immediate runs nor the schedule button put a
    // command on the wire.
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(m_boxes.texts().back().contains("table id \"12 -x\"")) << m_boxes.texts().back().toStdString();

    // The blank would split the script's last argument in two.
    TfrmSegDel33& other = shown("ARK DB");
    answerAll(other);
    // ORDERS still carries the spoilt id, so it is deselected to leave the database name as the
    // only bad value.
    selectTables({});
    m_boxes.answer(ModalResult::Ok);
    EXPECT_EQ(ranNow(other), "") << QStringList(m_boxes.texts().begin(), m_boxes.texts().end()).join("|").toStdString();
    EXPECT_TRUE(m_boxes.texts().back().contains("database name"))
        << QStringList(m_boxes.texts().begin(), m_boxes.texts().end()).join("|").toStdString();
}

} // namespace
