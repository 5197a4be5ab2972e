// The diagnostics window under the offscreen platform: options, log rotation, masking, clear, save, activation.
#include "admin/frame/Debug.h"

#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include "TempFolder.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace arkadmin;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

namespace {

// Drives the diagnostics window with real clicks and checks the memo, the label and the log files
// on disk. The fixture gives each test its own folder, preferences whose LogDir points there, and
// a shown window. Lines enter through addLine and reach the memo and, while logging is on, file A;
// a click on an option while logging moves A to B and begins a new A. Message boxes are answered
// by a ScriptedResponder set up before the click that opens them.
class DebugWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_prefs.LogDir = m_folder.path().string() + "/";
        // The window gets m_prefs itself and goes on reading it, so a test can change a preference
        // after this point.
        m_window = std::make_unique<TfrmDebug>(nullptr, m_prefs, m_folder / "fallback", ui::FormKind::Window);
        m_window->resize(600, 400);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // A click on an option of the list, which shows the list first.
    void clickOption(DebugOption option)
    {
        // The button is a toggle: clicking it while checked would hide the list, and the mouse
        // click below needs a visible item.
        if (!m_window->btnOptions->isChecked())
            m_window->btnOptions->click();
        QListWidget* list = m_window->clbOptions;
        // A failed ASSERT leaves just this helper, so the calling test still runs on and fails at
        // its own checks.
        ASSERT_TRUE(list->isVisible());
        // The option's enum value is used as its row in the list, so the two orders must agree.
        QListWidgetItem* item = list->item(static_cast<int>(option));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    std::vector<QString> memoLines() const
    {
        // An empty memo gives one empty line here, not an empty vector.
        const QStringList lines = m_window->mmoDebug->toPlainText().split('\n');
        return {lines.begin(), lines.end()};
    }

    TempFolder m_folder;
    TrecPrefs m_prefs;
    // Declared last so that it is destroyed first, while the preferences and the folder it uses
    // still exist.
    std::unique_ptr<TfrmDebug> m_window;
};

TEST_F(DebugWindow, StartsWithOptionsHiddenAndLoggingOff)
{
    EXPECT_EQ(m_window->windowTitle(), "Diagnostics");
    EXPECT_FALSE(m_window->clbOptions->isVisible());
    EXPECT_EQ(m_window->lblLogging->text(), "Logging: Off");
    ASSERT_EQ(m_window->clbOptions->count(), 4);
    EXPECT_EQ(m_window->clbOptions->item(3)->text(), "Decode SQL responses");
    for (DebugOption option :
         {DebugOption::StatusMessages, DebugOption::Timestamp, DebugOption::LogToFile, DebugOption::DecodeSQL})
        EXPECT_FALSE(m_window->option(option));
    m_window->btnOptions->click();
    EXPECT_TRUE(m_window->clbOptions->isVisible());
    m_window->btnOptions->click();
    EXPECT_FALSE(m_window->clbOptions->isVisible());
}

TEST_F(DebugWindow, LoggingRotatesFromAToBWithPasswordsMasked)
{
    clickOption(DebugOption::LogToFile);
    ASSERT_TRUE(m_window->option(DebugOption::LogToFile));
    const auto fileA = m_folder / "ARADiagsA.log";
    const auto fileB = m_folder / "ARADiagsB.log";
    EXPECT_EQ(m_window->logFileA(), fileA);
    EXPECT_EQ(m_window->lblLogging->text().toStdString(), "Logging to: " + fileA.string());
    // Both words after the tildes must be masked. The seven letters of SECRET1 become eight stars,
    // so the mask does not show the length.
    m_window->addLine("\r\n>> F4: SET ACCOUNT JOE /NEWPASSWORD~SECRET1~SECRET1");
    m_window->addLine("F4: ACCOUNT JOE Updated");

    clickOption(DebugOption::Timestamp); // any click while logging starts a new file A
    ASSERT_TRUE(std::filesystem::exists(fileB));
    const std::string first = readFile(fileB);
    EXPECT_NE(first.find("Begin logging session: "), std::string::npos);
    EXPECT_NE(first.find(">> F4: SET ACCOUNT JOE /NEWPASSWORD~********~********\n"), std::string::npos) << first;
    EXPECT_NE(first.find("F4: ACCOUNT JOE Updated\n"), std::string::npos);
    EXPECT_EQ(first.find("SECRET1"), std::string::npos);

    // Timestamps are on by now. The masked line has 51 characters and the stamp 21, together 72,
    // so it stays under the cut at 75 and can be found in one piece.
    m_window->addLine(">> F5: CREATE ACCOUNT ANN /REPORT HIDDEN2 /GROUP=X");
    // This click turns the timestamps off again; what matters here is the third session it starts,
    // which moves the second one's file to B.
    clickOption(DebugOption::Timestamp);
    EXPECT_NE(readFile(fileB).find("CREATE ACCOUNT ANN /REPORT ******** /GROUP=X"), std::string::npos)
        << "the second session's file became B";
    EXPECT_EQ(readFile(fileB).find("SET ACCOUNT JOE"), std::string::npos) << "the first session's file is gone";

    EXPECT_FALSE(ui::testing::saveScreenshot(*m_window, "diagnostics").isEmpty());
    // The memo is masked as well as the file, since its text can be seen on screen and saved.
    const QString shown = m_window->mmoDebug->toPlainText();
    EXPECT_TRUE(shown.contains("/NEWPASSWORD~********~********"));
    EXPECT_FALSE(shown.contains("SECRET1"));
    EXPECT_FALSE(shown.contains("HIDDEN2"));

    clickOption(DebugOption::LogToFile);
    EXPECT_EQ(m_window->lblLogging->text(), "Logging: Off");
    m_window->addLine("not logged");
    EXPECT_EQ(readFile(fileA).find("not logged"), std::string::npos);
}

TEST_F(DebugWindow, AnEmptyLogDirLogsInTheFallbackFolder)
{
    // LogDir was set when the window was built, so the fallback is reached only if the preference
    // is read when logging starts.
    m_prefs.LogDir.clear();
    clickOption(DebugOption::LogToFile);
    EXPECT_EQ(m_window->logFileA(), m_folder / "fallback" / "ARADiagsA.log");
    EXPECT_TRUE(std::filesystem::exists(m_window->logFileA()));
}

TEST_F(DebugWindow, LongLinesAreCutInTheFileAndTimestampsPutInFront)
{
    clickOption(DebugOption::LogToFile);
    clickOption(DebugOption::Timestamp);
    // With the 21 characters of the stamp the line has 101: the first 75 hold 54 of the x, and the
    // other 26 go on the next line.
    m_window->addLine(std::string(80, 'x'));
    const std::string log = readFile(m_window->logFileA());
    // "<date> <time>  " is 21 characters: the line is cut after 75.
    const size_t start = log.find("  xxx");
    // start is at the two blanks that end the timestamp, so the line's beginning has to be
    // searched for backwards.
    ASSERT_NE(start, std::string::npos) << log;
    const size_t lineStart = log.rfind('\n', start) + 1;
    const size_t lineEnd = log.find('\n', lineStart);
    EXPECT_EQ(lineEnd - lineStart, 75u);
    EXPECT_EQ(log.substr(lineEnd + 1), std::string(80 - (75 - 21), 'x') + "\n");
    // The memo keeps the line whole; the cut at 75 applies to the file alone.
    EXPECT_TRUE(memoLines().back().endsWith("  " + QString(80, 'x')));
}

TEST_F(DebugWindow, ClearAsksFirst)
{
    m_window->addLine("line one");
    ScriptedResponder responder;
    // The answers are used in order: the first click is cancelled and must keep the text, the
    // second is confirmed and clears it.
    responder.answer(ModalResult::Cancel).answer(ModalResult::Ok);
    m_window->btnClear->click();
    EXPECT_TRUE(m_window->mmoDebug->toPlainText().contains("line one"));
    m_window->btnClear->click();
    EXPECT_TRUE(m_window->mmoDebug->toPlainText().isEmpty());
    EXPECT_EQ(responder.texts(),
              (std::vector<QString>{"Clear contents of Diagnostic window?", "Clear contents of Diagnostic window?"}));
}

TEST_F(DebugWindow, SaveWritesTheText)
{
    m_window->addLine("saved line");
    QString asked;
    const auto target = m_folder / "diagnostics.txt";
    // Stands in for the file dialog. The argument is the folder the dialog would start in,
    // recorded to compare it with LogDir.
    m_window->chooseSaveFile = [&](const QString& start) {
        asked = start;
        return std::optional<QString>(QString::fromStdString(target.string()));
    };
    ScriptedResponder responder;
    responder.answer(ModalResult::Ok).answer(ModalResult::Ok);
    m_window->btnSave->click();
    EXPECT_EQ(asked.toStdString(), m_prefs.LogDir);
    EXPECT_NE(readFile(target).find("saved line"), std::string::npos);

    m_window->chooseSaveFile = [&](const QString&) {
        // The folder "no" does not exist, so the file cannot be opened and the failure box must
        // appear.
        return std::optional<QString>(QString::fromStdString((m_folder / "no" / "such.txt").string()));
    };
    m_window->btnSave->click();
    EXPECT_EQ(responder.texts(),
              (std::vector<QString>{"Diagnostic information sucessfully written to file.",
                                    "Unable to save to file due to unknown error. Check disk free space."}));

    m_window->chooseSaveFile = [](const QString&) { return std::optional<QString>(); };
    m_window->btnSave->click(); // no file chosen: no box
}

TEST_F(DebugWindow, ActivationAddsAnEmptyLineAndTurnsContextHelpOff)
{
    std::vector<bool> contextHelp;
    // Set after SetUp has shown the window, so an activation caused by showing it is not recorded.
    m_window->setContextHelpEnabled = [&](bool enabled) { contextHelp.push_back(enabled); };
    m_window->addLine("first");
    m_window->FormActivate();
    m_window->FormActivate();
    EXPECT_EQ(memoLines(), (std::vector<QString>{"first", "", ""})) << "one empty line per activation";

    // Opens the list so that deactivation has something to hide; the button must be unchecked with
    // it, or the next click would not open the list.
    m_window->btnOptions->click();
    m_window->FormDeactivate();
    EXPECT_FALSE(m_window->clbOptions->isVisible());
    EXPECT_FALSE(m_window->btnOptions->isChecked());
    // One entry per call: two activations turn the help off, the deactivation turns it on again.
    EXPECT_EQ(contextHelp, (std::vector<bool>{false, false, true}));
}

} // namespace
