// The fuzz targets' check of built statements: the text with its quoted runs taken out, so that what is left can be
// held to the builders' own characters.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace arkadmin::fuzzing {

//! The text with each run between double or single quotes (a doubled quote inside it kept) replaced by "#"; an
//! unclosed run is a fault and aborts.
inline std::string outsideQuotes(std::string_view text)
{
    std::string rest;
    for (size_t at = 0; at < text.size(); ++at) {
        const char quote = text[at];
        if (quote != '"' && quote != '\'') {
            rest += quote;
            continue;
        }
        size_t end = at + 1;
        for (;; ++end) {
            if (end >= text.size())
                std::abort();
            if (text[end] == quote) {
                if (end + 1 < text.size() && text[end + 1] == quote) {
                    ++end;
                    continue;
                }
                break;
            }
        }
        rest += '#';
        at = end;
    }
    return rest;
}

} // namespace arkadmin::fuzzing
