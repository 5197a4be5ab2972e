// Small text routines of the simulated storage manager: case, trimming, masks, numbers and XML escaping.
// The storage manager compares object names without case and file names exactly; callers say which.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim::text {

enum class Case
{
    Sensitive,   //!< file names
    Insensitive, //!< accounts, groups, VSETs, FSETs, volumes, devices, keywords
};

std::string upper(std::string_view text);
bool equalsNoCase(std::string_view left, std::string_view right);
bool equals(std::string_view left, std::string_view right, Case letterCase);
std::string_view trim(std::string_view text);
//! The text in double quotes, each inner double quote doubled.
std::string quoted(std::string_view text);
//! Whether a comma-separated word list ("CONTIGUOUS,AUTO_STAGE", or in parentheses "(ARCHIVED,NOBACKUP)") holds
//! the word, compared without case.
bool containsWord(std::string_view commaList, std::string_view word);
//! Adds or removes one word of such a list, keeping the others' order and the parentheses.
std::string withWord(std::string_view commaList, std::string_view word, bool present);

//! A mask of the command language: '*' stands for any run of characters, everything else for itself.
bool matchesMask(std::string_view mask, std::string_view text, Case letterCase);
bool hasWildcard(std::string_view mask);

//! Items of a separated list, each trimmed; empty items are kept.
std::vector<std::string> split(std::string_view text, char separator);
//! Words separated by blanks, for the space-separated field lists of the schema.
std::vector<std::string_view> words(std::string_view text);

//! A whole number written with digits and optional "," between digit groups.
std::optional<uint64_t> parseNumber(std::string_view text);
//! A size with an optional unit letter K, M or G (bytes without), as in /SIZE=10M; the result in KB, rounded up.
std::optional<uint64_t> parseSizeKB(std::string_view text);

//! The text with the five XML special characters replaced by their entity references.
std::string xmlEscape(std::string_view text);

} // namespace qnsim::text
