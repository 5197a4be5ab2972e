// The command-language console's rules: the command a typed line becomes, the history's Prev and Next, the
// session line of a "SHOW USER" reply and the lines of a reply piece.
#include "admin/frame/CmdConsRules.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Every row runs through prepareCommand on its own, and the text is compared exactly, so leading
// blanks and typed case must survive. Only the added parts are in capitals, as in "run nightly"
// becoming "RUN HELMGATE nightly".
TEST(CmdConsRules, TypedLinesBecomeTheCommandsSent)
{
    struct Case
    {
        const char* typed;
        const char* sent;
        bool startsTimer;
        bool refreshesUser;
    };
    const Case cases[] = {
        {"export volume x", "export volume x /NOCONFIRM", true, false},
        {"  IMPORT VOLUME TFA002:A", "  IMPORT VOLUME TFA002:A /NOCONFIRM", true, false},
        {"EXPORT VOLUME X /NOCONFIRM", "EXPORT VOLUME X /NOCONFIRM", true, false},
        {"MOVE VOLUME X /TO=MIGRATION", "MOVE VOLUME X /TO=MIGRATION", true, false}, // "MIG" anywhere
        {"MIGRATE FILE A /VSET=B", "MIGRATE FILE A /VSET=B", false, false},          // keeps its console
        {"recover volume y", "recover volume y /NOCONFIRM", true, false},
        {"RETIRE VOLUME Z", "RETIRE VOLUME Z /NOCONFIRM", true, false},
        {"RUN NIGHTLY /X", "RUN HELMGATE NIGHTLY /X", false, false},
        {"run nightly", "RUN HELMGATE nightly", false, false},
        {"RUN HELMGATE NIGHTLY /X", "RUN HELMGATE NIGHTLY /X", false, false},
        {"SHOW VSET * /BRIEF", "SHOW VSET * /BRIEF", false, false},
        {"SET USER /VSET=BACKUP1", "SET USER /VSET=BACKUP1", false, true},
        {"set us /fset=x", "set us /fset=x", false, true},
    };
    for (const Case& c : cases) {
        const std::optional<PreparedCommand> prepared = prepareCommand(c.typed);
        ASSERT_TRUE(prepared) << c.typed;
        EXPECT_EQ(prepared->text, c.sent) << c.typed;
        EXPECT_EQ(prepared->startsTimer, c.startsTimer) << c.typed;
        EXPECT_EQ(prepared->refreshesUser, c.refreshesUser) << c.typed;
    }
    // An empty line yields no command at all, rather than a command with an empty text.
    EXPECT_FALSE(prepareCommand(""));
    // What follows RUN is cut at 255 characters, and the inserted "RUN HELMGATE " is not counted
    // in that limit: 300 typed characters give 13 + 255 = 268.
    const std::optional<PreparedCommand> longRun = prepareCommand("RUN " + std::string(300, 's'));
    EXPECT_EQ(longRun->text, "RUN HELMGATE " + std::string(255, 's'));
}

TEST(CmdConsRules, PrevAndNextWalkTheHistory)
{
    CommandHistory history;
    EXPECT_FALSE(history.prev());
    history.add("ONE");
    // One entry puts the position at 1. Nothing lies before it, but Next can still step past the
    // end to the empty line.
    EXPECT_FALSE(history.prevEnabled());
    EXPECT_TRUE(history.nextEnabled());
    EXPECT_FALSE(history.prev()); // at 1: nothing
    EXPECT_EQ(history.position(), 1);
    history.add("TWO");
    history.add("THREE");
    EXPECT_TRUE(history.prevEnabled());
    // Each add moves the position to the newest entry, here 3, so the first Prev gives entry 2 and
    // not the command just sent.
    EXPECT_EQ(history.prev(), "TWO");
    EXPECT_EQ(history.prev(), "ONE");
    EXPECT_FALSE(history.prev());
    EXPECT_EQ(history.next(), "TWO");
    EXPECT_EQ(history.next(), "THREE");
    EXPECT_EQ(history.next(), ""); // past the end: the memo empties
    EXPECT_EQ(history.position(), 4);
    EXPECT_FALSE(history.nextEnabled());
    EXPECT_EQ(history.prev(), "THREE");
}

TEST(CmdConsRules, TheSessionLineTakesEachValueUpToItsBlank)
{
    EXPECT_EQ(sessionLine("AID=ADMIN UID=00012 GROUP=SYSTEM VSET=BACKUP1 FSET=STD1 PRIV=ALL"),
              " This session - Account: ADMIN  User: 00012   Defaults:  Group=SYSTEM  VSET=BACKUP1  FSET=STD1");
    // The 9 of "AUID=" must not be taken for "UID=". A backslash ends a value as a blank does, and
    // a key the reply lacks leaves its place empty.
    EXPECT_EQ(sessionLine("AUID=9 AID=OPER UID=7\\VSET=V\\"),
              " This session - Account: OPER  User: 7   Defaults:  Group=  VSET=V  FSET=");
}

TEST(CmdConsRules, AReplyPieceGivesItsLines)
{
    // The backslash separates lines, so one at the end yields a last empty line. The blank before
    // it belongs to the text and stays.
    EXPECT_EQ(outputLines("A\\B \\"), (std::vector<std::string>{"A", "B ", ""}));
    EXPECT_EQ(outputLines("single"), (std::vector<std::string>{"single"}));
    // The end marker alone yields no line, not even an empty one.
    EXPECT_TRUE(outputLines("APICMDEND").empty());
}

} // namespace
