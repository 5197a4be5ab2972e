/*
 * Turns the text of an operator message into a message id, a reply number or a volume id, and
 * builds the commands and wording that answer it. The functions keep no state and work only on
 * their arguments, so they can be called in any order. An index and id as found by readLoadMessage
 * are what errorRow needs to choose its text; the other functions stand alone.
 */
#include "admin/frame/LoadVolRules.h"

#include <algorithm>

namespace arkadmin::loadvol {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

//! The first run that begins with "X" and ends before a blank or ","; empty when there is none.
std::string_view firstId(std::string_view text)
{
    // The "X" may stand anywhere, even inside a word: "0012 XABC, text" gives "XABC". The result
    // is a view into the argument and must not outlive it.
    const size_t start = text.find('X');
    if (start == std::string_view::npos)
        return {};
    const size_t end = text.find_first_of(" ,", start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<int> indexOf(std::string_view id)
{
    // An id missing from the table gives no index, and neither does an empty one, whatever the
    // table holds.
    const auto found = std::find(kMessageIds.begin(), kMessageIds.end(), id);
    if (id.empty() || found == kMessageIds.end())
        return std::nullopt;
    return int(found - kMessageIds.begin());
}

} // namespace

LoadMessage readLoadMessage(std::string_view text)
{
    LoadMessage message;
    if (text.empty())
        return message;
    // "0042 XABC" sets the flag and the id "0042". "42 XABC" sets the flag alone, because its
    // first four characters are not all digits.
    if (!isLetter(text.front())) {
        message.givesReplyId = true;
        // Only a number goes into the reply command we send back unasked.
        const std::string_view first = text.substr(0, 4);
        if (first.size() == 4 && std::all_of(first.begin(), first.end(), isDigit))
            message.replyId = std::string(first);
    }
    // Such a message leaves here without id or index, but keeps any reply id found above.
    if (text.find("(W)") != std::string_view::npos)
        return message;
    std::string_view id;
    constexpr std::string_view kWrapped = "XROERR";
    // With "XROERR, XABC text" the search starts behind the marker and finds "XABC"; searching
    // from the front would stop at the marker itself.
    if (const size_t wrapped = text.find(kWrapped); wrapped != std::string_view::npos) {
        // An error message names the failure after its own id; with nothing after it, it is the error itself.
        id = firstId(text.substr(wrapped + kWrapped.size()));
        if (id.empty())
            id = kWrapped;
    } else {
        id = firstId(text);
    }
    message.id = std::string(id);
    // An unknown id leaves the index empty while the id text stays available.
    message.index = indexOf(id);
    return message;
}

// Takes what follows the first " AS " up to the last quote and drops the quotes: 'XABC AS "VOL001"
// now' gives VOL001.
std::optional<std::string> volumeIdOf(std::string_view text)
{
    constexpr std::string_view kAs = " AS ";
    const size_t as = text.find(kAs);
    if (as == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = text.substr(as + kAs.size());
    const size_t lastQuote = rest.rfind('"');
    if (lastQuote == std::string_view::npos)
        return std::nullopt;
    rest = rest.substr(0, lastQuote);
    std::string id;
    for (const char c : rest) {
        if (c == '"')
            continue;
        // A control character rejects the whole id. The cast matters where char is signed: bytes
        // from 0x80 up would be negative and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
        id.push_back(c);
    }
    // An id that is too long is refused, not cut, since a shortened one would name a different
    // volume.
    if (id.empty() || id.size() > kPrnLabelMaxText)
        return std::nullopt;
    return id;
}

// Blanks and slashes are refused, so an accepted name stays one word in a command and cannot add a
// qualifier.
bool usableName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return isLetter(c) || isDigit(c) || c == '$' || c == '-' || c == '.' || c == '_';
    });
}

