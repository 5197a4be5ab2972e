/*
 * Converts command link messages between the CLMSG record and their wire form, a run of
 * NUL-terminated text fields that starts with the message number. Constant tables list the fields
 * of each message in wire order, with separate tables for each direction because a request and its
 * reply differ under the same number. Decoding looks up the inbound table and stores field by
 * field through FieldReader and readField. Encoding walks the outbound table through writeField
 * and FieldWriter. The session level learned from a decoded sign-on reply is what the caller
 * passes back to decide how many fields later messages carry.
 */
#include "qn/CommandLinkCodec.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qn {

// offsetof is only dependable for a standard-layout type, so a member that breaks this property
// must stop the build.
static_assert(std::is_standard_layout_v<CLMSG>, "the field tables address the record by offset");

namespace {

// The first four kinds stand for one wire field each. Hsis expands to ten and ModeAndMethod to
// two, while FromLevel is a marker that puts nothing on the wire.
enum class FieldKind : uint8_t
{
    Number,        // signed 32 bits
    Flag,          // one character
    Digits,        // decimal digits, at most width - 1
    Text,          // any characters but NUL, at most width - 1
    Hsis,          // the ten text fields of the file identity block
    ModeAndMethod, // MIZKOP: two fields cut from one area by ModeLn and MethodLn
    FromLevel,     // the fields that follow are sent only from this session level on
};

// Describes one table entry. Since the member is reached by offset alone, the kind must agree with
// the member's real type: a Number entry is accessed as an int32_t, the others as characters.
struct FieldLayout
{
    FieldKind kind;
    uint16_t offset;
    uint16_t width; // Digits and Text: the member's size; FromLevel: the level
};

constexpr FieldLayout field(FieldKind kind, size_t offset, size_t width)
{
    return FieldLayout{kind, uint16_t(offset), uint16_t(width)};
}

// The tables name the members; offset and width come from the record itself.
#define HG_MEMBER_SIZE(member) sizeof(std::declval<CLMSG&>().member)
// Numbers are always 32 bits and are converted without a buffer limit, so their width is unused
// and left at 0.
#define NUMBER(member) field(FieldKind::Number, offsetof(CLMSG, member), 0)
#define FLAG(member) field(FieldKind::Flag, offsetof(CLMSG, member), 1)
#define DIGITS(member) field(FieldKind::Digits, offsetof(CLMSG, member), HG_MEMBER_SIZE(member))
#define TEXT(member) field(FieldKind::Text, offsetof(CLMSG, member), HG_MEMBER_SIZE(member))
#define HSIS_BLOCK field(FieldKind::Hsis, offsetof(CLMSG, hsis), 0)
#define MODE_AND_METHOD field(FieldKind::ModeAndMethod, offsetof(CLMSG, modeAndMethod), 0)
// The marker names no member, so its offset is unused and the width slot carries the level
// instead.
#define FROM_LEVEL(level) field(FieldKind::FromLevel, 0, level)

// Both directions expand the block through this one list, so changing its order changes every
// message that contains the block.
constexpr FieldLayout HsisFields[] = {
    TEXT(hsis.fileName), TEXT(hsis.FRPW), TEXT(hsis.FWPW), TEXT(hsis.FDPW),    TEXT(hsis.group),
    TEXT(hsis.GRPW),     TEXT(hsis.GWPW), TEXT(hsis.GDPW), TEXT(hsis.fileSet), TEXT(hsis.volumeSet),
};

// Inbound messages: fields after the number.
constexpr FieldLayout InGetAssign[] = {
    TEXT(fileName), FLAG(FNTRAN), FLAG(uninterpretedFlag),
    FLAG(RESTOR),   FLAG(BITS),   FLAG(NEW),
    FLAG(REPL),     FLAG(REPORT), HSIS_BLOCK,
    TEXT(text),
};
constexpr FieldLayout InGetFile[] = {
    DIGITS(fileSize), DIGITS(sizeUnit), DIGITS(maxRecordSize), DIGITS(FRAME),  DIGITS(edcType),
    DIGITS(FRAMEHDR), DIGITS(FRAMVER),  DIGITS(HDATAU),        DIGITS(RECHDR), DIGITS(recordAttributes),
    DIGITS(HTYPE),    DIGITS(HFSYS),    TEXT(hostName),        TEXT(linkName),
};
constexpr FieldLayout InKill[] = {NUMBER(killCode), FLAG(sessionFlag), TEXT(text)};
constexpr FieldLayout InPrompt[] = {FLAG(suppress), TEXT(text)};
constexpr FieldLayout InPutAssign[] = {
    TEXT(fileName), FLAG(FNTRAN), FLAG(uninterpretedFlag), FLAG(ASCII), FLAG(BINARY), FLAG(DELETE), FLAG(REPORT),
    HSIS_BLOCK,     TEXT(text),
};
constexpr FieldLayout InPutFile[] = {TEXT(hostName), TEXT(linkName), DIGITS(edcType)};
constexpr FieldLayout InWriteRecord[] = {TEXT(text)};
constexpr FieldLayout InDeassign[] = {NUMBER(openId), DIGITS(status), TEXT(text)};
constexpr FieldLayout InVramAssign[] = {FLAG(ASCII), FLAG(BINARY), DIGITS(XLATE), HSIS_BLOCK};
constexpr FieldLayout InSignOnReply[] = {
    NUMBER(ICSN),           NUMBER(ver),  FLAG(accept), TEXT(groupDefault), TEXT(fileSetDefault),
    TEXT(volumeSetDefault), NUMBER(TTNO), TEXT(text),
};
constexpr FieldLayout InCommandReply[] = {DIGITS(status), FLAG(abortFlag), FLAG(endFlag), FLAG(signOffFlag),
                                          TEXT(text)};
// The order is the wire order, not that of the record; note that a number still follows the
// message text here.
constexpr FieldLayout InOpenReply[] = {
    NUMBER(openId),
    DIGITS(status),
    NUMBER(minRecord),
    DIGITS(FRAME),
    DIGITS(edcType),
    DIGITS(FRAMEHDR),
    DIGITS(FRAMVER),
    DIGITS(HDATAU),
    DIGITS(RECHDR),
    DIGITS(maxRecordSize),
    DIGITS(recordAttributes),
    DIGITS(HFSYS),
    NUMBER(droppedNumber),
    NUMBER(fileRevision),
    FLAG(RRA),
    FLAG(KRA),
    NUMBER(lastLogicalRecord),
    NUMBER(lastPhysicalRecord),
    NUMBER(lastFrame),
    FLAG(ToQN),
    FLAG(ToHost),
    TEXT(hostName),
    TEXT(linkName),
    TEXT(text),
    NUMBER(checkpoint),
};
constexpr FieldLayout InDeleteReply[] = {DIGITS(status), TEXT(text)};

// Outbound messages: fields after the number.
constexpr FieldLayout OutGetAssignReply[] = {DIGITS(status), HSIS_BLOCK};
constexpr FieldLayout OutPromptAnswer[] = {DIGITS(status), TEXT(text)};
constexpr FieldLayout OutPutAssignReply[] = {
    DIGITS(status),   DIGITS(fileSize), DIGITS(sizeUnit), DIGITS(maxRecordSize), DIGITS(FRAME),
    DIGITS(FRAMEHDR), DIGITS(FRAMVER),  DIGITS(HDATAU),   DIGITS(RECHDR),        DIGITS(recordAttributes),
    DIGITS(HTYPE),    DIGITS(HFSYS),    HSIS_BLOCK,
};
constexpr FieldLayout OutVramAssignReply[] = {
    DIGITS(status), DIGITS(FRAME), DIGITS(FRAMEHDR), DIGITS(FRAMVER), DIGITS(HDATAU),
    DIGITS(RECHDR), DIGITS(HTYPE), DIGITS(HFSYS),    HSIS_BLOCK,
};
constexpr FieldLayout OutText[] = {TEXT(text)};
constexpr FieldLayout OutSignOff[] = {FLAG(abortFlag)};
constexpr FieldLayout OutSignOn[] = {
    NUMBER(ICSN),         NUMBER(HostVer),      TEXT(account),   TEXT(password),   FLAG(optionFlags[0]),
    FLAG(optionFlags[1]), FLAG(optionFlags[2]), NUMBER(PaceCnt), TEXT(thisHostId),
};
constexpr FieldLayout OutCommand[] = {TEXT(text)};
// The identity fields are listed one by one because this message omits FDPW and GDPW. Below level
// 220 it ends after checkpoint; levels 220 and 221 go on through VTF, and from 222 retention is
// added.
constexpr FieldLayout OutVramOpen[] = {
    NUMBER(openId),      TEXT(hsis.fileName), TEXT(hsis.FRPW),      TEXT(hsis.FWPW),      TEXT(hsis.group),
    TEXT(hsis.GRPW),     TEXT(hsis.GWPW),     NUMBER(fileRevision), NUMBER(recordNumber), MODE_AND_METHOD,
    NUMBER(fileVersion), NUMBER(checkpoint),  FROM_LEVEL(220),      FLAG(create),         TEXT(modelFileName),
    DIGITS(fileSize),    TEXT(hsis.fileSet),  TEXT(hsis.volumeSet), DIGITS(FRAME),        DIGITS(FRAMEHDR),
    DIGITS(FRAMVER),     DIGITS(HDATAU),      DIGITS(RECHDR),       DIGITS(HTYPE),        DIGITS(HFSYS),
    NUMBER(ATF),         NUMBER(cache),       NUMBER(EDCFl),        NUMBER(limit),        NUMBER(VTF),
    FROM_LEVEL(222),     DIGITS(retention),
};
constexpr FieldLayout OutAbortOpen[] = {NUMBER(openId)};
constexpr FieldLayout OutDeleteFile[] = {TEXT(hsis.fileName), TEXT(hsis.FDPW),     TEXT(hsis.group),
                                         TEXT(hsis.GDPW),     NUMBER(fileVersion), FLAG(waitFlag)};

#undef HG_MEMBER_SIZE
#undef NUMBER
#undef FLAG
#undef DIGITS
#undef TEXT
#undef HSIS_BLOCK
#undef MODE_AND_METHOD
#undef FROM_LEVEL

// The fields of an inbound message number; none when the inbound table does not list it.
std::optional<std::span<const FieldLayout>> inboundFields(int32_t number)
{
    switch (number) {
    case MsgGetAssign:
        return InGetAssign;
    case MsgGetFile:
        return InGetFile;
    case MsgKill:
        return InKill;
    case MsgPace:
    case MsgContinue:
        // An empty span means a known message without further fields. It differs from nullopt,
        // which makes the decoder reject the number.
        return std::span<const FieldLayout>();
    case MsgPrompt:
        return InPrompt;
    case MsgPutAssign:
        return InPutAssign;
    case MsgPutFile:
        return InPutFile;
    case MsgWriteRecord:
        return InWriteRecord;
    case MsgDeassign:
        return InDeassign;
    case MsgVramAssign:
        return InVramAssign;
    case MsgSignOn:
        return InSignOnReply;
    case MsgCommand:
        return InCommandReply;
    case MsgVramOpen:
        return InOpenReply;
    case MsgDeleteFile:
        return InDeleteReply;
    default:
        return std::nullopt;
    }
}

// Unlike the inbound lookup, an unlisted number is no error here: it gets an empty list and is
// sent without fields.
std::span<const FieldLayout> outboundFields(uint16_t number)
{
    switch (number) {
    case MsgGetAssign:
        return OutGetAssignReply;
    case MsgPrompt:
        return OutPromptAnswer;
    case MsgPutAssign:
        return OutPutAssignReply;
    case MsgVramAssign:
        return OutVramAssignReply;
    case MsgText:
        return OutText;
    case MsgSignOff:
        return OutSignOff;
    case MsgSignOn:
        return OutSignOn;
    case MsgCommand:
        return OutCommand;
    case MsgVramOpen:
        return OutVramOpen;
    case MsgAbortOpen:
        return OutAbortOpen;
    case MsgDeleteFile:
        return OutDeleteFile;
    default:
        return {}; // PACE reply, ABORT, continue: the number alone
    }
}

char* memberText(CLMSG& message, uint16_t offset)
{
    return reinterpret_cast<char*>(&message) + offset;
}
const char* memberText(const CLMSG& message, uint16_t offset)
{
    return reinterpret_cast<const char*>(&message) + offset;
}
// Returns a reference so that the decoder can assign through it; the const overload below copies
// the value out instead.
int32_t& memberNumber(CLMSG& message, uint16_t offset)
{
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&message) + offset);
}
int32_t memberNumber(const CLMSG& message, uint16_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(&message) + offset, sizeof value);
    return value;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A Number field: an optional '-', then digits; empty (or '-' alone) is 0; a value too large wraps modulo 2^32.
