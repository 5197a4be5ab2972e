// EOXfer: copies performance-data and activity-log files from a storage manager into a local folder.
#include "filecopy/Arkelon.h"
#include "filecopy/SingleInstance.h"
#include "filecopy/TfrmLogin.h"
#include "filecopy/TfrmMain.h"
#include "filecopy/TfrmOverwrite.h"
#include "filecopy/TfrmStatus.h"

#include "platform/InstallFolder.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/shared/VersionInfo.h"
#include "ui/Application.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    eoxfer::SingleInstance instance(platform::installationFolder());
    if (!instance.owned())
        return 0; // a copy is running already: this one ends without a word

    ui::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arkelon/EO File Copy"));

    hgshared::TrecVersionInfo version;
    hgshared::GetVersionInfo(QCoreApplication::applicationFilePath().toStdString(), version);

    // The session outlives every window; the window goes before the dialogs it uses.
    eoxfer::TArkelon arkelon;
    eoxfer::TfrmOverwrite frmOverwrite;
    eoxfer::TfrmStatus frmStatus;
    eoxfer::TfrmLogin frmLogin;
    const QDate today = QDate::currentDate();
    frmLogin.FormCreate(platform::Registry::machine(), platform::quorvaneIniPath(),
                        QString::fromStdString(version.FileVersion), today.year(), today.month());
    eoxfer::TfrmMain frmMain(arkelon, platform::Registry::machine(), platform::quorvaneIniPath());
    frmMain.setDialogs(&frmLogin, &frmStatus, &frmOverwrite);
    frmMain.show();
    const int status = application.exec();
    if (!frmMain.closedByButton()) {
        // Only Close signs off. Closed any other way the program ends as if it had been stopped: the system closes
        // its link to the storage manager and its lock, and the session component is not asked to sign off on the
        // way out. The copy's temporary file has gone with the window's close already.
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}
