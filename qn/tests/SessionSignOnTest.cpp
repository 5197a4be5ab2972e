// Sign-on and sign-off through LQNCON and LQNDIS, the message texts of LQNMSG and the handle checks, against the
// simulated storage manager.
#include "qn/tests/SessionFixture.h"

#include "qn/ControlBlock.h"

#include <algorithm>

using namespace sessiontest;

extern "C" {
// Takes a session handle from LQNCON through commands and messages to LQNDIS, and checks the
// handle's fields and the simulator's log along the way. The keep argument decides when a block
// goes: without it a refusal or a sign-off frees the block at once, with it the block stays until
// its messages are read to the end. Each test calls startServer itself, because some put extra
// lines before Site or add client configuration. The two functions with C linkage serve one test,
// which compares the size of the handle and signs on through them.
int32_t lqnHeaderCheckSignOn(LQNHANDLE* handle);
size_t lqnHeaderCheckHandleSize(void);
}

namespace {

constexpr const char* Site = R"(
account OPER SECRET SYSGRP FSET1 VSET1 Welcome to SIM.
command SHOW VSET * /XML
  line <vsets>
  line <vset name="VS1"/>
  line </vsets>
  status 0 Command complete.
end
)";

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class SessionSignOnTest : public SessionTest
{
};

} // namespace

TEST_F(SessionSignOnTest, SignsOnListsTheVsetsToTheEndAndSignsOff)
{
    startServer(Site);
    LQNHANDLE handle{};
    ASSERT_EQ(signOn(handle), 0);
    ASSERT_NE(handle.Block, nullptr);
    ASSERT_NE(handle.Mode, nullptr);
    EXPECT_EQ(messages(handle), std::vector<std::string>{"Welcome to SIM."}) << "the sign-on text";

    const std::vector<Line> lines = output(handle, "SHOW VSET * /XML");
    EXPECT_EQ(textsOf(lines),
              (std::vector<std::string>{"<vsets>", "<vset name=\"VS1\"/>", "</vsets>", "Command complete."}));
    for (const Line& line : lines) {
        EXPECT_EQ(line.status, 0) << line.text;
        EXPECT_EQ(line.slot(LQNSCI_LINE_LENGTH), int32_t(line.text.size())) << line.text;
        // Comparing addresses picks out the last line, which works because the loop holds
        // references into lines; copies would never match.
        EXPECT_EQ(line.slot(LQNSCI_END), &line == &lines.back() ? 1 : 0) << line.text;
    }
    EXPECT_EQ(lines.back().slot(LQNSCI_STATUS), 0);
    EXPECT_EQ(lines.back().slot(LQNSCI_SEVERITY), 0);
    EXPECT_EQ(lines.back().slot(LQNSCI_PROMPT), 0);

    EXPECT_EQ(LQNDIS(&handle), 0);
    EXPECT_EQ(handle.Block, nullptr);
    EXPECT_EQ(handle.Mode, nullptr);
    // The first output line answers the command itself, and the three calls with an empty command
    // that fetch the rest send one Continue apiece. SIGN and 2032 come from LQNDIS.
    const std::vector<Seen> expected{
        OperSignOn, {2034, {"SHOW VSET * /XML"}}, Continue, Continue, Continue, {2034, {"SIGN"}}, {2032, {"0"}},
    };
    EXPECT_EQ(seen(), expected);
    EXPECT_TRUE(m_server->log().violations().empty());
}

TEST_F(SessionSignOnTest, AProgramInCSignsOnThroughTheSameHeader)
{
    startServer(Site);
    // Both languages must agree on the size of the struct, or C code would hand over a handle that
    // the library reads differently.
    EXPECT_EQ(lqnHeaderCheckHandleSize(), sizeof(LQNHANDLE));
    LQNHANDLE handle{};
    ASSERT_EQ(lqnHeaderCheckSignOn(&handle), 0);
    EXPECT_EQ(LQNDIS(&handle), 0);
}

