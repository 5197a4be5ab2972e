// The journal-maintenance dialog on the fake shell, its requests answered by the sample site's engine: the start-up
// chain (journaling, the SQL_BKUP_* check, the site's time, the listing of the journal events only), the commands
// of the "Now" buttons and of the scheduled events byte for byte, the frequency labels, a change that schedules the
// new event before it removes the old one, removal, the values refused before anything is sent, and the
// scheduling group without the SCHEDULE privilege.
#include "admin/database/JourArch.h"
#include "admin/database/ScriptEvents.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/QNTask.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "../../storage/tests/ObjectDialogFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Requests queue up until a test answers them: answerAll() lets the site reply to whatever is
// pending until nothing more is sent, answer() feeds one reply by hand, and commands() hands over
// what was sent since it was last called. Message boxes work the other way round: their answers
// are queued with m_boxes.answer() before the action that raises them.
class JournalDialog : public ObjectDialogs
{
protected:
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        main->QDVer.Release = "3.3";
        // AdminPrefs is shared by the whole process, so the value is saved here and put back in
        // TearDown. With ConfirmDel off a change would not be expected to ask; the test of the
        // change question turns it on itself.
        m_confirmDel = AdminPrefs.ConfirmDel;
        AdminPrefs.ConfirmDel = false;
    }

    void TearDown() override
    {
        AdminPrefs.ConfirmDel = m_confirmDel;
        // Undoes the French default of the workstation test, which would otherwise leak into
        // whatever runs next.
        QLocale::setDefault(m_locale);
        ObjectDialogs::TearDown();
    }

    //! The dialog on the database shown without its modal loop, its clock half an hour before the site's.
    TfrmJourArch& shown(const std::string& database)
    {
        auto* dialog = new TfrmJourArch(main); // owned by the main form
        // The main form, the database name and the clock must be set before show(), because
        // showing the dialog already sends the first request of the chain.
        dialog->frmMain = main;
        dialog->DBName = database;
        // The gap between the two clocks tells the source of a proposed start time: 14:31 comes
        // from the site's time plus a minute, 14:01 from this clock plus a minute.
        dialog->events().Clock = [] { return *makeDateTime(2026, 12, 5, 14, 0); };
        dialog->show();
        return *dialog;
    }

    //! Shown and its start-up chain answered by the site.
    TfrmJourArch& started(const std::string& database)
    {
        TfrmJourArch& dialog = shown(database);
        // Afterwards the command queue is empty, so a test that calls commands() next sees just
        // what its own clicks sent.
        answerAll(dialog);
        return dialog;
    }

    //! Events put on the site's scheduler directly, as another console would.
    void siteEvent(const std::string& code, const std::string& command)
    {
        // With the code DAILY:7 the line becomes "SCHEDULE /REPORT /START=05-DEC-2027:10:00:00
        // /SCHEDULE=DAILY:7 !RUN ...", and without a code the event runs once. The start lies a
        // year after the dialog's clock, so a date loaded from an event cannot be mistaken for the
        // proposed one. Call this before the dialog is shown, or the first listing misses the
        // event.
        const std::string line = "SCHEDULE /REPORT /START=05-DEC-2027:10:00:00" +
                                 (code.empty() ? std::string() : " /SCHEDULE=" + code) + " !" + command;
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(siteReply(line).find("Created"), std::string::npos) << line;
    }

    // Index 0 is the caption and index n the sub-item n - 1. The tests read the event ID from
    // column 1, the frequency label from column 3 and the script's parameters from column 4.
    static QStringList column(const ui::TListView& list, int index)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << (index == 0 ? list.item(row)->Caption() : list.item(row)->SubItem(index - 1));
        return texts;
    }

    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so it is emitted by
    // hand to run the dialog's handlers. A text that is not in the list gives index -1, which
    // clears the choice.
    static void choose(QComboBox* box, const QString& text)
    {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }

    // Clearing first leaves exactly one row selected, and the handler is called directly so that
    // the dialog reacts to the new selection before the next click.
    static void selectRow(TScriptEvents& events, int row)
    {
        events.lvEvents->clearSelection();
        events.lvEvents->item(row)->setSelected(true);
        events.lvEvents->OnSelectItem();
    }

    //! The line a "Now" button ran in its task window; empty when none opened.
    std::string ranNow(QPushButton* button)
    {
        // Reset before the click, so that a refused command cannot return the line of an earlier
        // task.
        main->LastTask = nullptr;
        button->click();
        return main->LastTask ? main->LastTask->Hint.toStdString() : std::string();
    }

    // Holds the preference between SetUp and TearDown; the initial value is overwritten before a
    // test body runs.
    bool m_confirmDel = true;
    // A default-constructed QLocale takes the default in force at that moment. The fixture is
    // built before the test body, so this is the locale from before any change.
    QLocale m_locale;
};

