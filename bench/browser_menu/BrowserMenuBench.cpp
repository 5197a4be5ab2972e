// The browser's pop-up menu on an index list, one run: the time from the right mouse-up to the shown menu, with the
// two synchronous existence checks the menu makes there (the signed-on account owns the table, and owns the
// selected index), against one bare SQL round trip of the same kind (the index-owner check alone), through the
// same path in the same run.
//
// Everything is real but the storage manager and the relational manager: the simulated storage manager (qnsim)
// with the sample site, the console server (hgserver2) in front of it, whose relational sessions reach a simulated
// catalogue through the SQLite ODBC driver, and the plug-in signed on through the shell's network component. The
// account is ANALYST with no DBA and no RESOURCE authority in the catalogue, so that the privileges leave both
// answers open, and the database's sessions sign on as ANALYST. The ratio is the median of paired rounds
// (bench/PairedRounds.h); the absolute figures are medians of their side.
//
// The programs are found beside this one (or in $HELMGATE_BIN), the sample site and catalogue in the source tree.
#include "bench/PairedRounds.h"

#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/NodeObjects.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/Login.h"
#include "admin/frame/Main.h"

#include "platform/Registry.h"
#include "shell/testing/ChildProgram.h"
#include "shell/testing/NetworkShell.h"
#include "shell/testing/SimulatedSite.h"
#include "sim/qd/DataSourceFiles.h"
#include "ui/Application.h"
#include "ui/DialogService.h"
#include "ui/Screen.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace hgtesting;
using namespace arkadmin;

int Pairs = 30; // or the first argument
constexpr int s_wait = 60000;

//! ANALYST of the sample site as an account of the storage manager that may run SQL.
constexpr const char* s_analystAccount =
    "[account SYSADM]\nPASSWORD = SYSADM1\nPRIVILEGE = SQLADMIN\n\n"
    "[account ANALYST]\nPASSWORD = ANALYST1\nPRIVILEGE = SHOW, CONSOLE, ANYGROUP, SQLEXECUTE\n\n"
    "[account RETIRED]";

