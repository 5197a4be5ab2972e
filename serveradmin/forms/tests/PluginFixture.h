// The server administration plug-in on the shared fake shell: a registry of the test's own with the data source,
// the dialog responder every box goes to, and hand-built records as the console server sends them.
#pragma once

#include "serveradmin/forms/Config.h"
#include "serveradmin/forms/Main.h"
#include "serveradmin/records/AdminRecords.h"
#include "serveradmin/records/AdminRequests.h"

#include "platform/Registry.h"
#include "platform/tests/TempFolder.h"
#include "shell/testing/FakeShell.h"
#include "shell/testing/WhenShown.h"
#include "ui/testing/ScriptedResponder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace hgadmin::testing {

using hgtesting::FakeShell;
using hgtesting::SentMessage;
using ui::ModalResult;

constexpr uint32_t s_netId = 7;

//! A configuration reply of the server: the update's layout with type 32, the level and the server's fields.
inline Bytes configReply(AdminConfig config, uint8_t level = 22, const std::string& host = "arkhost")
{
    Bytes reply = buildConfigUpdate(config);
    reply[0] = MT_ADMCONFIG;
    reply[1] = level;
    writeInt16(reply, 36, config.Header.ClientCount);
    writeText(reply, kServerHost, host);
    writeText(reply, kBackup1, config.Header.Backup1.empty() ? "FILE NOT FOUND" : config.Header.Backup1);
    writeText(reply, kBackup2, config.Header.Backup2.empty() ? "FILE NOT FOUND" : config.Header.Backup2);
    size_t position = kConfigHeaderSize;
    for (const AdminQNEntry& entry : config.Entries) {
        writeInt16(std::span(reply).subspan(position), 12, entry.ALogState);
        position += kQNEntrySize;
        for (const AdminPortEntry& port : entry.Ports) {
            writeInt16(std::span(reply).subspan(position), 53, port.State);
            position += kPortEntrySize;
        }
    }
    return reply;
}

inline Bytes statusRecord(int32_t code, std::string_view text = {})
{
    Bytes record{MT_STATUS, 0, 0, 0};
    record.resize(8, 0);
    writeInt32(record, 4, code);
    record.insert(record.end(), text.begin(), text.end());
    return record;
}

//! A configuration with one storage manager and one serial port.
inline AdminConfig oneQNConfig()
{
    AdminConfig config;
    AdminConfigHeader& h = config.Header;
    h.ServerFlags = SF_PRINTLABELS | 0x01000000;
    h.MaxClients = 50;
    h.MaxMessageLength = 200;
    h.ReadConstant = 1;
    h.WriteConstant = 1;
    h.CloseLogAfter = 1000;
    h.ListenPort = "8020";
    h.LogoPosition = "L";
    h.PrinterPort = "COM5";
    h.LogFile = "/var/log/helmgate";
    h.PortLogDir = "/var/log/ports";
    h.MinClientBuild = "2.1";
    AdminQNEntry qn;
    qn.Flags = QNF_QN_UP;
    qn.Reconnect = 5;
    qn.Monitor = 1;
    qn.Statistics = 15;
    qn.Name = "QN1";
    qn.DNSName = "127.0.0.1";
    qn.IPPort = "1200";
    qn.ALogPort = "0";
    qn.Account = "ADMIN";
    qn.Ports = {{"COM3", "A-Port", "QN1", 1, 0, 0, 19200}};
    config.Entries = {qn};
    return config;
}

class PluginTest : public ::testing::Test
{
protected:
    PluginTest() : m_registry(m_folder / "registry.db")
    {
        m_registry.writeString("Software\\Quorvane\\HG\\Systems\\SRV1", "ServerAddress", "arkhost,8020");
        shell.intf->SystemName = "SRV1";
    }

    ~PluginTest() override
    {
        watch.cancel();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TfrmMain* open()
    {
        main = RunPlugin(&shell.host, shell.pointer, m_registry);
        main->resize(900, 700);
        return main;
    }

    //! Opens, connects and starts: the first configuration request is sent.
    void openAndStart()
    {
        open();
        shell.status(s_netId, 3);
        main->SplashGraphicClick();
    }

    //! Opens, starts and loads the configuration; the boxes of the load are answered.
    void loaded(const AdminConfig& config = oneQNConfig(), uint8_t level = 22)
    {
        openAndStart();
        shell.receive(s_netId, configReply(config, level));
        shell.takeSent();
    }

    void deliverPosted()
    {
        ui::testing::runPendingEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    TfrmConfig& config() { return *main->frmConfig; }

    //! The types of the records sent since the last call.
    std::vector<Bytes> sentRecords()
    {
        std::vector<Bytes> records;
        for (const SentMessage& message : shell.takeSent())
            records.push_back(message.bytes);
        return records;
    }

    TempFolder m_folder;
    platform::Registry m_registry;
    ui::testing::ScriptedResponder m_boxes;
    FakeShell shell;
    hgtesting::FormWatch watch;
    QPointer<TfrmMain> main;
};

} // namespace hgadmin::testing
