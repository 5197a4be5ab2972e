// The operator-message scanner over chunks of console output: what counts as a marker, how the message is taken,
// and that a message split over reads at any point is found exactly once.
#include "server/links/serial/OperMsgScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hgserver::OMS_LINEEND;
using hgserver::OMS_STARS;
using hgserver::OperMsgScanner;

namespace {

// Feeds pieces of console output to the scanner and compares the messages it reports with the
// expected ones. The scan helper that is given a scanner carries its state from call to call; the
// other starts a fresh one for each list of chunks. The marker needs exactly five stars and two
// blanks, and the tests build their output around this one constant so that a near miss stands
// out.
const std::string Marker = "*****  QN OPERATOR MESSAGE";

std::vector<std::string> scan(OperMsgScanner& scanner, const std::vector<std::string>& chunks)
{
    std::vector<std::string> found;
    for (const std::string& chunk : chunks) {
        // The text is copied inside the callback, so the results do not depend on how long the
        // scanner's view stays valid.
        scanner.ScanOperMsg(std::as_bytes(std::span(chunk.data(), chunk.size())),
                            [&](std::string_view text) { found.emplace_back(text); });
    }
    return found;
}

std::vector<std::string> scan(const std::vector<std::string>& chunks)
{
    OperMsgScanner scanner;
    return scan(scanner, chunks);
}

TEST(OperMsgScanner, FindsTheMessagesThatTheMarkerLineAnnounces)
{
    struct Case
    {
        const char* what;
        std::string output;
        std::vector<std::string> messages;
    };
    // A message starts after the CR CR LF that ends the marker line and stops at the next CR. In
    // the row with CR LF first, the marker line has not ended yet when x arrives, so x is passed
    // over and y, after the CR CR LF, is the message.
    const Case cases[] = {
        {"the marker line and its message", Marker + " 12:00\r\r\nMount tape T1\r", {"Mount tape T1"}},
        {"output around it", "$ run\r\n" + Marker + "\r\r\nReply please\rmore\r\n", {"Reply please"}},
        {"six stars", "******  QN OPERATOR MESSAGE\r\r\nx\r", {}},
        {"one blank", "***** QN OPERATOR MESSAGE\r\r\nx\r", {}},
        {"lower case", "*****  qn operator message\r\r\nx\r", {}},
        {"CR LF only", Marker + "\r\nx\r\n", {}},
        {"CR CR LF after CR LF", Marker + "\r\nx\r\r\ny\r", {"y"}},
        {"a false start, then the marker in the same read",
         "*****  QN OPERATOR MASSAGE\r\r\nx\r" + Marker + "\r\r\ny\r",
         {"y"}},
        {"a mismatch in the blanks, then the marker", "***** *" + Marker + "\r\r\nz\r", {"z"}},
        {"two messages in one read", Marker + "\r\r\nfirst\r" + Marker + "\r\r\nsecond\r", {"first", "second"}},
        {"an empty message", Marker + "\r\r\n\r", {""}},
        {"no CR yet", Marker + "\r\r\npending", {}},
        // What comes before a message never loses it: stray bytes in the marker line delay its end to the next
        // CR CR LF, and a false start is scanned again.
        {"a third CR", Marker + "\r\r\r\nx\r", {"x"}},
        {"a stray byte after CR CR", Marker + "\r\rX\r\r\ny\r", {"y"}},
        {"a stray byte after CR CR, then the next marker line", Marker + "\r\rX\r\n" + Marker + "\r\r\ny\r", {"y"}},
        {"an LF after one CR, then CR CR LF", Marker + "\r\n\r\r\nw\r", {"w"}},
        {"stars and blanks just before the marker", "*****  " + Marker + "\r\r\nz\r", {"z"}},
        {"a false marker run into the marker", "*****  QN OPER" + Marker + "\r\r\nv\r", {"v"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scan({c.output}), c.messages) << c.what;
}

TEST(OperMsgScanner, KeepsTheFirst254CharactersOfALongMessage)
{
    // The 46 characters beyond the limit are dropped, but the message still ends at its CR and is
    // reported once.
    const std::string text(300, 'm');
    const auto found = scan({Marker + "\r\r\n" + text + "\r"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], text.substr(0, 254));
}

TEST(OperMsgScanner, AMessageSplitAnywhereIsFoundOnce)
{
    const std::string outputs[] = {
        "ok\r\n" + Marker + " at 10:00\r\r\nTape needed\rnext",
        // A false start and a stray byte after CR CR, so that the scans again cross the cuts too.
        "*****  " + Marker + "\r\r#\r\r\nTape needed\rnext",
    };
    for (const std::string& output : outputs) {
        // The cuts run from 0 to the full length and may coincide, so empty chunks are covered as
        // well. The trailing "next" has no CR and must not be reported.
        for (size_t first = 0; first <= output.size(); ++first) {
            for (size_t second = first; second <= output.size(); ++second) {
                const auto found =
                    scan({output.substr(0, first), output.substr(first, second - first), output.substr(second)});
                ASSERT_EQ(found, std::vector<std::string>{"Tape needed"})
                    << output << " cut at " << first << " and " << second;
            }
        }
    }
}

TEST(OperMsgScanner, KeepsItsStateFromOneReadToTheNext)
{
    OperMsgScanner scanner;
    // Three stars here and two in the next read have to add up to the five of the marker.
    EXPECT_TRUE(scan(scanner, {"***"}).empty());
    EXPECT_TRUE(scan(scanner, {"**  QN OPERATOR MESSAGE\r"}).empty());
    // One CR of the CR CR LF has been seen, so the scanner is still waiting for the end of the
    // marker line.
    EXPECT_EQ(scanner.state().State, OMS_LINEEND);
    EXPECT_EQ(scanner.state().Position, 0) << "each chunk is scanned from its start";
    // The first two bytes complete the line end begun in the previous read; the text after them is
    // kept until its CR comes.
    EXPECT_TRUE(scan(scanner, {"\r\nText in"}).empty());
    EXPECT_TRUE(scan(scanner, {" three"}).empty());
    EXPECT_EQ(scan(scanner, {" reads\r"}), std::vector<std::string>{"Text in three reads"});
    // Once a message is delivered the scanner looks for stars again, ready for the next marker.
    EXPECT_EQ(scanner.state().State, OMS_STARS);
}

} // namespace