std::optional<int32_t> numberOf(std::string_view field)
{
    const bool negative = !field.empty() && field.front() == '-';
    if (negative)
        field.remove_prefix(1);
    // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1. For "-5" the
    // magnitude 5 is subtracted from 0 and converts back to -5. A '-' after the first position
    // fails the digit test.
    uint32_t magnitude = 0;
    for (char c : field) {
        if (!isDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10u + uint32_t(c - '0');
    }
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

//! Takes the NUL-terminated fields of the received bytes one by one.
class FieldReader
{
public:
    // Only a view of the bytes is held, and the fields returned by next() point into them, so the
    // buffer must outlive both.
    explicit FieldReader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    //! The next field; none when the bytes end before its NUL.
    std::optional<std::string_view> next()
    {
        const char* data = reinterpret_cast<const char*>(m_bytes.data());
        // The search covers only the bytes not yet taken. Two NULs in a row give an empty field,
        // which is distinct from no field at all.
        const void* nul = std::memchr(data + m_position, '\0', m_bytes.size() - m_position);
        if (nul == nullptr)
            return std::nullopt;
        const size_t end = size_t(static_cast<const char*>(nul) - data);
        const std::string_view field(data + m_position, end - m_position);
        // Stepping past the NUL lets atEnd() tell an exactly consumed message from one with bytes
        // left over.
        m_position = end + 1;
        return field;
    }
    bool atEnd() const { return m_position == m_bytes.size(); }

private:
    std::span<const std::byte> m_bytes;
    size_t m_position = 0;
};

// Reads one field into its member; false on a format error.
bool readField(CLMSG& message, const FieldLayout& spec, std::string_view field)
{
    switch (spec.kind) {
    case FieldKind::Number: {
        const auto value = numberOf(field);
        if (!value)
            return false;
        memberNumber(message, spec.offset) = *value;
        return true;
    }
    case FieldKind::Flag:
        // An empty field or any single character other than '1' is stored as '0'; only a longer
        // field is an error.
        if (field.size() > 1)
            return false;
        *memberText(message, spec.offset) = field == "1" ? '1' : '0';
        return true;
    case FieldKind::Digits:
    case FieldKind::Text: {
        // One byte of the member is kept for the NUL, so a 9-byte member accepts at most 8
        // characters. The check precedes the copy, so a field that is too long leaves the member
        // untouched.
        if (field.size() > size_t(spec.width) - 1)
            return false;
        // An empty field passes this test, so a Digits member may end up as an empty string.
        if (spec.kind == FieldKind::Digits && !std::all_of(field.begin(), field.end(), isDigit))
            return false;
        char* member = memberText(message, spec.offset);
        std::memcpy(member, field.data(), field.size());
        member[field.size()] = '\0';
        // The message text is recognised by its offset, so any table that lists it also sets
        // textLength, without a kind of its own.
        if (spec.offset == offsetof(CLMSG, text))
            message.textLength = int32_t(field.size());
        return true;
    }
    // The decoder expands Hsis before calling, and no inbound table holds the other two kinds, so
    // arriving here counts as a format error.
    case FieldKind::Hsis:
    case FieldKind::ModeAndMethod:
    case FieldKind::FromLevel:
        break;
    }
    return false;
}

//! Writes the NUL-terminated fields of an outbound message into a buffer.
class FieldWriter
{
public:
    explicit FieldWriter(std::span<std::byte> buffer) : m_buffer(buffer) {}

    // Failure is sticky: once a field does not fit, later ones are refused even if they are short
    // enough, so the output never has a gap. Callers can therefore ignore each result and check
    // result() once at the end.
    bool write(std::string_view field)
    {
        // m_used never exceeds the buffer size, so the subtraction cannot wrap. The added 1 is for
        // the NUL, and a field that fills the buffer exactly is accepted.
        if (m_failed || field.size() + 1 > m_buffer.size() - m_used) {
            m_failed = true;
            return false;
        }
        std::memcpy(m_buffer.data() + m_used, field.data(), field.size());
        m_used += field.size();
        m_buffer[m_used++] = std::byte{0};
        return true;
    }
    bool writeNumber(int32_t value)
    {
        // The longest value, "-2147483648", takes 11 characters, so the conversion always fits.
        char digits[16] = {};
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        return write(std::string_view(digits, size_t(result.ptr - digits)));
    }
    // The count includes the NUL after each field.
    int32_t result() const { return m_failed ? -1 : int32_t(m_used); }

private:
    std::span<std::byte> m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
};

// Reads at most width - 1 characters, so a member without a NUL is cut rather than read past. The
// test for 0 keeps the unsigned subtraction from wrapping.
std::string_view boundedText(const char* member, size_t width)
{
    return std::string_view(member, ::strnlen(member, width > 0 ? width - 1 : 0));
}

void writeField(FieldWriter& writer, const CLMSG& message, const FieldLayout& spec)
{
    switch (spec.kind) {
    case FieldKind::Number:
        writer.writeNumber(memberNumber(message, spec.offset));
        break;
    case FieldKind::Flag:
        // Any stored character other than '1' is sent as "0", so a flag that was never set still
        // produces a valid field.
        writer.write(*memberText(message, spec.offset) == '1' ? "1" : "0");
        break;
    case FieldKind::Digits:
    case FieldKind::Text:
        writer.write(boundedText(memberText(message, spec.offset), spec.width));
        break;
    case FieldKind::Hsis:
        // The recursion goes one level deep, because the block's list holds only Text entries.
        for (const FieldLayout& field : HsisFields)
            writeField(writer, message, field);
        break;
    case FieldKind::ModeAndMethod: {
        // Two fields cut from one area; lengths beyond the area are cut at its end.
        const std::string_view area(message.modeAndMethod, sizeof message.modeAndMethod);
        // Negative lengths count as 0. With ModeLn 4 and MethodLn 3, the first field is characters
        // 0 to 3 and the second is 4 to 6. Both fields are written even when empty, so the
        // receiver's field positions don't shift.
        const size_t modeLength = std::min(size_t(std::max(message.ModeLn, 0)), area.size());
        const std::string_view rest = area.substr(modeLength);
        const size_t methodLength = std::min(size_t(std::max(message.MethodLn, 0)), rest.size());
        writer.write(area.substr(0, modeLength));
        writer.write(rest.substr(0, methodLength));
        break;
    }
    case FieldKind::FromLevel:
        break;
    }
}

} // namespace

// Returns 0 or the error status that is also left in MCSTAT. Members are stored as they are read,
// so after a failure the fields before the bad one have already been replaced.
int32_t decodeCommandLinkMessage(CLMSG& message, std::span<const std::byte> bytes, int32_t& sessionLevel)
{
    // Only the status and the text are reset; members that the message's table does not list keep
    // their earlier values.
    message.MCSTAT = 0;
    message.fieldCount = 0;
    message.textLength = 0;
    message.text[0] = '\0';

    FieldReader reader(bytes);
    // Sets the status and yields it in one expression, so the early exits can return it directly.
    const auto fail = [&] { return message.MCSTAT = MessageFormatError; };

    // fieldCount is the 1-based position of the field being read, with the message number as field
    // 1, so after a failure it names the field at fault. In a prompt, for example, suppress is
    // field 2 and text is field 3.
    message.fieldCount = 1;
    const auto numberField = reader.next();
    const auto number = numberField ? numberOf(*numberField) : std::nullopt;
    if (!number)
        return fail();
    message.number = static_cast<uint16_t>(*number);
    // The number as sent: one that only its low 16 bits make a known number is not that message.
    const auto fields = inboundFields(*number);
    if (!fields)
        return fail();

    // After the first failure the remaining calls do nothing, not even count, which keeps
    // fieldCount on the bad field while the loops simply run out.
    const auto readOne = [&](const FieldLayout& spec) {
        if (message.MCSTAT != 0)
            return;
        ++message.fieldCount;
        const auto field = reader.next();
        if (!field || !readField(message, spec, *field))
            fail();
    };
    for (const FieldLayout& spec : *fields) {
        // Expanding the block here, rather than in readField, counts each of its ten fields
        // separately.
        if (spec.kind == FieldKind::Hsis) {
            for (const FieldLayout& hsisField : HsisFields)
                readOne(hsisField);
        } else {
            readOne(spec);
        }
    }
    // Bytes beyond the last listed field are an error too. The special count marks this case,
    // since no listed field is at fault.
    if (message.MCSTAT == 0 && !reader.atEnd()) {
        message.fieldCount = TrailingBytesField;
        return fail();
    }
    // The session level is taken over only from a sign-on reply that decoded completely; a damaged
    // one leaves the caller's value as it was.
    if (message.MCSTAT == 0 && message.number == MsgSignOn)
        sessionLevel = message.ICSN;
    return message.MCSTAT;
}

// Returns the number of bytes written, or -1 when the buffer is too small, in which case it may
// already hold the leading fields.
int32_t encodeCommandLinkMessage(const CLMSG& message, std::span<std::byte> buffer, int32_t sessionLevel)
{
    FieldWriter writer(buffer);
    writer.writeNumber(message.number);
    for (const FieldLayout& spec : outboundFields(message.number)) {
        // The break drops everything after the marker, not just one group, so the markers in a
        // table have to stand in ascending level order.
        if (spec.kind == FieldKind::FromLevel && sessionLevel < spec.width)
            break;
        writeField(writer, message, spec);
    }
    return writer.result();
}

// The width includes the terminating NUL. With width 6, 42 becomes "00042" and -42 becomes
// "-0042", and both return 5. Leading digits that don't fit are dropped: 123456 becomes "23456".
int32_t formatFixedWidth(int32_t value, std::span<char> buffer, int width)
{
    if (width < 2 || buffer.size() < size_t(width))
        return -1;
    const size_t length = size_t(width) - 1;
    // Widened to 64 bits because the negation of the smallest 32-bit value does not fit in 32
    // bits.
    int64_t magnitude = value;
    size_t first = 0;
    if (value < 0) {
        buffer[0] = '-';
        magnitude = -magnitude;
        first = 1;
    }
    // Digits are filled from the right, and once the magnitude reaches 0 the same step supplies
    // the leading zeros. The loop stops short of the sign's place.
    for (size_t position = length; position > first; --position) {
        buffer[position - 1] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    buffer[length] = '\0';
    return int32_t(length);
}

} // namespace qn
