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

constexpr int kWaitMs = 60000;

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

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
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installStorageDialogs();
        const QString site = m_serverHome.filePath("files.site");
        std::ofstream(site.toStdString()) << "file NOTES type=text group=USERS vset=PRIMARY1\n"
                                             "  record first line\n"
                                             "  record second line\n"
                                             "end\n"
                                             "file BIG.DAT type=binary group=USERS vset=PRIMARY1\n"
                                             "  records 400 16000\n"
                                             "end\n";
        m_qnsimArguments << "--site" << site;
        m_dest = AdminPrefs.XferDest;
        AdminPrefs.XferDest = (m_pcFolder.path() / "").string();
    }
    void TearDown() override
    {
        AdminPrefs.XferDest = m_dest;
        BrowserSignedOnTest::TearDown();
        setStorageDialogOpener({});
    }

    static bool idle() { return ui::Screen::instance().cursor() == ui::Cursor::Default; }

    //! The dialog from the main menu, the body run while it shows; the dialog is cancelled after it.
    void fromMenu(TfrmMain& main, const std::function<void(TfrmFileXfer&)>& body)
    {
        bool ran = false;
        whenShown<TfrmFileXfer>(m_pollers.get(), [&](TfrmFileXfer& dialog) {
            body(dialog);
            ran = true;
            if (dialog.modalResult() == ModalResult::None)
                dialog.setModalResult(ModalResult::Cancel);
        });
        QAction* item = main.menuItem(MenuCommand::CopyMove);
        item->setEnabled(true);
        item->trigger();
        EXPECT_TRUE(ran);
    }

    //! Start clicked; true once the transfer ended with its byte count shown.
    bool run(TfrmFileXfer& dialog)
    {
        dialog.btnStart->click();
        const bool ended = QTest::qWaitFor(
            [&] {
                return (dialog.idle() && !dialog.waitingForOrganization() && dialog.btnStart->isEnabled()) ||
                       dialog.pnlStatus->text().endsWith(" bytes transferred");
            },
            kWaitMs);
        if (!ended || !dialog.pnlStatus->text().endsWith(" bytes transferred"))
            ADD_FAILURE() << "status \"" << dialog.pnlStatus->text().toStdString() << "\"\n" << serverOutput();
        return ended && dialog.pnlStatus->text().endsWith(" bytes transferred");
    }

    static void setUp(TfrmFileXfer& dialog, bool toSM, const std::string& smFile, const std::filesystem::path& pc)
    {
        (toSM ? dialog.rbToSM : dialog.rbFromSM)->click();
        dialog.edtSMFile->setText(QString::fromStdString(smFile));
        dialog.edtPCFile->setText(QString::fromStdString(pc.string()));
        dialog.cbxGroup->setCurrentIndex(dialog.cbxGroup->findText("USERS"));
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
    }

    TempFolder m_pcFolder;
    std::string m_dest;
};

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
            std::ofstream(m_pcFolder / "up.dat", std::ios::binary) << content;
            setUp(dialog, true, c.name, m_pcFolder / "up.dat");
            (c.vram ? dialog.radVRAM : dialog.radSeq)->click();
            dialog.edtMaxRL->setText("32754");
            ASSERT_TRUE(run(dialog));
            setUp(dialog, false, c.name, m_pcFolder / "back.dat");
            std::filesystem::remove(m_pcFolder / "back.dat");
            ASSERT_TRUE(run(dialog));
            std::string expected = content;
            if (!c.vram && !content.empty())
                expected = content.substr(0, 31744) + "\r\n" + content.substr(31744) + "\r\n";
            const std::string back = readAll(m_pcFolder / "back.dat");
            EXPECT_EQ(back.size(), expected.size());
            EXPECT_TRUE(back == expected);
        }

        // A move to the storage manager: the PC file goes once the close was answered.
        std::ofstream(m_pcFolder / "move.dat", std::ios::binary) << "moving";
        setUp(dialog, true, "MOVED.DAT", m_pcFolder / "move.dat");
        dialog.rbMove->click();
        ASSERT_TRUE(run(dialog));
        EXPECT_FALSE(std::filesystem::exists(m_pcFolder / "move.dat"));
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
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dialog.engine().bytes() > 0 || dialog.btnStart->isEnabled(); }, kWaitMs));
        ASSERT_FALSE(dialog.idle()) << "the transfer ended before it could be cancelled: "
                                    << dialog.pnlStatus->text().toStdString();
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "file-xfer-end-to-end-running").isEmpty());
        dialog.btnCancel->click();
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return idle() && base->lvGeneral->count() > 0; }, kWaitMs)) << serverOutput();
    };
    listAll();
    ASSERT_NE(base->lvGeneral->findCaption("NOTES"), nullptr);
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
    EXPECT_NE(log.substr(deleted, 40).find("NOTES"), std::string::npos) << log.substr(deleted, 80);
    EXPECT_TRUE(m_boxes.texts().empty());
    EXPECT_EQ(base->lvGeneral->findCaption("NOTES"), nullptr) << "the row went with the file";
    EXPECT_EQ(base->lvGeneral->count(), rows - 1);
    // The storage manager lists it no more.
    listAll();
    EXPECT_EQ(base->lvGeneral->findCaption("NOTES"), nullptr);
}

} // namespace
