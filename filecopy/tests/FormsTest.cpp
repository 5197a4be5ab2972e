// The small forms on their own under the offscreen platform: the login dialog's rules, the overwrite prompt's
// results (Escape answers no button), the help window's topics, and the single-instance lock.
#include "filecopy/HelpPage.h"
#include "filecopy/SingleInstance.h"
#include "filecopy/TfrmLogin.h"
#include "filecopy/TfrmOverwrite.h"

#include "platform/Registry.h"
#include "platform/tests/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Exercises the forms without a user: widgets are set or clicked directly, key presses are sent as
// events, and the resulting state is read back. The fixture provides an empty registry and an INI
// file with one system, from which the login fills its list. The same temporary folder holds the
// lock file, so the instance tests do not meet a copy of the program running elsewhere.
class FormsTest : public testing::Test
{
protected:
    FormsTest() : m_registry(m_folder / "registry.db")
    {
        std::ofstream(m_folder / "QUORVANE.INI") << "[QNList]\nARK1=127.0.0.1,1200\n";
    }

    TempFolder m_folder;
    platform::Registry m_registry;
};

} // namespace

TEST_F(FormsTest, LoginNeedsAccountAndPasswordAndAllYearsMeanAllMonths)
{
    eoxfer::TfrmLogin login;
    // Year and month are passed in, so the expected defaults of 2026 and May do not depend on the
    // clock. The registry is empty, so ARK1 comes from the INI file.
    login.FormCreate(m_registry, m_folder / "QUORVANE.INI", QString(), 2026, 5);
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(login.lblVersion->text(), QStringLiteral("Version Unknown"));
    EXPECT_EQ(login.cmbQNNames->currentText(), QStringLiteral("ARK1"));
    EXPECT_EQ(login.cbSelYear->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(login.cbSelYear->itemText(1), QStringLiteral("1993"));
    EXPECT_EQ(login.cbSelYear->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(login.cbSelMonth->currentText(), QStringLiteral("May"));
    // Twelve months and the "All" entry.
    EXPECT_EQ(login.cbSelMonth->count(), 13);

    EXPECT_FALSE(login.btnLogin->isEnabled());
    login.edAccount->setText(QStringLiteral("ADMIN"));
    EXPECT_FALSE(login.btnLogin->isEnabled());
    login.edPassword->setText(QStringLiteral("x"));
    EXPECT_TRUE(login.btnLogin->isEnabled());
    // Emptying a field must disable the button again, not just leave it enabled once both fields
    // have been filled.
    login.edAccount->clear();
    EXPECT_FALSE(login.btnLogin->isEnabled());

    login.cbSelYear->setCurrentIndex(0);
    // Called directly after each change of the box, so the rule is applied before the month is
    // read.
    login.cbSelYearChange();
    EXPECT_EQ(login.cbSelMonth->currentText(), QStringLiteral("All"));
    login.cbSelYear->setCurrentText(QStringLiteral("2004"));
    login.cbSelYearChange();
    EXPECT_EQ(login.cbSelMonth->currentText(), QStringLiteral("All")) << "a later year leaves the month";

    // The account is upper case as it is typed.
    login.edAccount->setFocus();
    // A key event passes through the field's handling of typed input, which setText would bypass.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(login.edAccount, &key);
    EXPECT_EQ(login.edAccount->text(), QStringLiteral("A"));
}

TEST_F(FormsTest, TheOverwritePromptGivesItsFourResultsAndEscapeIsNone)
{
    eoxfer::TfrmOverwrite prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Zelmon Copy"));
    // ShowModal blocks until the prompt is answered, so the action has to be queued first; the
    // zero timer then fires inside the modal loop. The same prompt serves all the calls, so each
    // one must return its own result and not the previous one.
    const auto answer = [&](std::function<void()> act) {
        QTimer::singleShot(0, &prompt, act);
        return prompt.ShowModal();
    };
    EXPECT_EQ(answer([&] { prompt.btnYes->click(); }), ui::ModalResult::Yes);
    // The two "to all" buttons have no result of their own name: yes to all arrives as Ok, no to
    // all as Ignore. Callers must test for these values.
    EXPECT_EQ(answer([&] { prompt.btnYesToAll->click(); }), ui::ModalResult::Ok);
    EXPECT_EQ(answer([&] { prompt.btnNo->click(); }), ui::ModalResult::No);
    EXPECT_EQ(answer([&] { prompt.btnNoToAll->click(); }), ui::ModalResult::Ignore);
    EXPECT_EQ(answer([&] {
                  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                  QApplication::sendEvent(&prompt, &escape);
              }),
              ui::ModalResult::Cancel);
    // Closing the window counts the same as Escape, so a caller has a single value for "no
    // answer".
    EXPECT_EQ(answer([&] { prompt.close(); }), ui::ModalResult::Cancel);
}

TEST_F(FormsTest, HelpOpensAtTheTopicOfTheHelpContext)
{
    QWidget owner;
    eoxfer::showHelp(&owner, 13);
    // The window is found by object name among the owner's children, so renaming it or giving it
    // another parent breaks this lookup.
    auto* window = owner.findChild<QDialog*>(QStringLiteral("frmHelp"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* text = window->findChild<QTextBrowser*>(QStringLiteral("helpText"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Copy File")));
    // The text pointer from the first call is still used afterwards, so the open window has to be
    // moved to the new topic rather than replaced. Context 0 leads to the start of the text.
    eoxfer::showHelp(&owner, 0);
    EXPECT_EQ(text->textCursor().position(), 0);
    window->close();
}

TEST_F(FormsTest, ASecondInstanceDoesNotGetTheLock)
{
    // Held by pointer so that the lock can be released in the middle of the test by reset.
    auto first = std::make_unique<eoxfer::SingleInstance>(m_folder.path());
    EXPECT_TRUE(first->owned());
    EXPECT_TRUE(std::filesystem::exists(m_folder / "EOXFERMUTEX.lock"));
    // This temporary fails to get the lock and is destroyed at once, while the first instance
    // still holds it.
    EXPECT_FALSE(eoxfer::SingleInstance(m_folder.path()).owned());
    first.reset();
    EXPECT_TRUE(eoxfer::SingleInstance(m_folder.path()).owned()) << "released with the program";
}

TEST_F(FormsTest, TheProgramStartedASecondTimeEndsAtOnceWithoutAWord)
{
    // The directory of the built programs comes from the environment; the assertion stops the test
    // before a null pointer is turned into a path.
    const char* bin = std::getenv("HELMGATE_BIN");
    ASSERT_NE(bin, nullptr);
    // This process plays the first instance. The child gets the same folder through HELMGATE_HOME
    // and therefore competes for the same lock.
    eoxfer::SingleInstance running(m_folder.path());
    ASSERT_TRUE(running.owned());
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HELMGATE_HOME"), QString::fromStdString(m_folder.path().string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QString::fromLocal8Bit(bin) + QStringLiteral("/EOXfer"), {});
    // A child that opened its login would stay running, and this wait would fail after 30 seconds.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
}
