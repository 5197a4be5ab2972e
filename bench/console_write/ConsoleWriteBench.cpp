// Serial-port output through the text console: 4 MB of lines ending in CR LF, one in ten carrying a VT100
// sequence, written record by record (as port records of up to 512 bytes arrive) into a 250-row colour console
// with deferred updates, the posted update running after each record as the event loop would run it. Against
// it, the same bytes copied into a plain ring of 250 rows of 80 characters in the same run. Reports MB/s of
// both, their ratio, and the console's repaints per MB: with merged updates they follow the records, not the
// lines.
#include "admin/frame/Console.h"

#include "../PairedRounds.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t s_totalBytes = 4u << 20;
constexpr size_t s_recordBytes = 512;

std::string portOutput()
{
    std::string output;
    output.reserve(s_totalBytes + 128);
    for (int line = 0; output.size() < s_totalBytes; ++line) {
        if (line % 10 == 0)
            output += "\x1B[" + std::to_string(line % 24 + 1) + ";1H";
        output += "VOL" + std::to_string(100000 + line) + " ONLINE  LIB01  SLOT " + std::to_string(line % 400) +
                  "  USED 73%\r\n";
    }
    output.resize(s_totalBytes);
    return output;
}

struct CountingClient : arkadmin::ConsoleClient
{
    long repaints = 0;
    bool posted = false;
    void repaint(const arkadmin::ConsoleUpdate&) override { ++repaints; }
    void postUpdate() override { posted = true; }
    void beep() override {}
};

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    const std::string output = portOutput();
    long repaints = 0;
    const auto console = [&] {
        arkadmin::TColorConsole target;
        CountingClient client;
        target.setOptions(arkadmin::coAutoTracking | arkadmin::coLazyWrite);
        target.setRows(250);
        target.setClient(&client);
        target.setVisibleArea(80, 40);
        target.flushUpdate();
        client.repaints = 0;
        const auto start = std::chrono::steady_clock::now();
        for (size_t at = 0; at < output.size(); at += s_recordBytes) {
            target.Write(std::string_view(output).substr(at, s_recordBytes));
            if (client.posted) {
                client.posted = false;
                target.flushUpdate();
            }
        }
        const double elapsed = seconds(start);
        repaints = client.repaints;
        return elapsed;
    };
    const auto ring = [&] {
        std::vector<char> rows(250 * 80, ' ');
        size_t top = 0;
        size_t row = 0;
        size_t col = 0;
        const auto start = std::chrono::steady_clock::now();
        for (char c : output) {
            if (c == '\n') {
                if (row + 1 < 250) {
                    ++row;
                } else {
                    top = (top + 1) % 250;
                    std::memset(rows.data() + ((top + 249) % 250) * 80, ' ', 80);
                }
            } else if (c == '\r') {
                col = 0;
            } else if (col < 80) {
                rows[((top + row) % 250) * 80 + col++] = c;
            }
        }
        const double elapsed = seconds(start);
        volatile char sink = rows[0];
        (void)sink;
        return elapsed;
    };
    const bench::PairedRuns runs = bench::runPairs(7, console, ring);
    const double megabytes = double(output.size()) / double(1 << 20);
    const bench::Spread consoleTime = bench::spreadOf(runs.library);
    const bench::Spread ringTime = bench::spreadOf(runs.baseline);
    std::printf("console_write: %.0f MB of port output, %zu-byte records\n", megabytes, s_recordBytes);
    std::printf("console (TColorConsole, 250 rows, lazy write): %.1f MB/s\n", megabytes / consoleTime.median);
    std::printf("plain ring of rows:                            %.1f MB/s\n", megabytes / ringTime.median);
    std::printf("console time over ring time: %s\n", bench::describe(bench::spreadOf(runs.timeRatios())).c_str());
    std::printf("repaints per MB: %.0f (records per MB: %.0f)\n", double(repaints) / megabytes,
                double(s_totalBytes / s_recordBytes) / megabytes);
    return 0;
}
