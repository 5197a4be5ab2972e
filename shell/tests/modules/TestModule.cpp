// A plug-in module for the shell's tests, built in several kinds (TEST_MODULE_KIND):
//   1 a working module: a main form with an event log, a menu with a Help part, server connections through the
//     shell, working windows, a hand-over to its twin module and a close of its own;
//   2 a module that throws out of RunDLL;
//   3 a module that writes no main form;
//   4 a module without RunDLL.
// Params: words separated by blanks; "connect" opens one connection in RunDLL, "sessions=<n>" opens n.
// The hand-over target is the twin named in TEST_MODULE_TWIN, beside this module.
#include "shell/shared/THGInterface.h"

#include "ui/Form.h"
#include "ui/Handlers.h"
#include "ui/PluginExport.h"

#include "platform/Registry.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef TEST_MODULE_KIND
#error "TEST_MODULE_KIND is set by the build"
#endif

namespace HG_PLUGIN_NAMESPACE {

using hgshared::THGInterface;

// The module's main form, which makes calls from the shell visible: the callbacks write a line to
// the event list, and the widgets carry object names by which a test can find them from outside
// the module. Its sessions and window counter belong to this one instance.
class TfrmTestModule : public ui::TForm
{
    Q_OBJECT

public:
    // Takes the interface pointer by reference and keeps that reference, so the form follows the
    // shell's own pointer variable. That variable must outlive the form.
    TfrmTestModule(QWidget* parent, THGInterface*& intf) : ui::TForm(parent, ui::FormKind::Child), m_intf(intf)
    {
        setObjectName("frmTestModule");
        lstEvents = new QListWidget(this);
        lstEvents->setObjectName("lstEvents");
        btnHandOver = new QPushButton("Hand over", this);
        btnHandOver->setObjectName("btnHandOver");
        btnClosePlugin = new QPushButton("Close", this);
        btnClosePlugin->setObjectName("btnClosePlugin");
        btnNewWindow = new QPushButton("New window", this);
        btnNewWindow->setObjectName("btnNewWindow");
        pnlClient = new QWidget(this);
        pnlClient->setObjectName("pnlClient");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(btnHandOver);
        layout->addWidget(btnClosePlugin);
        layout->addWidget(btnNewWindow);
        layout->addWidget(lstEvents, 1);
        layout->addWidget(pnlClient, 1);
        ui::connect(btnHandOver, &QPushButton::clicked, this, &TfrmTestModule::btnHandOverClick);
        ui::connect(btnClosePlugin, &QPushButton::clicked, this, &TfrmTestModule::ClosePlugin);
        ui::connect(btnNewWindow, &QPushButton::clicked, this, &TfrmTestModule::btnNewWindowClick);

        // Owned by the form but not shown by it; RunDLL passes it to the shell through the
        // interface object.
        mnuMain = new QMenu(this);
        QMenu* module = mnuMain->addMenu("&Module");
        miConnect = module->addAction("&Connect");
        miConnect->setObjectName("miConnect");
        miStatus = module->addAction("&Status");
        miStatus->setObjectName("miStatus");
        miStatus->setCheckable(true);
        QMenu* help = mnuMain->addMenu("Help");
        miModuleHelp = help->addAction("Test Module Help");
        miModuleHelp->setObjectName("miModuleHelp");
        ui::connect(miConnect, &QAction::triggered, this, [this] { log("menu connect"); });
    }

    void log(const QString& line) { lstEvents->addItem(line); }

    // Opens the given number of connections to the server of the shortcut's data source. The
    // address is read once, and a failed read gives an empty one. If two of three attempts
    // succeed, three lines are logged but two ids are kept.
    void connectSessions(int count)
    {
        const std::string key = "Software\\Quorvane\\HG\\Systems\\" + m_intf->SystemName;
        const std::string address = platform::Registry::machine().readString(key, "ServerAddress").valueOr({});
        for (int i = 0; i < count; ++i) {
            // Only positive results are connection ids; others are logged and then dropped, so
            // they are never disconnected later.
            const int32_t netId = m_intf->NetConnect(this, address);
            log(QString("connect %1").arg(netId));
            if (netId > 0)
                m_sessions.push_back(netId);
        }
        if (!m_sessions.empty())
            m_intf->NetId = m_sessions.front();
    }

    // Logs each status and answers code 3 with one command. The form id and the text both carry
    // the session's position, so replies can be matched to their sessions.
    void ClientStatus(uint32_t netId, int32_t status)
    {
        // Only the low 16 bits hold the code, read as signed: 0x00010003 gives 3 and 0xFFFF gives
        // -1.
        const auto code = int16_t(status & 0xFFFF);
        log(QString("status %1 %2").arg(netId).arg(code));
        if (code != 3)
            return;
        // One command per session, tagged by the session's position.
        const auto at = std::find(m_sessions.begin(), m_sessions.end(), int32_t(netId));
        // An id that is not in the list gets the position after the last one, for example 2 when
        // two sessions are known.
        const int session = int(at - m_sessions.begin());
        const std::string text = "SHOW SESSION " + std::to_string(session);
        // A 12-byte header, then the text with its closing zero. For session 0 the text "SHOW
        // SESSION 0" has 14 characters, so the length field holds 15, the record has 27 bytes and
        // the form id is 100. Bytes not set below stay zero.
        std::vector<char> record(12 + text.size() + 1, '\0');
        record[0] = 2;
        const uint16_t formId = uint16_t(100 + session);
        std::memcpy(record.data() + 2, &formId, 2);
        const uint32_t length = uint32_t(text.size() + 1);
        std::memcpy(record.data() + 8, &length, 4);
        std::memcpy(record.data() + 12, text.data(), text.size());
        m_intf->NetSend(uint16_t(netId), record.data(), int32_t(record.size()));
    }