TEST_F(JournalDialog, ItStartsUpAndListsOnlyTheJournalEvents)
{
    // Three events, of which the segment deletion must be filtered out. The third belongs to
    // ARKDB10 and is still expected in the dialog of ARKDB1: the listing selects by script, not by
    // database.
    siteEvent("DAILY:7", R"(RUN HELMGATE "./arkjou_archive  -o -p 5 ARKDB1")");
    siteEvent("", R"(RUN HELMGATE "./arkseg_delete -t 12 ARKDB1")");
    siteEvent("MONTHLY:3", R"(RUN HELMGATE "./arkjou_cycle -v ARKDB10")");
    TfrmJourArch& dialog = shown("ARKDB1");
    EXPECT_EQ(dialog.windowTitle(), "Journal Maintenance: ARKDB1");
    // The order matters as well as the content: a request goes out after the one before it has
    // been answered.
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{R"(RUN HLMG_ISJOUR "ARKDB1")", "SHOW SYSTEM SQL_BKUP_* /XML",
                                                           "SHOW TIME", "SHOW SCHEDULE /XML"}));
    EXPECT_TRUE(m_boxes.texts().empty());
    TScriptEvents& events = dialog.events();
    EXPECT_EQ(events.pnlCount->text(), " 2 Events found");
    // Labels are derived from the codes: DAILY:7 is shown as "Weekly" and MONTHLY:3 as
    // "Quarterly".
    EXPECT_EQ(column(*events.lvEvents, 3), (QStringList{"Weekly", "Quarterly"}));
    // Parameters appear in upper case and without the extra blank that the command holds after the
    // script name.
    EXPECT_EQ(column(*events.lvEvents, 4), (QStringList{"-O -P 5 ARKDB1", "-V ARKDB10"}));
    EXPECT_EQ(column(*events.lvEvents, 2), (QStringList{"ADMIN", "ADMIN"}));
    EXPECT_EQ(events.dtpDate->date(), QDate(2026, 12, 5));
    // The site's 14:30 plus one minute. Had the workstation's 14:00 been used, this would read
    // 14:01.
    EXPECT_EQ(events.dtpTime->time(), QTime(14, 31, 0));
    EXPECT_EQ(dialog.cbxSafe->currentText(), "<default>");
    EXPECT_EQ(comboItems(*dialog.cbxSafe), (QStringList{"<default>", "0", "1", "2", "3"}));
    EXPECT_EQ(comboItems(*dialog.cbxVTF), (QStringList{"<default>", "DIRECT", "NEXT", "NOW"}));
    EXPECT_EQ(dialog.cbxVSET->itemText(0), "<default>");
    // Position 0 is taken by "<default>", so a real volume set is found at 1 or later; its exact
    // place is left open.
    EXPECT_GE(dialog.cbxVSET->findText("BACKUP1"), 1);
    EXPECT_TRUE(dialog.rbArchive->isChecked());
    EXPECT_TRUE(dialog.grpOverrides->isEnabled());
    // Nothing can be scheduled before a frequency is chosen, and nothing edited or removed before
    // a row is selected, even though two events are listed.
    for (QPushButton* action : {events.btnSchedule, events.btnEdit, events.btnRemove})
        EXPECT_FALSE(action->isEnabled());
    for (QPushButton* now : {dialog.btnRun, dialog.btnPurge, dialog.btnCycle})
        EXPECT_TRUE(now->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "journal-maintenance").isEmpty());

    // Sorting by a column, then the same column again, reverses.
    events.lvEventsColumnClick(4);
    // The listing already stood in this order, so it is the second click that shows the sort at
    // work: "-O" comes before "-V" ascending and after it descending.
    EXPECT_EQ(column(*events.lvEvents, 4), (QStringList{"-O -P 5 ARKDB1", "-V ARKDB10"}));
    events.lvEventsColumnClick(4);
    EXPECT_EQ(column(*events.lvEvents, 4), (QStringList{"-V ARKDB10", "-O -P 5 ARKDB1"}));
    EXPECT_EQ(events.SortColumn(), 4);
    EXPECT_FALSE(events.SortAscending());
}

