// The file-operation dialogs end to end: signed on through hgserver2 to the simulated storage manager, whose site
// the test writes (the sample with a file of eleven versions, another to archive, the segment files of a catalogue
// of its own). Delete sends the selected versions oldest first and the storage manager's listing shows those
// versions deleted; a locked version in the middle stops the run; Undelete brings them back without a directory.
// Purge and Remove run in task windows and change the catalogue. Archive and Backup copy files in file mode, and
// in segment mode write segbkup.scr from the catalogue's segments and play it in a script window. A site at
// release 5.3 without archive VSETs shows the archive warning, the write-back's drive counts, and Remove without
// Schedule for an account that may not schedule.
#include "admin/browser/Base.h"
#include "admin/browser/SegFilter.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/CommandDialogs.h"
#include "admin/frame/Main.h"
#include "admin/frame/QNTask.h"
#include "admin/frame/ScrPlayer.h"
#include "admin/storage/Archive.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/FileBkUp.h"
#include "admin/storage/FileDel.h"
#include "admin/storage/FileRemove.h"
#include "admin/storage/FileUDel.h"
#include "admin/storage/FileWrBack.h"
#include "admin/storage/Openers.h"
#include "admin/storage/Purge.h"
#include "admin/storage/Schedule.h"

#include "sim/qd/DataSourceFiles.h"
#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "StorageOperationsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <sstream>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Upper limit in milliseconds for the waits here; a condition that holds sooner ends its wait at
// once.
constexpr int s_wait = 60000;
// Eleven versions are numbered 0, the newest, down to -10, the oldest.
constexpr int s_historyVersions = 11;
// 1235 versions reach down to -1234, which gives the test version numbers of both three and four
// digits.
constexpr int s_bigVersions = 1235;

//! "hist.dat" of eleven versions (sizes 1 KB to 11 KB, oldest first; version -5 locked by SQLBK), "big.dat",
//! "accounts.dat", and the segment files of the test's catalogue that the sample lacks.
std::string addedFiles()
{
    // Builds the sections as text in the format of the sample site. The result ends with an empty
    // line, so that whatever is put after it starts a section of its own.
    std::ostringstream files;
    files << "[file \"hist.dat\"]\nGROUP = USERS\nVSET = PRIMARY1\nFSET = DATA\nFID = 90.1\n\n";
    // i counts from the oldest, so the version number is i - 11: i = 1 is version -10 with 1024
    // bytes, and i = 11 is version 0 with 11264. No two sizes are equal, which lets a test
    // recognise a version after its number has changed.
    for (int i = 1; i <= s_historyVersions; ++i)
        files << "[version]\nSIZE = " << i * 1024 << "\nDATE = " << (10 + i)
              << "-NOV-2026 10:00:00\nSTATUS = NORMAL\nDESCRIPTOR = (none)\nFID = 90." << i
              << "\n\n[extent]\nEXTENT_NUMBER = 1\nEXTENT_SIZE = " << i * 1024
              << "\nEXTENT_LOCATION = MIA001:A\nEXTENT_STATUS = (LAST)\n\n";
    // The one added file whose name begins with "a", which the pattern "a*" in the archive and
    // backup test relies on.
    files << "[file \"accounts.dat\"]\nGROUP = USERS\nVSET = PRIMARY1\nFSET = DATA\nFID = 91.1\n\n"
          << "[version]\nSIZE = 2048\nDATE = 01-DEC-2026 09:00:00\nSTATUS = NORMAL\nDESCRIPTOR = (none)\n\n"
          << "[extent]\nEXTENT_NUMBER = 1\nEXTENT_SIZE = 2048\nEXTENT_LOCATION = MIA001:B\nEXTENT_STATUS = (LAST)\n\n";
    for (const char* segmentFile : {"DB1.L.0001.0001", "DB1.T.0001.0002", "DB1.L.0001.0002"})
        files << "[file \"" << segmentFile << "\"]\nGROUP = SQLDATA\nVSET = PRIMARY1\nFSET = DATA\n\n"
              << "[version]\nSIZE = 4096\nDATE = 20-NOV-2026 02:00:00\nSTATUS = NORMAL\nDESCRIPTOR = (none)\n\n"
              << "[extent]\nEXTENT_NUMBER = 1\nEXTENT_SIZE = 4096\nEXTENT_LOCATION = MIA001:B\n"
              << "EXTENT_STATUS = (LAST)\n\n";
    // "big.dat" of 1235 versions: only -1234 and -999 were last read before 2021.
    files << "[file \"big.dat\"]\nGROUP = USERS\nVSET = PRIMARY1\nFSET = DATA\nFID = 92.1\n\n";
    // Written oldest first like hist.dat, from -1234 up to 0. A listing limited to files unused
    // since 2021 then gives two rows instead of 1235.
    for (int version = -(s_bigVersions - 1); version <= 0; ++version)
        files << "[version]\nSIZE = 1024\nDATE = 01-JUN-2026 10:00:00\nSTATUS = NORMAL\nLASTACCESS = "
              << (version == -1234 || version == -999 ? "01-JAN-2020" : "01-DEC-2026") << " 12:00:00\n\n";
    // 90.6 is the FID of the sixth version written, and 6 - 11 = -5, so this locks version -5.
    files << "[lock 90.6]\nFILE = hist.dat\nGROUP = USERS\nACCOUNT_ID = SQLBK\n\n";
    return files.str();
}