// A count of 3 for LIB1 with "Default" gives "MIGRATE /BLANKS=4 LIB1"; other media add the
// qualifier. Names go in unchecked, and the match on "Default" is case-sensitive.
std::string migrateCommand(int count, std::string_view library, std::string_view media)
{
    std::string command = "MIGRATE /BLANKS=" + std::to_string(count + 1) + " " + std::string(library);
    if (media != "Default")
        command += " /MEDIA=" + std::string(media);
    return command;
}

std::string replyCommand(std::string_view replyId, char answer)
{
    return "CONSOLE /REPLY=" + std::string(replyId) + " " + answer;
}

// The leading blank lets the text follow other words directly; 0 takes the plural.
std::string volumeCountText(int count)
{
    return count == 1 ? " 1 volume" : " " + std::to_string(count) + " volumes";
}

// The case numbers are positions in kMessageIds, so reordering that table means renumbering them
// here.
ErrorRow errorRow(int index, std::string_view id)
{
    const auto retry = [](const char* top, const char* bottom) { return ErrorRow{top, "Error", bottom, Retry, true}; };
    const auto stays = [](const char* top, const char* bottom) { return ErrorRow{top, "Error", bottom, 0, true}; };
    switch (index) {
    case 2:
        return retry("Cartridge Not Ready", "Re-insert cartridge into the library exchange station, then click OK to "
                                            "try again or Cancel to stop.");
    case 3:
        return retry("No Cartridge in Exchange Station",
                     "Insert a cartridge into the library exchange station, then click OK to try again or Cancel to "
                     "stop.");
    case 4:
    case 23:
        return retry("Exchange Station Door Open",
                     "Close the library exchange station door, then click OK to continue or Cancel to stop.");
    case 6:
        // Unlike the other rows, this one carries NotBlankQuestion and false.
        return {"Cartridge Is Not Blank", "Error", "Click OK to continue.", NotBlankQuestion, false};
    case 13:
        return {"Waiting for Load From Shelf", "Warning",
                "The system is waiting for an earlier load-from-shelf request to be satisfied. Click Cancel and retry "
                "this operation after that request completes.",
                0, true};
    case 16:
        return retry("Duplicate Cartridge Bar Code", "Click OK to continue or Cancel to stop.");
    case 17:
        return retry("Invalid Cartridge Bar Code", "Click OK to continue or Cancel to stop.");
    case 20:
        return retry("Library Busy", "The library device is busy. Click OK to try again or Cancel to stop.");
    case 21:
        return retry("Library Device Fault",
                     "A library device hardware problem may exist; click OK to try again or Cancel to stop.");
    case 22:
        return retry("Library Device Error",
                     "A library device software problem may exist;click OK to try again or Cancel to stop.");
    case 24:
        return stays("Library Full", "There are no slots currently available for blank volumes; click Cancel.");
    case 25:
        return stays("Insufficient Privileges",
                     "You do not have the privileges required for this operation; click Cancel.");
    // Any index without its own case lands here, and the id is shown so the operator can look it
    // up.
    default:
        return {"Arkelon/QN Code: " + std::string(id), "Error",
                "Please refer to the Arkelon Messages  and Codes manual for additional information. Click Cancel to "
                "stop.",
                0, true};
    }
}

std::string labelErrorText(PrnLabelStatus status)
{
    // The tape state is tested first, so tape 1 with printer 8 reports the missing tape, not the
    // general error.
    switch (status.tape) {
    case 1:
        return "Aborting: no label tape in printer";
    case 2:
        return "Aborting: printer label tape ran out";
    case 4:
        return "Aborting: label tape jammed in printer";
    default:
        break;
    }
    switch (status.printer) {
    case 1:
        return "Aborting: printer not ready";
    case 2:
        return "Aborting: cancelled by operator";
    case 4:
        return "Aborting: insufficient HG server memory";
    case 8:
        return "Aborting: general label printer error";
    // Empty text means that neither state matched a listed error.
    default:
        return {};
    }
}

} // namespace arkadmin::loadvol
