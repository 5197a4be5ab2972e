// TfrmTerminals: the list of the console server's serial operator-console ports (and its chat) with the users
// attached to each. Asks for the port list when shown and receives it by its tag; ports whose names hold
// "Printer", or that a working window is captioned with, either with the port's name or as its terminal window
// ("<Name> Terminal"), are left out, so that a second terminal window does not attach to the same port.
//
// Open opens a terminal window on the chosen port (kept in `chosenPort`) and closes the dialog with OK.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QListWidget;
class QPushButton;

namespace arkadmin {

//! The caption of a port's terminal window: the name trimmed and capitalised, then " Terminal".
QString terminalWindowTitle(std::string_view portName);

class TfrmTerminals : public TPCForm
{
public:
    explicit TfrmTerminals(TfrmMain* owner);

    QLabel* lblStats;
    QListWidget* lstPorts;
    QPushButton* btnOpen;
    QPushButton* btnCancel;

    struct Port
    {
        std::string name;
        int32_t handle = 0;
    };
    //! The port Open chose.
    std::optional<Port> chosenPort;

    void FormShow() override;
    void ProcessMsg(std::span<const uint8_t> message) override;
    void btnOpenClick();
};

} // namespace arkadmin