// Each pair is a text in the sample site and what takes its place. The lock's heading is replaced
// by the added files followed by the same heading, which amounts to inserting them in front of it.
std::vector<std::pair<std::string, std::string>> siteWithFiles()
{
    return {{"[lock 40.1]", addedFiles() + "[lock 40.1]"}};
}

//! Release 5.3, ARCHIVE1 moved to the Backup directory (no archive VSETs), and an account that may delete and run
//! system commands but not schedule them.
std::vector<std::pair<std::string, std::string>> olderSiteWithoutArchiveVSETs()
{
    // The pair for ARCHIVE1 includes the section heading, so that the DIRECTORY line of this VSET
    // is changed and not that of another. The account is inserted by replacing the next account's
    // heading with itself and the new section in front.
    return {{"RELEASE = \"5.6\"", "RELEASE = \"5.3\""},
            {"[vset ARCHIVE1]\nDIRECTORY = ARCHIVE", "[vset ARCHIVE1]\nDIRECTORY = BACKUP"},
            {"[account RETIRED]",
             "[account PURGER]\nPASSWORD = PURGER1\nPRIVILEGE = SHOW, CONSOLE, ANYGROUP, DELETE, SYSTEM\n\n"
             "[account RETIRED]"}};
}

//! ARKDB1's catalogue: SYSADM.EMPLOYEES with two segments of two files each (a table file and its long data),
//! the first holding the sample's DB1.T.0001.0001.
constexpr const char* s_segmentCatalogue = R"(database ARKDB1 account=ADMIN
tablespace id=1 name=SYSTEM
tablespace id=4 name=TS1 subspaces=1
subspace tablespace=TS1 number=0 type=T vset=PRIMARY1 fset=DATA group=SQLDATA
table id=101 owner=SYSADM name=EMPLOYEES tablespace=TS1
column name=EMPNO type=INTEGER width=4 null=N
segment id=1 tag=LOAD2026A loaded="2026-11-10 02:00:00" rows=1200
segment id=2 tag=LOAD2026B loaded="2026-11-20 02:00:00" rows=300
file name=DB1.T.0001.0001 group=SQLDATA segment=1
file name=DB1.L.0001.0001 group=SQLDATA segment=1 type=L
file name=DB1.T.0001.0002 group=SQLDATA segment=2
file name=DB1.L.0001.0002 group=SQLDATA segment=2 type=L
dbauth grantee=SYSADM dba=y resource=y scan=y
dbauth grantee=ADMIN dba=y resource=y scan=y
)";

// A test starts the site, signs on and stores the browser in m_browser before it uses the helpers,
// since they read the lists through that pointer. Many helpers use fatal assertions and return
// void, so tests call them inside ASSERT_NO_FATAL_FAILURE.
class FileOperationsEndToEnd : public StorageOperationsEndToEnd
{
protected:
    void TearDown() override
    {
        StorageOperationsEndToEnd::TearDown();
        // AdminPrefs outlives the fixture, so a script directory set by one test would still be in
        // force in the next.
        AdminPrefs.ScriptDir.clear();
    }

    //! Lists the file's versions in the browser (with `deleted` the deleted ones), the last file search's
    //! qualifiers being `qualifiers`.
    void listVersions(const char* name, bool deleted)
    {
        // The same text goes into the command and into FileQualifiers. ListFiles is called
        // directly here, without the search dialog, and Undelete later looks at the last search's
        // qualifiers.
        const std::string qualifiers = deleted ? " /DELETED" : "";
        m_browser->ListFiles("SHOW FILE \"" + std::string(name) + "\" /FULL /XML /GROUP=* /VERSION=*" + qualifiers, "",
                             "*", "*");
        m_browser->FileQualifiers = qualifiers;
        ASSERT_TRUE(idle());
    }

    //! The listed versions of the file and their sizes, by version.
    std::map<int, QString> listedSizes(const QString& name) const
    {
        // Sub-item 0 is the version and sub-item 1 the size. The map sorts by version, so walking
        // through it goes from the oldest, such as -10, to 0, whatever order the list has. An
        // empty map means that no version is listed.
        std::map<int, QString> sizes;
        for (int index = 0; index < m_browser->lvGeneral->count(); ++index)
            if (const ui::TListItem* row = m_browser->lvGeneral->item(index); row->Caption() == name)
                sizes[row->SubItem(0).toInt()] = row->SubItem(1);
        return sizes;
    }

