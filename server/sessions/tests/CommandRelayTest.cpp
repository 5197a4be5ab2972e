// The command relay of a client session: pieces, the end of output, refused verbs, cancels, prompts and the
// storage manager's failures.
#include "SessionFixture.h"

#include "server/sessions/CommandVerbs.h"

using namespace hgserver;
using namespace hgserver::testing;
using hgconsole::Reply;

namespace {

// Sends command records through a signed-on session and checks how the scripted output of the fake
// library comes back: cut into pieces marked by sequence codes, closed by an end record, or
// withheld after a failure. Scripts and line hooks have to be in place before the command is
// handed over, because the command has run to its end when the call returns. Cancels and
// exceptions are injected from the line hook, in the middle of the output. The last test checks
// the splitting, trimming and masking of command text without a session.
std::vector<std::string> numberedLines(size_t count, size_t width)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(width, char('a' + i % 26));
        lines.push_back(line);
    }
    return lines;
}

class RelayTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        signOn();
        // Drops the sign-on reply, so that sent() holds nothing but the answers to the test's own
        // commands.
        net->clear();
    }
    // Code 0 makes the record carry a command text; the refresh test passes other codes with an
    // empty text.
    void command(std::string_view text, uint16_t formId = 21) { handle(buildCommandRequest(formId, 0, text)); }
};

TEST_F(RelayTest, ShortOutputIsOnePiece)
{
    qn->script("SHOW VSET * /XML", {{"<VSETS>", "<VSET NAME=\"PRIMARY1\"/>", "</VSETS>"}});
    command("SHOW VSET * /XML");
    const auto records = sent();
    ASSERT_EQ(records.size(), 1u);
    const TMsgHeader header = headerOf(records[0]);
    EXPECT_EQ(+(header.MsgType), MT_COMMAND);
    EXPECT_EQ(+(header.Sequence), SEQ_ONLY);
    EXPECT_EQ(+(header.FormId), 21);
    const std::string text = commandReplyText(records[0]);
    // A space and a backslash separate two lines, and the last line is followed by the space
    // alone.
    EXPECT_EQ(text, "<VSETS> \\<VSET NAME=\"PRIMARY1\"/> \\</VSETS> ");
    // 12 bytes before the text, the text itself and one closing null byte.
    EXPECT_EQ(records[0].size(), 12 + text.size() + 1);
    for (size_t i = 4; i < 12; ++i)
        EXPECT_EQ(std::to_integer<int>(records[0][i]), 0);
}

TEST_F(RelayTest, LongOutputIsCutIntoFirstNextAndLastPiecesOfWholeLines)
{
    const auto lines = numberedLines(700, 80);
    qn->script("SHOW FILE *", {lines});
    command("SHOW FILE *");
    const auto records = sent();
    ASSERT_EQ(records.size(), 4u); // 82 bytes a line: 199 lines a piece
    EXPECT_EQ(+(headerOf(records.front()).Sequence), SEQ_FIRST);
    // Written as i + 1 < size() rather than i < size() - 1, which would wrap around for an empty
    // list.
    for (size_t i = 1; i + 1 < records.size(); ++i)
        EXPECT_EQ(+(headerOf(records[i]).Sequence), SEQ_NEXT);
    EXPECT_EQ(+(headerOf(records.back()).Sequence), SEQ_LAST);
    for (const auto& record : records) {
        // The limit covers the whole record: 12 bytes in front leave 16372 for the text. 700 lines
        // make three pieces of 199 lines and a last one of 103.
        EXPECT_LE(record.size(), 16384u);
        EXPECT_EQ(std::to_integer<char>(record.back()), '\0');
    }
    // replies() joins the pieces of a series, so one reply with the original lines proves that no
    // line was split, lost or repeated at a boundary.
    const auto all = replies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].commandLines(), lines);
}

TEST_F(RelayTest, PieceBoundaryFallsBeforeALineThatWouldNotFit)
{
    // 16372 text bytes hold 202 lines of 79 characters plus their separators (81 bytes each); the 203rd goes into
    // the next piece.
    const auto lines = numberedLines(203, 79);
    qn->script("SHOW EXACT", {lines});
    command("SHOW EXACT");
    const auto records = sent();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(splitReplyLines(commandReplyText(records[0])).size(), 202u);
    // The last line has a space but no backslash, and the null byte makes up for it, so 202 * 81 =
    // 16362 is exact. One more line would need 16443 bytes, above the 16372 available.
    EXPECT_EQ(records[0].size(), 12u + 202 * 81);
    EXPECT_EQ(+(headerOf(records[1]).Sequence), SEQ_LAST);
}

