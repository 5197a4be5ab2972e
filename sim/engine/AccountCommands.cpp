// CREATE, SET and REMOVE ACCOUNT, with the password prompts of SET ACCOUNT /NEWPASSWORD.
#include "sim/engine/Handlers.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <cctype>

namespace qnsim::handlers {

namespace {

constexpr size_t s_maxAccountName = 12;
constexpr size_t s_maxPassword = 32;

// Accepts 1 to maxLength letters, digits, dollar signs or underscores. The cast is needed because
// isalnum is undefined for negative values, which a plain char can hold.
bool validName(std::string_view name, size_t maxLength)
{
    return !name.empty() && name.size() <= maxLength && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_';
    });
}

// Passwords are upper case, without blanks, slashes or quotes, which the command language cannot carry.
std::optional<std::string> validPassword(std::string_view password)
{
    if (password.size() > s_maxPassword || password.find_first_of(" \t/\"") != std::string_view::npos)
        return std::nullopt;
    // The stored form is upper case, which is why finishPasswordChange converts the old password
    // before comparing it.
    return text::upper(password);
}

// "R:W:D" with any of the letters left out ("R:W:"), in that order; the letters may be given in any order.
std::optional<std::string> normalizeRights(std::string_view rights)
{
    // Collecting flags first makes the order and repetition of the letters irrelevant: "d:r" sets
    // remove and read and comes out as "R::D". Empty items are letters left out; an item such as
    // "RW" is refused.
    bool read = false, write = false, remove = false;
    for (const std::string& item : text::split(rights, ':')) {
        std::string letter = text::upper(item);
        if (letter == "R")
            read = true;
        else if (letter == "W")
            write = true;
        else if (letter == "D")
            remove = true;
        else if (!letter.empty())
            return std::nullopt;
    }
    return std::string(read ? "R" : "") + ":" + (write ? "W" : "") + ":" + (remove ? "D" : "");
}

// Applies the qualifiers CREATE and SET ACCOUNT share to an account; an error reply when one is not valid.
std::optional<CommandReply> applyAccountQualifiers(const SiteModel& model, const Qualifiers& qualifiers,
                                                   Record& account)
{
    // ENABLED is tested after DISABLED, so it wins when both are set.
    if (qualifiers.isSet("DISABLED"))
        account.set("STATUS", "DISABLED");
    if (qualifiers.isSet("ENABLED"))
        account.set("STATUS", "ENABLED");
    // The value is stored in the spelling of the group's own record, not as typed. A negated
    // qualifier stores "none", the same text a new account starts with.
    if (auto group = qualifiers.value("GROUP")) {
        const Record* found = model.find("group", *group);
        if (found == nullptr)
            return errorReply(MessageId::GroupBad, *group);
        account.set("GROUP", std::string(found->get("GROUP")));
    } else if (qualifiers.isNegated("GROUP")) {
        account.set("GROUP", "none");
    }
    if (auto rights = qualifiers.value("RIGHTS")) {
        auto normalized = normalizeRights(*rights);
        if (!normalized)
            return errorReply(MessageId::ValueInvalid, "/RIGHTS=" + *rights);
        account.set("RIGHTS", *normalized);
    }
    // Has to come before FSET, which is checked against the VSET the account holds by then.
    if (auto vset = qualifiers.value("VSET")) {
        const Record* found = model.find("vset", *vset);
        if (found == nullptr)
            return errorReply(MessageId::NotFound, "VSET " + *vset);
        account.set("VSET", std::string(found->get("VSET")));
    } else if (qualifiers.isNegated("VSET")) {
        account.set("VSET", "none");
    }
    if (auto fset = qualifiers.value("FSET")) {
        // An FSET is identified by its name together with its VSET. With both qualifiers given,
        // the pair is checked against the new VSET, because that was set just above.
        bool found = std::any_of(model.records("fset").begin(), model.records("fset").end(), [&](const Record& f) {
            return text::equalsNoCase(f.get("FSET"), *fset) && text::equalsNoCase(f.get("VSET"), account.get("VSET"));
        });
        if (!found)
            return errorReply(MessageId::NotFound, "FSET " + *fset + " in VSET " + std::string(account.get("VSET")));
        account.set("FSET", text::upper(*fset));
    } else if (qualifiers.isNegated("FSET")) {
        account.set("FSET", "none");
    }
    if (auto list = qualifiers.value("PRIVILEGE")) {
        // The stored text is turned into a mask first, and the given list is then applied on top
        // of it, so the list changes the present privileges instead of starting from nothing.
        // Stored text that does not parse counts as an empty mask.
        auto current = applyPrivilegeList(0, account.get("PRIVILEGE"));
        auto mask = applyPrivilegeList(current.valueOr(0), *list);
        if (!mask)
            return errorReply(MessageId::ValueInvalid, mask.error().text);
        account.set("PRIVILEGE", formatPrivileges(*mask));
    }
    // An empty result means success. After an error the record may already hold some of the
    // changes, so callers pass a copy or a record not yet in the model.
    return std::nullopt;
}

