// hgframe: the console shell.
#include "shell/SingleInstance.h"
#include "shell/TfrmMain.h"

#include "ui/Application.h"
#include "ui/DialogService.h"

#include "platform/InstallFolder.h"
#include "platform/Registry.h"

#include <QScreen>

int main(int argc, char** argv)
{
    ui::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Helmgate"));

    hgframe::SingleInstance instance(QString::fromStdString(platform::installationFolder().string()));
    if (instance.askRunningInstance())
        return 0;

    const QScreen* screen = QApplication::primaryScreen();
    if (!screen || screen->size().width() < 800 || screen->size().height() < 600) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Your screen resolution must be at least 800 x 600. "
                                                              "\nPlease reset and rerun Helmgate."));
        return 1;
    }
    instance.listen();

    hgframe::TfrmMain frame(platform::Registry::machine());
    instance.OnShowRequest = [&frame] {
        frame.showMaximized();
        frame.raise();
        frame.activateWindow();
    };
    frame.showMaximized();
    return application.exec();
}