    void selectVersions(const QString& name, std::initializer_list<int> versions)
    {
        m_browser->lvGeneral->clearSelection();
        for (int index = 0; index < m_browser->lvGeneral->count(); ++index) {
            ui::TListItem* row = m_browser->lvGeneral->item(index);
            if (row->Caption() == name &&
                std::find(versions.begin(), versions.end(), row->SubItem(0).toInt()) != versions.end())
                row->setSelected(true);
        }
        // Catches a version that is not listed as well as one listed twice: {0, -1, -10} must
        // select exactly three rows. The order given has no influence, because rows are marked
        // from the top of the list down.
        ASSERT_EQ(m_browser->lvGeneral->selectedItems().size(), versions.size());
    }

    //! Yes on the dialog the browser's action opens (saved as a screenshot first when named); what it handed back.
    template <typename Dialog> QString confirm(void (TfrmBase::*action)(), const QString& screenshot = {})
    {
        QString hint;
        whileShown<Dialog>([&](Dialog& dialog) {
            if (!screenshot.isEmpty()) {
                EXPECT_FALSE(ui::testing::saveScreenshot(dialog, screenshot).isEmpty());
            }
            dialog.btnYes->click();
            // The dialog may send several commands after Yes, one for each selected version, so
            // the result is waited for before Hint is read.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, s_wait));
            hint = dialog.Hint;
        });
        runAction(action);
        return hint;
    }

    //! The commands the storage manager received that begin with the text (no quotes in it), in order: the log
    //! quotes each command line as a field, its quotes escaped.
    std::vector<std::string> received(const std::string& start) const
    {
        std::vector<std::string> commands;
        std::istringstream log(storageManagerLog());
        for (std::string line; std::getline(log, line);) {
            // The text must follow a quote directly, so it has to begin the command. "DELETE "
            // therefore does not match an UNDELETE line, and "BACKUP /DRIVES" does not match a
            // CREATE BACKUP.
            const size_t at = line.find("\"" + start);
            if (at == npos || line.find(" received ") == npos)
                continue;
            std::string command;
            // Reads up to the first quote that is not escaped and drops the backslash in front of
            // each escaped character: DELETE \"hist.dat\" in the log becomes DELETE "hist.dat".
            // The bound check keeps a backslash at the very end of the line from reading past it.
            for (size_t i = at + 1; i < line.size() && line[i] != '"'; ++i)
                command += line[i] == '\\' && i + 1 < line.size() ? line[++i] : line[i];
            commands.push_back(command);
        }
        // The log covers the session since the start, so a later call returns the earlier commands
        // too; tests allow for that by counting or filtering.
        return commands;
    }

    //! Opens the command's dialog and runs the body on it once its lists are in.
    template <typename Dialog> void run(CommandDialog kind, std::function<void(Dialog&)> body)
    {
        // Reset so that a null LastTask after the dialog shows that this run started no task, and
        // not that an older one is still noted.
        m_main->LastTask = nullptr;
        whileShown<Dialog>([body](Dialog& dialog) {
            // Handling events during the wait can close and destroy the dialog. QPointer then
            // turns null, which ends the wait and skips the body instead of using a deleted
            // object.
            const QPointer<Dialog> alive(&dialog);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->requestOutstanding(); }, s_wait));
            if (alive)
                body(dialog);
        });
        openCommandDialog(*m_main, kind);
    }

    //! Chooses the entry as a click in the list does, and waits for the requests it makes.
    static void choose(TStorageDialog& dialog, QComboBox& box, const QString& entry)
    {
        const int at = box.findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        // The index is set first and the signal emitted after it, so that a handler reading the
        // box finds the new entry. setCurrentIndex by itself does not emit activated.
        box.setCurrentIndex(at);
        emit box.activated(at);
        // Choosing may fill other boxes from the storage manager; returning earlier would let the
        // caller read them half filled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.requestOutstanding() && idle(); }, s_wait));
    }

    static void selectEvery(ui::TListView& list)
    {
        for (int index = 0; index < list.count(); ++index)
            list.item(index)->setSelected(true);
    }

    static constexpr size_t npos = std::string::npos;
};