TEST_F(RelayTest, CommandWithoutOutputGetsTheEndRecordAlone)
{
    qn->script("SET NOTHING", {});
    command("SET NOTHING");
    const auto records = sent();
    ASSERT_EQ(records.size(), 1u);
    // 12 bytes in front, the 9 characters of APICMDEND and the null byte.
    EXPECT_EQ(records[0].size(), 22u);
    EXPECT_EQ(+(headerOf(records[0]).Sequence), SEQ_ONLY);
    EXPECT_EQ(commandReplyText(records[0]), "APICMDEND");
}

TEST_F(RelayTest, SignoffVerbsAreRefusedAndOtherLinesGoToTheStorageManager)
{
    struct Case
    {
        const char* text;
        bool refused;
    };
    // A verb is refused in either case and with blanks around it, but only when it is the whole
    // line: "EXIT NOW" passes. A short form such as "Si" is refused, while the longer word
    // "SIGNAL" passes.
    const Case cases[] = {{"EXIT", true},   {"logoff", true},    {"Si", true},      {"  quit  ", true},
                          {"EXITS", false}, {"EXIT NOW", false}, {"SIGNAL", false}, {"LOGS", false}};
    for (const Case& c : cases) {
        net->clear();
        // The library's call list keeps growing over the loop, so each case compares with the
        // count before it.
        const size_t before = qn->count("SCI");
        command(c.text);
        const auto records = sent();
        ASSERT_EQ(records.size(), 1u) << c.text;
        if (c.refused) {
            EXPECT_EQ(commandReplyText(records[0]), "Invalid command") << c.text;
            EXPECT_EQ(records[0].size(), 28u);
            EXPECT_EQ(qn->count("SCI"), before) << c.text;
        } else {
            EXPECT_EQ(qn->count("SCI"), before + 1) << c.text;
        }
        EXPECT_FALSE(session->hasFlags(CF_BUSY));
    }
}

TEST_F(RelayTest, CancelDuringAListingAbortsOnceAndSendsTheStatusAndTheLastPiece)
{
    // The library can report an abort in two ways, and the client must see the same records for
    // both.
    for (const bool abortAsResult : {false, true}) {
        SCOPED_TRACE(abortAsResult ? "aborted status as the call's result" : "aborted status at the end");
        net->clear();
        qn->setAbortAsResult(abortAsResult);
        qn->script("SHOW FILE *", {numberedLines(50, 20)});
        // The hook runs while the command is being relayed, so the queued cancel arrives in the
        // middle of the listing, with most of the 50 lines still to come.
        qn->setLineHook([this](const std::string&, size_t line) {
            if (line == 5)
                session->QueueMsg(buildCancelRec());
        });
        const size_t aborts = qn->count("AB");
        command("SHOW FILE *");
        qn->setLineHook({});

        // The lines that still arrive after the cancel must not trigger a second abort.
        EXPECT_EQ(qn->count("AB"), aborts + 1);
        const auto records = sent();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(+(headerOf(records[0]).MsgType), MT_STATUS);
        EXPECT_EQ(+(readRecord<TStatusRec>(records[0]).Code), SC_CMD_ABORTED);
        EXPECT_EQ(statusText(records[0]), "Command aborted");
        EXPECT_EQ(+(headerOf(records[0]).FormId), 21);
        // No piece had gone out before the cancel, so the closing piece is the only one of its
        // series. It still holds the lines collected up to then.
        EXPECT_EQ(+(headerOf(records[1]).Sequence), SEQ_ONLY);
        EXPECT_FALSE(splitReplyLines(commandReplyText(records[1])).empty());
        EXPECT_FALSE(session->hasFlags(CF_BUSY | CF_CANCEL));
        EXPECT_TRUE(log.has(LogColor::Red, "CL7: Command execution ABORTED in SendCommandThruAPI"));
    }
}

