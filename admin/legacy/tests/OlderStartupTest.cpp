// The older build's start-up chain on a fake shell with hand-built replies: after the login it asks for the
// releases, the time, the port list and the plain user information (no XML check, no retention or replication
// steps), reads the account's privileges from the plain text, and offers the current build for a relational
// manager of release 2.3 or later.
#include "../../frame/tests/PluginFixture.h"

#include "shell/testing/WhenShown.h"

#include "admin/frame/Login.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/SWCompat.h"
#include "admin/frame/StartupReplies.h"
#include "admin/legacy/OlderPlugin.h"

#include "ui/testing/ScriptedResponder.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Each test plays the shell's part in the start-up conversation. openSignedOn brings a new plug-in
// instance through the login, then every reply given through answer moves the chain one step, and
// lastCommand shows what the plug-in asked for in return. Replies carry the Tag of the form that
// is waiting for them, so the login's echo goes to the dialog and the later ones to the main form.
// Boxes and dialogs have to be prepared before the reply that brings them up.
constexpr uint32_t s_netId = 7;

// The plain reply of "SHOW USER /FULL" as the storage manager writes it.
const std::string s_operInfo =
    "UID=0042 AID=OPER GROUP=USERS VSET=PRIMARY1 FSET= PRIVILEGE=(SHOW,CONSOLE,ANYGROUP,OPERATOR) ";

// The fixed part is padded with zeros to 28 bytes whatever the header's length. Three integers
// follow, then the name in a field of 7 bytes: "ARK1" and three zeros.
Bytes qnListReply(uint16_t formId)
{
    Bytes record = header(MT_QNLIST, formId);
    appendInt32(record, 3);
    record.resize(28, 0);
    appendInt32(record, 1);
    appendInt32(record, 1);
    appendInt32(record, 0);
    std::string name = "ARK1";
    name.resize(7, '\0');
    record.insert(record.end(), name.begin(), name.end());
    return record;
}

class OlderStartup : public PluginTest
{
protected:
    // The instances are deleted here because m_instances comes from the base class and would
    // outlive m_shells. The members of this class go as soon as this body ends, and an instance
    // must not be left with a shell that is gone.
    ~OlderStartup() override
    {
        m_watch.cancel(); // an action that never ran goes with the test
        for (auto& instance : m_instances)
            delete instance.data();
        m_instances.clear();
    }

    // Ends with the plug-in signed on and its first command sent. It can be called more than once
    // in a test; each call adds a shell and an instance, and main and shell() then mean the
    // newest.
    void openSignedOn()
    {
        m_shells.push_back(std::make_unique<FakeShell>());
        // The handler below keeps this reference. It stays valid when m_shells grows, because the
        // vector moves only the pointers and not the shells.
        FakeShell& shell = *m_shells.back();
        main = legacy::RunOlderPlugin(&shell.host, shell.pointer, environment());
        m_instances.emplace_back(main);
        main->resize(800, 600);
        shell.status(s_netId, 3);
        // Drops what was sent so far, so that a later lastCommand sees only the chain's own
        // messages.
        shell.takeSent();
        // Registered before the list reply below, since the login comes up in answer to that
        // reply. The echo is sent from inside the handler, while the dialog still exists and its
        // Tag can be read.
        m_watch.whenShown<TfrmLogin>([&shell](TfrmLogin& login) {
            login.edtName->setText("OPER");
            login.edtPW->setText("OPER1");
            login.btnLogin->click();
            shell.receive(s_netId, signonEcho(uint16_t(login.Tag), 0));
        });
        shell.receive(s_netId, qnListReply(uint16_t(main->Tag)));
    }

    FakeShell& shell() { return *m_shells.back(); }

    // Takes everything sent since the last call and looks at the final message only, so a second
    // call without a reply in between gives "<nothing sent>". A message that is no command comes
    // back as its type number, as "<type 4>" does for the port list.
    std::string lastCommand()
    {
        const std::vector<SentMessage> sent = shell().takeSent();
        if (sent.empty())
            return "<nothing sent>";
        return sent.back().bytes[0] == MT_COMMAND ? sent.back().text()
                                                  : "<type " + std::to_string(sent.back().bytes[0]) + ">";
    }

