// docsetup: the installation disc's menu.
#include "tools/docsetup/AplayPlayer.h"
#include "tools/docsetup/DiscServices.h"
#include "tools/docsetup/TfrmDocs.h"
#include "tools/docsetup/TfrmHG.h"
#include "tools/docsetup/TfrmMain.h"
#include "tools/docsetup/WaveData.h"

#include "platform/InstallFolder.h"
#include "ui/Application.h"

#include <QCoreApplication>

// Decides first whether the menu is to appear at all, then builds the services, the sound player
// and the three windows as locals and runs the event loop, whose status becomes the exit code.
int main(int argc, char** argv)
{
    ui::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Helmgate Setup"));

    const std::string installation = platform::installationFolder().string();
    // argc - 1 leaves out the program's own name, so a start without arguments passes 0.
    if (!docsetup::menuShouldShow(argc - 1, [&] { return docsetup::shellRunning(installation); }))
        return 0;

    const docsetup::DiscServices services =
        docsetup::DiscServices::system(docsetup::discRootOf(QCoreApplication::applicationFilePath().toStdString()));
    docsetup::AplayPlayer player;
    docsetup::setSoundPlayer([&player](std::span<const std::uint8_t> wav) { player.play(wav); });

    // Made in this order; the sub-menus go first when the program ends.
    docsetup::TfrmMain frmMain(services);
    docsetup::TfrmDocs frmDocs(services);
    docsetup::TfrmHG frmHG(services);
    frmMain.setSubMenus(&frmDocs, &frmHG);
    frmMain.show();
    const int status = application.exec();
    // The callback refers to player, a local of this function, so it is taken out before player is
    // destroyed.
    docsetup::setSoundPlayer({});
    return status;
}
