// The state of a session's command link that its task (CommandLinkTask.h) and its order switch (OrderSwitch.h)
// share: the flags of the half-duplex conversation, what the sign-on reply gave, and the outbound record that a
// handler fills and the task then queues for sending.
//
// Threading: one session state belongs to one task, so to the thread that runs it.
#pragma once

#include "qn/ClientConfig.h"
#include "qn/CommandLinkCodec.h"
#include "qn/Status.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qn {

//! What a handler asks of the task.
enum class Outcome
{
    Fatal,   //!< end the session
    Nothing, //!< nothing to send
    Send,    //!< queue the outbound record
};

//! The stronger of two outcomes: Fatal over Send over Nothing.
constexpr Outcome strongerOutcome(Outcome first, Outcome second)
{
    if (first == Outcome::Fatal || second == Outcome::Fatal)
        return Outcome::Fatal;
    return first == Outcome::Send || second == Outcome::Send ? Outcome::Send : Outcome::Nothing;
}

// Statuses that the library itself sends in its replies.
inline constexpr Status PromptNoCommand = 0x480A; //!< a prompt with no command-interface order to answer it
inline constexpr Status PromptEmpty = 0x4801;     //!< a prompt without text

struct CommandLinkState
{
    const ClientConfig* config = nullptr;

    bool signedOn = false;
    bool commandOutstanding = false; //!< a sign-on or command line was sent and its end not yet seen
    bool shutdown = false;           //!< the task ends once no command is outstanding
    bool commandEnd = false;         //!< the storage manager ended the outstanding command
    bool cleanupWait = false;        //!< the command end waits for the command's transfers to end
    bool commandFromUser = false;    //!< a command-interface order owns the command's output
    Status endStatus = 0;            //!< of the last command end (0: success)
    int32_t sessionLevel = InitialSessionLevel;
    bool promptPending = false;    //!< a prompt waits for the user's answer
    bool promptSuppressed = false; //!< that answer is a secret
    int32_t ver = 0;
    std::array<char, 9> defaultGroup{};
    std::array<char, 9> defaultFileSet{};
    std::array<char, 9> defaultVolumeSet{};
    std::array<char, QnNameWidth + 1> qnName{}; //!< from the CONNECT order; selects the configuration entry
    int32_t configEntry = 0;
    char linkType = 0; //!< the network type letter while the link is open

    bool readPosted = false;
    bool continueWanted = false;
    bool awaitingCommandReply = false;
    bool awaitingOpenReply = false;
    bool replyOwed = false;    //!< the last inbound message needs its own reply, not a continue
    bool abortPending = false; //!< an ABORT goes in place of the next continue
    bool dataPhase = false;    //!< a file's data flows: an abort need not wait for a continue

    CLMSG outbound{}; //!< the message a handler builds

    //! Starts a new outbound message.
    CLMSG& newOutbound(uint16_t number)
    {
        outbound = CLMSG{};
        outbound.number = number;
        return outbound;
    }
};

//! Copies text into a NUL-terminated field of a message record, cut at the field's width.
template <size_t Width> void setField(char (&field)[Width], std::string_view text)
{
    const size_t length = std::min(text.size(), Width - 1);
    std::copy_n(text.data(), length, field);
    field[length] = '\0';
}

template <size_t Width> void setField(std::array<char, Width>& field, std::string_view text)
{
    const size_t length = std::min(text.size(), Width - 1);
    std::copy_n(text.data(), length, field.data());
    field[length] = '\0';
}

//! The text field of a decoded message.
inline std::string_view messageText(const CLMSG& message)
{
    const size_t limit = std::min(sizeof message.text - 1, size_t(std::max(message.textLength, 0)));
    return std::string_view(message.text, ::strnlen(message.text, limit));
}

//! A Digits(11) status field as a 16-bit status (its low 16 bits; a field that is not all digits reads as 0).
inline Status statusValueOf(const char (&field)[11])
{
    uint64_t value = 0;
    for (const char c : std::string_view(field, ::strnlen(field, sizeof field))) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + uint64_t(c - '0');
    }
    return Status(value & 0xFFFF);
}

} // namespace qn
