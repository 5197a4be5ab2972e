// The status window on a fake shell: pushes delivered to the main form fill its device and message lists; its
// device actions, replies, statistics and chart send and read what the storage manager would.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/BrowserLink.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/MiscProps.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/Status.h"

#include "StatusWindowFixture.h"

#include "ui/Beep.h"
#include "ui/ListView.h"
#include "ui/PieChart.h"
#include "ui/Report.h"
#include "ui/testing/ReportPages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Builds one HGSDEV element, the unit that DEVSTATUS documents here repeat. The values go in
// unescaped, so pass text without markup characters. An empty argument still gives its element,
// just with no content.
std::string deviceXml(std::string_view id, std::string_view status, std::string_view mode, std::string_view media)
{
    return "<HGSDEV><DEVID>" + std::string(id) + "</DEVID><DEVSTAT>" + std::string(status) + "</DEVSTAT><DEVMODE>" +
           std::string(mode) + "</DEVMODE><DEVMEDIA>" + std::string(media) + "</DEVMEDIA></HGSDEV>";
}

// Each device stands for a case the tests rely on: L01D02 is the one that is down and read-only,
// L01D03 is up but in maintenance, F01D02 is on its way up, and L01D01 lists two media. The count
// of six is expected in several tests and in the printed device report, so a new entry means
// changing those too.
const std::string kDevices =
    "<?xml version=\"1.0\"?><DEVSTATUS>" + deviceXml("F01", "UP", "", "(MIB:F01.F)") +
    deviceXml("L01", "UP", "(AUTO)", "(TFA:24)") + deviceXml("L01D01", "UP", "", "(TFA:LTO, TFB:LTO)") +
    deviceXml("L01D02", "DOWN", "(READ_ONLY)", "(TFA:LTO)") + deviceXml("L01D03", "UP", "(MAINTENANCE)", "") +
    deviceXml("F01D02", "COMING_UP", "", "") + "</DEVSTATUS>";

// Holds the awkward values next to the plain ones: a second HGSUSE, totals of zero, a DRVLOAD that
// is no number, an HGSNET without counters, and counts of 12,345, 9 and 300, which sort
// differently as numbers and as text. One drive of two is EMPTY, which gives the chart its 50%.
const std::string kMonitor =
    "<?xml version=\"1.0\"?><MONITOR>"
    "<HGSUSE><USECPU>12</USECPU><USEMOUNT>1,234</USEMOUNT><USEREAD>512KB</USEREAD></HGSUSE>"
    "<HGSUSE><USECPU>99</USECPU></HGSUSE>"
    "<HGSSTOR><SLOTSEMPTY>10</SLOTSEMPTY><SLOTSFULL>30</SLOTSFULL><SLOTSTOTAL>40</SLOTSTOTAL>"
    "<LFREE>1,000</LFREE><LTOTAL>4,000</LTOTAL><FFREE>0</FFREE><FTOTAL>0</FTOTAL>"
    "<VOLSOFFLINE>2</VOLSOFFLINE><VOLSONLINE>8</VOLSONLINE><VOLSTOTAL>10</VOLSTOTAL>"
    "<VOLSBLANK>1</VOLSBLANK><VOLSUSED>39</VOLSUSED></HGSSTOR>"
    "<HGSDRV><DRVID>L01D01</DRVID><DRVMODE>EMPTY</DRVMODE><DRVLOAD>3</DRVLOAD></HGSDRV>"
    "<HGSDRV><DRVID>L01D02</DRVID><DRVMODE>READING</DRVMODE><DRVLOAD>x</DRVLOAD></HGSDRV>"
    "<HGSNET><NETTYPE>T</NETTYPE><NETREMOTE>10.0.0.5</NETREMOTE><NETREAD>1,024</NETREAD></HGSNET>"
    "<HGSNET><NETTYPE>D</NETTYPE></HGSNET>"
    "<HGSPERF><COMMAND>SHOW</COMMAND><COUNT>12,345</COUNT></HGSPERF>"
    "<HGSPERF><COMMAND>MOUNT</COMMAND><COUNT>9</COUNT></HGSPERF>"
    "<HGSPERF><COMMAND>DUMP</COMMAND><COUNT>300</COUNT></HGSPERF>"
    "</MONITOR>";

