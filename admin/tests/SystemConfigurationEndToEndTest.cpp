// System Configuration end to end: signed on as ADMIN through hgserver2 to the simulated storage manager's sample
// site, the main form's Configure item opens the dialog on the storage manager's parameters and its general
// description; two changes reach the storage manager one after the other, the last row first, and the dialog
// opened again shows them.
#include "admin/frame/CommandDialogs.h"
#include "admin/frame/CommandStates.h"
#include "admin/frame/GridInsp.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/SysParam.h"

#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

constexpr int s_wait = 60000;

class SystemConfigurationEndToEnd : public BrowserSignedOnTest
{
protected:
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installCommandDialogs();
    }
    void TearDown() override
    {
        BrowserSignedOnTest::TearDown();
        removeCommandDialogs();
    }

    //! Opens the dialog from Configure, waits for its parameters and description, and runs the body on it; a
    //! dialog the body left open is cancelled.
    void configure(std::function<void(TfrmSysParam&)> body)
    {
        bool ran = false;
        whenShown<TfrmSysParam>(m_pollers.get(), [&](TfrmSysParam& dialog) {
            ran = true;
            const QPointer<TfrmSysParam> alive(&dialog);
            EXPECT_TRUE(QTest::qWaitFor([&] { return alive && alive->btnOK->isEnabled(); }, s_wait))
                << storageManagerLog();
            if (alive && alive->btnOK->isEnabled())
                body(*alive);
            if (alive && alive->modalResult() == ModalResult::None)
                alive->setModalResult(ModalResult::Cancel);
        });
        QAction* item = m_main->menuItem(MenuCommand::SysConfig);
        item->setEnabled(true);
        item->trigger();
        EXPECT_TRUE(ran);
    }

    //! Where the storage manager's log holds the line, as it writes a field; npos when it does not.
    size_t received(const std::string& line) const { return storageManagerLog().find("\"" + line + "\""); }
};

TEST_F(SystemConfigurationEndToEnd, ConfigureShowsTheParametersAndTwoChangesReachTheStorageManagerInTurn)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    ASSERT_NE(signOn("admin", "admin1"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, s_wait));

    configure([&](TfrmSysParam& dialog) {
        EXPECT_EQ(dialog.valueOf("ATF"), "2");
        EXPECT_EQ(dialog.valueOf("NET0TYPE"), "TCP");
        EXPECT_EQ(dialog.valueOf("LOG_GROUP"), "SYSLOG");
        EXPECT_FALSE(dialog.mmoDesc->toPlainText().isEmpty());
        EXPECT_NE(dialog.mmoDesc->toPlainText(), "Wait... getting parameter info");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "system-configuration-configure").isEmpty());
        dialog.grdParams->SetCell(1, dialog.rowOf("ATF"), "3");
        dialog.grdParams->SetCell(1, dialog.rowOf("ADMINLOG"), "40");
        const QPointer<TfrmSysParam> alive(&dialog);
        dialog.btnOK->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || alive->modalResult() == ModalResult::Ok; }, s_wait))
            << storageManagerLog();
    });
    EXPECT_TRUE(m_boxes.records().empty()) << m_boxes.texts().front().toStdString();
    const size_t adminLog = received("SET SYSTEM ADMINLOG 40");
    const size_t atf = received("SET SYSTEM ATF 3");
    ASSERT_NE(adminLog, std::string::npos) << storageManagerLog();
    ASSERT_NE(atf, std::string::npos) << storageManagerLog();
    EXPECT_LT(adminLog, atf) << "the last row first";

    configure([&](TfrmSysParam& dialog) {
        EXPECT_EQ(dialog.valueOf("ATF"), "3");
        EXPECT_EQ(dialog.valueOf("ADMINLOG"), "40");
    });
}

} // namespace
