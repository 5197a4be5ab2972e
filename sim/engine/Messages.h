// The storage manager's messages: "%QN-<severity>-<id>, <text>" lines and the command status that goes with each.
// The ids the dialogs look for (XTNOFIND, XAMDUP, DUPNAME, XCCUNDEF, ...) are the manager's own; the statuses are
// this simulator's, one per message, so that a test can tell them apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qnsim {

enum class MessageId
{
    CommandUndefined, //!< XCCUNDEF: unknown verb (or a command this release does not have)
    KeywordInvalid,   //!< XCCIVKEY: unknown object keyword after a known verb
    QualifierInvalid, //!< XCCIVQUAL: unknown or ambiguous qualifier
    Syntax,           //!< XCCSYNTAX: quotes, values, parameters
    LineTooLong,      //!< XCCTOOLONG: more than 255 characters
    NotFound,         //!< XTNOFIND: nothing matched
    AccountBad,       //!< XTAIDBAD: no such account
    GroupBad,         //!< XTAGBAD: no such group
    VolumeBad,        //!< XTVIDBAD: no such volume
    DeviceBad,        //!< XTDIDBAD: no such device
    FileNameBad,      //!< XTBADFN: no such file
    AccountDuplicate, //!< XAMDUP: account exists
    DuplicateName,    //!< DUPNAME: group, VSET or FSET exists
    SizeLimit,        //!< XRSSIZELIMIT: size beyond the limit or a contiguous FSET
    SizeAllocated,    //!< XRSSIZEALLOC: size below what is allocated
    NoPrivilege,      //!< XNOPRIV: "Insufficient privilege"
    PasswordVerify,   //!< XPWVERIFY: new password and its verification differ
    PasswordOld,      //!< XPWOLD: old password wrong
    ItemNotSpecified, //!< XSPNOVAL: "Item not specified" (SET SYSTEM without a value)
    ScheduledCommand, //!< XCCSCHED: the command after '!' is not valid
    FileLocked,       //!< XFLOCKED: the file is locked
    ValueInvalid,     //!< XCCIVVAL: a qualifier value out of range or of the wrong form
    NoRequest,        //!< XSONOREQ: no operator request of that id is waiting for a reply
    NotUncataloged,   //!< XRNOTUNCAT: a volume to export is still cataloged
    Incompatible,     //!< XRINCOMPAT: the destination cannot hold the volume's medium
};

std::string_view messageCode(MessageId id);
//! The command status of the message (never 0).
uint16_t messageStatus(MessageId id);
//! "%QN-E-XTNOFIND, <fixed text>", followed by ": <detail>" when a detail is given.
std::string messageLine(MessageId id, std::string_view detail = {});

} // namespace qnsim
