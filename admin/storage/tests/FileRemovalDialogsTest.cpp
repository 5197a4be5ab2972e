// Delete, Undelete and Stage opened through the browser's file actions on the fake shell: the order in which
// several versions are deleted (oldest first, names descending), the rows leaving the list at once, heading rows
// of the integrity test never queued, the stop at the first advisory, listed names that would change the line;
// Undelete's directory from the last file search and its stop; Stage's line, hand-over and queued answer.
#include "admin/browser/ListKinds.h"
#include "admin/frame/QNTask.h"
#include "admin/storage/FileDel.h"
#include "admin/storage/FileRemove.h"
#include "admin/storage/FileUDel.h"
#include "admin/storage/Purge.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/Stage.h"

#include "ui/testing/Screenshot.h"

#include "FileOperationFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Given as a reply, this text makes a dialog show a box and stop, where "APICMDEND" lets it go on
// to the next file.
constexpr const char* kAdvisory = "%QN-E-XTNOFIND, no such file";

// One list row for both kinds of list. fileRows ignores the image and integrityRows ignores the
// version, so a test fills in only what its list shows.
struct Row
{
    const char* name;
    const char* version;
    const char* group;
    int image = 0;
};

// A test fills the browser's list, registers a body with whileShown and then opens the dialog,
// which runs the body while it is up. Registration has to come first, because the opening call
// returns only after the dialog has closed. Inside the body a click on Yes sends the first line,
// and each reply from answerEach lets the dialog send the next, so the collected lines show the
// order of the run.
class FileRemoval : public FileOperations
{
protected:
    //! The browser's file list holding exactly these rows, all selected (version in the first sub-item, group in
    //! the Group column).
    void fileRows(std::initializer_list<Row> rows)
    {
        browser->RClickKind = BaseListKind::Files;
        browser->ListKind = BaseListKind::Files;
        fill(rows, [this](ui::TListItem& item, const Row& row) {
            item.addSubItem(row.version);
            // The version already holds sub-item 0, so this pads up to the index the main window
            // uses for the group. With an index of 4, sub-items 1 to 3 are empty and the group
            // lands in sub-item 4.
            for (int column = 1; column < main->FileGroupIndex; ++column)
                item.addSubItem("");
            item.addSubItem(row.group);
            item.addSubItem("PRIMARY1");
        });
    }

    //! The integrity test's list: the group in the third sub-item, heading rows with image 17.
    void integrityRows(std::initializer_list<Row> rows)
    {
        browser->RClickKind = BaseListKind::SegmentIntegrityTest;
        browser->ListKind = BaseListKind::SegmentIntegrityTest;
        fill(rows, [](ui::TListItem& item, const Row& row) {
            item.addSubItem("x");
            item.addSubItem("y");
            item.addSubItem(row.group);
            item.setImageIndex(row.image);
        });
    }

    // The old rows are cleared first, so a test can fill the list several times. A row is selected
    // only after its columns are set, so nothing that reacts to the selection meets a half-filled
    // row.
    void fill(std::initializer_list<Row> rows, const std::function<void(ui::TListItem&, const Row&)>& columns)
    {
        ui::TListView& list = *browser->lvGeneral;
        list.clear();
        for (const Row& row : rows) {
            ui::TListItem* item = list.add(row.name);
            columns(*item, row);
            item->setSelected(true);
        }
    }

    //! Answers each DELETE or UNDELETE with the text for it (default: a plain end), until no more is sent.
    std::vector<std::string> answerEach(const TStorageDialog& dialog,
                                        const std::function<std::string(const std::string&)>& answerFor)
    {
        std::vector<std::string> lines;
        // The limit lies well above the seven rows of the longest test and ends the loop if a
        // dialog keeps sending.
        for (int step = 0; step < 20; ++step) {
            // Reading the commands also takes them away, so an empty result means that the last
            // reply led to no further line.
            const std::vector<std::string> sent = commands();
            if (sent.empty())
                break;
            lines.insert(lines.end(), sent.begin(), sent.end());
            // Only the last line gets a reply, which relies on the dialog waiting for each answer
            // before it sends again.
            answer(dialog, answerFor(sent.back()));
        }
        return lines;
    }

