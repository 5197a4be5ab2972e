// The start-up chain on a fake shell with hand-built replies: the whole road to the end state, and each failure
// with its box and the close of the plug-in. The modal forms of the chain (login, incompatible software,
// terminal list) are driven while their loops run, as a person would.
#include "PluginFixture.h"

#include "shell/testing/WhenShown.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/LeastBrowser.h"
#include "admin/frame/Login.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/SWCompat.h"
#include "admin/frame/StartupSequence.h"
#include "admin/frame/Status.h"
#include "admin/frame/Terminals.h"

#include "ui/Beep.h"
#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Number that a fresh fake shell gives its first connection. Each instance here has a shell of its
// own, so the same number serves them all.
constexpr uint32_t s_netId = 7;

// User information that passes the privilege check. Its empty FSET also shows the change to
// "none".
const std::string s_userInfoAll = "<?xml version=\"1.0\"?><USERS><USERINFO><UID>U7</UID><AID>ADMIN</AID>"
                                  "<GROUP>OPS</GROUP><VSET>V1</VSET><FSET></FSET>"
                                  "<PRIVILEGE>(ALLPRIVILEGE)</PRIVILEGE></USERINFO></USERS>";

struct QNEntry
{
    bool up;
    int32_t ports;
    std::string name;
};

// Builds the server's list under the form id of the request it answers. The client build between
// the level and the count is left as zeros, and the count is the true number of entries.
Bytes qnListReply(uint16_t formId, int32_t level, std::vector<QNEntry> entries)
{
    Bytes record = header(MT_QNLIST, formId);
    appendInt32(record, level);
    record.resize(28, 0);
    appendInt32(record, int32_t(entries.size()));
    for (const QNEntry& entry : entries) {
        appendInt32(record, entry.up ? 1 : 0);
        appendInt32(record, entry.ports);
        std::string name = entry.name;
        // Brings the name to its fixed seven bytes, padded with zeros or cut.
        name.resize(7, '\0');
        record.insert(record.end(), name.begin(), name.end());
    }
    return record;
}

// Fixture that plays the server for the start-up chain. openAndConnect opens an instance,
// listAndLogin takes it through the list and the login, and runTo answers request after request up
// to a given state. A reply must carry the Tag of the form that waits for it: the main form's for
// the chain, the login's or the terminal list's while that form is open.
class StartupChain : public PluginTest
{
protected:
    StartupChain()
    {
        // The preferences are shared by the tests, so each one starts from the same values.
        AdminPrefs.Debug = false;
        AdminPrefs.LoginSeed = false;
        newShell();
    }

    ~StartupChain() override
    {
        m_watch.cancel(); // an action that never ran goes with the test
        // The shells are members of this class and are destroyed before the base class. Deleting
        // the instances here lets them still reach their shells.
        for (auto& instance : m_instances)
            delete instance.data();
        // Emptied so that nothing later touches the deleted forms.
        m_instances.clear();
    }

    //! A shell of its own for the next instance; earlier ones stay for their instances.
    void newShell()
    {
        // Held by pointer: the vector may grow, but each shell stays where its instance expects
        // it.
        m_shells.push_back(std::make_unique<FakeShell>());
        shell = m_shells.back().get();
    }

    void openAndConnect()
    {
        // A main form from an earlier round still uses the current shell, so the next one gets a
        // new shell. This lets runTo be called several times in one test.
        if (main)
            newShell();
        main = open(*shell);
        // Status 3 reports the connection as ready and sets the chain going with the request for
        // the storage-manager list.
        shell->status(s_netId, 3);
    }

    template <typename Form> void whenShown(std::function<void(Form&)> action)
    {
        // Must be called before the step that opens the form, because that step does not return
        // until the form has closed.
        m_watch.whenShown<Form>(std::move(action));
    }

    //! The text of the last command request sent, and its tag is the main form's.
    std::string lastCommand()
    {
        // Takes the whole record and looks at its last message, so the next call sees newer
        // traffic alone.
        const std::vector<SentMessage> sent = shell->takeSent();
        if (sent.empty())
            return "<nothing sent>";
        EXPECT_EQ(sent.back().formId(), uint16_t(main->Tag));
        // Requests that are not command lines come back as their type number, such as "<type 4>"
        // for the port list.
        return sent.back().bytes[0] == MT_COMMAND ? sent.back().text()
                                                  : "<type " + std::to_string(sent.back().bytes[0]) + ">";
    }

    //! Answers the chain's outstanding request with a command reply.
    void answer(std::string_view text) { shell->receive(s_netId, commandReply(uint16_t(main->Tag), text)); }

    //! The login form accepts the account when it shows; the list is then delivered.
    void listAndLogin(std::vector<QNEntry> entries = {{true, 2, "ARK1"}}, int level = 3)
    {
        shell->takeSent();
        // The action is set before the list is delivered, since receive opens the login form and
        // returns when it has closed.
        whenShown<TfrmLogin>([this](TfrmLogin& login) { signOn(login, 0); });
        shell->receive(s_netId, qnListReply(uint16_t(main->Tag), level, std::move(entries)));
    }