TEST_F(RelayTest, LongRunningVerbIsNeverAbortedAndSendsNoLastPieceAfterACancel)
{
    qn->script("MOVE VOLUME V1", {numberedLines(20, 20)});
    qn->setLineHook([this](const std::string&, size_t line) {
        if (line == 3)
            session->QueueMsg(buildCancelRec());
    });
    command("MOVE VOLUME V1");
    EXPECT_EQ(qn->count("AB"), 0u);
    // After the cancel the client gets neither the collected lines nor a status, although the
    // command itself runs on in the storage manager without an abort.
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(session->hasFlags(CF_BUSY | CF_CANCEL));
    // The session takes the next command at once.
    qn->setLineHook({});
    qn->script("SHOW X", {{"x"}});
    command("SHOW X");
    ASSERT_EQ(sent().size(), 1u);
}

TEST_F(RelayTest, PromptCommandIsAnsweredWithExitWhenTheTextHasNoAnswer)
{
    CommandScript script{{"first"}};
    script.promptAtEnd = true;
    qn->script("SHOW PROMPTED", script);
    command("SHOW PROMPTED");
    EXPECT_EQ(qn->count("ANSWER EXIT"), 1u);
    const auto all = replies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].commandLines(), (std::vector<std::string>{"first"})); // the prompt itself is answered
}

TEST_F(RelayTest, SecondLineOfTheTextAnswersThePromptOfTheFirst)
{
    CommandScript script{{"Are you sure?"}};
    script.promptAtEnd = true;
    qn->script("DELETE FSET F1", script);
    // The text is cut at the tilde and the answer trimmed, so " yes " reaches the prompt as "yes".
    // With an answer at hand, the fallback EXIT must not be sent.
    command("DELETE FSET F1~ yes ");
    EXPECT_EQ(qn->count("ANSWER yes"), 1u);
    EXPECT_EQ(qn->count("ANSWER EXIT"), 0u);
}

TEST_F(RelayTest, OutputOfSeveralCommandLinesIsOneSeries)
{
    // SHOW A ends with its first line, so SHOW B runs as a command of its own.
    qn->script("SHOW A", {{"a1"}});
    qn->script("SHOW B", {{"b1", "b2"}});
    // The empty part between the two tildes is dropped and does not count as an answer.
    command("SHOW A~~SHOW B");
    const auto all = replies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].commandLines(), (std::vector<std::string>{"a1", "b1", "b2"}));
    EXPECT_EQ(qn->count("SCI SHOW B"), 1u);
}

TEST_F(RelayTest, LostStorageManagerEndsTheRunWithoutALastPiece)
{
    // Every status of a lost link, the end of the session while the command ran included.
    const int32_t lost[] = {LQNRC_BAD_LOGON, LQNRC_QN_NOT_ACTIVE, LQNRC_NOT_COMPLETED, LQNRC_SESSION_ENDED,
                            LQNRC_TASK_ENDED};
    // The fixture's counter is not reset between the statuses, so the expected value grows by one
    // with each pass: exactly one disconnect per lost link.
    int disconnects = 0;
    for (const int32_t status : lost) {
        SCOPED_TRACE(status);
        net->clear();
        CommandScript script;
        script.failWith = status;
        qn->script("SHOW DEVICE *", script);
        command("SHOW DEVICE *");
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(qn1->disconnects.load(), ++disconnects);
        EXPECT_FALSE(session->hasFlags(CF_BUSY));
    }
}

TEST_F(RelayTest, OverlongLineKeepsTheOutputBeforeIt)
{
    // The line of 300 characters stops the output: neither it nor the line after it reaches the
    // client, but the reply is still completed.
    qn->script("SHOW LONG", {{"short", std::string(300, 'x'), "never"}});
    command("SHOW LONG");
    EXPECT_TRUE(log.has(LogColor::Yellow, "CL7: DAZEV rc = 2982"));
    const auto all = replies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].commandLines(), (std::vector<std::string>{"short"}));
}

