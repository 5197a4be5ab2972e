// Arbitrary expired-volume replies, cut into one to four pieces as the server sends them (the first byte chooses
// the count, the next ones the cuts): the pieces go through the dialog's XML collector, and a complete reply is
// read, perfected and turned into the script and the log in memory. Nothing may crash; every script line holds
// neither a quote, "~", "!" nor a control character and fits a command line; the script holds two lines per
// processed volume and at least one release; a processed volume was listed with two surfaces at least.
#include "admin/browser/XMLCollector.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/storage/FreeExpired.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace arkadmin;

std::vector<uint8_t> replyPiece(uint8_t sequence, std::span<const uint8_t> text)
{
    std::vector<uint8_t> record(kCommandTextOffset, 0);
    record[0] = MT_COMMAND;
    record[1] = sequence;
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    return record;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool safeLine(const std::string& line)
{
    if (line.size() > storage::kMaxCommandLine)
        return false;
    return std::none_of(line.begin(), line.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7f || ch == '"' || ch == '~' || ch == '!';
    });
}

void readAll(const std::string& document)
{
    const auto read = storage::readExpiredSurfaces(document);
    if (!std::holds_alternative<std::vector<storage::ExpiredEntry>>(read))
        return; // the dialog shows the reader's error text
    const auto& surfaces = std::get<std::vector<storage::ExpiredEntry>>(read);
    const storage::PerfectedVolumes volumes = storage::perfectVolumes(surfaces);
    for (const storage::ExpiredEntry& entry : volumes.processed) {
        const auto listed =
            std::count_if(surfaces.begin(), surfaces.end(), [&entry](const storage::ExpiredEntry& surface) {
                return surface.volume.size() >= 2 &&
                       surface.volume.substr(0, surface.volume.size() - 2) == entry.volume;
            });
        check(listed >= 2);
    }
    (void)storage::freeExpiredLog(volumes, "01/01/2026 00:00:00");
    for (const bool wait : {false, true}) {
        const auto script = storage::freeExpiredScript(volumes.processed, wait);
        if (!std::holds_alternative<std::vector<std::string>>(script))
            continue; // refused with the operand named: nothing is written
        const auto& lines = std::get<std::vector<std::string>>(script);
        const size_t count = volumes.processed.size();
        check(lines.size() >= 2 * count + (count > 0 ? 1 : 0) && lines.size() <= 3 * count);
        for (const std::string& line : lines)
            check(safeLine(line));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const std::span<const uint8_t> input(data, size);
    const size_t pieces = size_t(input[0] % 4) + 1;
    std::span<const uint8_t> text = input.subspan(4);
    XMLCollector collector;
    for (size_t piece = 0; piece < pieces; ++piece) {
        const bool last = piece + 1 == pieces;
        const size_t length = last || text.empty() ? text.size() : size_t(input[1 + piece]) % (text.size() + 1);
        const uint8_t sequence = pieces == 1 ? SEQ_ONLY : piece == 0 ? SEQ_FIRST : last ? SEQ_LAST : SEQ_NEXT;
        if (collector.add(replyPiece(sequence, text.first(length))) == XMLCollector::Step::Complete)
            readAll(collector.text());
        text = text.subspan(length);
    }
    return 0;
}
