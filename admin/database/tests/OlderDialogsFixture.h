// The database dialogs in the older build (libreladmin.so): the instance opened as the older module opens it,
// signed on with an older relational release, and the current database made as a connect leaves it.
#pragma once

#include "DatabaseDialogFixture.h"

namespace arkadmin::testing {

class OlderDatabaseDialogs : public DatabaseDialogs
{
protected:
    //! The instance opened as the older module's RunDLL opens it.
    void SetUp() override
    {
        PluginEnvironment older = environment();
        older.configuration = Configuration::Older;
        main = RunPlugin(&shell.host, shell.pointer, older);
        m_instances.emplace_back(main);
        main->resize(800, 600);
        netId = uint32_t(shell.intf->NetId);
        shell.takeSent();
    }

    //! Connected with an older relational release; the catalogue's SYSQNSPACE answers the older tablespace list.
    void olderConnected(const std::string& fixture = sampleCatalogueText())
    {
        connected("2.2", Priv::ALLPRIVILEGE, fixture);
        ASSERT_TRUE(main->OlderBuild());
        currentDatabase();
    }

    //! The older browser's database lists come with their own readers, so the tree holds no connected database
    //! here: the current database is made as a connect leaves it (connection 5).
    void currentDatabase()
    {
        ui::TTreeNode* database = browser->tvQNObjects->addChild(browser->tnRoot, "ARKDB1");
        auto info = std::make_unique<TDBInfo>(main, browser);
        info->ConnId = 5;
        database->setData(std::move(info));
        browser->tnCurrDB = database;
    }
};

} // namespace arkadmin::testing
