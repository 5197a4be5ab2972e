// The command interface LQNSCI with LQNAB, LQNASY and LQNCK against the simulated storage manager: output lines,
// statuses and severities, pacing, prompts, aborts, a killed session and lines longer than the caller's buffer.
#include "qn/tests/SessionFixture.h"

#include <algorithm>

using namespace sessiontest;

namespace {

// The simulator's script: each command block, up to its end line, says what the storage manager
// does when that command arrives. The literal is raw, so the \0 and \n in the raw lines reach the
// simulator as a backslash and a letter or digit, and it has to turn them into bytes itself. The
// five SEVERITY commands are named after the top three bits of their status: 0x4005 shifted right
// by 13 is 2, and 0xC005 gives 6.
constexpr const char* Site = R"(
account OPER SECRET SYSGRP FSET1 VSET1 Welcome to SIM.
command SHOW VSET * /XML
  line <vsets>
  line <vset name="VS1"/>
  line </vsets>
  status 0 Command complete.
end
command SEVERITY 0
  line partial
  status 0x0005 Done with status 5.
end
command SEVERITY 1
  status 0x2005
end
command SEVERITY 2
  status 0x4005
end
command SEVERITY 4
  status 0x8005
end
command SEVERITY 6
  status 0xC005
end
command BACKUP
  line one
  line two
  line three
  line four
  line five
  line six
  pace
  line seven
  status 0 Backup complete.
end
command LONG LIST
  line a1
  line a2
  line a3
  line a4
  line a5
  line a6
  pace
  line a7
  line a8
  status 0
end
command SET PASSWORD
  prompt-secret New password:
  expect SESAME42
  line Password changed.
  status 0
end
command CONFIRM
  prompt Really? (Y/N)
  expect Y
  line Confirmed.
  status 0
end
command EMPTY PROMPT
  prompt
  status 0
end
command NOTICE
  kill 0 Operator notice.
  line after the notice
  status 0
end
command SHUTDOWN
  line Shutting down
  kill 1 System shutting down.
end
command DROP NOW
  drop
end
command MALFORMED NOW
  malformed
end
command OVERLONG NOW
  overlong 900
end
command DROP LATER
  line before the drop
  drop
end
command WIDE
  raw 2020\0first line\nsecond\0
  status 0 done
end
command TWO LINES
  raw 2020\0alpha\nbeta\0
  status 0
end
)";

// A listing far longer than the library holds at a time, so that an abort finds it running.
constexpr int LongListingLines = 400;

// Appends LIST ALL to the script: lines file0 to file399, then the status. The number in each text
// lets a test check the order of the lines by their index.
std::string siteWithLongListing()
{
    std::string text = Site;
    text += "command LIST ALL\n";
    for (int line = 0; line < LongListingLines; ++line)
        text += "  line file" + std::to_string(line) + "\n";
    text += "  status 0 Listing complete.\nend\n";
    return text;
}

// Gives each test its own simulator and a signed-on session in m_handle. A test may sign off
// itself, or lose the session, before TearDown runs.
class CommandInterfaceTest : public SessionTest
{
protected:
    void SetUp() override
    {
        // Every session here traces, so that the trace sees each path and can be searched for secrets.
        startServer(siteWithLongListing(), traceConfiguration(m_trace));
        // A failed assertion here skips the test body, so tests may rely on a signed-on handle.
        ASSERT_EQ(signOn(m_handle), 0);
    }
    void TearDown() override
    {
        // A test that called LQNDIS itself has left Block null, and so has a sign-on that never
        // got a block; neither must be signed off again.
        if (m_handle.Block != nullptr)
            LQNDIS(&m_handle);
    }

    //! The numbers the simulator received after the sign-on.
    std::vector<uint16_t> numbersAfterSignOn()
    {
        std::vector<uint16_t> numbers = numbersSeen();
        // Drops the sign-on's own number. Erasing from an empty vector would be undefined, so this
        // relies on the sign-on that SetUp has asserted.
        numbers.erase(numbers.begin());
        return numbers;
    }

