#include "shell/TfrmDLL.h"

#include "shell/ShortcutCaption.h"
#include "shell/TfrmMain.h"

#include "ui/DialogService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace hgframe {

namespace {

void showError(const QString& text)
{
    ui::messageBox(ui::MessageKind::Error, text);
}

} // namespace

TfrmDLL::TfrmDLL(TfrmMain& frame, QMdiSubWindow* window)
    : ui::TForm(window, ui::FormKind::Child), m_frame(frame), m_window(window), m_menu(this)
{
    setObjectName(QStringLiteral("frmDLL"));
    window->setWidget(this);
}

TfrmDLL::~TfrmDLL()
{
    // The module's forms go while the interface object they may use still lives.
    if (m_intf) {
        if (QWidget* form = m_intf->MainForm)
            delete form;
        for (const QPointer<QWidget>& window : m_intf->WindowList)
            delete window.data();
    }
    m_frame.hostDestroyed(this);
    m_intfReference = nullptr;
    m_intf.reset();
    m_module.reset(); // the code stays mapped (PluginModule); only the handle goes
}

QString TfrmDLL::caption() const
{
    return m_window->windowTitle();
}

void TfrmDLL::setCaption(const QString& caption)
{
    m_window->setWindowTitle(caption);
}

bool TfrmDLL::LoadModule(const std::string& modulePath, const std::string& shortcutName, const std::string& systemName,
                         const std::string& params)
{
    m_intf = std::make_unique<hgshared::THGInterface>();
    m_intfReference = m_intf.get();
    hgshared::THGInterface& intf = *m_intf;
    TfrmMain* frame = &m_frame;
    intf.NetSend = [frame](uint16_t netId, const void* data, int32_t length) {
        return frame->ShellNetSend(netId, data, length);
    };
    intf.NetConnect = [frame](QWidget* requester, const std::string& address) {
        return frame->ShellNetConnect(requester, address);
    };
    intf.NetDisconnect = [frame](int32_t netId) { frame->ShellNetDisconnect(netId); };
    intf.AddWorkingWindow = [frame](QWidget* window) { frame->AddWorkingWindow(window); };
    intf.CloseWorkingWindow = [frame](QWidget* window) { frame->CloseWorkingWindow(window); };
    intf.SetMenuItemState = [frame](QAction* item, int32_t what, bool value) {
        frame->SetMenuItemState(item, what, value);
    };
    intf.SelectWorkingWindow = [frame](const QString& caption) { frame->SelectWorkingWindow(caption); };
    intf.WindowList.reserve(8);
    intf.ShortcutName = shortcutName;
    intf.SystemName = systemName;
    intf.Params = params;
    intf.ModulePath = modulePath;
    intf.AppHandle = &m_frame;
    m_loadedPath = modulePath;
    m_recentWindows.clear();
    m_frame.setCurrentIntf(&intf);

    // Modules find the files beside them through the current folder.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::path(modulePath).parent_path(), ignored);

    auto loaded = ui::PluginModule::load(modulePath);
    if (!loaded) {
        showError(QStringLiteral("Unable to Load ") + QString::fromStdString(modulePath));
        return false;
    }
    m_module.emplace(std::move(loaded.value()));
    auto* entry = m_module->function<hgshared::RunDLLProc>("RunDLL");
    if (!entry) {
        showError(QStringLiteral("Unable to Execute ") + QString::fromStdString(modulePath));
        return false;
    }

    try {
        entry(this, m_intfReference);
        if (!m_intf->MainForm)
            throw std::runtime_error("the module wrote no main form");
        MergeMenu();
        m_window->showMaximized();
        m_intf->MainForm->setGeometry(rect());
        m_intf->MainForm->show();
        m_frame.setCurrentIntf(m_intf.get());
        m_frame.RefreshWindowList();
    } catch (...) {
        showError(QStringLiteral("Error - incompatible module types"));
        return false;
    }
    m_frame.showSplash(false);
    return true;
}

