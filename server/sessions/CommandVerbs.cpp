/*
 * Cuts a command text at its '~' marks, trims the lines and classifies them by verb. The relay
 * splits first and trims each line before the verb tests, which expect no leading blanks. The
 * functions keep no state, and the trace form is made from the uncut text.
 */
#include "server/sessions/CommandVerbs.h"

#include "server/core/ConfigValues.h"

#include <algorithm>
#include <array>

namespace hgserver {

namespace {

// The blank at the end keeps longer words from matching: "MOVE X" is found, "MOVEX" is not, and
// neither is a bare "MOVE" whose blank was trimmed off.
constexpr std::array<std::string_view, 20> LongRunningVerbs = {
    "MOVE ", "MOV ",     "MO ",     "EXPORT ", "EXPOR ", "EXPO ", "EXP ",    "IMPORT ", "IMPOR ", "IMPO ",
    "IMP ",  "RECOVER ", "RECOVE ", "RECOV ",  "RECO ",  "REC ",  "RETIRE ", "RETIR ",  "RETI ",  "RET ",
};

// Compared with the whole line, so these have no closing blank, and "EXIT NOW" does not match.
constexpr std::array<std::string_view, 17> SignoffVerbs = {
    "EXI",    "EXIT",    "QUI", "QUIT", "BYE",   "SI",     "SIG",   "SIGN",   "SIGNO",
    "SIGNOF", "SIGNOFF", "LOG", "LOGO", "LOGOU", "LOGOUT", "LOGOF", "LOGOFF",
};

bool isBlankOrControl(char c)
{
    // The cast matters where char is signed: bytes above 127 would be negative there and count as
    // blanks.
    return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
}

} // namespace

std::vector<std::string> splitCommandText(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "A~~B" gives "A" and "B". In "A~" the start reaches the text size, finds an empty rest and
    // then passes the size, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('~', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string trimCommandLine(std::string_view line)
{
    while (!line.empty() && isBlankOrControl(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlankOrControl(line.back()))
        line.remove_suffix(1);
    return std::string(line);
}

bool beginsWithLongRunningVerb(std::string_view line)
{
    const std::string upper = upperText(line);
    return std::any_of(LongRunningVerbs.begin(), LongRunningVerbs.end(),
                       [&](std::string_view verb) { return std::string_view(upper).starts_with(verb); });
}

bool isSignoffVerb(std::string_view line)
{
    return std::any_of(SignoffVerbs.begin(), SignoffVerbs.end(),
                       [&](std::string_view verb) { return equalsNoCase(line, verb); });
}

std::string traceableCommandText(std::string_view text)
{
    const size_t answer = text.find('~');
    if (answer == std::string_view::npos)
        return std::string(text);
    // What follows the first line answers the command's prompts, which may ask for a secret.
    std::string shown(text.substr(0, answer));
    // "Q~a~~b" is shown as "Q~****~~****": an empty answer keeps its bare mark, and the fixed mask
    // does not give away an answer's length.
    for (size_t at = answer; at < text.size(); at = text.find('~', at + 1)) {
        const size_t next = text.find('~', at + 1);
        const size_t length = (next == std::string_view::npos ? text.size() : next) - at - 1;
        shown += length == 0 ? "~" : "~****";
        if (next == std::string_view::npos)
            break;
    }
    return shown;
}

} // namespace hgserver