    const std::filesystem::path m_trace = m_folder / "trace.txt";
    // Zeroed, so Block is null until the sign-on sets it. TearDown runs even after a failed SetUp
    // and depends on this.
    LQNHANDLE m_handle{};
};

} // namespace

TEST_F(CommandInterfaceTest, AnErrorStatusComesWithItsSeverityOnTheLastLine)
{
    struct Case
    {
        const char* command;
        int32_t status;
        int32_t severity;
    };
    // The caller gets the status without its severity bits, and the severity as a number of its
    // own: 0x8005 comes back as status 5 with severity 16. The values do not rise with the bits: 0
    // gives 8, while 1 and 6 both give 4.
    const Case cases[] = {
        {"SEVERITY 0", 5, 8},  {"SEVERITY 1", 5, 4}, {"SEVERITY 2", 5, 12},
        {"SEVERITY 4", 5, 16}, {"SEVERITY 6", 5, 4}, {"NO SUCH COMMAND", 1001, 12},
    };
    for (const Case& expected : cases) {
        const std::vector<Line> lines = output(m_handle, expected.command);
        const Line& last = lines.back();
        EXPECT_EQ(last.status, 0) << expected.command;
        EXPECT_EQ(last.slot(LQNSCI_END), 1) << expected.command;
        EXPECT_EQ(last.slot(LQNSCI_STATUS), expected.status) << expected.command;
        EXPECT_EQ(last.slot(LQNSCI_SEVERITY), expected.severity) << expected.command;
        // Lines before the last carry status 0, so a caller learns of the failure only from the
        // line that has the end slot set.
        for (size_t index = 0; index + 1 < lines.size(); ++index)
            EXPECT_EQ(lines[index].slot(LQNSCI_STATUS), 0) << expected.command << ": " << lines[index].text;
    }
    EXPECT_EQ(textsOf(output(m_handle, "SEVERITY 0")), (std::vector<std::string>{"partial", "Done with status 5."}));
    EXPECT_EQ(textsOf(output(m_handle, "NO SUCH COMMAND")), std::vector<std::string>{"Command not recognised."});
}