// The steps share one site and build on each other: three versions are deleted and restored, then
// a run is stopped by a lock, then big.dat follows. The log keeps growing, so each later check
// counts on what was sent before.
TEST_F(FileOperationsEndToEnd, DeleteGoesOldestFirstAndUndeleteBringsTheVersionsBack)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, siteWithFiles(), true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    ASSERT_NO_FATAL_FAILURE(listVersions("hist.dat", false));
    // The listing before any change is the reference for the later checks: sizes found under new
    // numbers are compared with the sizes the versions had here.
    const std::map<int, QString> before = listedSizes("hist.dat");
    ASSERT_EQ(before.size(), size_t(s_historyVersions));

    // Given newest first on purpose, while the commands must go out oldest first. Deleting a
    // version renumbers the older ones: had 0 gone first, the old -1 would have become 0, and
    // /VERSION=-1 would then have hit the old -2.
    ASSERT_NO_FATAL_FAILURE(selectVersions("hist.dat", {0, -1, -10}));
    EXPECT_EQ(confirm<TfrmFileDel>(&TfrmBase::DeleteFiles, "file-delete-end-to-end"), "Multi");
    EXPECT_EQ(received("DELETE "), (std::vector<std::string>{"DELETE \"hist.dat\" /REPORT /VERSION=-10 /GROUP=USERS",
                                                             "DELETE \"hist.dat\" /REPORT /VERSION=-1 /GROUP=USERS",
                                                             "DELETE \"hist.dat\" /REPORT /VERSION=0 /GROUP=USERS"}))
        << storageManagerLog();
    // The list came again: the eight live versions, the newest of them the one that was -2.
    ASSERT_TRUE(idle());
    std::map<int, QString> live = listedSizes("hist.dat");
    ASSERT_EQ(live.size(), size_t(s_historyVersions - 3));
    // With 0, -1 and -10 gone, eight remain, numbered 0 to -7. The old -2 moves up by two to 0,
    // and the old -9 likewise to -7.
    EXPECT_EQ(live[0], before.at(-2));
    EXPECT_EQ(live[-7], before.at(-9));
    // The storage manager's Deleted directory holds exactly the three.
    ASSERT_NO_FATAL_FAILURE(listVersions("hist.dat", true));
    std::vector<QString> deleted;
    for (const auto& [version, size] : listedSizes("hist.dat"))
        deleted.push_back(size);
    // The sizes come in the order of the map, oldest first, and show by content that exactly the
    // chosen versions were deleted.
    EXPECT_EQ(deleted, (std::vector<QString>{before.at(-10), before.at(-1), before.at(0)}));

    // Undelete of the three: the last search named no directory, so none is sent.
    selectEvery(*m_browser->lvGeneral);
    EXPECT_EQ(confirm<TfrmFileUDel>(&TfrmBase::UndeleteFiles, "file-undelete-end-to-end"), "Modified");
    // Three equal commands, none with a version: each one brings back one deleted version of the
    // file.
    EXPECT_EQ(received("UNDELETE "), std::vector<std::string>(3, "UNDELETE \"hist.dat\" /REPORT /GROUP=USERS"));
    ASSERT_NO_FATAL_FAILURE(listVersions("hist.dat", false));
    // Equal maps mean that all eleven versions are back under their old numbers and with their old
    // sizes.
    EXPECT_EQ(listedSizes("hist.dat"), before);

    // Version -5 is locked by another account: its advisory stops the run, and -3 is never sent.
    ASSERT_NO_FATAL_FAILURE(selectVersions("hist.dat", {-3, -5, -7}));
    m_boxes.answer(ModalResult::Ok);
    EXPECT_EQ(confirm<TfrmFileDel>(&TfrmBase::DeleteFiles), "Multi");
    const std::vector<std::string> deletions = received("DELETE ");
    // Three deletions from the first run and two from this one. The order is -7, -5, -3; -7 is
    // deleted, -5 is refused, and a sixth command would mean that the run went on to -3. Fatal,
    // because entries 3 and 4 are read next.
    ASSERT_EQ(deletions.size(), 5u) << storageManagerLog();
    // The space after the number makes the match exact, so that for example -70 would not pass for
    // -7.
    EXPECT_NE(deletions[3].find("/VERSION=-7 "), npos);
    EXPECT_NE(deletions[4].find("/VERSION=-5 "), npos);
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().contains("XFLOCKED")) << m_boxes.texts().back().toStdString();
    ASSERT_TRUE(idle());
    // Just -7 is gone, so 11 - 1 = 10 versions are left.
    EXPECT_EQ(listedSizes("hist.dat").size(), size_t(s_historyVersions - 1));

    // Four digits before three: -1234 goes first.
    m_browser->ListFiles("SHOW FILE \"big.dat\" /FULL /XML /GROUP=* /VERSION=* /UNUSED=01-JAN-2021", "", "*", "*");
    ASSERT_TRUE(idle());
    ASSERT_EQ(listedSizes("big.dat").size(), 2u);
    ASSERT_NO_FATAL_FAILURE(selectVersions("big.dat", {-999, -1234}));
    EXPECT_EQ(confirm<TfrmFileDel>(&TfrmBase::DeleteFiles), "Multi");
    std::vector<std::string> big = received("DELETE ");
    // The log still holds the deletions of hist.dat, so they are taken out before the comparison.
    std::erase_if(big, [](const std::string& line) { return line.find("\"big.dat\"") == npos; });
    EXPECT_EQ(big, (std::vector<std::string>{"DELETE \"big.dat\" /REPORT /VERSION=-1234 /GROUP=USERS",
                                             "DELETE \"big.dat\" /REPORT /VERSION=-999 /GROUP=USERS"}));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(listedSizes("big.dat").empty()) << "both deleted, none left unread since 2021";
}

