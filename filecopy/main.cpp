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
    return application.exec();
}
