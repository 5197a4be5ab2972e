#include "shell/DemoTour.h"

#include "shell/ScreenshotRecorder.h"
#include "shell/ShortcutList.h"
#include "shell/TfrmConfigWizard.h"
#include "shell/TfrmDLL.h"
#include "shell/TfrmMain.h"
#include "shell/shared/THGInterface.h"

#include "ui/Form.h"
#include "ui/Screen.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace hgframe {

namespace {

// Long enough for a window to lay itself out and for a loopback server to answer.
constexpr int StepPause = 700;
constexpr int ListWait = 10000;
// The module's own start-up (its connection, its first dialog) before the last picture is taken.
constexpr int ModuleSettle = 4000;
// The module's connection and its storage-manager list before its login form shows, and its start-up after the
// login until its first working window is registered.
constexpr int LoginWait = 20000;
constexpr int SignOnWait = 30000;
// How often the tour looks for a message box in its way, and for the module's progress.
constexpr int BoxWatch = 1500;
constexpr int ModuleWatch = 100;
// Whatever a step waits for, the tour ends by then.
constexpr int TourLimit = 90000;

void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        pause(50);
    }
    return true;
}

void pick(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

//! Types the text into the field key by key, so that the field treats it as a person's typing.
void typeInto(QLineEdit& field, const QString& text)
{
    field.setFocus();
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&field, &release);
    }
}

//! Calls `step` every ModuleWatch milliseconds until it returns true; the timer goes with the tour.
void watch(QObject* tour, std::function<bool()> step)
{
    auto* timer = new QTimer(tour);
    QObject::connect(timer, &QTimer::timeout, tour, [timer, step = std::move(step)] {
        if (!step())
            return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start(ModuleWatch);
}

void cancel(QWidget& window)
{
    if (auto* form = dynamic_cast<ui::TForm*>(&window); form && window.isModal())
        form->setModalResult(ui::ModalResult::Cancel);
    else
        window.close();
}

} // namespace

DemoTour::DemoTour(TfrmMain& frame, ScreenshotRecorder* recorder, AtEnd atEnd)
    : QObject(&frame), m_frame(frame), m_recorder(recorder), m_atEnd(atEnd),
      m_account(qEnvironmentVariable("HELMGATE_DEMO_ACCOUNT")),
      m_password(qEnvironmentVariable("HELMGATE_DEMO_PASSWORD"))
{
    // Nothing the shell starts inherits the password.
    qunsetenv("HELMGATE_DEMO_PASSWORD");
}

void DemoTour::start()
{
    QTimer::singleShot(StepPause, this, [this] { run(); });
    QTimer::singleShot(TourLimit, this, [this] { finish(); });
    // A message box that a step brings up (a server that does not answer, say) is pictured and closed, so that
    // the tour goes on.
    auto* boxes = new QTimer(this);
    connect(boxes, &QTimer::timeout, this, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shot(*box, QStringLiteral("tour-message"));
            box->reject();
        }
    });
    boxes->start(BoxWatch);
}

void DemoTour::shot(QWidget& widget, const QString& name)
{
    if (m_recorder)
        qInfo().noquote() << "demo tour:" << m_recorder->shot(widget, name);
}

void DemoTour::inModal(std::function<void(QWidget& window)> steps)
{
    QTimer::singleShot(0, this, [steps = std::move(steps)] {
        QPointer<QWidget> window;
        if (!waitUntil([&] { return (window = QApplication::activeModalWidget()) != nullptr; }, ListWait))
            return;
        pause(StepPause);
        steps(*window);
        if (window && window->isVisible()) {
            auto* form = dynamic_cast<ui::TForm*>(window.data());
            if (!form || form->modalResult() == ui::ModalResult::None)
                cancel(*window);
        }
    });
}

void DemoTour::run()
{
    shot(m_frame, QStringLiteral("tour-frame"));

    tourWizard();
    pause(StepPause);

    inModal([this](QWidget& window) { shot(window, QStringLiteral("tour-data-source-manager")); });
    m_frame.ConfigureSystems1->trigger();
    pause(StepPause);

    if (TShortcutItem* first = m_frame.slHG->items().item(0)) {
        m_frame.slHG->setHotItem(first);
        inModal([this](QWidget& window) { shot(window, QStringLiteral("tour-properties")); });
        m_frame.Properties1Click();
        pause(StepPause);
    }

    inModal([this](QWidget& window) { shot(window, QStringLiteral("tour-about")); });
    m_frame.About1->trigger();
    pause(StepPause);

    if (TShortcutItem* first = m_frame.slHG->items().item(0)) {
        tourModule();
        m_frame.OpenByCaption(first->caption());
        return;
    }
    finish();
}

