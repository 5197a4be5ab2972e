/*
 * Checks the command-link codec in both directions against hand-written NUL-terminated fields.
 * Inbound tables turn field lists into bytes, decode them into a CLMSG and inspect its members;
 * outbound tables fill a CLMSG and compare the encoded bytes with the expected wire form. The
 * remaining tests cover field limits and error positions, numbers that overflow, fixed-width
 * decimals, layouts that depend on the session level, and buffers that are too small. The file
 * group fields have one shared wire list plus a filler and a checker that must agree with it.
 */
#include "qn/CommandLinkCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace qn;

namespace {

// The wire form of a message: each field followed by its NUL.
std::string wire(const std::vector<std::string>& fields)
{
    // A std::string keeps embedded NULs and its own length, so an empty field still shows up as a
    // single zero byte. An empty list gives no bytes at all, not even a terminator.
    std::string bytes;
    for (const std::string& field : fields) {
        bytes += field;
        bytes += '\0';
    }
    return bytes;
}

// Returns a view, not a copy: the string must outlive the span and must not be changed while it is
// in use. The size is taken from the string, since the bytes contain NULs of their own.
std::span<const std::byte> asBytes(const std::string& bytes)
{
    return std::as_bytes(std::span(bytes.data(), bytes.size()));
}

// The level is passed by reference because decoding a sign-on reply updates it; the caller can
// read the new level afterwards.
int32_t decode(CLMSG& message, const std::string& bytes, int32_t& level)
{
    return decodeCommandLinkMessage(message, asBytes(bytes), level);
}

// Uses a throwaway level that starts afresh on each call, so a sign-on reply decoded here cannot
// influence a later decode.
int32_t decode(CLMSG& message, const std::string& bytes)
{
    int32_t level = InitialSessionLevel;
    return decode(message, bytes, level);
}

// Encodes at level 222 unless told otherwise, which is the highest level the VRAM open test uses
// and includes its retention field. The result is cut to the returned length, so a comparison also
// sees surplus or absent bytes.
std::string encode(const CLMSG& message, int32_t level = 222)
{
    std::vector<std::byte> buffer(CommandLinkEncodedLimit);
    const int32_t length = encodeCommandLinkMessage(message, buffer, level);
    EXPECT_GT(length, 0);
    // EXPECT_GT does not stop the function, so a return of -1 still reaches this line. Clamping to
    // 0 yields an empty string; without it the cast to size_t would produce a huge length and read
    // far past the buffer.
    return std::string(reinterpret_cast<const char*>(buffer.data()), size_t(std::max(length, 0)));
}

// Copies without knowing the member's size: the text plus its NUL must fit the array behind the
// pointer.
void set(char* member, const std::string& text)
{
    std::strcpy(member, text.c_str());
}

// Ten fields in wire order, each with a different value, so two swapped members show up as a
// mismatch. fillHsis and checkHsis repeat these values; change all three together.
const std::vector<std::string> HsisWire = {"THE.FILE", "rpw",  "wpw",  "dpw",  "GRP",
                                           "grpw",     "gwpw", "gdpw", "FSET", "VSET"};

// The inbound half of the pair: expects each member to hold the value at its place in HsisWire.
void checkHsis(const HSIS& hsis)
{
    EXPECT_STREQ(hsis.fileName, "THE.FILE");
    EXPECT_STREQ(hsis.FRPW, "rpw");
    EXPECT_STREQ(hsis.FWPW, "wpw");
    EXPECT_STREQ(hsis.FDPW, "dpw");
    EXPECT_STREQ(hsis.group, "GRP");
    EXPECT_STREQ(hsis.GRPW, "grpw");
    EXPECT_STREQ(hsis.GWPW, "gwpw");
    EXPECT_STREQ(hsis.GDPW, "gdpw");
    EXPECT_STREQ(hsis.fileSet, "FSET");
    EXPECT_STREQ(hsis.volumeSet, "VSET");
}

// The outbound half: loads the values that HsisWire expects to see after encoding.
void fillHsis(HSIS& hsis)
{
    set(hsis.fileName, "THE.FILE");
    set(hsis.FRPW, "rpw");
    set(hsis.FWPW, "wpw");
    set(hsis.FDPW, "dpw");
    set(hsis.group, "GRP");
    set(hsis.GRPW, "grpw");
    set(hsis.GWPW, "gwpw");
    set(hsis.GDPW, "gdpw");
    set(hsis.fileSet, "FSET");
    set(hsis.volumeSet, "VSET");
}

// Joins field lists so that HsisWire can be spliced into a message. The left operand is taken by
// value, so appending never alters the caller's list. A bare braced list cannot be an operand,
// which is why the tables spell out the vector type on the left.
std::vector<std::string> operator+(std::vector<std::string> left, const std::vector<std::string>& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// One message as it arrives. The check runs only after a successful decode and looks at the
// members specific to that message; the loop verifies the number and field count.
struct InboundCase
{
    const char* name;
    // The first entry must be the decimal message number, because the loop parses it with
    // std::stoi for comparison.
    std::vector<std::string> fields;
    std::function<void(const CLMSG&)> check;
};

// One message as it is sent. The fill function receives a fresh CLMSG and must set the number too,
// since the encoder chooses the layout from it.
struct OutboundCase
{
    const char* name;
    std::function<void(CLMSG&)> fill;
    std::vector<std::string> fields;
};

} // namespace

TEST(CommandLinkCodec, DecodesEveryInboundMessage)
{
    const InboundCase cases[] = {
        {"GET ASSIGN",
         std::vector<std::string>{"2010", "REMOTE.FILE", "1", "x", "0", "1", "", "1", "0"} + HsisWire +
             std::vector<std::string>{"assign text"},
         [](const CLMSG& m) {
             EXPECT_STREQ(m.fileName, "REMOTE.FILE");
             EXPECT_EQ(m.FNTRAN, '1');
             // The wire holds "x" here: a one-character flag other than "1" is accepted and
             // becomes '0'.
             EXPECT_EQ(m.uninterpretedFlag, '0');
             EXPECT_EQ(m.RESTOR, '0');
             EXPECT_EQ(m.BITS, '1');
             // An empty flag field also decodes to '0' instead of failing.
             EXPECT_EQ(m.NEW, '0');
             EXPECT_EQ(m.REPL, '1');
             EXPECT_EQ(m.REPORT, '0');
             checkHsis(m.hsis);
             EXPECT_STREQ(m.text, "assign text");
             // The length leaves out the terminator: "assign text" is 6 + 1 + 4 = 11.
             EXPECT_EQ(m.textLength, 11);
         }},
        {"GET FILE",
         {"2011", "1000", "1", "80", "31744", "1", "020", "001", "008", "005", "002", "033", "065", "qnhost", "4711"},
         [](const CLMSG& m) {
             EXPECT_STREQ(m.fileSize, "1000");
             EXPECT_STREQ(m.sizeUnit, "1");
             EXPECT_STREQ(m.maxRecordSize, "80");
             EXPECT_STREQ(m.FRAME, "31744");
             EXPECT_STREQ(m.edcType, "1");
             // Values such as this stay text, so their leading zeros survive decoding.
             EXPECT_STREQ(m.FRAMEHDR, "020");
             EXPECT_STREQ(m.FRAMVER, "001");
             EXPECT_STREQ(m.HDATAU, "008");
             EXPECT_STREQ(m.RECHDR, "005");
             EXPECT_STREQ(m.recordAttributes, "002");
             EXPECT_STREQ(m.HTYPE, "033");
             EXPECT_STREQ(m.HFSYS, "065");
             EXPECT_STREQ(m.hostName, "qnhost");
             EXPECT_STREQ(m.linkName, "4711");
         }},
        {"KILL",
         {"2012", "-7", "1", "session killed"},
         [](const CLMSG& m) {
             // Numeric members are converted with their sign, unlike the digit fields that are
             // kept as strings.
             EXPECT_EQ(m.killCode, -7);
             EXPECT_EQ(m.sessionFlag, '1');
             EXPECT_STREQ(m.text, "session killed");
         }},
        {"PACE", {"2013"}, [](const CLMSG& m) { EXPECT_EQ(m.textLength, 0); }},
        {"prompt-and-read",
         {"2016", "1", "Password:"},
         [](const CLMSG& m) {
             EXPECT_EQ(m.suppress, '1');
             EXPECT_STREQ(m.text, "Password:");
             EXPECT_EQ(m.textLength, 9);
         }},
        {"PUT ASSIGN",
         std::vector<std::string>{"2017", "NEW.FILE", "0", "1", "1", "0", "1", "0"} + HsisWire +
             std::vector<std::string>{"put text"},
         [](const CLMSG& m) {
             EXPECT_STREQ(m.fileName, "NEW.FILE");
             EXPECT_EQ(m.FNTRAN, '0');
             EXPECT_EQ(m.uninterpretedFlag, '1');
             EXPECT_EQ(m.ASCII, '1');
             EXPECT_EQ(m.BINARY, '0');
             EXPECT_EQ(m.DELETE, '1');
             EXPECT_EQ(m.REPORT, '0');
             checkHsis(m.hsis);
             EXPECT_STREQ(m.text, "put text");
         }},
        {"PUT FILE",
         {"2018", "QN_SP", "5000", "2"},
         [](const CLMSG& m) {
             // Here the host and link names come before the EDC type, the reverse of their order
             // in GET FILE.
             EXPECT_STREQ(m.hostName, "QN_SP");
             EXPECT_STREQ(m.linkName, "5000");
             EXPECT_STREQ(m.edcType, "2");
         }},
        {"MIVWREC", {"2020", "one line"}, [](const CLMSG& m) { EXPECT_STREQ(m.text, "one line"); }},
        {"DEASSIGN",
         {"2021", "10", "0000013825", "done"},
         [](const CLMSG& m) {
             EXPECT_EQ(m.openId, 10);
             EXPECT_STREQ(m.status, "0000013825");
             EXPECT_STREQ(m.text, "done");
         }},
        {"VRAM assign", std::vector<std::string>{"2023", "0", "1", "003"} + HsisWire,
         [](const CLMSG& m) {
             EXPECT_EQ(m.ASCII, '0');
             EXPECT_EQ(m.BINARY, '1');
             EXPECT_STREQ(m.XLATE, "003");
             checkHsis(m.hsis);
         }},
        {"sign-on reply",
         {"2033", "222", "5", "1", "GRP", "FSET", "VSET", "42", "Welcome"},
         [](const CLMSG& m) {
             EXPECT_EQ(m.ICSN, 222);
             EXPECT_EQ(m.ver, 5);
             EXPECT_EQ(m.accept, '1');
             EXPECT_STREQ(m.groupDefault, "GRP");
             EXPECT_STREQ(m.fileSetDefault, "FSET");
             EXPECT_STREQ(m.volumeSetDefault, "VSET");
             EXPECT_EQ(m.TTNO, 42);
             EXPECT_STREQ(m.text, "Welcome");
         }},
        {"GTEXT reply",
         {"2034", "0000013825", "0", "1", "0", "end of command"},
         [](const CLMSG& m) {
             EXPECT_STREQ(m.status, "0000013825");
             // std::stol reads base 10 by default, so the leading zeros do not turn the status
             // into an octal number.
             EXPECT_EQ(std::stol(m.status), 13825) << "compared numerically by its callers";
             EXPECT_EQ(m.abortFlag, '0');
             EXPECT_EQ(m.endFlag, '1');
             EXPECT_EQ(m.signOffFlag, '0');
             EXPECT_STREQ(m.text, "end of command");
         }},
        {"KOPEN reply",
         {"2035", "10", "0000013825", "-20", "31744", "1",   "020", "001", "008", "005",    "512",  "002",    "066",
          "99",   "3",  "1",          "0",   "100",   "101", "7",   "0",   "1",   "qnhost", "4712", "opened", "12"},
         [](const CLMSG& m) {
             EXPECT_EQ(m.openId, 10);
             EXPECT_STREQ(m.status, "0000013825");
             EXPECT_EQ(m.minRecord, -20);
             EXPECT_STREQ(m.FRAME, "31744");
             EXPECT_STREQ(m.edcType, "1");
             EXPECT_STREQ(m.FRAMEHDR, "020");
             EXPECT_STREQ(m.FRAMVER, "001");
             EXPECT_STREQ(m.HDATAU, "008");
             EXPECT_STREQ(m.RECHDR, "005");
             EXPECT_STREQ(m.maxRecordSize, "512");
             EXPECT_STREQ(m.recordAttributes, "002");
             EXPECT_STREQ(m.HFSYS, "066");
             EXPECT_EQ(m.droppedNumber, 99);
             EXPECT_EQ(m.fileRevision, 3);
             EXPECT_EQ(m.RRA, '1');
             EXPECT_EQ(m.KRA, '0');
             EXPECT_EQ(m.lastLogicalRecord, 100);
             EXPECT_EQ(m.lastPhysicalRecord, 101);
             EXPECT_EQ(m.lastFrame, 7);
             EXPECT_EQ(m.ToQN, '0');
             EXPECT_EQ(m.ToHost, '1');
             EXPECT_STREQ(m.hostName, "qnhost");
             EXPECT_STREQ(m.linkName, "4712");
             EXPECT_STREQ(m.text, "opened");
             // The checkpoint follows the text, so in this message the text is not the last field
             // and has to end at its own NUL.
             EXPECT_EQ(m.checkpoint, 12);
         }},
        {"DELETE-FILE reply",
         {"2037", "0000004910", "deleted"},
         [](const CLMSG& m) {
             EXPECT_STREQ(m.status, "0000004910");
             EXPECT_STREQ(m.text, "deleted");
         }},
        {"continue", {"2040"}, [](const CLMSG&) {}},
    };
    for (const InboundCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLMSG message{};
        // A failed ASSERT leaves the whole test, so later cases do not run. The field count in the
        // message tells how far the decoder got.
        ASSERT_EQ(decode(message, wire(c.fields)), 0) << "field " << message.fieldCount;
        EXPECT_EQ(message.number, std::stoi(c.fields[0]));
        // The message number counts as field 1, so a bare PACE gives 1 and KILL gives 4.
        EXPECT_EQ(message.fieldCount, int32_t(c.fields.size()));
        // Must come before the malformed decodes below, because they reuse the same message
        // object.
        c.check(message);

        // Each message with fields: one missing field, one extra field.
        if (c.fields.size() > 1) {
            // Dropping the last field makes the decoder fail at that field's position: KILL with
            // three of its four fields reports field 4. Messages made of a number alone are
            // skipped, since nothing would be left to send.
            std::vector<std::string> shorter = c.fields;
            shorter.pop_back();
            EXPECT_EQ(decode(message, wire(shorter)), MessageFormatError);
            EXPECT_EQ(message.fieldCount, int32_t(c.fields.size()));
        }
        // The count of 2 takes in the literal's own NUL, so this appends a complete extra field
        // "x" and not just a loose character.
        EXPECT_EQ(decode(message, wire(c.fields) + std::string("x", 2)), MessageFormatError);
        EXPECT_EQ(message.fieldCount, TrailingBytesField);
    }
}

TEST(CommandLinkCodec, EncodesEveryOutboundMessage)
{
    const OutboundCase cases[] = {
        {"GET ASSIGN reply",
         [](CLMSG& m) {
             m.number = MsgGetAssign;
             set(m.status, "0000013825");
             fillHsis(m.hsis);
         },
         std::vector<std::string>{"2010", "0000013825"} + HsisWire},
        {"PACE reply", [](CLMSG& m) { m.number = MsgPace; }, {"2013"}},
        {"MIVPAR",
         [](CLMSG& m) {
             m.number = MIVPAR;
             set(m.status, "0000013825");
             set(m.text, "my answer");
         },
         {"2016", "0000013825", "my answer"}},
        {"PUT ASSIGN reply",
         [](CLMSG& m) {
             m.number = MsgPutAssign;
             set(m.status, "0000013825");
             set(m.fileSize, "0000001000");
             set(m.sizeUnit, "0000000001");
             set(m.maxRecordSize, "0000000080");
             set(m.FRAME, "31744");
             set(m.FRAMEHDR, "020");
             set(m.FRAMVER, "001");
             set(m.HDATAU, "008");
             set(m.RECHDR, "005");
             set(m.recordAttributes, "002");
             set(m.HTYPE, "033");
             set(m.HFSYS, "066");
             // The group fields close this reply; no free text follows them, unlike the inbound
             // PUT ASSIGN with the same number.
             fillHsis(m.hsis);
         },
         std::vector<std::string>{"2017", "0000013825", "0000001000", "0000000001", "0000000080", "31744", "020", "001",
                                  "008", "005", "002", "033", "066"} +
             HsisWire},
        {"MIVKASG",
         [](CLMSG& m) {
             // Similar to the PUT ASSIGN reply but shorter: the size fields and the record
             // attributes are not sent.
             m.number = MIVKASG;
             set(m.status, "0000013825");
             set(m.FRAME, "31744");
             set(m.FRAMEHDR, "020");
             set(m.FRAMVER, "001");
             set(m.HDATAU, "008");
             set(m.RECHDR, "005");
             set(m.HTYPE, "033");
             set(m.HFSYS, "065");
             fillHsis(m.hsis);
         },
         std::vector<std::string>{"2023", "0000013825", "31744", "020", "001", "008", "005", "033", "065"} + HsisWire},
        {"ABORT", [](CLMSG& m) { m.number = MsgAbort; }, {"2030"}},
        {"text message",
         [](CLMSG& m) {
             m.number = MsgText;
             set(m.text, "hello");
         },
         {"2031", "hello"}},
        {"MIVGOFF",
         [](CLMSG& m) {
             m.number = MIVGOFF;
             // On the way out, too, a flag other than '1' is written as "0", so 'Y' does not reach
             // the wire.
             m.abortFlag = 'Y';
         },
         {"2032", "0"}},
        {"MIVGON",
         [](CLMSG& m) {
             m.number = MIVGON;
             m.ICSN = 222;
             // Plain integers are written without padding, as "250" here and "4" for the pace
             // count, whereas the status strings keep the zeros they were given.
             m.HostVer = 250;
             set(m.account, "ADMIN");
             set(m.password, "SECRET");
             m.optionFlags[0] = '0';
             m.optionFlags[1] = '1';
             m.optionFlags[2] = '0';
             m.PaceCnt = 4;
             set(m.thisHostId, "DEFAULT");
         },
         {"2033", "222", "250", "ADMIN", "SECRET", "0", "1", "0", "4", "DEFAULT"}},
        {"MIVGTEXT",
         [](CLMSG& m) {
             m.number = MIVGTEXT;
             set(m.text, "SHOW VSET * /XML");
         },
         {"2034", "SHOW VSET * /XML"}},
        {"ABORT/TERM",
         [](CLMSG& m) {
             m.number = MsgAbortOpen;
             m.openId = 11;
         },
         {"2036", "11"}},
        {"DELETE-FILE",
         [](CLMSG& m) {
             // Only four of the group fields travel in this request: the file name, the group and
             // the two delete passwords.
             m.number = MsgDeleteFile;
             set(m.hsis.fileName, "OLD.FILE");
             set(m.hsis.FDPW, "dpw");
             set(m.hsis.group, "GRP");
             set(m.hsis.GDPW, "gdpw");
             m.fileVersion = -1;
             m.waitFlag = '1';
         },
         {"2037", "OLD.FILE", "dpw", "GRP", "gdpw", "-1", "1"}},
        {"continue", [](CLMSG& m) { m.number = MsgContinue; }, {"2040"}},
    };
    for (const OutboundCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new message per case, so that values filled in by an earlier case cannot leak into
        // this one.
        CLMSG message{};
        c.fill(message);
        // Compares whole std::strings, terminators included; a C string comparison would stop
        // after the message number.
        EXPECT_EQ(encode(message), wire(c.fields));
    }
}

TEST(CommandLinkCodec, VramOpenRequestGrowsWithTheSessionLevel)
{
    CLMSG message{};
    message.number = MIZKOP;
    message.openId = 10;
    set(message.hsis.fileName, "VRAM.FILE");
    set(message.hsis.FRPW, "r");
    set(message.hsis.FWPW, "w");
    set(message.hsis.group, "G");
    set(message.hsis.GRPW, "gr");
    set(message.hsis.GWPW, "gw");
    message.fileRevision = 0;
    message.recordNumber = 5;
    // Mode and method lie back to back in one array with no separator. The lengths below split it:
    // 6 characters give "UPDATE", the next 5 give "KEYED", and the trailing "xx" at offsets 11 and
    // 12 must not be sent.
    std::memcpy(message.modeAndMethod, "UPDATEKEYEDxx", 13);
    message.ModeLn = 6;
    message.MethodLn = 5;
    message.fileVersion = 2;
    message.checkpoint = 0;
    message.create = '1';
    set(message.modelFileName, "MODEL");
    set(message.fileSize, "0000000100");
    set(message.hsis.fileSet, "FS");
    set(message.hsis.volumeSet, "VS");
    set(message.FRAME, "31744");
    set(message.FRAMEHDR, "020");
    set(message.FRAMVER, "001");
    set(message.HDATAU, "008");
    set(message.RECHDR, "005");
    set(message.HTYPE, "033");
    set(message.HFSYS, "066");
    // These five members get the values 1 to 5, so their order on the wire is visible in the
    // expected list.
    message.ATF = 1;
    message.cache = 2;
    message.EDCFl = 3;
    message.limit = 4;
    message.VTF = 5;
    set(message.retention, "0000000030");

    // The 14 fields sent at any of the tested levels, ending with the file version and checkpoint.
    const std::vector<std::string> base = {"2035", "10", "VRAM.FILE", "r",      "w",     "G", "gr",
                                           "gw",   "0",  "5",         "UPDATE", "KEYED", "2", "0"};
    // The 17 fields appended from level 220 on, starting with the create flag.
    const std::vector<std::string> level220 = {"1",   "MODEL", "0000000100", "FS", "VS", "31744", "020", "001", "008",
                                               "005", "033",   "066",        "1",  "2",  "3",     "4",   "5"};
    // Tests both sides of each step: 219 sends only the base, 220 and 221 add the same block, and
    // 222 adds the retention as one more field.
    EXPECT_EQ(encode(message, 219), wire(base));
    EXPECT_EQ(encode(message, 220), wire(base + level220));
    EXPECT_EQ(encode(message, 221), wire(base + level220));
    EXPECT_EQ(encode(message, 222), wire(base + level220 + std::vector<std::string>{"0000000030"}));

    // The session level comes from the last sign-on reply.
    CLMSG reply{};
    int32_t level = InitialSessionLevel;
    // The second field, 221, is what ends up in level; the empty defaults and empty text are
    // valid.
    ASSERT_EQ(decode(reply, wire({"2033", "221", "1", "1", "", "", "", "0", ""}), level), 0);
    EXPECT_EQ(level, 221);
}

TEST(CommandLinkCodec, FieldFormatsAreChecked)
{
    struct Case
    {
        const char* name;
        // Raw bytes instead of a field list, so a case can leave out a terminator or end in the
        // middle of a field.
        std::string bytes;
        int32_t status;
        // Expected field count: the number of fields on success, the 1-based position of the
        // offending field on failure, or TrailingBytesField when bytes remain after the last one.
        int32_t field;
    };
    // Together with the next string this straddles the text limit: 400 characters are accepted,
    // 401 are refused at the text's own position.
    const std::string text400(400, 't');
    const std::string text401(401, 't');
    // The number must match in full: 2013 + 65536 = 67549 has the same low 16 bits as PACE but is
    // refused. Numbers that are only sent, such as 2030, fail at field 1 like unknown ones. Status
    // digits stop at 10 and group names at 8 characters, and an over-long field is rejected, not
    // truncated.
    const Case cases[] = {
        {"PACE", wire({"2013"}), 0, 1},
        {"PACE with a second NUL", wire({"2013", ""}), MessageFormatError, TrailingBytesField},
        {"number without its NUL", "2013", MessageFormatError, 1},
        {"nothing", "", MessageFormatError, 1},
        {"unknown number", wire({"2050"}), MessageFormatError, 1},
        {"outbound-only ABORT", wire({"2030"}), MessageFormatError, 1},
        {"outbound-only text message", wire({"2031", "x"}), MessageFormatError, 1},
        {"outbound-only MIVGOFF", wire({"2032", "0"}), MessageFormatError, 1},
        {"outbound-only ABORT/TERM", wire({"2036", "10"}), MessageFormatError, 1},
        {"number known only by its low 16 bits", wire({std::to_string(2013 + 65536)}), MessageFormatError, 1},
        {"bad number", wire({"20a3"}), MessageFormatError, 1},
        {"empty flag", wire({"2016", "", "prompt"}), 0, 3},
        {"flag Y", wire({"2016", "Y", "prompt"}), 0, 3},
        {"flag of two characters", wire({"2016", "11", "prompt"}), MessageFormatError, 2},
        {"text of 400", wire({"2034", "0000013825", "0", "1", "0", text400}), 0, 6},
        {"text of 401", wire({"2034", "0000013825", "0", "1", "0", text401}), MessageFormatError, 6},
        {"status of 11 digits", wire({"2034", "00000138250", "0", "1", "0", ""}), MessageFormatError, 2},
        {"status with a letter", wire({"2034", "000001382X", "0", "1", "0", ""}), MessageFormatError, 2},
        {"empty digits", wire({"2018", "h", "1", ""}), 0, 4},
        {"number with a letter", wire({"2021", "1O", "0000013825", ""}), MessageFormatError, 2},
        {"group of 9", wire({"2033", "222", "1", "1", "GROUPNAME", "", "", "0", ""}), MessageFormatError, 5},
        {"field cut off by the block's end", wire({"2020"}) + "no NUL", MessageFormatError, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLMSG message{};
        EXPECT_EQ(decode(message, c.bytes), c.status);
        // The status is stored in the message as well as returned, for successes and failures
        // alike.
        EXPECT_EQ(message.MCSTAT, c.status);
        EXPECT_EQ(message.fieldCount, c.field);
    }

    // The table above shows only that odd flags are accepted; these decodes pin down the value
    // they produce.
    CLMSG message{};
    ASSERT_EQ(decode(message, wire({"2016", "", "p"})), 0);
    EXPECT_EQ(message.suppress, '0');
    ASSERT_EQ(decode(message, wire({"2016", "Y", "p"})), 0);
    EXPECT_EQ(message.suppress, '0');
    ASSERT_EQ(decode(message, wire({"2034", "0000013825", "0", "1", "0", text400})), 0);
    // A text at the limit is counted in full and not cut to 399.
    EXPECT_EQ(message.textLength, 400);
}

// Overflow is not a format error: the decode still returns 0 and the value wraps to 32 bits. The
// kill code serves as the sample numeric field.
TEST(CommandLinkCodec, NumbersDecodeWithADefinedResult)
{
    struct Case
    {
        std::string field;
        int32_t value;
    };
    // An empty field or a lone minus sign reads as 0. Wrapping keeps the sign: 4294967297 is 2^32
    // + 1 and gives 1, so its negative gives -1.
    const Case cases[] = {
        {"", 0},
        {"-", 0},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},   // wraps modulo 2^32
        {"99999999999", 1215752191}, // 99999999999 mod 2^32
        {"4294967297", 1},
        {"-4294967297", -1},
    };
    for (const Case& c : cases) {
        CLMSG message{};
        ASSERT_EQ(decode(message, wire({"2012", c.field, "0", ""})), 0) << c.field;
        EXPECT_EQ(message.killCode, c.value) << c.field;
    }
}

TEST(CommandLinkCodec, FixedWidthDecimals)
{
    struct Case
    {
        int32_t value;
        // Counts the terminating NUL, so width 4 leaves three visible characters.
        int width;
        const char* expected;
    };
    // Short values are padded with zeros and long ones lose their leading digits: 123456 in width
    // 4 becomes "456". A minus sign uses up one place, so -5 becomes "-05" and -123456 keeps just
    // "-56". INT32_MIN needs care because its magnitude, 2147483648, does not fit in int32_t.
    const Case cases[] = {
        {13825, 11, "0000013825"},
        {20, 4, "020"},
        {31744, 6, "31744"},
        {0, 2, "0"},
        {-5, 4, "-05"},
        {123456, 4, "456"},
        {-123456, 4, "-56"},
        {INT32_MIN, 12, "-2147483648"},
    };
    for (const Case& c : cases) {
        char buffer[16] = {};
        // The result is the number of characters without the NUL, which depends on the width alone
        // and not on the value.
        EXPECT_EQ(formatFixedWidth(c.value, buffer, c.width), c.width - 1);
        EXPECT_STREQ(buffer, c.expected);
    }
    // Filled with a marker so that a write by the rejected call would be noticed.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // Width 1 has room for the NUL but for no digit, so the call is refused.
    EXPECT_EQ(formatFixedWidth(5, buffer, 1), -1);
    EXPECT_EQ(buffer[0], 'x') << "nothing written";
    EXPECT_EQ(formatFixedWidth(5, std::span(buffer, 3), 4), -1) << "the buffer must hold the width";
}

TEST(CommandLinkCodec, EncoderStaysInsideItsBuffer)
{
    CLMSG message{};
    message.number = MsgText;
    std::memset(message.text, 'a', sizeof message.text); // no terminator: the field's width bounds it
    std::vector<std::byte> buffer(CommandLinkEncodedLimit);
    // "2031" and its NUL take 5 bytes, the text 400 and its NUL 1, which makes 406.
    EXPECT_EQ(encodeCommandLinkMessage(message, buffer, 222), 5 + 400 + 1);
    // Ten bytes hold the number field but not the text, so the encoder has to report -1 instead of
    // a partial length.
    std::vector<std::byte> small(10);
    EXPECT_EQ(encodeCommandLinkMessage(message, small, 222), -1);
}
