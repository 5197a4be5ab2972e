// Faults of sequential GET transfers against the simulated storage manager: frames with the wrong number or check
// code, a last frame whose flag came after its code, no last frame, a data link closed early and a DEASSIGN in
// place of the data-link parameters. Each ends (or passes) as it should, and the session stays usable.
#include "qn/tests/FileFixture.h"

#include <algorithm>

using namespace filetest;

namespace {

// Faults are tied to file names, so each case has its own file. The 40 records of most files
// spread over several frames, so a fault at frame 3 strikes after some records have arrived and
// before the last. The .1 and .2 names repeat a fault with edc=1 and edc=2. SHOW TIME has a fixed
// answer for the check that the session still works.
constexpr const char* Site = R"(
account OPER SECRET SYSGRP FSET1 VSET1
frame-size 1024
file NUMBER.1 group=SYSGRP edc=1
  records 40 100
end
file NUMBER.2 group=SYSGRP edc=2
  records 40 100
end
file CODE.1 group=SYSGRP edc=1
  records 40 100
end
file CODE.2 group=SYSGRP edc=2
  records 40 100
end
file LATEFLAG.1 group=SYSGRP edc=1
  records 40 100
end
file NOLAST.1 group=SYSGRP edc=1
  records 40 100
end
file EARLY.1 group=SYSGRP edc=1
  records 40 100
end
file REFUSED.1 group=SYSGRP edc=1
  records 2 10
end
transfer-fault NUMBER.1 frame-number 3
transfer-fault NUMBER.2 frame-number 3
transfer-fault CODE.1 bad-check 0
transfer-fault CODE.2 bad-check 0
transfer-fault LATEFLAG.1 last-flag-after-check
transfer-fault NOLAST.1 no-last-flag
transfer-fault EARLY.1 close-early 2
transfer-fault REFUSED.1 deassign-early 0x4321 The file is being restored.
command SHOW TIME
  line 12:00
  status 0
end
)";

class TransferFaultTest : public FileTest
{
protected:
    void SetUp() override
    {
        startServer(Site);
        signOnSession();
    }

    // What one read-through gave: the records received before reading stopped, the status that
    // stopped it, the status of the close, and the message texts held by the file.
    struct Outcome
    {
        size_t records = 0;
        int32_t last = 0;
        int32_t close = 0;
        std::vector<std::string> texts;
    };
    // Opens the file, reads until a status other than success and closes it. The texts are fetched
    // through the file's handle, so this must come before LQNCLO gives the handle up. A failed
    // open is reported without stopping, since the fatal assertions cannot be used in a function
    // that returns a value.
    Outcome readThrough(const char* name)
    {
        Outcome outcome;
        LQNHANDLE file{};
        EXPECT_EQ(openRead(file, name), 0) << name;
        outcome.records = readAll(file, outcome.last).size();
        // The texts of the failed read, then the close's result.
        outcome.texts = messages(file);
        outcome.close = LQNCLO(&file, 0);
        return outcome;
    }
    // A full command exchange shows that the failed transfer left nothing behind that blocks the
    // session. The server's log must also be free of violations: even when the server misbehaves
    // on purpose, the client has to keep to the protocol.
    void expectSessionUsable()
    {
        const auto lines = output(m_session, "SHOW TIME");
        EXPECT_EQ(lines.front().text, "12:00");
        EXPECT_EQ(lines.back().slot(LQNSCI_END), 1);
        EXPECT_TRUE(m_server->log().violations().empty());
    }
    // Compares the start of each text, so a caller may give just the message code or the whole
    // wording.
    static bool mentions(const std::vector<std::string>& texts, std::string_view code)
    {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.starts_with(code); });
    }
};

} // namespace

TEST_F(TransferFaultTest, AWrongFrameNumberEndsTheTransfer)
{
    for (const char* name : {"NUMBER.1", "NUMBER.2"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = readThrough(name);
        // The mask keeps the low 13 bits of the code: 0x8898 becomes 0x0898, which is 2200.
        EXPECT_EQ(outcome.last, 0x8898 & 0x1FFF);
        // Records from the frames before the fault are still delivered, but the file must not
        // appear complete.
        EXPECT_LT(outcome.records, 40u);
        EXPECT_GT(outcome.records, 0u);
        EXPECT_TRUE(mentions(outcome.texts, "XID200E Frame from QN has incorrect Frame Number; 3 was expected, 4 "
                                            "received."))
            << ::testing::PrintToString(outcome.texts);
        // The error stays with the file: the close gives it again.
        EXPECT_EQ(outcome.close, 0x8898 & 0x1FFF);
        expectSessionUsable();
    }
}

TEST_F(TransferFaultTest, ACheckCodeWrongAlsoWithTheLastFrameFlagEndsTheTransfer)
{
    for (const char* name : {"CODE.1", "CODE.2"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = readThrough(name);
        // Masked in the same way, 0x4897 gives 0x0897, or 2199. The close repeats it, so a caller
        // that looks only at the close still learns of the failure.
        EXPECT_EQ(outcome.last, 0x4897 & 0x1FFF);
        EXPECT_TRUE(mentions(outcome.texts, "XID199I Frame from QN has incorrect Error Detection Code value."))
            << ::testing::PrintToString(outcome.texts);
        EXPECT_EQ(outcome.close, 0x4897 & 0x1FFF);
        expectSessionUsable();
    }
}

TEST_F(TransferFaultTest, ALastFrameFlagSetAfterTheCodeIsAccepted)
{
    const Outcome outcome = readThrough("LATEFLAG.1");
    EXPECT_EQ(outcome.records, 40u);
    // End of file is the normal end of reading and does not stay with the file as an error does,
    // so the close returns 0.
    EXPECT_EQ(outcome.last, LQNRC_END_OF_FILE);
    EXPECT_EQ(outcome.close, 0);
    expectSessionUsable();
}

TEST_F(TransferFaultTest, TheEndOfDataWithoutALastFrameIsAnError)
{
    // A transfer that lacks the flag and one whose link closes early give the same error: without
    // a last frame the client cannot tell that the data is complete.
    for (const char* name : {"NOLAST.1", "EARLY.1"}) {
        SCOPED_TRACE(name);
        const Outcome outcome = readThrough(name);
        EXPECT_EQ(outcome.last, 0x8895 & 0x1FFF);
        EXPECT_TRUE(mentions(outcome.texts, "XID197E Last Frame from QN not marked last-in-file."))
            << ::testing::PrintToString(outcome.texts);
        EXPECT_EQ(outcome.close, 0x8895 & 0x1FFF);
        expectSessionUsable();
    }
}

TEST_F(TransferFaultTest, ADeassignInPlaceOfTheDataLinkFailsTheOpenWithItsText)
{
    LQNHANDLE file{};
    // The server's code comes back from the open itself, masked from 0x4321 to 0x0321. No handle
    // is created, so the texts have to be read from the session.
    EXPECT_EQ(openRead(file, "REFUSED.1"), 0x4321 & 0x1FFF);
    EXPECT_EQ(file.Block, nullptr);
    const std::vector<std::string> texts = messages(m_session);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "The file is being restored."), texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "QN File Name REFUSED.1"), texts.end());
    expectSessionUsable();

    // A file that does not exist: the storage manager ends the command at once.
    EXPECT_NE(openRead(file, "MISSING.FILE"), 0);
    EXPECT_EQ(file.Block, nullptr);
    expectSessionUsable();
    EXPECT_TRUE(m_server->log().violations().empty());
}
