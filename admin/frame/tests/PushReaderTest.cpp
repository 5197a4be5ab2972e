// The push reader without widgets: hand-built push records through a peer that records what the main form would
// show and do.
#include "admin/frame/PushReader.h"
#include "admin/frame/ConsoleRecords.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

using namespace arkadmin;

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds hand-built push records to a PushReader and checks what it asks of its peer. A record
// passes from push() through deliver() to ProcessPushMsg(), which joins pieces by their sequence
// byte, keeps device and monitor documents, and splits operator messages into coloured lines.
// RecordingPeer answers the reader's questions from plain flags and counts or stores its requests,
// so a test sets flags first, delivers, then compares. The xmlReplies flag is shared with the
// reader, which can clear it.
Bytes push(uint8_t kind, std::string_view text, uint8_t sequence = SEQ_ONLY)
{
    // The text "AB" gives 8 bytes: the kind at 4, the text at 5 and 6, and the NUL at 7, which
    // comes from the zero fill.
    Bytes record(5 + text.size() + 1, 0); // the header, the kind, the text and its NUL
    record[0] = MT_PUSH;
    record[1] = sequence;
    record[4] = kind;
    std::copy(text.begin(), text.end(), record.begin() + 5);
    return record;
}

class RecordingLoadWindow : public LoadWindowLink
{
public:
    // The reader compares operator messages with this name to decide which of them the load window
    // gets.
    std::string libraryName() const override { return "L01"; }
    void ProcessMsg(std::span<const uint8_t> message) override
    {
        // Copied, because the span only points into a record that deliver() destroys when it
        // returns.
        received.emplace_back(message.begin(), message.end());
    }
    std::vector<Bytes> received;
};

class RecordingPeer : public PushPeer
{
public:
    bool logsStatusMessages() const override { return logStatus; }
    void logDebug(std::string_view text) override { log.emplace_back(text); }
    bool cursorIsDefault() const override { return cursorDefault; }
    void restoreDefaultCursor() override
    {
        cursorDefault = true;
        ++cursorRestores;
    }
    bool showAdvisory(std::string_view text) override
    {
        // True tells the reader that the text was an advisory and has been shown. A "%QN-E-"
        // refusal gives false and is not recorded.
        if (text.find("%QN-W-") == std::string_view::npos)
            return false;
        advisories.emplace_back(text);
        return true;
    }
    void showError(std::string_view text) override { errors.emplace_back(text); }
    void closePlugin() override { closed = true; }
    void beep() override { ++beeps; }
    bool statusWindowExists() const override { return statusWindow; }
    bool browserExists() const override { return browser; }
    bool mayReadOperatorMessages() const override { return privileged; }
    // Null stands for no load window being open.
    LoadWindowLink* loadWindow() override { return loadOpen ? &load : nullptr; }
    void clearDevices() override { devices.clear(); }
    void addDevice(DeviceRow row) override { devices.push_back(std::move(row)); }
    void devicesChanged() override { ++deviceRefreshes; }
    void monitorArrived() override { ++monitorRenders; }
    void addMessageLine(std::string_view line, MessageColour colour) override { lines.emplace_back(line, colour); }
    void selectStatusWindow() override { ++selections; }

    bool logStatus = false;
    bool cursorDefault = true;
    bool statusWindow = true;
    bool browser = true;
    bool privileged = true;
    bool loadOpen = false;
    RecordingLoadWindow load;
    std::vector<DeviceRow> devices;

    std::vector<std::string> log;
    std::vector<std::string> advisories;
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, MessageColour>> lines;
    bool closed = false;
    int beeps = 0;
    int cursorRestores = 0;
    int deviceRefreshes = 0;
    int monitorRenders = 0;
    int selections = 0;
};

std::string deviceDocument(std::string_view devices)
{
    // The blank and backslash are console line ends. A backslash between the XML declaration and
    // the root element is not well-formed XML, so the reader has to deal with them before parsing,
    // yet it keeps the document as received.
    return "<?xml version=\"1.0\"?> \\<DEVSTATUS> \\" + std::string(devices) + "</DEVSTATUS>";
}

std::string device(std::string_view id, std::string_view status, std::string_view mode, std::string_view media = "")
{
    return "<HGSDEV><DEVID>" + std::string(id) + "</DEVID><DEVSTAT>" + std::string(status) + "</DEVSTAT><DEVMODE>" +
           std::string(mode) + "</DEVMODE><DEVMEDIA>" + std::string(media) + "</DEVMEDIA></HGSDEV>";
}

