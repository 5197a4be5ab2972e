// The File Locks dialog on a fake shell: the pop-up's place, an advisory on the lock list, and file ids from a
// reply that would change the unlock line's syntax.
#include "../../frame/tests/PluginFixture.h"

#include "admin/legacy/ContextHelp.h"
#include "admin/legacy/FileLocks.h"
#include "admin/legacy/FileWait.h"
#include "admin/legacy/OlderPlugin.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::legacy;
using namespace arkadmin::testing;

namespace {

// Each test gets a main form in the older configuration on a fake shell, and a dialog that SetUp
// creates but does not show. Tests call the dialog's handlers directly, read what it sent with
// commands() and feed it answers with reply().
class FileLocks : public PluginTest
{
protected:
    void SetUp() override
    {
        main = legacy::RunOlderPlugin(&shell.host, shell.pointer, environment());
        m_instances.emplace_back(main);
        netId = uint32_t(shell.intf->NetId);
        dialog = new TfrmFileLocks(main);
        dialog->frmMain = main;
        // Drops whatever starting up has sent, so that commands() reports the dialog's own lines
        // only.
        shell.takeSent();
    }

    // Takes the messages out of the shell, so each call returns only what was sent since the last
    // one; calling it and ignoring the result clears them.
    std::vector<std::string> commands()
    {
        std::vector<std::string> lines;
        for (const SentMessage& message : shell.takeSent())
            lines.push_back(message.text());
        return lines;
    }

    // The Tag is read at the moment of the call, so the reply is addressed with the value the
    // dialog holds then.
    void reply(std::string_view text) { shell.receive(netId, commandReply(uint16_t(dialog->Tag), text)); }

    FakeShell shell;
    TfrmMain* main = nullptr;
    TfrmFileLocks* dialog = nullptr; // owned by the main form
    uint32_t netId = 0;
};

TEST_F(FileLocks, AdvisoryOnTheLockListLeavesTheDialogUsable)
{
    dialog->GetLocks();
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW LOCKS *"});
    EXPECT_FALSE(dialog->btnFind->isEnabled());
    EXPECT_FALSE(dialog->btnCancel->isEnabled());
    // Set before the reply goes in, because the box comes up while the reply is being handled.
    m_boxes.answer(ui::ModalResult::Ok);
    reply("%ARK-E-NOPRIV, insufficient privilege");
    EXPECT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(dialog->btnFind->isEnabled());
    EXPECT_TRUE(dialog->btnCancel->isEnabled());
    EXPECT_EQ(dialog->lvLocks->count(), 0);
}

TEST_F(FileLocks, FileIDsThatWouldChangeTheUnlockLineAreNotSent)
{
    dialog->GetLocks();
    commands();
    // The refused id stands between two good ones, so the test also shows that 42.1 is not sent
    // after the stop.
    reply("FID=40.1 GROUP=G ACCOUNT_ID=A \\FID=41.1~SHOW GROUP=G ACCOUNT_ID=A \\FID=42.1 GROUP=G ACCOUNT_ID=A ");
    ASSERT_EQ(dialog->lvLocks->count(), 3);
    EXPECT_EQ(dialog->pnlCount->text(), " 3 locked files found");
    for (int row = 0; row < 3; ++row)
        dialog->lvLocks->item(row)->setSelected(true);
    dialog->miUnlockClick();
    // Only the first line is out although three rows are selected: the next id waits for the reply
    // to this one.
    EXPECT_EQ(commands(), std::vector<std::string>{"UNLOCK 40.1 /REPORT"});
    // The second id holds "~": a box, and the sequence stops there.
    m_boxes.answer(ui::ModalResult::Ok);
    reply("FID 40.1 Unlocked");
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts().front().contains("41.1~SHOW"));
    // These rows go straight into the list, past the reply reader. A blank, a slash and an empty
    // id are all values that isFileID refuses.
    for (const char* id : {"4 1", "4/1", ""}) {
        dialog->lvLocks->clear();
        dialog->lvLocks->add(id)->setSelected(true);
        m_boxes.answer(ui::ModalResult::Ok);
        dialog->miUnlockClick();
        EXPECT_TRUE(commands().empty()) << id;
    }
}

TEST_F(FileLocks, RightButtonWithASelectionOpensThePopUpFortyPixelsRight)
{
    std::vector<QPoint> opened;
    dialog->popupMenu = [&](QPoint at) { opened.push_back(at); };
    dialog->lvLocksMouseDown(Qt::RightButton, {100, 50});
    EXPECT_TRUE(opened.empty()); // nothing selected
    dialog->lvLocks->add("40.1")->setSelected(true);
    dialog->lvLocksMouseDown(Qt::LeftButton, {100, 50});
    dialog->lvLocksMouseDown(Qt::RightButton, {100, 50});
    // The x position is 100 + 40 and y is unchanged; a single entry also proves that the left
    // button opened nothing.
    EXPECT_EQ(opened, std::vector<QPoint>{QPoint(140, 50)});
}

TEST_F(FileLocks, ColumnsScaleWithThePixelsPerInchAndTheFieldIsSelected)
{
    dialog->PixelsPerInch = 144;
    dialog->edtFileID->setText("40.*");
    dialog->FormActivate();
    // At 144 pixels per inch widths grow by 144 / 96 = 1.5, so 180 and 300 stand for 120 and 200
    // at 96. The resolution is set before FormActivate, which is the call under test.
    EXPECT_EQ(dialog->lvLocks->column(0).width, 180);
    EXPECT_EQ(dialog->lvLocks->column(1).width, 300);
    EXPECT_EQ(dialog->edtFileID->selectedText(), "40.*");
}

TEST_F(FileLocks, HelpContextsStayAndF1ShowsOurOwnText)
{
    EXPECT_EQ(dialog->edtFileID->property("HelpContext").toInt(), 66);
    EXPECT_EQ(dialog->lvLocks->property("HelpContext").toInt(), 532);
    EXPECT_FALSE(contextHelpText(dialog->edtFileID).isEmpty());
    EXPECT_FALSE(contextHelpText(dialog->lvLocks->reportView()->viewport()).isEmpty()); // from the list itself
    TfrmFileWait wait(nullptr);
    EXPECT_EQ(wait.btnCancel->property("HelpContext").toInt(), 580);
    EXPECT_FALSE(contextHelpText(wait.btnCancel).isEmpty());

    dialog->show();
    QApplication::setActiveWindow(dialog);
    dialog->edtFileID->setFocus();
    // Focus arrives through the event loop, so the key press has to wait for it; the test gives up
    // after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->edtFileID->hasFocus(); }, 5000));
    QTest::keyClick(dialog->edtFileID, Qt::Key_F1);
    // The help pop-up is a private Qt class, so it is found by its class name among the visible
    // top-level widgets.
    const auto popups = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::any_of(popups.begin(), popups.end(), [](const QWidget* widget) {
        return widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()) == "QWhatsThat";
    }));
    dialog->hide();
}

} // namespace