//! The sample catalogue, with ANALYST holding no database authority but owning its table EMPLOYEES and an index
//! of it, and ARKDB1's sessions signed on as ANALYST.
const std::pair<const char*, const char*> s_catalogueChanges[] = {
    {"database ARKDB1 account=ADMIN", "database ARKDB1 account=ANALYST"},
    {"dbauth grantee=ANALYST resource=y", "dbauth grantee=ANALYST scan=y"},
    {"column name=ID type=INTEGER width=4 null=N", "column name=ID type=INTEGER width=4 null=N\n"
                                                   "index id=311 name=ANL_ID columns=ID owner=ANALYST"},
};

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

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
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
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool idle()
{
    return ui::Screen::instance().cursor() == ui::Cursor::Default;
}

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

    //! The browser signed on as ANALYST, or null after a line on stderr.
    TfrmBase* start()
    {
        if (!m_serverHome.isValid() || !m_pluginHome.isValid())
            return failed("no temporary folder");
        const std::filesystem::path home = m_serverHome.path().toStdString();
        const std::filesystem::path source = HELMGATE_SOURCE_DIR;
        const std::filesystem::path site = home / "site.model";
        std::ofstream(site, std::ios::binary)
            << replaced(fileText(source / "sim/sites/sample.model"), "[account RETIRED]", s_analystAccount);
        std::string catalogue = fileText(source / "sim/sites/sample.qd");
        for (const auto& [from, to] : s_catalogueChanges)
            catalogue = replaced(catalogue, from, to);
        const std::filesystem::path fixture = home / "bench.qd";
        std::ofstream(fixture, std::ios::binary) << catalogue;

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
        signOnWhenAsked();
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
    void signOnWhenAsked()
    {
        auto* poll = new QTimer(&m_pollers);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll] {
            for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
                if (auto* login = dynamic_cast<TfrmLogin*>(entry.data()); login && login->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    // As typed: the edits take upper case.
                    login->edtName->setText("ANALYST");
                    login->edtPW->setText("ANALYST1");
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

bool select(TfrmBase& browser, ui::TTreeNode* node)
{
    if (!node)
        return false;
    browser.tvQNObjects->setSelected(node);
    return waitFor(idle, s_wait);
}

//! ARKDB1 connected, ANALYST's EMPLOYEES' indexes listed and ANL_ID selected; false after a line on stderr.
bool openIndexList(TfrmBase& browser)
{
    ui::TTreeNode* database = TfrmBase::FindChildNode(browser.tnDatabases, "ARKDB1");
    if (!database) {
        std::fprintf(stderr, "no database ARKDB1\n");
        return false;
    }
    browser.tvQNObjects->setSelected(database);
    const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
    if (!waitFor([&] { return info->State == TDBInfo::Connected && idle(); }, s_wait)) {
        std::fprintf(stderr, "ARKDB1 not connected\n");
        return false;
    }
    ui::TTreeNode* tables = TfrmBase::FindChildNode(database, "Tables");
    if (!select(browser, tables) || !select(browser, TfrmBase::FindChildNode(tables, "User")))
        return false;
    ui::TTreeNode* user = TfrmBase::FindChildNode(tables, "User");
    ui::TTreeNode* table = nullptr;
    for (int i = 0; i < user->Count(); ++i)
        if (const auto* entry = dynamic_cast<const TTblInfo*>(user->Item(i)->Data());
            entry && entry->Owner == "ANALYST")
            table = user->Item(i);
    if (!table || !select(browser, TfrmBase::FindChildNode(table, "Indexes"))) {
        std::fprintf(stderr, "no index list of ANALYST.EMPLOYEES\n");
        return false;
    }
    ui::TListItem* index = browser.lvGeneral->findCaption("ANL_ID");
    if (!index || browser.ListKind != BaseListKind::Indexes) {
        std::fprintf(stderr, "index ANL_ID not listed\n");
        return false;
    }
    index->setSelected(true);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        Pairs = std::max(1, std::atoi(argv[1]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("HELMGATE_BIN")) {
        // The programs are built beside this one.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        qputenv("HELMGATE_BIN", QByteArray::fromStdString(self.parent_path().string()));
    }
    ui::Application application(argc, argv);
    // A menu on the offscreen platform asks for keyboard grabs it cannot have, once per menu.
    static const QtMessageHandler qtMessages =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.startsWith(QLatin1String("This plugin does not support")))
                qtMessages(type, context, text);
        });
    BoxesToStderr boxes;
    ui::DialogResponder* const previous = ui::setDialogResponder(&boxes);
    int status = 1;
    {
        SignedOnSession session;
        TfrmBase* browser = session.start();
        if (browser && openIndexList(*browser)) {
            bool shown = false;
            browser->popupMenu = [&](QPoint at) {
                browser->pmRClick->popup(at);
                shown = browser->pmRClick->isVisible();
            };
            bool offered = true;
            const auto menu = [&] {
                shown = false;
                const Clock::time_point start = Clock::now();
                browser->listMouseUp(browser->lvGeneral, Qt::RightButton, QPoint(100, 100));
                const double elapsed = seconds(start);
                // Create needs the table-owner check and Drop the index-owner check to have answered yes.
                offered = offered && shown && browser->menuItem("miCreate")->isVisible() &&
                          browser->menuItem("miDrop")->isVisible();
                browser->pmRClick->hide();
                QCoreApplication::processEvents();
                return elapsed;
            };
            const auto bare = [&] {
                const Clock::time_point start = Clock::now();
                const bool owner = browser->IsIndexOwner("ANALYST", "ANL_ID");
                const double elapsed = seconds(start);
                offered = offered && owner;
                return elapsed;
            };
            menu(); // warm-up: the first menu builds its pieces
            bare();
            const bench::PairedRuns runs = bench::runPairs(Pairs, menu, bare);
            const bench::Spread ratio = bench::spreadOf(runs.timeRatios());
            std::printf("index list, %d pairs: mouse-up to shown menu %.2f ms, one bare SQL round trip %.2f ms; "
                        "menu / round trip %s\n",
                        Pairs, bench::spreadOf(runs.library).median * 1e3, bench::spreadOf(runs.baseline).median * 1e3,
                        bench::describe(ratio).c_str());
            bench::printBars(
                {{"check", "ratio <= 4 (above: the menu does more than its two checks)", ratio.median <= 4.0}});
            if (!offered)
                std::fprintf(stderr, "the existence checks did not answer as the catalogue says\n");
            status = offered && boxes.shown == 0 ? 0 : 1;
        }
    }
    ui::setDialogResponder(previous);
    return status;
}