    void signOn(TfrmLogin& login, uint8_t result)
    {
        login.edtName->setText("ADMIN");
        login.edtPW->setText("SECRET");
        login.btnLogin->click();
        // The echo goes to the login form's Tag, not the main form's, because the login form sent
        // this sign-on itself.
        shell->receive(s_netId, signonEcho(uint16_t(login.Tag), result));
    }

    //! Walks the good road up to the request of that state.
    void runTo(uint8_t state, std::string_view qnRelease = "RELEASE = \"5.6.1\"")
    {
        openAndConnect();
        listAndLogin();
        // The states in the order the chain passes them, each with a good reply to its request.
        // The numbers are names and not a count: 17 comes first and 13 stands between 6 and 7.
        const std::vector<std::pair<uint8_t, std::string>> road = {
            {17, "<?xml version=\"1.0\"?><SYSTEM><RELEASE>5.6.1</RELEASE></SYSTEM>"},
            {3, std::string(qnRelease)},
            {18, "RETENTION_MODE = \"STRICT\""},
            {19, "OFFSITE: tapes\\NEAR: disk"},
            {4, "ARKELON_REL = \"2.4.1\""},
            {5, "SITE_ID = \"7\""},
            {6, "21-DEC-2026 10:00:00"},
            {13, ""},
            {7, s_userInfoAll},
        };
        for (const auto& [step, reply] : road) {
            // Looked at before the assertion on the step. With release 4.1 the chain goes from 3
            // straight to 4, and runTo(4) returns there although the table's next row is 18.
            if (main->State == state)
                return;
            // A failed ASSERT leaves runTo but not the test that called it.
            ASSERT_EQ(main->State, step);
            // The port list comes as a record of its own kind and not as a command reply.
            if (step == 13)
                shell->receive(s_netId, commListReply(uint16_t(main->Tag), {{"LabelPrinter", 0}, {"tty1", 1}}));
            else
                answer(reply);
        }
        // Reached when the whole table has been answered.
        ASSERT_EQ(main->State, state);
    }

    // True once the plug-in has asked for its own close. The instance still exists then; the host
    // frees it later.
    bool closed() const { return shell->intf->CloseNoAsk; }

    hgtesting::FormWatch m_watch;
    std::vector<std::unique_ptr<FakeShell>> m_shells;
    // Shell of the instance opened last, owned by m_shells.
    FakeShell* shell = nullptr;
    TfrmMain* main = nullptr;
};

