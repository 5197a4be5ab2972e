// The keyword parser of the client configuration: one line of "keyword=value" pairs. Blanks separate tokens; '!'
// or '|' starts a comment; a token in double quotes keeps its case (a doubled quote stands for a quote), any other
// token is made upper-case; "token/TRANSLATE" stands for the value of the environment variable the token names.
// Keywords match by unique prefix. Every error writes its numbered diagnostics (XIC090I to XIC129I) to the
// standard error stream; a line that is echoed there never shows the value of a password keyword.
//
// Threading: acts only on the configuration it is given.
#pragma once

#include <string>
#include <string_view>

namespace qn {

struct ClientConfig;

//! Parses one configuration line into the configuration; the result is the number of errors in the line.
int parseConfigLine(ClientConfig& config, std::string_view line);

//! The full keyword that a keyword token names by prefix (an exact match wins); empty when it names none or
//! several.
std::string_view matchConfigKeyword(std::string_view token);

//! The line as the diagnostics echo it: every value of a password keyword replaced by asterisks.
std::string maskedConfigLine(std::string_view line);

} // namespace qn
