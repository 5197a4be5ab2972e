/*
 * Decides whether a path is run as a program or handed to an opener, and puts failures into words.
 * A failure to start comes back at once as an Error; one that the opener finds later goes to the
 * callback, worded from its exit status. That later report needs both an owner and a callback.
 * Without them the opener is started detached and its exit status is not read.
 */
#include "shell/ProgramLauncher.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>

namespace hgframe {

namespace {

// The opener's exit statuses (those of xdg-open).
enum OpenerStatus
{
    OpenerSyntax = 1,
    OpenerNoFile = 2,
    OpenerNoMethod = 3,
    OpenerActionFailed = 4,
};

std::string fileType(const std::string& path)
{
    // Gives a MIME name such as text/plain for a .txt file; a file of no known type is named
    // application/octet-stream.
    return QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name().toStdString();
}

// The opener as a child that reports a failure when it ends; one that still runs when its owner goes is left to
// itself (only the opener is stopped, not what it started).
platform::Result<void> openDocument(const std::string& path, const std::string& workingDir, QObject* owner,
                                    OpenFailed failed, const std::string& opener)
{
    auto* process = new QProcess(owner);
    process->setProgram(QString::fromStdString(opener));
    process->setArguments({QString::fromStdString(path)});
    process->setWorkingDirectory(QString::fromStdString(workingDir));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The owner is both the connection's context and the parent of the process, so once it is
    // destroyed the callback can no longer run.
    QObject::connect(process, &QProcess::finished, owner, [process, path, failed](int status, QProcess::ExitStatus) {
        process->deleteLater();
        if (const std::string reason = documentOpenFailure(path, status); !reason.empty())
            failed(reason);
    });
    process->start();
    // This blocks the caller for up to five seconds. QProcess does not emit finished for a process
    // that failed to start, so the object is deleted here and the returned error carries the news.
    if (!process->waitForStarted(5000)) {
        delete process;
        return platform::Error{ENOENT, "the desktop's opener " + opener + " is not installed (package xdg-utils)"};
    }
    return {};
}

} // namespace

std::string documentOpenFailure(const std::string& path, int exitStatus)
{
    switch (exitStatus) {
    case 0:
        return {};
    case OpenerNoFile:
        return "the file " + path + " does not exist";
    case OpenerNoMethod:
        return "no program is set up to open files of its type (" + fileType(path) + ")";
    case OpenerActionFailed:
        return "the program set up for files of its type (" + fileType(path) + ") could not be started";
    case OpenerSyntax:
    default:
        return "the desktop's opener ended with status " + std::to_string(exitStatus);
    }
}

platform::Result<void> startProgramOrDocument(const std::string& path, const std::string& params,
                                              const std::string& workingDir, QObject* owner, OpenFailed failed,
                                              const std::string& opener)
{
    if (path.empty())
        return platform::Error{ENOENT, "no path to start"};
    // The limit counts the bytes of each std::string: 128 pass and 129 are refused. It covers
    // params even for a document, where they are not used afterwards.
    if (path.size() > MaxLaunchText || params.size() > MaxLaunchText || workingDir.size() > MaxLaunchText)
        return platform::Error{ENAMETOOLONG, "the path, parameters or working folder of " + path + " are longer than " +
                                                 std::to_string(MaxLaunchText) + " characters"};
    const QString file = QString::fromStdString(path);
    const QString folder = QString::fromStdString(workingDir);
    const QFileInfo info(file);
    // The isFile() test keeps folders out, since they usually carry the execute permission too;
    // they go to the opener.
    if (info.isFile() && info.isExecutable()) {
        if (!QProcess::startDetached(file, QProcess::splitCommand(QString::fromStdString(params)), folder))
            return platform::Error{ENOEXEC, "could not start " + path};
        return {};
    }
    if (owner && failed)
        return openDocument(path, workingDir, owner, std::move(failed), opener);
    if (!QProcess::startDetached(QString::fromStdString(opener), {file}, folder))
        return platform::Error{ENOENT, "the desktop's opener " + opener + " is not installed (package xdg-utils)"};
    return {};
}

} // namespace hgframe
