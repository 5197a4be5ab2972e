// The program hgframe and the launcher of programs, run as processes: one frame per installation, and the
// refusal of texts too long for their fields.
#include "shell/ProgramLauncher.h"
#include "shell/SingleInstance.h"

#include "platform/InstallFolder.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace hgframe {
namespace {

// Exercises startProgramOrDocument in this process and the program hgframe as real child
// processes. The tests call application() first, because QProcess works with a QCoreApplication;
// its statics are built on the first call and shared by later ones. Shell scripts in a temporary
// folder play the opener, so the exit statuses are chosen by the test. The frame test passes its
// setup to the child through the machine registry, which is therefore filled before the first
// start.
QCoreApplication& application()
{
    // QCoreApplication keeps references to argc and argv, so they are static like the instance.
    static int argc = 1;
    static char name[] = "shell-program-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

QString program()
{
    // Without HELMGATE_BIN the program is looked for in the current folder, as ./hgframe.
    const char* folder = std::getenv("HELMGATE_BIN");
    return QString::fromLocal8Bit(folder ? folder : ".") + "/hgframe";
}

TEST(ProgramLauncher, TextsLongerThanTheirFieldsAreRefused)
{
    application();
    EXPECT_FALSE(startProgramOrDocument("", "", ""));
    // "/bin/" has 5 characters, so with 124 more the path has 129, one over the limit.
    auto result = startProgramOrDocument("/bin/" + std::string(124, 'x'), "", "");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().text.find("longer than 128"), std::string::npos);
    EXPECT_FALSE(startProgramOrDocument("/bin/true", std::string(129, 'p'), ""));
    EXPECT_FALSE(startProgramOrDocument("/bin/true", "", "/" + std::string(128, 'd')));
    // Exactly 128 characters still pass: the limit is inclusive.
    EXPECT_TRUE(startProgramOrDocument("/bin/true", std::string(128, 'p'), "/"));
}

// A document goes to the opener; its exit status says why a document could not be opened.
TEST(ProgramLauncher, ADocumentThatCannotBeOpenedSaysWhy)
{
    application();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string document = folder.filePath("README.md").toStdString();
    std::ofstream(document) << "# Read me\n";
    // The stream is a temporary, closed at the end of its statement, so the script is complete
    // before it is made executable and run.
    const auto opener = [&](int status) {
        const std::string path = folder.filePath(QString("opener-%1").arg(status)).toStdString();
        std::ofstream(path) << "#!/bin/sh\nexit " << status << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    };
    struct Case
    {
        int status;
        std::string reason;
    } cases[] = {
        {0, ""},
        {3, "no program is set up to open files of its type (text/markdown)"},
        {4, "the program set up for files of its type (text/markdown) could not be started"},
        {2, "the file " + document + " does not exist"},
    };
    for (const Case& c : cases) {
        // A fresh owner per case lets findChild() meet just this case's process, which is deleted
        // with its owner.
        QObject owner;
        std::optional<std::string> reason;
        auto started = startProgramOrDocument(
            document, "", folder.path().toStdString(), &owner, [&](const std::string& why) { reason = why; },
            opener(c.status));
        ASSERT_TRUE(started) << started.error().text;
        auto* process = owner.findChild<QProcess*>();
        ASSERT_NE(process, nullptr);
        ASSERT_TRUE(process->waitForFinished(10000)); // its end is reported from here
        EXPECT_EQ(reason.value_or(""), c.reason) << c.status;
    }

    // A missing opener is reported by the returned result, not through the callback, which is why
    // the callback is empty here.
    QObject owner;
    auto missing = startProgramOrDocument(
        document, "", "", &owner, [](const std::string&) {}, folder.filePath("no-such-opener").toStdString());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().text.find("is not installed (package xdg-utils)"), std::string::npos);
}

TEST(Program, ASecondStartShowsTheRunningFrameAndEnds)
{
    application();
    platform::Registry& registry = platform::Registry::machine();
    registry.deleteTree("Software\\Quorvane\\HG");
    registry.writeString("Software\\Quorvane\\HG\\Consoles\\Terminal", "ExePath", "/bin/true");

    // If an ASSERT returns early, QProcess's destructor kills the child, so no frame outlives the
    // test.
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(program(), {});
    ASSERT_TRUE(first.waitForStarted(10000));

    // The first instance answers on its socket once it runs.
    SingleInstance probe(QString::fromStdString(platform::installationFolder().string()));
    QElapsedTimer clock;
    clock.start();
    bool running = false;
    // waitForStarted() says merely that the process exists; its socket comes later, hence the
    // polling every 50 ms for up to 20 seconds.
    while (!running && clock.elapsed() < 20000 && first.state() == QProcess::Running) {
        running = probe.askRunningInstance();
        if (!running)
            QThread::msleep(50);
    }
    ASSERT_TRUE(running);

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(program(), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The frame would run on by itself, so the test has to end it.
    first.kill();
    first.waitForFinished(10000);
}

} // namespace
} // namespace hgframe
