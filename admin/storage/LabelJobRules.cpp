/*
 * Holds the checks around a label print job: labelTextRefusal and readCount judge the input before
 * printing, and abortText turns the status bytes of the answer into a message. The functions share
 * no state.
 */
#include "admin/storage/LabelJobRules.h"

#include <charconv>
#include <optional>

namespace arkadmin::labels {

namespace {

bool printableAscii(char ch)
{
    return static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) <= 0x7E;
}

// "tb-01" counts as a query, a lone "T" does not.
bool isStatusQuery(std::string_view text)
{
    return text.size() >= 2 && (text[0] == 'T' || text[0] == 't') && (text[1] == 'B' || text[1] == 'b');
}

//! The whole text as a decimal integer with an optional sign.
std::optional<int> integerOf(std::string_view text)
{
    // std::from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing has to reach the end: "12x" stops at the x and gives no value, as does a number too
    // large for int.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string labelTextRefusal(std::string_view text)
{
    if (text.empty())
        return kNoText;
    if (isStatusQuery(text))
        return kStatusQuery;
    for (char ch : text)
        if (!printableAscii(ch))
            return kNotPrintable;
    return {};
}

CountReading readCount(std::string_view text)
{
    const std::optional<int> value = integerOf(text);
    if (text.empty() || text == "0" || (value && *value < 0))
        return {true, 0, 0};
    // "abc" prints one label without progress; "3" gives 3 labels and a maximum of 30.
    if (!value)
        return {false, 1, 0};
    return {false, *value, 10 * *value};
}

std::string abortText(PrnLabelStatus status)
{
    // The tape state wins: tape 2 with printer 8 reports the tape. Tape 3 matches no case and
    // falls through to the printer state.
    switch (status.tape) {
    case 1:
        return "Aborting: No label tape in the printer.";
    case 2:
        return "Aborting: Printer ran out of label tape.";
    case 4:
        return "Aborting: Label tape jam in the printer.";
    default:
        break;
    }
    switch (status.printer) {
    case 1:
        return "Aborting: Label printer not ready.";
    case 2:
        return "Aborting: Canceled by operator.";
    case 4:
        return "Aborting: Insufficient HG Server memory.";
    case 8:
        return "Aborting: General label printer error.";
    default:
        return {};
    }
}

} // namespace arkadmin::labels
