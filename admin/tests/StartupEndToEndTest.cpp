// The sign-on and start-up end to end: the simulated storage manager with the sample site, the console server
// hgserver2 in the foreground in front of it, and a plug-in instance whose main session goes through the shell's
// network component and connection router over the real transport. The login form is filled as a person would;
// the chain runs to the browser with the menus of the account. With the storage manager stopped and a serial port
// defined, the plug-in offers the terminal list with the server's port list instead. A table of sites and accounts
// runs the start-up's failures through the same programs, each with its box and the instance freed by its host, and
// the menus each account of the sample site gets.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/LeastBrowser.h"
#include "admin/frame/Login.h"
#include "admin/frame/Main.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/SWCompat.h"
#include "admin/frame/Terminals.h"

#include "platform/Registry.h"
#include "sim/peers/ConsolePeer.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include "SignedOnFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

using namespace arkadmin;
using namespace arkadmin::testing;
using namespace std::chrono_literals;

namespace {

using StartupEndToEnd = SignedOnTest;

TEST_F(StartupEndToEnd, SignsOnAndReachesTheBrowserWithTheAccountsMenus)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    bool loginShown = false;
    whenShown<TfrmLogin>(m_pollers.get(), [&](TfrmLogin& login) {
        loginShown = true;
        QTest::keyClicks(login.edtName, "admin");
        QTest::keyClicks(login.edtPW, "admin1");
        EXPECT_EQ(login.edtName->text(), "ADMIN"); // typed in upper case
        EXPECT_FALSE(ui::testing::saveScreenshot(login, "startup-login").isEmpty());
        login.btnLogin->click();
    });
    TfrmMain* main = openInstance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_main && main->frmBase && !main->StartUpPending; }, 60000))
        << "state " << int(m_main ? main->State : 0) << "\n"
        << serverOutput();
    EXPECT_TRUE(loginShown);
    EXPECT_TRUE(main->LoggedIn);
    EXPECT_EQ(main->Account, "ADMIN");
    EXPECT_FALSE(main->QNVer.Release.empty());
    EXPECT_EQ(main->UserID.empty(), false);
    EXPECT_NE(main->Privs & Priv::ALLPRIVILEGE, 0u);
    EXPECT_EQ(main->State, 12);
    for (MenuCommand menu : {MenuCommand::User, MenuCommand::Edit, MenuCommand::Storage, MenuCommand::System})
        EXPECT_TRUE(main->menuItem(menu)->isEnabled()) << int(menu);
    ASSERT_FALSE(m_shell->intf->WindowList.empty());
    EXPECT_EQ(m_shell->intf->WindowList.front()->windowTitle(), "Arkelon Resources");
    EXPECT_TRUE(main->panelText(0).contains("Account: ADMIN"));
    EXPECT_FALSE(ui::testing::saveScreenshot(*main, "startup-signed-on").isEmpty());
    EXPECT_TRUE(m_boxes.records().empty()) << m_boxes.texts().front().toStdString();
}

TEST_F(StartupEndToEnd, StorageManagerDownOffersItsSerialPort)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Stopped));
    m_boxes.answer(ui::ModalResult::Ok); // select a terminal window
    QStringList listed;
    bool answered = false;
    whenShown<TfrmTerminals>(m_pollers.get(), [&](TfrmTerminals& terminals) {
        answered = QTest::qWaitFor([&] { return terminals.lstPorts->count() > 0; }, 20000);
        for (int i = 0; i < terminals.lstPorts->count(); ++i)
            listed << terminals.lstPorts->item(i)->text();
        terminals.btnCancel->click();
    });
    // The down path signs on once with an account the server knows for the storage manager.
    whenShown<TfrmLogin>(m_pollers.get(), [&](TfrmLogin& login) {
        QTest::keyClicks(login.edtName, "admin");
        QTest::keyClicks(login.edtPW, "admin1");
        login.btnLogin->click();
    });
    TfrmMain* main = openInstance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_shell->intf->CloseNoAsk; }, 60000))
        << "state " << int(m_main ? main->State : 0) << "\n"
        << serverOutput();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].endsWith("Select a terminal window?"));
    EXPECT_TRUE(answered) << serverOutput();
    // The console port is offered beside the chat, although the storage manager never answered.
    EXPECT_EQ(listed, (QStringList{"Chat  (0)", "Console port  (0)"})) << serverOutput();
}

