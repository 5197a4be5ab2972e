// smtpsink: the mail sink as a program, for scripts and the demo.
//
//   smtpsink --port N [--folder DIR]
//
// Listens on 127.0.0.1 port N (0: any free port) and prints the bound port on a line of its own. With --folder, each
// message taken is written there as message-<n>.txt: the greeting name, the sender and the recipients on lines of
// their own, a blank line, then the message as it was sent. SIGTERM or SIGINT stops it; the exit status is then 0.
#include "sim/mail/SmtpSink.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

constexpr const char* Usage = "usage: smtpsink --port N [--folder DIR]\n";

void writeMessage(const std::filesystem::path& folder, size_t number, const smtpsink::Message& message)
{
    std::ofstream file(folder / ("message-" + std::to_string(number) + ".txt"), std::ios::binary | std::ios::trunc);
    file << "greeting " << message.greeting << "\nfrom " << message.from << "\n";
    for (const std::string& recipient : message.recipients)
        file << "to " << recipient << "\n";
    file << "\n" << message.data;
}

} // namespace

int main(int argc, char** argv)
{
    long port = -1;
    std::string folder;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--port")
            port = std::strtol(argv[i + 1], nullptr, 10);
        else if (option == "--folder")
            folder = argv[i + 1];
        else
            port = -2;
    }
    if (port < 0 || port > 65535 || argc % 2 == 0) {
        std::cerr << Usage;
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    smtpsink::SmtpSink sink(static_cast<uint16_t>(port));
    if (auto started = sink.start(); !started) {
        std::cerr << "smtpsink: " << started.error().text << "\n";
        return 1;
    }
    std::cout << sink.port() << std::endl;

    // The messages are written as they come, by a thread that ends with the sink.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        size_t written = 0;
        while (!done.load()) {
            if (!sink.waitForMessages(written + 1, std::chrono::milliseconds(200)) || folder.empty())
                continue;
            const auto messages = sink.messages();
            for (; written < messages.size(); ++written)
                writeMessage(folder, written + 1, messages[written]);
        }
    });
    int received = 0;
    sigwait(&stopSignals, &received);
    done.store(true);
    writer.join();
    sink.stop();
    return 0;
}