TEST_F(RelayTest, CommandOnASessionWhoseSignonWasVoidedSignsOnAgain)
{
    // Clears the flag alone. The account stays with the session, which is how the command can sign
    // on again; the first of the two CON calls comes from SetUp.
    session->clearFlags(CF_SIGNEDON);
    qn->script("SHOW X", {{"x"}});
    command("SHOW X");
    EXPECT_EQ(qn->count("CON ADMIN QN1"), 2u);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(RelayTest, CommandWithoutAStorageManagerIsLoggedAndNotAnswered)
{
    // A session that never signed on has no storage manager attached. It is not the fixture's
    // session, so the message is queued and processed by hand.
    auto fresh = TClientThread::createUnthreaded(context, 8);
    fresh->QueueMsg(buildCommandRequest(5, 0, "SHOW X"));
    fresh->ProcMsgFromClient();
    EXPECT_TRUE(net->sent(8).empty());
    EXPECT_TRUE(log.has(LogColor::Red, "CL8: Client request failed due to exception in QNCMBuffer"));
}

TEST_F(RelayTest, BusyFlagIsClearedWhenTheRelayFails)
{
    qn->script("SHOW BOOM", {{"a", "b"}});
    // An exception leaves the relay by a different path than a finished command, and the busy flag
    // has to be cleared on that path too.
    qn->setLineHook([](const std::string&, size_t line) {
        if (line == 1)
            throw std::runtime_error("library failure");
    });
    command("SHOW BOOM");
    qn->setLineHook({});
    EXPECT_FALSE(session->hasFlags(CF_BUSY));
    EXPECT_TRUE(log.has(LogColor::Red, "CL7: Client request failed due to exception in QNCMBuffer"));
}

TEST_F(RelayTest, RefreshCodesZeroTheirCountdownsAndWakeTheThread)
{
    struct Case
    {
        int32_t code;
        int16_t monitor;
        int16_t devices;
    };
    // The expected values show which countdown a code touches: 5 means untouched. The unknown code
    // -9 changes neither, but the timer event is checked for it as well.
    for (const Case c : {Case{CMD_REFRESH_ALL, 0, 0}, Case{CMD_REFRESH_DEVICES, 5, 0}, Case{CMD_REFRESH_MONITOR, 0, 5},
                         Case{-9, 5, 5}}) {
        qn1->MonitorCountdown.store(5);
        qn1->DevStatsCountdown.store(5);
        handle(buildCommandRequest(3, c.code, ""));
        EXPECT_EQ(qn1->MonitorCountdown.load(), c.monitor) << c.code;
        EXPECT_EQ(qn1->DevStatsCountdown.load(), c.devices) << c.code;
        EXPECT_TRUE(qn1->TimerEvent->wait(std::chrono::milliseconds(0)));
    }
    EXPECT_TRUE(session->hasFlags(CF_PUSHES));
    EXPECT_TRUE(sent().empty());
}

TEST_F(RelayTest, TracesNeverShowAPassword)
{
    ServerFlags.set(SF_DETAILEDDEBUG);
    qn->script("SET ACCOUNT JOE /PASSWORD=hunter2", {{"Account JOE changed, password=hunter2"}});
    command("SET ACCOUNT JOE /PASSWORD=hunter2");
    CommandScript change{{"Enter the new password"}};
    change.promptAtEnd = true;
    qn->script("CHANGE", change);
    // Here the secret is the answer to a prompt, and the command text has no word that gives it
    // away. That is why answers are masked whatever they contain.
    command("CHANGE~hunter2");
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
    EXPECT_TRUE(log.hasText("CL7: DAZEV Command buffer contains a password and it will not be displayed"));
    EXPECT_TRUE(log.hasText("CL7: DAZEV Command buffer is 'CHANGE~****'"));
    EXPECT_TRUE(log.hasText("hex dump of 4 bytes")); // the command record that names a password
}

TEST(CommandVerbs, LinesAreCutAtTildesAndTrimmed)
{
    EXPECT_EQ(splitCommandText("A~~B~"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(splitCommandText(""), std::vector<std::string>{});
    EXPECT_EQ(trimCommandLine(" \t SHOW X\r\n"), "SHOW X");
    EXPECT_TRUE(beginsWithLongRunningVerb("move vol"));
    EXPECT_TRUE(beginsWithLongRunningVerb("RET V1"));
    EXPECT_FALSE(beginsWithLongRunningVerb("MOVED X"));
    // A long-running verb needs something after it: "RET V1" counts, the bare "MOVE" does not, and
    // "MOVED X" is a different word.
    EXPECT_FALSE(beginsWithLongRunningVerb("MOVE"));
    // Everything after the first tilde is masked part by part. Unlike splitCommandText, the
    // masking keeps empty parts, so the trace still shows where the tildes stood.
    EXPECT_EQ(traceableCommandText("A~x~~y"), "A~****~~****");
}

} // namespace