TEST_F(StartupChain, GoodRoadEndsWithTheBrowserSelectedAndTheMenusSet)
{
    AdminPrefs.LoginSeed = false;
    openAndConnect();
    EXPECT_EQ(main->panelText(0), "Session Ready");
    EXPECT_TRUE(main->StartUpPending);
    EXPECT_EQ(main->State, 10);
    EXPECT_TRUE(main->tmrMsg->enabled());
    // The chain's timer runs at half the time-out: with 60 seconds it would be 30000 ms. The login
    // form uses the full time.
    EXPECT_EQ(main->tmrMsg->interval(), AdminPrefs.TimeOutSecs * 1000 / 2);
    std::vector<SentMessage> sent = shell->takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 272u);
    EXPECT_EQ(sent[0].bytes[0], MT_QNLIST);
    EXPECT_EQ(sent[0].formId(), uint16_t(main->Tag));

    whenShown<TfrmLogin>([this](TfrmLogin& login) {
        EXPECT_EQ(login.windowTitle(), "Login");
        EXPECT_TRUE(login.btnLogin->isEnabled());
        EXPECT_TRUE(login.edtName->text().isEmpty()); // LoginSeed is off
        login.edtName->setText("ADMIN");
        login.edtPW->setText("SECRET");
        login.btnLogin->click();
        const std::vector<SentMessage> signon = shell->takeSent();
        ASSERT_EQ(signon.size(), 1u);
        // Places in the sign-on record: the account from byte 4, the kind of request at 50, the
        // storage manager's name from 51 up to the end at 59. The strings built below stop at the
        // first zero byte.
        EXPECT_EQ(signon[0].bytes.size(), 59u);
        EXPECT_EQ(signon[0].bytes[50], SO_SIGNON);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&signon[0].bytes[4])), "ADMIN");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&signon[0].bytes[51])), "ARK1");
        EXPECT_EQ(signon[0].formId(), uint16_t(login.Tag));
        // Result 0 accepts the account. The form closes and the chain goes on to its next request
        // before the outer receive returns.
        shell->receive(s_netId, signonEcho(uint16_t(login.Tag), 0));
    });
    // The name in lower case with blanks still matches ARK1, and the port count is taken from this
    // second entry.
    shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{true, 0, "OTHER"}, {true, 2, "ark1  "}}));
    EXPECT_EQ(main->IntfVersion, 3);
    EXPECT_EQ(main->SerialPortCount, 2);
    EXPECT_TRUE(main->LoggedIn);
    EXPECT_EQ(main->Account, "ADMIN");
    EXPECT_EQ(main->Password.reveal(), "SECRET");
    // The hour of the test is not fixed, so the length alone is compared: ten characters of date,
    // two blanks and seven of time.
    EXPECT_EQ(main->LoginTime.size(), std::string("12/21/2026  01:45pm").size());
    EXPECT_TRUE(main->XMLReplies);

    EXPECT_EQ(main->State, 17);
    EXPECT_EQ(lastCommand(), "SHOW SYSTEM RELEASE /XML");
    // The first request finds out whether the server answers in XML. This document passes though
    // it holds no release, and the release is then asked for in plain form.
    answer("<?xml version=\"1.0\"?><SYSTEM/>");
    EXPECT_EQ(lastCommand(), "SHOW SYSTEM RELEASE");
    answer("RELEASE = \"5.6.1\"");
    EXPECT_EQ(main->QNVer.Release, "5.6.1");
    EXPECT_EQ(main->QNVer.Patch, "1");
    EXPECT_EQ(lastCommand(), "SHOW SYSTEM RETENTION_MODE");
    answer("RETENTION_MODE = \"STRICT\"");
    EXPECT_TRUE(main->StrictRetention);
    EXPECT_EQ(lastCommand(), "RUN RPLLIST");
    answer("offsite: tapes\\near: disk");
    EXPECT_EQ(main->RplClasses, (std::vector<std::string>{"<none>", "OFFSITE", "NEAR"}));
    EXPECT_EQ(lastCommand(), "SHOW SYSTEM ARKELON_REL");
    answer("ARKELON_REL = \"2.4.1\"");
    EXPECT_EQ(main->QDVer.Release, "2.4.1");
    EXPECT_EQ(main->QDVer.Minor, "4");
    // The status form exists from the reply about the relational manager on, but stays hidden
    // while the chain runs.
    ASSERT_NE(main->frmStatus, nullptr);
    EXPECT_FALSE(main->frmStatus->isVisible());
    EXPECT_EQ(main->frmStatus->parentWidget(), static_cast<QWidget*>(main->pnlClient));
    EXPECT_EQ(lastCommand(), "SHOW SYSTEM SITE_ID");
    answer("SITE_ID = \"7\"");
    EXPECT_EQ(lastCommand(), "SHOW TIME");
    answer("21-DEC-2026 10:00:00");
    // The server's time starts the general timer, and the second panel now has a text.
    EXPECT_TRUE(main->tmrGeneral->enabled());
    EXPECT_FALSE(main->panelText(1).isEmpty());
    EXPECT_EQ(main->State, 13);
    EXPECT_FALSE(main->tmrMsg->enabled()); // the port list is not timed
    EXPECT_EQ(lastCommand(), "<type 4>");
    // The label printer is found by its name, here in second place; runTo sends it first.
    shell->receive(s_netId, commListReply(uint16_t(main->Tag), {{"tty1", 1}, {"LabelPrinter", 0}}));
    EXPECT_TRUE(AdminPrefs.HasLabelPrn);
    EXPECT_EQ(lastCommand(), "SHOW USER /FULL /XML");
    answer(s_userInfoAll);
    EXPECT_EQ(main->UserID, "U7");
    EXPECT_EQ(main->DefGroup, "OPS");
    // The reply's FSET is empty; the main form keeps it as "none".
    EXPECT_EQ(main->DefFSET, "none");
    EXPECT_EQ(main->Privs, Priv::ALLPRIVILEGE);
    EXPECT_TRUE(main->panelText(0).contains("Account: ADMIN"));
    EXPECT_EQ(lastCommand(), "SET USER /CONSOLE");
    // Account and privileges are known by now, yet the start-up counts as pending until SET USER
    // /CONSOLE has been answered.
    EXPECT_TRUE(main->StartUpPending);

    // The last reply ends the chain: state 12, and the browser and the status form are entered in
    // the shell's window list.
    answer("APICMDEND");
    EXPECT_FALSE(main->StartUpPending);
    EXPECT_EQ(main->State, 12);
    EXPECT_EQ(main->TreeWidth == 0, false);
    ASSERT_NE(main->frmBase, nullptr);
    EXPECT_EQ(main->frmBase->windowTitle(), "Arkelon Resources");
    ASSERT_EQ(shell->intf->WindowList.size(), 2u);
    EXPECT_EQ(shell->intf->WindowList[0], main->frmBase.data());
    EXPECT_EQ(shell->intf->WindowList[1], main->frmStatus.data());
    // Of the two windows the shell is asked to select the browser alone.
    EXPECT_EQ(shell->selected, std::vector<QString>{"Arkelon Resources"});
    sent = shell->takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 13u); // the status request
    EXPECT_TRUE(main->menuItem(MenuCommand::User)->isEnabled());
    EXPECT_TRUE(main->menuItem(MenuCommand::Storage)->isEnabled());
    EXPECT_TRUE(main->menuItem(MenuCommand::System)->isEnabled());
    EXPECT_FALSE(closed());
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(StartupChain, ReleaseBelowRetentionSkipsRetentionAndReplication)
{
    runTo(3);
    shell->takeSent();
    // At 5.5 the chain leaves out retention mode and replication classes, states 18 and 19, and
    // goes from 3 to 4.
    answer("RELEASE = \"5.5\"");
    EXPECT_EQ(main->State, 4);
    EXPECT_EQ(lastCommand(), "SHOW SYSTEM ARKELON_REL");
    // Releases compare as numbers: 10.0 is above both limits.
    runTo(4, "RELEASE = \"10.0\"");
    EXPECT_EQ(main->QNVer.Major, "10");
}