// Runs when every password prompt has its answer: checks them, then applies the whole SET ACCOUNT at once.
CommandReply finishPasswordChange(SiteModel& model, const std::string& target, const Qualifiers& qualifiers,
                                  bool askedOld, bool report, const std::vector<std::string>& answers)
{
    // The account is looked up again by name, because this runs after setAccount has returned; one
    // that is gone by now gives an error.
    Record* account = model.find("account", target);
    if (account == nullptr)
        return errorReply(MessageId::AccountBad, target);
    // Answers arrive in the order of the prompts: old password if asked for, new password,
    // verification. The index moves past the old one only when askedOld is true, so the new
    // password is answer 1 in that case and answer 0 otherwise.
    size_t next = 0;
    if (askedOld && text::upper(answers[next++]) != account->get("PASSWORD"))
        return errorReply(MessageId::PasswordOld);
    const std::string& newPassword = answers[next++];
    // Compared exactly as typed, before the conversion to upper case: "Abc" and "ABC" do not
    // match, though both would be stored as ABC.
    if (newPassword != answers[next])
        return errorReply(MessageId::PasswordVerify);
    auto password = validPassword(newPassword);
    if (!password)
        return errorReply(MessageId::ValueInvalid, "password");
    // Every change goes into a copy that replaces the account at the end, so a bad qualifier
    // leaves both the password and the other fields as they were.
    Record changed = *account;
    if (auto error = applyAccountQualifiers(model, qualifiers, changed))
        return *error;
    changed.set("PASSWORD", *password);
    *account = std::move(changed);
    CommandReply reply;
    if (report)
        reply.lines.push_back("ACCOUNT " + target + " Updated");
    return reply;
}

} // namespace

// Builds the record in layers, each overriding the one before: defaults, then the fields of the
// /COPY account, then the password and the other qualifiers. The record joins the model only after
// all checks have passed, so an error leaves nothing behind.
CommandReply createAccount(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    if (!validName(name, s_maxAccountName))
        return errorReply(MessageId::Syntax, "invalid account name " + name);
    if (context.model.find("account", name) != nullptr)
        return errorReply(MessageId::AccountDuplicate, name);
    auto password = validPassword(context.param(1));
    if (!password)
        return errorReply(MessageId::ValueInvalid, "password");

    Record account("account");
    account.set("ACCOUNT", name);
    // Gives these fields a value even without /COPY or qualifiers. RIGHTS starts empty and
    // PRIVILEGE as "NONE", while the remaining ones except STATUS get "none".
    for (std::string_view field : {"STATUS", "GROUP", "VSET", "FSET", "RIGHTS", "PRIVILEGE", "LASTACCESS"})
        account.set(field, field == "STATUS"      ? "ENABLED"
                           : field == "RIGHTS"    ? ""
                           : field == "PRIVILEGE" ? "NONE"
                                                  : "none");
    if (auto copy = context.qualifiers.value("COPY")) {
        const Record* source = context.model.find("account", *copy);
        if (source == nullptr)
            return errorReply(MessageId::AccountBad, *copy);
        // Name, password and last access belong to one account and are not taken over from the
        // source.
        for (const auto& [field, value] : source->fields())
            if (field != "ACCOUNT" && field != "PASSWORD" && field != "LASTACCESS")
                account.set(field, value);
    }
    account.set("PASSWORD", *password);
    // Runs after the copy, so that a qualifier given along with /COPY wins over the copied value.
    if (auto error = applyAccountQualifiers(context.model, context.qualifiers, account))
        return *error;
    context.model.records("account").push_back(std::move(account));
    return reportReply(context, "ACCOUNT " + name + " Created");
}

