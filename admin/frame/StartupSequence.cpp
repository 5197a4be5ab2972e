#include "admin/frame/StartupSequence.h"

#include "admin/frame/Main.h"

#include "platform/Registry.h"

namespace arkadmin {

namespace {

constexpr std::string_view s_systemsKey = "Software\\Quorvane\\HG\\Systems";

} // namespace

void StartupSequence::ConnectServer()
{
    m_main.setPanelText(0, {});
    hgshared::THGInterface* intf = m_main.Intf();
    if (!intf)
        return;
    platform::Registry& registry = m_main.environment().registry;
    const std::string key = platform::joinKey(s_systemsKey, intf->SystemName);
    if (!intf->SystemName.empty() && registry.keyExists(key)) {
        m_main.QNName = registry.readString(key, "QNName").valueOr({});
        m_main.ServerAddress = registry.readString(key, "ServerAddress").valueOr({});
    }
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // A failed connection is reported through the session's events.
    intf->NetId = intf->NetConnect ? intf->NetConnect(&m_main, m_main.ServerAddress) : 0;
    m_main.setPanelText(0, QString::fromStdString("Contacting HG Server at " + m_main.ServerAddress));
}

void StartupSequence::sessionStatus(int16_t /*status*/) {}

void StartupSequence::reply(std::span<const uint8_t> /*message*/) {}

} // namespace arkadmin
