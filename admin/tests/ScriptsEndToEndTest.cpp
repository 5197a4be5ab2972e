// Scripts and command help end to end: the simulated storage manager with the sample site, hgserver2 in front of
// it and a signed-on plug-in instance. The script editor builds its command list from the storage manager's help,
// a script is written by dragging and saved, the player runs it with logging on a session of its own, and the
// help viewer browses a topic.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Main.h"
#include "admin/frame/QNHelp.h"
#include "admin/frame/ScrMaker.h"
#include "admin/frame/ScrPlayer.h"

#include "ui/FileChooser.h"
#include "ui/testing/Screenshot.h"

#include "SignedOnFixture.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Canned replies ahead of the sample's own sections: a listing long enough for the server to send it in three
// pieces, and a warning.
constexpr int s_listedFiles = 450;

std::string listingLine(int index)
{
    char line[128];
    std::snprintf(line, sizeof line,
                  "FILE DB1.T.%04d.0001  PRIMARY1  TFA001  12,345 blocks  written 05-DEC-2026 14:30:00", index);
    return line;
}

std::string cannedReplies()
{
    std::string listing;
    for (int index = 0; index < s_listedFiles; ++index)
        listing += (index > 0 ? "\\r\\n" : "") + listingLine(index);
    return "[reply \"SHOW FILE * /FULL\"]\nLINES = " + listing + "\n\n" +
           "[reply \"SHOW VSET NOSUCH\"]\nLINES = %QN-W-NOTFOUND, no VSET NOSUCH\n\n[system]";
}

class ScriptsEndToEnd : public SignedOnTest
{
protected:
    void TearDown() override
    {
        ui::setFileChooser({});
        SignedOnTest::TearDown();
    }
};

TEST_F(ScriptsEndToEnd, AScriptIsBuiltFromTheHelpSavedAndPlayedWithLogging)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    TfrmMain* main = openSignedOnAsAdmin();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->QNVer.Release, "5.6");
    const std::filesystem::path folder = m_pluginHome.filePath("scripts").toStdString();
    std::filesystem::create_directories(folder);
    AdminPrefs.ScriptDir = folder.string() + "/";
    const std::filesystem::path script = folder / "night.scr";
    const std::filesystem::path log = folder / "night.log";
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(script.string())});
    });

    // The editor: the command list comes from the storage manager's help, and a script is dragged together.
    bool edited = false;
    whenShown<TfrmScrMaker>(m_pollers.get(), [&](TfrmScrMaker& maker) {
        maker.FormActivate(); // as its activation does; a running update is not disturbed
        const bool built = QTest::qWaitFor([&] { return !maker.updating() && maker.lbxCmds->count() > 3; }, 120000);
        EXPECT_TRUE(built) << serverOutput();
        QStringList items;
        for (int i = 0; i < maker.lbxCmds->count(); ++i)
            items << maker.lbxCmds->item(i)->text();
        EXPECT_TRUE(items.contains("SHOW TIME")) << items.join('|').toStdString();
        EXPECT_TRUE(items.filter("SHOW VSET [name] /XML").size() == 1) << items.join('|').toStdString();
        for (const QString& item : {QStringLiteral("SHOW TIME"), QStringLiteral("[If Error, Stop]"),
                                    QString::fromStdString("[Start Logging to " + log.string() + "]"),
                                    QStringLiteral("SHOW VSET * /BRIEF"), QStringLiteral("[Stop Logging]")})
            maker.lstDragDrop(item);
        m_shell->host.show();
        ui::testing::runPendingEvents();
        EXPECT_FALSE(ui::testing::saveScreenshot(maker, "script-maker").isEmpty());
        maker.btnSave->click();
        edited = true;
        maker.btnOK->click();
    });
    main->menuItem(MenuCommand::ScrMaker)->trigger();
    ASSERT_TRUE(edited);
    const std::string cache = fileText((folder / "QN5.6.cmd").string());
    EXPECT_TRUE(cache.starts_with("QN 5.6 Commands for ScriptMaker\r\n")) << cache;
    EXPECT_EQ(fileText(script.string()), "SHOW TIME\r\n[If Error, Stop]\r\n[Start Logging to " + log.string() +
                                             "]\r\nSHOW VSET * /BRIEF\r\n[Stop Logging]\r\n");

    // The player runs it on a session of its own.
    m_boxes.answer(ui::ModalResult::Ok);
    main->menuItem(MenuCommand::ScrPlayer)->trigger();
    auto* player = dynamic_cast<TfrmScrPlayer*>(main->LastScrPlayer.data());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->windowTitle(), "Script: night.scr");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return player->request() == TfrmScrPlayer::Request::None &&
                   player->output().find("PRIMARY1") != std::string::npos;
        },
        60000))
        << player->output() << "\n"
        << serverOutput();
    EXPECT_NE(player->output().find("SHOW TIME"), std::string::npos);
    EXPECT_TRUE(player->statusText().isEmpty()); // logging stopped at the end
    const std::string written = fileText(log.string());
    EXPECT_NE(written.find(" SHOW VSET * /BRIEF\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("PRIMARY1"), std::string::npos) << written;
    EXPECT_EQ(written.find("SHOW TIME"), std::string::npos) << written; // sent before the logging began
    EXPECT_FALSE(ui::testing::saveScreenshot(*player, "script-player").isEmpty());

    // The help viewer browses SHOW VSET.
    bool browsed = false;
    whenShown<TfrmQNHelp>(m_pollers.get(), [&](TfrmQNHelp& help) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return help.cbxTopics->findText("SHOW") >= 0; }, 30000));
        help.cbxTopics->setEditText("SHOW VSET");
        help.btnFind->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return help.mmoHelp->toPlainText().contains("Format:"); }, 30000))
            << help.mmoHelp->toPlainText().toStdString();
        EXPECT_TRUE(help.mmoHelp->toPlainText().startsWith("SHOW VSET"));
        browsed = true;
        help.btnCancel->click();
    });
    main->menuItem(MenuCommand::CmdLangHelp)->trigger();
    EXPECT_TRUE(browsed);
}

