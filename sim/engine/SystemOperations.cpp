#include "sim/engine/SystemOperations.h"

#include "sim/engine/Handlers.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <charconv>

namespace qnsim::handlers {

namespace {

constexpr std::string_view s_state = "operations";

bool holds(const CommandContext& context, std::string_view privilege)
{
    return holdsPrivilege(context.privileges(), privilege);
}

std::string stateValue(const CommandContext& context, std::string_view name)
{
    return std::string(context.model.value(s_state, name));
}

void setState(CommandContext& context, std::string_view name, std::string value)
{
    context.model.setValue(s_state, name, std::move(value));
}

// A whole number from 1 to 65535.
bool validMinutes(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 65535;
}

// "*", one user id, or "(u1,u2,...)": the ids listed.
std::vector<std::string> recipients(std::string_view value)
{
    std::string_view inner = text::trim(value);
    if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
        inner = inner.substr(1, inner.size() - 2);
    std::vector<std::string> ids;
    size_t from = 0;
    while (from <= inner.size()) {
        const size_t comma = std::min(inner.find(',', from), inner.size());
        ids.emplace_back(text::trim(inner.substr(from, comma - from)));
        from = comma + 1;
    }
    return ids;
}

bool signedOn(const CommandContext& context, std::string_view uid)
{
    if (text::equalsNoCase(context.session.uid, uid))
        return true;
    const auto& users = context.model.records("user"); // the site's other users, as SHOW USER lists them
    return std::any_of(context.otherSessions.begin(), context.otherSessions.end(),
                       [uid](const SessionState& other) { return text::equalsNoCase(other.uid, uid); }) ||
           std::any_of(users.begin(), users.end(),
                       [uid](const Record& user) { return text::equalsNoCase(user.get("UID"), uid); });
}

// "<n><K|M|G|S>": a whole number of kilobytes, megabytes, gigabytes or volume sides.
bool validAmount(std::string_view value)
{
    if (value.size() < 2 ||
        std::string_view("KMGS").find(text::upper(value.substr(value.size() - 1))) == std::string_view::npos)
        return false;
    return std::all_of(value.begin(), value.end() - 1, [](char ch) { return ch >= '0' && ch <= '9'; });
}

CommandReply migrateByVset(CommandContext& context)
{
    const Qualifiers& q = context.qualifiers;
    const bool from50 = context.model.releaseAtLeast(5, 0);
    if (context.params.size() != 2)
        return errorReply(MessageId::Syntax, "MIGRATE /BY_VSET needs a source and a target VSET");
    if (from50) {
        for (std::string_view refused : {"MANDATORY", "MAXIMUM"})
            if (q.has(refused))
                return errorReply(MessageId::QualifierInvalid, "/" + std::string(refused));
    } else if (q.has("WAIT")) {
        return errorReply(MessageId::QualifierInvalid, "/WAIT");
    }
    const Record* source = context.model.find("vset", context.param(0));
    const Record* target = context.model.find("vset", context.param(1));
    if (source == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + text::upper(context.param(0)));
    if (target == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + text::upper(context.param(1)));
    if (source == target)
        return errorReply(MessageId::ValueInvalid, "source and target are the same VSET");
    if (auto order = q.value("ORDER_BY")) {
        const std::string upper = text::upper(*order);
        const bool known =
            upper == "FIRST" || upper == "LAST" || upper == "MODIFIED" || (!from50 && upper == "DISMOUNT");
        if (!known)
            return errorReply(MessageId::ValueInvalid, "/ORDER_BY=" + *order);
    }
    if (auto mandatory = q.value("MANDATORY")) {
        for (const std::string& item : recipients(*mandatory))
            if (!text::equalsNoCase(item, "DEACTIVATED") && !text::equalsNoCase(item, "EXPIRED"))
                return errorReply(MessageId::ValueInvalid, "/MANDATORY=" + *mandatory);
    }
    for (std::string_view amount : {"MINIMUM", "MAXIMUM"})
        if (auto value = q.value(amount); value && !validAmount(*value))
            return errorReply(MessageId::ValueInvalid, "/" + std::string(amount) + "=" + *value);
    const std::string from(source->get("VSET"));
    const std::string to(target->get("VSET"));
    return linesReply({"Migrating files of VSET " + from + " to VSET " + to + ".",
                       "Migration from VSET " + from + " complete: 0 files moved."});
}

} // namespace

CommandReply checkpoint(CommandContext& context)
{
    if (!holds(context, "SYSTEM"))
        return errorReply(MessageId::NoPrivilege, "CHECKPOINT");
    const std::string vset = context.model.parameterText("CHKP_VSET");
    setState(context, "LAST_CHECKPOINT", context.nowText());
    return reportLines(context,
                       {"Checkpoint started at " + context.nowText() + ".",
                        "System files written to VSET " + (vset.empty() ? std::string("(default)") : vset) + ".",
                        "Checkpoint complete."});
}

CommandReply newLog(CommandContext& context)
{
    if (!holds(context, "SYSTEM"))
        return errorReply(MessageId::NoPrivilege, "NEWLOG");
    const bool neither = !context.qualifiers.isSet("ADMINISTRATION") && !context.qualifiers.isSet("USER");
    std::vector<std::string> lines;
    for (const auto& [qualifier, name, log] : {std::tuple<std::string_view, std::string_view, std::string_view>{
                                                   "ADMINISTRATION", "ADMINLOG_VERSION", "administration"},
                                               {"USER", "USERLOG_VERSION", "activity"}}) {
        if (!neither && !context.qualifiers.isSet(qualifier))
            continue;
        const std::string current = stateValue(context, name);
        const std::string next = std::to_string((current.empty() ? 1 : std::stoi(current)) + 1);
        setState(context, name, next);
        lines.push_back("New " + std::string(log) + " log version " + next + " opened.");
    }
    return reportLines(context, std::move(lines));
}

CommandReply reserveSystem(CommandContext& context)
{
    if (!holds(context, "SYSTEM"))
        return errorReply(MessageId::NoPrivilege, "RESERVE SYSTEM");
    if (context.qualifiers.isSet("CANCEL")) {
        if (!context.params.empty())
            return errorReply(MessageId::Syntax, "RESERVE SYSTEM /CANCEL takes no text");
        setState(context, "RESERVED_BY", "");
        setState(context, "RESERVED_TEXT", "");
        return reportReply(context, "System reservation ended.");
    }
    setState(context, "RESERVED_BY", context.session.account);
    setState(context, "RESERVED_TEXT", std::string(context.param(0)));
    return reportReply(context, "System reserved for account " + context.session.account + ".");
}

CommandReply message(CommandContext& context)
{
    const Qualifiers& q = context.qualifiers;
    const bool cancel = q.isSet("CANCEL");
    if (context.params.empty() && !cancel)
        return errorReply(MessageId::Syntax, "MESSAGE needs a text");
    std::string uid = "*";
    if (auto value = q.value("UID")) {
        uid = *value;
        for (const std::string& id : recipients(*value))
            if (id != "*" && !signedOn(context, id))
                return errorReply(MessageId::NotFound, "user " + text::upper(id));
    }
    std::string record = "\"" + std::string(context.param(0)) + "\" /UID=" + uid;
    for (std::string_view flag : {"BELL", "SYSTEM", "CANCEL", "LOG", "OPERATOR"})
        if (q.isSet(flag))
            record += " /" + std::string(flag);
    context.model.section("messages").push_back({"MESSAGE", record});
    if (q.isSet("SYSTEM"))
        setState(context, "WELCOME", std::string(context.param(0)));
    else if (cancel)
        setState(context, "WELCOME", "");
    return {};
}

CommandReply shutdown(CommandContext& context)
{
    if (!holds(context, "SYSTEM"))
        return errorReply(MessageId::NoPrivilege, "SHUTDOWN");
    const Qualifiers& q = context.qualifiers;
    const int kinds = int(q.isSet("NOW")) + int(q.has("DELAY")) + int(q.isSet("CANCEL"));
    if (kinds != 1)
        return errorReply(MessageId::Syntax, "SHUTDOWN needs one of /NOW, /DELAY= and /CANCEL");
    if (q.isSet("CANCEL")) {
        if (stateValue(context, "SHUTDOWN").empty())
            return linesReply({"%QN-I-XSSNSHUT, no shutdown is in progress"});
        setState(context, "SHUTDOWN", "");
        setState(context, "SHUTDOWN_TEXT", "");
        return linesReply({"SHUTDOWN CANCELLED"});
    }
    for (std::string_view minutes : {"DELAY", "TIMEOUT"})
        if (q.has(minutes) && !validMinutes(q.valueOr(minutes, "")))
            return errorReply(MessageId::ValueInvalid, "/" + std::string(minutes) + "=" + q.valueOr(minutes, ""));
    if (q.has("TIMEOUT") && !q.has("DELAY"))
        return errorReply(MessageId::Syntax, "/TIMEOUT= goes with /DELAY=");
    setState(context, "SHUTDOWN_TEXT", std::string(context.param(0)));
    if (q.isSet("NOW")) {
        setState(context, "SHUTDOWN", "NOW");
        return {}; // the storage manager goes down without a word
    }
    const std::string delay = q.valueOr("DELAY", "");
    setState(context, "SHUTDOWN", delay);
    return linesReply({"Arkelon QN: SHUTDOWN COMMENCES IN " + delay + " MINUTES"});
}

CommandReply migrate(CommandContext& context)
{
    if (context.qualifiers.has("BLANKS"))
        return migrateBlanks(context);
    if (context.qualifiers.has("MEDIA"))
        return errorReply(MessageId::QualifierInvalid, "/MEDIA needs /BLANKS");
    if (context.qualifiers.isSet("BY_VSET"))
        return migrateByVset(context);
    if (!context.params.empty())
        return errorReply(MessageId::Syntax, "MIGRATE takes no parameters without /BY_VSET");
    if (context.qualifiers.isSet("ALL") && !context.model.releaseAtLeast(5, 4))
        return errorReply(MessageId::QualifierInvalid, "/ALL");
    for (std::string_view byVset : {"MANDATORY", "WAIT", "ORDER_BY", "MINIMUM", "MAXIMUM"})
        if (context.qualifiers.has(byVset))
            return errorReply(MessageId::QualifierInvalid, "/" + std::string(byVset) + " needs /BY_VSET");
    if (text::equalsNoCase(context.model.value("system", "MIGRATION_REQUIRED"), "NO"))
        return linesReply({"%QN-I-XRMIGNOTREQ, migration is not required at this time"});
    return linesReply({"%QN-S-XWOK, migration request queued"});
}

} // namespace qnsim::handlers