void DemoTour::tourModule()
{
    auto takeModule = [this] {
        shot(m_frame, QStringLiteral("tour-frame-module"));
        if (QWidget* dialog = QApplication::activeModalWidget())
            shot(*dialog, QStringLiteral("tour-module-dialog"));
        finish();
    };
    if (m_account.isEmpty()) {
        QTimer::singleShot(ModuleSettle, this, takeModule);
        return;
    }
    // The login form comes up once the module's server has answered. The steps run from timers, never from a
    // loop of the tour's own: the form's modal loop has to be able to end when the login is accepted.
    QElapsedTimer clock;
    clock.start();
    watch(this, [this, clock, takeModule] {
        QPointer<QWidget> login = QApplication::activeModalWidget();
        if (login && login->objectName() == QStringLiteral("frmLogin")) {
            QTimer::singleShot(StepPause, this, [this, login] {
                if (login)
                    signOn(*login);
            });
            return true;
        }
        if (clock.elapsed() < LoginWait)
            return false;
        takeModule();
        return true;
    });
}

void DemoTour::signOn(QWidget& login)
{
    auto* name = login.findChild<QLineEdit*>(QStringLiteral("edtName"));
    auto* password = login.findChild<QLineEdit*>(QStringLiteral("edtPW"));
    QPointer<QPushButton> ok = login.findChild<QPushButton*>(QStringLiteral("btnLogin"));
    if (!name || !password || !ok) {
        shot(login, QStringLiteral("tour-module-dialog"));
        finish();
        return;
    }
    typeInto(*name, m_account);
    typeInto(*password, m_password);
    m_password.fill(QChar(u'\0'));
    m_password.clear();
    shot(login, QStringLiteral("tour-login"));
    QTimer::singleShot(StepPause, this, [this, ok] {
        awaitSignedOn();
        if (ok)
            ok->click();
    });
}

void DemoTour::awaitSignedOn()
{
    // The module registers its working windows at the end of its start-up; the resource browser's first lists have
    // arrived when the busy cursor is gone.
    QElapsedTimer clock;
    clock.start();
    watch(this, [this, clock] {
        const std::vector<TfrmDLL*> hosts = m_frame.hosts();
        const hgshared::THGInterface* intf = hosts.empty() ? nullptr : hosts.back()->interfaceObject();
        const bool signedOn = intf && !intf->WindowList.empty() && !QApplication::activeModalWidget() &&
                              ui::Screen::instance().cursor() == ui::Cursor::Default;
        if (!signedOn && clock.elapsed() < SignOnWait)
            return false;
        QTimer::singleShot(StepPause, this, [this, signedOn] {
            if (signedOn)
                qInfo().noquote() << "demo tour: the module signed on as" << m_account;
            shot(m_frame, signedOn ? QStringLiteral("tour-module-signed-on") : QStringLiteral("tour-frame-module"));
            if (QWidget* dialog = QApplication::activeModalWidget())
                shot(*dialog, QStringLiteral("tour-module-dialog"));
            finish();
        });
        return true;
    });
}

void DemoTour::tourWizard()
{
    inModal([this](QWidget& window) {
        auto* wizard = dynamic_cast<TfrmConfigWizard*>(&window);
        if (!wizard)
            return;
        shot(*wizard, QStringLiteral("tour-wizard"));
        wizard->btnNext->click();
        // A module that needs a server and a storage manager shows the list the server gives.
        int module = -1;
        for (int i = 0; i < wizard->cbModules->count() && module < 0; ++i)
            if (wizard->cbModules->itemData(i).toUInt() == 1 && !wizard->cbModules->itemText(i).contains("HGAdmin"))
                module = i;
        if (module < 0 && wizard->cbModules->count() > 0)
            module = 0;
        if (module >= 0)
            pick(wizard->cbModules, module);
        if (wizard->cbServer->count() > 0) {
            pick(wizard->cbServer, 0);
            waitUntil([wizard] { return wizard->pendingNetId() == 0; }, ListWait);
        }
        pause(StepPause);
        shot(*wizard, QStringLiteral("tour-wizard-storage-managers"));
    });
    m_frame.ConfigurationWizard1->trigger();
}

TShortcutItem* DemoTour::shortcutNamed(const QString& module) const
{
    for (int i = 0; i < m_frame.slHG->items().count(); ++i)
        if (TShortcutItem* item = m_frame.slHG->items().item(i); item->caption().startsWith(module))
            return item;
    return nullptr;
}

