// Copy/Move File end to end: signed on as ADMIN through hgserver2 to the simulated storage manager, whose file
// store holds a text file. The dialog from the main menu copies that file to the workstation, writes a PC file to
// the storage manager sequentially and as VRAM and reads each back (a VRAM file byte-equal, a sequential one as
// its records in the server's text mode), uploads an empty file, and a move to the storage manager deletes the PC
// file once the close was answered.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/CommandStates.h"
#include "admin/frame/Main.h"
#include "admin/storage/FileXfer.h"
#include "admin/storage/Openers.h"

#include "ui/testing/Screenshot.h"

#include "platform/tests/TempFolder.h"

#include "BrowserSignedOnFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <functional>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// This is a limit, not a delay: QTest::qWaitFor returns as soon as its condition holds, so the
// full minute passes only when something has failed.
constexpr int kWaitMs = 60000;

// A file that can't be opened reads as an empty string, so a caller that must tell a missing file
// from an empty one checks for existence itself.
std::string readAll(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they are stored; a text stream on Windows would turn "\r\n"
    // into "\n" and the comparisons below would fail.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The alphabet is repeated, so 28 bytes give A to Z and then AB. The text holds no line end, so
// every "\r\n" in a file read back was added by the transfer.
std::string pattern(size_t length)
{
    std::string text(length, ' ');
    for (size_t i = 0; i < length; ++i)
        text[i] = char('A' + i % 26);
    return text;
}

class FileXferEndToEnd : public BrowserSignedOnTest
{
protected:
    // The site file and its argument must be in place before a test calls start(), so both are
    // prepared here. A derived fixture fills m_extraSite first and then calls this.
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installStorageDialogs();
        const QString site = m_serverHome.filePath("files.site");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is passed on. BIG.DAT comes to 400 * 16000 = 6400000 bytes,
        // enough for a transfer to be cancelled on the way.
        std::ofstream(site.toStdString()) << "file NOTES type=text group=USERS vset=PRIMARY1\n"
                                             "  record first line\n"
                                             "  record second line\n"
                                             "end\n"
                                             "file BIG.DAT type=binary group=USERS vset=PRIMARY1\n"
                                             "  records 400 16000\n"
                                             "end\n"
                                          << m_extraSite;
        m_qnsimArguments << "--site" << site;
        m_dest = AdminPrefs.XferDest;
        // Appending an empty path component leaves a separator at the end of the folder name.
        AdminPrefs.XferDest = (m_pcFolder.path() / "").string();
    }
    void TearDown() override
    {
        // AdminPrefs outlives the test, so the destination saved in SetUp is put back for the
        // tests that follow.
        AdminPrefs.XferDest = m_dest;
        BrowserSignedOnTest::TearDown();
        setStorageDialogOpener({});
    }

    // The cursor stands for the program's busy state: the tests wait for the default one after
    // sign-on and after a listing before they go on.
    static bool idle() { return ui::Screen::instance().cursor() == ui::Cursor::Default; }

    //! The dialog from the main menu, the body run while it shows; the dialog is cancelled after it.
    void fromMenu(TfrmMain& main, const std::function<void(TfrmFileXfer&)>& body)
    {
        bool ran = false;
        // The handler is registered before the item is triggered, because the check of ran
        // directly after trigger() counts on the dialog having been shown and closed by then. It
        // captures locals by reference and so must not run later. A failed ASSERT in the body
        // leaves only the body, so the dialog is still closed.
        whenShown<TfrmFileXfer>(m_pollers.get(), [&](TfrmFileXfer& dialog) {
            body(dialog);
            ran = true;
            if (dialog.modalResult() == ModalResult::None)
                dialog.setModalResult(ModalResult::Cancel);
        });
        QAction* item = main.menuItem(MenuCommand::CopyMove);
        // Enabled by hand, so that the test doesn't depend on the command state the main form has
        // given the item.
        item->setEnabled(true);
        item->trigger();
        EXPECT_TRUE(ran);
    }

    //! Start clicked; true once the transfer ended with its byte count shown.
    bool run(TfrmFileXfer& dialog)
    {
        dialog.btnStart->click();
        // The wait ends in two ways: the byte count shows success, or the dialog is at rest again
        // without it, which means failure. The second way spares a failed transfer the full
        // minute.
        const bool ended = QTest::qWaitFor(
            [&] {
                // The wait for the file's organization comes before the transfer itself and is
                // therefore asked for separately.
                return (dialog.idle() && !dialog.waitingForOrganization() && dialog.btnStart->isEnabled()) ||
                       dialog.pnlStatus->text().endsWith(" bytes transferred");
            },
            kWaitMs);
        // The status is read again because the wait also ends for a failed transfer. ADD_FAILURE
        // doesn't leave the function, so the caller stops its test by asserting the result.
        if (!ended || !dialog.pnlStatus->text().endsWith(" bytes transferred"))
            ADD_FAILURE() << "status \"" << dialog.pnlStatus->text().toStdString() << "\"\n" << serverOutput();
        return ended && dialog.pnlStatus->text().endsWith(" bytes transferred");
    }

    // Only the direction, both names, the group and the VSET are set. Copy or move, the format,
    // the record length and the version are not touched here, so a test that runs several
    // transfers in one dialog sets those itself.
    static void setUp(TfrmFileXfer& dialog, bool toSM, const std::string& smFile, const std::filesystem::path& pc)
    {
        (toSM ? dialog.rbToSM : dialog.rbFromSM)->click();
        dialog.edtSMFile->setText(QString::fromStdString(smFile));
        dialog.edtPCFile->setText(QString::fromStdString(pc.string()));
        // findText gives -1 for a missing entry, which would leave the box without a selection;
        // USERS and PRIMARY1 are the names the site file uses.
        dialog.cbxGroup->setCurrentIndex(dialog.cbxGroup->findText("USERS"));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
    }

    TempFolder m_pcFolder;
    std::string m_dest;
    std::string m_extraSite; //!< more of the site, set before SetUp
};