// The document goes in through the shell and the main form, so this covers the whole way from a
// received record to the rows, the count line and the browser.
TEST_F(StatusWindow, PushedDevicesFillTheList)
{
    push(PUSH_DEVSTATUS, kDevices);
    EXPECT_EQ(status->pnlCount->text(), " 6 devices");
    // One document causes one refresh of the browser, counted since the fixture was built.
    EXPECT_EQ(browser->refreshes, 1);
    // The expected cells for each status and mode. DOWN shows as Down with image 3 and COMING_UP
    // as C-Up with image 1. READ_ONLY turns RW into RO, MAINTENANCE adds MNT to RW, and AUTO or an
    // empty mode leaves plain RW.
    const struct
    {
        const char* id;
        const char* status;
        int image;
        const char* mode;
    } rows[] = {
        {"F01", "Up", 0, "RW"},      {"L01", "Up", 0, "RW"},        {"L01D01", "Up", 0, "RW"},
        {"L01D02", "Down", 3, "RO"}, {"L01D03", "Up", 0, "RW,MNT"}, {"F01D02", "C-Up", 1, "RW"},
    };
    for (const auto& row : rows) {
        ui::TListItem* item = deviceRow(row.id);
        // A missing row has to end the test here, because the next lines read through the pointer.
        ASSERT_TRUE(item) << row.id;
        EXPECT_EQ(item->SubItem(0), row.status) << row.id;
        EXPECT_EQ(item->ImageIndex(), row.image) << row.id;
        EXPECT_EQ(item->SubItem(1), row.mode) << row.id;
    }

    // The selection survives the next document; an empty one leaves no rows.
    select(status->lstDevices, "L01D02");
    push(PUSH_DEVSTATUS, kDevices);
    // The selected row is looked up again after the push rather than kept from before it, so the
    // check holds even if the rows were replaced.
    ASSERT_TRUE(status->lstDevices->selected());
    EXPECT_EQ(status->lstDevices->selected()->Caption(), "L01D02");
    push(PUSH_DEVSTATUS, "<?xml version=\"1.0\"?><DEVSTATUS></DEVSTATUS>");
    EXPECT_EQ(status->pnlCount->text(), " 0 devices");
    EXPECT_EQ(status->lstDevices->count(), 0);
}

// A device push that is no XML document is taken as a sign of mismatched versions. The same text
// comes twice, and a second box would raise the record count to 2.
TEST_F(StatusWindow, MismatchedVersionsShowOnceAndCloseThePlugin)
{
    // The answer is queued before the push because the box comes up while the push is being
    // handled.
    m_boxes.answer(ui::ModalResult::Ok);
    push(PUSH_DEVSTATUS, "DEVICE=L01 STATUS=UP");
    push(PUSH_DEVSTATUS, "DEVICE=L01 STATUS=UP");
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.startsWith("MISMATCHED SOFTWARE VERSIONS:"));
    EXPECT_TRUE(main->Closing());
}

// The unavailable text is also no XML, but unlike the text of a mismatched version it must neither
// open a box nor close the plugin, and what was received before stays in use.
TEST_F(StatusWindow, UnavailableTextKeepsDevicesAndStatistics)
{
    push(PUSH_DEVSTATUS, kDevices);
    push(PUSH_MONITOR, kMonitor);
    chooseCategory("Performance");
    const int rows = status->lvStats->count();
    // With no rows at the start, the later comparison would pass as 0 against 0 and prove nothing.
    ASSERT_GT(rows, 0);

    push(PUSH_DEVSTATUS, PushReader::kUnavailableText);
    push(PUSH_MONITOR, PushReader::kUnavailableText);
    // Choosing the category again fills the list from the stored document, so the check fails if
    // the unavailable text has replaced it.
    chooseCategory("Performance");

    EXPECT_EQ(status->pnlCount->text(), " 6 devices");
    EXPECT_EQ(status->lvStats->count(), rows);
    EXPECT_FALSE(main->Closing());
    EXPECT_TRUE(m_boxes.records().empty());
}

TEST_F(StatusWindow, TaskSessionPushIsDropped)
{
    // The fixture's push sends to the session's own NetId, so the record is delivered by hand here
    // under another number.
    shell.receive(uint32_t(shell.intf->NetId + 5), pushRecord(PUSH_DEVSTATUS, kDevices));
    EXPECT_EQ(status->lstDevices->count(), 0);
    // The main form keeps a device list of its own, which must stay empty as well as the visible
    // one.
    EXPECT_TRUE(main->Devices.empty());
}

