/*
 * Turns the text of a fixture into a Site and answers lookups in it. Parsing goes line by line:
 * directive() gives a line to the command or file that is open, and otherwise to siteDirective(),
 * which may open one; "end" moves the finished block into the site. The parsing members return an
 * empty string on success and the problem's text otherwise, and the first problem stops the parse
 * with its line number. Lookups ignore case for accounts and commands but compare file names
 * exactly. The functions at the end build blocks and records for faults and generated files.
 */
#include "sim/qnsim/Site.h"

#include "sim/qnsim/BlockLink.h"
#include "sim/qnsim/Frames.h"
#include "sim/qnsim/WireCodec.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace qnsim {

namespace {

// The carriage return counts as a blank, so fixtures with CRLF line ends read like the others.
constexpr std::string_view Blanks = " \t\r";

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

// Walks the words of one directive; rest() gives the text after the words taken so far.
class Words
{
public:
    // The words are views into the fixture's text and are valid only while it lives, so members
    // that keep a value copy it.
    explicit Words(std::string_view line) : m_rest(line) {}

    // At the end of the line this gives an empty word and no error; callers take an empty word as
    // a missing one.
    std::string_view next()
    {
        skipBlanks();
        const size_t end = std::min(m_rest.find_first_of(Blanks), m_rest.size());
        const std::string_view word = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return word;
    }
    //! The rest of the line after one separating blank, kept as it stands (trailing CR dropped).
    std::string_view rest() const
    {
        // After the word line in "line   hello", one of the three blanks is dropped and two stay
        // in front of hello, so a fixture can indent its output lines.
        std::string_view text = m_rest;
        if (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        return text;
    }
    bool atEnd() const { return trimmed(m_rest).empty(); }

private:
    void skipBlanks()
    {
        const size_t first = m_rest.find_first_not_of(Blanks);
        m_rest.remove_prefix(first == std::string_view::npos ? m_rest.size() : first);
    }

    std::string_view m_rest;
};

// Takes a decimal or 0x number that fills the whole word: "0x10" gives 16, while "12a", "+5", an
// empty word and a value too large for long long give nothing. Callers check their own range
// before they narrow the result.
std::optional<long long> parseInteger(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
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

// Turns backslash escapes into bytes: a\x41\n becomes the three bytes a, A and line feed. A
// backslash at the very end, an unknown escape or a missing hex digit makes the whole text fail,
// so a slip in a fixture is reported and not sent.
std::optional<std::string> unescape(std::string_view text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(text[i]);
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '0':
            bytes.push_back('\0');
            break;
        case 'n':
            bytes.push_back('\n');
            break;
        case 'r':
            bytes.push_back('\r');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case '\\':
            bytes.push_back('\\');
            break;
        case 'x': {
            // Each look ahead is tested against the size first, so \x4 at the end of the text
            // gives -1 for the missing digit and does not read past it. The digits 4 and 1 make 4
            // * 16 + 1 = 65.
            const int high = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(char(high * 16 + low));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

// Reads one fixture; each directive is taken by the member named after its kind.
class SiteParser
{
public:
    // A parser serves for one fixture, as its site is moved out at the end. An empty text is valid
    // and gives a site with its default settings.
    platform::Result<Site> parse(std::string_view text)
    {
        int number = 0;
        while (!text.empty()) {
            const size_t end = std::min(text.find('\n'), text.size());
            const std::string_view line = text.substr(0, end);
            // The last line may lack its newline: end is then the size of the text, and min()
            // keeps remove_prefix() within it.
            text.remove_prefix(std::min(end + 1, text.size()));
            ++number;
            if (std::string problem = directive(line, number); !problem.empty())
                return platform::Error{number, "line " + std::to_string(number) + ": " + problem};
        }
        // A block still open here is reported at the line that began it, because the text's last
        // line would say nothing about which "end" is missing.
        if (m_command)
            return platform::Error{m_commandStart, "line " + std::to_string(m_commandStart) + ": command \"" +
                                                       m_command->line + "\" has no end"};
        if (m_file)
            return platform::Error{m_commandStart, "line " + std::to_string(m_commandStart) + ": file \"" +
                                                       m_file->attributes.name + "\" has no end"};
        return std::move(m_site);
    }

private:
    // While a block is open, its own reader takes the lines, and a site directive is an unknown
    // step there. Blocks therefore cannot nest, and m_command and m_file are not set together.
    std::string directive(std::string_view line, int number)
    {
        Words words(line);
        const std::string_view keyword = words.next();
        // Comments and empty lines are skipped inside blocks too. The # counts only at the start
        // of the first word: in "line # 5" it is part of the text.
        if (keyword.empty() || keyword.starts_with('#'))
            return {};
        if (m_command)
            return commandStep(keyword, words);
        if (m_file)
            return fileStep(keyword, words);
        // Set for each directive outside a block. When that directive opens one, the number stays
        // until the block ends, for files as well as commands.
        m_commandStart = number;
        return siteDirective(keyword, words);
    }

    std::string siteDirective(std::string_view keyword, Words& words)
    {
        ServerSettings& settings = m_site.settings;
        if (keyword == "level" || keyword == "version" || keyword == "ttno") {
            const auto value = parseInteger(words.next());
            // The range is checked on the wide value, before it is narrowed to int, and nothing
            // may follow the number.
            if (!value || *value < -2147483647 || *value > 2147483647 || !words.atEnd())
                return std::string(keyword) + " needs one number";
            (keyword == "level"     ? settings.level
             : keyword == "version" ? settings.version
                                    : settings.ttno) = int(*value);
            return {};
        }
        if (keyword == "listen-delay") {
            const auto value = parseInteger(words.next());
            if (!value || *value < 0 || *value > 3600000 || !words.atEnd())
                return "listen-delay needs milliseconds (0 to 3600000)";
            settings.listenDelay = std::chrono::milliseconds(*value);
            return {};
        }
        if (keyword == "signon-fault")
            return signOnFault(words);
        if (keyword == "refused-text")
            return text(words.rest(), settings.refusedText);
        if (keyword == "signoff-text")
            return text(words.rest(), settings.signOffText);
        if (keyword == "unknown-command")
            return finalStatus(words, settings.unknownCommand);
        if (keyword == "abort-status")
            return finalStatus(words, settings.aborted);
        if (keyword == "wrong-answer")
            return finalStatus(words, settings.wrongAnswer);
        if (keyword == "account")
            return account(words);
        if (keyword == "delete")
            return deleteAnswer(words);
        if (keyword == "command") {
            // Stored without the blanks around it, because findCommand() trims the client's line
            // before it compares.
            const std::string_view commandLine = trimmed(words.rest());
            if (commandLine.empty())
                return "command needs a command line";
            if (commandLine.size() > MaximumText)
                return "command line longer than " + std::to_string(MaximumText) + " characters";
            m_command = ScriptedCommand{std::string(commandLine), {}, {}};
            // Must be cleared for each command, or the status of the one before would make the
            // first step of this one an error.
            m_ended = false;
            return {};
        }
        if (keyword == "store")
            return storeFolder(words.rest());
        if (keyword == "edc-type") {
            const auto value = parseInteger(words.next());
            // A word that is no number and a number that stands for no check code type both leave
            // type empty, so one test covers them.
            const auto type = value ? checkCodeType(*value) : std::nullopt;
            if (!type || !words.atEnd())
                return "edc-type needs 0, 1 or 2";
            settings.checkCode = *type;
            return {};
        }
        if (keyword == "frame-size") {
            const auto value = parseInteger(words.next());
            if (!value || *value < long(frame::MinimumSize) || *value > long(frame::MaximumSize) || !words.atEnd())
                return "frame-size needs a number from " + std::to_string(frame::MinimumSize) + " to " +
                       std::to_string(frame::MaximumSize);
            settings.frameSize = size_t(*value);
            return {};
        }
        if (keyword == "data-host") {
            const std::string_view host = words.next();
            if (host.empty() || host.size() > 64 || !words.atEnd())
                return "data-host needs one host name of at most 64 characters";
            settings.dataHost = std::string(host);
            return {};
        }
        if (keyword == "vram-assign") {
            if (!words.atEnd())
                return "vram-assign takes nothing";
            settings.vramAssign = true;
            return {};
        }
        if (keyword == "file")
            return file(words);
        if (keyword == "transfer-fault")
            return transferFault(words);
        if (keyword == "listing-fault")
            return listingFault(words);
        if (keyword.starts_with("actlog-"))
            return actLogDirective(keyword, words);
        // Both block readers take their own "end", so one that arrives here has nothing to close.
        if (keyword == "end")
            return "end without command or file";
        return "unknown directive \"" + std::string(keyword) + "\"";
    }

    std::string actLogDirective(std::string_view keyword, Words& words)
    {
        if (keyword == "actlog-server") {
            const auto value = parseInteger(words.next());
            if (!value || *value < 0 || *value > 65535 || !words.atEnd())
                return "actlog-server needs a port (0 to 65535)";
            // A second actlog-server changes the port and keeps the answers gathered so far.
            ActLogSettings& settings = m_site.actLog ? *m_site.actLog : m_site.actLog.emplace();
            settings.port = uint16_t(*value);
            return {};
        }
        // The other actlog directives add to the settings that actlog-server creates, so it has to
        // come first.
        if (!m_site.actLog)
            return std::string(keyword) + " before actlog-server";
        if (keyword == "actlog-answer") {
            const auto bytes = unescape(words.rest());
            if (!bytes || bytes->empty())
                return "actlog-answer needs bytes";
            // Raw answers and records share one list, which keeps the order of the fixture.
            m_site.actLog->answers.push_back(*bytes);
            return {};
        }
        if (keyword == "actlog-record") {
            const auto type = parseInteger(words.next());
            const auto fields = unescape(words.rest());
            if (!type || *type < 0 || !fields)
                return "actlog-record needs a type and fields";
            // A record message: '5', then fields 1 onward, each ending in a NUL.
            std::string message = "5" + std::to_string(*type) + '\0';
            // Type 12 with the fields "a||b" gives 512, a, an empty field and b, each followed by
            // a NUL. A bar at the very end adds no further field. Escapes are decoded before the
            // split, so a bar written as an escape separates as well.
            for (std::string_view rest = *fields; !rest.empty();) {
                const size_t bar = std::min(rest.find('|'), rest.size());
                message.append(rest.substr(0, bar)).push_back('\0');
                rest.remove_prefix(std::min(bar + 1, rest.size()));
            }
            m_site.actLog->answers.push_back(std::move(message));
            return {};
        }
        return "unknown directive \"" + std::string(keyword) + "\"";
    }

    std::string commandStep(std::string_view keyword, Words& words)
    {
        // A command closed without a status line keeps the FinalStatus it was created with.
        if (keyword == "end") {
            if (!words.atEnd())
                return "end takes nothing";
            m_site.commands.push_back(std::move(*m_command));
            m_command.reset();
            return {};
        }
        // The status is the last message of a command, so a step after it could not be played
        // where the fixture puts it.
        if (m_ended)
            return "steps after status";
        std::vector<Step>& steps = m_command->steps;
        Step step;
        if (keyword == "line" || keyword == "prompt" || keyword == "prompt-secret" || keyword == "expect") {
            step.kind = keyword == "line" ? StepKind::Line : keyword == "expect" ? StepKind::Expect : StepKind::Prompt;
            step.flag = keyword == "prompt-secret";
            // These texts are taken as they stand, backslashes included, unlike the bytes of a raw
            // step.
            if (std::string problem = text(words.rest(), step.text); !problem.empty())
                return problem;
            // The session skips an Expect that does not come right after a prompt, so the fixture
            // is refused here and the step is not lost unnoticed.
            if (step.kind == StepKind::Expect && (steps.empty() || steps.back().kind != StepKind::Prompt))
                return "expect must follow a prompt";
        } else if (keyword == "pace" || keyword == "drop" || keyword == "malformed") {
            if (!words.atEnd())
                return std::string(keyword) + " takes nothing";
            // A malformed step is a raw block whose bytes are made now, as is an overlong one, so
            // the session needs no case of its own for either.
            step.kind = keyword == "pace" ? StepKind::Pace : keyword == "drop" ? StepKind::Drop : StepKind::Raw;
            if (keyword == "malformed")
                step.text = malformedMessage();
        } else if (keyword == "delay") {
            const auto value = parseInteger(words.next());
            if (!value || *value < 0 || *value > 600000 || !words.atEnd())
                return "delay needs milliseconds (0 to 600000)";
            step.kind = StepKind::Delay;
            step.delay = std::chrono::milliseconds(*value);
        } else if (keyword == "kill") {
            const std::string_view flag = words.next();
            if (flag != "0" && flag != "1")
                return "kill needs its session flag 0 or 1";
            step.kind = StepKind::Kill;
            step.flag = flag == "1";
            if (std::string problem = text(words.rest(), step.text); !problem.empty())
                return problem;
        } else if (keyword == "overlong") {
            const auto value = parseInteger(words.next());
            // Six bytes are the shortest block overlongMessage() can build, four digits and two
            // NULs; the upper limit is the longest block the link allows.
            if (!value || *value < 6 || *value > static_cast<long long>(BlockLink::MaximumBlock) || !words.atEnd())
                return "overlong needs a block length (6 to 65535)";
            step.kind = StepKind::Raw;
            step.text = overlongMessage(size_t(*value));
        } else if (keyword == "raw") {
            const auto bytes = unescape(words.rest());
            if (!bytes)
                return "raw has a bad escape";
            if (bytes->size() > BlockLink::MaximumBlock)
                return "raw block longer than 65535 bytes";
            step.kind = StepKind::Raw;
            step.text = *bytes;
        } else if (keyword == "status") {
            m_ended = true;
            return finalStatus(words, m_command->end);
        } else {
            return "unknown step \"" + std::string(keyword) + "\"";
        }
        // Only complete steps get here: a branch above returns when it finds a problem, and status
        // returns without adding a step.
        steps.push_back(std::move(step));
        return {};
    }

    std::string storeFolder(std::string_view folder)
    {
        folder = trimmed(folder);
        if (folder.empty())
            return "store needs a folder";
        m_site.settings.storeFolder = std::string(folder);
        return {};
    }

    std::string file(Words& words)
    {
        // The name may hold escapes, so a blank in it is written \x20. The limit of 56 applies to
        // the decoded name.
        const auto name = unescape(words.next());
        if (!name || name->empty() || name->size() > 56)
            return "file needs a name of 1 to 56 characters";
        FileVersion version;
        version.attributes.name = *name;
        while (!words.atEnd()) {
            const std::string_view item = words.next();
            // The split is at the first equals sign, so the value may contain others: a=b=c means
            // attribute a with the value b=c. setFileAttribute() judges both parts.
            const size_t equals = item.find('=');
            if (equals == std::string_view::npos || equals == 0)
                return "file attributes are written ATTRIBUTE=VALUE";
            if (item.substr(0, equals) == "name")
                return "the file's name is its first word";
            if (std::string problem =
                    setFileAttribute(version.attributes, item.substr(0, equals), item.substr(equals + 1));
                !problem.empty())
                return problem;
        }
        // From the next line on fileStep() reads the records. An "end" that follows at once gives
        // a file without records.
        m_file = std::move(version);
        return {};
    }

    std::string fileStep(std::string_view keyword, Words& words)
    {
        std::vector<StoredRecord>& records = m_file->records;
        if (keyword == "end") {
            if (!words.atEnd())
                return "end takes nothing";
            m_site.files.push_back(std::move(*m_file));
            m_file.reset();
            return {};
        }
        if (keyword == "record") {
            const auto data = unescape(words.rest());
            if (!data)
                return "record has a bad escape";
            records.push_back(StoredRecord{*data, std::nullopt, false});
            return {};
        }
        if (keyword == "records") {
            const auto count = parseInteger(words.next());
            const auto length = parseInteger(words.next());
            if (!count || !length || *count < 0 || *length < 0 || !words.atEnd())
                return "records needs a count and a length";
            // Count and length are limited before they are multiplied, so the product stays within
            // 10000000000000 and cannot overflow. Ten million records of 100 bytes pass; at 108
            // bytes they make 1080000000, which is over the limit of 1073741824.
            if (*count > MaximumGeneratedRecords || *length > MaximumGeneratedLength ||
                *count * *length > MaximumGeneratedBytes)
                return "records asks for more than " + std::to_string(MaximumGeneratedBytes) + " bytes";
            // The numbers go on from the records already there: after three records the next
            // generated one begins with 00000004.
            for (long long i = 0; i < *count; ++i)
                records.push_back(
                    StoredRecord{generatedRecord(uint32_t(records.size() + 1), size_t(*length)), std::nullopt, false});
            return {};
        }
        if (keyword == "contents") {
            // The bytes of a local file (a test's generated binary), cut into records of the length given.
            const auto path = unescape(words.next());
            const std::string_view lengthWord = words.next();
            const auto length =
                lengthWord.empty() ? std::optional<long long>(DefaultContentsRecord) : parseInteger(lengthWord);
            if (!path || path->empty() || !length || *length < 1 || *length > MaximumGeneratedLength || !words.atEnd())
                return "contents needs a file and an optional record length (1 to " +
                       std::to_string(MaximumGeneratedLength) + ")";
            std::ifstream in(*path, std::ios::binary);
            if (!in)
                return "contents cannot read " + *path;
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.bad() || (long long)bytes.size() > MaximumGeneratedBytes)
                return "contents cannot read " + *path + " whole";
            // The last record takes what is left: 40000 bytes at the default length give 16384,
            // 16384 and 7232. An empty file adds no record.
            for (size_t at = 0; at < bytes.size(); at += size_t(*length))
                records.push_back(StoredRecord{bytes.substr(at, size_t(*length)), std::nullopt, false});
            return {};
        }
        if (keyword == "key") {
            // The file line must already have given the organization, as a file's attributes are
            // complete before its first step is read.
            if (!m_file->attributes.keyed())
                return "key needs a keyed file (organization=KEYED or KEYSEQUENTIAL)";
            // The key is one word, so a blank in it is written as an escape. The rest of the line
            // is the record, which may be empty.
            const auto key = unescape(words.next());
            const auto data = unescape(words.rest());
            if (!key || key->empty() || key->size() > 254 || !data)
                return "key needs a key of 1 to 254 bytes and its record";
            records.push_back(StoredRecord{*data, *key, false});
            return {};
        }
        return "unknown file step \"" + std::string(keyword) + "\"";
    }

    std::string transferFault(Words& words)
    {
        TransferFault fault;
        const auto name = unescape(words.next());
        if (!name || name->empty() || name->size() > 56)
            return "transfer-fault needs a file name or *";
        // A * is stored as it stands, and faultsOf() then applies the fault to every file.
        fault.fileName = *name;
        static constexpr std::pair<std::string_view, TransferFaultKind> kinds[] = {
            {"frame-number", TransferFaultKind::FrameNumber},
            {"bad-check", TransferFaultKind::BadCheckCode},
            {"last-flag-after-check", TransferFaultKind::LastFlagAfterCheck},
            {"no-last-flag", TransferFaultKind::NoLastFlag},
            {"close-early", TransferFaultKind::CloseEarly},
            {"end-status", TransferFaultKind::EndStatus},
            {"deassign-early", TransferFaultKind::DeassignEarly},
        };
        const std::string_view kindName = words.next();
        const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                       [&](const auto& entry) { return entry.first == kindName; });
        if (kind == std::end(kinds))
            return "transfer-fault needs frame-number, bad-check, last-flag-after-check, no-last-flag, close-early, "
                   "end-status or deassign-early";
        fault.kind = kind->second;
        // The kind decides what may follow on the line: a frame count, nothing at all, or a status
        // with its text.
        switch (fault.kind) {
        case TransferFaultKind::FrameNumber:
        case TransferFaultKind::BadCheckCode:
        case TransferFaultKind::CloseEarly: {
            // Only frame-number starts at 1, so "frame-number 0" is refused while "bad-check 0"
            // and "close-early 0" are accepted.
            const long long lowest = fault.kind == TransferFaultKind::FrameNumber ? 1 : 0;
            const auto frame = parseInteger(words.next());
            if (!frame || *frame < lowest || *frame > 1000000 || !words.atEnd())
                return std::string(kindName) + " needs a frame count from " + std::to_string(lowest);
            fault.frame = uint32_t(*frame);
            break;
        }
        case TransferFaultKind::LastFlagAfterCheck:
        case TransferFaultKind::NoLastFlag:
            if (!words.atEnd())
                return std::string(kindName) + " takes nothing more";
            break;
        case TransferFaultKind::EndStatus:
        case TransferFaultKind::DeassignEarly:
            if (std::string problem = finalStatus(words, fault.status); !problem.empty())
                return problem;
            break;
        }
        m_site.transferFaults.push_back(std::move(fault));
        return {};
    }

    // The three kinds are set independently, so several lines can combine them. Repeating a kind
    // replaces its earlier value.
    std::string listingFault(Words& words)
    {
        ListingFaults& faults = m_site.listingFaults;
        const std::string_view kind = words.next();
        if (kind == "total") {
            const auto total = parseInteger(words.next());
            if (!total || *total < 0 || *total > 2147483647 || !words.atEnd())
                return "listing-fault total needs a number";
            faults.total = int(*total);
            return {};
        }
        if (kind == "long-line") {
            const auto length = parseInteger(words.next());
            if (!length || *length < 154 || *length > long(MaximumText) || !words.atEnd())
                return "listing-fault long-line needs a length from 154 to " + std::to_string(MaximumText);
            faults.longLine = size_t(*length);
            return {};
        }
        if (kind == "status") {
            FinalStatus end;
            if (std::string problem = finalStatus(words, end); !problem.empty())
                return problem;
            faults.end = end;
            return {};
        }
        return "listing-fault needs total, long-line or status";
    }

    std::string signOnFault(Words& words)
    {
        static constexpr std::pair<std::string_view, SignOnFault> kinds[] = {
            {"none", SignOnFault::None},           {"drop", SignOnFault::Drop},         {"kill", SignOnFault::Kill},
            {"malformed", SignOnFault::Malformed}, {"overlong", SignOnFault::Overlong},
        };
        const std::string_view name = words.next();
        for (const auto& [kindName, kind] : kinds) {
            // Extra words fail the same test as an unknown name, so "drop now" gets the message
            // that lists the choices. The name none is accepted and takes back a fault set
            // earlier.
            if (name == kindName && words.atEnd()) {
                m_site.settings.signOnFault = kind;
                return {};
            }
        }
        return "signon-fault needs none, drop, kill, malformed or overlong";
    }

    // The target is left alone when the text is too long. An empty text is valid and clears it.
    static std::string text(std::string_view value, std::string& target)
    {
        if (value.size() > MaximumText)
            return "text longer than " + std::to_string(MaximumText) + " characters";
        target = std::string(value);
        return {};
    }

    // The number may be hexadecimal and the text may be missing: "0x43ED Not valid" gives 17389
    // and "Not valid", while "7" gives 7 and an empty text.
    static std::string finalStatus(Words& words, FinalStatus& target)
    {
        const auto value = parseInteger(words.next());
        if (!value || *value < 0 || *value > 0xFFFF)
            return "a status from 0 to 65535 is needed";
        target.status = uint16_t(*value);
        return text(words.rest(), target.text);
    }

    // A value that is to stay empty is written as -. Leaving the word out is an error, since the
    // words behind it would move up into the wrong fields.
    static std::string name(std::string_view word, size_t width, const char* what, std::string& target)
    {
        if (word.empty())
            return std::string(what) + " is missing";
        if (word.size() > width)
            return std::string(what) + " longer than " + std::to_string(width) + " characters";
        target = word == "-" ? std::string() : std::string(word);
        return {};
    }

    std::string account(Words& words)
    {
        Account entry;
        // This relies on braces being evaluated from left to right, so that each next() takes the
        // word meant for its field; in a function's argument list the order would be open. All six
        // run before the first problem is looked at. "OPER PW - - - Welcome back" leaves the three
        // default names empty and takes the last two words as the text.
        for (std::string problem :
             {name(words.next(), 12, "account name", entry.name), name(words.next(), 32, "password", entry.password),
              name(words.next(), 8, "group", entry.group), name(words.next(), 8, "file set", entry.fileSet),
              name(words.next(), 8, "volume set", entry.volumeSet), text(words.rest(), entry.text)}) {
            if (!problem.empty())
                return problem;
        }
        // Catches the - placeholder, which the other names allow but which would make an account
        // without a name.
        if (entry.name.empty())
            return "account name is missing";
        m_site.accounts.push_back(std::move(entry));
        return {};
    }

    std::string deleteAnswer(Words& words)
    {
        DeleteAnswer entry;
        if (std::string problem = name(words.next(), 56, "file name", entry.fileName); !problem.empty())
            return problem;
        if (std::string problem = finalStatus(words, entry.answer); !problem.empty())
            return problem;
        m_site.deletes.push_back(std::move(entry));
        return {};
    }

    static constexpr long long MaximumGeneratedRecords = 10000000;
    static constexpr long long MaximumGeneratedLength = 1000000;
    // Applies to one records or contents step, not to the file as a whole: several steps may add
    // up to more.
    static constexpr long long MaximumGeneratedBytes = 1LL << 30;
    static constexpr long long DefaultContentsRecord = 16384;

    Site m_site;
    std::optional<ScriptedCommand> m_command; // the command whose steps are being read
    std::optional<FileVersion> m_file;        // the file whose records are being read
    bool m_ended = false;                     // its status has been read
    int m_commandStart = 0;                   // the line it began on
};

} // namespace

// Folds only the letters A to Z and does not depend on the locale; other bytes must be equal. The
// sizes are compared first because equal() walks the right side by the length of the left.
bool equalsNoCase(std::string_view left, std::string_view right)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

// The first match wins when a name occurs twice. The pointer leads into the accounts vector and
// holds only while that vector is unchanged.
const Account* Site::findAccount(std::string_view name) const
{
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account& account) { return equalsNoCase(account.name, name); });
    return found == accounts.end() ? nullptr : &*found;
}

