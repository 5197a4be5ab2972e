// The simulated storage manager and its definition for the plug-ins' end-to-end tests: qnsim started as a child on
// a port the system picks, and a storage-manager definition of the console server written into its registry.
#pragma once

#include "platform/Registry.h"
#include "shell/testing/ChildProgram.h"

#include <memory>
#include <string>

namespace hgtesting {

using namespace std::chrono_literals;

//! Starts qnsim in the home folder with the arguments (--model, --site ...), its output in "<name>.out"; the port
//! it listens on, or an empty text when it was not ready within 20 s.
inline std::string startQnsim(std::unique_ptr<ChildProgram>& program, const QStringList& arguments, const QString& home,
                              const std::string& name = "qnsim")
{
    const std::filesystem::path folder = home.toStdString();
    const std::filesystem::path ready = folder / (name + ".port");
    program = std::make_unique<ChildProgram>(
        buildProgram("qnsim"),
        QStringList{"--port", "0", "--ready-file", QString::fromStdString(ready.string())} + arguments, home,
        folder / (name + ".out"));
    if (!pollUntil([&] { return !fileText(ready).empty(); }, 20s))
        return {};
    return std::to_string(std::stoi(fileText(ready)));
}

//! A storage-manager definition of the console server, as the end-to-end tests write it.
struct ArkelonDefinition
{
    std::string host = "127.0.0.1";
    std::string port;
    std::string account = "ADMIN";
    std::string password = "ADMIN1";
    std::string reconnectInterval = "1";
};

//! Writes the definition under the key (…\QNList\<name>); false when a value could not be written.
inline bool defineArkelon(platform::Registry& registry, const std::string& key, const ArkelonDefinition& definition)
{
    return registry.writeString(key, "DNSName", definition.host) &&
           registry.writeString(key, "DAZEVPort", definition.port) &&
           registry.writeString(key, "Account", definition.account) &&
           registry.writeString(key, "Password", definition.password) &&
           registry.writeString(key, "ReconnectInterval", definition.reconnectInterval);
}

} // namespace hgtesting