TEST_F(CommandInterfaceTest, APacedCommandIsAnsweredWhenTheMarkedLineIsTaken)
{
    EXPECT_EQ(command(m_handle, "BACKUP").text, "one");
    // Five lines wait, the pacing request came after the fifth: its answer waits until that line is taken.
    for (const char* expected : {"two", "three", "four", "five"}) {
        // An empty command text asks for the next line of the running command.
        EXPECT_EQ(command(m_handle, "").text, expected);
        const std::vector<uint16_t> numbers = numbersAfterSignOn();
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), uint16_t(2013)), 0) << expected;
    }
    EXPECT_EQ(command(m_handle, "").text, "six");
    const std::vector<uint16_t> numbers = numbersAfterSignOn();
    // One 2040 goes out for each of the seven messages that brought a line. The 2013 stands
    // between the sixth and the seventh, so it went out only once "six" was taken.
    EXPECT_EQ(numbers, (std::vector<uint16_t>{2034, 2040, 2040, 2040, 2040, 2040, 2040, 2013, 2040}));
    const std::vector<Line> rest = output(m_handle, "");
    EXPECT_EQ(textsOf(rest), (std::vector<std::string>{"seven", "Backup complete."}));
    EXPECT_EQ(rest.back().slot(LQNSCI_END), 1);
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(CommandInterfaceTest, ASecretPromptIsAnsweredOnTheNextCallAndNeverShown)
{
    const Line prompt = command(m_handle, "SET PASSWORD");
    EXPECT_EQ(prompt.status, 0);
    EXPECT_EQ(prompt.text, "New password:");
    EXPECT_EQ(prompt.slot(LQNSCI_PROMPT), 1);
    EXPECT_EQ(prompt.slot(LQNSCI_SUPPRESS), 1);
    EXPECT_EQ(prompt.slot(LQNSCI_END), 0);

    // With a prompt open, the text of the next call is the answer and not a new command. The
    // script's expect line checks that it arrives unchanged.
    const std::vector<Line> rest = output(m_handle, "SESAME42");
    // The empty last text is the end line: the script's status 0 has no text of its own.
    EXPECT_EQ(textsOf(rest), (std::vector<std::string>{"Password changed.", ""}));
    EXPECT_EQ(rest.back().slot(LQNSCI_END), 1);
    EXPECT_EQ(rest.back().slot(LQNSCI_STATUS), 0);
    EXPECT_EQ(rest.front().slot(LQNSCI_PROMPT), 0);

    const std::vector<Seen> messages = seenNow();
    // The status is sent as ten decimal digits: 13825 is 0x3601. The word "suppressed" stands
    // where a plain prompt's answer would show.
    const Seen answer{2016, {"0000013825", "suppressed"}};
    EXPECT_NE(std::find(messages.begin(), messages.end(), answer), messages.end())
        << "the simulator saw the answer as a secret with the success status";

    // Signing off first puts the whole session, its end included, into the trace before it is
    // searched.
    ASSERT_EQ(LQNDIS(&m_handle), 0);
    const std::string trace = readFile(m_trace);
    // Proves that the trace covers the prompt; otherwise an empty trace would also pass the search
    // for the secret below.
    EXPECT_NE(trace.find("Prompt answered"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("SESAME42"), std::string::npos) << trace;
}

TEST_F(CommandInterfaceTest, APlainPromptTakesTheNextTextAsItsAnswer)
{
    const Line prompt = command(m_handle, "CONFIRM");
    EXPECT_EQ(prompt.text, "Really? (Y/N)");
    EXPECT_EQ(prompt.slot(LQNSCI_PROMPT), 1);
    EXPECT_EQ(prompt.slot(LQNSCI_SUPPRESS), 0);
    EXPECT_EQ(textsOf(output(m_handle, "Y")), (std::vector<std::string>{"Confirmed.", ""}));
    const std::vector<Seen> messages = seenNow();
    // The same 2016 message and status as for a secret answer, but here the text is shown.
    const Seen answer{2016, {"0000013825", "Y"}};
    EXPECT_NE(std::find(messages.begin(), messages.end(), answer), messages.end());
}

TEST_F(CommandInterfaceTest, APromptWithoutTextIsAnsweredByTheLibraryItself)
{
    const std::vector<Line> lines = output(m_handle, "EMPTY PROMPT");
    EXPECT_EQ(lines.back().slot(LQNSCI_END), 1);
    // The caller sees no prompt line at all, only the end line, so it is not asked for an answer
    // that it could not explain to its user.
    EXPECT_EQ(textsOf(lines), std::vector<std::string>{"Prompt not answered."});
    EXPECT_EQ(lines.back().slot(LQNSCI_STATUS), 0x0801) << "the simulator ends the command with the reply's status";
    EXPECT_EQ(lines.back().slot(LQNSCI_SEVERITY), 12);
    const std::vector<Seen> messages = seenNow();
    // 18433 is 0x4801: the top three bits are 2, which gives severity 12, and the rest is the
    // 0x0801 checked above.
    const Seen reply{2016, {"0000018433", ""}};
    EXPECT_NE(std::find(messages.begin(), messages.end(), reply), messages.end());
}

TEST_F(CommandInterfaceTest, AnAsynchronousAbortEndsThePacedCommand)
{
    // From here LQNSCI only starts a request and returns 0; LQNCK then completes it. Buffer and
    // reply must stay alive until LQNCK has returned.
    ASSERT_EQ(LQNASY(&m_handle, 0, 0), 0);
    Line line;
    // The first slot tells the library how many slots the reply has; with 5 the call is refused.
    line.reply.Slots[0] = 6;
    char buffer[64] = {};
    ASSERT_EQ(LQNSCI(&m_handle, "LONG LIST", buffer, 63, &line.reply), 0) << "pending";
    // The refused second request leaves the first one intact: LQNCK still delivers "a1" below.
    EXPECT_EQ(LQNSCI(&m_handle, "", buffer, 63, &line.reply), LQNRC_REQUEST_PENDING);
    // Unlike a second LQNSCI, an abort is accepted while a request is pending.
    EXPECT_EQ(LQNAB(&m_handle), 0);
    EXPECT_EQ(LQNCK(&m_handle), 0);
    EXPECT_STREQ(buffer, "a1");
    EXPECT_EQ(LQNCK(&m_handle), LQNRC_NOTHING_PENDING);

    std::vector<std::string> texts;
    // Seven calls are expected; the limit of 20 keeps a missing end line from looping for ever.
    for (int calls = 0; calls < 20; ++calls) {
        ASSERT_EQ(LQNSCI(&m_handle, "", buffer, 63, &line.reply), 0);
        ASSERT_EQ(LQNCK(&m_handle), 0);
        texts.emplace_back(buffer);
        if (line.reply.Slots[LQNSCI_END] == 1)
            break;
    }
    // The abort does not discard lines that were already on their way, so a2 to a7 still come.
    // Line a8 does not, and the abort status takes the place of the command's own.
    EXPECT_EQ(texts, (std::vector<std::string>{"a2", "a3", "a4", "a5", "a6", "a7", "Command aborted."}));
    EXPECT_EQ(line.reply.Slots[LQNSCI_STATUS], 1002);
    EXPECT_EQ(line.reply.Slots[LQNSCI_SEVERITY], 12);
    const std::vector<uint16_t> numbers = numbersAfterSignOn();
    EXPECT_EQ(numbers.back(), 2030) << "the abort went in place of the continue after a7";
    EXPECT_TRUE(m_server->log().violations().empty());

    // Back to synchronous calls, which the output helper below needs. With no command running an
    // abort is refused, and the session stays usable.
    ASSERT_EQ(LQNASY(&m_handle, 0, 1), 0);
    EXPECT_EQ(LQNAB(&m_handle), LQNRC_NOTHING_TO_ABORT);
    EXPECT_EQ(textsOf(output(m_handle, "SHOW VSET * /XML")).back(), "Command complete.");
}

TEST_F(CommandInterfaceTest, AnAbortInTheMiddleOfAListingEndsItWithTheAbortStatus)
{
    // The caller works synchronously and aborts between two of its calls, as the console server's relay does.
    constexpr size_t TakenBeforeAbort = 10;
    std::vector<Line> lines{command(m_handle, "LIST ALL")};
    while (lines.size() < TakenBeforeAbort)
        lines.push_back(command(m_handle, ""));
    ASSERT_EQ(LQNAB(&m_handle), 0);
    // The listing has 400 lines and a status line, so the bound of 402 is reached only if no end
    // comes. A failed call also stops the loop.
    while (lines.size() < size_t(LongListingLines) + 2 && lines.back().status == 0 &&
           lines.back().slot(LQNSCI_END) == 0)
        lines.push_back(command(m_handle, ""));
    const Line& last = lines.back();
    ASSERT_EQ(last.status, 0);
    EXPECT_EQ(last.slot(LQNSCI_END), 1);
    EXPECT_EQ(last.text, "Command aborted.");
    EXPECT_EQ(last.slot(LQNSCI_STATUS), 1002);
    EXPECT_EQ(last.slot(LQNSCI_SEVERITY), 12);
    // The lines before the abort status come in order; after the abort, no more than the library held then (one
    // pacing window of four lines).
    for (size_t index = 0; index + 1 < lines.size(); ++index)
        EXPECT_EQ(lines[index].text, "file" + std::to_string(index));
    // Ten lines taken before the abort, at most four held by the library and the abort status make
    // 15. Without a working abort there would be 401.
    EXPECT_LE(lines.size(), TakenBeforeAbort + 4 + 1);
    const std::vector<uint16_t> numbers = numbersAfterSignOn();
    // A second 2030 could hit the next command, so exactly one may be sent.
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 2030), 1);
    EXPECT_GT(std::count(numbers.begin(), numbers.end(), 2013), 0) << "the output was paced";
    EXPECT_TRUE(m_server->log().violations().empty());
    EXPECT_EQ(textsOf(output(m_handle, "SHOW VSET * /XML")).back(), "Command complete.");
}

