// The older build signed on end to end: the simulated storage manager with a model for the older build (the sample
// site with relational-manager release 2.2 and three locks, one on a file that is gone), the console server
// hgserver2 in front of it, and an older instance whose main session goes through the shell's network component
// over the real transport.
#pragma once

#include "admin/browser/Base.h"
#include "admin/frame/Login.h"
#include "admin/legacy/OlderPlugin.h"

#include "../../tests/BrowserSignedOnFixture.h"

#include <QAction>
#include <QMenu>

#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arkadmin::testing {

// The sample site as the older build meets it.
inline const std::vector<std::pair<std::string, std::string>> s_olderModel = {
    {"ARKELON_REL = \"3.3\"", "ARKELON_REL = \"2.2\""},
    {"[lock 40.1]\nFILE = DB1.T.0001.0001\nGROUP = SQLDATA\nACCOUNT_ID = SQLBK\n",
     "[lock 40.1]\nFILE = DB1.T.0001.0001\nGROUP = SQLDATA\nACCOUNT_ID = SQLBK\n\n"
     "[lock 77.1]\nFILE = payroll/2026/jan.dat\nGROUP = USERS\nACCOUNT_ID = OPER\n\n"
     "[lock 91.1]\nGROUP = USERS\nACCOUNT_ID = ADMIN\n"},
};

class OlderEndToEnd : public BrowserSignedOnTest
{
protected:
    //! An older instance that signs on with the account; its browser once the start-up has ended, else null.
    TfrmBase* signOnOlder(const QString& account, const QString& password)
    {
        whenShown<TfrmLogin>(m_pollers.get(), [account, password](TfrmLogin& login) {
            QTest::keyClicks(login.edtName, account);
            QTest::keyClicks(login.edtPW, password);
            login.btnLogin->click();
        });
        m_shell = std::make_unique<NetworkShell>();
        m_shell->host.resize(900, 640);
        m_main =
            legacy::RunOlderPlugin(&m_shell->host, m_shell->pointer, {*m_registry, m_pluginHome.path().toStdString()});
        m_main->resize(900, 640);
        auto browser = [&] { return m_main ? dynamic_cast<TfrmBase*>(m_main->frmBase.data()) : nullptr; };
        // Signed on once the browser's start-up chain of plain lists has ended.
        if (!QTest::qWaitFor(
                [&] { return !m_main || (browser() && !m_main->StartUpPending && !browser()->StartupChain); }, 60000))
            ADD_FAILURE() << "not signed on\n" << serverOutput();
        return browser();
    }

    //! The lines of the storage manager's log that the plug-in's own session sent (its sign-on is OPER's).
    std::vector<std::string> commandsLogged(std::string_view containing) const
    {
        std::vector<std::string> lines;
        std::istringstream log(storageManagerLog());
        for (std::string line; std::getline(log, line);)
            if (line.find(containing) != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    QAction* locksItem() const
    {
        for (QAction* item : m_main->menuItem(MenuCommand::File)->menu()->actions())
            if (item->objectName() == "miLocks")
                return item;
        return nullptr;
    }
};

} // namespace arkadmin::testing