TEST_F(JournalDialog, AnUnjournaledDatabaseDisablesTheNowButtonsButKeepsScheduling)
{
    // Queued before the dialog starts, because the message comes up while the chain is being
    // answered.
    m_boxes.answer(ModalResult::Ok);
    TfrmJourArch& dialog = started("TESTDB");
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().front(), TfrmJourArch::kNotJournaled);
    for (QPushButton* now : {dialog.btnRun, dialog.btnPurge, dialog.btnCycle})
        EXPECT_FALSE(now->isEnabled());
    // A missing journal does not end the chain: the listing is still read and counted and the
    // dialog stays open, unlike a failed backup parameter, which closes it.
    EXPECT_TRUE(dialog.events().grpSched->isEnabled());
    EXPECT_EQ(dialog.events().pnlCount->text(), " 0 Events found");
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
}

TEST_F(JournalDialog, TheNowButtonsRunTheScriptsInTaskWindows)
{
    // The first four fields are what the user enters; the last two are the lines expected from the
    // archive and purge buttons for that input.
    struct Case
    {
        const char* vset;
        const char* vtf;
        const char* days;
        const char* copies;
        const char* archive;
        const char* purge;
    };
    // The lines are compared byte for byte, including the two blanks after the script name in the
    // archive form and the single one in the purge form. "<default>" leaves its option out,
    // whereas 0 copies is a value of its own and gives "-c 0". The storage overrides after -s go
    // into the archive line but not into the purge line, so the second case purges with just "-o
    // -p 30 -c 2".
    const Case cases[] = {
        {"<default>", "<default>", "", "<default>", R"(RUN HELMGATE "./arkjou_archive  ARKDB1")",
         R"(RUN HELMGATE "./arkjou_archive -o ARKDB1")"},
        {"BACKUP1", "NOW", "30", "2",
         R"(RUN HELMGATE "./arkjou_archive  -s VSET=BACKUP1,FSET=BKFS,VTF=NOW -p 30 -c 2 ARKDB1")",
         R"(RUN HELMGATE "./arkjou_archive -o -p 30 -c 2 ARKDB1")"},
        {"<default>", "DIRECT", "", "0", R"(RUN HELMGATE "./arkjou_archive  -s VTF=DIRECT -c 0 ARKDB1")",
         R"(RUN HELMGATE "./arkjou_archive -o -c 0 ARKDB1")"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that no choice is carried over from the one before.
        TfrmJourArch& dialog = started("ARKDB1");
        choose(dialog.cbxVSET, c.vset);
        if (std::string_view(c.vset) != "<default>") {
            // Choosing a volume set asks the site for its file sets. This must be answered before
            // a button is pressed, since the archive line takes FSET=BKFS from the reply.
            EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW FSET * /VSET=BACKUP1 /XML"});
            EXPECT_EQ(dialog.cbxFSET->currentText(), "BKFS");
        }
        choose(dialog.cbxVTF, c.vtf);
        dialog.edtPurge->setText(c.days);
        dialog.cbxSafe->setCurrentText(c.copies);
        EXPECT_EQ(ranNow(dialog.btnRun), c.archive);
        EXPECT_EQ(ranNow(dialog.btnPurge), c.purge);
        // The cycle line is the same in all cases: none of the values entered above belongs to it.
        EXPECT_EQ(ranNow(dialog.btnCycle), R"(RUN HELMGATE "./arkjou_cycle -v ARKDB1")");
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    }
    // The site runs the cycle script on the database.
    EXPECT_NE(siteReply(R"(RUN HELMGATE "./arkjou_cycle -v ARKDB1")").find("arkjou_cycle"), std::string::npos);
}

TEST_F(JournalDialog, ScheduledEventsCarryTheirQualifierBeforeTheScript)
{
    // The first three fields are the input, "line" is the command expected, and the last two are
    // what the list must show once the event has been read back.
    struct Case
    {
        const char* kind;
        const char* frequency;
        const char* multiplier;
        const char* line;
        const char* parameters;
        const char* label;
    };
    // Each case makes a round trip: label to qualifier when sending, qualifier to label when
    // listing. Daily with multiplier 2 is sent as DAILY:2 and comes back as "Daily:2";
    // "Bi-Monthly" is sent as MONTHLY:2 and comes back under its own name. "Once" sends no
    // /SCHEDULE at all. The qualifier has to stand before the "!", because what follows it is the
    // command to be run.
    const Case cases[] = {
        {"archive", "Daily", "2",
         R"(SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=DAILY:2 !RUN HELMGATE "./arkjou_archive  -s VTF=NEXT ARKDB1")",
         "-S VTF=NEXT ARKDB1", "Daily:2"},
        {"purge", "Once", "1",
         R"(SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 !RUN HELMGATE "./arkjou_archive  -o -p 7 ARKDB1")",
         "-O -P 7 ARKDB1", "Once"},
        {"cycle", "Weekends", "1",
         R"(SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=SATSUN !RUN HELMGATE "./arkjou_cycle -v ARKDB1")",
         "-V ARKDB1", "Weekends"},
        {"archive", "End-of-Month", "1",
         R"(SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=EOM !RUN HELMGATE "./arkjou_archive  -s VTF=NEXT ARKDB1")",
         "-S VTF=NEXT ARKDB1", "End-of-Month"},
        {"archive", "Bi-Monthly", "1",
         R"(SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=MONTHLY:2 !RUN HELMGATE "./arkjou_archive  -s VTF=NEXT ARKDB1")",
         "-S VTF=NEXT ARKDB1", "Bi-Monthly"},
    };
    for (const Case& c : cases) {
        TfrmJourArch& dialog = started("ARKDB1");
        TScriptEvents& events = dialog.events();
        const std::string kind = c.kind;
        (kind == "purge" ? dialog.rbPurge : kind == "cycle" ? dialog.rbCycle : dialog.rbArchive)->setChecked(true);
        // Set for every kind on purpose: the archive lines carry VTF=NEXT, while the purge and
        // cycle lines must not.
        choose(dialog.cbxVTF, "NEXT");
        if (kind == "purge")
            dialog.edtPurge->setText("7");
        choose(events.cbxFreq, c.frequency);
        EXPECT_TRUE(events.btnSchedule->isEnabled());
        // Among these frequencies Daily alone takes a multiplier. The others have a fixed code
        // such as SATSUN or MONTHLY:2, and the field is disabled for them.
        EXPECT_EQ(events.edtMultiplier->isEnabled(), std::string_view(c.frequency) == "Daily") << c.frequency;
        events.edtMultiplier->setText(c.multiplier);
        events.btnSchedule->click();
        const std::vector<std::string> sent = answerAll(dialog);
        ASSERT_EQ(sent.size(), 3u) << c.line; // SCHEDULE, then SHOW TIME and SHOW SCHEDULE
        EXPECT_EQ(sent[0], c.line);
        ASSERT_EQ(events.lvEvents->count(), 1) << c.line;
        EXPECT_EQ(column(*events.lvEvents, 4), QStringList{c.parameters});
        EXPECT_EQ(column(*events.lvEvents, 3), QStringList{c.label});
        EXPECT_EQ(events.pnlCount->text(), " 1 Event found");
        // Removed again, the list is empty.
        selectRow(events, 0);
        // Read before the removal, since both the question and the command name the event by this
        // ID.
        const QString id = column(*events.lvEvents, 1).front();
        // Removal asks even with ConfirmDel off, and it is answered with Yes, whereas the change
        // question takes Ok.
        m_boxes.answer(ModalResult::Yes);
        events.btnRemove->click();
        EXPECT_EQ(m_boxes.texts().back(), "Remove Event ID #" + id + "?");
        // The site keeps its events from one dialog to the next, so this removal is also what lets
        // the next case expect exactly one row.
        const std::vector<std::string> removed = answerAll(dialog);
        ASSERT_FALSE(removed.empty());
        EXPECT_EQ(removed.front(), "REMOVE SCHEDULE " + id.toStdString() + " /REPORT");
        EXPECT_EQ(events.lvEvents->count(), 0);
        EXPECT_EQ(events.pnlCount->text(), " 0 Events found");
    }
}

TEST_F(JournalDialog, AFrenchWorkstationStillSendsTheStorageManagersMonthNames)
{
    // Set before the dialog exists, so that everything it formats runs under the French locale.
    // The month must still go out as DEC.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TfrmJourArch& dialog = started("ARKDB1");
    dialog.rbCycle->setChecked(true);
    choose(dialog.events().cbxFreq, "Hourly");
    dialog.events().btnSchedule->click();
    // The request is read without being answered; the line itself is all that matters here.
    const std::vector<std::string> sent = commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(
        sent.front(),
        R"(SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=HOURLY:1 !RUN HELMGATE "./arkjou_cycle -v ARKDB1")");
}

TEST_F(JournalDialog, AChangeSchedulesTheNewEventBeforeItRemovesTheOldOne)
{
    siteEvent("DAILY:7", R"(RUN HELMGATE "./arkjou_cycle -v ARKDB1")");
    // Turned on so that a change asks before it sends anything.
    AdminPrefs.ConfirmDel = true;
    TfrmJourArch& dialog = started("ARKDB1");
    TScriptEvents& events = dialog.events();
    ASSERT_EQ(events.lvEvents->count(), 1);
    const std::string oldId = column(*events.lvEvents, 1).front().toStdString();

    // A Weekly event names no item of the list: Change asks for a frequency first.
    selectRow(events, 0);
    // The first click on Edit loads the selected event into the fields and turns the button into
    // "Change"; a second click submits. Remove is disabled in between.
    events.btnEdit->click();
    EXPECT_EQ(events.btnEdit->text(), "Change");
    EXPECT_FALSE(events.btnRemove->isEnabled());
    // The event's DAILY:7 is labelled "Weekly", which the frequency list does not offer, so no
    // item can be preselected.
    EXPECT_EQ(events.cbxFreq->currentIndex(), -1);
    EXPECT_EQ(events.dtpDate->date(), QDate(2027, 12, 5));
    m_boxes.answer(ModalResult::Ok);
    events.btnEdit->click();
    EXPECT_EQ(m_boxes.texts().back(), "Please select a frequency");
    EXPECT_TRUE(commands().empty());

    // Cancel on the question changes nothing.
    dialog.rbCycle->setChecked(true);
    // Monthly takes a multiplier, which stands at 1 here and gives the MONTHLY:1 expected below.
    choose(events.cbxFreq, "Monthly");
    EXPECT_TRUE(events.edtMultiplier->isEnabled());
    // After Cancel the dialog stays in change mode, so the next click submits again without a new
    // selection.
    m_boxes.answer(ModalResult::Cancel);
    events.btnEdit->click();
    EXPECT_EQ(m_boxes.texts().back(), "Change event ID #" + QString::fromStdString(oldId) + "?");
    EXPECT_TRUE(commands().empty());

    // Refused, the replacement leaves the old event where it was: no REMOVE goes out.
    m_boxes.answer(ModalResult::Ok);
    events.btnEdit->click();
    std::vector<std::string> sent = commands();
    // One command and no more: the REMOVE waits for the reply to the SCHEDULE. Sending both at
    // once could lose the old event when the new one is refused.
    ASSERT_EQ(sent.size(), 1u);
    // rfind() with position 0 matches at the start or not at all, which makes this a prefix test.
    EXPECT_EQ(sent.front().rfind("SCHEDULE /REPORT /START=05-DEC-2027:10:00:00 /SCHEDULE=MONTHLY:1 !", 0), 0u)
        << sent.front();
    m_boxes.answer(ModalResult::Ok);
    // A genuine refusal is obtained by giving the engine an unreadable date. The dialog's own
    // request never reaches the site, so the old event is the one event there.
    answer(dialog, siteReply("SCHEDULE /REPORT /START=NOTADATE !RUN HELMGATE \"x\""));
    EXPECT_TRUE(commands().empty());
    // A refusal also ends change mode, which is why the next round has to select the row and press
    // Edit again.
    EXPECT_EQ(events.btnEdit->text(), "Edit");
    EXPECT_EQ(column(*events.lvEvents, 1), QStringList{QString::fromStdString(oldId)});
    EXPECT_NE(siteReply("SHOW SCHEDULE /XML").find("<ID>" + oldId + "</ID>"), std::string::npos);

    // Accepted, the old event is removed after it and the list read again.
    selectRow(events, 0);
    events.btnEdit->click();
    choose(events.cbxFreq, "Quarterly");
    m_boxes.answer(ModalResult::Ok);
    events.btnEdit->click();
    sent = answerAll(dialog);
    // The new SCHEDULE, the REMOVE of the old event, then the site's time and the listing.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_NE(sent[0].find("/SCHEDULE=MONTHLY:3 !RUN HELMGATE \"./arkjou_cycle -v ARKDB1\""), std::string::npos);
    EXPECT_EQ(sent[1], "REMOVE SCHEDULE " + oldId + " /REPORT");
    EXPECT_EQ(sent[2], "SHOW TIME");
    ASSERT_EQ(events.lvEvents->count(), 1);
    EXPECT_EQ(column(*events.lvEvents, 3), QStringList{"Quarterly"});
    // A change is a new event followed by a removal, so the ID does not survive it.
    EXPECT_NE(column(*events.lvEvents, 1).front().toStdString(), oldId);
    EXPECT_EQ(events.btnEdit->text(), "Edit");
}

TEST_F(JournalDialog, ValuesThatWouldChangeTheScriptsLineSendNothing)
{
    struct Case
    {
        const char* copies;
        const char* days;
        const char* multiplier;
        const char* named;
    };
    // Each value would reach beyond its own place in the command: "2 -x" and "1 -c 9" would add
    // options to the script, and the double quote would break into the quoted part of the line.
    const Case cases[] = {
        {"2 -x", "", "1", "safe copies"},
        {"<default>", "1 -c 9", "1", "purge days"},
        {"<default>", "", "2\" X", "Multiplier"},
    };
    for (const Case& c : cases) {
        TfrmJourArch& dialog = started("ARKDB1");
        dialog.cbxSafe->setCurrentText(c.copies);
        dialog.edtPurge->setText(c.days);
        choose(dialog.events().cbxFreq, "Daily");
        dialog.events().edtMultiplier->setText(c.multiplier);
        m_boxes.answer(ModalResult::Ok);
        dialog.events().btnSchedule->click();
        EXPECT_TRUE(commands().empty()) << c.named;
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_TRUE(m_boxes.texts().back().contains(c.named, Qt::CaseInsensitive))
            << m_boxes.texts().back().toStdString();
        // The copies and the purge days also go into the line of the purge button, so it must
        // refuse them too. The multiplier belongs to scheduling alone, and a purge would rightly
        // run in the third case.
        if (std::string_view(c.multiplier) == "1") {
            m_boxes.answer(ModalResult::Ok);
            EXPECT_EQ(ranNow(dialog.btnPurge), "");
        }
    }

    // A database name with a blank is not even asked about.
    m_boxes.answer(ModalResult::Ok);
    TfrmJourArch& named = shown("MY DB");
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(m_boxes.texts().back().contains("database name"));
    // The refusal happens while the dialog is being shown and closes it with Cancel.
    EXPECT_EQ(named.modalResult(), ModalResult::Cancel);
}

TEST_F(JournalDialog, AnInvalidBackupParameterClosesTheDialogNamingTheLastThatFailed)
{
    TfrmJourArch& dialog = shown("ARKDB1");
    // Here the chain is answered step by step instead of with answerAll(), so that a chosen reply
    // can be damaged.
    EXPECT_EQ(commands(), std::vector<std::string>{R"(RUN HLMG_ISJOUR "ARKDB1")"});
    answer(dialog, "YES");
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW SYSTEM SQL_BKUP_* /XML"});
    // One answer is queued although two parameters fail: the failures are collected and a single
    // message names the last.
    m_boxes.answer(ModalResult::Ok);
    // The account is no account of the site and the limit is missing: the limit is named.
    answer(dialog, "<QNXML><SYSINFO><SYSNAME>SQL_BKUP_ACCOUNT</SYSNAME><SYSVAL>NOBODY</SYSVAL></SYSINFO></QNXML>");
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The system parameter SQL_BKUP_LIMIT,"));
    EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    EXPECT_TRUE(commands().empty());

    TfrmJourArch& invalid = shown("ARKDB1");
    // Called for its effect: it takes the pending request off the queue so that the later check
    // sees new ones alone.
    commands();
    answer(invalid, "YES");
    commands();
    m_boxes.answer(ModalResult::Ok);
    // The reply breaks off in the middle of the document. X238 stands for the parameters' reply,
    // X237 below for the listing's.
    answer(invalid, "<QNXML><SYSINFO>");
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X238)"));
    EXPECT_TRUE(commands().empty());

    // A listing that is no document names its own number; an unreadable time proposes the clock plus a minute.
    TfrmJourArch& listing = shown("ARKDB1");
    // The first two requests get the site's real replies, which brings the chain to the time.
    for (int step = 0; step < 2; ++step)
        answer(listing, siteReply(commands().front()));
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW TIME"});
    answer(listing, "no time here");
    EXPECT_EQ(listing.events().dtpTime->time(), QTime(14, 1, 0));
    // An unreadable time does not stop the chain; the listing is still requested.
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW SCHEDULE /XML"});
    m_boxes.answer(ModalResult::Ok);
    answer(listing, "<QNXML><SCHEDINFO>");
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X237)"));
    EXPECT_EQ(listing.events().lvEvents->count(), 0);
}

TEST_F(JournalDialog, WithoutScheduleTheSchedulingGroupIsDisabledButNowWorks)
{
    // Set before the dialog is shown, with SCHEDULE left out.
    main->Privs = Priv::OPERATOR | Priv::SHOW;
    TfrmJourArch& dialog = started("ARKDB1");
    EXPECT_FALSE(dialog.events().grpSched->isEnabled());
    // The "Now" buttons send RUN directly and do not go through the scheduler, so they keep
    // working.
    EXPECT_EQ(ranNow(dialog.btnCycle), R"(RUN HELMGATE "./arkjou_cycle -v ARKDB1")");
}

} // namespace