class PushReaderTest : public ::testing::Test
{
protected:
    void deliver(uint8_t kind, std::string_view text, uint8_t sequence = SEQ_ONLY)
    {
        const Bytes record = push(kind, text, sequence);
        reader.ProcessPushMsg(record);
    }
    std::vector<std::string> deviceIds() const
    {
        std::vector<std::string> ids;
        for (const DeviceRow& row : devices)
            ids.push_back(row.device);
        return ids;
    }

    RecordingPeer peer;
    // An alias for the peer's list, so rows a test puts in beforehand are the ones the reader
    // clears or leaves.
    std::vector<DeviceRow>& devices = peer.devices;
    bool xmlReplies = true;
    // Declared last, since the reader is built from the peer and the flag above it. It sees later
    // changes to xmlReplies, and tests see the reader's.
    PushReader reader{peer, xmlReplies};
};

TEST_F(PushReaderTest, DeviceDocumentInPiecesEmptiesAtTheFirstAndFillsAtTheLast)
{
    // A row from an earlier list, to show that the first piece already empties it and does not
    // wait for the complete document.
    devices.push_back({"OLD", "UP", "", ""});
    const std::string document = deviceDocument(device("L01", "UP", "(AUTO)") + device("L01D01", "UP", ""));
    // The cuts fall wherever the length puts them, even inside a tag, so a single piece cannot be
    // parsed. The last piece also takes the remainder of the division.
    const size_t third = document.size() / 3;

    deliver(PUSH_DEVSTATUS, document.substr(0, third), SEQ_FIRST);
    EXPECT_TRUE(devices.empty());
    deliver(PUSH_DEVSTATUS, document.substr(third, third), SEQ_NEXT);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(peer.deviceRefreshes, 0);
    deliver(PUSH_DEVSTATUS, document.substr(2 * third), SEQ_LAST);

    EXPECT_EQ(deviceIds(), (std::vector<std::string>{"L01", "L01D01"}));
    EXPECT_EQ(peer.deviceRefreshes, 1);
    EXPECT_EQ(reader.deviceDocument(), document);
    EXPECT_TRUE(peer.errors.empty());
}

TEST_F(PushReaderTest, DocumentWithoutDevicesLeavesTheListEmptyAndStillRefreshes)
{
    devices.push_back({"OLD", "UP", "", ""});
    // SEQ_ONLY is first and last piece in one: it empties the list and finishes the document in
    // the same call.
    deliver(PUSH_DEVSTATUS, deviceDocument(""));
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(peer.deviceRefreshes, 1);
}

TEST_F(PushReaderTest, DeviceFieldsAreNormalised)
{
    // Modes lose their parentheses, underscores become blanks and only the first letter stays
    // upper case. Media lose the parentheses and nothing else.
    deliver(PUSH_DEVSTATUS, deviceDocument(device("L01D02", "DOWN", "(READ_ONLY)", "(TFA:A,TFB:A)") +
                                           device("F01", "UP", "") + device("L01D03", "UP", "") +
                                           device("L01", "COMING_UP", "") + device("M01", "UP", "MAINTENANCE_MODE")));
    ASSERT_EQ(devices.size(), 5u);
    EXPECT_EQ(devices[0], (DeviceRow{"L01D02", "DOWN", "Read only", "TFA:A,TFB:A"}));
    EXPECT_EQ(devices[1].mode, "Read / Write");
    EXPECT_EQ(devices[2].mode, "Read / Write");
    // An empty mode becomes "Read / Write" for L01D03 and F01 but stays empty for the plain
    // library name L01.
    EXPECT_EQ(devices[3], (DeviceRow{"L01", "COMING_UP", "", ""}));
    EXPECT_EQ(devices[4].mode, "Maintenance mode");
}

