// The metadata-backup dialog on the fake shell, with the browser started on the sample site and the dialog's
// requests answered by the site's engine: the journaling question of release 3.3 and what its answer hides, the
// SQL_BKUP_* check that closes the dialog naming a parameter, the task window of Run Backup Now with its options
// and overrides, only the script's events listed, scheduling, changing and removing an event, an event of another
// database not edited, and the opener's gates on a database node.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/MDBackup.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

class BackupDialog : public ObjectDialogs
{
protected:
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        main->QDVer.Release = "3.3";
        m_confirmDel = AdminPrefs.ConfirmDel;
        AdminPrefs.ConfirmDel = false;
    }

    void TearDown() override
    {
        AdminPrefs.ConfirmDel = m_confirmDel;
        ObjectDialogs::TearDown();
    }

    //! The dialog on the database shown without its modal loop, its clock half an hour before the site's.
    TfrmMDBackup& shown(const std::string& database)
    {
        auto* dialog = new TfrmMDBackup(main); // owned by the main form
        dialog->frmMain = main;
        dialog->Browser = browser;
        dialog->Database = database;
        dialog->Clock = [] { return *makeDateTime(2026, 12, 5, 14, 0); };
        dialog->show();
        return *dialog;
    }

    static QStringList column(const ui::TListView& list, int index)
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << (index == 0 ? list.item(row)->Caption() : list.item(row)->SubItem(index - 1));
        return texts;
    }

    static void choose(QComboBox* box, const QString& text)
    {
        box->setCurrentIndex(box->findText(text));
        emit box->activated(box->currentIndex());
    }

    static void selectRow(TfrmMDBackup& dialog, int row)
    {
        dialog.lvEvents->clearSelection();
        dialog.lvEvents->item(row)->setSelected(true);
    }

    //! Schedules a daily backup of the dialog's database through the site; the lines sent.
    std::vector<std::string> scheduleDaily(TfrmMDBackup& dialog)
    {
        choose(dialog.cbxFreq, "Daily");
        dialog.btnAdd->click();
        return answerAll(dialog);
    }

    bool m_confirmDel = true;
};

TEST_F(BackupDialog, AJournaledDatabaseHidesJournalingAndTheListHoldsOnlyTheScriptsEvents)
{
    TfrmMDBackup& dialog = shown("ARKDB1");
    EXPECT_EQ(dialog.windowTitle(), "Metadata Backup: ARKDB1");
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{R"(RUN HLMG_ISJOUR "ARKDB1")", "SHOW SYSTEM SQL_BKUP_* /XML",
                                                           "SHOW TIME", "SHOW SCHEDULE /XML"}));
    EXPECT_TRUE(dialog.chkJournal->isHidden());
    EXPECT_TRUE(dialog.grpOverrides->isEnabled());
    EXPECT_EQ(dialog.cbxVSET->currentText(), "<default>");
    EXPECT_GE(dialog.cbxVSET->findText("BACKUP1"), 1);
    // The sample's two events run other commands.
    EXPECT_EQ(dialog.pnlCount->text(), " 0 Events found");
    EXPECT_EQ(dialog.dtpDate->date(), QDate(2026, 12, 5));
    EXPECT_EQ(dialog.dtpTime->time(), QTime(14, 31, 0));
    for (QPushButton* action : {dialog.btnAdd, dialog.btnEdit, dialog.btnRemove})
        EXPECT_FALSE(action->isEnabled());

    TfrmMDBackup& other = shown("TESTDB");
    answerAll(other);
    EXPECT_FALSE(other.chkJournal->isHidden());
    EXPECT_TRUE(other.chkJournal->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(other, "metadata-backup").isEmpty());
}

