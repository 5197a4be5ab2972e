/*
 * Checks how parseCommandLine splits one line into words, qualifiers, an optional tail and prompt
 * answers, without any site or session. A table of accepted lines compares all four parts, and
 * separate tests cover refused lines and the length limit. The rows together describe the reading
 * order: answers are cut off at '~' first, then quotes, parentheses and slashes decide where words
 * and qualifiers end.
 */
#include "sim/engine/CommandLine.h"

#include "sim/engine/Messages.h"

#include <gtest/gtest.h>

namespace qnsim {
namespace {

// One accepted line with the parts expected from it; words and qualifiers must also come in the
// order in which they stand on the line.
struct LineCase
{
    const char* name;
    const char* line;
    std::vector<std::string> words;
    // Names are expected in upper case, while values keep their spelling: /int=0 gives INT with
    // "0". A qualifier without '=' has no value (nullopt), whereas /ARCFSET= has an empty one.
    std::vector<std::pair<std::string, std::optional<std::string>>> qualifiers;
    // The text after a '!' that starts a word, unsplit; {} in a row means that there is no tail.
    std::optional<std::string> tail;
    // Each '~' starts one answer, so "~~" at the end gives two empty answers and not none.
    std::vector<std::string> answers;
};

class CommandLineCases : public ::testing::TestWithParam<LineCase>
{
};

// Copies the parser's Word and Qualifier entries into plain strings and pairs, so that whole lists
// can be compared and gtest can print the difference.
TEST_P(CommandLineCases, SplitsAsTheManagerReadsIt)
{
    const LineCase& c = GetParam();
    auto line = parseCommandLine(c.line);
    // Stops here on a refused line, since the result then holds no parsed line to read.
    ASSERT_TRUE(line.ok()) << line.error().text;
    std::vector<std::string> words;
    for (const Word& word : line->words)
        words.push_back(word.text);
    EXPECT_EQ(words, c.words);
    std::vector<std::pair<std::string, std::optional<std::string>>> qualifiers;
    for (const Qualifier& qualifier : line->qualifiers)
        qualifiers.emplace_back(qualifier.name, qualifier.value);
    EXPECT_EQ(qualifiers, c.qualifiers);
    EXPECT_EQ(line->tail, c.tail);
    EXPECT_EQ(line->answers, c.answers);
}

using Q = std::pair<std::string, std::optional<std::string>>;

// Quotes inside a word are dropped and its pieces joined, so OEB"001":A gives OEB001:A, and a
// doubled quote within quotes stands for one. A slash ends an unquoted word: FILE/FULL is a word
// and a qualifier. After a free-standing '!' nothing is split, which keeps $HOME//CHCONFIG whole.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineCases,
    ::testing::Values(
        LineCase{"plain", "SHOW VSET * /XML", {"SHOW", "VSET", "*"}, {Q{"XML", std::nullopt}}, {}, {}},
        LineCase{"lowerCaseQualifiers",
                 "mon /all /int=0 /xml",
                 {"mon"},
                 {Q{"ALL", std::nullopt}, Q{"INT", "0"}, Q{"XML", std::nullopt}},
                 {},
                 {}},
        LineCase{"quotedNameWithBlanks",
                 "SHOW FILE \"a b/c.dat\" /GROUP=G",
                 {"SHOW", "FILE", "a b/c.dat"},
                 {Q{"GROUP", "G"}},
                 {},
                 {}},
        LineCase{"doubledQuote", "MESSAGE \"say \"\"hi\"\"\"", {"MESSAGE", "say \"hi\""}, {}, {}, {}},
        LineCase{"gluedQualifiers",
                 "SET FILE \"f\" /GROUP=G /REPORT/VERSION=0 /LIMIT=3",
                 {"SET", "FILE", "f"},
                 {Q{"GROUP", "G"}, Q{"REPORT", std::nullopt}, Q{"VERSION", "0"}, Q{"LIMIT", "3"}},
                 {},
                 {}},
        LineCase{"qualifiersGluedToWord",
                 "SHOW FILE/FULL/EXTENT/VERS=0/GROUP=* \"x\"",
                 {"SHOW", "FILE", "x"},
                 {Q{"FULL", std::nullopt}, Q{"EXTENT", std::nullopt}, Q{"VERS", "0"}, Q{"GROUP", "*"}},
                 {},
                 {}},
        LineCase{"quotedVolumeId",
                 "SHOW VOLUME OEB\"001\":A /FULL /XML",
                 {"SHOW", "VOLUME", "OEB001:A"},
                 {Q{"FULL", std::nullopt}, Q{"XML", std::nullopt}},
                 {},
                 {}},
        LineCase{"quotedValue",
                 "SHOW FILE * /VOLUME=\"OEB001:A\" /MEMO=\"a / b\"",
                 {"SHOW", "FILE", "*"},
                 {Q{"VOLUME", "OEB001:A"}, Q{"MEMO", "a / b"}},
                 {},
                 {}},
        LineCase{"parenthesisedList",
                 "CREATE ACCOUNT X /REPORT PW /PRIV=(ALLP, SHOW)/RIGHTS=R:W:",
                 {"CREATE", "ACCOUNT", "X", "PW"},
                 {Q{"REPORT", std::nullopt}, Q{"PRIV", "(ALLP, SHOW)"}, Q{"RIGHTS", "R:W:"}},
                 {},
                 {}},
        LineCase{"emptyValue",
                 "SET VSET V /ARCFSET= /LIBRARY",
                 {"SET", "VSET", "V"},
                 {Q{"ARCFSET", ""}, Q{"LIBRARY", std::nullopt}},
                 {},
                 {}},
        LineCase{"scheduledCommand",
                 "SCHEDULE /REPORT /START=05-dec-2026:14:30:00 !NEWLOG /USER",
                 {"SCHEDULE"},
                 {Q{"REPORT", std::nullopt}, Q{"START", "05-dec-2026:14:30:00"}},
                 "NEWLOG /USER",
                 {}},
        LineCase{
            "serviceTail", "service tp ! sh cat $HOME//CHCONFIG", {"service", "tp"}, {}, "sh cat $HOME//CHCONFIG", {}},
        LineCase{"bangInsideWordIsText", "MESSAGE hello!", {"MESSAGE", "hello!"}, {}, {}, {}},
        LineCase{"promptAnswers",
                 "SET ACCOUNT /REPORT /NEWPASSWORD~OLD~NEW~NEW",
                 {"SET", "ACCOUNT"},
                 {Q{"REPORT", std::nullopt}, Q{"NEWPASSWORD", std::nullopt}},
                 {},
                 {"OLD", "NEW", "NEW"}},
        LineCase{"emptyAnswers",
                 "SET ACCOUNT B /NEWPASSWORD~~",
                 {"SET", "ACCOUNT", "B"},
                 {Q{"NEWPASSWORD", std::nullopt}},
                 {},
                 {"", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The line is cut to MESSAGE "a before quotes are looked at, so its quote never closes and the
// result is a syntax error.
TEST(CommandLine, TildeInsideQuotesLeavesAnUnbalancedCommand)
{
    // The manager cuts at '~' before reading quotes, so a quoted '~' breaks the command.
    auto line = parseCommandLine("MESSAGE \"a~b\"");
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error().code, static_cast<int>(MessageId::Syntax));
}

TEST(CommandLine, RefusesMalformedLines)
{
    struct Case
    {
        std::string line;
        MessageId id;
    };
    // In turn: an open quote, a slash with no name right after it, an open parenthesis, a comma in
    // a qualifier name, and a well-formed word that is just too long.
    const Case cases[] = {
        {"SHOW FILE \"unterminated", MessageId::Syntax},     {"SHOW ACCOUNT / XML", MessageId::Syntax},
        {"CREATE ACCOUNT X /PRIV=(SHOW", MessageId::Syntax}, {"SHOW TIME /X,Y", MessageId::Syntax},
        {std::string(256, 'A'), MessageId::LineTooLong},
    };
    for (const Case& c : cases) {
        auto line = parseCommandLine(c.line);
        ASSERT_FALSE(line.ok()) << c.line;
        EXPECT_EQ(line.error().code, static_cast<int>(c.id)) << c.line;
    }
}

// The limit counts the whole line with its answers, not just the command before '~'.
TEST(CommandLine, TakesLinesUpToTheLimitAnswersIncluded)
{
    // "SET ACCOUNT /NEWPASSWORD~" has 25 characters, so the filler brings the line to exactly
    // kMaxCommandLine. The ASSERT below catches a changed prefix whose 25 was not adjusted.
    std::string line = "SET ACCOUNT /NEWPASSWORD~" + std::string(kMaxCommandLine - 25, 'P');
    ASSERT_EQ(line.size(), kMaxCommandLine);
    EXPECT_TRUE(parseCommandLine(line).ok());
    EXPECT_FALSE(parseCommandLine(line + "P").ok());
}

} // namespace
} // namespace qnsim
