// The simulator's own codec for command-link messages, written apart from the client library's so that a fault on
// one side cannot be cancelled by the same fault on the other.
//
// A message is a run of ASCII fields, each ended by one NUL; the first field is the message number in decimal.
// The decoder reads what a client sends and is strict: it accepts exactly the form the client is bound to write
// (numbers without leading zeros, flags '0' or '1', fixed-width digit fields, names without trailing blanks, the
// field count of the message), so that a client fault shows as a violation instead of passing unseen.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! Message numbers of the command link.
namespace msg {
inline constexpr uint16_t GetAssign = 2010;   //!< out: a file offered to the host; in: its acceptance
inline constexpr uint16_t GetFile = 2011;     //!< out: the data-link parameters of a GET
inline constexpr uint16_t Pace = 2013;        //!< in and out: pacing request and its reply
inline constexpr uint16_t Kill = 2012;        //!< out: the storage manager ends the session
inline constexpr uint16_t PutAssign = 2017;   //!< out: a file asked of the host; in: its attributes
inline constexpr uint16_t PutFile = 2018;     //!< out: the data-link address of a PUT
inline constexpr uint16_t Deassign = 2021;    //!< out: the end of a transfer, with its status
inline constexpr uint16_t VramAssign = 2023;  //!< out: a VRAM file assigned; in: the host's data-link values
inline constexpr uint16_t OpenVram = 2035;    //!< in: a VRAM open request; out: its result (KOPEN reply)
inline constexpr uint16_t AbortOpen = 2036;   //!< in: abort or end of one VRAM open
inline constexpr uint16_t PromptRead = 2016;  //!< out: a prompt; in: the answer (with a status)
inline constexpr uint16_t OutputLine = 2020;  //!< out: one line of command output
inline constexpr uint16_t Abort = 2030;       //!< in: abort of the running command
inline constexpr uint16_t SignOff = 2032;     //!< in: the client leaves, with its abort flag
inline constexpr uint16_t SignOn = 2033;      //!< in: sign-on; out: the sign-on reply
inline constexpr uint16_t CommandText = 2034; //!< in: one command line; out: end of a command
inline constexpr uint16_t DeleteFile = 2037;  //!< in: delete a file; out: its status and text
inline constexpr uint16_t Continue = 2040;    //!< in: the client took the last message and waits for the next
} // namespace msg

//! The storage manager's success status.
inline constexpr uint16_t SuccessStatus = 13825;
//! The longest text field of a message (Text(401)).
inline constexpr size_t MaximumText = 400;
//! The largest block the client reads or writes on its command link.
inline constexpr size_t ClientBlockLimit = 768;

struct WireMessage
{
    uint16_t number = 0;
    std::vector<std::string> fields; //!< the fields after the number, in wire order
};

//! The message number, then each field, each followed by one NUL.
std::string encodeMessage(uint16_t number, std::initializer_list<std::string_view> fields = {});

//! A status in the fixed-width form of a Digits(11) field; 0 stands for success and is written as 13825.
std::string statusField(uint16_t status);
//! A Number field: decimal, '-' first when negative, no leading zeros.
std::string numberField(int64_t value);
inline std::string flagField(bool set)
{
    return set ? "1" : "0";
}

//! A Digits(width) field in fixed-width form: width-1 digits, zero-padded, '-' first for a negative value.
std::string digitsField(int64_t value, int width);

//! Decodes a block the client sent. The error text names the failing field, counting the number as field 1. The
//! VRAM open request has the fields of the session's interface level.
platform::Result<WireMessage> decodeClientMessage(std::string_view block, int level = 222);

} // namespace qnsim
