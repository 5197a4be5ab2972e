// The signed-on plug-in of the benchmarks that measure the browser through the real programs: the simulated storage
// manager (qnsim) with a changed copy of the sample site, the console server (hgserver2) in front of it, whose
// relational sessions reach a simulated catalogue (a changed copy of the sample catalogue) through the SQLite ODBC
// driver, and the plug-in signed on through the shell's network component. Every box is answered with Ok and named
// on stderr. The programs are found beside the benchmark (or in $HELMGATE_BIN), the sample files in the source tree
// (HELMGATE_SOURCE_DIR).
#pragma once

#include "admin/browser/Base.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/Login.h"
#include "admin/frame/Main.h"

#include "platform/Registry.h"
#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"
#include "shell/testing/SimulatedSite.h"
#include "sim/qd/DataSourceFiles.h"
#include "ui/DialogService.h"
#include "ui/Screen.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bench {

using namespace std::chrono_literals;
using namespace hgtesting;
using namespace arkadmin;

inline constexpr int s_wait = 60000;

//! What the session starts from: the site and catalogue made from the sample's texts, and the account.
struct SessionSetup
{
    std::function<std::string(std::string)> site;
    std::function<std::string(std::string)> catalogue;
    QString account;
    QString password;
};

inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos) {
        std::fprintf(stderr, "fixture text not found: %s\n", from.c_str());
        return text;
    }
    return text.replace(at, from.size(), to);
}

//! Runs the event loop until the condition holds or the time is up.
template <typename Condition> bool waitFor(Condition condition, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

//! Before the application: the offscreen platform unless another is asked for, and the programs of the build
//! beside this one unless $HELMGATE_BIN names them.
inline void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("HELMGATE_BIN")) {
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        qputenv("HELMGATE_BIN", QByteArray::fromStdString(self.parent_path().string()));
    }
}

//! A menu or form on the offscreen platform asks for what it cannot have (keyboard grabs, size hints), once each:
//! those lines are left out.
inline void quietOffscreenNotes()
{
    static const QtMessageHandler qtMessages =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.startsWith(QLatin1String("This plugin does not support")))
                qtMessages(type, context, text);
        });
}

inline bool idle()
{
    return ui::Screen::instance().cursor() == ui::Cursor::Default;
}

//! Every box is answered with Ok and named on stderr: a box means the run is not what it measures.
class BoxesToStderr final : public ui::DialogResponder
{
public:
    ui::ModalResult message(const ui::MessageRequest& request) override
    {
        std::fprintf(stderr, "box: %s\n", request.text.toUtf8().constData());
        ++shown;
        return ui::ModalResult::Ok;
    }
    std::optional<QString> input(const ui::InputRequest& request) override
    {
        std::fprintf(stderr, "input box: %s\n", request.prompt.toUtf8().constData());
        ++shown;
        return std::nullopt;
    }
    int shown = 0;
};

//! The programs and the signed-on plug-in; the programs are stopped when it goes.
class SignedOnSession
{
public:
    ~SignedOnSession()
    {
        delete m_main.data();
        m_shell.reset();
        QCoreApplication::processEvents();
        if (m_server)
            m_server->stop(60s);
        if (m_storageManager)
            m_storageManager->stop();
        setBrowserFactory({});
    }

    //! The browser signed on with the setup's account, or null after a line on stderr.
    TfrmBase* start(const SessionSetup& setup)
    {
        if (!m_serverHome.isValid() || !m_pluginHome.isValid())
            return failed("no temporary folder");
        const std::filesystem::path home = m_serverHome.path().toStdString();
        const std::filesystem::path source = HELMGATE_SOURCE_DIR;
        const std::filesystem::path site = home / "site.model";
        std::ofstream(site, std::ios::binary) << setup.site(fileText(source / "sim/sites/sample.model"));
        const std::filesystem::path fixture = home / "bench.qd";
        std::ofstream(fixture, std::ios::binary) << setup.catalogue(fileText(source / "sim/sites/sample.qd"));

        const std::string port = startQnsim(
            m_storageManager, QStringList{"--model", QString::fromStdString(site.string())}, m_serverHome.path());
        if (port.empty())
            return failed("the storage manager did not come up");
        {
            platform::Registry registry(home / "registry.db");
            if (!registry.writeString(s_serverKey, "ListenPort", "0") ||
                !defineArkelon(registry, std::string(s_serverKey) + "\\QNList\\ARK1", {.port = port}))
                return failed("the server's registry could not be written");
        }
        auto written = qdsim::writeDataSourceFiles(home, {.fixture = fixture});
        if (!written)
            return failed(("the data source: " + written.error().text).c_str());
        QProcessEnvironment environment;
        environment.insert("ODBCSYSINI", m_serverHome.path());
        environment.insert("ODBCINI", m_serverHome.filePath("user-odbc.ini"));
        m_server = std::make_unique<ChildProgram>(buildProgram("hgserver2"), QStringList{"-debug"}, m_serverHome.path(),
                                                  home / "hgserver2.out", environment, m_serverHome.path());
        if (!pollUntil([&] { return !m_server->listeningPorts().empty(); }, 30s) ||
            !pollUntil([&] { return m_server->output().find("Logged on to Arkelon ARK1") != std::string::npos; }, 30s))
            return failed(("the server did not come up\n" + m_server->output()).c_str());
        const std::string address = "127.0.0.1," + std::to_string(*m_server->listeningPorts().begin());

        m_registry = std::make_unique<platform::Registry>(m_pluginHome.filePath("registry.db").toStdString());
        m_registry->writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "QNName", "ARK1");
        m_registry->writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "ServerAddress", address);
        setBrowserFactory([](QWidget* parent) { return new TfrmBase(parent); });
        signOnWhenAsked(setup.account, setup.password);
        m_shell = std::make_unique<NetworkShell>();
        m_shell->host.resize(900, 640);
        m_main = RunPlugin(&m_shell->host, m_shell->pointer, {*m_registry, m_pluginHome.path().toStdString()});
        auto browser = [&] { return m_main ? dynamic_cast<TfrmBase*>(m_main->frmBase.data()) : nullptr; };
        if (!waitFor([&] { return browser() && !m_main->StartUpPending && !browser()->StartupChain; }, s_wait))
            return failed(("not signed on\n" + m_server->output()).c_str());
        return browser();
    }

private:
    TfrmBase* failed(const char* why)
    {
        std::fprintf(stderr, "%s\n", why);
        return nullptr;
    }

    //! Fills in the login form once it shows (inside its modal loop).
    void signOnWhenAsked(const QString& account, const QString& password)
    {
        auto* poll = new QTimer(&m_pollers);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, account, password] {
            for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
                if (auto* login = dynamic_cast<TfrmLogin*>(entry.data()); login && login->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    // As typed: the edits take upper case.
                    login->edtName->setText(account);
                    login->edtPW->setText(password);
                    login->btnLogin->click();
                    return;
                }
        });
        poll->start();
    }

    QTemporaryDir m_serverHome;
    QTemporaryDir m_pluginHome;
    std::unique_ptr<ChildProgram> m_storageManager;
    std::unique_ptr<ChildProgram> m_server;
    std::unique_ptr<platform::Registry> m_registry;
    QObject m_pollers;
    std::unique_ptr<NetworkShell> m_shell;
    QPointer<TfrmMain> m_main;
};

inline bool select(TfrmBase& browser, ui::TTreeNode* node)
{
    if (!node)
        return false;
    browser.tvQNObjects->setSelected(node);
    return waitFor(idle, s_wait);
}

} // namespace bench