// --- The start-up table: one site or account per row. ---

//! The login form signs on with the account; each rejection's box is waited for before the next attempt.
void signOn(TfrmLogin& login, const QString& account, const QString& password)
{
    QTest::keyClicks(login.edtName, account);
    QTest::keyClicks(login.edtPW, password);
    login.btnLogin->click();
}

struct StartupRow
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> site;
    const char* account;
    const char* password;
    std::vector<QString> boxStarts;  //!< the boxes shown, by their first words
    bool reachesBrowser;             //!< or the plug-in ends
    std::vector<MenuCommand> shown;  //!< items visible once the menus are set
    std::vector<MenuCommand> hidden; //!< items hidden once the menus are set
    bool sessionDefaults = true;     //!< User > Session Defaults enabled
    bool retentionSteps = true;      //!< the replication classes were asked for (release at least 5.6)
};

void PrintTo(const StartupRow& row, std::ostream* out)
{
    *out << row.name;
}

const QString s_rejected = "Your login attempt was unsuccessful. Please try again.";

class StartupTable : public StartupEndToEnd, public ::testing::WithParamInterface<StartupRow>
{
};

TEST_P(StartupTable, EachRowEndsWithItsBoxOrReachesTheBrowserWithItsMenus)
{
    const StartupRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, row.site));
    for (size_t i = 0; i < row.boxStarts.size(); ++i)
        m_boxes.answer(ui::ModalResult::Ok);
    const bool wrongPasswords = row.boxStarts.size() == 3 && row.boxStarts[0] == s_rejected;
    whenShown<TfrmLogin>(m_pollers.get(), [&](TfrmLogin& login) {
        if (!wrongPasswords) {
            signOn(login, row.account, row.password);
            return;
        }
        for (size_t attempt = 0; attempt < 3; ++attempt) {
            signOn(login, row.account, row.password);
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.records().size() > attempt; }, 30000)) << attempt;
        }
    });
    // The relational manager below 2.3: the program is ended from the dialog.
    whenShown<TfrmSWCompat>(m_pollers.get(), [](TfrmSWCompat& dialog) {
        dialog.radEnd->setChecked(true);
        dialog.btnOK->click();
    });
    TfrmMain* main = openInstance();
    if (row.reachesBrowser) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_main && main->frmBase && !main->StartUpPending; }, 60000))
            << "state " << int(m_main ? main->State : 0) << "\n"
            << serverOutput();
        EXPECT_EQ(main->Account, row.account);
        for (MenuCommand item : row.shown)
            EXPECT_TRUE(main->menuItem(item)->isVisible()) << main->menuItem(item)->objectName().toStdString();
        for (MenuCommand item : row.hidden)
            EXPECT_FALSE(main->menuItem(item)->isVisible()) << main->menuItem(item)->objectName().toStdString();
        EXPECT_EQ(main->menuItem(MenuCommand::CurrUser)->isEnabled(), row.sessionDefaults);
        const std::vector<std::string> classes = {"<none>", "GOLD", "SILVER"};
        EXPECT_EQ(main->RplClasses, row.retentionSteps ? classes : std::vector<std::string>());
        EXPECT_FALSE(m_shell->intf->CloseNoAsk);
    } else {
        // The box, the close, and the instance freed by its host once the chain is back in the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_main; }, 60000))
            << "state " << int(m_main ? main->State : 0) << "\n"
            << serverOutput();
        EXPECT_TRUE(m_shell->intf->CloseNoAsk);
        EXPECT_EQ(m_shell->host.closeCount, 1);
        EXPECT_EQ(m_shell->intf->ModulePath, ""); // no hand-over to the older module
    }
    std::vector<QString> starts;
    for (const QString& text : m_boxes.texts()) {
        const auto expected = std::find_if(row.boxStarts.begin(), row.boxStarts.end(),
                                           [&](const QString& start) { return text.startsWith(start); });
        starts.push_back(expected == row.boxStarts.end() ? text : *expected);
    }
    EXPECT_EQ(starts, row.boxStarts);
}

