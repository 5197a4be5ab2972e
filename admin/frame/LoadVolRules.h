// The rules of the load-blank-volumes window that need no window: the operator-message ids it knows, how a
// pushed operator message gives its reply id, message id and volume id, the migration command, the texts of the
// loading errors and of the label printer's completion, and the names the command may carry.
//
// Threading: any thread; plain functions.
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace arkadmin::loadvol {

//! The operator-message ids, by index.
inline constexpr std::array<std::string_view, 26> kMessageIds = {
    "XROLDP",     "XROLDB",   "XROERR", "XRLEMPTY",  "XRLOPEN", "XRLFULL",  "XROULR",    "XROPER",       "XROPLOAD",
    "XROPUNLOAD", "XROPMOVE", "XROULM", "XROULB",    "XROLDS",  "XROULS",   "XRLRELOAD", "XRLDUPBARCOD", "XRLINVBARCOD",
    "XROPULL",    "XROFFLIN", "XBBUSY", "XBLDFAULT", "XBLDERR", "XBDROPEN", "XBFULL",    "XENOPRV",
};
inline constexpr int kPrelabeledWanted = 0; //!< "XROLDP"
inline constexpr int kBlankWanted = 1;      //!< "XROLDB"

//! The steps of the window.
enum Step : int
{
    Loading = 500,
    NotBlankQuestion = 501,
    Retry = 502,
    Complete = 503,
};

//! What the window waits for.
enum class Expect : uint8_t
{
    LabelPrint = 'e',
    LoadMessages = 'f',
    LabelReprint = 'g',
    SignOn = 'h',
    SetUser = 'i',
    SetUserConsole = 'j',
    LastMessage = 107, //!< the next operator message is answered with "E"
    EndMessage = 198,  //!< "BLANK VOLUME LOADS ENDED"
    Nothing = 199,
};

//! What an operator message says (its text trimmed).
struct LoadMessage
{
    //! The reply id: the first four characters when the text begins with no letter and they are four digits.
    std::optional<std::string> replyId;
    //! False when the first character is a letter: the last reply id stands.
    bool givesReplyId = false;
    //! The message id's index in kMessageIds; std::nullopt for none or one the table does not hold.
    std::optional<int> index;
    std::string id; //!< the message id as found ("" for none)
};

LoadMessage readLoadMessage(std::string_view trimmedText);

//! The volume id of a blank-cartridge prompt: the text after " AS " up to its last double quote, without double
//! quotes. std::nullopt when it holds nothing a label can carry: empty, longer than a label's 40 characters, or
//! with a control character.
std::optional<std::string> volumeIdOf(std::string_view text);

//! A library or media name the migration command may carry: letters, digits, "$", "-", "." and "_" only.
bool usableName(std::string_view name);

//! "MIGRATE /BLANKS=<count + 1> <library>", with " /MEDIA=<media>" unless the media is "Default".
std::string migrateCommand(int count, std::string_view library, std::string_view media);
//! "CONSOLE /REPLY=<id> <answer>".
std::string replyCommand(std::string_view replyId, char answer);

//! " 1 volume" or " <n> volumes".
std::string volumeCountText(int count);

//! How a loading error is shown.
struct ErrorRow
{
    std::string top;
    std::string cartId; //!< "Error", or "Warning"
    std::string bottom;
    int step = 0;       //!< 0: the step stays (OK stays disabled)
    bool cancel = true; //!< Cancel is enabled
};

//! The row of the error table for a message index (any index that is no error of its own: the "any other" row,
//! naming the id).
ErrorRow errorRow(int index, std::string_view id);

//! The red text a label completion gives; empty when the label was printed.
std::string labelErrorText(PrnLabelStatus status);

} // namespace arkadmin::loadvol