TEST_F(SessionSignOnTest, RefusedSignOnKeepsItsTextForLqnmsgWhenAsked)
{
    startServer(Site);
    LQNHANDLE handle{};
    EXPECT_EQ(signOn(handle, 1, "oper", "wrong"), LQNRC_BAD_LOGON);
    ASSERT_NE(handle.Block, nullptr) << "kept for its messages";
    // The missing buffer is reported first, although this block has no session that could run the
    // command.
    EXPECT_EQ(LQNSCI(&handle, "SHOW VSET * /XML", nullptr, 0, nullptr), LQNRC_NO_LINE_BUFFER);

    int32_t last = 0;
    EXPECT_EQ(messages(handle, &last), std::vector<std::string>{"Sign-on refused: unknown account or wrong password."});
    EXPECT_EQ(last, LQNRC_NO_MORE_MESSAGES);
    EXPECT_EQ(handle.Block, nullptr) << "freed once its last message was read";
    char buffer[8];
    int32_t length = 0;
    EXPECT_EQ(LQNMSG(&handle, buffer, sizeof buffer, &length), LQNRC_BAD_HANDLE);

    // The log hides passwords, so the wrong one looks just like the right one here. No command is
    // sent after the refusal: 2032 follows directly.
    const std::vector<Seen> expected{{2033, {"222", "250", "OPER", "suppressed", "0", "1", "0", "4", "DEFAULT"}},
                                     {2032, {"0"}}};
    EXPECT_EQ(seen(), expected);
}

TEST_F(SessionSignOnTest, ASignOffWithKeepLeavesItsTextForLqnmsg)
{
    startServer(Site);
    LQNHANDLE handle{};
    ASSERT_EQ(signOn(handle, 1), 0);
    EXPECT_EQ(LQNDIS(&handle), 0);
    ASSERT_NE(handle.Block, nullptr);
    EXPECT_EQ(command(handle, "SHOW VSET * /XML").status, 2820) << "the block has no session any more";
    // The failed command above threw away the sign-off text. The second half of the test leaves
    // that command out and gets "Signed off.".
    EXPECT_EQ(messages(handle), std::vector<std::string>{});
    EXPECT_EQ(handle.Block, nullptr);

    ASSERT_EQ(signOn(handle, 1), 0);
    EXPECT_EQ(LQNDIS(&handle), 0);
    EXPECT_EQ(messages(handle), std::vector<std::string>{"Signed off."});
    EXPECT_EQ(handle.Block, nullptr);
}

TEST_F(SessionSignOnTest, RefusedSignOnWithoutKeepFreesTheBlockAtOnce)
{
    startServer(Site);
    LQNHANDLE handle{};
    EXPECT_EQ(signOn(handle, 0, "nobody", "secret"), LQNRC_BAD_LOGON);
    EXPECT_EQ(handle.Block, nullptr);
    char buffer[8];
    EXPECT_EQ(LQNMSG(&handle, buffer, sizeof buffer, nullptr), LQNRC_BAD_HANDLE);
}

TEST_F(SessionSignOnTest, ConnectsAreRetriedUntilTheListenerOpens)
{
    const std::filesystem::path trace = m_folder / "trace.txt";
    startServer("listen-delay 300\n" + std::string(Site), traceConfiguration(trace));
    LQNHANDLE handle{};
    ASSERT_EQ(signOn(handle), 0);
    EXPECT_EQ(LQNDIS(&handle), 0);

    // The two texts show the wait doubling from 5 to 10 hundredths of a second.
    const std::string text = readFile(trace);
    EXPECT_NE(text.find("No-OFFER Status, Count 1, Delay 5/100 sec."), std::string::npos) << text;
    EXPECT_NE(text.find("No-OFFER Status, Count 2, Delay 10/100 sec."), std::string::npos) << text;
    EXPECT_EQ(seen().front(), OperSignOn);
}

TEST_F(SessionSignOnTest, NoListenerEndsTheSignOnWithTheNetworkTexts)
{
    // The extra text lands behind the port in the SIM entry. One retry is allowed, so the sign-on
    // gives up long before the listener would open.
    startServer("listen-delay 60000\n" + std::string(Site), "net_conn_retry_count=1");
    LQNHANDLE handle{};
    EXPECT_EQ(signOn(handle, 1), LQNRC_QN_NOT_ACTIVE);
    int32_t last = 0;
    const std::vector<std::string> texts = messages(handle, &last);
    const std::string port = std::to_string(m_server->port());
    EXPECT_TRUE(contains(texts, "XIG120I Network Link " + port + " to QN 127.0.0.1 cannot be opened."))
        << testing::PrintToString(texts);
    EXPECT_TRUE(contains(texts, "XIG121I No Network Session OFFER from QN.")) << testing::PrintToString(texts);
    EXPECT_EQ(last, LQNRC_NO_MORE_MESSAGES);
    EXPECT_EQ(handle.Block, nullptr);
}