    static std::string plainEnd(const std::string&) { return "APICMDEND"; }
};

TEST_F(FileRemoval, SeveralVersionsGoOldestFirstThenNamesDescendingAndLeaveTheListAtOnce)
{
    // This is where the /DIRECTORY=PRIMARY in the expected lines comes from; the tests that leave
    // it unset expect no such qualifier.
    browser->CurrVSETDir = "PRIMARY";
    // The versions are picked to tell numbers from text. As text, "-10" would sort before "-1234"
    // and "-999"; as numbers the order is -1234, -999, -10, -1, 0. Three files share version -1,
    // so their names decide: z.dat, f.dat, a.dat.
    fileRows({{"f.dat", "0", "USERS"},
              {"f.dat", "-1", "USERS"},
              {"f.dat", "-10", "USERS"},
              {"a.dat", "-1", "USERS"},
              {"z.dat", "-1", "USERS"},
              {"big.dat", "-999", "G2"},
              {"big.dat", "-1234", "G2"}});
    QString hint;
    std::vector<std::string> lines;
    whileShown<TfrmFileDel>([&](TfrmFileDel& dialog) {
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-delete").isEmpty());
        dialog.chkWait->setChecked(true);
        dialog.btnYes->click();
        EXPECT_EQ(dialog.Mode, TfrmFileDel::kSeveralFiles);
        // Checked before any reply is given, so the rows go when they are queued and not when
        // their deletion is confirmed.
        EXPECT_EQ(browser->lvGeneral->count(), 0) << "the queued rows leave the list at once";
        EXPECT_FALSE(dialog.btnYes->isEnabled());
        EXPECT_FALSE(dialog.btnNo->isEnabled());
        lines = answerEach(dialog, plainEnd);
    });
    // Runs the dialog, and with it the body registered above; the returned text tells a run over
    // several files from a single one.
    hint = openStorageDialog(*browser, StorageDialogKind::FileDelete, {}).value_or("");
    const auto line = [](const char* name, const char* version, const char* group) {
        return "DELETE \"" + std::string(name) + "\" /REPORT /DIRECTORY=PRIMARY /VERSION=" + version +
               " /GROUP=" + group + " /WAIT";
    };
    EXPECT_EQ(lines, (std::vector<std::string>{line("big.dat", "-1234", "G2"), line("big.dat", "-999", "G2"),
                                               line("f.dat", "-10", "USERS"), line("z.dat", "-1", "USERS"),
                                               line("f.dat", "-1", "USERS"), line("a.dat", "-1", "USERS"),
                                               line("f.dat", "0", "USERS")}));
    EXPECT_EQ(hint, "Multi");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(FileRemoval, OneFileIsSingleAndAnAdvisoryStopsTheRunAsMulti)
{
    fileRows({{"one.dat", "-2", "USERS"}});
    whileShown<TfrmFileDel>([&](TfrmFileDel& dialog) {
        dialog.btnYes->click();
        EXPECT_EQ(dialog.Mode, TfrmFileDel::kOneFile);
        EXPECT_EQ(answerEach(dialog, plainEnd),
                  std::vector<std::string>{"DELETE \"one.dat\" /REPORT /VERSION=-2 /GROUP=USERS"});
    });
    EXPECT_EQ(openStorageDialog(*browser, StorageDialogKind::FileDelete, {}), "Single");

    // The second of three answers is an advisory: the third is never sent.
    fileRows({{"a", "0", "G"}, {"b", "0", "G"}, {"c", "0", "G"}});
    std::vector<std::string> lines;
    whileShown<TfrmFileDel>([&](TfrmFileDel& dialog) {
        // One queued answer is enough, since the run ends at the first advisory.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnYes->click();
        int answers = 0;
        // Names go in descending order, so the replies belong to "c" and then "b". The second is
        // the advisory, and "a" stays unsent.
        lines = answerEach(dialog, [&answers](const std::string&) { return ++answers == 2 ? kAdvisory : "APICMDEND"; });
    });
    // The result is "Multi" even though the run was cut short: it reflects the several rows
    // selected, not how many were deleted.
    EXPECT_EQ(openStorageDialog(*browser, StorageDialogKind::FileDelete, {}), "Multi");
    EXPECT_EQ(lines, (std::vector<std::string>{"DELETE \"c\" /REPORT /VERSION=0 /GROUP=G",
                                               "DELETE \"b\" /REPORT /VERSION=0 /GROUP=G"}));
    EXPECT_TRUE(m_boxes.texts().back().contains("no such file"));
}

TEST_F(FileRemoval, IntegrityTestRowsMeanVersionZeroAndHeadingRowsAreNeverQueued)
{
    // The heading rows are selected like the others, so it is the dialog that has to leave them
    // out. The file rows have no version at all, and the expected lines show it sent as 0.
    integrityRows({{"Segment DB1.T.0001", "", "", kHeadingRowImage},
                   {"seg1.dat", "", "DBGRP"},
                   {"Missing files:", "", "", kHeadingRowImage},
                   {"seg2.dat", "", "DBGRP"}});
    std::vector<std::string> lines;
    whileShown<TfrmFileDel>([&](TfrmFileDel& dialog) {
        EXPECT_TRUE(dialog.IntegrityTest);
        dialog.btnYes->click();
        lines = answerEach(dialog, plainEnd);
    });
    EXPECT_EQ(openStorageDialog(*browser, StorageDialogKind::FileDelete, {{}, true}), "Multi");
    EXPECT_EQ(lines, (std::vector<std::string>{"DELETE \"seg2.dat\" /REPORT /VERSION=0 /GROUP=DBGRP",
                                               "DELETE \"seg1.dat\" /REPORT /VERSION=0 /GROUP=DBGRP"}));
    // Only queued rows leave the list, so the two headings remain although they were selected.
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"Segment DB1.T.0001", "Missing files:"}));
}

