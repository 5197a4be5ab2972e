// The In Progress dialog on a fake shell: the browser's opener runs it modally while the test hands it reply
// pieces as the console server cuts them (first, next, last), records split between pieces, the segment modes with
// their skipped records and grouping, nothing found, an advisory, and Cancel.
#include "../../frame/tests/PluginFixture.h"

#include "admin/browser/Base.h"
#include "admin/frame/ClientPanel.h"
#include "admin/legacy/FileWait.h"
#include "admin/legacy/FileWaitOpener.h"
#include "admin/legacy/OlderPlugin.h"

#include "shell/testing/WhenShown.h"
#include "ui/Screen.h"
#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::legacy;
using namespace arkadmin::testing;

namespace {

std::string record(const std::string& name, const std::string& size, const std::string& fid,
                   const std::string& version = "0")
{
    return "FILE=\"" + name + "\" GROUP=SQLDATA VERSION=" + version + " SIZE=" + size +
           " DATE=01-MAR-2025:02:00:00 VSET=BACKUP1 FSET=BKFS FID=" + fid + " ";
}

class InProgress : public PluginTest
{
protected:
    void SetUp() override
    {
        main = legacy::RunOlderPlugin(&shell.host, shell.pointer, environment());
        m_instances.emplace_back(main);
        main->resize(800, 600);
        netId = uint32_t(shell.intf->NetId);
        main->QNVer.Release = "5.6";
        main->TreeWidth = 170;
        browser = new TfrmBase(main->pnlClient);
        main->frmBase = browser;
        browser->StartUp(main);
        shell.takeSent();
    }

    void TearDown() override
    {
        m_watch.cancel();
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    }

    //! Runs the listing; `whileShown` answers it inside the dialog's modal loop.
    void list(ListingMode mode, const std::string& command, std::function<void(TfrmFileWait&)> whileShown)
    {
        run([&] { ShowFileWait(*browser, mode, command); }, std::move(whileShown));
    }

    //! Runs a browser action that lists through the dialog; `whileShown` answers it.
    void run(const std::function<void()>& action, std::function<void(TfrmFileWait&)> whileShown)
    {
        bool shown = false;
        m_watch.whenShown<TfrmFileWait>([&](TfrmFileWait& dialog) {
            shown = true;
            whileShown(dialog);
        });
        action();
        EXPECT_TRUE(shown);
        m_watch.cancel();
    }

    //! The command the dialog sent (its tag is the dialog's).
    std::string sentCommand(const TfrmFileWait& dialog)
    {
        const std::vector<SentMessage> sent = shell.takeSent();
        if (sent.empty())
            return "<nothing>";
        EXPECT_EQ(sent.back().formId(), uint16_t(dialog.Tag));
        return sent.back().text();
    }

    void piece(const TfrmFileWait& dialog, std::string_view text, uint8_t sequence)
    {
        shell.receive(netId, commandReply(uint16_t(dialog.Tag), text, sequence));
    }

    QString row(int index) const
    {
        const ui::TListItem* item = browser->lvGeneral->item(index);
        return item->Caption() + "|" + item->SubItems().join('|');
    }