TEST_F(SessionSignOnTest, ALinkThatFailsBeforeTheSignOnReplyMeansTheStorageManagerIsNotActive)
{
    struct Case
    {
        const char* fault;
        const char* text; //!< a message text that says why, or null
    };
    const Case cases[] = {
        {"drop", "XIG123I Unexpected Disconnect of Network Link, Codes=0x1E, 0"},
        {"kill", "Session killed."},
        {"malformed", nullptr},
        {"overlong", nullptr},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.fault);
        // Dropping the old server here means it is gone before startServer builds the next one;
        // the assignment alone would construct the new server while the old one still exists. In
        // the first round there is nothing to drop.
        m_server.reset();
        startServer("signon-fault " + std::string(failure.fault) + "\n" + Site);
        LQNHANDLE handle{};
        EXPECT_EQ(signOn(handle, 1), LQNRC_QN_NOT_ACTIVE);
        const std::vector<std::string> texts = messages(handle);
        if (failure.text != nullptr) {
            EXPECT_TRUE(contains(texts, failure.text)) << testing::PrintToString(texts);
        }
        EXPECT_EQ(handle.Block, nullptr);
        const std::vector<Seen> received = seen();
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.front(), OperSignOn);
    }
}

TEST_F(SessionSignOnTest, ArgumentsLongerThanTheirFieldsAreRefusedBeforeAnyConnection)
{
    startServer(Site);
    struct Case
    {
        const char* account;
        const char* password;
        const char* qnName;
    };
    // The string lives outside the array because the case stores only its character pointer.
    const std::string password33(33, 'p');
    const Case cases[] = {
        {"ACCOUNT67890X", "secret", "sim"},  // 13 characters
        {"oper", password33.c_str(), "sim"}, // 33 characters
        {"oper", "secret", "SIMSIMX"},       // 7 characters
    };
    for (const Case& refused : cases) {
        int placeholder = 0;
        // The fields start out non-null and non-zero, so the checks below prove that LQNCON clears
        // the handle even when it refuses the arguments. Although keep is set, no block is left to
        // read messages from.
        LQNHANDLE handle{&placeholder, nullptr, {7, 7}};
        EXPECT_EQ(LQNCON(&handle, 1, refused.account, refused.password, refused.qnName), LQNRC_ARGUMENT_TOO_LONG)
            << refused.account << " " << refused.qnName;
        EXPECT_EQ(handle.Block, nullptr);
        EXPECT_EQ(handle.Reserved[0], 0);
    }
    EXPECT_EQ(m_server->log().contents().sessionsOpened, 0);

    // Exactly as long as their fields is fine.
    LQNHANDLE handle{};
    // These are 12, 32 and 6 characters. The length check lets them through, and the sign-on then
    // fails because Site has no such account.
    EXPECT_EQ(LQNCON(&handle, 0, "ACCOUNT67890", std::string(32, 'p').c_str(), "SIMXYZ"), LQNRC_BAD_LOGON);
}

