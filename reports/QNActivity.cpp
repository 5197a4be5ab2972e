#include "reports/QNActivity.h"

#include "reports/Main.h"
#include "reports/Settings.h"

#include "platform/Registry.h"
#include "shell/shared/THGInterface.h"
#include "ui/DialogService.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace arkeo {

namespace {

constexpr size_t SignonNameOffset = 51;
constexpr size_t SignonNameField = 8;
constexpr size_t SignonActionOffset = 50;

std::string textValue(platform::Registry& registry, std::string_view key, std::string_view name)
{
    platform::Result<std::string> text = registry.readString(key, name);
    return text ? *text : std::string();
}

//! The first data source whose key gives a storage manager and a server address.
std::optional<std::string> firstUsableDataSource(platform::Registry& registry)
{
    for (const std::string& name : registry.subkeyNames(SystemsKey)) {
        const std::string key = dataSourceKey(name);
        if (!textValue(registry, key, "QNName").empty() && !textValue(registry, key, "ServerAddress").empty())
            return name;
    }
    return std::nullopt;
}

void showError(const QString& text)
{
    ui::messageBox(ui::MessageKind::Error, text);
}

} // namespace

std::array<uint8_t, ViewerSignonSize> viewerSignonRecord(std::string_view storageManager)
{
    std::array<uint8_t, ViewerSignonSize> record{};
    record[0] = 1; // MT_SIGNON; sequence, form id, account and password stay 0
    record[SignonActionOffset] = 1;
    const size_t length = std::min(storageManager.size(), SignonNameField - 1);
    std::memcpy(record.data() + SignonNameOffset, storageManager.data(), length);
    return record;
}

TfrmQNActivity::TfrmQNActivity(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmQNActivity"));
}

bool TfrmQNActivity::Setup(TfrmMain& main)
{
    TWorkingWindow::Setup(main);
    platform::Registry& registry = main.registry();
    if (!registry.isOpen()) {
        showError(QStringLiteral("Unable to use registry."));
        return false;
    }
    // FIXME: with several usable data sources the user chooses one; the first is taken until that dialog exists.
    const std::optional<std::string> name = firstUsableDataSource(registry);
    if (!name) {
        showError(QStringLiteral("No data sources are configured with a Arkelon system\nand HG server. Realtime "
                                 "monitoring is not possible."));
        return false;
    }
    DataSourceName = *name;
    const std::string key = dataSourceKey(DataSourceName);
    const std::string address = textValue(registry, key, "ServerAddress");
    MonitorQN = textValue(registry, key, "QNName");
    Libraries = int32_t(registry.readDword(key, "Libraries").valueOr(0));
    Devices = int32_t(registry.readDword(key, "Devices").valueOr(0));
    if (address.empty() || address.front() == ',' || MonitorQN.empty()) {
        showError(QStringLiteral("One or more of the properties for data source ") +
                  QString::fromStdString(DataSourceName) +
                  QStringLiteral(" is blank.\nYou must complete the configuration of the data source before\n"
                                 "real-time monitoring is possible."));
        return false;
    }
    setWindowTitle(QStringLiteral("Activity on ") + QString::fromStdString(DataSourceName));
    hgshared::THGInterface* intf = main.Intf();
    ConnNo = intf && intf->NetConnect ? intf->NetConnect(&main, address) : 0;
    if (ConnNo <= 0) {
        showError(QStringLiteral("Error connecting to HG Server. Return code: ") + QString::number(ConnNo));
        return false;
    }
    return true;
}

void TfrmQNActivity::SendViewerSignon()
{
    TfrmMain* frame = main();
    hgshared::THGInterface* intf = frame ? frame->Intf() : nullptr;
    if (!intf || !intf->NetSend || ConnNo <= 0)
        return;
    const std::array<uint8_t, ViewerSignonSize> record = viewerSignonRecord(MonitorQN);
    intf->NetSend(uint16_t(ConnNo), record.data(), int32_t(record.size()));
}

void TfrmQNActivity::ProcessMonitorText(std::span<const uint8_t> message)
{
    // FIXME: the monitor's charts and grid come with its own work; the messages are kept meanwhile.
    monitorMessages.emplace_back(message.begin(), message.end());
}

TfrmQNActivity::~TfrmQNActivity()
{
    endConnection();
}

void TfrmQNActivity::endConnection()
{
    TfrmMain* frame = main();
    if (ConnNo > 0 && frame)
        if (hgshared::THGInterface* intf = frame->Intf(); intf && intf->NetDisconnect)
            intf->NetDisconnect(ConnNo);
    ConnNo = 0;
}

void TfrmQNActivity::FormClose(ui::CloseAction& action)
{
    endConnection();
    TWorkingWindow::FormClose(action);
}

} // namespace arkeo
