/*
 * Turns the BACKUP qualifiers into one phrase that is both stored in the model and shown in the
 * answer. Every check comes before the value is set, so a refused request leaves the stored one
 * alone. No file extents are copied here.
 */
#include "sim/engine/WriteBack.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"

#include <charconv>

namespace qnsim::handlers {

namespace {

constexpr unsigned s_mostDrives = 999; // the three digits the console's field takes

//! "5 drives", "100% of the drives", or empty when the value is not a drive count.
std::string drivesText(std::string_view value)
{
    value = text::trim(value);
    const bool percent = !value.empty() && (value.back() == 'P' || value.back() == 'p');
    const std::string_view digits = percent ? value.substr(0, value.size() - 1) : value;
    unsigned count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // The whole text must be digits, so "5x", "-5" and a lone "P" fail, as does a number too large
    // for the type. "50P" gives "50% of the drives" and "1" gives "1 drive", while "0", "101P" and
    // "1000" are refused.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || count == 0 ||
        count > (percent ? 100 : s_mostDrives))
        return {};
    if (percent)
        return std::to_string(count) + "% of the drives";
    return std::to_string(count) + (count == 1 ? " drive" : " drives");
}

} // namespace

CommandReply writeBack(CommandContext& context)
{
    const Qualifiers& q = context.qualifiers;
    if (q.isSet("ALL") && !context.model.releaseAtLeast(5, 4))
        return errorReply(MessageId::QualifierInvalid, "/ALL");
    std::string drives = "every drive";
    if (const std::optional<std::string> given = q.value("DRIVES")) {
        drives = drivesText(*given);
        // Empty text is drivesText's only sign of refusal; the message quotes the value as given,
        // before trimming.
        if (drives.empty())
            return errorReply(MessageId::ValueInvalid, "/DRIVES=" + *given);
    }
    const std::string what = drives + (q.isSet("ALL") ? ", with the software-disabled extents" : "");
    context.model.setValue("operations", "WRITE_BACK", what);
    return linesReply({"%QN-S-XWOK, write-back request queued on " + what});
}

} // namespace qnsim::handlers
