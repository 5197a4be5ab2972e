// The relational manager's LIKE: "%" stands for any run of characters, "_" for one character (a whole UTF-8
// sequence), and an escape character, when given, makes the next pattern character stand for itself. Unlike
// SQLite's own LIKE, letters match only in the same case, as the manager compares names.
#pragma once

#include <optional>
#include <string_view>

namespace qdsim {

//! Whether the text matches the pattern. Runs in time proportional to the product of the two lengths at worst.
bool likeMatches(std::string_view pattern, std::string_view text, std::optional<char> escape = std::nullopt);

} // namespace qdsim