TEST_F(StartupChain, ThreeRejectedLoginsEndThePlugin)
{
    openAndConnect();
    // One answer for each of the three boxes, queued before the form opens because all of this
    // happens inside one call of receive.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
    int attempts = 0;
    whenShown<TfrmLogin>([&](TfrmLogin& login) {
        // A rejected login keeps the same form open, so one action makes all three attempts. The
        // check on visibility ends the loop if the form closes early.
        for (int i = 0; i < 3 && login.isVisible(); ++i) {
            signOn(login, 2);
            ++attempts;
            // After the first and second rejection the fields are cleared and the count goes to 1
            // and 2. The third closes the form, so its fields are not looked at.
            if (i < 2) {
                EXPECT_TRUE(login.edtName->text().isEmpty());
                EXPECT_TRUE(login.edtPW->text().isEmpty());
                EXPECT_EQ(login.failedAttempts(), i + 1);
            }
        }
    });
    shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{true, 0, "ARK1"}}));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(m_boxes.texts(), (std::vector<QString>{
                                   "Your login attempt was unsuccessful. Please try again.",
                                   "Your login attempt was unsuccessful. Please try again.",
                                   "Three failed login attempts is the maximum allowed; the program will now end.",
                               }));
    EXPECT_FALSE(main->LoggedIn);
    EXPECT_TRUE(closed());
    // The chain has not moved on from the state in which it asked for the list.
    EXPECT_EQ(main->State, 10);
}

TEST_F(StartupChain, LoginResultsThatEndOrKeepTheForm)
{
    // Down keeps the form open and forgets the name; an unknown result ends; so does no echo in time.
    openAndConnect();
    // Two of these answers serve the first instance; the third is for the second instance's box
    // further down.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
    whenShown<TfrmLogin>([&](TfrmLogin& login) {
        // Result 5 says that the storage manager is down. The form stays, but the main form's
        // storage-manager name is cleared.
        signOn(login, 5);
        EXPECT_TRUE(login.isVisible());
        EXPECT_TRUE(main->QNName.empty());
        // Puts the name back by hand for the second attempt.
        main->QNName = "ARK1";
        login.btnLogin->click();
        EXPECT_TRUE(login.tmrMsg->enabled());
        EXPECT_EQ(login.tmrMsg->interval(), AdminPrefs.TimeOutSecs * 1000);
        // Calls the timer's handler directly in place of waiting the full time-out. No echo was
        // delivered for this sign-on.
        login.tmrMsgTimer();
    });
    shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{true, 0, "ARK1"}}));
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[0], "Arkelon system \"ARK1\" is down. Please contact your system administrator before "
                                  "trying again.");
    EXPECT_TRUE(m_boxes.texts()[1].startsWith("There was no response from the server for information required"));
    EXPECT_TRUE(closed());

    // Built without newShell and openAndConnect, so that main and shell keep pointing to the first
    // instance.
    FakeShell& other = *m_shells.emplace_back(std::make_unique<FakeShell>());
    TfrmMain* second = open(other);
    other.status(s_netId, 3);
    whenShown<TfrmLogin>([&](TfrmLogin& login) {
        login.edtName->setText("ADMIN");
        login.btnLogin->click();
        // 9 is a result the login does not know. The box names the number and the plug-in ends.
        other.receive(s_netId, signonEcho(uint16_t(login.Tag), 9));
    });
    other.receive(s_netId, qnListReply(uint16_t(second->Tag), 3, {{true, 0, "ARK1"}}));
    EXPECT_EQ(m_boxes.texts().back(), "Unknown Status Code 9 was received in response to login request.");
    EXPECT_TRUE(other.intf->CloseNoAsk);
}

TEST_F(StartupChain, LoginSeedFillsBothFieldsInUpperCase)
{
    main = open(*shell); // the first run makes the preferences
    m_registry.writeString("Software\\Quorvane\\ARKAdmin", StartupSequence::kLoginSeedTextValue, "demo");
    AdminPrefs.LoginSeed = true;
    // The session is reported ready only after the seed is in place, because the login form reads
    // it when it opens.
    shell->status(s_netId, 3);
    // Copied out inside the action, as the form is gone when the checks below run.
    QString name, password;
    whenShown<TfrmLogin>([&](TfrmLogin& login) {
        name = login.edtName->text();
        password = login.edtPW->text();
        login.btnExit->click();
    });
    shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{true, 0, "ARK1"}}));
    EXPECT_EQ(name, "DEMO");
    EXPECT_EQ(password, "DEMO");
    EXPECT_TRUE(closed()); // Exit ends the plug-in
    // The preference would otherwise stay on for later users of the shared preferences.
    AdminPrefs.LoginSeed = false;
}