TEST_F(StatusWindow, OperatorMessagesArriveInTheirColours)
{
    // The beep counter runs on across tests, so the comparison is with its value before these
    // lines arrive.
    const uint64_t beeps = ui::beepCount();
    push(PUSH_OPERMSG, "0012 (W) Drive L01D01 needs cleaning");
    // The BEL character stands last in the literal because a hex escape would also take in
    // hexadecimal digits that follow it.
    push(PUSH_OPERMSG, "0013 (E) Mount failed, 'C'-CONTINUE REPLY\x07");
    push(PUSH_OPERMSG, "0014 (E) Library offline \\Reply=<0014> \\ignored");
    ASSERT_EQ(status->lstMsgs->count(), 3);
    EXPECT_EQ(status->lstMsgs->item(0)->text(), "---- (W) Drive L01D01 needs cleaning");
    EXPECT_EQ(status->lstMsgs->item(0)->foreground().color(), QColor(Qt::white));
    EXPECT_EQ(status->lstMsgs->item(1)->foreground().color(), QColor(Qt::yellow));
    // The text is cut at the first backslash, so the Reply part and what follows it stay off the
    // list, while the number 0014 and the blank before the backslash are kept.
    EXPECT_EQ(status->lstMsgs->item(2)->text(), "0014 (E) Library offline ");
    EXPECT_EQ(status->lstMsgs->item(2)->foreground().color(), QColor(Qt::red));
    EXPECT_GT(ui::beepCount(), beeps);
    EXPECT_GT(status->WidestMessage, status->lstMsgs->width());

    // Without OPERATOR and CONSOLE the lines stay away.
    main->Privs = Priv::SHOW;
    // The right is taken from the main form here, while the pop-up and user tests change the
    // status window's own Privs.
    push(PUSH_OPERMSG, "0015 hidden");
    EXPECT_EQ(status->lstMsgs->count(), 3);
}

// Follows one reply from selecting the line to the storage manager's refusal.
TEST_F(StatusWindow, ReplyToAPendingMessage)
{
    push(PUSH_OPERMSG, "0013 (E) Mount failed, 'C'-CONTINUE REPLY");
    push(PUSH_OPERMSG, "0020 Answer YES or NO, REPLY");
    status->lstMsgs->setCurrentRow(0);
    // Setting the current row does not stand in for the click, so the handler is called directly
    // after it.
    status->lstMsgsClick();
    EXPECT_TRUE(status->ReplyAllowed);
    EXPECT_TRUE(status->btnSend->isEnabled());
    // The command is put together from the line itself: the number 0013 from its start and the
    // letter C from 'C'-CONTINUE.
    EXPECT_EQ(status->edtReply->text(), "CONS /REPLY=0013 C");
    status->btnSendClick();
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"CONS /REPLY=0013 C"});
    EXPECT_FALSE(status->btnSend->isEnabled());
    EXPECT_TRUE(status->edtReply->text().isEmpty());

    // The storage manager says it was answered before: that line goes, although another one is selected now.
    status->lstMsgs->setCurrentRow(1);
    m_boxes.answer(ui::ModalResult::Ok);
    reply("%QN-E-XSONOREQ, no such request");
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.startsWith("You replied to the selected message earlier."));
    ASSERT_EQ(status->lstMsgs->count(), 1);
    EXPECT_EQ(status->lstMsgs->item(0)->text(), "0020 Answer YES or NO, REPLY");
}

