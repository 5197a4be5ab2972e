// The program hgframe and the launcher of programs, run as processes: one frame per installation, and the
// refusal of texts too long for their fields.
#include "shell/ProgramLauncher.h"
#include "shell/SingleInstance.h"

#include "platform/InstallFolder.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

namespace hgframe {
namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "shell-program-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

QString program()
{
    const char* folder = std::getenv("HELMGATE_BIN");
    return QString::fromLocal8Bit(folder ? folder : ".") + "/hgframe";
}

TEST(ProgramLauncher, TextsLongerThanTheirFieldsAreRefused)
{
    application();
    EXPECT_FALSE(startProgramOrDocument("", "", ""));
    auto result = startProgramOrDocument("/bin/" + std::string(124, 'x'), "", "");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().text.find("longer than 128"), std::string::npos);
    EXPECT_FALSE(startProgramOrDocument("/bin/true", std::string(129, 'p'), ""));
    EXPECT_FALSE(startProgramOrDocument("/bin/true", "", "/" + std::string(128, 'd')));
    EXPECT_TRUE(startProgramOrDocument("/bin/true", std::string(128, 'p'), "/"));
}

TEST(Program, ASecondStartShowsTheRunningFrameAndEnds)
{
    application();
    platform::Registry& registry = platform::Registry::machine();
    registry.deleteTree("Software\\Quorvane\\HG");
    registry.writeString("Software\\Quorvane\\HG\\Consoles\\Terminal", "ExePath", "/bin/true");

    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(program(), {});
    ASSERT_TRUE(first.waitForStarted(10000));

    // The first instance answers on its socket once it runs.
    SingleInstance probe(QString::fromStdString(platform::installationFolder().string()));
    QElapsedTimer clock;
    clock.start();
    bool running = false;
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

    first.kill();
    first.waitForFinished(10000);
}

} // namespace
} // namespace hgframe