TEST_F(SessionSignOnTest, HandlesThatNoLongerNameALiveBlockAreRefused)
{
    startServer(Site);
    char buffer[32];
    LQNSCIREPLY reply{{6}};
    EXPECT_EQ(LQNCON(nullptr, 0, "oper", "secret", "sim"), LQNRC_NO_HANDLE);
    EXPECT_EQ(LQNDIS(nullptr), LQNRC_NO_HANDLE);
    EXPECT_EQ(LQNSCI(nullptr, "X", buffer, 8, &reply), LQNRC_NO_HANDLE);
    EXPECT_EQ(LQNAB(nullptr), LQNRC_NO_HANDLE);
    EXPECT_EQ(LQNASY(nullptr, 0, 0), LQNRC_NO_HANDLE);
    EXPECT_EQ(LQNCK(nullptr), LQNRC_NO_HANDLE);
    EXPECT_EQ(LQNMSG(nullptr, buffer, 8, nullptr), LQNRC_NO_HANDLE);
    EXPECT_EQ(LQNDF(nullptr, "F", 0, "", "", "", 1), LQNRC_NO_HANDLE);

    LQNHANDLE handle{};
    ASSERT_EQ(signOn(handle), 0);
    // A copy has the same contents but another address, and that is enough to be refused.
    LQNHANDLE copy = handle;
    EXPECT_EQ(LQNSCI(&copy, "X", buffer, 8, &reply), LQNRC_BAD_HANDLE) << "a copy is not the caller's handle";
    ASSERT_EQ(LQNDIS(&handle), 0);

    // The copy still holds the address of the freed block; it is refused without being read.
    for (LQNHANDLE* stale : {&handle, &copy}) {
        // After the sign-off the original holds a null Block and the copy the old address; both
        // get the same code from every request.
        EXPECT_EQ(LQNDIS(stale), LQNRC_BAD_HANDLE);
        EXPECT_EQ(LQNSCI(stale, "X", buffer, 8, &reply), LQNRC_BAD_HANDLE);
        EXPECT_EQ(LQNAB(stale), LQNRC_BAD_HANDLE);
        EXPECT_EQ(LQNASY(stale, 0, 0), LQNRC_BAD_HANDLE);
        EXPECT_EQ(LQNCK(stale), LQNRC_BAD_HANDLE);
        EXPECT_EQ(LQNMSG(stale, buffer, 8, nullptr), LQNRC_BAD_HANDLE);
        EXPECT_EQ(LQNDF(stale, "F", 0, "", "", "", 1), LQNRC_BAD_HANDLE);
    }
}

TEST_F(SessionSignOnTest, MessageBufferSizes)
{
    startServer(Site);
    LQNHANDLE handle{};
    ASSERT_EQ(signOn(handle), 0);
    char buffer[8] = "xxxxxxx";
    int32_t length = -1;
    EXPECT_EQ(LQNMSG(&handle, buffer, -1, &length), LQNRC_MESSAGE_BUFFER_SIZE);
    EXPECT_EQ(LQNMSG(&handle, buffer, 0, &length), LQNRC_MESSAGE_BUFFER_SIZE);
    // The two refused sizes left the text in place. A size of 1 has room for the terminator alone,
    // so the text is used up with length 0 and the next call finds none.
    EXPECT_EQ(LQNMSG(&handle, buffer, 1, &length), 0) << "one text consumed, nothing copied";
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], '\0');
    // Running out of messages frees a block that was kept after its session ended, but not this
    // live one: LQNDIS below still succeeds.
    EXPECT_EQ(LQNMSG(&handle, buffer, sizeof buffer, &length), LQNRC_NO_MORE_MESSAGES);
    EXPECT_EQ(length, 0);
    ASSERT_EQ(LQNDIS(&handle), 0);
}

TEST_F(SessionSignOnTest, ThePasswordIsNeitherTracedNorLeftInTheOrderBlock)
{
    const std::filesystem::path trace = m_folder / "trace.txt";
    startServer(std::string("account OPER TOPSECRET1 - - -\n") + Site, traceConfiguration(trace));
    LQNHANDLE handle{};
    ASSERT_EQ(signOn(handle, 0, "oper", "topsecret1"), 0);

    // A void pointer keeps no type, so it is first cast to the base and from there to LDB, which
    // lets the compiler adjust the address if the two differ.
    auto& session = *static_cast<qn::LDB*>(static_cast<qn::ControlBlock*>(handle.Block));
    const std::span<std::byte> arguments = session.Order.arguments();
    EXPECT_TRUE(std::all_of(arguments.begin(), arguments.end(), [](std::byte b) { return b == std::byte{0}; }));
    EXPECT_EQ(textsOf(output(handle, "SHOW VSET * /XML")).back(), "Command complete.");
    ASSERT_EQ(LQNDIS(&handle), 0);

    const std::string text = readFile(trace);
    EXPECT_NE(text.find("Password suppressed"), std::string::npos) << text;
    // The password is looked for in capitals too, since "topsecret1" was accepted for an account
    // listed with TOPSECRET1.
    EXPECT_EQ(text.find("TOPSECRET1"), std::string::npos) << text;
    EXPECT_EQ(text.find("topsecret1"), std::string::npos) << text;
}