// Case and the blanks around the line do not count, but blanks between words do: "SHOW  A" does
// not find "SHOW A". The pointer holds only while the commands are unchanged.
const ScriptedCommand* Site::findCommand(std::string_view line) const
{
    const std::string_view wanted = trimmed(line);
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const ScriptedCommand& command) { return equalsNoCase(command.line, wanted); });
    return found == commands.end() ? nullptr : &*found;
}

// Looks for the exact name or for the entry written *, not for both, so a caller can try something
// else in between, as the session does with its file store.
const FinalStatus* Site::scriptedDeleteAnswer(std::string_view fileName, bool wildcard) const
{
    const std::string_view wanted = wildcard ? std::string_view("*") : fileName;
    const auto found = std::find_if(deletes.begin(), deletes.end(),
                                    [&](const DeleteAnswer& entry) { return entry.fileName == wanted; });
    return found == deletes.end() ? nullptr : &found->answer;
}

const FinalStatus& Site::deleteAnswer(std::string_view fileName) const
{
    // The exact name is tried first, so it wins over * wherever the two stand in the fixture.
    for (const bool wildcard : {false, true})
        if (const FinalStatus* answer = scriptedDeleteAnswer(fileName, wildcard))
            return *answer;
    return settings.deleteUnknown;
}