TEST_F(FileRemoval, AListedNameThatWouldChangeTheLineStopsTheRunWithItsName)
{
    // The quote inside the second name would end the quoted file name early, and /PURGE would then
    // read as a qualifier of the DELETE.
    fileRows({{"ok.dat", "0", "G"}, {"pq\"name /PURGE", "0", "G"}, {"zz.dat", "0", "G"}});
    std::vector<std::string> lines;
    whileShown<TfrmFileDel>([&](TfrmFileDel& dialog) {
        m_boxes.answer(ModalResult::Ok);
        dialog.btnYes->click();
        lines = answerEach(dialog, plainEnd);
    });
    EXPECT_EQ(openStorageDialog(*browser, StorageDialogKind::FileDelete, {}), "Multi");
    // Descending names: "zz.dat" goes first, then the refused one stops the run before "ok.dat" is sent.
    EXPECT_EQ(lines, std::vector<std::string>{"DELETE \"zz.dat\" /REPORT /VERSION=0 /GROUP=G"});
    EXPECT_TRUE(m_boxes.texts().back().contains("pq\"name /PURGE")) << m_boxes.texts().back().toStdString();
}

TEST_F(FileRemoval, UndeleteTakesTheDirectoryOfTheLastSearchOnlyWhenItNamedOne)
{
    struct Case
    {
        const char* qualifiers;
        // The expected text brings its own leading space, so that the empty case leaves no gap in
        // the line.
        const char* directory;
    };
    for (const Case& c : {Case{"/DELETED", ""}, Case{"/DELETED /DIRECTORY=Backup", " /DIRECTORY=Backup"}}) {
        browser->FileQualifiers = c.qualifiers;
        // The name and the VSET of the last search are needed for the refresh after the dialog,
        // which repeats them in its SHOW FILE.
        browser->FileListName = "*.dat";
        browser->FileListVSET = "PRIMARY1";
        fileRows({{"a.dat", "0", "USERS"}, {"b.dat", "-1", "G2"}});
        std::vector<std::string> lines;
        whileShown<TfrmFileUDel>([&](TfrmFileUDel& dialog) {
            dialog.btnYes->click();
            EXPECT_EQ(dialog.Mode, TfrmFileUDel::kSeveralFiles);
            lines = answerEach(dialog, plainEnd);
        });
        // Goes through the browser's menu rather than opening the dialog directly, because the
        // refresh checked below is the browser's reaction to the result.
        browser->menuItemClick("miUndelete");
        // Undelete keeps the order of the list, unlike Delete. It also sends no version, although
        // b.dat is listed with -1.
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"UNDELETE \"a.dat\" /REPORT" + std::string(c.directory) + " /GROUP=USERS",
                                            "UNDELETE \"b.dat\" /REPORT" + std::string(c.directory) + " /GROUP=G2"}));
        // "Modified": the file list's name is listed again with the first selected row's group.
        const std::vector<std::string> refresh = commands();
        // Guards the call of front() below, which is undefined on an empty list.
        ASSERT_FALSE(refresh.empty());
        // rfind with position 0 matches only at the start, so whatever follows the group in the
        // line is left open.
        EXPECT_EQ(refresh.front().rfind("SHOW FILE \"*.dat\" /VSET=PRIMARY1 /BRIEF /XML /GROUP=USERS", 0), 0u)
            << refresh.front();
    }
}

