// hgframe: the console shell.
#include "shell/DemoTour.h"
#include "shell/ScreenshotRecorder.h"
#include "shell/SingleInstance.h"
#include "shell/TfrmMain.h"

#include "ui/Application.h"
#include "ui/DialogService.h"

#include "platform/InstallFolder.h"
#include "platform/Registry.h"

#include <QScreen>

#include <memory>

// Runs the checks that can end the program before any window exists: first the question to a
// running instance (status 0), then the screen size (status 1). Only then are the frame and the
// optional tour built and the event loop entered, whose result is the exit status.
int main(int argc, char** argv)
{
    ui::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Helmgate"));

    hgframe::SingleInstance instance(QString::fromStdString(platform::installationFolder().string()));
    if (instance.askRunningInstance())
        return 0;

    const QScreen* screen = QApplication::primaryScreen();
    // The null test must come first, since the size is read through the pointer.
    if (!screen || screen->size().width() < 800 || screen->size().height() < 600) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Your screen resolution must be at least 800 x 600. "
                                                              "\nPlease reset and rerun Helmgate."));
        return 1;
    }
    // Listening starts after the screen check, so a start that is refused does not answer for the
    // shell.
    instance.listen();

    hgframe::TfrmMain frame(platform::Registry::machine());
    // The handler holds the frame by reference and may run only while the frame exists.
    instance.OnShowRequest = [&frame] {
        frame.showMaximized();
        frame.raise();
        frame.activateWindow();
    };
    // Pictures of the windows, and a guided run for the unattended demo (see DemoTour.h).
    const std::unique_ptr<hgframe::ScreenshotRecorder> recorder = hgframe::ScreenshotRecorder::fromEnvironment();
    // Without a window manager (a virtual display) nothing maximises the window: it takes the screen itself.
    frame.setGeometry(screen->availableGeometry());
    frame.showMaximized();
    // An unset or empty variable starts no tour. "exit" selects the ending Exit, other text
    // selects Stay. The tour borrows the recorder, which main keeps until the event loop has
    // ended.
    if (const QString tour = qEnvironmentVariable("HELMGATE_DEMO_TOUR"); !tour.isEmpty())
        (new hgframe::DemoTour(frame, recorder.get(),
                               tour == QStringLiteral("exit") ? hgframe::DemoTour::AtEnd::Exit
                                                              : hgframe::DemoTour::AtEnd::Stay))
            ->start();
    return application.exec();
}
