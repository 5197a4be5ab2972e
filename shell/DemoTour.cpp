#include "shell/DemoTour.h"

#include "shell/ScreenshotRecorder.h"
#include "shell/ShortcutList.h"
#include "shell/TfrmConfigWizard.h"
#include "shell/TfrmMain.h"

#include "ui/Form.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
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
// How often the tour looks for a message box in its way.
constexpr int BoxWatch = 1500;
// Whatever a step waits for, the tour ends by then.
constexpr int TourLimit = 60000;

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

void cancel(QWidget& window)
{
    if (auto* form = dynamic_cast<ui::TForm*>(&window); form && window.isModal())
        form->setModalResult(ui::ModalResult::Cancel);
    else
        window.close();
}

} // namespace

DemoTour::DemoTour(TfrmMain& frame, ScreenshotRecorder* recorder, AtEnd atEnd)
    : QObject(&frame), m_frame(frame), m_recorder(recorder), m_atEnd(atEnd)
{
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
        QTimer::singleShot(ModuleSettle, this, [this] {
            shot(m_frame, QStringLiteral("tour-frame-module"));
            if (QWidget* dialog = QApplication::activeModalWidget())
                shot(*dialog, QStringLiteral("tour-module-dialog"));
            finish();
        });
        m_frame.OpenByCaption(first->caption());
        return;
    }
    finish();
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

void DemoTour::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    qInfo().noquote() << "demo tour: done";
    if (m_atEnd == AtEnd::Exit)
        QCoreApplication::exit(0);
}

} // namespace hgframe
