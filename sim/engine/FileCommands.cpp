// File versions: SET FILE, LOCK and UNLOCK, DELETE, UNDELETE and ENABLE.
#include "sim/engine/Handlers.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"

#include <algorithm>
#include <charconv>
#include <variant>

namespace qnsim::handlers {

namespace {

// The version a file command names: the file by name and group, the version by /VERSION= (default 0).
std::variant<CataloguedVersion, CommandReply> findVersion(CommandContext& context)
{
    // A name that gives no file is refused as FileNameBad, a version the file lacks as NotFound.
    // Callers test the variant for a reply before they take the version out of it.
    std::string name(context.param(0));
    Record* file = findFileForCommand(context, name);
    if (file == nullptr)
        return errorReply(MessageId::FileNameBad, "\"" + name + "\"");
    std::string version = context.qualifiers.valueOr("VERSION", "0");
    auto index = versionIndex(*file, version);
    if (!index)
        return errorReply(MessageId::NotFound, "version " + version + " of \"" + name + "\"");
    return CataloguedVersion{file, *index};
}

const Record* lockOf(const SiteModel& model, const std::string& fid)
{
    return model.find("lock", fid);
}

std::optional<CommandReply> lockedByOther(const CommandContext& context, const CataloguedVersion& target)
{
    if (const std::string holder = otherLockHolder(context, target); !holder.empty())
        return errorReply(MessageId::FileLocked, "by " + holder);
    return std::nullopt;
}

void setWord(Record& record, std::string_view field, std::string_view word, bool present)
{
    record.set(field, text::withWord(record.get(field), word, present));
}

// A retention is only ever raised: FOREVER stays FOREVER, a number of days may grow or become FOREVER, and the
// default (0, the FSET's own) may be set to anything.
bool retentionMayBecome(std::string_view current, std::string_view wanted)
{
    current = text::trim(current);
    if (text::equalsNoCase(current, "FOREVER"))
        return text::equalsNoCase(wanted, "FOREVER");
    // A current value that is not a number, or is 0, sets no minimum. With 30 stored, 30, 45 and
    // FOREVER pass, while 29 and a word that is not a number are refused.
    auto days = text::parseNumber(current);
    if (!days || *days == 0 || text::equalsNoCase(wanted, "FOREVER"))
        return true;
    auto wantedDays = text::parseNumber(wanted);
    return wantedDays && *wantedDays >= *days;
}

} // namespace

CommandReply setFile(CommandContext& context)
{
    auto found = findVersion(context);
    if (auto* reply = std::get_if<CommandReply>(&found))
        return *reply;
    CataloguedVersion target = std::get<CataloguedVersion>(found);
    const Qualifiers& q = context.qualifiers;
    // The changes are made on a copy and written back once at the end, so a value refused halfway,
    // say a bad /VTF= after a good /LIMIT=, leaves the catalogued version as it was.
    Record version = target.version();
    if (auto limit = q.value("LIMIT")) {
        if (!text::parseNumber(*limit))
            return errorReply(MessageId::ValueInvalid, "/LIMIT=" + *limit);
        version.set("LIMIT", *limit);
    }
    if (q.has("ARCHIVED"))
        setWord(version, "DESCRIPTOR", "ARCHIVED", q.isSet("ARCHIVED"));
    // The stored word is the opposite of the qualifier: /NOBACKUP adds NOBACKUP and /BACKUP takes
    // it out.
    if (q.has("BACKUP"))
        setWord(version, "DESCRIPTOR", "NOBACKUP", q.isNegated("BACKUP"));
    if (auto atf = q.value("ATF")) {
        // The value is compared as text, so "01" is refused although it reads as 1.
        if (*atf != "1" && *atf != "2" && *atf != "3")
            return errorReply(MessageId::ValueInvalid, "/ATF=" + *atf);
        version.set("ATF", *atf);
    }
    if (auto vtf = q.value("VTF")) {
        std::string mode = text::upper(*vtf);
        if (mode != "DIRECT" && mode != "NEXT" && mode != "NOW")
            return errorReply(MessageId::ValueInvalid, "/VTF=" + *vtf);
        version.set("VTF", mode);
    }
    if (auto retention = q.value("RETENTION")) {
        std::string value = text::upper(*retention);
        if (value != "DEFAULT" && value != "FOREVER" && !text::parseNumber(value))
            return errorReply(MessageId::ValueInvalid, "/RETENTION=" + *retention);
        // DEFAULT becomes 0 and then has to pass the same rule as a number: over a stored 30 or
        // FOREVER it is refused, over 0 it is accepted.
        std::string wanted = value == "DEFAULT" ? "0" : value;
        if (!retentionMayBecome(version.get("RETENTION"), wanted))
            return errorReply(MessageId::ValueInvalid,
                              "/RETENTION=" + *retention + ": the retention of " + target.label() + " is " +
                                  std::string(version.get("RETENTION")) + " and can only be raised");
        version.set("RETENTION", wanted);
    }
    // The negated form is tested first and stores "none"; when the qualifier is absent the class
    // stays as it was.
    if (q.isNegated("RPL_CLASS"))
        version.set("RPL_CLASS", "none");
    else if (auto rplClass = q.value("RPL_CLASS"))
        version.set("RPL_CLASS", text::upper(*rplClass));
    if (q.isSet("NOREPLICATED"))
        setWord(version, "STATUS", "REPLICATED", false);
    target.version() = std::move(version);
    return reportReply(context, target.label() + " Updated");
}

CommandReply lockFile(CommandContext& context)
{
    auto found = findVersion(context);
    if (auto* reply = std::get_if<CommandReply>(&found))
        return *reply;
    CataloguedVersion target = std::get<CataloguedVersion>(found);
    // Any lock on the version refuses the command, even one held by the same account, so this
    // command never adds a second lock for one FID.
    if (const Record* lock = lockOf(context.model, target.fid()))
        return errorReply(MessageId::FileLocked, "by " + std::string(lock->get("ACCOUNT_ID")));
    Record lock("lock");
    // The FID ties the lock to this one version of the file, and it is the field unlockFile
    // searches by.
    lock.set("FID", target.fid());
    lock.set("FILE", std::string(target.file->get("FILE")));
    lock.set("GROUP", std::string(target.file->get("GROUP")));
    lock.set("ACCOUNT_ID", context.session.account);
    context.model.records("lock").push_back(std::move(lock));
    return reportReply(context, target.label() + " Locked");
}

CommandReply unlockFile(CommandContext& context)
{
    // The first parameter is a FID here, not a file name. It is compared exactly with the locks'
    // own, so the catalogue is not searched.
    std::string fid(context.param(0));
    auto& locks = context.model.records("lock");
    auto found = std::find_if(locks.begin(), locks.end(), [&](const Record& lock) { return lock.get("FID") == fid; });
    if (found == locks.end())
        return errorReply(MessageId::NotFound, "lock " + fid);
    locks.erase(found);
    return reportReply(context, "FID " + fid + " Unlocked");
}

CommandReply deleteFile(CommandContext& context)
{
    auto found = findVersion(context);
    if (auto* reply = std::get_if<CommandReply>(&found)) {
        // A file the catalogue does not hold may be one of the listed files (the wire server's store).
        const std::string name(context.param(0));
        const std::string group = context.qualifiers.valueOr("GROUP", "");
        const std::string versionText = context.qualifiers.valueOr("VERSION", "0");
        int version = 1;
        const auto [end, error] = std::from_chars(versionText.data(), versionText.data() + versionText.size(), version);
        // The fallback takes relative numbers only: the whole text must parse and be 0 or less.
        // "0" and "-1" qualify; "3" and "-1x" leave the catalogue's refusal standing.
        const bool relative = error == std::errc() && end == versionText.data() + versionText.size() && version <= 0;
        // Both the pointer and the function behind it may be empty, so both are tested before the
        // call. A false result falls through to the refusal findVersion made.
        if (relative && context.deleteListed != nullptr && *context.deleteListed &&
            (*context.deleteListed)(name, group, version))
            return reportReply(context, "\"" + name + "\" Deleted");
        return *reply;
    }
    CataloguedVersion target = std::get<CataloguedVersion>(found);
    if (auto locked = lockedByOther(context, target))
        return *locked;
    // The number it had: once deleted it is counted among the deleted versions.
    const std::string label = target.label();
    // Only the status word changes. The version and its extents stay in the file, which lets
    // undeleteFile bring it back until removeFiles erases it.
    setWord(target.version(), "STATUS", "DELETED", true);
    return reportReply(context, label + " Deleted");
}

CommandReply undeleteFile(CommandContext& context)
{
    std::string name(context.param(0));
    Record* file = findFileForCommand(context, name);
    if (file == nullptr)
        return errorReply(MessageId::FileNameBad, "\"" + name + "\"");
    // The search runs from the back, where the newest versions stand, and stops at the first hit.
    // With indexes 0 and 2 deleted, one command brings back 2 and the next one 0.
    for (size_t i = file->children().size(); i-- > 0;) {
        Record& version = file->children()[i];
        if (text::containsWord(version.get("STATUS"), "DELETED")) {
            setWord(version, "STATUS", "DELETED", false);
            // The label is made after the word is gone, so the number reported is the one the
            // version has among the live versions again.
            return reportReply(context, CataloguedVersion{file, i}.label() + " Undeleted");
        }
    }
    return errorReply(MessageId::NotFound, "no deleted version of \"" + name + "\"");
}

CommandReply enableFile(CommandContext& context)
{
    auto found = findVersion(context);
    if (auto* reply = std::get_if<CommandReply>(&found))
        return *reply;
    CataloguedVersion target = std::get<CataloguedVersion>(found);
    // Whether the word was there is not tested, so enabling a version that was not disabled gets
    // the same reply.
    setWord(target.version(), "STATUS", "DISABLED", false);
    return reportReply(context, target.label() + " Enabled");
}

} // namespace qnsim::handlers
