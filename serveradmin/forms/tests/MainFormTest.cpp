// The main form on the fake shell: the entry's failures, the connection statuses before and after the first
// reply, the level test, the start-up, the sign-on when the server refuses, page changes and the requests.
#include "PluginFixture.h"

#include "serveradmin/forms/Signon.h"

#include "ui/ExceptionRoute.h"
#include "ui/Timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <QTreeWidget>
#include <stdexcept>

using namespace hgadmin;
using namespace hgadmin::testing;

namespace {

// Runs the main form through its life on a fake shell: entry, connection, first request, first
// reply, sign-on and closing. Events come in as shell statuses or received records, and the
// results are read from the sent records, the message boxes and the host's close count. Most of
// the behaviour depends on whether the first configuration reply has arrived, so the order of
// status 3, the start and the reply matters in every test that goes that far. Closing and showing
// forms is posted work, which is why deliverPosted() comes before such checks. Tests with a table
// of cases give each case a shell of its own.
class MainForm : public PluginTest
{
protected:
    //! An instance of its own on the shell, connected and started: its first request is sent.
    TfrmMain* startedOn(FakeShell& own)
    {
        // The name selects the registry entry that holds the server's address, so it has to be set
        // before the plugin is run.
        own.intf->SystemName = "SRV1";
        TfrmMain* form = RunPlugin(&own.host, own.pointer, m_registry);
        // Status 3 reports the connection as established. The start waits for it, and the click
        // then starts at once without waiting for the timer.
        own.status(s_netId, 3);
        form->SplashGraphicClick();
        return form;
    }
};

// Each failure must show one box, then close the instance with CloseNoAsk set, so that the shell
// does not ask the user, and with nothing sent.
TEST_F(MainForm, EntryFailuresCloseWithoutAsking)
{
    const struct
    {
        const char* name;
        std::string systemName;
        std::string address;
        // -0x10000 is a mark of this table for a connect call that returns 0. A plain 0 here
        // leaves the fake's normal behaviour in place.
        int32_t connectResult;
        const char* box;
    } cases[] = {
        {"no system name", "", "arkhost,8020", 0, "This HGAdmin shortcut is not properly configured."},
        {"no server address", "SRV2", "", 0,
         "\"ServerAddress\" value in the \"\\Software\\Quorvane\\HG\\Systems\\SRV2\""},
        {"connect refused", "SRV1", "arkhost,8020", -3, "Aborting: Incorrect IP address or port"},
        {"connect 0", "SRV1", "arkhost,8020", -0x10000, "Aborting: Incorrect IP address or port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShell own;
        own.intf->SystemName = c.systemName;
        own.connectResult = c.connectResult == -0x10000 ? 0 : c.connectResult;
        if (c.connectResult == -0x10000)
            own.intf->NetConnect = [](QWidget*, const std::string&) { return 0; };
        // A responder for each case, so that its list holds only the boxes of this case.
        ui::testing::ScriptedResponder boxes;
        boxes.answer(ModalResult::Ok);
        // A QPointer, because the form may be gone after the posted close; deleting a null pointer
        // at the end of the case does nothing.
        QPointer<TfrmMain> form = RunPlugin(&own.host, own.pointer, m_registry);
        deliverPosted();
        ASSERT_EQ(boxes.records().size(), 1u);
        EXPECT_TRUE(boxes.records()[0].text.contains(QString::fromUtf8(c.box)))
            << boxes.records()[0].text.toStdString();
        EXPECT_TRUE(own.intf->CloseNoAsk);
        EXPECT_EQ(own.host.closeCount, 1);
        EXPECT_TRUE(own.sent.empty());
        // The form uses the shell, so it has to go before the shell ends with this pass of the
        // loop.
        delete form.data();
    }
}

// The same status can mean different things: -5 before the first reply says that the server could
// not be reached and closes the instance, while -5 afterwards only reports the lost connection and
// leaves the form open.
TEST_F(MainForm, StatusesBeforeAndAfterTheFirstReply)
{
    const struct
    {
        const char* name;
        bool afterFirstReply;
        std::function<void(FakeShell&)> event;
        const char* box;
        bool closes;
    } cases[] = {
        {"-5 before", false, [](FakeShell& s) { s.status(s_netId, -5); },
         "Aborting: Incorrect IP address or port, or HG Server is not active.", true},
        {"-5 after", true, [](FakeShell& s) { s.status(s_netId, -5); }, "The HG Server has terminated this connection.",
         false},
        {"10 before", false, [](FakeShell& s) { s.status(s_netId, 10); },
         "The HG server has terminated the connection.", false},
        {"17003 before", false,
         [](FakeShell& s) {
             s.receive(s_netId, statusRecord(SC_UNKNOWN_TYPE, "Unknown message type received at Server"));
         },
         "Unknown message type received at Server", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShell own;
        ui::testing::ScriptedResponder boxes;
        QPointer<TfrmMain> form = startedOn(own);
        // The reply ends the wait for the first one and so moves the form to the other side of the
        // distinction tested here.
        if (c.afterFirstReply)
            own.receive(s_netId, configReply(oneQNConfig()));
        boxes.answer(ModalResult::Ok);
        c.event(own);
        deliverPosted();
        ASSERT_FALSE(boxes.records().empty());
        EXPECT_EQ(boxes.records().back().text, QString::fromUtf8(c.box));
        EXPECT_EQ(own.host.closeCount, c.closes ? 1 : 0);
        // Both signs of closing must agree. A close without CloseNoAsk, or the mark without a
        // close, fails one of these two checks.
        EXPECT_EQ(own.intf->CloseNoAsk, c.closes);
        // The wait for the reply must not leave a busy cursor behind, whichever way it ends.
        EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default);
        delete form.data();
    }
}

// Level 2 is the lowest accepted. The level byte is taken as signed, so 128 becomes -128 and is
// refused like 0 and 1. The controls checked here are shown at level 2 only and hidden from 3
// upwards.
TEST_F(MainForm, LevelOfTheFirstReply)
{
    const struct
    {
        uint8_t level;
        bool refused;
        bool hidden;
    } cases[] = {{0, true, false},  {1, true, false},  {2, false, false},  {3, false, true},
                 {20, false, true}, {21, false, true}, {128, true, false}, {22, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        FakeShell own;
        ui::testing::ScriptedResponder boxes;
        QPointer<TfrmMain> form = startedOn(own);
        // An answer is queued only where a box is expected; an accepted level shows none.
        if (c.refused)
            boxes.answer(ModalResult::Ok);
        own.receive(s_netId, configReply(oneQNConfig(), c.level));
        deliverPosted();
        EXPECT_EQ(own.host.closeCount, c.refused ? 1 : 0);
        if (c.refused) {
            ASSERT_EQ(boxes.records().size(), 1u);
            EXPECT_TRUE(boxes.records()[0].text.startsWith("You have connected to an older HGServer"));
        } else {
            ASSERT_TRUE(form->frmConfig);
            // The controls are on the Diagnostics page, so that page is chosen and the form shown
            // before they are looked at.
            form->frmConfig->showPage("Diagnostics");
            form->show();
            EXPECT_EQ(form->frmConfig->cbHideServer->isHidden(), c.hidden);
            EXPECT_EQ(form->frmConfig->ebCloseLogAfter->isHidden(), c.hidden);
            EXPECT_EQ(form->frmConfig->ebLogEditor->isHidden(), c.hidden);
            EXPECT_FALSE(form->AwaitingFirstReply);
            EXPECT_EQ(form->ServerLevel, int8_t(c.level));
        }
        delete form.data();
    }
}

TEST_F(MainForm, StartUpSendsTheFirstRequestOnceAndEarlyRecordsAreNoFirstReply)
{
    // An address without a port is passed on to the connect call as it stands, and the status
    // panel then names no host after its text.
    m_registry.writeString("Software\\Quorvane\\HG\\Systems\\SRV1", "ServerAddress", "arkhost");
    open();
    EXPECT_EQ(shell.connects.size(), 1u);
    EXPECT_EQ(shell.connects[0].second, "arkhost");
    // The timer fires before the connection stands: the start waits for it.
    main->Timer1Timer();
    EXPECT_TRUE(shell.sent.empty());
    shell.status(s_netId, 3);
    EXPECT_EQ(main->panelText(0), "Connected to HG Server:  ");
    ASSERT_TRUE(main->frmConfig);
    // The configuration form is created by the start and entered in the shell's window list,
    // before any reply has come.
    EXPECT_EQ(shell.intf->WindowList.size(), 1u);
    EXPECT_EQ(sentRecords(), (std::vector<Bytes>{configRequest()}));
    EXPECT_EQ(shell.selected, (std::vector<QString>{"HG Server Configuration"}));
    // The timer has done its work and must not start the form again.
    EXPECT_FALSE(main->Timer1->enabled());
    main->SplashGraphicClick(); // a second start sends nothing: the first reply is awaited already
    EXPECT_EQ(sentRecords().size(), 1u);

    // A statistics record before the configuration is handled and is no first reply.
    Bytes stats(1156, 0);
    stats[0] = MT_ADMSTATS;
    stats[1] = 22;
    // The client count is the 16-bit number at offset 6; the form must show it as 4 even while it
    // waits for the configuration.
    writeInt16(stats, 6, 4);
    shell.receive(s_netId, stats);
    EXPECT_TRUE(main->AwaitingFirstReply);
    EXPECT_EQ(main->ClientCount, 4);
    EXPECT_TRUE(main->panelText(2).startsWith("Refreshed:  "));
}

TEST_F(MainForm, SplashClickStartsAtOnceAndEnablesTheCommands)
{
    open();
    shell.status(s_netId, 3);
    // The connection alone sends nothing; the request goes out with the click.
    EXPECT_TRUE(shell.sent.empty());
    EXPECT_EQ(main->panelText(0), "Connected to HG Server:  arkhost");
    main->SplashGraphicClick();
    EXPECT_TRUE(main->SplashGraphic->isHidden());
    EXPECT_EQ(sentRecords(), (std::vector<Bytes>{configRequest()}));
    EXPECT_TRUE(main->btnHGServer->isEnabled());
    const auto& states = shell.menuStates;
    // At least one entry must exist before back() may be called, hence the ASSERT.
    ASSERT_GE(states.size(), 4u);
    EXPECT_TRUE(states.back().value);
}

// Leaving a page with unsaved edits asks first. The three answers are tried in turn on one form,
// so each part begins with the state the previous one left.
TEST_F(MainForm, PageChangeWithPendingChanges)
{
    loaded();
    EXPECT_EQ(config().currentPageName(), "HGServer");
    const auto edit = [&] {
        config().ebLabelFont->setText("Helvetica");
        EXPECT_TRUE(main->ChangesPending);
    };
    // Cancel keeps the page and the edit.
    edit();
    m_boxes.answer(ModalResult::Cancel);
    main->btnSerialPorts->click();
    EXPECT_EQ(config().currentPageName(), "HGServer");
    // The click had moved the mark to the Serial Ports button. It has to go back, or the buttons
    // would show another page than the one displayed.
    EXPECT_TRUE(main->btnHGServer->isChecked());
    EXPECT_EQ(config().ebLabelFont->text(), "Helvetica");
    EXPECT_EQ(m_boxes.records().back().caption, "Commit changes");
    // No: Undo, then the page changes.
    m_boxes.answer(ModalResult::No);
    main->btnSerialPorts->click();
    EXPECT_EQ(config().currentPageName(), "SerialPorts");
    EXPECT_EQ(config().ebLabelFont->text(), "Arial");
    EXPECT_FALSE(main->ChangesPending);
    // Yes: Apply (its question answered OK), then the page changes; the menu item goes through the button.
    edit();
    // Yes to the page question runs Apply, which asks its own question and takes the second
    // answer.
    m_boxes.answer(ModalResult::Yes).answer(ModalResult::Ok);
    main->miDiagnostics->trigger();
    EXPECT_EQ(config().currentPageName(), "Diagnostics");
    EXPECT_TRUE(main->btnDiagnostics->isChecked());
    // The Undo's load asked for the call-home settings; then the update went out.
    const std::vector<Bytes> sent = sentRecords();
    // Cancel sent nothing, so these two records come from the No and the Yes part.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], callHomeReadRequest());
    EXPECT_EQ(sent[1][0], MT_ADMUPDATE);
    EXPECT_EQ(readText(sent[1], kLabelFont), "Helvetica");
}

// An exception from a handler ends the instance: one box with the reason, then a close without
// asking.
TEST_F(MainForm, AFailingHandlerEndsTheInstanceWithItsBox)
{
    loaded();
    m_boxes.answer(ModalResult::Ok);
    // Hands over the exception as if the Apply button's handler had thrown it, so no handler has
    // to be made to fail.
    ui::handleException(config().btnApply, std::make_exception_ptr(std::runtime_error("handler failed")));
    deliverPosted();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.startsWith("Fatal Error: "));
    EXPECT_TRUE(m_boxes.records()[0].text.contains("handler failed"));
    EXPECT_EQ(shell.host.closeCount, 1);
    EXPECT_TRUE(shell.intf->CloseNoAsk);
}

//! The server refuses: the list is asked for, the form shown and driven.
class SignOn : public PluginTest
{
protected:
    // Builds a storage manager list: 32 bytes of header with the number of names at offset 28,
    // then 15 bytes for each name, which starts at offset 8 of its entry. That leaves 7 bytes, so
    // names must be no longer; a shorter one is ended by the zeros. Three names give 32 + 45 = 77
    // bytes. Empty names are counted too.
    Bytes listReply(std::vector<std::string> names)
    {
        Bytes record(32, 0);
        record[0] = MT_QNLIST;
        writeInt32(record, 4, 22);
        writeInt32(record, 28, int32_t(names.size()));
        for (const std::string& name : names) {
            Bytes entry(15, 0);
            std::copy(name.begin(), name.end(), entry.begin() + 8);
            record.insert(record.end(), entry.begin(), entry.end());
        }
        return record;
    }

    void refuse()
    {
        openAndStart();
        // Drops the configuration request of the start, so that only what the refusal causes
        // remains.
        shell.takeSent();
        shell.receive(s_netId, statusRecord(SC_NOT_AUTHORISED, "Not an administration session."));
    }
};

TEST_F(SignOn, AcceptedSignOnAsksForTheConfigurationAgain)
{
    refuse();
    EXPECT_EQ(sentRecords(), (std::vector<Bytes>{qnListRequest()}));
    // A second refusal while the sign-on is under way asks nothing more.
    shell.receive(s_netId, statusRecord(SC_NOT_AUTHORISED, "Not an administration session."));
    EXPECT_TRUE(shell.sent.empty());

    std::vector<QString> offered;
    QString serverText;
    // Watches the form's lifetime: it must have been deleted by the time the posted work is done.
    QPointer<TfrmSignon> shown;
    // Has to be set up before the list arrives, since the form is shown and driven inside
    // deliverPosted().
    watch.whenShown<TfrmSignon>([&](TfrmSignon& form) {
        shown = &form;
        serverText = form.lblServerText->text();
        for (int i = 0; i < form.cbQNName->count(); ++i)
            offered.push_back(form.cbQNName->itemText(i));
        // Index 1 is QN2, because the empty name between the two is not offered.
        form.cbQNName->setCurrentIndex(1);
        form.edtAccount->setText("ADMIN");
        form.edtPassword->setText("s3cret");
        form.btnOK->click();
    });
    shell.receive(s_netId, listReply({"QN1", "", "QN2"}));
    deliverPosted();
    EXPECT_EQ(offered, (std::vector<QString>{"QN1", "QN2"}));
    EXPECT_EQ(serverText, "Not an administration session.");
    EXPECT_FALSE(shown);
    const std::vector<Bytes> sent = sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], signonRequest("ADMIN", "s3cret", "QN2"));
    EXPECT_EQ(sent[0][50], 1); // never Op 0, which would end the session