TEST_F(FileRemoval, UndeleteStopsAtAnAdvisoryWithItsButtonsDisabled)
{
    fileRows({{"a.dat", "0", "USERS"}, {"b.dat", "0", "USERS"}});
    std::vector<std::string> lines;
    whileShown<TfrmFileUDel>([&](TfrmFileUDel& dialog) {
        m_boxes.answer(ModalResult::Ok);
        dialog.btnYes->click();
        // Every reply would be an advisory, yet only the first is ever asked for: b.dat stays
        // unsent.
        lines = answerEach(dialog, [](const std::string&) { return kAdvisory; });
        EXPECT_EQ(dialog.modalResult(), ModalResult::None) << "closed from the title bar only";
        EXPECT_FALSE(dialog.btnYes->isEnabled());
        EXPECT_FALSE(dialog.btnNo->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-undelete").isEmpty());
    });
    browser->menuItemClick("miUndelete");
    EXPECT_EQ(lines, std::vector<std::string>{"UNDELETE \"a.dat\" /REPORT /GROUP=USERS"});
    EXPECT_TRUE(commands().empty()) << "no refresh without Modified";
}

TEST_F(FileRemoval, StageSendsTheSelectedVersionAndHandsTheSameLineToTheSchedule)
{
    fileRows({{"f", "-2", "g"}});
    whileShown<TfrmStage>([&](TfrmStage& dialog) {
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-stage").isEmpty());
        dialog.chkSpecial->setChecked(true);
        dialog.btnYes->click();
        // The line goes out as soon as Yes is clicked, with the version and group of the selected
        // row.
        EXPECT_EQ(commands(), std::vector<std::string>{"STAGE \"f\" /GROUP=g /VERSION=-2 /SPECIAL"});
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, kAdvisory);
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        EXPECT_TRUE(dialog.btnYes->isEnabled()) << "enabled again after the advisory";
        dialog.btnYes->click();
        // Takes the second STAGE line off the record; it isn't compared, as it repeats the request
        // checked above.
        commands();
        // Success shows a box as well, so an answer has to be waiting before the reply arrives.
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, "APICMDEND");
        EXPECT_EQ(m_boxes.texts().back(), "The request has been successfully queued.");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    browser->menuItemClick("miStage");

    std::pair<QString, QString> handed;
    bool disabledWhileScheduling = false;
    whileShown<TfrmStage>([&](TfrmStage& dialog) {
        dialog.chkSpecial->setChecked(true);
        // handedOver isn't used here because the Stage dialog's buttons must be read while the
        // schedule dialog is up; afterwards their state during the hand-over could no longer be
        // seen.
        watch.whenShown<TfrmSchedule>([&](TfrmSchedule& schedule) {
            disabledWhileScheduling =
                !dialog.btnYes->isEnabled() && !dialog.btnSchedule->isEnabled() && !dialog.btnNo->isEnabled();
            handed = {schedule.cbxCmd->currentText(), schedule.edtParams->text()};
            schedule.btnCancel->click();
        });
        static_cast<QPushButton*>(dialog.btnSchedule)->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok) << "closes after handing over";
    });
    browser->menuItemClick("miStage");
    // Verb and parameters together give the same line that Yes sent above.
    EXPECT_EQ(handed, (std::pair<QString, QString>{"STAGE", "\"f\" /GROUP=g /VERSION=-2 /SPECIAL"}));
    EXPECT_TRUE(disabledWhileScheduling) << "Yes, Schedule and No are disabled before the schedule dialog shows";
}

