// The SQL console's rules apart from its window: statements assembled from the memo's lines, the embedded
// statements it refuses, the texts of its status line, values cut for display, and the masking of passwords in
// SQL texts bound for a log. Plain routines: no widgets.
//
// Threading: any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! A statement taken from the memo.
struct AssembledStatement
{
    std::string text;    //!< the lines joined by single blanks; empty when the memo is exhausted
    bool ended = false;  //!< a line holding ";" ended it
    size_t lastLine = 0; //!< the last line examined
    size_t nextLine = 0; //!< where the next statement begins
};

//! From the line on: blank lines passed over, the others joined by a blank until a line holds ";".
AssembledStatement assembleStatement(const std::vector<std::string>& lines, size_t from);

//! A statement of embedded SQL (BEGIN, COMMIT, SET, SELECT INTO, ...), tested as typed (letter case counts).
bool isEmbeddedStatement(std::string_view statement);

//! The text sent: trimmed, a final ";" removed.
std::string statementToSend(std::string_view statement);
//! A query: its first six characters are "SELECT" in any case.
bool isQuery(std::string_view statement);

//! "hh:mm:ss" of the elapsed time.
std::string elapsedText(std::chrono::seconds elapsed);
//! " <ok> ISQL statements executed successfully, <failed> failed".
std::string statementCountsText(int successful, int failed);
//! " 1 row returned, elapsed time: ..." or " <n> rows returned, elapsed time: ..." (n as "###,###,##0").
std::string rowsReturnedText(int rows, std::chrono::seconds elapsed);
//! "1,234" of a count.
std::string groupedCount(long long count);

//! A value as the result list shows it: 256 characters or more are cut to 255 and "...".
struct ShownValue
{
    std::string text;
    bool truncated = false;
};
ShownValue shownValue(std::string_view value);

//! The SQL text with the password after "IDENTIFIED BY" (any letter case) masked, and the command-language
//! passwords (maskPasswords) too.
std::string maskSQLSecrets(std::string_view text);

} // namespace arkadmin
