// TfrmMain's side of the pushes: the peer through which the push reader reaches the main form, the status window,
// the browser and the load window, and the menu commands that read what the pushes keep.
#include "admin/frame/Main.h"

#include "admin/frame/BrowserLink.h"
#include "admin/frame/CodeTables.h"
#include "admin/frame/Debug.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/MiscProps.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/Status.h"

#include "ui/Beep.h"
#include "ui/Screen.h"

#include <QStringList>

#include <algorithm>

namespace arkadmin {

namespace {

// Holds no window pointers of its own: each call looks the window up again through the main form,
// since windows come and go between pushes. The main form owns this object and is held by
// reference.
class MainPushPeer : public PushPeer
{
public:
    explicit MainPushPeer(TfrmMain& main) : m_main(main) {}

    bool logsStatusMessages() const override
    {
        return m_main.frmDebug && m_main.frmDebug->option(DebugOption::StatusMessages);
    }
    void logDebug(std::string_view text) override { m_main.LogDebug(text); }
    bool cursorIsDefault() const override { return ui::Screen::instance().cursor() == ui::Cursor::Default; }
    void restoreDefaultCursor() override { ui::Screen::instance().setCursor(ui::Cursor::Default); }
    bool showAdvisory(std::string_view text) override { return GenFuncs::ShowAdvisory(text); }
    void showError(std::string_view text) override { GenFuncs::ShowErrorBox(text); }
    void closePlugin() override { m_main.ClosePlugin(); }
    void beep() override { ui::beep(); }
    bool statusWindowExists() const override { return status() != nullptr; }
    bool browserExists() const override { return m_main.browser() != nullptr; }
    bool mayReadOperatorMessages() const override
    {
        // Any means that one of the two privileges is enough.
        return HasPrivs(m_main.Privs, Priv::OPERATOR | Priv::CONSOLE, PrivMode::Any);
    }
    // Null when there is no last load window or when it does not implement LoadWindowLink, so the
    // caller must test the result.
    LoadWindowLink* loadWindow() override { return dynamic_cast<LoadWindowLink*>(m_main.LastLoadVol.data()); }
    void clearDevices() override { m_main.Devices.clear(); }
    void addDevice(DeviceRow row) override { m_main.Devices.addRow(std::move(row)); }
    void devicesChanged() override
    {
        // Each box of a refresh may run a nested loop: the windows are looked up again each time.
        if (TfrmStatus* window = status())
            window->RefreshDevices();
        if (BrowserLink* link = m_main.browser())
            link->RefreshDevices();
    }
    void monitorArrived() override
    {
        // ShowStatistics may end up destroying the window. The QPointer turns null in that case,
        // and the second test below stops before the window is used again.
        const QPointer<TfrmStatus> window = status();
        if (!window)
            return;
        window->ShowStatistics();
        if (!window)
            return;
        window->showAsOf();
        window->DrawChart();
    }
    void addMessageLine(std::string_view line, MessageColour colour) override
    {
        if (TfrmStatus* window = status())
            window->AddMessageLine(line, colour);
    }
    void selectStatusWindow() override
    {
        // Both the shell interface and its SelectWorkingWindow callback may be absent, in which
        // case nothing is selected.
        if (hgshared::THGInterface* intf = m_main.Intf(); intf && intf->SelectWorkingWindow)
            intf->SelectWorkingWindow(QString::fromLatin1(TfrmStatus::kCaption));
    }

private:
    TfrmStatus* status() const { return dynamic_cast<TfrmStatus*>(m_main.frmStatus.data()); }

    TfrmMain& m_main;
};

} // namespace

// Creates the reader on first use and returns the same one afterwards. The peer has to exist first
// because the reader is built on a reference to it. OlderBuild() is read only at that first call,
// so a change of its value afterwards would not reach the reader.
PushReader& TfrmMain::pushReader()
{
    if (!m_pushReader) {
        m_pushPeer = std::make_unique<MainPushPeer>(*this);
        m_pushReader = std::make_unique<PushReader>(*m_pushPeer, XMLReplies);
        m_pushReader->acceptPlainMonitorText(OlderBuild());
    }
    return *m_pushReader;
}

void TfrmMain::miGetMsgsClick()
{
    if (hgshared::THGInterface* intf = Intf(); intf && intf->SelectWorkingWindow)
        intf->SelectWorkingWindow(QString::fromLatin1(TfrmStatus::kCaption));
    // Sent whether or not the status window could be selected above.
    SendStartupRequest(14);
}

void TfrmMain::miMediaTypesClick()
{
    QStringList rows;
    // The size is passed along because a string_view need not end in a null character.
    for (std::string_view row : GenFuncs::kMediaTypes)
        rows << QString::fromLatin1(row.data(), qsizetype(row.size()));
    // The table's own order does not matter to the reader of the window: the rows are sorted here
    // by QStringList's default, case-sensitive comparison.
    rows.sort();
    TfrmMiscProps::showText(this, QStringLiteral("Arkelon Media Types"), rows.join(QLatin1Char('\n')));
}

// Without a status window the call does nothing, and the new state is not kept here for a window
// opened later. FormResize comes second so that the layout is worked out with the new station
// setting already in place.
void TfrmMain::operatorStationChanged(bool isOperator)
{
    if (auto* window = dynamic_cast<TfrmStatus*>(frmStatus.data())) {
        window->setOperatorStation(isOperator);
        window->FormResize();
    }
}

} // namespace arkadmin