TEST_F(StatusWindow, ReplyKeysAndTheOperatorSetting)
{
    push(PUSH_OPERMSG, "0030 plain line");
    status->show();
    status->lstMsgs->setCurrentRow(0);
    status->lstMsgsClick();
    // The line has no REPLY in it, so it cannot be answered, and the keys typed next must leave
    // the edit empty.
    EXPECT_FALSE(status->ReplyAllowed);
    QTest::keyClicks(status->edtReply, "abc");
    EXPECT_TRUE(status->edtReply->text().isEmpty());
    EXPECT_FALSE(status->btnSend->isEnabled());

    push(PUSH_OPERMSG, "0031 Answer, REPLY");
    status->lstMsgs->setCurrentRow(1);
    status->lstMsgsClick();
    QTest::keyClick(status->edtReply, Qt::Key_Escape);
    EXPECT_TRUE(status->edtReply->text().isEmpty());
    EXPECT_FALSE(status->btnSend->isEnabled());
    // Escape drops the selection together with the prepared command, so nothing is left that could
    // be sent.
    EXPECT_EQ(status->lstMsgs->currentRow(), -1);

    // Not the operator station: no reply controls, and selecting does nothing.
    AdminPrefs.IsOperator = false;
    // Changing the preference alone is not enough for the controls: the main form has to be told,
    // and it passes the change on to the status window.
    main->operatorStationChanged(false);
    // isHidden tells the control's own state, whatever its parents do, where isVisible would also
    // depend on them.
    EXPECT_TRUE(status->edtReply->isHidden());
    // Without the reply controls the list gains their room: 235 against 208, so 27 pixels more.
    EXPECT_EQ(status->lstMsgs->height(), 235);
    // This is the line that could be answered a moment ago, so the refusal comes from the operator
    // setting and not from its text.
    status->lstMsgs->setCurrentRow(1);
    status->lstMsgsClick();
    EXPECT_FALSE(status->ReplyAllowed);
    EXPECT_TRUE(status->edtReply->text().isEmpty());
    AdminPrefs.IsOperator = true;
    main->operatorStationChanged(true);
    EXPECT_FALSE(status->edtReply->isHidden());
    EXPECT_EQ(status->lstMsgs->height(), 208);
}

TEST_F(StatusWindow, GetMessagesListsTheConsoleAndComesForward)
{
    main->miGetMsgsClick();
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), "CONSOLE /ALL");
    // The reply goes to the form named in the request rather than to a fixed one, which shows that
    // the request carries the right form number. Its text holds three messages parted by
    // backslashes.
    shell.receive(uint32_t(shell.intf->NetId),
                  commandReply(sent[0].formId(), "From ADMIN: hello \\0040 (W) careful \\0041 pending REPLY"));
    ASSERT_EQ(status->lstMsgs->count(), 3);
    // A line without a number is marked (I), one that needs no reply gets dashes, and the pending
    // 0041 keeps its number.
    EXPECT_EQ(status->lstMsgs->item(0)->text(), "(I) From ADMIN: hello ");
    EXPECT_EQ(status->lstMsgs->item(1)->text(), "---- (W) careful ");
    ASSERT_FALSE(shell.selected.empty());
    // Coming forward is a request to the shell to select the window by its title.
    EXPECT_EQ(shell.selected.back(), "Arkelon Status");

    status->miClipCopyClick();
    // The lines are joined by line feeds, with none after the last.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "(I) From ADMIN: hello \n---- (W) careful \n0041 pending REPLY");
    status->miClearClick();
    EXPECT_EQ(status->lstMsgs->count(), 0);
}

TEST_F(StatusWindow, DevicePopupByRightsAndDevice)
{
    push(PUSH_DEVSTATUS, kDevices);
    // Up is offered for a device that is down, Down for one that is up, and neither while F01D02
    // is still coming up. The read-only item names the change it would make, so L01D02, which is
    // read-only, offers Read-Write. A null caption means the item is hidden and its text is not
    // checked.
    const struct
    {
        const char* id;
        bool up, down, readOnlyVisible;
        const char* readOnlyCaption;
    } cases[] = {
        {"L01D02", true, false, true, "Set Read-Write"}, {"L01D01", false, true, true, "Set Read-Only"},
        {"L01D03", false, true, true, "Set Read-Only"},  {"L01", false, true, false, nullptr},
        {"F01D02", false, false, false, nullptr},
    };
    for (const auto& c : cases) {
        select(status->lstDevices, c.id);
        // The item states are worked out here from the selection and the rights, so this has to
        // follow each change of either.
        ASSERT_TRUE(status->prepareDevicePopup());
        EXPECT_EQ(status->miUp->isEnabled(), c.up) << c.id;
        EXPECT_EQ(status->miDown->isEnabled(), c.down) << c.id;
        EXPECT_EQ(status->miReadOnly->isVisible(), c.readOnlyVisible) << c.id;
        if (c.readOnlyCaption) {
            EXPECT_EQ(status->miReadOnly->text(), c.readOnlyCaption) << c.id;
        }
        EXPECT_TRUE(status->miProps->isEnabled());
    }
    // Without OPERATOR nothing can be changed.
    status->Privs = Priv::CONSOLE;
    // L01D02 is used again because its Up item was enabled with OPERATOR. That it is disabled now
    // comes from the missing right.
    select(status->lstDevices, "L01D02");
    ASSERT_TRUE(status->prepareDevicePopup());
    EXPECT_FALSE(status->miUp->isEnabled());
    EXPECT_FALSE(status->miReadOnly->isEnabled());
    EXPECT_FALSE(status->miProps->isEnabled());
}

