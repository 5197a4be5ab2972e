/*
 * Works out where a received message goes and returns the decision as a Route, leaving all action
 * to the caller. routeMessage checks the length before it reads a field, then tries its cases in a
 * fixed order in which the first match wins. The texts of the boxes for the three status routes
 * are built here as well.
 */
#include "admin/frame/ReplyRouting.h"

#include "admin/frame/ConsoleRecords.h"

namespace arkadmin {

namespace {

constexpr int32_t s_lastTag = 65535;

// The shortest message of a type whose fields the routing or every reader relies on.
size_t shortestMessage(uint8_t type)
{
    // These minimums are what lets routeMessage dereference the result of readInt32 without
    // testing it: a status message, for instance, must reach four bytes past kStatusCodeOffset
    // before its code is read.
    switch (type) {
    case MT_STATUS:
        return kStatusCodeOffset + 4; // the code
    case MT_COMMAND:
        return kCommandTextOffset; // header, code or reserved word, text length
    case MT_PRNLABEL:
        return kPrnLabelPrinterStatusOffset + 1; // a label answer is read at its tape and job-result bytes
    default:
        return sizeof(TMsgHeader);
    }
}

std::string formLine(uint16_t formId, std::string_view rest)
{
    return "F" + std::to_string(formId) + ": " + std::string(rest);
}

Route dropped(std::span<const uint8_t> message, std::string line)
{
    Route route;
    route.kind = RouteKind::Dropped;
    // An empty message has no type byte; it is reported as type 0 and, not being a push, still
    // stops the reply timer.
    route.msgType = message.empty() ? 0 : message[0];
    route.stopsReplyTimer = message.empty() || message[0] != MT_PUSH;
    route.logLine = std::move(line);
    return route;
}

} // namespace

int32_t nextRequestTag(int32_t counter)
{
    // 65534 gives 65535, and 65535 gives 1. A negative counter also restarts at 1, so a damaged
    // counter cannot yield a tag outside the range.
    return counter >= s_lastTag || counter < 0 ? 1 : counter + 1;
}

Route routeMessage(std::span<const uint8_t> message, uint32_t session, int32_t mainSession, intptr_t chainTag)
{
    const std::optional<TMsgHeader> header = readHeader(message);
    if (!header || message.size() < shortestMessage(header->MsgType)) {
        const std::string type = message.empty() ? "?" : std::to_string(message[0]);
        return dropped(message,
                       "Malformed message of type " + type + " dropped: " + std::to_string(message.size()) + " bytes");
    }

    Route route;
    route.msgType = header->MsgType;
    route.formId = header->FormId;
    // Both ids are widened to 64 bits, so a negative mainSession matches no session. Compared as
    // 32-bit values, -1 would turn into 4294967295 and could equal a real unsigned id.
    const bool mainSessionMessage = int64_t(session) == int64_t(mainSession);

    if (header->MsgType == MT_STATUS) {
        switch (*readInt32(message, kStatusCodeOffset)) {
        case SC_QN_DISCONNECTED:
            route.kind = RouteKind::QNDisconnected;
            return route;
        case SC_CMD_ABORTED:
            route.kind = RouteKind::CommandAborted;
            return route;
        case SC_UNKNOWN_TYPE:
            route.kind = RouteKind::UnknownType;
            return route;
        default:
            break; // routed on like a reply
        }
    }
    // This test must stay ahead of the session test below; otherwise a push on another session
    // would be routed as TaskSession and would stop the reply timer.
    if (header->MsgType == MT_PUSH) {
        route.kind = mainSessionMessage ? RouteKind::Push : RouteKind::PushElsewhere;
        route.stopsReplyTimer = false;
        return route;
    }
    if (!mainSessionMessage) {
        route.kind = RouteKind::TaskSession;
        return route;
    }
    // The 16-bit FormId is widened for this comparison, so a chainTag above 65535 is matched by no
    // reply.
    if (header->FormId == chainTag) {
        route.kind = RouteKind::StartupChain;
        if (header->MsgType == MT_COMMAND)
            route.logLine = formLine(header->FormId, replyText(message));
        return route;
    }

    route.kind = RouteKind::Form;
    if (header->MsgType == MT_COMMAND) {
        // The length field is checked before replyText reads the text. The dropped route is built
        // afresh, so the FormId stored above is not carried over and comes back as 0.
        if (*readInt32(message, kCommandTextLengthOffset) > kMaxCommandText)
            return dropped(message, "Message buffer overrun; ignored");
        route.logLine = formLine(header->FormId, replyText(message));
    } else {
        route.logLine = formLine(header->FormId, "Response received");
    }
    return route;
}

std::string disconnectedBoxText(std::string_view dataSource)
{
    const std::string name(dataSource);
    return "Arkelon system \"" + name +
           "\" has unexpectly disconnected from the HG Server and may be down.This program will now end; restart "
           "it and you may be able to access " +
           name + " via a special terminal window. If not, see your system administrator for further information.";
}

std::string commandAbortedBoxText(std::string_view dataSource)
{
    return "Arkelon system \"" + std::string(dataSource) +
           "\" aborted the current command due to an external Arkelon process. Retry the last procedure.";
}

std::string unknownTypeBoxText(std::string_view dataSource)
{
    return "Arkelon system \"" + std::string(dataSource) +
           "\" received a bad command and cannot determine what to do. Retry the last procedure.";
}

} // namespace arkadmin
