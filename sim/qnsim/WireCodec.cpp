#include "sim/qnsim/WireCodec.h"

#include <algorithm>
#include <array>
#include <span>

namespace qnsim {

namespace {

enum class FieldKind
{
    Number, //!< optional '-', then digits without leading zeros
    Flag,   //!< exactly '0' or '1'
    Digits, //!< exactly width-1 decimal digits (the client writes these fixed-width)
    Text,   //!< at most width-1 characters
    Name,   //!< at most width-1 characters and no trailing blank (the client strips its blank padding)
};

struct FieldRule
{
    FieldKind kind;
    int width; // as in Digits(n)/Text(n): room for n-1 characters
    const char* name;
};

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

// The client messages this simulator serves; the others (file transfers) are not known to it yet.
constexpr MessageLayout ClientMessages[] = {
    {msg::Pace, {}},
    {msg::PromptRead, PromptAnswerFields},
    {msg::Abort, {}},
    {msg::SignOff, SignOffFields},
    {msg::SignOn, SignOnFields},
    {msg::CommandText, CommandFields},
    {msg::DeleteFile, DeleteFields},
    {msg::Continue, {}},
};

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty when the field has the form of its kind, else what is wrong with it.
std::string checkField(const FieldRule& rule, std::string_view value)
{
    switch (rule.kind) {
    case FieldKind::Number: {
        const std::string_view digits = value.starts_with('-') ? value.substr(1) : value;
        if (digits.empty() || !allDigits(digits))
            return "not a number";
        if (digits.size() > 1 && digits.front() == '0')
            return "number with leading zeros";
        if (digits.size() > 10)
            return "number out of range";
        return {};
    }
    case FieldKind::Flag:
        return value == "0" || value == "1" ? std::string() : "flag is neither '0' nor '1'";
    case FieldKind::Digits:
        if (value.size() != size_t(rule.width - 1) || !allDigits(value))
            return "not " + std::to_string(rule.width - 1) + " decimal digits";
        return {};
    case FieldKind::Name:
        if (value.ends_with(' '))
            return "trailing blank";
        [[fallthrough]];
    case FieldKind::Text:
        if (value.size() > size_t(rule.width - 1))
            return "longer than " + std::to_string(rule.width - 1) + " characters";
        return {};
    }
    return "unknown field kind";
}

platform::Error formatError(uint16_t number, int field, std::string_view what)
{
    std::string text = "message " + std::to_string(number) + ", field " + std::to_string(field) + ": ";
    text += what;
    return platform::Error{field, text};
}

} // namespace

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
    return std::string(10 - digits.size(), '0') + digits;
}

std::string numberField(int64_t value)
{
    return std::to_string(value);
}

platform::Result<WireMessage> decodeClientMessage(std::string_view block)
{
    if (block.empty())
        return platform::Error{1, "empty message"};
    if (block.back() != '\0')
        return platform::Error{-1, "bytes after the last field"};

    std::vector<std::string_view> raw;
    for (size_t start = 0; start < block.size();) {
        const size_t end = block.find('\0', start);
        raw.push_back(block.substr(start, end - start));
        start = end + 1;
    }

    const std::string_view numberText = raw.front();
    if (numberText.empty() || numberText.size() > 4 || !allDigits(numberText))
        return platform::Error{1, "message number \"" + std::string(numberText) + "\" is not a number"};
    const auto number = uint16_t(std::stoi(std::string(numberText)));
    const auto layout = std::find_if(std::begin(ClientMessages), std::end(ClientMessages),
                                     [&](const MessageLayout& entry) { return entry.number == number; });
    if (layout == std::end(ClientMessages) || numberText.front() == '0')
        return platform::Error{1, "message " + std::string(numberText) + " is not served"};

    const size_t fieldCount = raw.size() - 1;
    if (fieldCount != layout->fields.size())
        return formatError(number, int(std::min(fieldCount, layout->fields.size()) + 2),
                           std::to_string(fieldCount) + " fields after the number, expected " +
                               std::to_string(layout->fields.size()));

    WireMessage message{number, {}};
    for (size_t i = 0; i < fieldCount; ++i) {
        const std::string problem = checkField(layout->fields[i], raw[i + 1]);
        if (!problem.empty())
            return formatError(number, int(i + 2), std::string(layout->fields[i].name) + ": " + problem);
        message.fields.emplace_back(raw[i + 1]);
    }
    return message;
}

} // namespace qnsim