TEST_F(FileRemoval, StageOnASegmentsFilesMeansVersionZeroAndTheSegmentsGroup)
{
    browser->pnlTitle->setText("Segment DB1.T.0001.0001 files");
    browser->RClickKind = BaseListKind::SegmentFiles;
    // The row is built by hand because this list has the group in its first sub-item, where
    // fileRows puts the version. There is no version to read, hence the 0 in the expected line.
    browser->lvGeneral->clear();
    ui::TListItem* row = browser->lvGeneral->add("seg.dat");
    row->addSubItem("DBGRP");
    row->setSelected(true);
    whileShown<TfrmStage>([&](TfrmStage& dialog) {
        dialog.btnYes->click();
        EXPECT_EQ(commands(), std::vector<std::string>{"STAGE \"seg.dat\" /GROUP=DBGRP /VERSION=0"});
    });
    browser->menuItemClick("miStage");
}

using MenuFileRemoval = FileRemoval;

TEST_F(MenuFileRemoval, RemoveRunsInATaskWindowOrSelectsItsVerbAlone)
{
    whileShown<TfrmFileRemove>([&](TfrmFileRemove& dialog) {
        EXPECT_TRUE(dialog.btnSchedule->isVisible());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-remove").isEmpty());
        dialog.btnYes->click();
    });
    // Nothing is typed into this dialog, so the line is fixed and the result is Ok once the task
    // window has been started.
    EXPECT_EQ(openCommandDialog(*main, CommandDialog::FileRemove).result, ModalResult::Ok);
    EXPECT_EQ(taskLine(), "REMOVE FILE /REPORT");

    std::pair<QString, QString> handed;
    whileShown<TfrmFileRemove>([&](TfrmFileRemove& dialog) { handed = handedOver(dialog); });
    openCommandDialog(*main, CommandDialog::FileRemove);
    // The verb consists of two words and the parameters are empty; the /REPORT of the task line
    // isn't handed over.
    EXPECT_EQ(handed, (std::pair<QString, QString>{"REMOVE FILE", ""}));

    // The assignment replaces the whole set of privileges, so SCHEDULE is gone while DELETE and
    // SYSTEM remain.
    main->Privs = Priv::DELETE | Priv::SYSTEM;
    whileShown<TfrmFileRemove>([&](TfrmFileRemove& dialog) {
        EXPECT_FALSE(dialog.btnSchedule->isVisible()) << "only Yes and No without SCHEDULE";
        EXPECT_TRUE(dialog.btnYes->isVisible());
        EXPECT_TRUE(dialog.btnNo->isVisible());
    });
    openCommandDialog(*main, CommandDialog::FileRemove);
}