TEST_F(BackupDialog, RunBackupNowOpensATaskWindowWithTheOptionsAndStaysOpen)
{
    struct Case
    {
        bool force;
        bool journal;
        const char* vset;
        const char* vtf;
        const char* line;
    };
    const Case cases[] = {
        {false, false, "<default>", "<default>", R"(RUN HELMGATE "./arkdb_backup -n TESTDB")"},
        {true, true, "<default>", "<default>", R"(RUN HELMGATE "./arkdb_backup -n -force -j TESTDB")"},
        {false, false, "BACKUP1", "<default>", R"(RUN HELMGATE "./arkdb_backup -n -s VSET=BACKUP1,FSET=BKFS TESTDB")"},
        {false, false, "<default>", "NOW", R"(RUN HELMGATE "./arkdb_backup -n -s VTF=NOW TESTDB")"},
    };
    for (const Case& c : cases) {
        TfrmMDBackup& dialog = shown("TESTDB");
        answerAll(dialog);
        dialog.chkForce->setChecked(c.force);
        dialog.chkJournal->setChecked(c.journal);
        choose(dialog.cbxVSET, c.vset);
        if (std::string_view(c.vset) != "<default>") {
            // Choosing a VSET asks for its FSETs; the first is chosen.
            EXPECT_EQ(answerAll(dialog), std::vector<std::string>{"SHOW FSET * /VSET=BACKUP1 /XML"});
            EXPECT_EQ(dialog.cbxFSET->currentText(), "BKFS");
        }
        choose(dialog.cbxVTF, c.vtf);
        main->LastTask = nullptr;
        dialog.btnRun->click();
        ASSERT_NE(main->LastTask, nullptr);
        EXPECT_EQ(main->LastTask->Hint.toStdString(), c.line);
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
    }

    // Below release 3.3 the older script runs, with neither the journaling question nor overrides.
    main->QDVer.Release = "3.2";
    TfrmMDBackup& older = shown("ARKDB1");
    EXPECT_EQ(answerAll(older),
              (std::vector<std::string>{"SHOW SYSTEM SQL_BKUP_* /XML", "SHOW TIME", "SHOW SCHEDULE /XML"}));
    EXPECT_FALSE(older.grpOverrides->isEnabled());
    EXPECT_FALSE(older.chkJournal->isEnabled());
    main->LastTask = nullptr;
    older.btnRun->click();
    ASSERT_NE(main->LastTask, nullptr);
    EXPECT_EQ(main->LastTask->Hint, R"(RUN HELMGATE "./meta_bkup -n ARKDB1")");
}

TEST_F(BackupDialog, ANameThatWouldChangeTheScriptsLineSendsNothing)
{
    m_boxes.answer(ModalResult::Ok);
    TfrmMDBackup& dialog = shown("MY DB");
    // The journaling question is not asked; the rest of the start goes on.
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().contains("database name"));
    EXPECT_EQ(answerAll(dialog),
              (std::vector<std::string>{"SHOW SYSTEM SQL_BKUP_* /XML", "SHOW TIME", "SHOW SCHEDULE /XML"}));
    main->LastTask = nullptr;
    m_boxes.answer(ModalResult::Ok);
    dialog.btnRun->click();
    EXPECT_EQ(main->LastTask, nullptr);
    EXPECT_TRUE(m_boxes.texts().back().contains("\"MY DB\""));
}

TEST_F(BackupDialog, AnInvalidBackupParameterClosesTheDialogNamingIt)
{
    TfrmMDBackup& dialog = shown("ARKDB1");
    EXPECT_EQ(commands(), std::vector<std::string>{R"(RUN HLMG_ISJOUR "ARKDB1")"});
    answer(dialog, "NO");
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW SYSTEM SQL_BKUP_* /XML"});
    m_boxes.answer(ModalResult::Ok);
    answer(dialog, recordDocument("SYSINFO", {{"SYSNAME", "SQL_BKUP_GROUP"}, {"SYSVAL", "NOGROUP"}}) + "");
    // The reply names only the group; the FSET and LIMIT checks fail too, and the last one is named.
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The system parameter SQL_BKUP_LIMIT,"));
    EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    EXPECT_TRUE(commands().empty());

    // Of the site's own values only the group fails.
    TfrmMDBackup& again = shown("ARKDB1");
    commands();
    answer(again, "NO");
    commands();
    std::string site = siteReply("SHOW SYSTEM SQL_BKUP_* /XML");
    const size_t group = site.find("SQLDATA");
    ASSERT_NE(group, std::string::npos);
    site.replace(group, 7, "NOGROUP");
    m_boxes.answer(ModalResult::Ok);
    answer(again, site);
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The system parameter SQL_BKUP_GROUP, which is used"));
    EXPECT_EQ(again.modalResult(), ModalResult::Cancel);

    // An invalid document is reported and nothing more is asked.
    TfrmMDBackup& invalid = shown("ARKDB1");
    commands();
    answer(invalid, "NO");
    commands();
    m_boxes.answer(ModalResult::Ok);
    answer(invalid, "<QNXML><SYSINFO>");
    EXPECT_TRUE(m_boxes.texts().back().endsWith(" (X238)"));
    EXPECT_TRUE(commands().empty());
}

