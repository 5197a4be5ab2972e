// The frame in-process on a seeded registry (HELMGATE_HOME points at a folder of this test program), with the
// test modules of this folder, a scripted dialog responder and, where a test needs one, a console server.
#pragma once

#include "shell/tests/ConsoleTestServer.h"

#include "shell/TfrmMain.h"

#include "ui/testing/ScriptedResponder.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform {
class Registry;
}

namespace hgframe {

class TShortcutList;
class TfrmDLL;

namespace test {

class FrameTest : public ::testing::Test
{
protected:
    FrameTest();
    ~FrameTest() override;

    //! The path of a test module in the build's library folder.
    static std::string modulePath(const std::string& name);
    static std::string consolesKey(const std::string& path = {});

    void addModule(const std::string& module, const std::string& path);
    void addShortcut(const std::string& module, const std::string& shortcut, const std::string& system,
                     const std::string& params = {});
    //! Starts the console server and points data source "Site A" at it.
    ConsoleTestServer& startServer();

    TfrmMain& openFrame();
    //! Clicks the entry with that caption in the list, as the mouse would.
    void clickEntry(TShortcutList* list, const QString& caption);
    TfrmDLL* host(const QString& caption) const;
    //! The lines of a test module's event log.
    static QStringList events(TfrmDLL* host);
    //! Waits (bounded) until the condition holds, handling events meanwhile.
    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000);

    platform::Registry& registry;
    ui::testing::ScriptedResponder responder;
    std::unique_ptr<ConsoleTestServer> server;
    std::unique_ptr<TfrmMain> frame;
};

std::vector<QString> captions(const TShortcutList* list);

} // namespace test
} // namespace hgframe