// The purges that delete nothing and those that are refused come first, so that hist.dat still has
// its eleven versions when the purge that keeps two runs.
TEST_F(FileOperationsEndToEnd, PurgeAndRemoveRunInTaskWindowsAndChangeTheCatalogue)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, siteWithFiles(), true));
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);
    // `box` decides what is expected: empty means that the purge runs in a task window, otherwise
    // it is part of the message that refuses the number to keep. The box's answer is queued before
    // the dialog opens.
    const auto purge = [&](const char* name, const char* directory, const char* keep, const char* box) {
        if (*box)
            m_boxes.answer(ModalResult::Ok);
        run<TfrmPurge>(CommandDialog::Purge, [&](TfrmPurge& dialog) {
            dialog.edtFileName->setText(name);
            dialog.cbxGroup->setCurrentText("*");
            dialog.cbxDir->setCurrentText(directory);
            dialog.edtKeep->setText(keep);
            if (!*box) {
                EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "purge-end-to-end").isEmpty());
            }
            dialog.btnPurge->click();
            // Looked at right after the click without a wait: the number is checked before
            // anything is sent, and the dialog stays open without a result.
            if (*box) {
                EXPECT_TRUE(m_boxes.texts().back().contains(box)) << m_boxes.texts().back().toStdString();
                EXPECT_EQ(dialog.modalResult(), ModalResult::None);
            }
        });
    };
    purge("hist.dat", "Primary", "32768", "");
    // The task's first value is the command line, the second its output. The upper limit of 32768
    // is accepted, and as it exceeds the eleven versions nothing is purged.
    auto [line, output] = task("file versions purged");
    EXPECT_EQ(line, "PURGE \"hist.dat\" /REPORT /GROUP=* /DIRECTORY=Primary /KEEP=32768");
    EXPECT_TRUE(output.contains("0 file versions purged.")) << output.toStdString();
    purge("hist.dat", "Primary", "32769", "between 1 and 32768");
    // One more than the limit is refused. run() cleared LastTask, so null shows that no task
    // window was started.
    EXPECT_EQ(m_main->LastTask, nullptr);
    // The Backup directory has a higher limit than Primary, 65536 instead of 32768, and 0 gives a
    // message of its own there. All three edges are tried: 65537, 0 and then 65536.
    purge("hist.dat", "Backup", "65537", "between 1 and 65536");
    purge("hist.dat", "Backup", "0", "do not have a LIMIT attribute");
    EXPECT_EQ(m_main->LastTask, nullptr);
    purge("hist.dat", "Backup", "65536", "");
    // Later results are assigned to the same two variables through std::tie, since a structured
    // binding cannot be declared again in this scope.
    std::tie(line, output) = task("file versions purged");
    EXPECT_EQ(line, "PURGE \"hist.dat\" /REPORT /GROUP=* /DIRECTORY=Backup /KEEP=65536");

    // Eight versions go to the Deleted directory (the locked -5 stays), and Remove empties it.
    purge("hist.dat", "Primary", "2", "");
    std::tie(line, output) = task("file versions purged");
    // Keeping two of eleven leaves nine to purge. The locked version -5 is passed over with a
    // message and the purge goes on, which makes eight.
    EXPECT_TRUE(output.contains("FILE \"hist.dat\" version -5 is locked and was kept")) << output.toStdString();
    EXPECT_TRUE(output.contains("8 file versions purged.")) << output.toStdString();
    ASSERT_NO_FATAL_FAILURE(listVersions("hist.dat", false));
    // The two newest and the locked one remain.
    EXPECT_EQ(listedSizes("hist.dat").size(), 3u);
    run<TfrmFileRemove>(CommandDialog::FileRemove, [](TfrmFileRemove& dialog) {
        // ADMIN may schedule, so the button is offered here; the last test checks the opposite for
        // an account that may not.
        EXPECT_TRUE(dialog.btnSchedule->isVisible());
        dialog.btnYes->click();
    });
    std::tie(line, output) = task("emptied");
    EXPECT_EQ(line, "REMOVE FILE /REPORT");
    // The count matches the eight versions purged above, as they are all that the Deleted
    // directory holds.
    EXPECT_TRUE(output.contains("Deleted directory emptied: 8 file versions removed.")) << output.toStdString();
    m_browser->FileQualifiers = " /DELETED";
    m_browser->ListFiles("SHOW FILE \"hist.dat\" /FULL /XML /GROUP=* /VERSION=* /DELETED", "", "*", "*");
    ASSERT_TRUE(idle());
    EXPECT_TRUE(listedSizes("hist.dat").empty());
}

