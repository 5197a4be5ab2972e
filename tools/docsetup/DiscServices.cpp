/*
 * Connects the disc menu to the running system and holds the small decisions built on that.
 * system() fills a DiscServices with the machine registry and two local functions, one starting
 * processes and one asking the desktop for its PDF opener. readerPath and startDiscProgram go
 * through those members and test each for being set, so a partly filled DiscServices still works.
 * Paths stay std::string and become QString at the Qt calls.
 */
#include "tools/docsetup/DiscServices.h"

#include "platform/Registry.h"
#include "shell/shared/InstanceName.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>

namespace docsetup {

namespace {

constexpr int ProbeWaitMs = 1000;
constexpr int QueryWaitMs = 5000;

QStringList toQStringList(const std::vector<std::string>& items)
{
    QStringList list;
    for (const std::string& item : items)
        list << QString::fromStdString(item);
    return list;
}

bool startDetached(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingDir)
{
    return QProcess::startDetached(QString::fromStdString(program), toQStringList(arguments),
                                   QString::fromStdString(workingDir));
}

//! The desktop's opener when `xdg-mime` names an application for PDF documents.
std::optional<std::string> queryDesktopPdfReader()
{
    // Both tools are needed: xdg-mime tells whether an application is set up, while xdg-open is
    // the program returned.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (opener.isEmpty() || mime.isEmpty())
        return std::nullopt;
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    // waitForFinished is also false when the tool could not start, so that case, a timeout, a
    // crash and a failure code all mean "no reader".
    if (!query.waitForFinished(QueryWaitMs) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return std::nullopt;
    if (QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty())
        return std::nullopt;
    return opener.toStdString();
}

} // namespace

DiscServices DiscServices::system(const std::string& discRoot)
{
    DiscServices services;
    services.discRoot = discRoot;
    services.registry = &platform::Registry::machine();
    services.start = startDetached;
    services.desktopPdfReader = queryDesktopPdfReader;
    return services;
}

std::string DiscServices::discPath(const std::string& relative) const
{
    return discRoot + "/" + relative;
}

std::optional<std::string> DiscServices::readerPath() const
{
    if (registry) {
        // An entry that exists but is empty counts as absent, and the desktop's reader is asked
        // instead.
        if (auto path = registry->readString(ReaderAppPathKey, ""); path && !path->empty())
            return *path;
    }
    if (desktopPdfReader)
        return desktopPdfReader();
    return std::nullopt;
}

bool DiscServices::startDiscProgram(const std::string& path, const std::vector<std::string>& arguments) const
{
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile() || !file.isExecutable())
        return false;
    if (start)
        start(path, arguments, file.absolutePath().toStdString());
    // True means that the file was there and executable; the result of `start` is not passed on.
    return true;
}

std::string discRootOf(const std::string& programPath)
{
    // "/media/cd/menu" gives "/media/cd". "/menu" gives "/", which the loop strips to "", and
    // discPath("Docs") then yields "/Docs" without a doubled slash.
    std::string folder = std::filesystem::path(programPath).parent_path().string();
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool shellRunning(const std::string& installationFolder)
{
    // The probe only connects: the shell acts on a "show" request alone, so it stays as it is.
    QLocalSocket socket;
    socket.connectToServer(hgshared::frameInstanceName(QString::fromStdString(installationFolder)));
    const bool connected = socket.waitForConnected(ProbeWaitMs);
    socket.abort();
    return connected;
}

bool menuShouldShow(int argumentCount, const std::function<bool()>& shellIsRunning)
{
    // The order of the tests matters: without arguments the probe is never called, so a plain
    // start does not wait for it.
    return argumentCount < 1 || !shellIsRunning();
}

} // namespace docsetup
