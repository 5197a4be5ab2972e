// The main form's commands with the storage layer's opener installed: its dialogs open from their menu items with
// the main form as owner (the schedule in its browse mode). The least forms without the opener are the frame's.
#include "admin/storage/CommandOpeners.h"
#include "admin/frame/CommandDialogs.h"
#include "admin/storage/ChkPnt.h"
#include "admin/storage/Migrate.h"
#include "admin/storage/NewLog.h"
#include "admin/storage/PrnLabel.h"
#include "admin/storage/RsrvSys.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/SendMsg.h"
#include "admin/storage/ShutDown.h"
#include "shell/testing/WhenShown.h"

#include "../../browser/tests/BrowserFixture.h"

#include <QAction>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

class CommandOpeners : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        main->Privs = Priv::ALLPRIVILEGE;
        main->QNVer.Release = "5.6";
        installCommandDialogs();
    }
    void TearDown() override { setCommandDialogOpener({}); }

    //! Triggers the item; the caption of the dialog of that class it opened (closed again at once).
    template <typename Dialog> QString opened(MenuCommand command, std::function<void(Dialog&)> look = {})
    {
        QString caption;
        watch.whenShown<Dialog>([&](Dialog& dialog) {
            caption = dialog.windowTitle();
            EXPECT_EQ(dialog.frmMain, main);
            EXPECT_EQ(dialog.parentWidget(), main);
            if (look)
                look(dialog);
            dialog.setModalResult(ModalResult::Cancel);
        });
        main->menuItem(command)->setEnabled(true);
        main->menuItem(command)->trigger();
        return caption;
    }

    hgtesting::FormWatch watch;
};

TEST_F(CommandOpeners, TheBuiltDialogsOpenFromTheirItems)
{
    EXPECT_EQ(opened<TfrmChkPnt>(MenuCommand::Checkpoint), "Checkpoint");
    EXPECT_EQ(opened<TfrmNewLog>(MenuCommand::NewLog), "New Log");
    EXPECT_EQ(opened<TfrmRsrvSys>(MenuCommand::ReserveSys), "Reserve System");
    EXPECT_EQ(opened<TfrmShutDown>(MenuCommand::Shutdown), "Shut Down Arkelon");
    EXPECT_EQ(opened<TfrmMigrate>(MenuCommand::Migrate), "Migrate");
    EXPECT_EQ(opened<TfrmSendMsg>(MenuCommand::SendMessage), "Send Message");
    EXPECT_EQ(opened<TfrmPrnLabel>(MenuCommand::PrnLabel), "Print Label");
    bool browsing = false;
    EXPECT_EQ(opened<TfrmSchedule>(MenuCommand::Schedule, [&](TfrmSchedule& dialog) { browsing = dialog.FromMenu; }),
              "Schedule");
    EXPECT_TRUE(browsing);
}

} // namespace
