/*
 * Writes command-link messages as NUL-ended fields and reads them back, with the reading side
 * driven by constexpr tables of field rules. decodeClientMessage splits a block, finds the row for
 * its message number in ClientMessages and hands each field to checkField; the first problem ends
 * the decoding and goes out through formatError. The writing side consults no table: encodeMessage
 * joins the strings it is given, and statusField, numberField and digitsField put values into the
 * forms that the fields need. The tables are constant and nothing else is shared, so calls may
 * come in any order.
 */
#include "sim/qnsim/WireCodec.h"

#include <algorithm>
#include <array>
#include <span>

namespace qnsim {

namespace {

enum class FieldKind
{
    Number,         //!< optional '-', then digits without leading zeros
    Flag,           //!< exactly '0' or '1'
    Digits,         //!< exactly width-1 decimal digits (the client writes these fixed-width)
    SignedDigits,   //!< as Digits, or '-' and width-2 digits
    OptionalDigits, //!< as Digits, or empty (fields a client leaves unset in a refusal)
    Text,           //!< at most width-1 characters
    Name,           //!< at most width-1 characters and no trailing blank (the client strips its blank padding)
};

// One field's form and its name for error texts. The width counts one place more than the
// characters allowed, so Digits with 11 means ten digits. Number and Flag fields are checked
// without looking at the width.
struct FieldRule
{
    FieldKind kind;
    int width; // as in Digits(n)/Text(n): room for n-1 characters
    const char* name;
};

// Ties a message number to its expected fields, the number itself not among them. The span only
// refers to its rules, so they must live in static storage, as the constexpr tables here do. An
// empty span means the message is its number alone, such as "2013" and one NUL.
struct MessageLayout
{
    uint16_t number;
    std::span<const FieldRule> fields;
};

constexpr FieldRule PromptAnswerFields[] = {{FieldKind::Digits, 11, "status"}, {FieldKind::Text, 401, "answer"}};
constexpr FieldRule SignOffFields[] = {{FieldKind::Flag, 2, "abort"}};
constexpr FieldRule SignOnFields[] = {
    {FieldKind::Number, 0, "ICSN"},    {FieldKind::Number, 0, "HostVer"}, {FieldKind::Name, 13, "account"},
    {FieldKind::Name, 33, "password"}, {FieldKind::Flag, 2, "option 1"},  {FieldKind::Flag, 2, "option 2"},
    {FieldKind::Flag, 2, "option 3"},  {FieldKind::Number, 0, "PaceCnt"}, {FieldKind::Text, 65, "host id"},
};
constexpr FieldRule CommandFields[] = {{FieldKind::Text, 401, "command"}};
constexpr FieldRule DeleteFields[] = {
    {FieldKind::Name, 57, "file name"}, {FieldKind::Name, 9, "FDPW"},      {FieldKind::Name, 9, "group"},
    {FieldKind::Name, 9, "GDPW"},       {FieldKind::Number, 0, "version"}, {FieldKind::Flag, 2, "wait"},
};

// The file identity block of the assign messages, which the client sends back as it received it.
constexpr FieldRule HsisFields[] = {
    {FieldKind::Text, 57, "HSIS file name"},
    {FieldKind::Text, 9, "FRPW"},
    {FieldKind::Text, 9, "FWPW"},
    {FieldKind::Text, 9, "FDPW"},
    {FieldKind::Text, 9, "HSIS group"},
    {FieldKind::Text, 9, "GRPW"},
    {FieldKind::Text, 9, "GWPW"},
    {FieldKind::Text, 9, "GDPW"},
    {FieldKind::Text, 9, "HSIS file set"},
    {FieldKind::Text, 9, "HSIS volume set"},
};

// Appends one rule table to another at compile time, so the ten file identity fields are written
// once and shared by three replies. Both lengths are deduced from the arguments, so a field added
// to either table changes the joined size by itself.
template <size_t First, size_t Second>
constexpr std::array<FieldRule, First + Second> joined(const FieldRule (&first)[First],
                                                       const FieldRule (&second)[Second])
{
    std::array<FieldRule, First + Second> result{};
    for (size_t i = 0; i < First; ++i)
        result[i] = first[i];
    for (size_t i = 0; i < Second; ++i)
        result[First + i] = second[i];
    return result;
}

constexpr FieldRule GetAssignReplyHead[] = {{FieldKind::Digits, 11, "status"}};
constexpr FieldRule PutAssignReplyHead[] = {
    {FieldKind::Digits, 11, "status"},
    {FieldKind::SignedDigits, 11, "file size"},
    {FieldKind::OptionalDigits, 11, "size unit"},
    {FieldKind::OptionalDigits, 11, "maximum record size"},
    {FieldKind::OptionalDigits, 6, "FRAME"},
    {FieldKind::OptionalDigits, 4, "FRAMEHDR"},
    {FieldKind::OptionalDigits, 4, "FRAMVER"},
    {FieldKind::OptionalDigits, 4, "HDATAU"},
    {FieldKind::OptionalDigits, 4, "RECHDR"},
    {FieldKind::OptionalDigits, 4, "record attributes"},
    {FieldKind::OptionalDigits, 4, "HTYPE"},
    {FieldKind::OptionalDigits, 4, "HFSYS"},
};
constexpr FieldRule VramAssignReplyHead[] = {
    {FieldKind::Digits, 11, "status"}, {FieldKind::Digits, 6, "FRAME"},  {FieldKind::Digits, 4, "FRAMEHDR"},
    {FieldKind::Digits, 4, "FRAMVER"}, {FieldKind::Digits, 4, "HDATAU"}, {FieldKind::Digits, 4, "RECHDR"},
    {FieldKind::Digits, 4, "HTYPE"},   {FieldKind::Digits, 4, "HFSYS"},
};
// The joined tables hold 1 + 10, 12 + 10 and 8 + 10 rules. They are named constants because
// ClientMessages keeps spans into them; a temporary would leave those spans dangling.
constexpr auto GetAssignReplyFields = joined(GetAssignReplyHead, HsisFields);
constexpr auto PutAssignReplyFields = joined(PutAssignReplyHead, HsisFields);
constexpr auto VramAssignReplyFields = joined(VramAssignReplyHead, HsisFields);
// MIZKOP: the fields of every level, then those from level 220, then the retention interval from level 222.
constexpr FieldRule OpenVramFields[] = {
    {FieldKind::Number, 0, "OpenId"},
    {FieldKind::Name, 57, "file name"},
    {FieldKind::Name, 9, "FRPW"},
    {FieldKind::Name, 9, "FWPW"},
    {FieldKind::Name, 9, "group"},
    {FieldKind::Name, 9, "GRPW"},
    {FieldKind::Name, 9, "GWPW"},
    {FieldKind::Number, 0, "revision"},
    {FieldKind::Number, 0, "Recnum"},
    {FieldKind::Text, 7, "mode"},
    {FieldKind::Text, 25, "method"},
    {FieldKind::Number, 0, "file version"},
    {FieldKind::Number, 0, "checkpoint"},
    {FieldKind::Flag, 2, "Create"},
    {FieldKind::Name, 57, "model file name"},
    {FieldKind::SignedDigits, 11, "file size"},
    {FieldKind::Name, 9, "file set"},
    {FieldKind::Name, 9, "volume set"},
    {FieldKind::Digits, 6, "FRAME"},
    {FieldKind::Digits, 4, "FRAMEHDR"},
    {FieldKind::Digits, 4, "FRAMVER"},
    {FieldKind::Digits, 4, "HDATAU"},
    {FieldKind::Digits, 4, "RECHDR"},
    {FieldKind::Digits, 4, "HTYPE"},
    {FieldKind::Digits, 4, "HFSYS"},
    {FieldKind::Number, 0, "ATF"},
    {FieldKind::Number, 0, "Cache"},
    {FieldKind::Number, 0, "EDCFl"},
    {FieldKind::Number, 0, "Limit"},
    {FieldKind::Number, 0, "VTF"},
    {FieldKind::SignedDigits, 11, "retention interval"},
};
// These two counts are prefixes of OpenVramFields: 13 ends at "checkpoint" and 30 at "VTF",
// leaving "retention interval" as the 31st. A field inserted into the table must move the counts
// behind it, or a lower level is checked against the wrong set.
constexpr size_t OpenVramBaseFields = 13;
constexpr size_t OpenVramLevel220Fields = 30;
constexpr FieldRule AbortOpenFields[] = {{FieldKind::Number, 0, "OpenId"}};

// The client messages this simulator serves.
constexpr MessageLayout ClientMessages[] = {
    {msg::GetAssign, GetAssignReplyFields},
    {msg::Pace, {}},
    {msg::PutAssign, PutAssignReplyFields},
    {msg::VramAssign, VramAssignReplyFields},
    {msg::OpenVram, OpenVramFields},
    {msg::AbortOpen, AbortOpenFields},
    {msg::PromptRead, PromptAnswerFields},
    {msg::Abort, {}},
    {msg::SignOff, SignOffFields},
    {msg::SignOn, SignOnFields},
    {msg::CommandText, CommandFields},
    {msg::DeleteFile, DeleteFields},
    {msg::Continue, {}},
};

// True for empty text as well, so callers that need at least one digit test the length themselves.
// The plain range comparison depends on no locale and takes negative char values without trouble.
bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty when the field has the form of its kind, else what is wrong with it.
std::string checkField(const FieldRule& rule, std::string_view value)
{
    switch (rule.kind) {
    case FieldKind::Number: {
        // One leading '-' is set aside and the rest judged alone, so "-" fails as empty, "-5" and
        // "-0" pass, and "-05" fails for its leading zero.
        const std::string_view digits = value.starts_with('-') ? value.substr(1) : value;
        if (digits.empty() || !allDigits(digits))
            return "not a number";
        if (digits.size() > 1 && digits.front() == '0')
            return "number with leading zeros";
        // The limit is on length, not value: 9999999999 passes although it exceeds 32 bits, so
        // whoever converts the field needs a wider type or a check of its own.
        if (digits.size() > 10)
            return "number out of range";
        return {};
    }
    case FieldKind::Flag:
        return value == "0" || value == "1" ? std::string() : "flag is neither '0' nor '1'";
    case FieldKind::OptionalDigits:
        if (value.empty())
            return {};
        // A value that is present gets no leniency: it must fill the whole width like a Digits
        // field.
        [[fallthrough]];
    case FieldKind::Digits:
        if (value.size() != size_t(rule.width - 1) || !allDigits(value))
            return "not " + std::to_string(rule.width - 1) + " decimal digits";
        return {};
    case FieldKind::SignedDigits: {
        const std::string_view digits = value.starts_with('-') ? value.substr(1) : value;
        // The length is taken from the value with its sign, so the '-' uses up one digit place. At
        // width 11 both "0000000042" and "-000000042" fit, being ten characters each.
        if (value.size() != size_t(rule.width - 1) || digits.empty() || !allDigits(digits))
            return "not " + std::to_string(rule.width - 1) + " characters of signed fixed-width digits";
        return {};
    }
    case FieldKind::Name:
        if (value.ends_with(' '))
            return "trailing blank";
        // A Name has the length limit of Text too. An empty name passes both tests, so a field the
        // client leaves blank is accepted.
        [[fallthrough]];
    case FieldKind::Text:
        if (value.size() > size_t(rule.width - 1))
            return "longer than " + std::to_string(rule.width - 1) + " characters";
        return {};
    }
    return "unknown field kind";
}

// Puts the field position both in the error's first member and in its text, counting the message
// number as field 1. A bad abort flag gives "message 2032, field 2: abort: flag is neither '0' nor
// '1'".
platform::Error formatError(uint16_t number, int field, std::string_view what)
{
    std::string text = "message " + std::to_string(number) + ", field " + std::to_string(field) + ": ";
    text += what;
    return platform::Error{field, text};
}

} // namespace

// Fields are copied unchecked, so none may contain a NUL: the reader would take it as the end of a
// field and count one too many. For 2032 with "1" the result is seven bytes, four digits, a NUL,
// '1' and a NUL.
std::string encodeMessage(uint16_t number, std::initializer_list<std::string_view> fields)
{
    std::string bytes = std::to_string(number);
    bytes.push_back('\0');
    for (std::string_view field : fields) {
        bytes.append(field);
        bytes.push_back('\0');
    }
    return bytes;
}

std::string statusField(uint16_t status)
{
    const std::string digits = std::to_string(status == 0 ? SuccessStatus : status);
    // A uint16_t has at most five digits, so the padding count cannot go below zero. Status 0
    // becomes "0000013825" and 42 becomes "0000000042".
    return std::string(10 - digits.size(), '0') + digits;
}

std::string numberField(int64_t value)
{
    return std::to_string(value);
}

std::string digitsField(int64_t value, int width)
{
    const size_t count = size_t(width - 1);
    std::string digits = std::to_string(value < 0 ? -value : value);
    // The sign takes one of the width-1 places, so -42 at width 6 becomes "-0042". The width must
    // therefore be at least 2 for a negative value.
    const size_t room = value < 0 ? count - 1 : count;
    // A value too long for the field keeps its low-order digits and the field its width: 1234567
    // at width 6 gives "34567". No error is reported, so callers must know their range.
    if (digits.size() > room)
        digits = digits.substr(digits.size() - room);
    return (value < 0 ? "-" : "") + std::string(room - digits.size(), '0') + digits;
}

platform::Result<WireMessage> decodeClientMessage(std::string_view block, int level)
{
    if (block.empty())
        return platform::Error{1, "empty message"};
    // The splitting loop depends on this test. Without a final NUL, find would return npos, end +
    // 1 would wrap to 0 and the loop would start over for ever. The position is -1 because no
    // single field is at fault.
    if (block.back() != '\0')
        return platform::Error{-1, "bytes after the last field"};

    // The pieces are views into the caller's block and are copied only once they pass their check.
    // Two NULs in a row yield an empty field, so "2010", NUL, NUL is the number and one empty
    // field. The block is not empty, so there is at least one piece.
    std::vector<std::string_view> raw;
    for (size_t start = 0; start < block.size();) {
        const size_t end = block.find('\0', start);
        raw.push_back(block.substr(start, end - start));
        start = end + 1;
    }

    const std::string_view numberText = raw.front();
    // Four digits at most keep the value within 9999, so stoi cannot throw and the cast to
    // uint16_t loses nothing.
    if (numberText.empty() || numberText.size() > 4 || !allDigits(numberText))
        return platform::Error{1, "message number \"" + std::string(numberText) + "\" is not a number"};
    const auto number = uint16_t(std::stoi(std::string(numberText)));
    const auto layout = std::find_if(std::begin(ClientMessages), std::end(ClientMessages),
                                     [&](const MessageLayout& entry) { return entry.number == number; });
    if (layout == std::end(ClientMessages) || numberText.front() == '0')
        return platform::Error{1, "message " + std::string(numberText) + " is not served"};

    std::span<const FieldRule> fields = layout->fields;
    // Only the open request varies with the level: 31 fields from 222, 30 for 220 and 221, 13
    // below that.
    if (number == msg::OpenVram)
        fields = fields.first(level >= 222   ? fields.size()
                              : level >= 220 ? OpenVramLevel220Fields
                                             : OpenVramBaseFields);
    const size_t fieldCount = raw.size() - 1;
    // The count is settled before the fields are read, so the loop below can index both lists
    // together. The reported position is the first missing or surplus field: a sign-off with none
    // gives field 2, one with three gives field 3.
    if (fieldCount != fields.size())
        return formatError(number, int(std::min(fieldCount, fields.size()) + 2),
                           std::to_string(fieldCount) + " fields after the number, expected " +
                               std::to_string(fields.size()));

    WireMessage message{number, {}};
    for (size_t i = 0; i < fieldCount; ++i) {
        const std::string problem = checkField(fields[i], raw[i + 1]);
        if (!problem.empty())
            return formatError(number, int(i + 2), std::string(fields[i].name) + ": " + problem);
        message.fields.emplace_back(raw[i + 1]);
    }
    return message;
}

} // namespace qnsim