//! The store's files whose transfer the storage manager ends at the open with a chosen code (and text).
class FileXferFaultsEndToEnd : public FileXferEndToEnd
{
protected:
    struct Fault
    {
        int code;
        const char* text; //!< the storage manager's text, empty for none
    };
    // The last entry has no text on purpose: it drives the case where the dialog has to ask for
    // the text with HELP.
    static constexpr Fault s_faults[] = {
        {775, "File not found."}, {2188, "Record too long."}, {2208, "Size too small."}, {4458, "Estimate too small."},
        {4495, "VSET full."},     {4943, "Not a VRAM file."}, {4945, "A VRAM file."},    {4321, ""},
    };
    // The name ties the site file to the expected boxes: code 775 gives "F775" in both.
    static std::string fileOf(int code) { return "F" + std::to_string(code); }

    void SetUp() override
    {
        // Each fault adds a one-record file and a fault line, for 775 "transfer-fault F775
        // deassign-early 775 File not found.". This must come before the base SetUp, which writes
        // m_extraSite to the site file.
        for (const Fault& fault : s_faults)
            m_extraSite += "file " + fileOf(fault.code) +
                           " type=binary group=USERS vset=PRIMARY1\n  records 1 10\nend\n"
                           "transfer-fault " +
                           fileOf(fault.code) + " deassign-early " + std::to_string(fault.code) + " " + fault.text +
                           "\n";
        FileXferEndToEnd::SetUp();
    }
};