TEST_F(ScriptsEndToEnd, AThreePieceOutputEndsBeforeTheNextCommandAndAWarningStops)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {{"[system]", cannedReplies()}}));
    TfrmMain* main = openSignedOnAsAdmin();
    ASSERT_NE(main, nullptr);
    const std::filesystem::path folder = m_pluginHome.filePath("scripts").toStdString();
    std::filesystem::create_directories(folder);
    AdminPrefs.ScriptDir = folder.string() + "/";
    const std::filesystem::path script = folder / "pieces.scr";
    const std::filesystem::path log = folder / "pieces.log";
    std::ofstream(script, std::ios::binary) << "[Start Logging to " << log.string()
                                            << "]\r\nSHOW FILE * /FULL\r\n[If Error, Stop]\r\nSHOW TIME\r\n"
                                               "SHOW VSET NOSUCH\r\n[If Error, Stop]\r\nSHOW VSET * /BRIEF\r\n";
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(script.string())});
    });
    m_boxes.answer(ui::ModalResult::Ok);
    main->menuItem(MenuCommand::ScrPlayer)->trigger();
    auto* player = dynamic_cast<TfrmScrPlayer*>(main->LastScrPlayer.data());
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->statusText() == "Stopped due to Arkelon error msg"; }, 60000))
        << player->statusText().toStdString() << "\n"
        << player->output() << "\n"
        << serverOutput();

    const std::string written = fileText(log.string());
    const size_t listing = written.find(" SHOW FILE * /FULL\r\n");
    const size_t lastFile = written.find(listingLine(s_listedFiles - 1));
    const size_t time = written.find(" SHOW TIME\r\n");
    const size_t warning = written.find("%QN-W-NOTFOUND");
    ASSERT_NE(listing, std::string::npos) << written;
    ASSERT_NE(lastFile, std::string::npos) << written;
    // The whole listing came before the next command went out, and the warning ended the run.
    EXPECT_LT(listing, lastFile);
    EXPECT_LT(lastFile, time) << written;
    EXPECT_LT(time, warning) << written;
    EXPECT_EQ(written.find("SHOW VSET * /BRIEF"), std::string::npos) << written;
    // The listing came in three pieces: each begins a log line of its own, after the date and time.
    int pieceStarts = 0;
    for (size_t at = written.find(" FILE DB1.T."); at != std::string::npos; at = written.find(" FILE DB1.T.", at + 1))
        ++pieceStarts;
    EXPECT_EQ(pieceStarts, 3) << written;
    for (int index = 0; index < s_listedFiles; ++index)
        ASSERT_NE(player->output().find(listingLine(index)), std::string::npos) << index;
}

} // namespace
