#include "sim/qd/LikeMatch.h"

namespace qdsim {

namespace {

// The length of the UTF-8 sequence that starts at `at`; a stray byte counts as one character.
size_t characterLength(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    size_t end = at + 1;
    while (end < text.size() && end < at + length && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - at;
}

} // namespace

bool likeMatches(std::string_view pattern, std::string_view text, std::optional<char> escape)
{
    // Greedy matching with one remembered "%": on a mismatch the last "%" takes one more character of the text.
    // Characters after an earlier "%" never need to be tried again, which keeps the work bounded.
    size_t p = 0;
    size_t t = 0;
    std::optional<size_t> starPattern;
    size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '%' && !(escape && *escape == '%')) {
                starPattern = ++p;
                starText = t;
                continue;
            }
            if (c == '_' && !(escape && *escape == '_')) {
                ++p;
                t += characterLength(text, t);
                continue;
            }
            size_t literal = p;
            if (escape && c == *escape && p + 1 < pattern.size())
                literal = p + 1;
            if (pattern[literal] == text[t]) {
                p = literal + 1;
                ++t;
                continue;
            }
        }
        if (!starPattern)
            return false;
        starText += characterLength(text, starText);
        p = *starPattern;
        t = starText;
    }
    while (p < pattern.size() && pattern[p] == '%' && !(escape && *escape == '%'))
        ++p;
    return p == pattern.size();
}

} // namespace qdsim
