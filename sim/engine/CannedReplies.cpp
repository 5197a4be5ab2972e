/*
 * Answers a command line from the first reply record whose COMMAND matches it, giving its lines
 * and delay. The check over all records uses the same two parsers as the lookup, so a record that
 * passes it also yields a reply when its command is given.
 */
#include "sim/engine/CannedReplies.h"

#include "sim/engine/Text.h"
#include "sim/peers/ConsoleScript.h"

#include <charconv>

namespace qnsim {

namespace {

constexpr std::string_view s_kind = "reply";

// A missing or blank delay means 0; std::nullopt stands for text that cannot be read.
std::optional<std::chrono::milliseconds> delayOf(const Record& reply)
{
    const std::string_view text = text::trim(reply.get("DELAY_MS"));
    if (text.empty())
        return std::chrono::milliseconds{0};
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "80ms" stops before the end and is refused, as are negative
    // and overflowing values.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return std::chrono::milliseconds{value};
}

platform::Result<std::vector<std::string>> linesOf(const Record& reply)
{
    auto text = simpeers::unescapeConsoleText(reply.get("LINES"));
    if (!text)
        return text.error();
    std::vector<std::string> lines;
    if (text->empty())
        return lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text->find('\n', start);
        std::string line = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // A line feed at the very end closes the last line without opening an empty one:
        // "a\r\nb\r\n" gives "a" and "b", while "a\n\nb" keeps its empty middle line.
        if (end == std::string::npos || end + 1 == text->size())
            return lines;
        start = end + 1;
    }
}

} // namespace

std::optional<CommandReply> cannedReply(const SiteModel& model, std::string_view line)
{
    const std::string_view wanted = text::trim(line);
    // The first matching record decides; if it is unreadable, later ones with the same command are
    // not tried.
    for (const Record& reply : model.records(s_kind)) {
        if (!text::equalsNoCase(text::trim(reply.get("COMMAND")), wanted))
            continue;
        auto lines = linesOf(reply);
        const std::optional<std::chrono::milliseconds> delay = delayOf(reply);
        if (!lines || !delay)
            return std::nullopt; // refused when the fixture was read
        CommandReply canned;
        canned.lines = std::move(*lines);
        canned.delay = *delay;
        return canned;
    }
    return std::nullopt;
}

platform::Result<void> checkCannedReplies(const SiteModel& model)
{
    for (const Record& reply : model.records(s_kind)) {
        const std::string name = "reply \"" + std::string(reply.get("COMMAND")) + "\"";
        if (auto lines = linesOf(reply); !lines)
            return platform::Error{0, name + ": LINES: " + lines.error().text};
        if (!delayOf(reply))
            return platform::Error{0, name + ": DELAY_MS is no count of milliseconds"};
    }
    return {};
}

} // namespace qnsim
