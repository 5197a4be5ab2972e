// The command-line builder and the key filters of the storage-object dialogs, without widgets: the shape of a line
// (order, blanks, quoting, defaults, release gates, the immediate-only /REPORT), the refusals of typed values that
// would change the command, the length limit, and what each filter lets through.
#include "admin/storage/CommandLine.h"
#include "admin/storage/KeyFilters.h"

#include <gtest/gtest.h>

using namespace arkadmin::storage;

namespace {

TEST(CommandLine, PartsFollowInTheDialogsOrderEachAfterOneBlank)
{
    struct Case
    {
        const char* what;
        // Each row adds its parts through a callable, because the order of the chained calls is
        // what decides the order in the line.
        std::function<void(CommandLine&)> build;
        const char* line;
    };
    // An empty value or a flag set to false writes nothing, so "defaults left out" shrinks to the
    // operand and /REPORT. In a volume id only the digits are quoted and a suffix stays outside:
    // TAA001:A becomes TAA"001":A.
    const std::vector<Case> cases = {
        {"operand, value, report",
         [](CommandLine& l) { l.operand("Group", "G1").value("PERF_BUF", "Buffer", "512K").report(); },
         "CREATE GROUP G1 /PERF_BUF=512K /REPORT"},
        {"defaults left out",
         [](CommandLine& l) { l.operand("Group", "G1").value("PERF_BUF", "Buffer", "").flag("HOLD", false).report(); },
         "CREATE GROUP G1 /REPORT"},
        {"empty values kept where they clear a value",
         [](CommandLine& l) {
             // The closing true keeps a part whose value is empty, giving /ARCFSET= and /MEMO="".
             // Without it the part would vanish, as PERF_BUF does in the row before, and the old
             // value would not be cleared.
             l.operand("Group", "G1")
                 .value("ARCFSET", "FSET", "", KeyFilter::None, true)
                 .quotedValue("MEMO", "Memo", "", true);
         },
         "CREATE GROUP G1 /ARCFSET= /MEMO=\"\""},
        {"switch and negation",
         [](CommandLine& l) {
             // Unlike flag, negatable writes something for false as well: /NOBUFFERED rather than
             // nothing.
             l.operand("Group", "G1").flag("HOLD").negatable("BUFFERED", false).negatable("RESIDENT", true);
         },
         "CREATE GROUP G1 /HOLD /NOBUFFERED /RESIDENT"},
        {"file names and texts quoted, blanks kept",
         [](CommandLine& l) { l.quoted("File", "my file/1.dat").quotedValue("MEMO", "Memo", "a b!"); },
         "CREATE GROUP \"my file/1.dat\" /MEMO=\"a b!\""},
        {"quotes removed where the dialog does so", [](CommandLine& l) { l.quoted("Message", "say \"hi\"", true); },
         "CREATE GROUP \"say hi\""},
        {"volume ids through QuoteVolID",
         [](CommandLine& l) { l.volume("Volume", "TAA001:A").volumeValue("VOLUME", "Volume", "OEB001"); },
         "CREATE GROUP TAA\"001\":A /VOLUME=OEB\"001\""},
        {"XML and NOCONFIRM where the dialog puts them", [](CommandLine& l) { l.operand("Group", "*").xml(); },
         "CREATE GROUP * /XML"},
        {"NOCONFIRM", [](CommandLine& l) { l.report().noConfirm(); }, "CREATE GROUP /REPORT /NOCONFIRM"},
    };
    for (const Case& c : cases) {
        // A builder collects parts as it is called, so each row needs its own.
        CommandLine line("CREATE GROUP", "5.6");
        c.build(line);
        EXPECT_EQ(line.build(), std::optional<std::string>(c.line)) << c.what;
    }
}

TEST(CommandLine, AGatedQualifierIsNeverWrittenBelowItsReleaseEvenWithAValue)
{
    // Releases compare number by number, not as text: 5.10 opens the 5.3 gate although "5.10"
    // sorts before "5.3" as a string. An unknown, empty release keeps the gate closed.
    for (const auto& [release, line] : std::vector<std::pair<std::string, std::string>>{
             {"5.2", "SET GROUP G1 /HOLD /REPORT"},
             {"5.3", "SET GROUP G1 /PERF_BUF=1M /HOLD /REPORT"},
             {"5.10", "SET GROUP G1 /PERF_BUF=1M /HOLD /REPORT"},
             {"", "SET GROUP G1 /HOLD /REPORT"},
         }) {
        CommandLine builder("SET GROUP", release);
        // The gate holds for the next part only; a refused value behind a closed gate is never looked at.
        builder.operand("Group", "G1").from("5.3").value("PERF_BUF", "Buffer", "1M").from("9.0").value("X", "X", "a b");
        // HOLD is expected for each release, which shows that the closed 9.0 gate before X does
        // not reach past X.
        builder.flag("HOLD").report();
        EXPECT_EQ(builder.build(), line) << release;
    }
}

TEST(CommandLine, TheScheduleLineLeavesOutTheImmediateReportOnly)
{
    CommandLine line("NEWLOG");
    // The true marks /REPORT as meant for immediate execution only. It stands in the middle so
    // that the test also shows the parts on both sides staying in place, one blank apart, once it
    // is left out.
    line.flag("ADMINISTRATION").report(true).flag("USER");
    EXPECT_EQ(line.build(), "NEWLOG /ADMINISTRATION /REPORT /USER");
    EXPECT_EQ(line.buildForSchedule(), "NEWLOG /ADMINISTRATION /USER");
    CommandLine kept("CHECKPOINT");
    // A plain report() carries no such mark, so the scheduled line keeps it.
    kept.report().noConfirm();
    EXPECT_EQ(kept.buildForSchedule(), "CHECKPOINT /REPORT /NOCONFIRM");
}

TEST(CommandLine, ValuesThatWouldChangeTheCommandAreRefusedNamingTheirField)
{
    struct Case
    {
        const char* what;
        std::function<void(CommandLine&)> add;
        const char* text; // empty: accepted
    };
    // Quoted texts may hold blanks, slashes and exclamation marks, but no double quote, tilde or
    // control character. Bare values refuse all of these, as "1M/HOLD" would otherwise add a
    // second qualifier. Where quotes are removed, that happens before the check: "a~" in quotes is
    // refused for its tilde, not for its quotes. A key filter is applied again to the finished
    // value, since pasted text can get past the keyboard.
    const std::vector<Case> cases = {
        {"quoted with a double quote", [](CommandLine& l) { l.quoted("File Name", "a\"b"); },
         "The File Name may not contain a double quote (\")."},
        {"quoted with a tilde", [](CommandLine& l) { l.quotedValue("MEMO", "Memo", "yes~no"); },
         "The Memo may not contain a tilde (~)."},
        {"quoted with a line break", [](CommandLine& l) { l.quoted("Message", "one\r\ntwo"); },
         "The Message may not contain a control character."},
        {"quoted with blank, slash and bang", [](CommandLine& l) { l.quoted("Message", "a /b !c"); }, ""},
        {"quotes removed, a tilde still refused", [](CommandLine& l) { l.quoted("Message", "\"a~\"", true); },
         "The Message may not contain a tilde (~)."},
        {"bare with a blank", [](CommandLine& l) { l.operand("Group Name", "G1 /DELETE"); },
         "The Group Name may not contain a blank."},
        {"bare with a slash", [](CommandLine& l) { l.value("PERF_BUF", "Buffer", "1M/HOLD"); },
         "The Buffer may not contain a slash (/)."},
        {"bare with a bang", [](CommandLine& l) { l.operand("Mask", "A!SHUTDOWN"); },
         "The Mask may not contain an exclamation mark (!)."},
        {"bare with a double quote", [](CommandLine& l) { l.volume("Volume", "TAA\"1"); },
         "The Volume may not contain a double quote (\")."},
        {"bare with a tilde", [](CommandLine& l) { l.volumeValue("VOLUME", "Volume", "TAA~1"); },
         "The Volume may not contain a tilde (~)."},
        {"bare with a tab", [](CommandLine& l) { l.operand("Group Name", "G\t1"); },
         "The Group Name may not contain a control character."},
        {"pasted past the filter", [](CommandLine& l) { l.operand("Group Name", "G-1", KeyFilter::ObjectNames); },
         "The Group Name may not contain \"-\": it accepts letters, digits, \"$\" and \"_\" only."},
        {"a number pasted with a dot", [](CommandLine& l) { l.value("SIZE", "Size", "1.5", KeyFilter::Numbers); },
         "The Size may not contain \".\": it accepts digits and \",\" only."},
        {"a name in its filter", [](CommandLine& l) { l.operand("Group Name", "G$_1", KeyFilter::ObjectNames); }, ""},
    };
    for (const Case& c : cases) {
        CommandLine line("CREATE GROUP");
        c.add(line);
        // A valid part added after the refused one must not clear the refusal.
        line.report();
        if (*c.text == 0) {
            EXPECT_TRUE(line.build().has_value()) << c.what;
            continue;
        }
        EXPECT_EQ(line.build(), std::nullopt) << c.what;
        // The lines below dereference the refusal, so a missing one ends the test instead of
        // reading an empty optional.
        ASSERT_TRUE(line.refusal().has_value()) << c.what;
        EXPECT_EQ(line.refusal()->text, c.text) << c.what;
        EXPECT_FALSE(line.refusal()->field.empty()) << c.what;
        // A refused line must not reach a schedule either.
        EXPECT_EQ(line.buildForSchedule(), std::nullopt) << c.what;
    }
}

TEST(CommandLine, TheFirstRefusalWinsAndNamesItsField)
{
    CommandLine line("CREATE GROUP");
    // Both values would be refused, the first for its blank and the second for its quote. The
    // builder keeps the first, so the user is sent to the earliest wrong field.
    line.operand("Group Name", "A B").quoted("File Name", "x\"y").report();
    EXPECT_EQ(line.build(), std::nullopt);
    EXPECT_EQ(line.refusal()->field, "Group Name");
}

TEST(CommandLine, TheRestOfALineKeepsQuotesBlanksAndSlashes)
{
    // Free text at the end of a line may carry its own quotes, blanks and slashes, since it can
    // hold further qualifiers. Tilde and control characters stay forbidden. checkValue returns
    // nullopt when it accepts a value.
    EXPECT_EQ(checkValue("Parameters", "\"a b\" /USER", ValueUse::Rest), std::nullopt);
    EXPECT_EQ(checkValue("Parameters", "a~b", ValueUse::Rest)->text, "The Parameters may not contain a tilde (~).");
    EXPECT_EQ(checkValue("Parameters", "a\nb", ValueUse::Rest)->text,
              "The Parameters may not contain a control character.");
}

TEST(CommandLine, ALineOver255CharactersIsRefused)
{
    const std::string prefix = "SHOW FILE ";
    CommandLine fits("SHOW FILE");
    // The prefix of 10 characters includes the blank that the builder puts before the operand, and
    // 2 more go to the quotes. That leaves 243 letters, and 10 + 2 + 243 is exactly 255.
    fits.quoted("File Name", std::string(255 - prefix.size() - 2, 'f'));
    ASSERT_TRUE(fits.build().has_value());
    EXPECT_EQ(fits.build()->size(), 255u);

    CommandLine over("SHOW FILE");
    // One letter more, 244, makes 256, the first length to be refused.
    over.quoted("File Name", std::string(256 - prefix.size() - 2, 'f'));
    EXPECT_EQ(over.build(), std::nullopt);
    EXPECT_EQ(over.refusal()->text,
              "The command line is too long (256 characters); the storage manager accepts at most 255.");
    // The length belongs to the whole line, so no single field is named.
    EXPECT_TRUE(over.refusal()->field.empty());
}

TEST(KeyFilters, EachFilterTakesItsSetAndBackspacePasses)
{
    struct Case
    {
        KeyFilter filter;
        const char* accepted;
        // Must not be empty, because its first character is also used to spoil an accepted text
        // below.
        const char* dropped;
    };
    // The sets differ in small ways: Numbers takes a comma and Digits does not, DigitsAndWildcards
    // takes "*" and "-", and FSETNames takes "*" and "." but no "-".
    const std::vector<Case> cases = {
        {KeyFilter::Numbers, "0123456789,", "a.-* $_"},     {KeyFilter::ObjectNamesWithDot, "azAZ09$_.", "-* /,\"~!"},
        {KeyFilter::ObjectNames, "azAZ09$_", ".-* /,"},     {KeyFilter::Digits, "0123456789", ",.-*a "},
        {KeyFilter::DigitsAndWildcards, "0189*-", ",.a _"}, {KeyFilter::FSETNames, "azAZ09$*._", "- /,:\"~!"},
    };
    for (const Case& c : cases) {
        for (const char* ch = c.accepted; *ch; ++ch)
            EXPECT_TRUE(keyPasses(c.filter, *ch)) << int(c.filter) << ' ' << *ch;
        for (const char* ch = c.dropped; *ch; ++ch)
            EXPECT_FALSE(keyPasses(c.filter, *ch)) << int(c.filter) << ' ' << *ch;
        // Backspace and the delete character 0x7F pass each filter; if they were dropped, the user
        // could not correct what was typed.
        EXPECT_TRUE(keyPasses(c.filter, '\b')) << int(c.filter);
        EXPECT_TRUE(keyPasses(c.filter, '\x7F')) << int(c.filter);
        EXPECT_TRUE(textPasses(c.filter, c.accepted)) << int(c.filter);
        // One bad character is enough to fail a whole text, even at the very end: for Numbers,
        // "0123456789," passes and "0123456789,a" does not.
        EXPECT_FALSE(textPasses(c.filter, std::string(c.accepted) + c.dropped[0])) << int(c.filter);
        // Where char is signed this byte is negative, so a filter must not take it for a letter or
        // use it unconverted as a character class argument.
        EXPECT_FALSE(keyPasses(c.filter, char(0xC3))) << "a byte of a non-ASCII letter";
    }
}

} // namespace