TEST_F(CommandInterfaceTest, ASessionKillEndsTheSessionAndLaterRequestsFail)
{
    // The line sent before the kill is still delivered; the next call is the first to report the
    // end of the session.
    EXPECT_EQ(command(m_handle, "SHUTDOWN").text, "Shutting down");
    EXPECT_EQ(command(m_handle, "").status, LQNRC_SESSION_ENDED);
    EXPECT_EQ(command(m_handle, "SHOW VSET * /XML").status, LQNRC_SESSION_ENDED);
    EXPECT_EQ(LQNDF(&m_handle, "FILE.ONE", 0, "", "", "", 1), LQNRC_SESSION_ENDED);
    EXPECT_EQ(LQNDIS(&m_handle), LQNRC_SESSION_ENDED);
    // A caller must not use or sign off the handle again after LQNDIS, even when it returned an
    // error.
    EXPECT_EQ(m_handle.Block, nullptr) << "the sign-off frees the block all the same";
    const std::vector<Seen> messages = seen();
    EXPECT_EQ(messages.back(), (Seen{2032, {"1"}})) << "the killed session signs off with the abort flag";
}

TEST_F(CommandInterfaceTest, ALinkThatFailsDuringACommandEndsTheSession)
{
    // A command that breaks the link in its own way. Each case needs a new session because the
    // failure ends it; m_handle stays signed on for the last check.
    struct Case
    {
        const char* command;
        const char* text; //!< the start of a message text that says why
    };
    // A null text means that the case checks only the statuses.
    const Case cases[] = {
        {"DROP NOW", "XIG123I Unexpected Disconnect of Network Link"},
        {"MALFORMED NOW", nullptr},
        {"OVERLONG NOW", "XIG128I Unknown Error Code 0xA."},
    };
    for (const Case& failure : cases) {
        LQNHANDLE handle{};
        ASSERT_EQ(signOn(handle), 0) << failure.command;
        // Nothing had been returned yet, so the command itself fails with the link's status; only
        // later requests get LQNRC_SESSION_ENDED.
        EXPECT_EQ(command(handle, failure.command).status, 2209) << failure.command;
        // The messages can still be fetched after the session has ended, but this must come before
        // LQNDIS, which frees the block.
        const std::vector<std::string> texts = messages(handle);
        if (failure.text != nullptr) {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const std::string& text) { return text.starts_with(failure.text); }))
                << failure.command << ": " << testing::PrintToString(texts);
        }
        EXPECT_EQ(command(handle, "SHOW VSET * /XML").status, LQNRC_SESSION_ENDED) << failure.command;
        EXPECT_EQ(LQNDIS(&handle), LQNRC_SESSION_ENDED) << failure.command;
        EXPECT_EQ(handle.Block, nullptr);
    }
    // A failure after the output's first line was returned ends the session for the next call.
    EXPECT_EQ(command(m_handle, "DROP LATER").text, "before the drop");
    EXPECT_EQ(command(m_handle, "").status, LQNRC_SESSION_ENDED);
}