TEST_F(BackupDialog, EventsAreScheduledChangedAndRemovedWithTheBackupCommand)
{
    TfrmMDBackup& dialog = shown("TESTDB");
    answerAll(dialog);
    const std::vector<std::string> sent = scheduleDaily(dialog);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(
        sent.front(),
        R"(SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=DAILY:1 !RUN HELMGATE "./arkdb_backup -n TESTDB")");
    EXPECT_EQ(dialog.pnlCount->text(), " 1 Event found");
    EXPECT_EQ(column(*dialog.lvEvents, 3), QStringList{"Daily:1"});
    EXPECT_EQ(column(*dialog.lvEvents, 4), QStringList{"TESTDB"});
    const QString firstId = column(*dialog.lvEvents, 1).front();

    // Edit, then Change to Weekdays: the old event goes and the new one comes under a new id.
    selectRow(dialog, 0);
    dialog.lvEvents->OnSelectItem();
    EXPECT_TRUE(dialog.btnEdit->isEnabled());
    dialog.btnEdit->click();
    EXPECT_EQ(dialog.btnEdit->text(), "Change");
    EXPECT_EQ(dialog.cbxFreq->currentText(), "Daily");
    EXPECT_TRUE(dialog.edtMultiplier->isEnabled());
    choose(dialog.cbxFreq, "Weekdays");
    EXPECT_FALSE(dialog.btnAdd->isEnabled()); // while changing, Edit schedules
    dialog.btnEdit->click();
    const std::vector<std::string> change = answerAll(dialog);
    ASSERT_GE(change.size(), 2u);
    EXPECT_EQ(change[0], "REMOVE SCHEDULE " + firstId.toStdString() + " /REPORT");
    EXPECT_TRUE(change[1].find("/SCHEDULE=WEEKDAYS !RUN HELMGATE") != std::string::npos) << change[1];
    EXPECT_EQ(column(*dialog.lvEvents, 3), QStringList{"Weekdays"});
    EXPECT_EQ(dialog.btnEdit->text(), "Edit");

    // Remove asks with Yes and No whatever the preference; No sends nothing.
    selectRow(dialog, 0);
    m_boxes.answer(ModalResult::No);
    dialog.btnRemove->click();
    EXPECT_EQ(m_boxes.records().back().text, "Remove Event ID #" + column(*dialog.lvEvents, 1).front() + "?");
    EXPECT_TRUE(m_boxes.records().back().buttons.contains(ModalResult::Yes));
    EXPECT_TRUE(commands().empty());
    m_boxes.answer(ModalResult::Yes);
    dialog.btnRemove->click();
    const std::vector<std::string> removed = answerAll(dialog);
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(removed.front().rfind("REMOVE SCHEDULE ", 0), 0u);
    EXPECT_EQ(dialog.pnlCount->text(), " 0 Events found");
}

TEST_F(BackupDialog, AChangeTheSiteRefusesPutsTheOldEventBack)
{
    TfrmMDBackup& dialog = shown("TESTDB");
    answerAll(dialog);
    scheduleDaily(dialog);
    ASSERT_EQ(dialog.lvEvents->count(), 1);
    selectRow(dialog, 0);
    dialog.lvEvents->OnSelectItem();
    dialog.btnEdit->click();
    dialog.btnEdit->click();
    // The REMOVE is accepted, the new SCHEDULE refused, the old event put back.
    ASSERT_EQ(commands().front().rfind("REMOVE SCHEDULE ", 0), 0u);
    answer(dialog, "APICMDEND");
    ASSERT_EQ(commands().front().rfind("SCHEDULE /REPORT", 0), 0u);
    m_boxes.answer(ModalResult::Ok);
    answer(dialog, "%QN-E-XSCHEDBAD, the event could not be scheduled");
    const std::vector<std::string> restore = commands();
    ASSERT_EQ(restore.size(), 1u);
    EXPECT_TRUE(restore.front().find("!RUN HELMGATE \"./arkdb_backup -n TESTDB\"") != std::string::npos)
        << restore.front();
}