// Faults for the name and for * come back together, in the order of the fixture. They are copies,
// so the caller may change them without touching the site.
std::vector<TransferFault> Site::faultsOf(std::string_view fileName) const
{
    std::vector<TransferFault> result;
    for (const TransferFault& fault : transferFaults)
        if (fault.fileName == fileName || fault.fileName == "*")
            result.push_back(fault);
    return result;
}

platform::Result<Site> parseSite(std::string_view text)
{
    return SiteParser().parse(text);
}

// The text is read whole before it is parsed, so no view of the parser depends on the stream. The
// returned site owns its strings and outlives the text.
platform::Result<Site> loadSite(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return platform::Error::fromErrno(errno, "open " + path);
    std::ostringstream content;
    content << file.rdbuf();
    auto site = parseSite(content.str());
    if (!site)
        return platform::Error{site.error().code, path + ": " + site.error().text};
    return site;
}

std::string malformedMessage()
{
    // A message number that no client knows: its decoder fails on the first field.
    return encodeMessage(2050);
}

// The number in eight digits, then the letters A to Z over and over, cut to the length: number 1
// gives 00000001ABCD for length 12 and 0000 for length 4. The same arguments give the same bytes,
// so expected contents can be worked out again.
std::string generatedRecord(uint32_t number, size_t length)
{
    // Large enough for the longest 32-bit number, 4294967295, whose ten digits exceed the padded
    // width of eight, and its NUL.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08u", number);
    std::string record(digits);
    for (size_t i = 0; record.size() < length; ++i)
        record.push_back(char('A' + i % 26));
    record.resize(length);
    return record;
}

std::string overlongMessage(size_t blockBytes)
{
    // "2020", NUL, the text, NUL: the text fills what the number and the two NULs leave.
    const size_t textLength = blockBytes > 6 ? blockBytes - 6 : 0;
    // For 800 bytes the text has 794 letters. Under 6 the subtraction would wrap around to a huge
    // size, so the text is left empty and the block still has its six bytes.
    return encodeMessage(msg::OutputLine, {std::string(textLength, 'X')});
}

} // namespace qnsim