TEST_F(StartupChain, StorageManagerListFailures)
{
    struct Case
    {
        const char* name;
        int32_t level;
        std::vector<QNEntry> entries;
        std::vector<QString> boxes;
    };
    const QString level = "Can't continue: the Helmgate Server being contacted does not have the correct "
                          "Communications Interface version (1). The server software may need to be upgraded; "
                          "contact your system administrator.";
    const QString none = "Aborting: the HG Server failed to return any Arkelon system names. Check the server "
                         "configuration.";
    const QString unknown = "Aborting: The Arkelon system named in the Registry entry for this console was not "
                            "included in the list of Arkelon systems provided by this HG Server. Please check your "
                            "configuration.";
    const QString down = "Aborting: The Arkelon system you are trying to work with is down at this time. Contact "
                         "your system administrator to determine when it will be available and re-try later.";
    // The checks come in turn: interface level, then the list's names, then the state of the entry
    // found. An empty list gives two boxes, since it fails as a list and ARK1 is then not found in
    // it either.
    const std::vector<Case> cases = {
        {"interface level", 0, {{true, 0, "ARK1"}}, {level}},
        {"empty list", 3, {}, {none, unknown}},
        {"unknown name", 3, {{true, 0, "ARK2"}}, {unknown}},
        {"down without ports", 3, {{false, 0, "ARK1"}}, {down}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the boxes of this row for itself, so that its list of texts starts empty each
        // time.
        ui::testing::ScriptedResponder boxes;
        for (size_t i = 0; i < c.boxes.size(); ++i)
            boxes.answer(ModalResult::Ok);
        FakeShell& local = *m_shells.emplace_back(std::make_unique<FakeShell>());
        TfrmMain* instance = open(local);
        local.status(s_netId, 3);
        local.receive(s_netId, qnListReply(uint16_t(instance->Tag), c.level, c.entries));
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_TRUE(local.intf->CloseNoAsk);
        // In none of these rows does the login form come up, which is why no action is set for it.
        EXPECT_FALSE(instance->LoggedIn);
    }
}

TEST_F(StartupChain, DownStorageManagerOffersItsSerialPorts)
{
    openAndConnect();
    shell->takeSent();
    m_boxes.answer(ModalResult::Ok);
    // The login form once: it sends nothing itself, the chain signs on with what was typed.
    int loginsShown = 0;
    // Unlike on the good road, the click closes the form with no sign-on sent and no echo awaited.
    whenShown<TfrmLogin>([&](TfrmLogin& login) {
        ++loginsShown;
        login.edtName->setText("ADMIN");
        login.edtPW->setText("SECRET");
        login.btnLogin->click();
        EXPECT_TRUE(shell->takeSent().empty());
    });
    // Down, but with 2 serial ports: a question takes the place of the message that would end the
    // plug-in.
    shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{false, 2, "ARK1"}}));
    EXPECT_EQ(loginsShown, 1);
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].kind, ui::MessageKind::Confirmation);
    EXPECT_TRUE(m_boxes.texts()[0].endsWith("Select a terminal window?"));
    // State 15 waits for the echo of the chain's own sign-on.
    EXPECT_EQ(main->State, 15);
    EXPECT_FALSE(main->menuItem(MenuCommand::User)->isEnabled());
    EXPECT_TRUE(main->tmrMsg->enabled());
    std::vector<SentMessage> sent = shell->takeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The sign-on goes out under the main form's Tag with the name and password typed in the form.
    EXPECT_EQ(sent[0].bytes, buildSignonRecord(uint16_t(main->Tag), "ADMIN", "SECRET", SO_SIGNON, "ARK1"));

    QStringList listed;
    whenShown<TfrmTerminals>([&](TfrmTerminals& terminals) {
        // No assertion may return from here: the list's modal loop ends only by the Cancel below.
        const std::vector<SentMessage> request = shell->takeSent();
        EXPECT_EQ(request.size(), 1u);
        EXPECT_TRUE(!request.empty() && request[0].bytes.size() == 298u);
        shell->receive(s_netId,
                       commListReply(uint16_t(terminals.Tag), {{"tty2", 0}, {"LabelPrinter", 0}, {"Chat", 3}}));
        for (int i = 0; i < terminals.lstPorts->count(); ++i)
            listed << terminals.lstPorts->item(i)->text();
        terminals.btnCancel->click();
    });
    // Result 5 would stop an ordinary login; in state 15 it still opens the terminal list. The
    // action must be set before this call, which returns once the list has closed.
    shell->receive(s_netId, signonEcho(uint16_t(main->Tag), 5)); // whatever the echo says
    // The list is sorted by name and shows the users in brackets: Chat was sent last and stands
    // first. The label printer is left out.
    EXPECT_EQ(listed, (QStringList{"Chat  (3)", "tty2  (0)"}));
    EXPECT_TRUE(closed());
}