    void ClientReceive(uint32_t netId, int32_t size, const char* data)
    {
        // The form id occupies bytes 2 and 3, so anything shorter cannot be read. From 4 to 12
        // bytes there is a form id but no text.
        if (size < 4) {
            log(QString("receive %1 short").arg(netId));
            return;
        }
        uint16_t formId = 0;
        std::memcpy(&formId, data + 2, 2);
        QString text;
        if (size > 12)
            text = QString::fromLatin1(data + 12, qsizetype(strnlen(data + 12, size_t(size - 12))));
        // The type byte goes through uint8_t so that values above 127 are not shown as negative
        // numbers.
        log(QString("receive %1 type %2 form %3 %4").arg(netId).arg(int(uint8_t(data[0]))).arg(formId).arg(text));
    }

    // Puts the twin's path into the interface object before closing, so it is already there when
    // the close is carried out. Only the file name changes; the folder stays that of this module.
    void btnHandOverClick()
    {
        const std::filesystem::path own(m_intf->ModulePath);
        m_intf->ModulePath = (own.parent_path() / TEST_MODULE_TWIN).string();
        ClosePlugin();
    }

    // Ends the sessions first and clears the list, so that a second call disconnects nothing
    // twice.
    void ClosePlugin()
    {
        for (int32_t netId : m_sessions)
            m_intf->NetDisconnect(netId);
        m_sessions.clear();
        m_intf->CloseNoAsk = true;
        // Queued, because this usually runs inside a click on one of the form's own buttons; the
        // parent closes only after that handler has returned. CloseNoAsk is already set by then.
        QMetaObject::invokeMethod(parentWidget(), "close", Qt::QueuedConnection);
    }

    void btnNewWindowClick()
    {
        // The client panel owns the window. It is announced to the shell before it is shown, with
        // title and object name already set; numbers start at 1 and are not reused.
        auto* window = new ui::TForm(pnlClient, ui::FormKind::Child);
        window->setWindowTitle(QString("Window %1").arg(++m_windows));
        window->setObjectName(window->windowTitle());
        m_intf->AddWorkingWindow(window);
        window->show();
    }

    QListWidget* lstEvents = nullptr;
    QPushButton* btnHandOver = nullptr;
    QPushButton* btnClosePlugin = nullptr;
    QPushButton* btnNewWindow = nullptr;
    QWidget* pnlClient = nullptr;
    QMenu* mnuMain = nullptr;
    QAction* miConnect = nullptr;
    QAction* miStatus = nullptr;
    QAction* miModuleHelp = nullptr;

private:
    // A reference to the shell's pointer and not a copy, so a change of that pointer is seen here
    // too.
    THGInterface*& m_intf;
    std::vector<int32_t> m_sessions;
    int m_windows = 0;
};

// Words are read from left to right. "connect" raises the number to at least 1, while "sessions="
// replaces it: "sessions=3 connect" gives 3 and "connect sessions=0" gives 0. Other words are
// ignored, and a count that is not a number throws out of RunDLL.
int sessionsIn(const std::string& params)
{
    std::istringstream words(params);
    std::string word;
    int sessions = 0;
    while (words >> word) {
        if (word == "connect")
            sessions = std::max(sessions, 1);
        else if (word.rfind("sessions=", 0) == 0)
            sessions = std::stoi(word.substr(9));
    }
    return sessions;
}

} // namespace HG_PLUGIN_NAMESPACE

#if TEST_MODULE_KIND != 4
// Stands outside the namespace under the plain name RunDLL. What the module offers goes back
// through the interface object, as there is no return value.
HG_PLUGIN_EXPORT void RunDLL(QWidget* parent, hgshared::THGInterface*& intf)
{
    using namespace HG_PLUGIN_NAMESPACE;
#if TEST_MODULE_KIND == 2
    (void)parent;
    (void)intf;
    throw std::runtime_error("the test module refuses to start");
#else
    auto* form = new TfrmTestModule(parent, intf);
#if TEST_MODULE_KIND == 3
    (void)form; // made, but never written into the interface object
#endif
#if TEST_MODULE_KIND == 1
    intf->MainForm = form;
    intf->MainMenu = form->mnuMain;
    // The callbacks hold a bare pointer to the form, so they must not be called once the form is
    // gone.
    intf->OnStatus = [form](uint32_t netId, int32_t status) { form->ClientStatus(netId, status); };
    intf->OnReceive = [form](uint32_t netId, int32_t size, const char* data) {
        form->ClientReceive(netId, size, data);
    };
    form->log(QString("loaded %1").arg(QString::fromStdString(intf->ShortcutName)));
    // Connecting comes last, so that the form and both callbacks are in place before a status or
    // data can arrive.
    if (const int sessions = sessionsIn(intf->Params); sessions > 0)
        form->connectSessions(sessions);
#endif
#endif
}
#endif

#include "TestModule.moc"