    void answer(std::string_view text) { shell().receive(s_netId, commandReply(uint16_t(main->Tag), text)); }

    //! Answers the chain up to the relational manager's release.
    void runToState4(std::string_view qnRelease = "RELEASE = \"5.6.1\"")
    {
        openSignedOn();
        ASSERT_EQ(main->State, 3);
        EXPECT_EQ(lastCommand(), "SHOW SYSTEM RELEASE");
        answer(qnRelease);
        ASSERT_EQ(main->State, 4);
        EXPECT_EQ(lastCommand(), "SHOW SYSTEM ARKELON_REL");
    }

    bool closed() { return shell().intf->CloseNoAsk; }

    hgtesting::FormWatch m_watch;
    // One shell for each openSignedOn. Earlier ones are kept to the end of the test because their
    // instances still use them.
    std::vector<std::unique_ptr<FakeShell>> m_shells;
    // The newest instance; it is deleted through m_instances, not through this pointer.
    TfrmMain* main = nullptr;
};

// Walks the whole chain with good replies and checks every request in order. A step added to or
// taken from the chain shows up here as a wrong lastCommand.
TEST_F(OlderStartup, TheChainAsksNothingInXMLAndReadsThePlainUserInformation)
{
    runToState4();
    EXPECT_TRUE(main->OlderBuild());
    EXPECT_FALSE(main->XMLReplies);
    answer("ARKELON_REL = \"2.2.7\"");
    // "2.2.7" is kept whole and also split at the dots into text parts, not numbers.
    EXPECT_EQ(main->QDVer.Release, "2.2.7");
    EXPECT_EQ(main->QDVer.Major, "2");
    EXPECT_EQ(main->QDVer.Minor, "2");
    EXPECT_EQ(main->QDVer.Patch, "7");
    EXPECT_EQ(lastCommand(), "SHOW SYSTEM SITE_ID");
    answer("SITE_ID = \"7\"");
    EXPECT_EQ(lastCommand(), "SHOW TIME");
    answer("21-DEC-2026 10:00:00");
    EXPECT_EQ(lastCommand(), "<type 4>");
    shell().receive(s_netId, commListReply(uint16_t(main->Tag), {{"tty1", 1}}));
    EXPECT_EQ(lastCommand(), "SHOW USER /FULL");
    answer(s_operInfo);
    EXPECT_EQ(main->UserID, "0042");
    EXPECT_EQ(main->DefGroup, "USERS");
    EXPECT_EQ(main->DefVSET, "PRIMARY1");
    // The reply has "FSET=" with nothing behind it, and an empty value is read as "none".
    EXPECT_EQ(main->DefFSET, "none");
    EXPECT_EQ(main->Privs, Priv::SHOW | Priv::CONSOLE | Priv::ANYGROUP | Priv::OPERATOR);
    EXPECT_EQ(lastCommand(), "SET USER /CONSOLE");
    answer("APICMDEND");
    EXPECT_FALSE(main->StartUpPending);
    ASSERT_NE(main->frmBase, nullptr);
    EXPECT_FALSE(closed());
    EXPECT_TRUE(m_boxes.texts().empty());
    // "&Locks..." is the File submenu's last item.
    const QList<QAction*> items = main->menuItem(MenuCommand::File)->menu()->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.back()->text(), "&Locks...");
}

TEST_F(OlderStartup, PlainUserInformationTable)
{
    struct Case
    {
        const char* text;
        const char* group;
        uint32_t privs;
    };
    // The rows cover the ends of the privilege list. It stops at the first closing bracket, so
    // CONSOLE in MORE=(CONSOLE) is not counted; without a closing bracket it runs to the end of
    // the text. A group that is empty or absent becomes "none", and so does the FSET, which no row
    // names.
    for (const Case& c : {
             Case{"UID=1 AID=A GROUP=G PRIVILEGE=(ALLPRIVILEGE) ", "G", Priv::ALLPRIVILEGE},
             Case{"UID=1 AID=A GROUP= PRIVILEGE=(SHOW,FILE) \\  MORE=(CONSOLE)", "none", Priv::SHOW | Priv::FILE},
             Case{"UID=1 AID=A PRIVILEGE=NONE ", "none", 0},
             Case{"UID=1 AID=A GROUP=G PRIVILEGE=(SHOW,CONSOLE", "G", Priv::SHOW | Priv::CONSOLE},
             Case{"", "none", 0},
         }) {
        const UserInfo info = parsePlainUserInfo(c.text);
        EXPECT_EQ(info.group, c.group) << c.text;
        EXPECT_EQ(info.privs, c.privs) << c.text;
        EXPECT_EQ(info.fset, "none") << c.text;
    }
}

