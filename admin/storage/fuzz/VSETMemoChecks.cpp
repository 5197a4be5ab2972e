/*
 * Runs one text through both memo readers, aborts when a result breaks a rule, and puts the memo
 * that was read into a MOVE VSET line, which must either be refused or hold the memo unchanged
 * between its quotes. The XML path reaches that line only with the outcome Memo; the other two end
 * once their fields are checked.
 */
#include "admin/storage/fuzz/VSETMemoChecks.h"

#include "admin/storage/CommandLine.h"
#include "admin/storage/VSETMemo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace arkadmin::fuzz {

namespace {

// The default argument is evaluated where check is called, so the message names the failed check.
void check(bool holds, int line = __builtin_LINE())
{
    if (!holds) {
        std::fprintf(stderr, "own_session_fuzz: the memo check at line %d failed\n", line);
        std::abort();
    }
}

//! Every character of `part` is found in `whole`, in the same order.
bool inOrderWithin(std::string_view part, std::string_view whole)
{
    size_t at = 0;
    for (const char c : part) {
        at = whole.find(c, at);
        if (at == std::string_view::npos)
            return false;
        // The search goes on behind the match, so a repeated character needs a second one: "aa" is
        // not within "a".
        ++at;
    }
    return true;
}

void checkMemoInCommand(const std::string& memo)
{
    storage::CommandLine line("MOVE VSET");
    line.operand("VSET name", "BACKUP1").operand("Destination", "L00").quotedValue("MEMO", "Memo", memo, true);
    line.report();
    const std::optional<std::string> text = line.build();
    if (!text) {
        // Only the memo is not the line's own: it is refused as typed, or it made the line too long.
        check(line.refusal().has_value());
        const std::string_view fixed = "MOVE VSET BACKUP1 L00 /MEMO=\"\" /REPORT";
        // A refusal without a field counts only for length: the fixed text has 38 characters, so
        // 38 plus the memo must exceed the limit.
        check(line.refusal()->field == "Memo" ||
              (line.refusal()->field.empty() && fixed.size() + memo.size() > storage::kMaxCommandLine));
        return;
    }
    check(*text == "MOVE VSET BACKUP1 L00 /MEMO=\"" + memo + "\" /REPORT");
    check(std::ranges::count(*text, '"') == 2);
    check(text->find('~') == std::string::npos);
}

} // namespace

void checkVSETMemoReaders(std::string_view answer)
{
    const std::string plain = plainVSETMemo(answer);
    const size_t key = answer.find("MEMO=");
    if (key == std::string_view::npos)
        check(plain.empty());
    else
        check(inOrderWithin(plain, answer.substr(key + 5)));
    check(plain.find('"') == std::string::npos);
    checkMemoInCommand(plain);

    const XMLVSETMemo read = xmlVSETMemo(answer);
    switch (read.outcome) {
    case XMLVSETMemo::Outcome::Invalid:
        check(!read.error.empty() && read.memo.empty());
        return;
    case XMLVSETMemo::Outcome::NoRecord:
        check(read.error.empty() && read.memo.empty());
        return;
    case XMLVSETMemo::Outcome::Memo:
        check(read.error.empty());
        check(read.memo.find('"') == std::string::npos);
        checkMemoInCommand(read.memo);
        return;
    }
    check(false); // no other outcome
}

} // namespace arkadmin::fuzz