TEST_F(MenuFileRemoval, PurgeHoldsTheKeepValueToTheDirectorysRange)
{
    // In each case exactly one of line and box is filled: either a task starts or a box refuses
    // the value.
    struct Case
    {
        const char* directory;
        const char* keep;
        const char* line; // empty: refused with the box
        const char* box;
    };
    // The cases sit on both sides of each limit. Primary takes 32768 and refuses 32769 and 0,
    // while Backup takes 65536 and Archive refuses 65537. A thousands separator doesn't count as a
    // number. For Backup an empty value and 0 get a message of their own, different from the one
    // for a value that is too large.
    const Case cases[] = {
        {"Primary", "32768", "PURGE \"x\" /REPORT /GROUP=* /DIRECTORY=Primary /KEEP=32768", ""},
        {"Primary", "32769", "", "When the Primary directory is selected, the \"keep\" value must be a number"},
        {"Primary", "0", "", "When the Primary directory is selected"},
        {"Primary", "1,000", "", "When the Primary directory is selected"},
        {"Backup", "65536", "PURGE \"x\" /REPORT /GROUP=* /DIRECTORY=Backup /KEEP=65536", ""},
        {"Archive", "65537", "", "When the Archive or Backup directory is selected, the \"keep\" value must be"},
        {"Backup", "", "", "do not have a LIMIT attribute"},
        {"Backup", "0", "", "do not have a LIMIT attribute"},
    };
    for (const Case& c : cases) {
        // A refused case expects an empty line, which would otherwise still be that of the last
        // accepted case.
        main->LastTask = nullptr;
        whileShown<TfrmPurge>([&](TfrmPurge& dialog) {
            ASSERT_GT(dialog.cbxGroup->count(), 1);
            EXPECT_EQ(dialog.cbxGroup->itemText(0), "*");
            EXPECT_EQ(dialog.cbxGroup->currentText(), "*") << "no session default group";
            EXPECT_EQ(dialog.cbxDir->currentText(), "Primary");
            // The default of 0 is itself refused for Primary, so a purge can't start until a keep
            // value has been entered.
            EXPECT_EQ(dialog.edtKeep->text(), "0");
            dialog.edtFileName->setText("x");
            dialog.cbxDir->setCurrentText(c.directory);
            dialog.edtKeep->setText(c.keep);
            if (*c.box)
                m_boxes.answer(ModalResult::Ok);
            dialog.btnPurge->click();
            if (*c.box) {
                EXPECT_TRUE(m_boxes.texts().back().contains(c.box)) << m_boxes.texts().back().toStdString();
                EXPECT_EQ(dialog.modalResult(), ModalResult::None);
            }
        });
        openCommandDialog(*main, CommandDialog::Purge);
        EXPECT_EQ(taskLine(), c.line) << c.directory << " " << c.keep;
    }
}

TEST_F(MenuFileRemoval, PurgeNeedsANameSelectsTheSessionGroupAndHandsOverFromTheQuotedName)
{
    main->DefGroup = "USERS";
    whileShown<TfrmPurge>([&](TfrmPurge& dialog) {
        EXPECT_EQ(dialog.cbxGroup->currentText(), "USERS");
        EXPECT_EQ(dialog.edtFileName->text(), "(case sensitive)");
        // The hint is real text in the field, so it has to be cleared before the check for a
        // missing name can be reached.
        dialog.edtFileName->clear();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnPurge->click();
        EXPECT_EQ(m_boxes.texts().back(), "You must enter a file name or mask.");
        dialog.edtFileName->setText("a*");
        dialog.edtKeep->setText("3");
        dialog.chkWait->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "purge").isEmpty());
        // The parameters start with the space that follows the verb, and unlike those of the
        // relocation they keep /REPORT.
        EXPECT_EQ(handedOver(dialog), (std::pair<QString, QString>{
                                          "PURGE", " \"a*\" /REPORT /GROUP=USERS /DIRECTORY=Primary /KEEP=3 /WAIT"}));
    });
    openCommandDialog(*main, CommandDialog::Purge);

    // A typed name that would change the command is refused by its field.
    whileShown<TfrmPurge>([&](TfrmPurge& dialog) {
        // The quote would close the name early and turn the rest into a second /DIRECTORY
        // qualifier.
        dialog.edtFileName->setText("a\" /DIRECTORY=Backup");
        // A valid keep value leaves the name as the only reason for the refusal.
        dialog.edtKeep->setText("3");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnPurge->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    });
    // whileShown has only registered the body so far, so clearing here still comes before the
    // dialog runs, and the empty line below belongs to this purge.
    main->LastTask = nullptr;
    openCommandDialog(*main, CommandDialog::Purge);
    EXPECT_EQ(taskLine(), "");
}

} // namespace