TEST_F(StartupChain, TheTerminalListLeavesOutPrintersAndPortsWithATerminalWindowOpen)
{
    openAndConnect();
    QWidget open; // a terminal window on tty1, captioned as OpenTermWin captions it
    // The title drops the blanks around the name and gives it a capital, so tty1 must still be
    // recognised by "Tty1 Terminal".
    open.setWindowTitle(terminalWindowTitle(" tty1 "));
    EXPECT_EQ(open.windowTitle(), "Tty1 Terminal");
    shell->intf->WindowList.emplace_back(&open);
    TfrmTerminals terminals(main);
    // The list is given its reply directly and is not run as a dialog, so nothing waits here.
    terminals.ProcessMsg(commListReply(0, {{"Chat", 3}, {"tty1", 1}, {"tty2", 0}, {"LabelPrinter", 0}}));
    QStringList listed;
    for (int i = 0; i < terminals.lstPorts->count(); ++i)
        listed << terminals.lstPorts->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"Chat  (3)", "tty2  (0)"}));
    EXPECT_EQ(terminals.btnOpen->property("HelpContext").toInt(), 266);

    // Open on an empty list does nothing.
    TfrmTerminals empty(main);
    empty.ProcessMsg(commListReply(0, {{"LabelPrinter", 0}}));
    EXPECT_EQ(empty.lstPorts->count(), 0);
    // With no port to choose, no result is set either; a list running as a dialog would therefore
    // stay open.
    empty.btnOpenClick();
    EXPECT_FALSE(empty.chosenPort);
    EXPECT_EQ(empty.modalResult(), ModalResult::None);
    // The window listed is a local of this test and is destroyed before the plug-in instance,
    // which must not find it in the list.
    shell->intf->WindowList.clear();
}

TEST_F(StartupChain, DeclinedSerialPortsEndThePlugin)
{
    openAndConnect();
    m_boxes.answer(ModalResult::Cancel);
    shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{false, 2, "ARK1"}}));
    EXPECT_TRUE(closed());
    // The question was declined before any sign-on, so the chain still stands at the list.
    EXPECT_EQ(main->State, 10);
}

