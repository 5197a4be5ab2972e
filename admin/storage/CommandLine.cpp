/*
 * Builds a command text and, beside it, a variant for scheduling, part by part in call order. A
 * chained call first asks take() whether the release gate is open and no refusal is held; typed
 * values then pass checkValue() before add() appends the part. A refusal sticks: later parts are
 * not added and both build calls return nothing. from() acts on the next part alone, so it must
 * stand directly before the part it gates.
 */
#include "admin/storage/CommandLine.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/TextRoutines.h"

namespace arkadmin::storage {

namespace {

//! What the character is called in a refusal; empty when the use allows it.
std::string_view refusedCharacter(char ch, ValueUse use)
{
    if (isControl(ch))
        return "a control character";
    if (ch == '~')
        return "a tilde (~)";
    // The tests run from the rules common to all uses to those for bare values, each return ending
    // the list for a laxer use. A slash therefore passes as Quoted and is refused as Bare.
    if (use == ValueUse::Rest)
        return {};
    if (ch == '"')
        return "a double quote (\")";
    if (use == ValueUse::Quoted)
        return {};
    switch (ch) {
    case ' ':
        return "a blank";
    case '/':
        return "a slash (/)";
    case '!':
        return "an exclamation mark (!)";
    default:
        return {};
    }
}

Refusal refusalOf(std::string_view field, std::string text)
{
    return {std::string(field), std::move(text)};
}

} // namespace

std::optional<Refusal> checkValue(std::string_view field, std::string_view value, ValueUse use, KeyFilter filter)
{
    for (char ch : value)
        if (const std::string_view what = refusedCharacter(ch, use); !what.empty())
            return refusalOf(field, "The " + std::string(field) + " may not contain " + std::string(what) + ".");
    // The key filter comes second, so a blank in a bare value is reported as "a blank" and not in
    // the filter's wording.
    if (const char outside = firstOutside(filter, value); outside != 0)
        return refusalOf(field, "The " + std::string(field) + " may not contain \"" + std::string(1, outside) +
                                    "\": it accepts " + filterDescription(filter) + " only.");
    return std::nullopt;
}

CommandLine::CommandLine(std::string_view verb, std::string_view release)
    : m_release(release), m_line(verb), m_scheduleLine(verb)
{
}

CommandLine& CommandLine::from(std::string_view gate)
{
    m_gate = gate;
    return *this;
}

bool CommandLine::take()
{
    const bool open = m_gate.empty() || GenFuncs::ReleaseAtLeast(m_release, m_gate);
    // The gate is cleared whether or not it was open; otherwise it would also hold back the
    // ungated parts that follow.
    m_gate.clear();
    return open && !m_refusal;
}

void CommandLine::add(std::string_view part)
{
    m_line += ' ';
    m_line += part;
    // The flag covers one part: it is reset here, and the next part goes into both lines again.
    if (m_skipScheduleNext) {
        m_skipScheduleNext = false;
        return;
    }
    m_scheduleLine += ' ';
    m_scheduleLine += part;
}

void CommandLine::refuse(std::optional<Refusal> refusal)
{
    if (refusal && !m_refusal)
        m_refusal = std::move(refusal);
}

void CommandLine::addChecked(std::string_view field, std::string_view value, ValueUse use, KeyFilter filter,
                             const std::string& part)
{
    // The raw value is checked, not the finished part, whose own slash or quotes would break the
    // rules for typed text.
    refuse(checkValue(field, value, use, filter));
    if (!m_refusal)
        add(part);
}

CommandLine& CommandLine::operand(std::string_view field, std::string_view value, KeyFilter filter)
{
    if (take())
        addChecked(field, value, ValueUse::Bare, filter, std::string(value));
    return *this;
}

CommandLine& CommandLine::quoted(std::string_view field, std::string_view value, bool removeQuotes)
{
    if (!take())
        return *this;
    // Quotes are removed before the check, so with removeQuotes the name A"B is accepted and
    // written as "AB"; without it the same name is refused.
    const std::string text = removeQuotes ? GenFuncs::RemoveChar('"', value) : std::string(value);
    addChecked(field, text, ValueUse::Quoted, KeyFilter::None, "\"" + text + "\"");
    return *this;
}

CommandLine& CommandLine::volume(std::string_view field, std::string_view value, KeyFilter filter)
{
    if (take())
        addChecked(field, value, ValueUse::Bare, filter, GenFuncs::QuoteVolID(value));
    return *this;
}

CommandLine& CommandLine::value(std::string_view name, std::string_view field, std::string_view value, KeyFilter filter,
                                bool keepEmpty)
{
    // take() must stay on the left of the &&: it has to consume the gate even when an empty value
    // leaves the part out.
    if (take() && (keepEmpty || !value.empty()))
        addChecked(field, value, ValueUse::Bare, filter, "/" + std::string(name) + "=" + std::string(value));
    return *this;
}

CommandLine& CommandLine::quotedValue(std::string_view name, std::string_view field, std::string_view value,
                                      bool keepEmpty)
{
    if (take() && (keepEmpty || !value.empty()))
        addChecked(field, value, ValueUse::Quoted, KeyFilter::None,
                   "/" + std::string(name) + "=\"" + std::string(value) + "\"");
    return *this;
}

CommandLine& CommandLine::volumeValue(std::string_view name, std::string_view field, std::string_view value,
                                      KeyFilter filter)
{
    if (take() && !value.empty())
        addChecked(field, value, ValueUse::Bare, filter, "/" + std::string(name) + "=" + GenFuncs::QuoteVolID(value));
    return *this;
}

CommandLine& CommandLine::flag(std::string_view name, bool on)
{
    if (take() && on)
        add("/" + std::string(name));
    return *this;
}

CommandLine& CommandLine::negatable(std::string_view name, bool on)
{
    if (take())
        add((on ? "/" : "/NO") + std::string(name));
    return *this;
}

CommandLine& CommandLine::report(bool immediateOnly)
{
    if (!take())
        return *this;
    // Set after take() has agreed, because add() resets it. Set earlier, a closed gate would leave
    // it standing and the next part would be missing from the schedule line.
    m_skipScheduleNext = immediateOnly;
    add("/REPORT");
    return *this;
}

std::optional<std::string> CommandLine::finish(const std::string& line)
{
    if (m_refusal)
        return std::nullopt;
    // What follows a "~" are answers to prompts, which the server sends as lines of their own.
    const size_t length = std::min(line.find('~'), line.size());
    // Without a "~", find() gives npos and min() yields the full size. A 300-character line with
    // its first "~" at index 200 counts as 200 and passes; 255 is still accepted, 256 is not.
    if (length > kMaxCommandLine) {
        m_refusal =
            Refusal{{},
                    "The command line is too long (" + std::to_string(length) +
                        " characters); the storage manager accepts at most " + std::to_string(kMaxCommandLine) + "."};
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> CommandLine::build()
{
    return finish(m_line);
}

std::optional<std::string> CommandLine::buildForSchedule()
{
    return finish(m_scheduleLine);
}

} // namespace arkadmin::storage
