// The command-language console end to end: the simulated storage manager with the sample site and two canned
// replies, hgserver2 in front of it, and a signed-on plug-in instance. "&IACL..." opens a console on a session of
// its own; what is typed there goes to the storage manager and its output is listed. A long command that stays
// silent for five seconds closes the console, and the server runs it to its end.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/CmdCons.h"
#include "admin/frame/Login.h"
#include "admin/frame/Main.h"

#include "ui/ColorFontChooser.h"
#include "ui/FileChooser.h"
#include "ui/Report.h"
#include "ui/testing/Screenshot.h"

#include "SignedOnFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace arkadmin;
using namespace arkadmin::testing;
using namespace std::chrono_literals;

namespace {

// Two canned replies ahead of the sample's own sections: the nightly job, and an export that answers late. The
// export has more than one line, so that the server could still abort it once its first line is in.
const std::string s_cannedReplies = "[reply \"RUN HELMGATE NIGHTLY /X\"]\n"
                                    "LINES = %RUN-I-STARTED, job NIGHTLY\\r\\n%RUN-I-DONE, 3 steps\n"
                                    "\n"
                                    "[reply \"EXPORT VOLUME TFA002:A /NOCONFIRM\"]\n"
                                    "LINES = %EXPORT-I-STARTED\\r\\n%EXPORT-I-COPIED, 1 volume\\r\\n"
                                    "%EXPORT-I-DONE, volume TFA002:A exported\n"
                                    "DELAY_MS = 8000\n"
                                    "\n"
                                    "[system]";

class CommandConsoleEndToEnd : public SignedOnTest
{
protected:
    void TearDown() override
    {
        ui::setColorChooser({});
        ui::setFileChooser({});
        ui::report::setPresenter({});
        SignedOnTest::TearDown();
    }

    //! Signs on as ADMIN and opens a console whose session line has come.
    TfrmCmdCons* openConsole()
    {
        TfrmMain* main = openSignedOnAsAdmin();
        if (!main)
            return nullptr;
        main->menuItem(MenuCommand::IACL)->trigger();
        auto* console = dynamic_cast<TfrmCmdCons*>(main->LastCmdCons.data());
        if (!console) {
            ADD_FAILURE() << "no console";
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return console->pnlStatus->text().startsWith(" This session - Account: ADMIN "); }, 30000))
            << console->pnlStatus->text().toStdString() << "\n"
            << serverOutput();
        return console;
    }

    //! Types the line into the console and sends it with Enter.
    static void type(TfrmCmdCons& console, const QString& line)
    {
        console.mmoCmd->clear();
        console.mmoCmd->setFocus();
        QTest::keyClicks(console.mmoCmd, line);
        QTest::keyClick(console.mmoCmd, Qt::Key_Return);
    }

    //! Waits until the output list holds the line.
    //! Waits until the output list holds the line (the relay ends each output line with a blank).
    static bool listed(TfrmCmdCons& console, const QString& line)
    {
        return QTest::qWaitFor(
            [&] {
                const QStringList lines = console.resultLines();
                return std::any_of(lines.begin(), lines.end(),
                                   [&](const QString& shown) { return shown.trimmed() == line; });
            },
            30000);
    }
};