TEST_F(StartupChain, ReplyFailuresEachWithTheirBox)
{
    struct Case
    {
        const char* name;
        uint8_t state;
        std::string qnRelease;
        std::string reply;
        std::string boxStart;
    };
    // The release read in state 3 is judged when the reply in state 4 arrives. Both release rows
    // therefore run to 4 and answer it with 2.4, so that the relational manager cannot be the
    // cause of the box.
    const std::vector<Case> cases = {
        {"no XML", 17, "", "RELEASE = \"5.6\"", "MISMATCHED SOFTWARE VERSIONS:\r\n\r\nThis version"},
        {"storage manager too old", 4, "RELEASE = \"4.1\"", "ARKELON_REL = \"2.4\"",
         "Arkelon/Admin is intended for use with Arkelon release 4.2 or later."},
        {"release withheld", 4, "Insufficient privilege", "ARKELON_REL = \"2.4\"",
         "The account you are attempting to login with does not have sufficient privileges"},
        {"privileges missing", 7, "RELEASE = \"5.6\"",
         "<?xml version=\"1.0\"?><USERS><USERINFO><UID>U1</UID><PRIVILEGE>(SHOW,CONSOLE)</PRIVILEGE></USERINFO>"
         "</USERS>",
         "The account you are attempting to login with is missing one of the following Arkelon privileges"},
        {"user information no document", 7, "RELEASE = \"5.6\"", "garbage", "X106"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ScriptedResponder boxes;
        boxes.answer(ModalResult::Ok);
        // A document that cannot be read leaves no privileges, so the privilege check fails right
        // after it with a second box.
        if (c.boxStart == "X106")
            boxes.answer(ModalResult::Ok); // then the privilege gate
        // runTo opens a new instance on a new shell for each row. An empty release stands for 5.6.
        runTo(c.state, c.qnRelease.empty() ? "RELEASE = \"5.6\"" : c.qnRelease);
        // Removes the request about to be answered, so that the check after the reply sees new
        // traffic alone.
        shell->takeSent();
        answer(c.reply);
        ASSERT_FALSE(boxes.texts().empty());
        EXPECT_TRUE(boxes.texts()[0].startsWith(QString::fromStdString(c.boxStart))) << boxes.texts()[0].toStdString();
        EXPECT_TRUE(closed());
        EXPECT_TRUE(shell->takeSent().empty()); // no further start-up request
        // The state stays at the step that failed.
        EXPECT_EQ(main->State, c.state);
    }
}

TEST_F(StartupChain, OldRelationalManagerChoices)
{
    struct Case
    {
        const char* name;
        const char* choice;
        bool goesOn;
    };
    for (const Case& c :
         {Case{"change", "radChange", false}, Case{"end", "radEnd", false}, Case{"continue", "radContinue", true}}) {
        SCOPED_TRACE(c.name);
        runTo(4);
        // Set before the dialog opens, since one of the choices changes this path.
        shell->intf->ModulePath = "/opt/hg/modules/libarkadmin.so";
        shell->takeSent();
        // The action checks that "change" is chosen at first, then makes the row's choice and
        // leaves the dialog by OK.
        whenShown<TfrmSWCompat>([&](TfrmSWCompat& dialog) {
            EXPECT_TRUE(dialog.radChange->isChecked());
            EXPECT_FALSE(dialog.Image1->pixmap().isNull());
            // A long choice is checked by a click on its text as well.
            if (std::string(c.choice) == "radContinue")
                QTest::mouseClick(dialog.lblContinue, Qt::LeftButton);
            else
                dialog.findChild<QRadioButton*>(c.choice)->setChecked(true);
            EXPECT_TRUE(dialog.findChild<QRadioButton*>(c.choice)->isChecked());
            dialog.btnOK->click();
        });
        const uint64_t beeps = ui::beepCount();
        // Release 2.2 is too old and opens the dialog, while 2.4 passes elsewhere in these tests.
        answer("ARKELON_REL = \"2.2\"");
        EXPECT_EQ(ui::beepCount(), beeps + 2);
        EXPECT_EQ(closed(), !c.goesOn);
        if (c.goesOn) {
            EXPECT_EQ(main->State, 5);
            // Going on means working without a relational manager: its release is left empty and
            // the chain proceeds to state 5.
            EXPECT_TRUE(main->QDVer.Release.empty());
            EXPECT_EQ(shell->intf->ModulePath, "/opt/hg/modules/libarkadmin.so");
        } else {
            EXPECT_EQ(main->State, 4);
            EXPECT_TRUE(shell->takeSent().empty());
            // The choice to change puts the other module's file name into the same folder. Ending
            // the program leaves the path alone.
            EXPECT_EQ(shell->intf->ModulePath, std::string(c.choice) == "radChange" ? "/opt/hg/modules/libreladmin.so"
                                                                                    : "/opt/hg/modules/libarkadmin.so");
        }
    }
}

TEST_F(StartupChain, OldRelationalManagerClosedUnchangedTakesTheFirstChoice)
{
    runTo(4);
    shell->intf->ModulePath = "/opt/hg/modules/libarkadmin.so";
    shell->takeSent();
    whenShown<TfrmSWCompat>([&](TfrmSWCompat& dialog) {
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "incompatible-software").isEmpty());
        // OK without touching a button, so the choice already marked, the change of module, takes
        // effect.
        dialog.btnOK->click();
    });
    answer("ARKELON_REL = \"2.2\"");
    EXPECT_TRUE(closed());
    EXPECT_EQ(shell->intf->ModulePath, "/opt/hg/modules/libreladmin.so");
}