TEST_F(StatusWindow, DeviceActionsConfirmSendAndMark)
{
    push(PUSH_DEVSTATUS, kDevices);
    select(status->lstDevices, "L01D02");

    // Cancel sends nothing.
    m_boxes.answer(ui::ModalResult::Cancel);
    status->miUpClick();
    EXPECT_TRUE(sentTexts().empty());
    EXPECT_EQ(deviceRow("L01D02")->SubItem(0), "Down");

    m_boxes.answer(ui::ModalResult::Ok);
    status->miUpClick();
    // The cancelled question is on record too, so this one is the second, at index 1.
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_EQ(m_boxes.records()[1].text, "Bring up the device 'L01D02'?");
    EXPECT_EQ(m_boxes.records()[1].defaultButton, ui::ModalResult::Cancel);
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"UP DEVICE L01D02 /REPORT"});
    // The row is marked as soon as the command is sent, before any reply: it shows C-Up although
    // the last document said DOWN.
    EXPECT_EQ(deviceRow("L01D02")->SubItem(0), "C-Up");
    EXPECT_EQ(deviceRow("L01D02")->ImageIndex(), 1);

    // Its reply asks the server for fresh device status.
    reply("%QN-S-DEVUP, device is coming up");
    const std::vector<SentMessage> refresh = shell.takeSent();
    ASSERT_EQ(refresh.size(), 1u);
    // The request is not compared byte by byte, just checked to be longer than four bytes.
    EXPECT_GT(refresh[0].bytes.size(), 4u);

    confirmAction("L01D01", &TfrmStatus::miDownClick);
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"DOWN DEVICE L01D01 /REPORT"});
    EXPECT_EQ(deviceRow("L01D01")->SubItem(0), "G-Dn");

    confirmAction("L01D03", &TfrmStatus::miReadOnlyClick);
    EXPECT_EQ(m_boxes.records().back().text, "Set the device 'L01D03' to Read-Only?");
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"SET DEVICE L01D03 /READ_ONLY /REPORT"});
    // The mode is shown as dashes because the new one is not known until fresh device status
    // arrives.
    EXPECT_EQ(deviceRow("L01D03")->SubItem(1), "---");

    // The same menu item as before, but L01D02 is read-only already, so the command takes the
    // setting away.
    confirmAction("L01D02", &TfrmStatus::miReadOnlyClick);
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"SET DEVICE L01D02 /NOREAD_ONLY /REPORT"});

    // The browser's actions mark the rows too.
    status->MarkDevice("L01", "G-Dn", 2);
    EXPECT_EQ(deviceRow("L01")->SubItem(0), "G-Dn");
    EXPECT_EQ(deviceRow("L01")->ImageIndex(), 2);
}

TEST_F(StatusWindow, PropertiesOfADeviceAndTheMediaTypes)
{
    push(PUSH_DEVSTATUS, kDevices);
    QString caption;
    QString text;
    // The hook keeps references to both strings, so they must outlive every window it serves. It
    // stays in place, and the second window below overwrites what the first left.
    captureProperties(caption, text);
    select(status->lstDevices, "L01D01");
    status->miPropsClick();
    EXPECT_EQ(caption, "L01D01 Properties");
    const QStringList lines = text.split('\n');
    // One line for the mode and one for each medium in (TFA:LTO, TFB:LTO).
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Mode  = Read / Write");
    EXPECT_TRUE(lines[1].startsWith("Media = TFA:LTO - "));
    // Further media are set in by eight blanks, the width of "Media = ", so that they line up.
    EXPECT_TRUE(lines[2].startsWith("        TFB:LTO - "));

    main->miMediaTypesClick();
    EXPECT_EQ(caption, "Arkelon Media Types");
    const QStringList types = text.split('\n');
    // An empty last line would count as well, so 43 also means that the text does not end in a
    // line feed.
    EXPECT_EQ(types.size(), 43);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
}

