// EXPORT, IMPORT, MOVE VSET, MOVE VOLUME, RETIRE VOLUME and RECOVER VOLUME on the sample site: the answers the
// own-session dialogs read (XRNOTUNCAT, "APICMDEND" for no uncataloged volume, "Processed", XRINCOMPAT,
// "moved=", "retired=", a preview that changes nothing) and what each leaves in the model.
#include "sim/engine/SiteModel.h"
#include "sim/engine/Text.h"

#include "EngineTestSupport.h"

#include <fstream>
#include <sstream>

namespace qnsim::testing {
namespace {

//! The sample site's text with OEB001:B uncataloged (its other side stays cataloged).
std::string uncatalogedSideText()
{
    std::ifstream file(sampleSitePath());
    std::stringstream buffer;
    buffer << file.rdbuf();
    std::string text = buffer.str();
    // The search for STATE begins at the volume's heading, so records before it stay untouched.
    // That record needs its own STATE line, or the search would run on into the next one. A
    // missing heading also ends in npos and fails the expectation below.
    const size_t volume = text.find("[volume OEB001:B]");
    const size_t state = text.find("STATE = CATALOGED\n", volume);
    EXPECT_NE(state, std::string::npos);
    // The function returns a value, so it can't use ASSERT to leave early; this test keeps
    // replace() from throwing on npos.
    if (state != std::string::npos)
        text.replace(state, std::string_view("STATE = CATALOGED\n").size(), "STATE = UNCATALOGED\n");
    return text;
}

// Fixes the engine's clock as well, so that times taken from it don't depend on the day the test
// runs.
TemporarySite siteWithUncatalogedSide()
{
    TemporarySite site = siteFromText(uncatalogedSideText());
    site.engine().setClock(parseQnDate("05-DEC-2026 14:30:00"));
    return site;
}

class VolumeOperations : public SampleSiteTest
{
protected:
    // Finds a volume in a new snapshot of the model, or gives nullptr. The pointer leads into
    // m_snapshot, which the next call overwrites, so use it at once and don't keep it across
    // calls.
    const Record* volume(std::string_view id) const
    {
        m_snapshot = model();
        return m_snapshot.find("volume", id);
    }
    // Keeps the record behind volume()'s pointer alive after the call; mutable because volume() is
    // const.
    mutable SiteModel m_snapshot;
};

TEST_F(VolumeOperations, ExportRefusesCatalogedVolumesAndFindsNoUncatalogedOnes)
{
    // Naming a cataloged volume and naming the whole VSET are both refused. /DIVIDE without a
    // value selects the uncataloged volumes only; the sample has none, so that line succeeds with
    // nothing to do.
    EXPECT_NE(text("EXPORT ARCHIVE1 /DIVIDE=OEB\"001\" /NOCONFIRM /REPORT").find("XRNOTUNCAT"), std::string::npos);
    EXPECT_NE(text("EXPORT ARCHIVE1 /NOCONFIRM /REPORT").find("XRNOTUNCAT"), std::string::npos);
    EXPECT_EQ(text("EXPORT ARCHIVE1 /NOCONFIRM /DIVIDE /REPORT"), "APICMDEND");
    EXPECT_NE(text("EXPORT NOSUCH /NOCONFIRM").find("XTNOFIND"), std::string::npos);
    EXPECT_NE(volume("OEB001:A"), nullptr); // nothing went
}

TEST_F(VolumeOperations, ExportOfUncatalogedVolumesRemovesThemAndKeepsTheVSET)
{
    TemporarySite site = siteWithUncatalogedSide();
    auto session = site.engine().openSession("ADMIN");
    EXPECT_EQ(replyText(session->execute("EXPORT ARCHIVE1 /NOCONFIRM /DIVIDE /REPORT")),
              "Processed: 1 volume(s) exported (OEB001:B)");
    // Taken after the export and held in a local, since find() gives pointers into it. Only side B
    // leaves: its other side and the VSET itself must survive.
    const SiteModel after = site.model();
    EXPECT_EQ(after.find("volume", "OEB001:B"), nullptr);
    EXPECT_NE(after.find("volume", "OEB001:A"), nullptr);
    EXPECT_NE(after.find("vset", "ARCHIVE1"), nullptr);
}

TEST_F(VolumeOperations, ImportCreatesOrMergesAndMovesChangeLocations)
{
    // A plain import creates the VSET and so fails with DUPNAME the second time, while /MERGE
    // needs one that exists and fails with XTNOFIND otherwise.
    EXPECT_EQ(text("IMPORT NEW1 /LIBRARY=L00 /DIRECTORY=Primary /MEDIA=TFA /REPORT /NOCONFIRM"),
              "Import of VSET NEW1 completed");
    EXPECT_NE(model().find("vset", "NEW1"), nullptr);
    EXPECT_NE(text("IMPORT NEW1 /REPORT /NOCONFIRM").find("DUPNAME"), std::string::npos);
    EXPECT_EQ(text("IMPORT ARCHIVE1 /MERGE /REPORT /NOCONFIRM"), "Import of VSET ARCHIVE1 (merge) completed");
    EXPECT_NE(text("IMPORT NOSUCH /MERGE /REPORT").find("XTNOFIND"), std::string::npos);

    // The count is of volumes, not VSETs: ARCHIVE1 holds both sides of OEB001, hence 2.
    EXPECT_EQ(text("MOVE VSET ARCHIVE1 S01 /MEMO=\"off site\" /REPORT"), "moved=2");
    ASSERT_NE(volume("OEB001:B"), nullptr);
    EXPECT_EQ(volume("OEB001:B")->get("LOCATION"), "S01");
    EXPECT_EQ(volume("OEB001:B")->get("MEMO"), "off site");

    // /LOCATION filters by where a volume is now. The first run takes both sides from S01 to
    // SHELF-3, so the identical second run finds none left at S01 and moves 0, without an error.
    EXPECT_EQ(text("MOVE VOLUME OEB* SHELF-3 /LOCATION=S01 /REPORT"), "moved=2");
    EXPECT_EQ(text("MOVE VOLUME OEB* SHELF-3 /LOCATION=S01 /REPORT"), "moved=0");
    // L00's drives read TFA media only.
    EXPECT_NE(text("MOVE VOLUME OEB\"001\" L00 /REPORT").find("XRINCOMPAT"), std::string::npos);
    // The refused move must leave the volume where the earlier one put it.
    EXPECT_EQ(volume("OEB001:A")->get("LOCATION"), "SHELF-3");
}

TEST_F(VolumeOperations, RetireAndRecoverSelectTheirVolumes)
{
    // OEB* matches two sides, but /LIMIT=1 stops after one. A pattern that matches nothing is
    // answered with a count of 0, not an error.
    EXPECT_EQ(text("RETIRE VOLUME OEB* /VSET=ARCHIVE1 /MOUNTS /LIMIT=1 /REPORT"), "retired=1");
    EXPECT_EQ(text("RETIRE VOLUME ZZZ* /MOUNTS /REPORT"), "retired=0");
    EXPECT_EQ(text("SET VOLUME OEB001:B /DISABLE /REPORT").find("XTVIDBAD"), std::string::npos);
    // The preview names the volume and counts it, yet the check after it finds DISABLED still in
    // place; only the run without /PREVIEW clears the word. Of the two sides matching OEB*, just
    // the disabled one is counted.
    EXPECT_EQ(text("RECOVER VOLUME OEB* /PREVIEW /REPORT /NOCONFIRM"),
              "Would recover OEB001:B \\recovered=1 (preview)");
    EXPECT_TRUE(qnsim::text::containsWord(volume("OEB001:B")->get("STATE"), "DISABLED"));
    EXPECT_EQ(text("RECOVER VOLUME OEB* /REPORT"), "recovered=1");
    EXPECT_FALSE(qnsim::text::containsWord(volume("OEB001:B")->get("STATE"), "DISABLED"));
}

TEST(HeldOperatorMessage, HoldsTheRaisingCommandUntilTheReplyAndThenRunsIt)
{
    std::string text = uncatalogedSideText();
    // RAISE_ON holds the command that sets the message off, and HOLD makes that command wait for
    // the reply. It is written in upper case while the test sends lower case, so the match must
    // ignore case.
    text += "\n[opermsg 0077]\nTEXT = 0077 (E) Remove OEB001 from the library, 'C'-CONTINUE REPLY\nREPLY = YES\n"
            "HOLD = YES\nRAISE_ON = EXPORT ARCHIVE1 /NOCONFIRM /DIVIDE /REPORT\n";
    TemporarySite site = siteFromText(text);
    std::vector<std::string> raised;
    site.engine().setOperatorMessageSink([&](const std::string& message) { raised.push_back(message); });
    // Two sessions are needed: one is held by its export, the other gives the operator's reply.
    auto exporter = site.engine().openSession("ADMIN");
    auto oper = site.engine().openSession("ADMIN");

    // The export raises its message and is held: nothing is exported yet.
    const CommandReply held = exporter->execute("export archive1 /noconfirm /divide /report");
    // A held command reports the message number in heldFor and has no reply lines, which is how a
    // caller tells it from a finished one.
    ASSERT_TRUE(held.heldFor.has_value());
    EXPECT_EQ(*held.heldFor, "0077");
    EXPECT_TRUE(held.lines.empty());
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_TRUE(raised[0].starts_with("0077 (E)"));
    EXPECT_TRUE(exporter->stillHeld("0077"));
    EXPECT_NE(site.model().find("volume", "OEB001:B"), nullptr);

    // The operator's reply releases it, and the export then runs whole.
    EXPECT_EQ(oper->execute("CONSOLE /REPLY=0077 C").status, 0);
    // The reply only lifts the hold. The export doesn't run by itself: the caller has to execute
    // the command again, as the next line does.
    EXPECT_FALSE(exporter->stillHeld("0077"));
    const CommandReply ran = exporter->execute("EXPORT ARCHIVE1 /NOCONFIRM /DIVIDE /REPORT");
    EXPECT_FALSE(ran.heldFor.has_value());
    EXPECT_EQ(replyText(ran), "Processed: 1 volume(s) exported (OEB001:B)");
    EXPECT_EQ(site.model().find("volume", "OEB001:B"), nullptr);
    EXPECT_EQ(raised.size(), 1u) << "an answered message is not raised again";
}

TEST(SignonLimit, SignOnsAfterTheLimitAreRefused)
{
    std::ifstream file(sampleSitePath());
    std::stringstream buffer;
    buffer << file.rdbuf();
    std::string text = buffer.str();
    const size_t slow = text.find("SLOW_MS = 0\n");
    // Must stop the test, as insert() at npos would throw. Inserting before SLOW_MS puts the new
    // switch into the same section of the site text.
    ASSERT_NE(slow, std::string::npos);
    text.insert(slow, "REFUSE_SIGNONS_AFTER = 1\n");
    TemporarySite site = siteFromText(text);
    EXPECT_FALSE(site.engine().checkSignon("ADMIN", "wrong")); // a refused one does not count
    // The first good sign-on uses up the limit of 1, so the next is refused although its password
    // is right.
    EXPECT_TRUE(site.engine().checkSignon("ADMIN", "admin1"));
    EXPECT_FALSE(site.engine().checkSignon("ADMIN", "admin1"));
    EXPECT_EQ(site.model().switches().refuseSignonsAfter, 1u);
}

} // namespace
} // namespace qnsim::testing
