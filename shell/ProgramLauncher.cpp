#include "shell/ProgramLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>

namespace hgframe {

platform::Result<void> startProgramOrDocument(const std::string& path, const std::string& params,
                                              const std::string& workingDir)
{
    if (path.empty())
        return platform::Error{ENOENT, "no path to start"};
    if (path.size() > MaxLaunchText || params.size() > MaxLaunchText || workingDir.size() > MaxLaunchText)
        return platform::Error{ENAMETOOLONG, "the path, parameters or working folder of " + path + " are longer than " +
                                                 std::to_string(MaxLaunchText) + " characters"};
    const QString file = QString::fromStdString(path);
    const QString folder = QString::fromStdString(workingDir);
    const QFileInfo info(file);
    bool started = false;
    if (info.isFile() && info.isExecutable())
        started = QProcess::startDetached(file, QProcess::splitCommand(QString::fromStdString(params)), folder);
    else
        started = QProcess::startDetached(QStringLiteral("xdg-open"), {file}, folder);
    if (!started)
        return platform::Error{ENOEXEC, "could not start " + path};
    return {};
}

} // namespace hgframe