    hgtesting::FormWatch m_watch;
    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmBase* browser = nullptr;
    uint32_t netId = 0;
};

TEST_F(InProgress, FilesInPiecesWithARecordSplitBetweenThem)
{
    const std::string text = record("Z.DAT", "0", "3.1") + "\\" + record("B.DAT", "2048", "4.1", "-1") + "\\" +
                             record("A.DAT", "1000", "5.1");
    const size_t cut = text.find("SIZE=2048") + 7; // inside the second record's size
    list(ListingMode::Files, "SHOW FILE * /BRIEF", [&](TfrmFileWait& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "In Progress");
        EXPECT_EQ(dialog.lblStatus->text(), "Getting file information...");
        EXPECT_EQ(sentCommand(dialog), "SHOW FILE * /BRIEF");
        piece(dialog, text.substr(0, cut), SEQ_FIRST);
        EXPECT_EQ(browser->statusText(), " 2 files");
        EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::HourGlass);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "reladmin-in-progress").isEmpty());
        piece(dialog, text.substr(cut), SEQ_LAST);
    });
    EXPECT_EQ(browser->lvGeneral->Hint, "SHOW FILE * /BRIEF");
    ASSERT_EQ(browser->lvGeneral->count(), 3);
    // Sorted by name; the split record whole, with all its columns.
    EXPECT_TRUE(row(0).startsWith("A.DAT|0|SQLDATA|")) << row(0).toStdString();
    EXPECT_TRUE(row(1).startsWith("B.DAT|-1|SQLDATA|")) << row(1).toStdString();
    EXPECT_TRUE(row(1).endsWith("|2")) << row(1).toStdString();
    EXPECT_TRUE(row(2).endsWith("|1")) << row(2).toStdString(); // 0 bytes count 1 KB
    EXPECT_EQ(browser->lvGeneral->item(0)->ImageIndex(), 16);
    EXPECT_EQ(browser->statusText(), " 3 files found, using 4 KB of storage");
    EXPECT_EQ(browser->LastCount, 3);
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(InProgress, OneSmallFileAndNothingFound)
{
    list(ListingMode::Files, "SHOW FILE A*", [&](TfrmFileWait& dialog) {
        sentCommand(dialog);
        piece(dialog, record("A.DAT", "1024", "1.1"), SEQ_ONLY);
    });
    EXPECT_EQ(browser->statusText(), " 1 file found, using 1 KB of storage");
    list(ListingMode::Files, "SHOW FILE Q*", [&](TfrmFileWait& dialog) {
        sentCommand(dialog);
        piece(dialog, "%ARK-E-XTNOFIND, no such file", SEQ_ONLY);
    });
    EXPECT_EQ(browser->statusText(), " 0 files");
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(InProgress, SegmentModesSkipTheirRecordsAddUpAndGroupByFID)
{
    const std::string tables = record("DB1.T.0001.0002", "2048", "9.1") + "\\" + record("DB1.V.0001.0001", "1", "2.1") +
                               "\\" + record("DB1.T.0001.0001", "1024", "7.1");
    list(ListingMode::TableSegments, "SHOW FILE DB1.*", [&](TfrmFileWait& dialog) {
        EXPECT_EQ(dialog.lblStatus->text(), "Getting segment information...");
        sentCommand(dialog);
        piece(dialog, tables, SEQ_ONLY);
    });
    ASSERT_EQ(browser->lvGeneral->count(), 2);
    EXPECT_EQ(browser->statusText(), " 2 segments found, using 3 KB of storage");
    EXPECT_EQ(browser->lvGeneral->item(0)->ImageIndex(), 3);
    EXPECT_EQ(browser->lvGeneral->item(0)->SubItems().size(), 10);
    const std::string indexes = record("DB1.X.0001.0001", "3072", "8.1") + "\\" + record("DB1.T.0009.0001", "1", "1.1");
    list(ListingMode::IndexSegments, "SHOW FILE DB1.X*", [&](TfrmFileWait& dialog) {
        sentCommand(dialog);
        piece(dialog, indexes, SEQ_ONLY);
    });
    // The index segments' listing starts a list of its own; its totals go on from the table segments'.
    ASSERT_EQ(browser->lvGeneral->count(), 1);
    EXPECT_EQ(browser->lvGeneral->item(0)->ImageIndex(), 23);
    EXPECT_EQ(browser->statusText(), " 3 segments found, using 6 KB of storage");
    EXPECT_EQ(browser->LastCount, 3);
    // Grouped by FID.
    list(ListingMode::TableSegments, "SHOW FILE DB1.*", [&](TfrmFileWait& dialog) {
        sentCommand(dialog);
        piece(dialog, tables, SEQ_ONLY);
    });
    ASSERT_EQ(browser->lvGeneral->count(), 2);
    const QString first = browser->lvGeneral->item(0)->SubItem(kFIDColumn - 1);
    const QString second = browser->lvGeneral->item(1)->SubItem(kFIDColumn - 1);
    EXPECT_LE(first, second) << first.toStdString() << " " << second.toStdString();
    EXPECT_EQ(browser->statusText(), " 2 segments found, using 3 KB of storage");
}

TEST_F(InProgress, AnAdvisoryEndsTheListing)
{
    m_boxes.answer(ui::ModalResult::Ok);
    list(ListingMode::Files, "SHOW FILE *", [&](TfrmFileWait& dialog) {
        sentCommand(dialog);
        piece(dialog, "%ARK-E-NOPRIV, insufficient privilege", SEQ_ONLY);
    });
    EXPECT_EQ(browser->statusText(), " Arkelon error occurred.");
    EXPECT_EQ(m_boxes.records().size(), 1u);
}

TEST_F(InProgress, CancelEndsTheListingWithoutTimeOutOrBox)
{
    uint16_t oldTag = 0;
    list(ListingMode::Files, "SHOW FILE *", [&](TfrmFileWait& dialog) {
        sentCommand(dialog);
        oldTag = uint16_t(dialog.Tag);
        piece(dialog, record("A.DAT", "1024", "1.1"), SEQ_FIRST);
        EXPECT_EQ(browser->statusText(), " 1 files");
        dialog.btnCancel->click();
        EXPECT_FALSE(dialog.btnCancel->isVisible());
    });
    EXPECT_EQ(browser->statusText(), " 1 files (operation cancelled)");
    EXPECT_FALSE(main->tmrMsg->enabled());
    // The cancel record went out under a new tag.
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 4u);
    EXPECT_NE(sent[0].formId(), oldTag);
    // Later pieces of the old tag and the abort that ends them change nothing and show no box.
    shell.receive(netId, commandReply(oldTag, record("B.DAT", "1024", "2.1"), SEQ_LAST));
    shell.receive(netId, statusRecord(oldTag, SC_CMD_ABORTED));
    EXPECT_EQ(browser->lvGeneral->count(), 1);
    EXPECT_EQ(browser->statusText(), " 1 files (operation cancelled)");
    EXPECT_TRUE(m_boxes.records().empty());
}