TEST_F(StartupChain, ServerEndingTheSessionDuringAModalCallEndsThePluginOnceTheCallReturns)
{
    // The end comes inside the modal loop (a form's, or a box's as its nested loop would run it); the instance
    // is freed by the host only after the loop has returned and the chain has gone back to the event loop.
    const QString ended = "The HG Server ended the network connection to this workstation. The HG Server may be "
                          "down or your network may be having difficulties. Consult your in-house technical support "
                          "staff.";
    const auto endSession = [this] {
        // Forgets what was sent before the end, so that the later loop over the sent messages sees
        // what followed it.
        shell->takeSent();
        shell->status(s_netId, 10);
        // Runs events while the modal call is still open. If the close were carried out from here,
        // the instance would be gone before the chain had returned.
        ui::testing::runPendingEvents();
    };
    struct Case
    {
        const char* name;
        std::function<void()> run; //!< opens the instance and drives it into the modal call
        size_t boxesBefore;        //!< boxes the road shows before the end's own
    };
    const std::vector<Case> cases = {
        {"login form",
         [&] {
             openAndConnect();
             m_boxes.answer(ModalResult::Ok);
             whenShown<TfrmLogin>([&](TfrmLogin&) { endSession(); });
             shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{true, 0, "ARK1"}}));
         },
         0},
        {"terminal list",
         [&] {
             openAndConnect();
             m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok); // select a terminal window; the end
             whenShown<TfrmLogin>([&](TfrmLogin& login) {
                 login.edtName->setText("ADMIN");
                 login.btnLogin->click();
             });
             shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{false, 2, "ARK1"}}));
             // Set only now, after the login form has closed; the sign-on echo on the next line
             // opens the terminal list.
             whenShown<TfrmTerminals>([&](TfrmTerminals&) { endSession(); });
             shell->receive(s_netId, signonEcho(uint16_t(main->Tag), 5));
         },
         1},
        {"incompatible software dialog",
         [&] {
             runTo(4);
             shell->intf->ModulePath = "/opt/hg/modules/libarkadmin.so";
             m_boxes.answer(ModalResult::Ok);
             whenShown<TfrmSWCompat>([&](TfrmSWCompat&) { endSession(); });
             answer("ARKELON_REL = \"2.2\"");
         },
         0},
        {"message box",
         [&] {
             openAndConnect();
             // The first answer carries an action that runs while the box is up, so the session
             // ends inside the box's call. The second answer is for the box that reports the end.
             m_boxes.answer(ModalResult::Ok, endSession).answer(ModalResult::Ok); // select a terminal window
             shell->receive(s_netId, qnListReply(uint16_t(main->Tag), 3, {{false, 2, "ARK1"}}));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The responder is shared by the rows, so boxes are counted from here: those on the road
        // to the modal call, plus one for the end of the session.
        const size_t boxesBefore = m_boxes.records().size();
        c.run();
        const QPointer<TfrmMain> instance(main);
        ASSERT_TRUE(instance); // not freed while the chain ran
        ASSERT_EQ(m_boxes.records().size(), boxesBefore + c.boxesBefore + 1);
        EXPECT_EQ(m_boxes.texts().back(), ended);
        EXPECT_TRUE(closed());
        EXPECT_EQ(shell->disconnects, std::vector<int32_t>{int32_t(s_netId)});
        // Nothing after the end: no sign-on, no further start-up request, no hand-over to another module.
        for (const SentMessage& sent : shell->takeSent())
            EXPECT_TRUE(sent.bytes[0] == MT_SIGNON && sent.bytes[50] == SO_SIGNOFF) << int(sent.bytes[0]);
        EXPECT_EQ(shell->intf->ModulePath,
                  c.name == std::string("incompatible software dialog") ? "/opt/hg/modules/libarkadmin.so" : "");
        // The status form would be made on the way past state 4, so its absence shows that the
        // chain stopped.
        EXPECT_FALSE(instance->frmStatus);
        // The close has been asked for but not yet carried out; that happens in the event run
        // below.
        EXPECT_EQ(shell->host.closeCount, 0);

        ui::testing::runPendingEvents();
        // Deletions that were put off are sent explicitly, as the event run may leave them
        // waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shell->host.closeCount, 1);
        EXPECT_FALSE(instance); // the host freed it, as the shell's does
        // The pointer refers to a freed form. With main null, openAndConnect makes no new shell,
        // so the next row's shell is made here.
        main = nullptr;
        newShell();
    }
}

TEST_F(StartupChain, ConnectionFailuresAndTimeOuts)
{
    // A refused connection counts as a failed session.
    {
        ui::testing::ScriptedResponder boxes;
        boxes.answer(ModalResult::Ok);
        FakeShell& refused = *m_shells.emplace_back(std::make_unique<FakeShell>());
        // A session number of 0 is the shell's answer to a refused connection. The failure then
        // comes inside open, before any status is reported, which is why the box's answer is
        // queued first.
        refused.nextNetId = 0;
        TfrmMain* instance = open(refused);
        EXPECT_EQ(refused.intf->NetId, 0);
        EXPECT_EQ(instance->panelText(0), "Session failed.");
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_TRUE(boxes.texts()[0].startsWith("The HG Server communications session failed."));
        EXPECT_TRUE(refused.intf->CloseNoAsk);
    }
    // The server ends the session during the chain: signed off and disconnected.
    {
        ui::testing::ScriptedResponder boxes;
        boxes.answer(ModalResult::Ok);
        runTo(3);
        shell->takeSent();
        // Status 10 arrives while the release request is unanswered. Being logged in, the plug-in
        // still sends a sign-off and then gives up the session.
        shell->status(s_netId, 10);
        EXPECT_EQ(main->panelText(0), "Session ended.");
        EXPECT_TRUE(boxes.texts()[0].startsWith("The HG Server ended the network connection"));
        EXPECT_EQ(shell->disconnects, std::vector<int32_t>{int32_t(s_netId)});
        const std::vector<SentMessage> sent = shell->takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].bytes[50], SO_SIGNOFF);
        EXPECT_FALSE(main->LoggedIn);
        EXPECT_TRUE(closed());
    }
    // A start-up reply that never comes.
    {
        ui::testing::ScriptedResponder boxes;
        boxes.answer(ModalResult::Ok);
        FakeShell& slow = *m_shells.emplace_back(std::make_unique<FakeShell>());
        TfrmMain* instance = open(slow);
        slow.status(s_netId, 3);
        // Calls the timer's handler directly while the list request is unanswered, in place of
        // waiting for the time-out.
        instance->tmrMsgFired();
        EXPECT_TRUE(boxes.texts()[0].startsWith("Aborting: The HG Server did not provide critical start-up"));
        EXPECT_TRUE(slow.intf->CloseNoAsk);
    }
}

} // namespace