void DemoTour::tourReports()
{
    m_reportsToured = true;
    TShortcutItem* reports = shortcutNamed(QStringLiteral("Arkelon EO"));
    if (!reports) {
        finish();
        return;
    }
    m_frame.OpenByCaption(reports->caption());
    QTimer::singleShot(ModuleSettle, this, [this] {
        const std::vector<TfrmDLL*> hosts = m_frame.hosts();
        const hgshared::THGInterface* intf = hosts.empty() ? nullptr : hosts.back()->interfaceObject();
        QWidget* main = intf ? intf->MainForm.data() : nullptr;
        auto* rawData = main ? main->findChild<QAction*>(QStringLiteral("aRawData")) : nullptr;
        if (!rawData) {
            finish();
            return;
        }
        rawData->trigger();
        pause(StepPause);
        auto* select =
            intf->ActiveWindow ? intf->ActiveWindow->findChild<QPushButton*>(QStringLiteral("btnOpenFiles")) : nullptr;
        if (select) {
            // Today's file of the data source.
            inModal([this](QWidget& dialog) {
                shot(dialog, QStringLiteral("tour-arkeo-open"));
                if (auto* open = dialog.findChild<QPushButton*>(QStringLiteral("btnOpen")))
                    open->click();
            });
            select->click();
            pause(StepPause);
        }
        shot(m_frame, QStringLiteral("tour-arkeo-raw-data"));
        // A report made through the selection: this month's Open Files trend of the data source.
        if (auto* newReport = main->findChild<QAction*>(QStringLiteral("aNewReport"))) {
            inModal([this](QWidget& dialog) {
                // The site's own data source, whose files the raw data window read.
                if (auto* sources = dialog.findChild<QComboBox*>(QStringLiteral("cbDataSource"))) {
                    const int demo = sources->findText(QStringLiteral("Demo"));
                    if (demo >= 0 && sources->currentIndex() != demo) {
                        sources->setCurrentIndex(demo);
                        emit sources->activated(demo);
                    }
                }
                shot(dialog, QStringLiteral("tour-arkeo-select"));
                auto* reports = dialog.findChild<QListWidget*>(QStringLiteral("lbReports"));
                const QList<QListWidgetItem*> found =
                    reports ? reports->findItems(QStringLiteral("Open Files"), Qt::MatchExactly)
                            : QList<QListWidgetItem*>{};
                if (found.isEmpty())
                    return;
                reports->setCurrentItem(found.front());
                emit reports->itemClicked(found.front());
                if (auto* create = dialog.findChild<QPushButton*>(QStringLiteral("btnCreate")))
                    create->click();
            });
            newReport->trigger();
            pause(StepPause);
            shot(m_frame, QStringLiteral("tour-arkeo-chart"));
        }
        finish();
    });
}

void DemoTour::tourServerAdmin()
{
    m_serverAdminToured = true;
    TShortcutItem* admin = shortcutNamed(QStringLiteral("HGAdmin Server"));
    if (!admin) {
        finish();
        return;
    }
    m_frame.OpenByCaption(admin->caption());
    // The page buttons are enabled once the server's configuration has arrived.
    QElapsedTimer clock;
    clock.start();
    watch(this, [this, clock] {
        const std::vector<TfrmDLL*> hosts = m_frame.hosts();
        const hgshared::THGInterface* intf = hosts.empty() ? nullptr : hosts.back()->interfaceObject();
        QWidget* main = intf ? intf->MainForm.data() : nullptr;
        auto* server = main ? main->findChild<QAbstractButton*>(QStringLiteral("btnHGServer")) : nullptr;
        auto* managers = main ? main->findChild<QAbstractButton*>(QStringLiteral("btnArkelons")) : nullptr;
        const bool loaded = server && managers && server->isEnabled() && !QApplication::activeModalWidget();
        if (!loaded && clock.elapsed() < LoginWait)
            return false;
        if (!loaded) {
            shot(m_frame, QStringLiteral("tour-hgadmin"));
            finish();
            return true;
        }
        // The pages are shown from a timer of their own: the watch must not run again while the tour waits.
        QTimer::singleShot(StepPause, this, [this, server = QPointer(server), managers = QPointer(managers)] {
            if (server)
                server->click();
            pause(StepPause);
            shot(m_frame, QStringLiteral("tour-hgadmin-server"));
            if (managers)
                managers->click();
            pause(StepPause);
            shot(m_frame, QStringLiteral("tour-hgadmin-arkelons"));
            finish();
        });
        return true;
    });
}

void DemoTour::finish()
{
    if (m_finished)
        return;
    if (!m_reportsToured) {
        tourReports();
        return;
    }
    if (!m_serverAdminToured) {
        tourServerAdmin();
        return;
    }
    m_finished = true;
    qInfo().noquote() << "demo tour: done";
    if (m_atEnd == AtEnd::Exit)
        QCoreApplication::exit(0);
}

} // namespace hgframe
