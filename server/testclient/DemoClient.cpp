// hgconsole-demo: the console server's demo helper.
//
//   hgconsole-demo configure --qn NAME --host HOST --port PORT --account ACCOUNT --password PASSWORD
//                            [--listen-port PORT] [--alog-port PORT]
//       writes a storage-manager definition (and the server's listening port) into the configuration of the
//       installation folder ($HELMGATE_HOME), as the server administration would: reconnect, status monitor and
//       device statistics every minute, the default ten relational-database sessions, and with --alog-port the port
//       of the storage manager's activity-log server.
//   hgconsole-demo session --port PORT --qn NAME --account ACCOUNT --password PASSWORD --command TEXT
//                          [--host HOST] [--wait SECONDS]
//       connects to a console server (waiting up to --wait seconds for it to listen), lists its storage managers,
//       signs on, runs the command, prints its output and signs off. Exit status 0 when the command's output came.
#include "platform/Registry.h"
#include "server/core/ConsoleProtocol.h"
#include "server/core/RegistryValues.h"
#include "server/testclient/ConsoleTestClient.h"

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <thread>

using namespace hgserver;
using namespace std::chrono_literals;

namespace {

constexpr const char* Usage =
    "usage: hgconsole-demo configure --qn NAME --host HOST --port PORT --account ACCOUNT --password PASSWORD "
    "[--listen-port PORT] [--alog-port PORT]\n"
    "       hgconsole-demo session --port PORT --qn NAME --account ACCOUNT --password PASSWORD --command TEXT "
    "[--host HOST] [--wait SECONDS]\n";

using Options = std::map<std::string, std::string>;

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 2; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            return false;
        options[name.substr(2)] = argv[i + 1];
    }
    return true;
}

bool require(const Options& options, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (options.count(name) == 0) {
            std::cerr << "hgconsole-demo: --" << name << " is needed\n";
            return false;
        }
    }
    return true;
}

int configure(const Options& options)
{
    if (!require(options, {"qn", "host", "port", "account", "password"}))
        return 2;
    auto& registry = platform::Registry::machine();
    const std::string key = serverKey("QNList\\" + options.at("qn"));
    bool written = registry.writeString(key, "DNSName", options.at("host")) &&
                   registry.writeString(key, "DAZEVPort", options.at("port")) &&
                   registry.writeString(key, "Account", options.at("account")) &&
                   registry.writeString(key, "Password", options.at("password")) &&
                   registry.writeString(key, "ReconnectInterval", "1") &&
                   // Without the monitor a lost storage manager would go unnoticed until a client's command.
                   registry.writeString(key, "MonitorInterval", "1") &&
                   registry.writeString(key, "DevStatsInterval", "1") &&
                   registry.writeString(key, "MaxQDSessions", "10");
    if (options.count("listen-port") != 0)
        written = written && registry.writeString(serverKey(), "ListenPort", options.at("listen-port"));
    if (options.count("alog-port") != 0)
        written = written && registry.writeString(key + "\\ActLog", "ALogPort", options.at("alog-port"));
    if (!written) {
        std::cerr << "hgconsole-demo: the configuration could not be written\n";
        return 1;
    }
    return 0;
}

std::unique_ptr<hgconsole::ConsoleTestClient> connectWithin(const std::string& host, uint16_t port,
                                                            std::chrono::seconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        auto client = hgconsole::ConsoleTestClient::connect(host, port, 2s);
        if (client.ok())
            return std::move(client.value());
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cerr << "hgconsole-demo: " << client.error().text << "\n";
            return nullptr;
        }
        std::this_thread::sleep_for(250ms);
    }
}

int session(const Options& options)
{
    if (!require(options, {"port", "qn", "account", "password", "command"}))
        return 2;
    const std::string host = options.count("host") != 0 ? options.at("host") : "127.0.0.1";
    const auto wait = std::chrono::seconds(options.count("wait") != 0 ? std::stoi(options.at("wait")) : 10);
    auto client = connectWithin(host, static_cast<uint16_t>(std::stoi(options.at("port"))), wait);
    if (!client)
        return 1;

    client->sendQNList(1, SERVER_IFACE_LEVEL);
    auto list = client->receiveReply(1);
    if (!list) {
        std::cerr << "hgconsole-demo: no storage-manager list came\n";
        return 1;
    }
    const auto listRecord = readRecord<TQNListRec>(list->pieces.at(0));
    std::cout << "Storage managers of the server:";
    for (int32_t i = 0; i < listRecord.Count && i < int32_t(QNLIST_MAX_ENTRIES); ++i)
        std::cout << " " << fieldText(listRecord.Entries[i].Name) << (listRecord.Entries[i].Up ? " (up)" : " (down)");
    std::cout << "\n";

    // The server's storage-manager thread may still be signing on: a refused sign-on is tried again.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    uint8_t result = SIGNON_REJECTED;
    for (;;) {
        client->sendSignon(2, options.at("account"), options.at("password"), options.at("qn"));
        auto signon = client->receiveReply(2);
        if (!signon) {
            std::cerr << "hgconsole-demo: no sign-on reply came\n";
            return 1;
        }
        result = readRecord<TSignonRec>(signon->pieces.at(0)).Op;
        if (result == SIGNON_OK || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(500ms);
    }
    if (result != SIGNON_OK) {
        std::cerr << "hgconsole-demo: sign-on refused (result " << int(result) << ")\n";
        return 1;
    }
    std::cout << "Signed on to " << options.at("qn") << " as " << options.at("account") << "\n";

    std::cout << "> " << options.at("command") << "\n";
    client->sendCommand(3, options.at("command"));
    auto reply = client->receiveReply(3, 30s);
    if (!reply) {
        std::cerr << "hgconsole-demo: the command's output did not come\n";
        return 1;
    }
    if (reply->type == MT_STATUS) {
        std::cout << "status " << readRecord<TStatusRec>(reply->pieces.at(0)).Code << ": "
                  << statusText(reply->pieces[0]) << "\n";
        return 1;
    }
    for (const std::string& line : reply->commandLines())
        std::cout << line << "\n";
    std::cout << "(" << reply->pieces.size() << " piece" << (reply->pieces.size() == 1 ? "" : "s") << ")\n";
    client->sendSignoff(4);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc < 2 || !parseOptions(argc, argv, options)) {
        std::cerr << Usage;
        return 2;
    }
    const std::string command = argv[1];
    if (command == "configure")
        return configure(options);
    if (command == "session")
        return session(options);
    std::cerr << Usage;
    return 2;
}