TEST_F(FileXferFaultsEndToEnd, EachCodeOfTheFailureTableReachesItsBoxAndPage)
{
    // A fatal failure inside start() returns only from start(); the macro ends the test as well.
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return idle(); }, kWaitMs));

    enum class Page
    {
        General,
        Attributes,
        // The dialog must stay on the page that was showing when the transfer started.
        Unchanged,
    };
    struct Expected
    {
        int code;
        std::string box;
        Page page;
        bool focusOnName;
    };
    // Seven of the eight faults are listed; 4321 is tested separately after the loop.
    const std::vector<Expected> expected = {
        {775, "Arkelon file \"F775\" (version 0) could not be found.", Page::General, true},
        {2188, "Arkelon file \"F2188\": max record length is too large.  Records were truncated.", Page::General, true},
        {2208, "Arkelon file \"F2208\": size specification is too small.", Page::Attributes, false},
        {4458, "Arkelon file \"F4458\": size estimate for write was too small.", Page::Attributes, false},
        {4495, "Insufficient space in VSET to create \"F4495\".  Try again with a smaller space allocation.",
         Page::Unchanged, false},
        {4943, "\"F4943\" is not a VRAM-format file and it must be read sequentially.", Page::Unchanged, false},
        {4945, "\"F4945\" is a VRAM-format file and it cannot be read sequentially.", Page::Unchanged, false},
    };
    fromMenu(*base->frmMainRef(), [&](TfrmFileXfer& dialog) {
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.code);
            setUp(dialog, false, fileOf(e.code), m_pcFolder / "fault.dat");
            dialog.edtVersion->setText("0");
            // The transfer starts on the other page than the one the code leads to.
            QWidget* startPage = e.page == Page::Attributes ? dialog.tabGeneral : dialog.tabAttributes;
            // A code that leads to General or leaves the page alone starts on Attributes, and one
            // that leads to Attributes starts on General. A missing switch therefore shows, and so
            // does an unwanted switch to General.
            dialog.pcPages->setCurrentWidget(startPage);
            // The texts pile up over the loop, so a new box is recognized by the count growing
            // past this value. The answer is queued before the click so that it's ready when the
            // box appears.
            const size_t boxes = m_boxes.texts().size();
            m_boxes.answer(ModalResult::Ok);
            dialog.btnStart->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() > boxes; }, kWaitMs)) << serverOutput();
            EXPECT_EQ(m_boxes.texts().back().toStdString(), e.box);
            QWidget* page = e.page == Page::General      ? dialog.tabGeneral
                            : e.page == Page::Attributes ? dialog.tabAttributes
                                                         : startPage;
            EXPECT_EQ(dialog.pcPages->currentWidget(), page);
            if (e.focusOnName) {
                EXPECT_TRUE(dialog.edtSMFile->hasFocus());
            }
            // Start must be enabled again before the next pass, since click() does nothing on a
            // disabled button.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.btnStart->isEnabled(); }, kWaitMs));
            EXPECT_FALSE(std::filesystem::exists(m_pcFolder / "fault.dat"));
        }

        // A code the table does not know, without a text of the storage manager: the text comes from HELP.
        setUp(dialog, false, fileOf(4321), m_pcFolder / "fault.dat");
        const size_t boxes = m_boxes.texts().size();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnStart->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() > boxes; }, kWaitMs)) << serverOutput();
        // Only the start is compared, as the rest is the text fetched from the storage manager;
        // its log then proves that HELP was asked for this code.
        EXPECT_TRUE(m_boxes.texts().back().startsWith("Transfer error: \n\n")) << m_boxes.texts().back().toStdString();
        EXPECT_NE(storageManagerLog().find("HELP return_code 4321"), std::string::npos);
    });
}