// The browser's own file lists of the older build run through the dialog: an FSET's files, a file search, the
// files on a volume.
TEST_F(InProgress, TheBrowsersFileListsRunThroughTheDialog)
{
    m_boxes.answer(ui::ModalResult::Ok); // "List all files for FSET ..."
    run([&] { browser->ListFiles("", "", "DATA", "PRIMARY1"); },
        [&](TfrmFileWait& dialog) {
            EXPECT_EQ(sentCommand(dialog), "SHOW FILE * /BRIEF /GROUP=* /VSET=PRIMARY1 /FSET=DATA /VERS=* /ORDER=ANY");
            piece(dialog, record("B.DAT", "2048", "4.1") + "\\" + record("A.DAT", "1000", "5.1"), SEQ_ONLY);
        });
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("List all files for FSET \"DATA\""));
    EXPECT_EQ(browser->title(), "  Files");
    EXPECT_TRUE(browser->inFront(browser->lvGeneral));
    EXPECT_EQ(browser->lvGeneral->count(), 2);
    EXPECT_TRUE(row(0).startsWith("A.DAT|0|SQLDATA|")) << row(0).toStdString();
    EXPECT_EQ(browser->statusText(), " 2 files found, using 3 KB of storage");
    EXPECT_EQ(browser->FileListVSET, "PRIMARY1");
    // The file dialogs read the group from the lines' own column.
    EXPECT_EQ(browser->lvGeneral->item(0)->SubItem(main->FileGroupIndex), "SQLDATA");
    EXPECT_EQ(browser->lvGeneral->item(0)->SubItem(main->FileVSETIndex), "");
    EXPECT_TRUE(browser->btnCancel->isHidden());

    // A file search's query and qualifiers, asked for as plain text, on a volume without extents.
    run([&] { browser->ListFiles("SHOW FILE A* /BRIEF /XML /GROUP=*", " /VOLUME=\"MIA001:A\"", "*", "*"); },
        [&](TfrmFileWait& dialog) {
            EXPECT_EQ(sentCommand(dialog), "SHOW FILE A* /BRIEF /GROUP=* /VOLUME=\"MIA001:A\"");
            piece(dialog, record("A.DAT", "1000", "5.1"), SEQ_ONLY);
        });
    EXPECT_EQ(browser->title(), "  Files on Volume \"MIA001:A\"");
    EXPECT_EQ(browser->statusText(), " 1 file found, using 1 KB of storage");

    // The files in the selected volume.
    browser->lvGeneral->clear();
    browser->lvGeneral->add("TFA001:A")->setSelected(true);
    run([&] { browser->ListVolumeFiles(); },
        [&](TfrmFileWait& dialog) {
            EXPECT_EQ(sentCommand(dialog), "SHOW FILE * /BRIEF /VOLUME=\"TFA001:A\" /GROUP=* /VERS=* /ORDER=ANY");
            piece(dialog, "%ARK-E-XTNOFIND, no such file", SEQ_ONLY);
        });
    EXPECT_EQ(browser->title(), "  Files in Volume TFA001:A");
    EXPECT_EQ(browser->statusText(), " 0 files");
    EXPECT_EQ(browser->lvGeneral->count(), 0);

    // A name that would add qualifiers to the line is refused before anything is sent.
    shell.takeSent();
    m_boxes.answer(ui::ModalResult::Ok);
    m_boxes.answer(ui::ModalResult::Ok);
    browser->ListFiles("", "", "DATA /X", "PRIMARY1");
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_TRUE(m_boxes.texts().back().startsWith("The VSET or FSET name cannot be listed"))
        << m_boxes.texts().back().toStdString();
}

} // namespace
