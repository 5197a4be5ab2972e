// The program's windows under the offscreen platform against the simulated storage manager with the sample site's
// command engine behind it (its log_group and its file listing, which names the store's files): the registry with
// the data sources "Site A" (ARK1, the data folder, prefix "qn") and "Site B" (no storage manager), the program's
// forms as its entry makes them, and helpers that answer its dialogs while they are shown.
#pragma once

#include "filecopy/tests/ComponentFixture.h"

#include "filecopy/Arkelon.h"
#include "filecopy/ArkelonCodes.h"
#include "filecopy/DataSources.h"
#include "filecopy/TfrmAddr.h"
#include "filecopy/TfrmLogin.h"
#include "filecopy/TfrmMain.h"
#include "filecopy/TfrmOverwrite.h"
#include "filecopy/TfrmStatus.h"

#include "platform/Profile.h"
#include "platform/Registry.h"
#include "sim/engine/TemporarySite.h"
#include "ui/Screen.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <fstream>

namespace copyflow {

using namespace eoxfertest;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

//! The account that every site of these tests starts with; the engine answers its commands.
inline const std::string SiteStart = R"(
account ADMIN ADMIN1 SYSLOG - -
)";

//! Handles events until the condition holds or a generous deadline passes.
template <typename Predicate> bool waitUntil(Predicate done, int milliseconds = 15000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

//! Runs the action once the form is shown (inside its modal loop).
template <typename Form> void whenShown(Form* form, std::function<void(Form&)> action)
{
    auto* timer = new QTimer(form);
    QObject::connect(timer, &QTimer::timeout, form, [form, timer, action] {
        if (!form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(*form);
    });
    timer->start(5);
}

//! Runs the action once a top-level window of that class is shown (a dialog made on the stack of a handler).
template <typename Form> void onTopLevel(std::function<void(Form&)> action)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<Form*>(widget);
            if (form != nullptr && form->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(*form);
                return;
            }
        }
    });
    timer->start(5);
}

inline std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CopyFlowTest : public ComponentTest
{
protected:
    CopyFlowTest() : m_registry(m_folder / "registry.db")
    {
        std::filesystem::create_directories(m_data);
        addSource("Site A", "ARK1", m_data.string(), "qn");
        addSource("Site B", "", "/nowhere", "qn");
    }
    ~CopyFlowTest() override
    {
        m_main.reset();
        m_login.reset();
        m_status.reset();
        m_overwrite.reset();
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        if (m_server)
            m_server->stop(); // before the engine it uses goes
    }

    //! The simulator with the sample site's engine behind the site's script table and store.
    void startServer(const std::string& siteText)
    {
        auto catalogue = qnsim::TemporarySite::fromFile(qnsim::sampleSitePath());
        ASSERT_TRUE(catalogue) << catalogue.error().text;
        m_catalogue = std::make_unique<qnsim::TemporarySite>(std::move(*catalogue));
        ComponentTest::startServer(siteText, &m_catalogue->engine());
    }

    void addSource(const std::string& name, const std::string& qnName, const std::string& dataPath,
                   const std::string& prefix)
    {
        const std::string key = platform::joinKey(eoxfer::SystemsKey, name);
        m_registry.createKey(key);
        m_registry.writeString(key, "QNName", qnName);
        m_registry.writeString(key, "DataPath", dataPath);
        m_registry.writeString(key, "DefaultPrefix", prefix);
    }

    void makeProgram()
    {
        m_arkelon = std::make_unique<eoxfer::TArkelon>();
        m_overwrite = std::make_unique<eoxfer::TfrmOverwrite>();
        m_status = std::make_unique<eoxfer::TfrmStatus>();
        m_login = std::make_unique<eoxfer::TfrmLogin>();
        m_login->FormCreate(m_registry, ini(), QStringLiteral("2.1.0"), 2026, 12);
        m_main = std::make_unique<eoxfer::TfrmMain>(*m_arkelon, m_registry, ini());
        m_main->setDialogs(m_login.get(), m_status.get(), m_overwrite.get());
        m_main->onEnd = [this] { ++m_ended; };
    }
    std::filesystem::path ini() const { return m_folder / "QUORVANE.INI"; }

    //! Fills the login dialog when it shows: April 2004 with the activity logs.
    void loginWith(const QString& account, const QString& password, const QString& year = QStringLiteral("2004"),
                   int month = 4)
    {
        whenShown<eoxfer::TfrmLogin>(m_login.get(), [=](eoxfer::TfrmLogin& login) {
            login.edAccount->setText(account);
            login.edPassword->setText(password);
            login.cbSelYear->setCurrentText(year);
            login.cbSelMonth->setCurrentIndex(month);
            login.ckLogFiles->setChecked(true);
            login.btnLogin->click();
        });
    }
    void cancelLoginWhenShown()
    {
        whenShown<eoxfer::TfrmLogin>(m_login.get(), [](eoxfer::TfrmLogin& login) { login.btnCancel->click(); });
    }
    bool listed()
    {
        return waitUntil([&] { return m_main->lblStatus->text().endsWith(QStringLiteral("Files Found")); });
    }
    QStringList listedNames() const
    {
        QStringList names;
        for (int row = 0; row < m_main->lbMessages->count(); ++row)
            names << QString::fromStdString(eoxfer::ListFileName(m_main->lbMessages->item(row)->text().toStdString()));
        return names;
    }
    void selectAll() { m_main->lbMessages->selectAll(); }
    bool copied()
    {
        return waitUntil([&] { return m_main->btnCopy->isEnabled() && !m_main->copyRunning(); });
    }
    //! Files of the data folder, temporaries included.
    std::vector<std::string> dataFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_data))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<qnsim::TemporarySite> m_catalogue;
    platform::Registry m_registry;
    std::filesystem::path m_data = m_folder / "perf";
    std::unique_ptr<eoxfer::TfrmOverwrite> m_overwrite;
    std::unique_ptr<eoxfer::TfrmStatus> m_status;
    std::unique_ptr<eoxfer::TfrmLogin> m_login;
    std::unique_ptr<eoxfer::TfrmMain> m_main;
    int m_ended = 0;
};

} // namespace copyflow
