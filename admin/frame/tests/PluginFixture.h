// A plug-in instance on a fake shell: the host window, an interface object whose shell functions record what the
// plug-in asks (sent messages, connections, menu states, working windows), a registry and installation folder of
// the test's own, and helpers that deliver hand-built console records to the plug-in's handlers.
#pragma once

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/PCForm.h"
#include "admin/frame/TaskForm.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/testing/ScriptedResponder.h"

#include "RecordBuilders.h"
#include "TempFolder.h"
#include "shell/testing/FakeHost.h"
#include "shell/testing/FakeShell.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace arkadmin::testing {

using hgtesting::FakeHost;

using hgtesting::FakeShell;
using hgtesting::MenuStateCall;
using hgtesting::SentMessage;

// Hand-built records as the console server sends them (the header and numbers: RecordBuilders.h).

inline Bytes statusRecord(uint16_t formId, int32_t code, std::string_view text = {})
{
    Bytes record = header(MT_STATUS, formId);
    appendInt32(record, code);
    record.insert(record.end(), text.begin(), text.end());
    return record;
}

inline Bytes commandReply(uint16_t formId, std::string_view text, uint8_t sequence = SEQ_ONLY)
{
    Bytes record = header(MT_COMMAND, formId, sequence);
    record.resize(12, 0);
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    return record;
}

inline Bytes signonEcho(uint16_t formId, uint8_t result)
{
    Bytes record = buildSignonRecord(formId, "ADMIN", "", result, "ARK1");
    return record;
}

inline Bytes sqlReply(uint16_t formId, int32_t error)
{
    Bytes record = header(MT_QDREQUEST, formId);
    appendInt32(record, error);
    appendInt32(record, 0);
    appendInt32(record, 0);
    return record;
}

//! A port list (MT_COMMLIST): the count, then per port its users, a handle counted from 100 and its name.
inline Bytes commListReply(uint16_t formId, std::vector<std::pair<std::string, int32_t>> ports)
{
    Bytes record = header(MT_COMMLIST, formId);
    appendInt32(record, int32_t(ports.size()));
    int32_t handle = 100;
    for (const auto& [name, users] : ports) {
        appendInt32(record, users);
        appendInt32(record, handle++);
        std::string field = name;
        field.resize(21, '\0');
        record.insert(record.end(), field.begin(), field.end());
    }
    return record;
}

inline Bytes pushRecord(uint8_t kind, std::string_view text)
{
    Bytes record = header(MT_PUSH, 0);
    record.push_back(kind);
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    return record;
}

//! A dialog of the plug-in that records the replies it is handed.
class RecordingDialog : public TPCForm
{
public:
    explicit RecordingDialog(TfrmMain* main) : TPCForm(main, ui::FormKind::Window) { frmMain = main; }

    void ProcessMsg(std::span<const uint8_t> message) override
    {
        replies.emplace_back(message.begin(), message.end());
        if (throwOnReply)
            throw std::runtime_error("reply handler failed");
    }

    std::vector<Bytes> replies;
    bool throwOnReply = false;
};

//! A task form of the plug-in that records its session's traffic.
class RecordingTaskForm : public TTaskForm
{
public:
    RecordingTaskForm(TfrmMain* main, int32_t session) : TTaskForm(main, ui::FormKind::Window)
    {
        frmMain = main;
        SessionID = session;
    }

    void ProcessSessionMsg(std::span<const uint8_t> message) override
    {
        messages.emplace_back(message.begin(), message.end());
        if (throwOnMessage)
            throw std::runtime_error("session handler failed");
    }
    void ProcessSessionStatus(int16_t status) override { statuses.push_back(status); }

    std::vector<Bytes> messages;
    std::vector<int16_t> statuses;
    bool throwOnMessage = false;
};

//! The registry, installation folder and preferences of one test; the dialog responder every box goes to.
class PluginTest : public ::testing::Test
{
protected:
    PluginTest() : m_registry(m_folder / "registry.db")
    {
        m_registry.writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "QNName", "ARK1");
        m_registry.writeString("Software\\Quorvane\\HG\\Systems\\ARK1", "ServerAddress", "127.0.0.1,8020");
    }

    ~PluginTest() override
    {
        for (auto& instance : m_instances)
            delete instance.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PluginEnvironment environment() { return {m_registry, m_folder.path()}; }

    //! Opens an instance on the shell, as RunDLL does; the preferences as the first run makes them.
    TfrmMain* open(FakeShell& shell, Configuration configuration = Configuration::Current)
    {
        PluginEnvironment settings = environment();
        settings.configuration = configuration;
        TfrmMain* main = RunPlugin(&shell.host, shell.pointer, settings);
        m_instances.emplace_back(main);
        main->resize(800, 600);
        return main;
    }

    TempFolder m_folder;
    platform::Registry m_registry;
    ui::testing::ScriptedResponder m_boxes;
    std::vector<QPointer<TfrmMain>> m_instances;
};

} // namespace arkadmin::testing