TEST_F(OlderStartup, AccountWithoutTheConsolePrivilegesIsStopped)
{
    runToState4();
    answer("ARKELON_REL = \"2.2\"");
    answer("SITE_ID = \"7\"");
    answer("21-DEC-2026 10:00:00");
    shell().receive(s_netId, commListReply(uint16_t(main->Tag), {}));
    shell().takeSent();
    // The answer to the box is queued first, because the box opens while the reply below is still
    // being handled.
    m_boxes.answer(ui::ModalResult::Ok);
    answer("UID=0043 AID=CLERK GROUP=USERS VSET=PRIMARY1 FSET=DATA PRIVILEGE=(SHOW,FILE) ");
    EXPECT_TRUE(closed());
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().contains("missing one of the following Arkelon privileges"));
}

// Release 2.3 is the first that brings up the box and 2.2 passes without it, as does an empty
// release. Change closes the plug-in and puts the current build's module into ModulePath; End
// closes it and leaves the path alone. Continue goes on to state 5 but leaves QDVer.Release empty,
// even though the reply said 2.4.1.
TEST_F(OlderStartup, RelationalManagerReleasesAndTheChoicesOfTheBox)
{
    struct Case
    {
        const char* release;
        const char* choice; // null: no box
        bool goesOn;
        const char* modulePath;
        const char* qdRelease;
    };
    const char* const own = "/opt/hg/modules/libreladmin.so";
    for (const Case& c : {
             Case{"ARKELON_REL = \"3.3\"", "radChange", false, "/opt/hg/modules/libarkadmin.so", "3.3"},
             Case{"ARKELON_REL = \"2.3\"", "radEnd", false, own, "2.3"},
             Case{"ARKELON_REL = \"2.4.1\"", "radContinue", true, own, ""},
             Case{"ARKELON_REL = \"2.2\"", nullptr, true, own, "2.2"},
             Case{"ARKELON_REL = \"\"", nullptr, true, own, ""},
         }) {
        SCOPED_TRACE(c.release);
        runToState4();
        // Set after runToState4, which makes a new shell for each row.
        shell().intf->ModulePath = own;
        bool shown = false;
        if (c.choice)
            m_watch.whenShown<TfrmSWCompat>([&](TfrmSWCompat& dialog) {
                shown = true;
                EXPECT_EQ(dialog.windowTitle(), "Incompatible Software ");
                dialog.findChild<QRadioButton*>(c.choice)->setChecked(true);
                dialog.btnOK->click();
            });
        answer(c.release);
        EXPECT_EQ(shown, c.choice != nullptr);
        EXPECT_EQ(closed(), !c.goesOn);
        EXPECT_EQ(shell().intf->ModulePath, c.modulePath);
        // State and release are compared only for the rows in which the chain goes on.
        if (c.goesOn) {
            EXPECT_EQ(main->State, 5);
            EXPECT_EQ(main->QDVer.Release, c.qdRelease);
        }
        // A handler that has not run still refers to this round's variables, so it must go before
        // the next round starts.
        m_watch.cancel();
    }
}

// Release 4.1 is not refused on its own reply: runToState4 still sees the chain reach state 4. The
// box comes only after the relational manager's release is answered, which is why its answer is
// queued between the two.
TEST_F(OlderStartup, TooOldAStorageManagerGetsTheOlderBuildsText)
{
    runToState4("RELEASE = \"4.1\"");
    m_boxes.answer(ui::ModalResult::Ok);
    answer("ARKELON_REL = \"2.2\"");
    EXPECT_TRUE(closed());
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(
        m_boxes.texts().back().startsWith("This software is intended for use with Arkelon release 4.2 or later;"));
}

} // namespace