// The menu items that tell the accounts apart (the sample site's relational manager is 3.3, so the items of older
// ones stay hidden for all).
const std::vector<MenuCommand> s_systemItems = {MenuCommand::Directory, MenuCommand::Archive,   MenuCommand::Migrate,
                                                MenuCommand::VolRetire, MenuCommand::SysConfig, MenuCommand::NewLog};

INSTANTIATE_TEST_SUITE_P(
    SampleSite, StartupTable,
    ::testing::Values(
        StartupRow{"ThreeWrongPasswords",
                   {},
                   "ADMIN",
                   "WRONG",
                   {s_rejected, s_rejected, "Three failed login attempts is the maximum allowed"},
                   false},
        StartupRow{
            "NoXML", {{"NO_XML = NO", "NO_XML = YES"}}, "ADMIN", "ADMIN1", {"MISMATCHED SOFTWARE VERSIONS"}, false},
        // Below the retention release: the retention and replication steps are left out, the road goes on.
        StartupRow{"ReleaseBelowRetention",
                   {{"RELEASE = \"5.6\"", "RELEASE = \"5.5\""}},
                   "ADMIN",
                   "ADMIN1",
                   {},
                   true,
                   {},
                   {},
                   true,
                   false},
        StartupRow{"ReleaseBelowRequired",
                   {{"RELEASE = \"5.6\"", "RELEASE = \"4.1\""}},
                   "ADMIN",
                   "ADMIN1",
                   {"Arkelon/Admin is intended for use with Arkelon release 4.2 or later."},
                   false},
        StartupRow{"ReleaseWithheld",
                   {{"RELEASE_PRIVILEGE_ERROR = NO", "RELEASE_PRIVILEGE_ERROR = YES"}},
                   "ADMIN",
                   "ADMIN1",
                   {"The account you are attempting to login with does not have sufficient privileges"},
                   false},
        StartupRow{
            "RelationalBelow23", {{"ARKELON_REL = \"3.3\"", "ARKELON_REL = \"2.2\""}}, "ADMIN", "ADMIN1", {}, false},
        StartupRow{"AccountWithoutConsolePrivileges",
                   {},
                   "CLERK",
                   "CLERK1",
                   {"The account you are attempting to login with is missing one of the following"},
                   false},
        // OPER: operator and schedule commands, the file search (SETGROUP), no SYSTEM items.
        StartupRow{"OperatorMenus",
                   {},
                   "OPER",
                   "OPER1",
                   {},
                   true,
                   {MenuCommand::FileSearch, MenuCommand::VolMove, MenuCommand::VolSearch, MenuCommand::Schedule,
                    MenuCommand::Script},
                   s_systemItems},
        // SQLBK: the console's three privileges and the database ones only.
        StartupRow{"DatabaseBackupMenus",
                   {},
                   "SQLBK",
                   "SQLBK1",
                   {},
                   true,
                   {MenuCommand::VolSearch, MenuCommand::Script},
                   [] {
                       std::vector<MenuCommand> hidden = s_systemItems;
                       hidden.insert(hidden.end(), {MenuCommand::FileSearch, MenuCommand::VolMove,
                                                    MenuCommand::Schedule, MenuCommand::CopyMove});
                       return hidden;
                   }(),
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
