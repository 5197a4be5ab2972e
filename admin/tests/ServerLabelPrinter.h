// The console server's label printer for the end-to-end tests: a simulated printer on a pseudo-terminal that the
// server finds as its label-printer port, set up in the server's registry before the server starts.
#pragma once

#include "platform/Registry.h"
#include "sim/peers/LabelPrinterPeer.h"

#include "shell/testing/NetworkShell.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace arkadmin::testing {

//! The printer with the status it answers, linked as port COM7 in the device folder; null after a failure.
inline std::unique_ptr<simpeers::LabelPrinterPeer> addServerLabelPrinter(const QTemporaryDir& serverHome,
                                                                         const QTemporaryDir& deviceFolder,
                                                                         simpeers::LabelPrinterPeer::Status status)
{
    auto created = simpeers::LabelPrinterPeer::create();
    if (!created.ok() || !deviceFolder.isValid()) {
        ADD_FAILURE() << (created.ok() ? std::string("no device folder") : created.error().text);
        return nullptr;
    }
    std::unique_ptr<simpeers::LabelPrinterPeer> printer = std::move(created.value());
    printer->setStatus(status);
    std::filesystem::create_symlink(printer->slavePath(),
                                    std::filesystem::path(deviceFolder.path().toStdString()) / "COM7");
    platform::Registry registry(std::filesystem::path(serverHome.path().toStdString()) / "registry.db");
    const std::string key = std::string(hgtesting::s_serverKey) + "\\LabelPrinter";
    for (const auto& [name, value] : {std::pair{"PrintLabels", "Yes"}, std::pair{"LabelPrinterPort", "COM7"},
                                      std::pair{"BarCodeFont", "Code39"}, std::pair{"LabelFont", "Arial"}})
        if (!registry.writeString(key, name, value)) {
            ADD_FAILURE() << "registry value " << name;
            return nullptr;
        }
    return printer;
}

} // namespace arkadmin::testing