TEST_F(FileXferEndToEnd, FilesGoBothWaysAndReadBackEqual)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return idle(); }, kWaitMs));
    TfrmMain* main = base->frmMainRef();

    fromMenu(*main, [&](TfrmFileXfer& dialog) {
        // The store's text file to the workstation: a sequential text file comes in the server's text mode, each
        // record followed by a line end.
        setUp(dialog, false, "NOTES", m_pcFolder / "notes.txt");
        ASSERT_TRUE(run(dialog));
        EXPECT_EQ(readAll(m_pcFolder / "notes.txt"), "first line\r\nsecond line\r\n");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-xfer-end-to-end-done").isEmpty());

        // Uploads sequentially and as VRAM, each read back: the sequential file's records are the PC file cut at
        // the largest record the server takes (31744 of 31800 bytes, then 56), each read back as a line.
        struct Case
        {
            const char* name;
            bool vram;
            size_t size;
        };
        for (const Case& c :
             {Case{"UPSEQ.DAT", false, 31800}, Case{"UPVRAM.DAT", true, 5000}, Case{"EMPTY.DAT", false, 0}}) {
            SCOPED_TRACE(c.name);
            const std::string content = pattern(c.size);
            // Opening for output truncates, so nothing of a longer earlier case stays in the
            // shared PC file.
            std::ofstream(m_pcFolder / "up.dat", std::ios::binary) << content;
            setUp(dialog, true, c.name, m_pcFolder / "up.dat");
            (c.vram ? dialog.radVRAM : dialog.radSeq)->click();
            // The length asked for is above the 31744 bytes at which the server cuts, so the
            // server's limit decides.
            dialog.edtMaxRL->setText("32754");
            ASSERT_TRUE(run(dialog));
            setUp(dialog, false, c.name, m_pcFolder / "back.dat");
            // Without this, the file of the previous case could pass for the result of this one.
            // On the first pass there is nothing to remove, which is no error.
            std::filesystem::remove(m_pcFolder / "back.dat");
            ASSERT_TRUE(run(dialog));
            std::string expected = content;
            // Two records with a line end each make 31744 + 2 + 56 + 2 = 31804 bytes. An empty
            // file has no record and so gets no line end.
            if (!c.vram && !content.empty())
                expected = content.substr(0, 31744) + "\r\n" + content.substr(31744) + "\r\n";
            const std::string back = readAll(m_pcFolder / "back.dat");
            EXPECT_EQ(back.size(), expected.size());
            // Compared as a bool, so that a mismatch doesn't print both long texts.
            EXPECT_TRUE(back == expected);
        }

        // A move to the storage manager: the PC file goes once the close was answered.
        std::ofstream(m_pcFolder / "move.dat", std::ios::binary) << "moving";
        // The loop's last case chose the sequential format and it still applies, which is why the
        // file reads back below with a line end.
        setUp(dialog, true, "MOVED.DAT", m_pcFolder / "move.dat");
        dialog.rbMove->click();
        ASSERT_TRUE(run(dialog));
        EXPECT_FALSE(std::filesystem::exists(m_pcFolder / "move.dat"));
        // Move would otherwise stay chosen, and the download would be a move too.
        dialog.rbCopy->click();
        setUp(dialog, false, "MOVED.DAT", m_pcFolder / "moved.dat");
        ASSERT_TRUE(run(dialog));
        EXPECT_EQ(readAll(m_pcFolder / "moved.dat"), "moving\r\n");
    });
}

TEST_F(FileXferEndToEnd, CancelMidDownloadKeepsThePartAndTheNextTransferWorks)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return idle(); }, kWaitMs));

    fromMenu(*base->frmMainRef(), [&](TfrmFileXfer& dialog) {
        const std::filesystem::path target = m_pcFolder / "big.dat";
        setUp(dialog, false, "BIG.DAT", target);
        dialog.btnStart->click();
        // Waits for the first bytes, or for Start to be enabled again if the transfer ended early;
        // the next check tells the two apart.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dialog.engine().bytes() > 0 || dialog.btnStart->isEnabled(); }, kWaitMs));
        ASSERT_FALSE(dialog.idle()) << "the transfer ended before it could be cancelled: "
                                    << dialog.pnlStatus->text().toStdString();
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-xfer-end-to-end-running").isEmpty());
        dialog.btnCancel->click();
        // Checked without a wait: the cancel must be complete when the click returns. What had
        // arrived stays under the partial name, and the target name doesn't appear.
        EXPECT_EQ(dialog.pnlStatus->text(), " Operation cancelled");
        EXPECT_FALSE(std::filesystem::exists(target));
        const uintmax_t part = std::filesystem::file_size(storage::partialFileOf(target));
        EXPECT_GT(part, 0u);
        EXPECT_LT(part, 400u * 16000u);

        // The server's transfer was aborted: the next one runs whole.
        setUp(dialog, false, "NOTES", m_pcFolder / "notes.txt");
        ASSERT_TRUE(run(dialog));
        EXPECT_EQ(readAll(m_pcFolder / "notes.txt"), "first line\r\nsecond line\r\n");
    });
}