// The first part copies accounts.dat in file mode, and the next loop depends on those copies being
// there. The segment part then needs a connected database, a filled segment list and a script
// directory before its dialog can be opened.
TEST_F(FileOperationsEndToEnd, ArchiveAndBackupCopyFilesAndPlayTheSegmentScript)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, siteWithFiles(), true, Catalogue::Sample));
    const std::filesystem::path home = m_serverHome.path().toStdString();
    const std::filesystem::path catalogue = home / "segments.qd";
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file is therefore complete before writeDataSourceFiles reads it below.
    std::ofstream(catalogue, std::ios::binary) << s_segmentCatalogue;
    auto written = qdsim::writeDataSourceFiles(home, {.fixture = catalogue});
    // Fatal, because without the data source files there would be no EMPLOYEES segments to select
    // later.
    ASSERT_TRUE(written) << written.error().text;
    m_browser = signOn();
    ASSERT_NE(m_browser, nullptr);

    // File mode: "a*" in every group, run now and handed to the schedule.
    run<TfrmArchive>(CommandDialog::Archive, [&](TfrmArchive& dialog) {
        EXPECT_EQ(dialog.cbxToVSET->itemText(0), "ARCHIVE1");
        dialog.edtFileName->setText("a*");
        dialog.chkGroup->setChecked(true);
        dialog.cbxGroup->setCurrentText("*");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "archive-file-end-to-end").isEmpty());
        // What is handed to the schedule is the verb and its arguments apart, without /REPORT; the
        // command run at once has the same arguments with /REPORT at the end.
        EXPECT_EQ(handedOver(dialog), (std::pair<QString, QString>{"ARCHIVE", "\"a*\" /GROUP=* /TO_FSET=*"}));
        dialog.btnOK->click();
    });
    auto [line, output] = task("archived");
    EXPECT_EQ(line, "ARCHIVE \"a*\" /GROUP=* /TO_FSET=* /REPORT");
    // In FILE mode the pattern reaches accounts.dat, and the message also names the VSET, the FSET
    // and the place of the copy.
    EXPECT_TRUE(output.contains("FILE \"accounts.dat\" version 0 archived to VSET ARCHIVE1, FSET ARFS on OEB001:B"))
        << output.toStdString();
    run<TfrmFileBkUp>(CommandDialog::FileBkUp, [&](TfrmFileBkUp& dialog) {
        dialog.edtFileName->setText("a*");
        dialog.chkGroup->setChecked(true);
        dialog.cbxGroup->setCurrentText("*");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "backup-file-end-to-end").isEmpty());
        dialog.btnOK->click();
    });
    std::tie(line, output) = task("backed up");
    EXPECT_EQ(line, "CREATE BACKUP \"a*\" /GROUP=* /REPORT");
    EXPECT_TRUE(output.contains("version 0 backed up to VSET BACKUP1, FSET BKFS on TFA001:A")) << output.toStdString();

    // PRIMARY1 preselects its copy VSET and FSET; an archive copy already there is current.
    for (const CommandDialog kind : {CommandDialog::Archive, CommandDialog::FileBkUp}) {
        const bool backup = kind == CommandDialog::FileBkUp;
        // Both kinds are handled through TfrmArchive, so one body covers the archive and the
        // backup dialog and just the expected names differ.
        run<TfrmArchive>(kind, [&](TfrmArchive& dialog) {
            // Choosing the source VSET makes the requests that fill the target boxes, so choose()
            // has to finish before they are read.
            ASSERT_NO_FATAL_FAILURE(choose(dialog, *dialog.cbxVSET, "PRIMARY1"));
            EXPECT_EQ(dialog.cbxToVSET->currentText(), backup ? "BACKUP1" : "ARCHIVE1");
            EXPECT_EQ(dialog.cbxToFSET->currentText(), backup ? "BKFS" : "ARFS");
            dialog.edtFileName->setText("accounts.dat");
            dialog.chkVSET->setChecked(true);
            dialog.btnOK->click();
        });
        // The first part has already copied version 0 of accounts.dat to the same places, so the
        // same copy again has nothing to do and reports 0 file versions.
        std::tie(line, output) = task("already current");
        // /FSET=* stands for the source FSET, which was not chosen. The order of the qualifiers is
        // part of the check.
        EXPECT_EQ(line.toStdString(), std::string(backup ? "CREATE BACKUP" : "ARCHIVE") +
                                          " \"accounts.dat\" /VSET=PRIMARY1 /FSET=* /TO_FSET=" +
                                          (backup ? "BKFS /TO_VSET=BACKUP1" : "ARFS /TO_VSET=ARCHIVE1") + " /REPORT");
        EXPECT_TRUE(output.contains("0 file versions")) << output.toStdString();
    }

    // Segment mode: both segments of EMPLOYEES, their files from the catalogue.
    const std::filesystem::path scripts = m_pluginHome.filePath("scripts").toStdString();
    // The directory is created before it is made the script directory, so that the dialog has a
    // place to write segbkup.scr.
    std::filesystem::create_directories(scripts);
    AdminPrefs.ScriptDir = scripts.string();
    ui::TTreeNode* database = TfrmBase::FindChildNode(m_browser->tnDatabases, "ARKDB1");
    ASSERT_NE(database, nullptr);
    m_browser->tvQNObjects->setSelected(database);
    const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
    // Selecting the database node starts the connection. The nodes below it are looked up after it
    // is connected and the browser is at rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return info->State == TDBInfo::Connected && idle(); }, s_wait)) << serverOutput();
    ui::TTreeNode* tables = TfrmBase::FindChildNode(database, "Tables");
    ASSERT_NE(tables, nullptr);
    // Each level is selected and waited for before its child is looked up, from Tables to User to
    // EMPLOYEES, because a node's children may not be there until it has been opened.
    m_browser->tvQNObjects->setSelected(tables);
    ASSERT_TRUE(idle());
    ui::TTreeNode* user = TfrmBase::FindChildNode(tables, "User");
    ASSERT_NE(user, nullptr);
    m_browser->tvQNObjects->setSelected(user);
    ASSERT_TRUE(idle());
    ui::TTreeNode* employees = TfrmBase::FindChildNode(user, "EMPLOYEES");
    ASSERT_NE(employees, nullptr);
    // Selecting Segments brings up the filter dialog, so its handler is registered first. The tag
    // "*" lets both LOAD2026A and LOAD2026B through.
    whenShown<TfrmSegFilter>(m_pollers.get(), [](TfrmSegFilter& filter) {
        filter.edtTag->setText(QStringLiteral("*"));
        filter.btnOK->click();
    });
    m_browser->tvQNObjects->setSelected(TfrmBase::FindChildNode(employees, "Segments"));
    // The catalogue gives EMPLOYEES two segments, so a count of two means that the list is
    // complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_browser->lvSegments->count() == 2 && idle(); }, s_wait))
        << m_browser->statusText().toStdString();
    selectEvery(*m_browser->lvSegments);

    m_boxes.answer(ModalResult::Ok); // the script's information box
    whileShown<TfrmArchive>([&](TfrmArchive& dialog) {
        const QPointer<TfrmArchive> alive(&dialog);
        // The dialog looks up the files of the segments itself. Waiting on the browser as well as
        // on the dialog covers requests that either of them makes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alive || (!alive->requestOutstanding() && idle()); }, s_wait));
        // In segment mode the name box holds a fixed text instead of a pattern, which tells that
        // the dialog took over the selection.
        EXPECT_EQ(dialog.edtFileName->text(), "All files in selected segments");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "archive-segments-end-to-end").isEmpty());
        dialog.btnOK->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || alive->modalResult() != ModalResult::None; }, s_wait));
    });
    m_browser->menuItemClick("miArchiveSeg");
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("A script for the segment file archive operation has been created"));

    const std::string script = fileText((scripts / "segbkup.scr").string());
    std::vector<std::string> lines;
    std::istringstream reader(script);
    // getline removes just the line feed, so a carriage return at the end is cut off here and the
    // comparison holds for either line ending.
    for (std::string text; std::getline(reader, text);)
        lines.push_back(text.ends_with('\r') ? text.substr(0, text.size() - 1) : text);
    // Each file takes two commands: SET FILE first marks the version for archiving, then ARCHIVE
    // copies it. Their order in the script is checked too.
    const auto pair = [](const char* file) {
        return std::vector<std::string>{
            "SET FILE \"" + std::string(file) + "\" /ARCHIVED /VERSION=0 /GROUP=SQLDATA /REPORT",
            "ARCHIVE \"" + std::string(file) + "\" /GROUP=SQLDATA /VERSION=0 /REPORT /TO_FSET=*"};
    };
    // Four files with two commands each make eight lines, in the order of the catalogue's file
    // lines: segment by segment, the table file before its long data.
    std::vector<std::string> expected;
    for (const char* file : {"DB1.T.0001.0001", "DB1.L.0001.0001", "DB1.T.0001.0002", "DB1.L.0001.0002"})
        for (const std::string& text : pair(file))
            expected.push_back(text);
    EXPECT_EQ(lines, expected) << script;

    auto* player = dynamic_cast<TfrmScrPlayer*>(m_main->LastScrPlayer.data());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->windowTitle(), "Script: segbkup.scr");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The script plays in order, so the message for its last file means that the others
            // have had their turn. Request::None alone does not tell that the end was reached, and
            // the message alone does not tell that the player is at rest.
            return player->request() == TfrmScrPlayer::Request::None &&
                   player->output().find("DB1.L.0001.0002\" version 0 archived") != npos;
        },
        s_wait))
        << player->output() << "\n"
        << serverOutput();
    for (const char* file : {"DB1.T.0001.0001", "DB1.L.0001.0001", "DB1.T.0001.0002"})
        EXPECT_NE(player->output().find(std::string(file) + "\" version 0 archived to VSET ARCHIVE1"), npos)
            << player->output();
    EXPECT_EQ(player->output().find("%QN-E"), npos) << player->output();
    EXPECT_FALSE(ui::testing::saveScreenshot(*player, "archive-segments-script-end-to-end").isEmpty());
}