    // The request itself, with the result put at offset 50, is the server's answer.
    Bytes reply = sent[0];
    reply[50] = SIGNON_OK;
    shell.receive(s_netId, reply);
    // An accepted sign-on repeats the request that was refused, and its reply is then handled as
    // the first one.
    EXPECT_EQ(sentRecords(), (std::vector<Bytes>{configRequest()}));
    // The panel dates administration records only.
    EXPECT_EQ(main->panelText(2), "");
    shell.receive(s_netId, configReply(oneQNConfig()));
    EXPECT_FALSE(main->AwaitingFirstReply);
    EXPECT_EQ(config().QNListView->topLevelItemCount(), 1);
}

// A rejected password gives a second chance; only Cancel ends the instance.
TEST_F(SignOn, RefusedSignOnShowsTheFormAgainAndCancelEnds)
{
    refuse();
    // Removes the list request, so that the sign-on is the first record read below.
    shell.takeSent();
    watch.whenShown<TfrmSignon>([&](TfrmSignon& form) {
        form.edtAccount->setText("ADMIN");
        form.edtPassword->setText("wrong");
        form.btnOK->click();
    });
    shell.receive(s_netId, listReply({"QN1"}));
    deliverPosted();
    Bytes reply = sentRecords().at(0);
    reply[50] = SIGNON_REJECTED;
    // The second form appears after this box is closed, so its handling is set up while the box is
    // being answered. The password must be empty again in it.
    m_boxes.answer(ModalResult::Ok, [&] {
        watch.whenShown<TfrmSignon>([&](TfrmSignon& form) {
            EXPECT_TRUE(form.edtPassword->text().isEmpty());
            form.btnCancel->click();
        });
    });
    // For the closing message after Cancel, which mentions AdminHosts.
    m_boxes.answer(ModalResult::Ok);
    shell.receive(s_netId, reply);
    deliverPosted();
    // A second round for work that was posted while the first was being handled.
    deliverPosted();
    ASSERT_EQ(m_boxes.records().size(), 2u);
    EXPECT_EQ(m_boxes.records()[0].text, "The HG Server refused the sign-on.");
    EXPECT_TRUE(m_boxes.records()[1].text.contains("AdminHosts"));
    EXPECT_EQ(shell.host.closeCount, 1);
    EXPECT_TRUE(shell.sent.empty());
}

// With empty names only there is nothing to choose, so the form is not shown and the instance ends
// with the same hint as after Cancel.
TEST_F(SignOn, NoStorageManagerToSignOnToEnds)
{
    refuse();
    m_boxes.answer(ModalResult::Ok);
    shell.receive(s_netId, listReply({"", ""}));
    deliverPosted();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.records()[0].text.contains("AdminHosts"));
    EXPECT_EQ(shell.host.closeCount, 1);
}

// The connection fails while the sign-on form is open. The instance must close once, after the
// form has ended, and must not send a sign-on over the lost connection.
TEST_F(SignOn, ConnectionLostWhileTheFormIsShownEndsAfterIt)
{
    refuse();
    m_boxes.answer(ModalResult::Ok);
    watch.whenShown<TfrmSignon>([&](TfrmSignon&) { shell.status(s_netId, -5); });
    shell.receive(s_netId, listReply({"QN1"}));
    deliverPosted();
    deliverPosted();
    EXPECT_EQ(shell.host.closeCount, 1);
    // The empty list is tested first, because back() needs at least one record.
    EXPECT_TRUE(shell.sent.empty() || shell.sent.back().bytes[0] != MT_SIGNON);
}

} // namespace