TEST_F(FileXferEndToEnd, AMoveFromTheFileListDeletesTheFileAndItsRowAfterTheCopy)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return idle(); }, kWaitMs));
    const auto listAll = [&] {
        base->ListFiles("SHOW FILE * /FULL /XML /GROUP=* /VERSION=*", "", "*", "*");
        // BIG.DAT keeps the list from being empty even after NOTES has been moved away.
        EXPECT_TRUE(QTest::qWaitFor([&] { return idle() && base->lvGeneral->count() > 0; }, kWaitMs)) << serverOutput();
    };
    listAll();
    ASSERT_NE(base->lvGeneral->findCaption("NOTES"), nullptr);
    // NOTES must be the only selected row, since the dialog takes its file from the selection.
    base->lvGeneral->clearSelection();
    base->lvGeneral->findCaption("NOTES")->setSelected(true);
    const int rows = base->lvGeneral->count();

    const std::filesystem::path target = m_pcFolder / "notes-moved.txt";
    bool ended = false;
    whenShown<TfrmFileXfer>(m_pollers.get(), [&](TfrmFileXfer& dialog) {
        EXPECT_EQ(dialog.edtSMFile->text(), "NOTES");
        EXPECT_FALSE(dialog.rbToSM->isEnabled());
        dialog.edtPCFile->setText(QString::fromStdString(target.string()));
        dialog.rbMove->click();
        ended = run(dialog);
        if (dialog.modalResult() == ModalResult::None)
            dialog.btnCancel->click();
    });
    base->CopyMoveFile();
    EXPECT_TRUE(ended);
    EXPECT_EQ(readAll(target), "first line\r\nsecond line\r\n");
    const std::string log = storageManagerLog();
    const size_t deleted = log.find("DELETE ");
    ASSERT_NE(deleted, std::string::npos);
    // The log is searched from its first DELETE, and the name must follow within 40 characters, so
    // a mention of NOTES elsewhere doesn't count.
    EXPECT_NE(log.substr(deleted, 40).find("NOTES"), std::string::npos) << log.substr(deleted, 80);
    EXPECT_TRUE(m_boxes.texts().empty());
    EXPECT_EQ(base->lvGeneral->findCaption("NOTES"), nullptr) << "the row went with the file";
    // Exactly one row may go, and without a new listing; the listing after this asks the storage
    // manager itself.
    EXPECT_EQ(base->lvGeneral->count(), rows - 1);
    // The storage manager lists it no more.
    listAll();
    EXPECT_EQ(base->lvGeneral->findCaption("NOTES"), nullptr);
}

} // namespace

namespace {

TEST_F(FileXferEndToEnd, TheOrganizationWaitEndsAfterTheTimeOutWhenTheStorageManagerIsSlow)
{
    // SHOW FILE now takes 4000 ms to answer, longer than the one-second limit set below.
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running,
                                  {{"SLOW_MS = 0\nSLOW_COMMANDS =\n", "SLOW_MS = 4000\nSLOW_COMMANDS = SHOW FILE\n"}},
                                  true));
    TfrmBase* base = signOn("admin", "admin1");
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return idle(); }, kWaitMs));
    const int64_t timeOut = AdminPrefs.TimeOutSecs;
    // Shortened only after sign-on, so that signing on still has the normal limit.
    AdminPrefs.TimeOutSecs = 1;
    fromMenu(*base->frmMainRef(), [&](TfrmFileXfer& dialog) {
        setUp(dialog, false, "NOTES", m_pcFolder / "notes.txt");
        const size_t boxes = m_boxes.texts().size();
        m_boxes.answer(ModalResult::Ok); // the main form's time-out box
        dialog.btnStart->click();
        EXPECT_TRUE(dialog.waitingForOrganization());
        EXPECT_FALSE(dialog.btnStart->isEnabled());
        // Both must hold: the dialog has given up waiting, and the queued answer was used by the
        // time-out box.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !dialog.waitingForOrganization() && m_boxes.pendingAnswers() == 0; }, kWaitMs));
        EXPECT_TRUE(dialog.btnStart->isEnabled());
        EXPECT_EQ(m_boxes.texts().size(), boxes + 1) << "the main form's time-out box is the only box";
        EXPECT_FALSE(std::filesystem::exists(m_pcFolder / "notes.txt"));
        EXPECT_FALSE(std::filesystem::exists(storage::partialFileOf(m_pcFolder / "notes.txt")));
    });
    // TearDown restores only the transfer destination, so the limit is put back here. No ASSERT
    // stands between the change and this line, so it's reached even when a check fails.
    AdminPrefs.TimeOutSecs = timeOut;
}

} // namespace
