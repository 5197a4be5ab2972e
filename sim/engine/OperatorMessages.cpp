/*
 * Moves operator messages through their states and answers the CONSOLE command. All state lives in
 * the model's opermsg records: raising turns an unraised or DUE message OPEN and returns its text,
 * and a reply turns an OPEN one CLOSED. Whether a command must wait is asked with heldMessageOf(),
 * which changes nothing, so it has to be called before the message is raised;
 * operatorMessageOpen() then tells whether the answer is still due. Command lines are compared in
 * normalised form on both sides.
 */
#include "sim/engine/OperatorMessages.h"

#include "sim/engine/BlankLoads.h"

#include "sim/engine/Handlers.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"
#include "sim/peers/ConsoleScript.h"

namespace qnsim {

namespace {

constexpr std::string_view kOpen = "OPEN";
constexpr std::string_view kClosed = "CLOSED";

//! Upper case with runs of blanks as one, so that "up dev  l00d02" raises what "UP DEV L00D02" names.
std::string normalised(std::string_view line)
{
    std::string result;
    // Splitting at single blanks yields empty pieces where several stand together; dropping them
    // is what folds a run into one blank.
    for (const std::string& word : text::split(text::upper(text::trim(line)), ' '))
        if (!word.empty())
            result += (result.empty() ? "" : " ") + word;
    return result;
}

bool isOpen(const Record& message)
{
    return message.get("STATE") == kOpen;
}

CommandReply noRequest(std::string_view id)
{
    return errorReply(MessageId::NoRequest, id);
}

} // namespace

std::string operatorMessageText(const Record& message)
{
    auto text = simpeers::unescapeConsoleText(message.get("TEXT"));
    return text ? text.value() : std::string(message.get("TEXT"));
}

// A message holds a command only if it also asks for a reply, since without one nothing could
// release the command. The first match in record order wins.
std::optional<std::string> heldMessageOf(const SiteModel& model, std::string_view commandLine)
{
    const std::string line = normalised(commandLine);
    // An empty line is ruled out because it would equal the empty RAISE_ON of messages raised at
    // start.
    for (const Record& message : model.records("opermsg"))
        if (message.get("STATE").empty() && text::equalsNoCase(message.get("HOLD"), "YES") &&
            text::equalsNoCase(message.get("REPLY"), "YES") && !line.empty() &&
            normalised(message.get("RAISE_ON")) == line)
            return std::string(message.get("ID"));
    return std::nullopt;
}

// An id that no record has gives false, the same as a message not raised yet or already answered.
bool operatorMessageOpen(const SiteModel& model, std::string_view id)
{
    for (const Record& message : model.records("opermsg"))
        if (message.get("ID") == id)
            return isOpen(message);
    return false;
}

std::vector<std::string> raiseOperatorMessages(SiteModel& model, std::optional<std::string_view> commandLine)
{
    const std::string line = commandLine ? normalised(*commandLine) : std::string();
    std::vector<std::string> raised;
    for (Record& message : model.records("opermsg")) {
        // Queued messages go out whatever the command line is, so this test comes before RAISE_ON
        // is looked at.
        if (message.get("STATE") == kDueState) {
            message.set("STATE", std::string(kOpen));
            raised.push_back(operatorMessageText(message));
            continue;
        }
        // OPEN and CLOSED messages are passed over, so running the same command again does not
        // raise its message twice.
        if (!message.get("STATE").empty())
            continue;
        const std::string raiseOn = normalised(message.get("RAISE_ON"));
        // With a command line only an equal, non-empty RAISE_ON matches; without one only an empty
        // RAISE_ON does.
        if (commandLine ? raiseOn.empty() || raiseOn != line : !raiseOn.empty())
            continue;
        message.set("STATE", std::string(kOpen));
        raised.push_back(operatorMessageText(message));
    }
    return raised;
}

namespace handlers {

CommandReply console(CommandContext& context)
{
    const PrivilegeMask privileges = context.privileges();
    if (!holdsPrivilege(privileges, "OPERATOR") && !holdsPrivilege(privileges, "CONSOLE"))
        return errorReply(MessageId::NoPrivilege, "CONSOLE needs OPERATOR or CONSOLE");
    // /REPLY is handled before /ALL, so when both are given the reply is carried out and nothing
    // is listed.
    if (auto id = context.qualifiers.value("REPLY")) {
        const std::string wanted(text::trim(*id));
        for (Record& message : context.model.records("opermsg")) {
            if (message.get("ID") != wanted || !isOpen(message))
                continue;
            // An open notice that asks for no answer is refused like an unknown id and stays open.
            if (!text::equalsNoCase(message.get("REPLY"), "YES"))
                return noRequest(wanted);
            // State and answer are set before the copy below is taken, so continueBlankLoad()
            // receives the record as answered.
            message.set("STATE", std::string(kClosed));
            message.set("ANSWER", std::string(context.param(0)));
            const Record answered = message; // the next step joins the same list
            continueBlankLoad(context, answered, context.param(0));
            return reportReply(context, "Reply to " + wanted + " accepted");
        }
        return noRequest(wanted);
    }
    if (!context.qualifiers.isSet("ALL"))
        return errorReply(MessageId::Syntax, "CONSOLE needs /ALL or /REPLY=");
    std::vector<std::string> lines;
    // DUE messages are not listed, as they have not been raised yet.
    for (const Record& message : context.model.records("opermsg"))
        if (isOpen(message))
            lines.push_back(operatorMessageText(message));
    return linesReply(std::move(lines));
}

} // namespace handlers

} // namespace qnsim