// The same dialogs as in the tests above, on a site and for an account that take choices away: no
// archive VSETs, no scheduling, and no /ALL at this release.
TEST_F(FileOperationsEndToEnd, AnOlderSiteWithoutArchiveVSETsAndAnAccountThatMayNotSchedule)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, olderSiteWithoutArchiveVSETs(), true));
    // Given in lower case although the site holds PURGER and PURGER1, so the sign-on also depends
    // on upper and lower case being treated alike.
    m_browser = signOn("purger", "purger1");
    ASSERT_NE(m_browser, nullptr);
    // Confirms that the replaced release text took effect; the checks below depend on it.
    ASSERT_EQ(m_main->QNVer.Release, "5.3");

    // The warning comes up while the dialog opens, before the body runs, so its answer is queued
    // ahead of run().
    m_boxes.answer(ModalResult::Ok);
    run<TfrmArchive>(CommandDialog::Archive, [&](TfrmArchive& dialog) {
        EXPECT_EQ(dialog.cbxToVSET->count(), 0);
        EXPECT_FALSE(dialog.btnSchedule->isVisible());
    });
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("There are currently no VSETs assigned to the Archive directory."))
        << m_boxes.texts()[0].toStdString();

    run<TfrmFileRemove>(CommandDialog::FileRemove, [](TfrmFileRemove& dialog) {
        EXPECT_FALSE(dialog.btnSchedule->isVisible()) << "only Yes and No without SCHEDULE";
        EXPECT_TRUE(dialog.btnYes->isVisible());
        EXPECT_TRUE(dialog.btnNo->isVisible());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-remove-end-to-end").isEmpty());
        dialog.btnYes->click();
    });
    auto [line, output] = task("emptied");
    EXPECT_EQ(line, "REMOVE FILE /REPORT");
    // Nothing has been deleted on this site, so emptying the directory succeeds with a count of 0.
    EXPECT_TRUE(output.contains("Deleted directory emptied: 0 file versions removed.")) << output.toStdString();

    // The write-back's counts; 5.3 takes no /ALL, and the storage manager refuses one.
    struct Case
    {
        // The number as typed into the box, so that it goes through the dialog's own check;
        // `percent` picks the unit it is meant in.
        const char* count;
        bool percent;
        const char* box;  //!< the box the Yes gives
        const char* sent; //!< empty: nothing sent
    };
    // The percent is tried at its upper limit, one below the lower limit and one above the upper:
    // 100 is sent, 0 and 101 are refused. A percent gets a P in the command, as in 100P, while a
    // plain number of drives is sent as 5.
    const Case cases[] = {
        {"100", true, "The operation was successfully queued.", "BACKUP /DRIVES=100P"},
        {"0", true, "The percent of drives to use must be a value between 1 and 100.", ""},
        {"101", true, "The percent of drives to use must be a value between 1 and 100.", ""},
        {"5", false, "The operation was successfully queued.", "BACKUP /DRIVES=5"},
    };
    for (const Case& c : cases) {
        // The log keeps the commands of the earlier cases, so the count before is compared with
        // the count after: one more when the case sends, the same when it is refused.
        const size_t sentBefore = received("BACKUP /DRIVES").size();
        m_boxes.answer(ModalResult::Ok);
        run<TfrmFileWrBack>(CommandDialog::FileWrBack, [&](TfrmFileWrBack& dialog) {
            EXPECT_FALSE(dialog.chkAll->isVisible());
            // Checked in code although the box is hidden, to show that a hidden choice does not
            // reach the command: the expected text has no /ALL.
            dialog.chkAll->setChecked(true);
            dialog.edtDrives->setText(c.count);
            (c.percent ? dialog.radPercent : dialog.radNumber)->setChecked(true);
            if (*c.sent && c.percent) {
                EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "write-back-end-to-end").isEmpty());
            }
            const QPointer<TfrmFileWrBack> alive(&dialog);
            dialog.btnYes->click();
            // A refused number leaves the dialog without a result, so waiting for one would just
            // run into the time limit.
            if (*c.sent) {
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return !alive || alive->modalResult() != ModalResult::None; }, s_wait));
            }
        });
        ASSERT_FALSE(m_boxes.texts().empty());
        // Boxes add up over the cases, so the last text is the one that belongs to this case.
        EXPECT_EQ(m_boxes.texts().back(), c.box) << c.count;
        const std::vector<std::string> sent = received("BACKUP /DRIVES");
        if (*c.sent) {
            ASSERT_EQ(sent.size(), sentBefore + 1) << c.count;
            EXPECT_EQ(sent.back(), c.sent);
        } else {
            EXPECT_EQ(sent.size(), sentBefore) << c.count;
        }
    }
}

} // namespace
