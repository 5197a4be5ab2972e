/*
 * Turns a line-based script into a list of steps and plays them on a ConsolePeer. The whole script
 * is parsed before anything is played, so a bad line is reported with its number and no output has
 * gone out. Escapes, bursts and operator messages are expanded to bytes while parsing; playing
 * then needs just three kinds of step: write, sleep and expect. The parsing helpers pass around
 * views into the caller's script, and the steps keep their own copies of the bytes.
 */
#include "sim/peers/ConsoleScript.h"

#include "sim/peers/ConsolePeer.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <thread>

namespace simpeers {

namespace {

constexpr auto PiecePause = std::chrono::milliseconds(50);

platform::Error badLine(size_t number, std::string_view why)
{
    return platform::Error{EINVAL, "script line " + std::to_string(number) + ": " + std::string(why)};
}

// The whole word has to be decimal digits that fit in size_t: an empty word, "-1", "12a", " 5" and
// an overflowing number all give nullopt.
std::optional<size_t> parseCount(std::string_view word)
{
    size_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// The first blank-separated word of text, which loses it and the blank after it.
std::string_view takeWord(std::string_view& text)
{
    const size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // One blank goes and further ones stay: "write  hi" with two blanks leaves " hi" as the text,
    // so a script can write leading blanks.
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    return word;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

platform::Result<std::string> unescapeConsoleText(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (++i >= text.size())
            return platform::Error{EINVAL, "a backslash ends the text"};
        switch (text[i]) {
        case 'r':
            result += '\r';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case '\\':
            result += '\\';
            break;
        case 'x': {
            // The bounds are checked before each digit is read, so a text ending in "\x4" is an
            // error rather than a read past the end.
            const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return platform::Error{EINVAL, "\\x needs two hexadecimal digits"};
            // For "\x41" this is 4 * 16 + 1 = 65, the letter A. The two digits are then skipped
            // here and the x by the loop's own step.
            result += char(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return platform::Error{EINVAL, std::string("unknown escape \\") + text[i]};
        }
    }
    return result;
}

// Each line starts one letter further on than the line before, so neighbouring lines differ and a
// lost or repeated one shows. The count includes the line ends: 65 bytes are 62 characters from A
// on, CR, LF and the B that opens the second line. A count of 63 ends on a bare CR, and 0 gives an
// empty string.
std::string burstBytes(size_t count)
{
    static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string result;
    result.reserve(count);
    size_t line = 0;
    while (result.size() < count) {
        for (size_t i = 0; i < 62 && result.size() < count; ++i)
            result += Letters[(i + line) % Letters.size()];
        if (result.size() < count)
            result += '\r';
        if (result.size() < count)
            result += '\n';
        ++line;
    }
    return result;
}

std::string operatorMessage(std::string_view text)
{
    // The announcement takes 29 bytes (26 visible, then CR CR LF), so an opermsg cut of 29 parts
    // it from the text.
    return "*****  QN OPERATOR MESSAGE\r\r\n" + std::string(text) + "\r";
}

platform::Result<std::vector<ScriptStep>> parseConsoleScript(std::string_view script)
{
    std::vector<ScriptStep> steps;
    size_t number = 0;
    while (!script.empty()) {
        // Counted before blank lines and comments are skipped, so that error messages give the
        // line's place in the script as written.
        ++number;
        const size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        // Lets a script with CR LF line ends parse like one with LF; otherwise the CR would end up
        // in the text or spoil a number.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.starts_with('#'))
            continue;

        const std::string_view verb = takeWord(line);
        ScriptStep step;
        if (verb == "write" || verb == "opermsg") {
            if (verb == "opermsg") {
                // Takes the cut off the front of line, which leaves the message text for the
                // unescaping below.
                const auto cut = parseCount(takeWord(line));
                if (!cut)
                    return badLine(number, "opermsg needs a cut and a text");
                step.cut = *cut;
            }
            auto text = unescapeConsoleText(line);
            if (!text)
                return badLine(number, text.error().text);
            // The cut of an opermsg therefore counts bytes of the finished message, announcement
            // included and escapes already replaced.
            step.bytes = verb == "write" ? text.value() : operatorMessage(text.value());
        } else if (verb == "burst") {
            const auto count = parseCount(line);
            if (!count)
                return badLine(number, "burst needs a byte count");
            step.bytes = burstBytes(*count);
        } else if (verb == "sleep") {
            const auto ms = parseCount(line);
            if (!ms)
                return badLine(number, "sleep needs milliseconds");
            step.kind = ScriptStep::Kind::Sleep;
            step.ms = std::chrono::milliseconds(*ms);
        } else if (verb == "expect") {
            // The first number has to be taken off before the rest is parsed as the time-out.
            const auto count = parseCount(takeWord(line));
            const auto ms = parseCount(line);
            if (!count || !ms)
                return badLine(number, "expect needs a byte count and milliseconds");
            step.kind = ScriptStep::Kind::Expect;
            step.count = *count;
            step.ms = std::chrono::milliseconds(*ms);
        } else {
            return badLine(number, "unknown step " + std::string(verb));
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

platform::Result<void> runConsoleScript(ConsolePeer& peer, const std::vector<ScriptStep>& steps,
                                        const std::function<bool()>& stopRequested)
{
    for (const ScriptStep& step : steps) {
        // Asked before each step only: a sleep or an expect under way runs its full time. An empty
        // function means the script is not stopped early.
        if (stopRequested && stopRequested())
            return {};
        switch (step.kind) {
        case ScriptStep::Kind::Write: {
            // Plain writes and bursts leave the cut at 0, which writeInPieces() passes over, as it
            // does a cut at or past the end; the bytes then go out without a pause.
            const size_t cuts[] = {step.cut};
            HG_TRY(peer.writeInPieces(step.bytes, cuts, PiecePause));
            break;
        }
        case ScriptStep::Kind::Sleep:
            std::this_thread::sleep_for(step.ms);
            break;
        case ScriptStep::Kind::Expect:
            // The count runs from the peer's creation, not from the previous step: after "expect 3
            // 1000", an "expect 5 1000" waits for two more bytes.
            if (!peer.waitForReceived(step.count, step.ms))
                return platform::Error{ETIMEDOUT, "expected " + std::to_string(step.count) + " bytes, received " +
                                                      std::to_string(peer.received().size())};
            break;
        }
    }
    return {};
}

} // namespace simpeers