// Changes an account at once, or, with /NEWPASSWORD, only prepares the prompts and leaves every
// change to finishPasswordChange. Without a parameter it works on the session's own account.
CommandReply setAccount(CommandContext& context)
{
    std::string target = context.params.empty() ? context.session.account : text::upper(context.param(0));
    Record* account = context.model.find("account", target);
    if (account == nullptr)
        return errorReply(MessageId::AccountBad, target);

    if (!context.qualifiers.isSet("NEWPASSWORD")) {
        // Qualifiers are applied to a copy, so when one is refused the account keeps all its old
        // values.
        Record changed = *account;
        if (auto error = applyAccountQualifiers(context.model, context.qualifiers, changed))
            return *error;
        *account = std::move(changed);
        return reportReply(context, "ACCOUNT " + target + " Updated");
    }

    // Holders of ANYACCOUNT set any password outright; others may change their own, giving the old one first.
    PrivilegeMask privileges = context.privileges();
    bool own = target == context.session.account;
    bool askOld = false;
    // Rights are settled before any prompt is shown. Without ANYACCOUNT, the account must be the
    // caller's own and the PASSWORD privilege must be held.
    if (!holdsPrivilege(privileges, "ANYACCOUNT")) {
        if (!own || !holdsPrivilege(privileges, "PASSWORD"))
            return errorReply(MessageId::NoPrivilege, "/NEWPASSWORD");
        askOld = true;
    }
    // The number and order of the prompts must agree with how finishPasswordChange reads the
    // answers: three with the old password, two without.
    PendingPrompt prompt;
    if (askOld)
        prompt.prompts.push_back("Old password: ");
    prompt.prompts.push_back("New password: ");
    prompt.prompts.push_back("Verification: ");
    // The callback holds copies of the target, the qualifiers and both flags, since it runs after
    // this call has ended; the model is handed to it when it runs.
    prompt.finish = [target, qualifiers = context.qualifiers, askOld, report = context.report()](
                        SiteModel& model, SessionState&, const std::vector<std::string>& answers) {
        return finishPasswordChange(model, target, qualifiers, askOld, report, answers);
    };
    context.prompt = std::move(prompt);
    // The reply is empty because nothing has changed yet; the report line comes from
    // finishPasswordChange.
    return {};
}

CommandReply removeAccount(CommandContext& context)
{
    std::string name = text::upper(context.param(0));
    auto& accounts = context.model.records("account");
    // Searches the records directly because erase needs an iterator. Case is ignored in the
    // comparison, and the upper-case name is the one shown in the reply.
    auto found = std::find_if(accounts.begin(), accounts.end(),
                              [&](const Record& account) { return text::equalsNoCase(account.get("ACCOUNT"), name); });
    if (found == accounts.end())
        return errorReply(MessageId::AccountBad, name);
    accounts.erase(found);
    return reportReply(context, "ACCOUNT " + name + " Removed");
}

} // namespace qnsim::handlers