TEST_F(CommandConsoleEndToEnd, CommandsTypedAreAnsweredAndTheOutputIsSavedPrintedAndColoured)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {{"[system]", s_cannedReplies}}));
    TfrmCmdCons* console = openConsole();
    ASSERT_NE(console, nullptr);
    const QPointer<TfrmCmdCons> watched(console);
    EXPECT_TRUE(console->pnlStatus->text().contains("VSET=PRIMARY1")) << console->pnlStatus->text().toStdString();

    type(*console, "SHOW VSET * /BRIEF");
    ASSERT_TRUE(listed(*console, "> SHOW VSET * /BRIEF")) << serverOutput();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return console->lstResult->currentRow() == console->lstResult->count() - 1 && console->btnSave->isEnabled();
        },
        30000));
    const QString vsets = console->resultLines().join('\n');
    for (const char* vset : {"PRIMARY1", "BACKUP1", "ARCHIVE1"})
        EXPECT_TRUE(vsets.contains(vset)) << vset << "\n" << vsets.toStdString();

    // A SET USER refreshes the session line once its output is in.
    type(*console, "SET USER /VSET=BACKUP1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return console->pnlStatus->text().contains("VSET=BACKUP1"); }, 30000))
        << console->pnlStatus->text().toStdString() << "\n"
        << serverOutput();

    // The nightly job is run by the system's own job runner, under the name the console puts in front.
    type(*console, "RUN NIGHTLY /X");
    ASSERT_TRUE(listed(*console, "%RUN-I-DONE, 3 steps")) << console->resultLines().join('\n').toStdString() << "\n"
                                                          << m_storageManager->output();
    EXPECT_TRUE(listed(*console, "> RUN HELMGATE NIGHTLY /X"));
    EXPECT_TRUE(listed(*console, "%RUN-I-STARTED, job NIGHTLY"));
    m_shell->host.show();
    ui::testing::runPendingEvents();
    EXPECT_FALSE(ui::testing::saveScreenshot(*console, "iacl-output").isEmpty());

    // Save writes the list as it stands; Print previews it under the session's title.
    const std::filesystem::path target = m_pluginHome.filePath("session.txt").toStdString();
    ui::setFileChooser([&](QWidget*, const ui::FileRequest&) {
        return std::optional<QStringList>(QStringList{QString::fromStdString(target.string())});
    });
    m_boxes.answer(ui::ModalResult::Ok);
    console->btnSave->click();
    EXPECT_EQ(m_boxes.texts().back(), "Results list sucessfully written to file.");
    QString saved = QString::fromStdString(fileText(target));
    saved.replace("\r\n", "\n");
    EXPECT_EQ(saved, console->resultLines().join('\n') + '\n');
    std::vector<ui::report::Document> shown;
    ui::report::setPresenter([&](const ui::report::Document& document) { shown.push_back(document); });
    console->btnPrint->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Arkelon ARK1 Command Interface Session");

    // A colour equal to the other is refused; the ones chosen are kept for the next console.
    ui::setColorChooser([](QWidget*, const ui::ColorRequest&) { return std::optional<QColor>(QColor(0, 0, 255)); });
    m_boxes.answer(ui::ModalResult::Ok);
    console->btnTextClr->click();
    EXPECT_EQ(m_boxes.texts().back(), "The font and background colors cannot be the same.");
    ui::setColorChooser([](QWidget*, const ui::ColorRequest&) { return std::optional<QColor>(QColor(255, 255, 0)); });
    console->btnTextClr->click();
    EXPECT_EQ(console->textColor(), 0x0000FFFFu);
    console->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, 20000));
    EXPECT_EQ(m_registry->readDword(PrefsStore::kKey, "CmdConsTColor").valueOr(1), 0x0000FFFFu);
    EXPECT_EQ(m_registry->readDword(PrefsStore::kKey, "CmdConsWColor").valueOr(1), 0x00FF0000u);
    m_main->menuItem(MenuCommand::IACL)->trigger();
    auto* next = dynamic_cast<TfrmCmdCons*>(m_main->LastCmdCons.data());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->textColor(), 0x0000FFFFu);
    EXPECT_EQ(m_boxes.records().size(), 2u) << m_boxes.texts().back().toStdString();
}

//! The lines of the storage manager's message log that name the session.
std::vector<std::string> sessionLines(const std::string& log, const std::string& session)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        const size_t end = log.find('\n', start);
        const std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.starts_with(session + " "))
            lines.push_back(line);
        start = end == std::string::npos ? log.size() : end + 1;
    }
    return lines;
}

TEST_F(CommandConsoleEndToEnd, ASilentLongCommandClosesTheConsoleAndTheServerRunsItToItsEnd)
{
    const std::string messageLog = m_serverHome.filePath("qnsim-messages.log").toStdString();
    m_qnsimArguments = {"--log", QString::fromStdString(messageLog)};
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {{"[system]", s_cannedReplies}}));
    TfrmCmdCons* console = openConsole();
    ASSERT_NE(console, nullptr);
    const QPointer<TfrmCmdCons> watched(console);
    m_boxes.answer(ui::ModalResult::Ok); // the separate session's box
    type(*console, "EXPORT VOLUME TFA002:A");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, 60000)) << serverOutput();
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("A separate IACL session has been started")) << serverOutput();
    EXPECT_FALSE(m_main->LastCmdCons);

    // The console's connection ended while the export ran. The server aborts no export: the storage manager sees
    // the command, then the sign-off once the command has ended, and no abort between them.
    std::string session;
    ASSERT_TRUE(pollUntil(
        [&] {
            const std::string log = fileText(messageLog);
            const size_t at = log.find(" received 2034 \"EXPORT VOLUME TFA002:A /NOCONFIRM\"");
            if (at == std::string::npos)
                return false;
            const size_t lineStart = log.rfind('\n', at) + 1;
            session = log.substr(lineStart, log.find(' ', log.find(' ', lineStart) + 1) - lineStart);
            return true;
        },
        60s))
        << fileText(messageLog);
    std::vector<std::string> lines;
    EXPECT_TRUE(pollUntil(
        [&] {
            lines = sessionLines(fileText(messageLog), session);
            return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find(" received 2032 ") != std::string::npos;
            });
        },
        60s))
        << fileText(messageLog);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(" received 2030"), std::string::npos) << line;
    EXPECT_EQ(serverOutput().find("ABORTED"), std::string::npos) << serverOutput();
}

} // namespace