TEST(PushReaderModes, PartsBetweenParenthesesAndCase)
{
    // Only the part inside the parentheses counts, so "RW (MAINT) X" gives "Maint". Without a
    // closing one the whole text is kept, and its first character is then the parenthesis, which
    // leaves every letter in lower case.
    const struct
    {
        std::string_view device, mode, expected;
    } cases[] = {
        {"L01D01", "(READ_ONLY)", "Read only"},
        {"L01D01", "RW (MAINT) X", "Maint"},
        {"L01D01", "(UNCLOSED", "(unclosed"},
        {"L01", "", ""},
        {"F02", "", "Read / Write"},
        {"X", "a", "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PushReader::normaliseMode(c.device, c.mode), c.expected) << c.mode;
    EXPECT_EQ(PushReader::normaliseMedia("(TFA:A)"), "TFA:A");
    EXPECT_EQ(PushReader::normaliseMedia("TFA:A"), "TFA:A");
}

TEST_F(PushReaderTest, RefusalsAndAdvisoriesLeaveTheListAlone)
{
    devices.push_back({"L01", "UP", "", ""});
    // Not XML either, but a refusal from the server must not close the plug-in as other plain text
    // does. The second text has an XML declaration and is still taken as an advisory.
    deliver(PUSH_DEVSTATUS, "%QN-E-XTNOFIND, nothing found");
    deliver(PUSH_DEVSTATUS, "<?xml version=\"1.0\"?> %QN-W-SOMEWARN, careful");
    EXPECT_EQ(deviceIds(), std::vector<std::string>{"L01"});
    EXPECT_EQ(peer.advisories.size(), 1u);
    EXPECT_FALSE(peer.closed);
    EXPECT_EQ(peer.deviceRefreshes, 0);
}

TEST_F(PushReaderTest, BrokenDeviceDocumentShowsTheParserErrorWithItsMark)
{
    devices.push_back({"L01", "UP", "", ""});
    deliver(PUSH_DEVSTATUS, "<?xml version=\"1.0\"?><DEVSTATUS><HGSDEV>");
    ASSERT_EQ(peer.errors.size(), 1u);
    // The start of the message is the parser's own wording, so only the mark at its end is
    // compared.
    EXPECT_TRUE(peer.errors[0].ends_with("(XM100)")) << peer.errors[0];
    EXPECT_EQ(peer.deviceRefreshes, 0);
}

TEST_F(PushReaderTest, NonXmlTextEndsTheInstanceOnceWhileXmlIsExpected)
{
    deliver(PUSH_DEVSTATUS, "DEVICE=L01 STATUS=UP");
    // A second unreadable text must not raise another box for an instance that is already closing.
    deliver(PUSH_MONITOR, "<MONITOR plain text");
    ASSERT_EQ(peer.errors.size(), 1u);
    EXPECT_EQ(peer.errors[0], PushReader::kMismatchedText);
    EXPECT_TRUE(peer.closed);
    // The reader cleared the flag through its reference to the fixture's variable.
    EXPECT_FALSE(xmlReplies);
}

TEST_F(PushReaderTest, UnavailableTextKeepsBothDocuments)
{
    deliver(PUSH_DEVSTATUS, deviceDocument(device("L01", "UP", "")));
    const std::string monitor = "<?xml version=\"1.0\"?><MONITOR><HGSUSE><USECPU>5</USECPU></HGSUSE></MONITOR>";
    deliver(PUSH_MONITOR, monitor);
    ASSERT_EQ(peer.monitorRenders, 1);

    // The blanks around the text show that it is recognised after trimming.
    deliver(PUSH_DEVSTATUS, std::string(" ") + std::string(PushReader::kUnavailableText) + " ");
    deliver(PUSH_MONITOR, PushReader::kUnavailableText);

    EXPECT_EQ(deviceIds(), std::vector<std::string>{"L01"});
    EXPECT_EQ(reader.monitorDocument(), monitor);
    EXPECT_TRUE(xmlReplies);
    EXPECT_FALSE(peer.closed);
    EXPECT_TRUE(peer.errors.empty());
    EXPECT_EQ(peer.deviceRefreshes, 1);
    EXPECT_EQ(peer.monitorRenders, 1);
    // Logged although logStatus is false, so this entry does not depend on that setting.
    EXPECT_FALSE(peer.log.empty());
}

TEST_F(PushReaderTest, MonitorDocumentIsKeptAndRenderedAtItsLastPiece)
{
    const std::string monitor = "<?xml version=\"1.0\"?><MONITOR><HGSUSE><USECPU>5</USECPU></HGSUSE></MONITOR>";
    deliver(PUSH_MONITOR, monitor.substr(0, 30), SEQ_FIRST);
    EXPECT_EQ(peer.monitorRenders, 0);
    deliver(PUSH_MONITOR, monitor.substr(30), SEQ_LAST);
    EXPECT_EQ(peer.monitorRenders, 1);
    EXPECT_EQ(reader.monitorDocument(), monitor);

    // Without the status window the document is kept for its first rendering.
    peer.statusWindow = false;
    // Only the rendering depends on the window; the reader stores the document either way.
    deliver(PUSH_MONITOR, monitor);
    EXPECT_EQ(peer.monitorRenders, 1);
}

TEST_F(PushReaderTest, TooMuchDataDropsThePieceWithTheReadersBox)
{
    // The first piece is 48 characters and fits into 64; the next 100 would make 148. The monitor
    // text passes the limit in one piece.
    reader.setDocumentLimit(64);
    deliver(PUSH_DEVSTATUS, deviceDocument(""), SEQ_FIRST);
    deliver(PUSH_DEVSTATUS, std::string(100, ' '), SEQ_LAST);
    deliver(PUSH_MONITOR, std::string(100, 'x'));
    ASSERT_EQ(peer.errors.size(), 2u);
    // Each box names the routine that gave up, which tells the device and monitor cases apart.
    EXPECT_NE(peer.errors[0].find("ProcessDevMsgs"), std::string::npos);
    EXPECT_NE(peer.errors[1].find("ProcessMonMsg"), std::string::npos);
    EXPECT_EQ(peer.deviceRefreshes, 0);
    EXPECT_EQ(peer.monitorRenders, 0);
}

TEST_F(PushReaderTest, DiagnosticsLinesAndTheCursor)
{
    peer.logStatus = true;
    peer.cursorDefault = false;
    // A kind the reader does not act on still goes through the common part: three log lines, the
    // last one empty, and the cursor given back.
    deliver(9, "odd kind");
    EXPECT_EQ(peer.log, (std::vector<std::string>{">> Received pushed status msg:", "odd kind", ""}));
    EXPECT_TRUE(peer.cursorDefault);

    peer.log.clear();
    peer.logStatus = false;
    deliver(9, "odd kind");
    EXPECT_TRUE(peer.log.empty());
}

TEST_F(PushReaderTest, ShortRecordsReadNothing)
{
    // Ends right after the kind byte, so there is no text and no line may come of it.
    const Bytes shortRecord{MT_PUSH, SEQ_ONLY, 0, 0, PUSH_OPERMSG};
    reader.ProcessPushMsg(shortRecord);
    // Without a closing NUL the text runs to the end of the record and must not be read beyond it.
    const Bytes unterminated{MT_PUSH, SEQ_ONLY, 0, 0, PUSH_OPERMSG, 'A', 'B'};
    reader.ProcessPushMsg(unterminated);
    ASSERT_EQ(peer.lines.size(), 1u);
    EXPECT_EQ(peer.lines[0].first, "AB");
}

TEST_F(PushReaderTest, PushedOperatorLines)
{
    const struct
    {
        std::string_view text;
        // The number of a (W) line is masked as "----", while the (E), (F) and (I) lines keep
        // theirs. A backslash starts a new line, whose leading blanks are dropped; trailing ones
        // stay. Everything from "Reply=<" on is left out, and bell characters are removed from the
        // text.
        std::vector<std::pair<std::string, MessageColour>> lines;
        // Counted for each line and not for each bell: the line with two bell characters beeps
        // once.
        int beeps;
    } cases[] = {
        {"0012 (W) Drive L01D01 needs cleaning", {{"---- (W) Drive L01D01 needs cleaning", MessageColour::White}}, 0},
        {"0013 (E) Mount failed, 'C'-CONTINUE REPLY",
         {{"0013 (E) Mount failed, 'C'-CONTINUE REPLY", MessageColour::Yellow}},
         0},
        {"0014 (F) Library offline \\   second line",
         {{"0014 (F) Library offline ", MessageColour::Red}, {"second line", MessageColour::White}},
         0},
        {"first \\Reply=<0015> \\third", {{"first ", MessageColour::White}}, 0},
        {"\x07"
         "0016 (I) bell\x07",
         {{"0016 (I) bell", MessageColour::White}},
         1},
        {"APICMDEND", {}, 0},
    };
    for (const auto& c : cases) {
        peer.lines.clear();
        peer.beeps = 0;
        deliver(PUSH_OPERMSG, c.text);
        EXPECT_EQ(peer.lines, c.lines) << c.text;
        EXPECT_EQ(peer.beeps, c.beeps) << c.text;
    }
    // Pushed lines do not bring the status window forward; a ConsoleAll listing does.
    EXPECT_EQ(peer.selections, 0);
}

TEST_F(PushReaderTest, ReplyPromptGivesTheCursorBack)
{
    peer.cursorDefault = false;
    // The reply prompt ends the handling early: the cursor comes back, but the window is not
    // selected as it is after an ordinary listing.
    reader.operatorMessage("line\\Reply=<0001>", MessageSource::ConsoleAll);
    EXPECT_TRUE(peer.cursorDefault);
    EXPECT_EQ(peer.selections, 0);
}

TEST_F(PushReaderTest, WithoutPrivilegesNoLinesButTheLoadWindowStillHearsItsLibrary)
{
    peer.privileged = false;
    peer.loadOpen = true;
    deliver(PUSH_OPERMSG, "0020 Load blank volume into L01, 'C'-CONTINUE REPLY");
    deliver(PUSH_OPERMSG, "0021 Load blank volume into L02");
    EXPECT_TRUE(peer.lines.empty());
    ASSERT_EQ(peer.load.received.size(), 1u);
    // The load window gets the whole record unchanged, header included, and not the text alone.
    // The L02 message is held back because the window's library is L01.
    EXPECT_EQ(peer.load.received[0], push(PUSH_OPERMSG, "0020 Load blank volume into L01, 'C'-CONTINUE REPLY"));
}

TEST_F(PushReaderTest, PushedLinesNeedTheBrowserButConsoleAllDoesNot)
{
    peer.browser = false;
    deliver(PUSH_OPERMSG, "0030 pushed");
    EXPECT_TRUE(peer.lines.empty());
    // A listing is shown without the browser, the flag that held back the pushed line above.
    reader.operatorMessage("0031 listed", MessageSource::ConsoleAll);
    ASSERT_EQ(peer.lines.size(), 1u);
    EXPECT_EQ(peer.selections, 1);
}

TEST_F(PushReaderTest, ConsoleAllLines)
{
    peer.cursorDefault = false;
    // The first line has no message number and gets "(I) " in front. The bell is in the third
    // line, so the beeps are 3 lines x 3 = 9, and "0042 after" adds none.
    reader.operatorMessage("From ADMIN: hello \\0040 first \\0041 rings\x07 \\0042 after", MessageSource::ConsoleAll);
    const std::vector<std::pair<std::string, MessageColour>> expected = {
        {"(I) From ADMIN: hello ", MessageColour::White},
        {"0040 first ", MessageColour::White},
        {"0041 rings ", MessageColour::White},
        {"0042 after", MessageColour::White},
    };
    EXPECT_EQ(peer.lines, expected);
    // Every line up to the one that holds the bell rings three times.
    EXPECT_EQ(peer.beeps, 9);
    EXPECT_EQ(peer.selections, 1);
    EXPECT_TRUE(peer.cursorDefault);

    // The end of the reply adds nothing, yet the window comes forward.
    peer.lines.clear();
    reader.operatorMessage("APICMDEND", MessageSource::ConsoleAll);
    EXPECT_TRUE(peer.lines.empty());
    EXPECT_EQ(peer.selections, 2);
}

} // namespace

namespace {

// The older build's monitor pushes: the plain output is kept and rendered like a document, an advisory is not.
TEST_F(PushReaderTest, TheOlderBuildKeepsPlainMonitorOutput)
{
    const std::string plain = "USECPU=12 \\USEMOUNT=3 \\USEAVAIL=88 \\";
    // Dropped quietly although xmlReplies is still true: the checks on errors and closed at the
    // end of the test cover this delivery too.
    deliver(PUSH_MONITOR, plain);
    EXPECT_EQ(peer.monitorRenders, 0) << "the current build reads documents only";

    reader.acceptPlainMonitorText(true);
    xmlReplies = false; // as the older start-up leaves it
    deliver(PUSH_MONITOR, plain);
    EXPECT_EQ(peer.monitorRenders, 1);
    EXPECT_EQ(reader.monitorDocument(), plain);
    // Plain output is joined by the same sequence rules as a document, and the new first piece
    // replaces the text kept before.
    deliver(PUSH_MONITOR, "USECPU=1 \\", SEQ_FIRST);
    deliver(PUSH_MONITOR, "USEMOUNT=9 \\", SEQ_LAST);
    EXPECT_EQ(peer.monitorRenders, 2);
    EXPECT_EQ(reader.monitorDocument(), "USECPU=1 \\USEMOUNT=9 \\");

    // An advisory is not monitor output, even where plain text is accepted: it goes to the peer
    // and causes no rendering.
    deliver(PUSH_MONITOR, "%QN-W-BUSY, monitor busy");
    EXPECT_EQ(peer.advisories.size(), 1u);
    EXPECT_EQ(peer.monitorRenders, 2);
    // A document from a current server is still read.
    deliver(PUSH_MONITOR, "<?xml version=\"1.0\"?><MONITOR><HGSUSE><USECPU>5</USECPU></HGSUSE></MONITOR>");
    EXPECT_EQ(peer.monitorRenders, 3);
    EXPECT_TRUE(peer.errors.empty());
    EXPECT_FALSE(peer.closed);
}

} // namespace