TEST_F(CommandInterfaceTest, AKillForNoSessionIsIgnored)
{
    // The script's kill has flag 0. Its text does not appear among the command's lines, and the
    // command runs on to its normal end.
    EXPECT_EQ(textsOf(output(m_handle, "NOTICE")), (std::vector<std::string>{"after the notice", ""}));
    EXPECT_EQ(textsOf(output(m_handle, "SHOW VSET * /XML")).back(), "Command complete.");
}

TEST_F(CommandInterfaceTest, AResponseOfSeveralLinesIsReturnedLineByLine)
{
    const std::vector<Line> lines = output(m_handle, "TWO LINES");
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"alpha", "beta", ""}));
    const std::vector<uint16_t> numbers = numbersAfterSignOn();
    // The single 2040 belongs to the message, not to its lines: taking "beta" sends nothing.
    EXPECT_EQ(numbers, (std::vector<uint16_t>{2034, 2040})) << "beta came from the same message as alpha";
}

TEST_F(CommandInterfaceTest, ALineLongerThanTheBufferIsReturnedInPieces)
{
    // The length counts characters without a terminator, so 4 gives pieces of four. "first line"
    // has ten characters and comes as 4, 4 and 2.
    std::vector<Line> lines = output(m_handle, "WIDE", 4);
    std::vector<std::pair<int32_t, std::string>> pieces;
    for (const Line& line : lines)
        pieces.emplace_back(line.status, line.text);
    // The truncation status means that more of the same line follows; 0 marks its last piece.
    // "done" fills the buffer exactly and still gets 0.
    const std::vector<std::pair<int32_t, std::string>> expected{{LQNRC_LINE_TRUNCATED, "firs"},
                                                                {LQNRC_LINE_TRUNCATED, "t li"},
                                                                {0, "ne"},
                                                                {LQNRC_LINE_TRUNCATED, "seco"},
                                                                {0, "nd"},
                                                                {0, "done"}};
    EXPECT_EQ(pieces, expected);
    // The length slot holds the length of the returned piece, not that of the whole line, which
    // would be 10.
    EXPECT_EQ(lines.front().slot(LQNSCI_LINE_LENGTH), 4);
    EXPECT_EQ(lines.back().slot(LQNSCI_END), 1);
}

