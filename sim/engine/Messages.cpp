/*
 * Turns a message id into its code, its command status or its finished output line, all from one
 * constant table. The three public functions go through info(), which searches the table by id and
 * not by position, so rows may stand in any order except the first, which is also the fallback.
 * Nothing here changes at run time, and the codes handed out are views of string literals, so a
 * caller may keep them.
 */
#include "sim/engine/Messages.h"

#include <array>

namespace qnsim {

namespace {

// One row of the table; the severity is the single letter that messageLine() puts between "%QN-"
// and the code.
struct MessageInfo
{
    MessageId id;
    std::string_view code;
    char severity;
    uint16_t status;
    std::string_view text;
};

// A new MessageId needs a row here as well. Nothing checks this at compile time: an id without a
// row takes the code, status and text of the first row.
constexpr std::array s_messages = {
    MessageInfo{MessageId::CommandUndefined, "XCCUNDEF", 'E', 2305, "unrecognized command verb"},
    MessageInfo{MessageId::KeywordInvalid, "XCCIVKEY", 'E', 2306, "unrecognized keyword"},
    MessageInfo{MessageId::QualifierInvalid, "XCCIVQUAL", 'E', 2307, "unrecognized qualifier"},
    MessageInfo{MessageId::Syntax, "XCCSYNTAX", 'E', 2308, "command syntax error"},
    MessageInfo{MessageId::LineTooLong, "XCCTOOLONG", 'E', 2309, "command line exceeds 255 characters"},
    MessageInfo{MessageId::NotFound, "XTNOFIND", 'E', 2401, "no matching object found"},
    MessageInfo{MessageId::AccountBad, "XTAIDBAD", 'E', 2402, "account does not exist"},
    MessageInfo{MessageId::GroupBad, "XTAGBAD", 'E', 2403, "group does not exist"},
    MessageInfo{MessageId::VolumeBad, "XTVIDBAD", 'E', 2404, "volume does not exist"},
    MessageInfo{MessageId::DeviceBad, "XTDIDBAD", 'E', 2405, "device does not exist"},
    MessageInfo{MessageId::FileNameBad, "XTBADFN", 'E', 2406, "file does not exist"},
    MessageInfo{MessageId::AccountDuplicate, "XAMDUP", 'E', 2501, "account already exists"},
    MessageInfo{MessageId::DuplicateName, "DUPNAME", 'E', 2502, "name already exists"},
    MessageInfo{MessageId::SizeLimit, "XRSSIZELIMIT", 'E', 2601, "size exceeds the limit or the FSET is contiguous"},
    MessageInfo{MessageId::SizeAllocated, "XRSSIZEALLOC", 'E', 2602, "size is less than the allocated space"},
    MessageInfo{MessageId::NoPrivilege, "XNOPRIV", 'E', 2701, "Insufficient privilege"},
    MessageInfo{MessageId::PasswordVerify, "XPWVERIFY", 'E', 2702, "password verification failed"},
    MessageInfo{MessageId::PasswordOld, "XPWOLD", 'E', 2703, "old password is not correct"},
    MessageInfo{MessageId::ItemNotSpecified, "XSPNOVAL", 'W', 2801, "Item not specified"},
    MessageInfo{MessageId::ScheduledCommand, "XCCSCHED", 'E', 2802, "scheduled command is not valid"},
    MessageInfo{MessageId::FileLocked, "XFLOCKED", 'E', 2803, "file is locked"},
    MessageInfo{MessageId::ValueInvalid, "XCCIVVAL", 'E', 2804, "invalid qualifier value"},
    MessageInfo{MessageId::NoRequest, "XSONOREQ", 'E', 2901, "no operator request pending"},
    MessageInfo{MessageId::NotUncataloged, "XRNOTUNCAT", 'E', 3001, "volume not uncataloged"},
    MessageInfo{MessageId::Incompatible, "XRINCOMPAT", 'E', 3002, "location and destination incompatible"},
};

const MessageInfo& info(MessageId id)
{
    for (const MessageInfo& message : s_messages)
        if (message.id == id)
            return message;
    // Reached only by an id without a row. It keeps the returned reference valid, at the price of
    // reporting XCCUNDEF with status 2305.
    return s_messages.front();
}

} // namespace

std::string_view messageCode(MessageId id)
{
    return info(id).code;
}

uint16_t messageStatus(MessageId id)
{
    return info(id).status;
}

// NotFound with the detail "VSET A" gives "%QN-E-XTNOFIND, no matching object found: VSET A";
// without a detail the line ends after the fixed text, with no colon.
std::string messageLine(MessageId id, std::string_view detail)
{
    const MessageInfo& message = info(id);
    std::string line = "%QN-";
    line += message.severity;
    line += '-';
    line += message.code;
    line += ", ";
    line += message.text;
    if (!detail.empty()) {
        line += ": ";
        line += detail;
    }
    return line;
}

} // namespace qnsim
