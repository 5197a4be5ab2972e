// The main form's opener of the load-blank-volumes window and the Volume menu's "&Load Blanks...".
#include "admin/frame/BrowserLink.h"
#include "admin/frame/LoadVol.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/WorkingWindow.h"

#include <QLineEdit>

#include <algorithm>

namespace arkadmin {

namespace {

// OpenLoadVol compares its Mode with these two values: 200 presets the library selected in the
// browser, while 201 presets none and needs a filled device list.
constexpr int s_browserLibrary = 200;
constexpr int s_libraryList = 201;

// Testing the size first keeps front() away from an empty name. "LB1" with status "U" passes,
// while "LB12" or "DR1" with the same status does not.
bool isActiveLibrary(const DeviceRow& row)
{
    return row.device.size() == 3 && row.device.front() == 'L' && row.status.starts_with("U");
}

} // namespace

TfrmLoadVol* TfrmMain::OpenLoadVol(int Mode)
{
    std::string library;
    if (Mode == s_browserLibrary) {
        if (BrowserLink* link = browser())
            library = link->selectedLibrary();
    } else if (Mode == s_libraryList && Devices.empty()) {
        GenFuncs::ShowWarningBox(
            "Library information is not quite ready yet. Please wait a few seconds and try again.");
        return nullptr;
    }
    TfrmLoadVol* window = openWorkingWindow<TfrmLoadVol>(
        *this, "Attempt to create Library Task window failed.",
        [&](TfrmLoadVol& load) {
            load.LibPreselected = Mode == s_browserLibrary;
            if (load.LibPreselected)
                load.edtLib->setText(QString::fromStdString(library));
        },
        [](TfrmLoadVol& load) { load.Prepare(); });
    // A failed opening leaves LastLoadVol as it was. The push peer's loadWindow() finds the load
    // window through this member.
    if (window)
        LastLoadVol = window;
    return window;
}

void TfrmMain::miLoadBlanksClick()
{
    const std::vector<DeviceRow>& rows = Devices.rows();
    // none_of is true for an empty list too, so with no devices at all this box appears and
    // OpenLoadVol's "not quite ready" box is not reached from here.
    if (std::none_of(rows.begin(), rows.end(), isActiveLibrary)) {
        GenFuncs::ShowWarningBox("There are currently no active libraries into which blank volumes can be loaded.");
        return;
    }
    (void)OpenLoadVol(s_libraryList);
}

} // namespace arkadmin
