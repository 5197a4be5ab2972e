// The hand-over between the two builds through the shell's own host: the shell loads the real modules (copied
// from the build's library folder into a folder of the test's own) for an administration shortcut whose data
// source is the console server hgserver2 in front of the simulated storage manager. The current build meets a
// relational manager of release 2.2 and hands the shortcut to libreladmin.so, which the shell opens and which signs
// on; the older build meets release 3.3 and hands it back, or goes on without relational-manager functions.
#include "shell/TfrmDLL.h"
#include "shell/TfrmMain.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"

#include "../../tests/SignedOnFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace arkadmin::testing;
using namespace std::chrono_literals;

namespace {

constexpr const char* s_module = "Software\\Quorvane\\HG\\Consoles\\Arkelon Admin";

std::filesystem::path builtLibrary(const char* file)
{
    const char* folder = std::getenv("HELMGATE_LIB");
    return std::filesystem::path(folder ? folder : ".") / file;
}

//! The first visible top-level form of the module with that object name (the module's own classes are its own
//! copies, so the test finds them by name).
QWidget* shownForm(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

class HandOver : public SignedOnTest
{
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HELMGATE_HOME");
        ASSERT_NE(home, nullptr) << "the test runs in an installation folder of its own";
        m_modules = std::filesystem::path(home) / "modules";
        std::filesystem::create_directories(m_modules);
        // Once per run: a module stays mapped after its first load.
        static bool s_copied = false;
        if (!s_copied) {
            for (const char* file : {"libarkadmin.so", "libreladmin.so"}) {
                std::filesystem::remove(m_modules / file);
                std::filesystem::copy_file(builtLibrary(file), m_modules / file);
            }
            s_copied = true;
        }
    }

    void TearDown() override
    {
        m_frame.reset();
        ui::testing::runPendingEvents();
        SignedOnTest::TearDown();
    }

    //! The shell with the shortcut ARK1 of the module file, whose data source is the test's server.
    void openShell(const char* moduleFile)
    {
        platform::Registry& registry = platform::Registry::machine();
        registry.deleteTree("Software\\Quorvane\\HG");
        registry.deleteTree("Software\\Quorvane\\ARKAdmin");
        registry.writeString(s_module, "ExePath", (m_modules / moduleFile).string());
        registry.writeDword(s_module, "NeedsSystem", 1);
        registry.writeString(std::string(s_module) + "\\ARK1", "System", "ARK1");
        registry.writeString(std::string(s_module) + "\\ARK1", "Params", "");
        for (const char* value : {"QNName", "ServerAddress"})
            registry.writeString("Software\\Quorvane\\HG\\Systems\\ARK1", value,
                                 m_registry->readString("Software\\Quorvane\\HG\\Systems\\ARK1", value).valueOr({}));
        m_frame = std::make_unique<hgframe::TfrmMain>(registry);
        m_frame->show();
        m_frame->OpenShortcut("Arkelon Admin", "ARK1");
    }

    //! Runs the action on each form of that object name once it shows (inside its modal loop, where a wait of the
    //! test would not return): every login signs on as ADMIN, every incompatible-software box makes the choice.
    void onEachShown(const char* name, std::function<void(QWidget&)> action)
    {
        auto* poll = new QTimer(m_pollers.get());
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [name, action] {
            QWidget* form = shownForm(name);
            if (!form || form->property("handled").toBool())
                return;
            form->setProperty("handled", true);
            action(*form);
        });
        poll->start();
    }

    void signOnEachLogin()
    {
        onEachShown("frmLogin", [this](QWidget& login) {
            ++m_logins;
            login.findChild<QLineEdit*>("edtName")->setText("ADMIN");
            login.findChild<QLineEdit*>("edtPW")->setText("admin1");
            login.findChild<QPushButton*>("btnLogin")->click();
        });
    }

    void choose(const char* choice)
    {
        onEachShown("frmSWCompat", [this, choice](QWidget& box) {
            m_captions.push_back(box.windowTitle());
            box.findChild<QRadioButton*>(choice)->setChecked(true);
            box.findChild<QPushButton*>("btnOK")->click();
        });
    }

    hgshared::THGInterface* openInterface() const
    {
        const auto hosts = m_frame->hosts();
        return hosts.empty() ? nullptr : hosts.front()->interfaceObject();
    }

    //! Waits until a host of the module file has the browser among its working windows.
    bool signedOnWith(const char* moduleFile)
    {
        return QTest::qWaitFor(
            [&] {
                hgshared::THGInterface* intf = openInterface();
                return intf && intf->ModulePath == (m_modules / moduleFile).string() && !intf->WindowList.empty() &&
                       intf->WindowList.front()->windowTitle() == "Arkelon Resources";
            },
            60000);
    }

    std::string shortcutModule() const
    {
        platform::Registry& registry = platform::Registry::machine();
        return registry.readString(std::string(s_module) + "\\ARK1", "ExePath")
            .valueOr(registry.readString(s_module, "ExePath").valueOr({}));
    }

    std::filesystem::path m_modules;
    std::unique_ptr<hgframe::TfrmMain> m_frame;
    int m_logins = 0;
    QStringList m_captions; //!< of each incompatible-software box, in order
};

TEST_F(HandOver, TheCurrentBuildHandsAnOlderRelationalManagerToTheOlderBuild)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {{"ARKELON_REL = \"3.3\"", "ARKELON_REL = \"2.2\""}}));
    signOnEachLogin();
    choose("radChange");
    openShell("libarkadmin.so");
    // The shell reopens the shortcut with the older module, which signs on.
    EXPECT_TRUE(signedOnWith("libreladmin.so")) << serverOutput();
    EXPECT_EQ(shortcutModule(), (m_modules / "libreladmin.so").string());
    EXPECT_EQ(m_captions, QStringList{"Incompatible Software"});
    EXPECT_EQ(m_logins, 2);
}

TEST_F(HandOver, TheOlderBuildHandsACurrentRelationalManagerBack)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    signOnEachLogin();
    choose("radChange");
    openShell("libreladmin.so");
    EXPECT_TRUE(signedOnWith("libarkadmin.so")) << serverOutput();
    EXPECT_EQ(shortcutModule(), (m_modules / "libarkadmin.so").string());
    EXPECT_EQ(m_captions, QStringList{"Incompatible Software "});
    EXPECT_EQ(m_logins, 2);
}

TEST_F(HandOver, TheThirdChoiceGoesOnWithoutRelationalManagerFunctions)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running));
    signOnEachLogin();
    choose("radContinue");
    openShell("libreladmin.so");
    EXPECT_TRUE(signedOnWith("libreladmin.so")) << serverOutput();
    EXPECT_EQ(shortcutModule(), (m_modules / "libreladmin.so").string());
    EXPECT_EQ(m_captions, QStringList{"Incompatible Software "});
    EXPECT_EQ(m_logins, 1);
}

} // namespace