TEST_F(StatusWindow, MonitorCategories)
{
    // Nothing received yet: the parser's error with the category's mark, and no rows.
    m_boxes.answer(ui::ModalResult::Ok);
    chooseCategory("Network");
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.endsWith(" (XS108)"));
    EXPECT_EQ(status->lvStats->count(), 0);

    push(PUSH_MONITOR, kMonitor);
    chooseCategory("Network");
    // The one-letter types are spelled out: T as TCP and D as Direct.
    EXPECT_EQ(column(status->lvStats, 0), (QStringList{"TCP", "Direct"}));
    // The second element has no NETREAD, and a missing number shows as 0.
    EXPECT_EQ(column(status->lvStats, 6), (QStringList{"1,024", "0"}));
    // These counters cannot be reset from here, unlike those of Usage below.
    EXPECT_FALSE(status->btnReset->isEnabled());

    chooseCategory("Usage");
    EXPECT_TRUE(status->btnReset->isEnabled());
    ASSERT_GE(status->lvStats->count(), 5);
    EXPECT_EQ(status->lvStats->item(0)->SubItem(0), "12%"); // the first element only
    EXPECT_EQ(status->lvStats->item(1)->SubItem(0), "1,234");
    EXPECT_EQ(status->lvStats->item(4)->SubItem(0), "512MB");
    // Below 5.4 the growth row ends the list.
    EXPECT_EQ(status->lvStats->item(status->lvStats->count() - 1)->Caption(), "Growth available");
    main->QNVer.Release = "5.4";
    // The release is looked at when the list is filled, so the category has to be chosen again for
    // the change to show.
    chooseCategory("Usage");
    EXPECT_EQ(status->lvStats->item(status->lvStats->count() - 1)->Caption(), "All catalogs");

    chooseCategory("Drives");
    EXPECT_EQ(column(status->lvStats, 4), (QStringList{"3", "0"})); // a number that does not read is 0
    chooseCategory("Libraries");
    EXPECT_EQ(status->lvStats->columnCount(), 9);
}

TEST_F(StatusWindow, HoldAndSorting)
{
    push(PUSH_MONITOR, kMonitor);
    chooseCategory("Performance");
    EXPECT_EQ(column(status->lvStats, 0), (QStringList{"SHOW", "MOUNT", "DUMP"}));

    status->lvStatsColumnClick(1);
    // The first click sorts downwards by value: 12,345, 300, 9. Compared as text, 9 would come
    // first and 12,345 last.
    EXPECT_EQ(column(status->lvStats, 1), (QStringList{"12,345", "300", "9"}));
    status->lvStatsColumnClick(1);
    EXPECT_EQ(column(status->lvStats, 1), (QStringList{"9", "300", "12,345"}));
    status->lvStatsColumnClick(0);
    // A new column starts downwards again. This equals the document's order, but the rows stood as
    // MOUNT, DUMP, SHOW just before, so the click did move them.
    EXPECT_EQ(column(status->lvStats, 0), (QStringList{"SHOW", "MOUNT", "DUMP"}));

    // Held, a new document changes nothing; choosing a category releases the hold.
    status->btnHold->setChecked(true);
    push(PUSH_MONITOR, "<?xml version=\"1.0\"?><MONITOR><HGSPERF><COMMAND>ONE</COMMAND></HGSPERF></MONITOR>");
    // Three rows remain although the new document has one. It is kept all the same, and choosing
    // the category below shows it.
    EXPECT_EQ(status->lvStats->count(), 3);
    chooseCategory("Performance");
    EXPECT_FALSE(status->btnHold->isChecked());
    EXPECT_EQ(column(status->lvStats, 0), QStringList{"ONE"});
}

TEST_F(StatusWindow, CounterReset)
{
    push(PUSH_MONITOR, kMonitor);
    shell.takeSent(); // the first category asks for the users
    // The commands are compared exactly, blanks included.
    const struct
    {
        const char* category;
        const char* command;
    } cases[] = {{"Usage", "MONITOR /RESET  /USAGE"},
                 {"Drives", "MONITOR /RESET /DRIVE"},
                 {"Libraries", "MONITOR /RESET /LIBRARY"},
                 {"Performance", "MONITOR /RESET /PERFORMANCE"}};
    for (const auto& c : cases) {
        // The category comes first because it decides both the question's wording and the command.
        chooseCategory(c.category);
        m_boxes.answer(ui::ModalResult::Ok);
        status->btnResetClick();
        EXPECT_EQ(m_boxes.records().back().text, QString("Reset %1 statistics?").arg(c.category));
        EXPECT_EQ(sentTexts(), std::vector<std::string>{c.command});
    }
    m_boxes.answer(ui::ModalResult::Cancel);
    // Performance is still chosen from the last round, so a command would have gone out had the
    // answer been OK.
    status->btnResetClick();
    EXPECT_TRUE(sentTexts().empty());

    // The reset button is there only for SYSTEM.
    main->Privs = Priv::OPERATOR;
    status->show();
    // The window takes over the main form's rights when it is activated, so the change above shows
    // no earlier.
    status->FormActivate();
    EXPECT_TRUE(status->btnReset->isHidden());
}