TEST_F(BackupDialog, AnEventOfAnotherDatabaseIsNotEditedHere)
{
    TfrmMDBackup& testdb = shown("TESTDB");
    answerAll(testdb);
    scheduleDaily(testdb);
    TfrmMDBackup& arkdb = shown("ARKDB1");
    answerAll(arkdb);
    ASSERT_EQ(arkdb.lvEvents->count(), 1);
    selectRow(arkdb, 0);
    arkdb.lvEvents->OnSelectItem();
    m_boxes.answer(ModalResult::Ok);
    arkdb.btnEdit->click();
    EXPECT_EQ(m_boxes.texts().back(),
              "This event backs up database TESTDB. Open the backup dialog on that database to change it.");
    EXPECT_EQ(arkdb.btnEdit->text(), "Edit");

    // Opened without a database (from the main form), every event is refused so, and Run sends the empty name.
    TfrmMDBackup& none = shown("");
    EXPECT_EQ(none.windowTitle(), "Metadata Backup: ");
    EXPECT_EQ(commands().front(), R"(RUN HLMG_ISJOUR "")");
    answer(none, "NO");
    answerAll(none);
    ASSERT_EQ(none.lvEvents->count(), 1);
    selectRow(none, 0);
    m_boxes.answer(ModalResult::Ok);
    none.btnEdit->click();
    EXPECT_TRUE(m_boxes.texts().back().startsWith("This event backs up database TESTDB."));
    main->LastTask = nullptr;
    none.btnRun->click();
    ASSERT_NE(main->LastTask, nullptr);
    EXPECT_EQ(main->LastTask->Hint, R"(RUN HELMGATE "./arkdb_backup -n ")");
}

TEST_F(BackupDialog, AScheduleBeyondTheLimitIsRefusedWithItsText)
{
    TfrmMDBackup& dialog = shown("TESTDB");
    for (int step = 0; step < 2; ++step) // the journaling question and the parameters, whole
        answer(dialog, siteReply(commands().front()));
    // The sample's two events pass the lowered cap.
    dialog.ReplyBuffer.setLimit(200);
    m_boxes.answer(ModalResult::Ok);
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW TIME", "SHOW SCHEDULE /XML"}));
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(), TfrmMDBackup::kTooMuch);
    EXPECT_EQ(dialog.lvEvents->count(), 0);
}

TEST_F(BackupDialog, WithoutScheduleTheSchedulingBoxIsDisabled)
{
    main->Privs = Priv::OPERATOR | Priv::SHOW;
    TfrmMDBackup& dialog = shown("ARKDB1");
    answerAll(dialog);
    EXPECT_FALSE(dialog.grpSched->isEnabled());
    EXPECT_TRUE(dialog.btnRun->isEnabled());
}

TEST_F(BackupDialog, TheBrowsersBackupNeedsAnOperatorPrivilegeAndOpensOnTheCurrentDatabase)
{
    // The node made current without the selection's connect (the sample's account has no password).
    browser->tnCurrDB = node("Databases/TESTDB");
    main->Privs = Priv::SHOW | Priv::COPY;
    m_boxes.answer(ModalResult::Ok);
    browser->miMDBClick();
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(),
              "To execute a metadata backup, the account you're using must have OPERATOR, SERVICE, or SYSTEM Arkelon "
              "privileges. Please ask your system administrator to grant one of these privileges to the account.");
    EXPECT_TRUE(commands().empty());

    for (const uint32_t privileges : {uint32_t(Priv::OPERATOR), uint32_t(Priv::SERVICE), uint32_t(Priv::SYSTEM)}) {
        main->Privs = privileges;
        QString caption;
        std::vector<std::string> sent;
        whileShown<TfrmMDBackup>([&](TfrmMDBackup& dialog) {
            caption = dialog.windowTitle();
            EXPECT_EQ(dialog.Database, "TESTDB");
            EXPECT_EQ(dialog.Browser, browser);
            sent = commands();
            dialog.btnCancel->click();
        });
        const size_t boxes = m_boxes.texts().size();
        browser->menuItemClick(QStringLiteral("miMDB")); // the pop-up menu's Metadata / Backup...
        EXPECT_EQ(caption, "Metadata Backup: TESTDB") << privileges;
        EXPECT_EQ(sent, std::vector<std::string>{R"(RUN HLMG_ISJOUR "TESTDB")"}) << privileges;
        EXPECT_EQ(m_boxes.texts().size(), boxes) << privileges;
    }

    // Without a current database nothing opens and nothing is sent.
    browser->tnCurrDB = nullptr;
    bool opened = false;
    whileShown<TfrmMDBackup>([&](TfrmMDBackup&) { opened = true; });
    const size_t boxes = m_boxes.texts().size();
    browser->miMDBClick();
    watch.cancel();
    EXPECT_FALSE(opened);
    EXPECT_EQ(m_boxes.texts().size(), boxes);
    EXPECT_TRUE(commands().empty());
}