void TfrmDLL::MergeMenu()
{
    if (!m_intf->MainMenu)
        return;
    m_menu.merge(m_intf->MainMenu, m_frame.Help1);
    m_frame.menusChanged();
}

void TfrmDLL::hostActivated()
{
    if (!m_intf)
        return;
    try {
        m_frame.setCurrentIntf(m_intf.get());
        m_frame.RefreshWindowList();
        m_frame.EnableWindowCommands(true);
        m_frame.post(WM_HG_REDRAWMENU);
    } catch (...) {
        showError(QStringLiteral("Error - incompatible module types"));
    }
}

void TfrmDLL::changeEvent(QEvent* event)
{
    // A host is activated by the document area, not by its top-level window's activation.
    if (event->type() == QEvent::ActivationChange) {
        QWidget::changeEvent(event);
        return;
    }
    ui::TForm::changeEvent(event);
}

void TfrmDLL::FormResize()
{
    if (!m_intf || !m_intf->MainForm)
        return;
    try {
        QWidget* form = m_intf->MainForm;
        form->setUpdatesEnabled(false);
        form->setGeometry(0, 0, width(), height());
        if (QWidget* active = m_intf->ActiveWindow; active && active->parentWidget())
            active->resize(active->parentWidget()->size());
        form->setUpdatesEnabled(true);
    } catch (...) {
    }
}

void TfrmDLL::connectionStatus(uint16_t netId, int16_t status)
{
    if (m_intf && m_intf->OnStatus)
        m_intf->OnStatus(netId, int32_t(status));
}

void TfrmDLL::connectionReceive(uint16_t netId, int32_t size, const char* data)
{
    if (m_intf && m_intf->OnReceive)
        m_intf->OnReceive(netId, size, data);
}

void TfrmDLL::FormCloseQuery(bool& canClose)
{
    if (!m_intf)
        return;
    if (!m_frame.exiting() && !m_intf->CloseNoAsk) {
        const ui::ModalResult answer =
            ui::messageBox(ui::MessageKind::Confirmation,
                           QStringLiteral("Are you sure you want to close ") + caption() + QStringLiteral("?"),
                           {ui::ModalResult::Yes, ui::ModalResult::No});
        if (answer == ui::ModalResult::No) {
            canClose = false;
            return;
        }
    }
    m_frame.setCurrentIntf(m_intf.get());
    // A close request of this host that the messages bring (a plug-in ending itself as its windows go) finds the
    // host closing already and is ignored by Qt; the host is checked all the same before it goes on.
    const QPointer<TfrmDLL> alive(this);
    for (size_t i = m_intf->WindowList.size(); i > 0 && m_intf; --i) {
        if (i > m_intf->WindowList.size())
            continue;
        m_frame.CloseWorkingWindow(m_intf->WindowList[i - 1]);
        // What the closed window left posted (to the plug-in, to its other windows) runs before the next one
        // closes and before the main form goes, as the plug-in expects of a close in order.
        QCoreApplication::processEvents();
        if (!alive)
            return;
        m_frame.setCurrentIntf(m_intf.get());
    }
    m_recentWindows.clear();
    if (QWidget* form = m_intf->MainForm)
        form->close();
    if (m_intf->ModulePath != m_loadedPath)
        handOver();
}

void TfrmDLL::handOver()
{
    m_frame.consoleRegistry().saveModulePath(ModuleName, m_intf->ShortcutName, m_intf->ModulePath);
    setCaption({});
    // The entry is looked up by module and shortcut name: a module entry without shortcut has none.
    const QString entry = QString::fromStdString(ModuleName + std::string(CaptionSeparator) + m_intf->ShortcutName);
    const int index = m_frame.moduleEntryIndex(entry);
    if (index >= 0)
        m_frame.post(WM_HG_OPENENTRY, uintptr_t(index));
}

void TfrmDLL::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
    if (m_frame.hosts().size() <= 1) {
        m_frame.showSplash(true);
        m_frame.EnableWindowCommands(false);
    }
    m_window->deleteLater();
}

} // namespace hgframe