TEST_F(StatusWindow, CurrentUsers)
{
    chooseCategory("Current Users");
    // The fixture has XMLReplies on, which adds /XML. The older build sends the same command
    // without it.
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"SHOW USER * /FULL /XML"});
    reply("<?xml version=\"1.0\"?><USERS><USERINFO><AID>ADMIN</AID><UID>1</UID><CONSOLE>ENABLED</CONSOLE>"
          "<COMMAND>SHOW DEVICE</COMMAND><PRIVILEGE>(SHOW,OPERATOR)</PRIVILEGE></USERINFO>"
          "<USERINFO><AID>OPER</AID><UID>20</UID><CONSOLE>DISABLED</CONSOLE><PRIVILEGE>CONSOLE</PRIVILEGE>"
          "</USERINFO></USERS>");
    EXPECT_EQ(column(status->lvStats, 0), (QStringList{"ADMIN", "OPER"}));
    // ENABLED reads as Yes and DISABLED as No. OPER has no COMMAND element, so its cell below is
    // empty.
    EXPECT_EQ(column(status->lvStats, 5), (QStringList{"Yes", "No"}));
    EXPECT_EQ(column(status->lvStats, 6), (QStringList{"SHOW DEVICE", ""}));
    EXPECT_FALSE(status->lblAsOf->text().isEmpty());

    expectUsersSortedWithTheirPrivileges();

    // Without SHOW only the account itself is asked for.
    status->Privs = Priv::OPERATOR;
    chooseCategory("Current Users");
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"SHOW USER /FULL /XML"});
}

TEST_F(StatusWindow, FreePool)
{
    // L01D01 is a drive of L01. It must cause no request of its own, so two libraries mean two
    // commands.
    push(PUSH_DEVSTATUS, "<?xml version=\"1.0\"?><DEVSTATUS>" + deviceXml("L01", "UP", "", "") +
                             deviceXml("L02", "UP", "", "") + deviceXml("L01D01", "UP", "", "") + "</DEVSTATUS>");
    chooseCategory("Free Pool");
    // The libraries are asked one after the other: the command for L02 goes out when the answer
    // for L01 has come in.
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"SHOW VOLUME * /FREE_POOL=L01 /XML"});
    reply("<?xml version=\"1.0\"?><VOLUMES><VOLINFO><VOLID>L1A001</VOLID></VOLINFO><VOLINFO><VOLID>L1A002</VOLID>"
          "</VOLINFO><VOLINFO><VOLID>L2B001</VOLID></VOLINFO><VOLINFO><VOLID>L1A003</VOLID></VOLINFO></VOLUMES>");
    EXPECT_EQ(sentTexts(), std::vector<std::string>{"SHOW VOLUME * /FREE_POOL=L02 /XML"});
    // A library without free volumes answers with an error, which counts as an empty pool: it gets
    // a row with 0, and no box opens.
    reply("%QN-E-XTNOFIND, no volumes found");
    EXPECT_TRUE(sentTexts().empty());
    EXPECT_EQ(column(status->lvStats, 0), (QStringList{"L01", "L01", "L01", "L02"}));
    // Volumes are counted in runs of the same first three characters, in the order listed: L1A001
    // and L1A002 make 2, L2B001 makes 1, and L1A003 starts a new run of 1 instead of adding to the
    // first.
    EXPECT_EQ(column(status->lvStats, 1), (QStringList{"2", "1", "1", "0"}));
    EXPECT_TRUE(column(status->lvStats, 2)[0].startsWith("L1A:  "));
    // An empty value means the round through the libraries is finished and no answer is awaited.
    EXPECT_FALSE(status->LibraryWork.has_value());
}