// The older configuration: always the first script, the plain parameter lines and listing, no overrides and no
// journaling question, whatever the relational manager's release.
class OlderBackupDialog : public BackupDialog
{
protected:
    OlderBackupDialog() { m_configuration = Configuration::Older; }

    //! The accounts, groups and VSETs the parameters are checked against, as the browser lists them.
    void listBrowsersLists()
    {
        browser->ListAccounts("*", false);
        answered();
        browser->ListGroups("*", false);
        answered();
        browser->ListVSETs("*", false);
        answered();
        ASSERT_GT(browser->lvAccts->count(), 0);
        ASSERT_GT(browser->lvGroups->count(), 0);
        ASSERT_GT(browser->lvVSETs->count(), 0);
    }
};

TEST_F(OlderBackupDialog, ItRunsTheFirstScriptAndReadsThePlainAnswers)
{
    ASSERT_TRUE(main->OlderBuild());
    ASSERT_EQ(main->QDVer.Release, "3.3");
    listBrowsersLists();
    TfrmMDBackup& dialog = shown("ARKDB1");
    EXPECT_EQ(answerAll(dialog), (std::vector<std::string>{"SHOW SYSTEM SQL_BKUP_*", "SHOW TIME", "SHOW SCHEDULE"}));
    EXPECT_TRUE(m_boxes.texts().empty()) << m_boxes.texts().front().toStdString();
    EXPECT_EQ(dialog.modalResult(), ModalResult::None); // the site's plain parameters all pass
    EXPECT_FALSE(dialog.grpOverrides->isEnabled());
    EXPECT_FALSE(dialog.chkJournal->isEnabled());
    EXPECT_EQ(dialog.pnlCount->text(), " 0 Events found");
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "metadata-backup-older").isEmpty());

    main->LastTask = nullptr;
    dialog.btnRun->click();
    ASSERT_NE(main->LastTask, nullptr);
    EXPECT_EQ(main->LastTask->Hint, R"(RUN HELMGATE "./meta_bkup -n ARKDB1")");

    // A scheduled backup comes back through the plain listing with its quotes.
    EXPECT_EQ(
        scheduleDaily(dialog),
        (std::vector<std::string>{
            R"(SCHEDULE /REPORT /START=05-DEC-2026:14:31:00 /SCHEDULE=DAILY:1 !RUN HELMGATE "./meta_bkup -n ARKDB1")",
            "SHOW TIME", "SHOW SCHEDULE"}));
    EXPECT_EQ(dialog.pnlCount->text(), " 1 Event found");
    EXPECT_EQ(column(*dialog.lvEvents, 3), QStringList{"Daily:1"});
    EXPECT_EQ(column(*dialog.lvEvents, 4), QStringList{"ARKDB1"});
}

TEST_F(OlderBackupDialog, APlainParameterThatFailsClosesTheDialogNamingIt)
{
    listBrowsersLists();
    TfrmMDBackup& dialog = shown("ARKDB1");
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW SYSTEM SQL_BKUP_*"});
    std::string site = siteReply("SHOW SYSTEM SQL_BKUP_*");
    const size_t group = site.find("SQLDATA");
    ASSERT_NE(group, std::string::npos) << site;
    site.replace(group, 7, "NOGROUP");
    m_boxes.answer(ModalResult::Ok);
    answer(dialog, site);
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The system parameter SQL_BKUP_GROUP, which is used"));
    EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    EXPECT_TRUE(commands().empty());
}

} // namespace