TEST_F(CommandInterfaceTest, CommandTextsAndBuffersAreChecked)
{
    char buffer[16];
    // Six slots are the least that is accepted here; the reply with five is refused.
    LQNSCIREPLY reply{{6}};
    LQNSCIREPLY shortReply{{5}};
    const std::string longest(255, 'X');
    const std::string tooLong(256, 'X');
    EXPECT_EQ(LQNSCI(&m_handle, "SHOW VSET * /XML", buffer, 0, &reply), LQNRC_NO_LINE_BUFFER);
    EXPECT_EQ(LQNSCI(&m_handle, "SHOW VSET * /XML", buffer, -1, &reply), LQNRC_NO_LINE_BUFFER);
    EXPECT_EQ(LQNSCI(&m_handle, "SHOW VSET * /XML", buffer, 15, nullptr), LQNRC_BAD_REPLY_DESC);
    EXPECT_EQ(LQNSCI(&m_handle, "SHOW VSET * /XML", buffer, 15, &shortReply), LQNRC_BAD_REPLY_DESC);
    EXPECT_EQ(LQNSCI(&m_handle, tooLong.c_str(), buffer, 15, &reply), LQNRC_ARGUMENT_TOO_LONG);
    // A line break inside or at the end of the text is refused too, with the same code as a text
    // that is too long, so a caller cannot tell the two apart by the code.
    EXPECT_EQ(LQNSCI(&m_handle, "SHOW VSET *\r\nSIGN", buffer, 15, &reply), LQNRC_ARGUMENT_TOO_LONG);
    EXPECT_EQ(LQNSCI(&m_handle, "SIGN\n", buffer, 15, &reply), LQNRC_ARGUMENT_TOO_LONG);
    // Must come before the valid command below, which does send a 2034.
    EXPECT_EQ(numbersAfterSignOn(), std::vector<uint16_t>{}) << "nothing was sent";

    const std::vector<Line> lines = output(m_handle, longest.c_str());
    EXPECT_EQ(lines.back().slot(LQNSCI_STATUS), 1001);
    const std::vector<Seen> messages = seenNow();
    // Index 0 is the sign-on, so the command is at 1. The simulator does not know it, hence status
    // 1001, but it received all 255 characters.
    EXPECT_EQ(messages.at(1), (Seen{2034, {longest}})) << "255 characters go out whole";
}