TEST_F(StatusWindow, Chart)
{
    // The index is that of the chart item, 2 for Library Space. The thresholds are set before
    // drawing, and 75% falls between them.
    AdminPrefs.ChartThlds[2] = {70, 90};
    push(PUSH_MONITOR, kMonitor);
    expectLibrarySpaceChart();
    EXPECT_EQ(status->lblTopTitle->text(), "Free, KB:");

    // Mag Disk Space: 0 of 0 draws no slices.
    status->cbxChart->setCurrentIndex(3);
    status->cbxChartChange();
    // A total of zero must not be divided by, so the share is given as 0%.
    EXPECT_EQ(status->lblPct->text(), "0%");
    EXPECT_TRUE(status->pmChart->slices().empty());

    // Every item draws from the document.
    for (int item = 0; item < status->cbxChart->count(); ++item) {
        status->cbxChart->setCurrentIndex(item);
        status->cbxChartChange();
        EXPECT_FALSE(status->lblTotalValue->text().isEmpty()) << item;
    }
    // The loop leaves the last item chosen, so Drive Usage has to be set by hand.
    status->cbxChart->setCurrentIndex(6); // Drive Usage: one of two in use
    status->cbxChartChange();
    EXPECT_EQ(status->lblPct->text(), "50%");

    // The choice is saved, and read back at the first device list; below 5.0 it becomes 5 at most.
    EXPECT_EQ(m_registry.readDword("Software\\Quorvane\\ARKAdmin", "ChartChoice").valueOr(0), 6u);
    main->QNVer.Release = "4.9";
    status->ChartChoicePending = true;
    // The change handler is not called after this, so the saved choice stays 6. The 5 found below
    // therefore comes from the saved value and its limit, not from the box.
    status->cbxChart->setCurrentIndex(0);
    push(PUSH_DEVSTATUS, kDevices);
    EXPECT_FALSE(status->ChartChoicePending);
    EXPECT_EQ(status->cbxChart->currentIndex(), 5);
}

TEST_F(StatusWindow, NothingToPrint)
{
    m_boxes.answer(ui::ModalResult::Ok);
    // The action passed in tells which report is wanted. The message list is still empty, so a box
    // takes the place of the pages.
    status->miPrintClick(status->miPrintMsgs);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].text, "There is nothing to print.");
}

TEST_F(StatusWindow, TheThreeReportsPrintTheirPages)
{
    push(PUSH_DEVSTATUS, kDevices);
    push(PUSH_MONITOR, kMonitor);
    push(PUSH_OPERMSG, "0013 (E) Mount failed, 'C'-CONTINUE REPLY");
    push(PUSH_OPERMSG, "0012 (W) Drive L01D01 needs cleaning");
    // The statistics report prints the list as it stands and takes its title from the category, so
    // one must be chosen before printing.
    chooseCategory("Performance");

    struct Case
    {
        QAction* item;
        const char* file;
        QString title;
        QStringList printed;    //!< texts on the pages
        QStringList notPrinted; //!< texts that must stay off them
    };
    const Case cases[] = {
        {status->miPrintMsgs,
         "status_report_messages",
         "Arkelon ARK1 Operator Messages",
         {"0013 (E) Mount failed, 'C'-CONTINUE REPLY", "---- (W) Drive L01D01 needs cleaning"},
         {}},
        // Three columns of the device list: the media column stays off the page.
        {status->miPrintDev,
         "status_report_devices",
         "Arkelon ARK1 Device Status",
         {"Device", "Status", "Mode", "L01D02", "Down", "RO", "6 Devices"},
         {"TFA:LTO"}},
        {status->miPrintStats,
         "status_report_performance",
         "Arkelon ARK1 Performance Statistics",
         {"Command", "Count", "SHOW", "12,345", "DUMP", "3 Items"},
         {}},
    };
    std::vector<ui::report::Document> shown;
    // The presenter stands in for the preview and copies each document into the local list. It
    // refers to that list, so it is taken out again after the loop, before the list goes out of
    // scope.
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared each time so that the size of 1 counts this report alone.
        shown.clear();
        status->miPrintClick(c.item);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front().title, c.title);
        ASSERT_FALSE(shown.front().pages.empty());
        const QStringList texts = ui::testing::textsOf(shown.front());
        // A wanted text must equal a whole piece of text on the page. An unwanted one is searched
        // for inside the joined texts, so TFA:LTO would be found within a longer media list too.
        for (const QString& text : c.printed)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " in " << texts.join('|').toStdString();
        for (const QString& text : c.notPrinted)
            EXPECT_FALSE(texts.join('|').contains(text)) << text.toStdString();
        EXPECT_TRUE(ui::testing::savePages(shown.front(), c.file));
    }
    ui::report::setPresenter({});
    EXPECT_TRUE(m_boxes.records().empty());
}

} // namespace
