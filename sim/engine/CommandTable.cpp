/*
 * Holds the command language as one constant table and finds the row that a tokenized line names.
 * The lookup makes two passes: the first settles the verb from the line's first word, the second
 * picks among that verb's rows by the object keyword in the second word. The release is tested
 * last, on the chosen row. Nothing runs here: the result points at the row, with its handler and
 * limits, and says how many words were used up. Both passes scan the whole table, so the rows of
 * one verb need not stand together, as those of CREATE and REMOVE do not.
 */
#include "sim/engine/CommandTable.h"

#include "sim/engine/CatalogueOperations.h"
#include "sim/engine/DirectoryExtracts.h"
#include "sim/engine/FileCopies.h"
#include "sim/engine/FilePurge.h"
#include "sim/engine/Handlers.h"
#include "sim/engine/Messages.h"
#include "sim/engine/PrimaryCopies.h"
#include "sim/engine/Relocation.h"
#include "sim/engine/Staging.h"
#include "sim/engine/SystemOperations.h"
#include "sim/engine/Text.h"
#include "sim/engine/VolumeOperations.h"
#include "sim/engine/WriteBack.h"

#include <array>

namespace qnsim {

namespace {

using namespace handlers;

// The adjacent literals are joined into one string with nothing put between them, so each piece
// but the last has to end in a space. Without it the last qualifier of one piece and the first of
// the next would run together, as in "/UNUSED=?/DIRECTORY=".
constexpr std::string_view s_showFile =
    "/XML /FULL /BRIEF /EXTENT /GROUP= /VSET= /FSET= /VERSION= /ORDER= /VOLUME= /BEFORE= /SINCE= /UNUSED=? "
    "/DIRECTORY= /LEVEL= /[NO]PRIMARY_EXISTS /[NO]BACKUP_EXISTS /[NO]ARCHIVE_EXISTS /DELETED /DAMAGED "
    "/[NO]BUFFERED /[NO]RESIDENT /[NO]BKP_ATTR /PASSWORDS=?";
// Used by CREATE BACKUP. It differs from the ARCHIVE list below only in lacking /NORECORD, so a
// qualifier meant for both kinds of copy has to be added to both strings.
constexpr std::string_view s_backupFiles =
    "/REPORT /GROUP= /VSET= /FSET= /VERSION= /TO_FSET= /TO_VSET= /NOINCREMENTAL /WAIT";
// Used by the ARCHIVE row, which has no object keyword, while its backup counterpart is an object
// of CREATE.
constexpr std::string_view s_archiveFiles =
    "/REPORT /GROUP= /VSET= /FSET= /VERSION= /TO_FSET= /TO_VSET= /NORECORD /NOINCREMENTAL /WAIT";
// Disabled and enabled are two separate names here, whereas HOLD is one name with a [NO] form. The
// table itself does not relate the two names to each other.
constexpr std::string_view s_showVolume =
    "/XML /FULL /BRIEF /VSET= /DEACTIVATED /DISABLED /ENABLED /EXPIRED /NEEDS_CLEANING /[NO]HOLD /PERM_LOCKED "
    "/RETIRE /WRITELOCKED /LOCATION= /FREE_POOL= /MEMO= /DIRECTORY=";

// Verbs and objects in alphabetical order within each verb. The minimum lengths keep every abbreviation the
// dialogs and the console server use unambiguous (SH, SY, VOL, DEV, MON, ...).
const std::array s_commands = {
    CommandSpec{"CONSOLE", 4, "", 0, "/ALL /REPLY=", 0, 1, console, "Lists operator messages or replies to one."},
    CommandSpec{"CREATE", 3, "ACCOUNT", 2,
                "/REPORT /COPY= /DISABLED /ENABLED /GROUP= /RIGHTS= /VSET= /FSET= /PRIVILEGE=", 1, 2, createAccount,
                "Creates an account; the optional second parameter is its password."},
    CommandSpec{"CREATE", 3, "FSET", 2,
                "/REPORT /VSET= /NONCONTIGUOUS /CONTIGUOUS /SIZE= /LIMIT= /UPDATE= /AUTO_STAGE /RETENTION= "
                "/FORCE_RETENTION /RPL_CLASS=",
                1, 1, createFset, "Creates a file set in a VSET."},
    CommandSpec{"CREATE", 3, "GROUP", 2, "/REPORT /PERF_BUF=", 1, 1, createGroup, "Creates a file group."},
    CommandSpec{"CREATE", 3, "VSET", 2,
                "/REPORT /CYCLE= /DEACTIVATE= /DIRECTORY= /EXPIRE= /[NO]HOLD /LIBRARY= /SIZE= /LIMIT= /MEDIA= "
                "/ARCVSET= /ARCFSET= /BKPVSET= /BKPFSET= /MEMO=",
                1, 1, createVset, "Creates a volume set."},
    CommandSpec{"DELETE", 3, "", 0, "/REPORT /DIRECTORY= /VERSION= /GROUP= /WAIT", 1, 1, deleteFile,
                "Deletes a file version."},
    CommandSpec{"DOWN", 3, "DEVICE", 3, "/REPORT", 1, 1, downDevice, "Takes a device down."},
    CommandSpec{"ENABLE", 3, "", 0, "/REPORT /DIRECTORY= /VERSION= /GROUP=", 1, 1, enableFile,
                "Enables a disabled file version."},
    CommandSpec{"HELP", 2, "", 0, "", 0, 8, help, "Shows the help topics or the help text of a topic."},
    CommandSpec{"LOCK", 3, "", 0, "/REPORT /VERSION= /GROUP=", 1, 1, lockFile,
                "Locks a file for the account's exclusive use."},
    CommandSpec{"MONITOR", 3, "", 0, "/ALL /INTERVAL= /XML /RESET /DRIVE /USAGE /LIBRARY /PERFORMANCE", 0, 0, monitor,
                "Reports system activity."},
    CommandSpec{"REMOVE", 3, "ACCOUNT", 2, "/REPORT /NOCONFIRM", 1, 1, removeAccount, "Removes an account."},
    CommandSpec{"REMOVE", 3, "GROUP", 2, "/REPORT /NOCONFIRM", 1, 1, removeGroup, "Removes a file group."},
    CommandSpec{"REMOVE", 3, "SCHEDULE", 3, "/REPORT", 1, 1, removeSchedule, "Removes a scheduled event."},
    CommandSpec{"RUN", 3, "", 0, "", 1, 3, runScript,
                "Runs a site procedure (DBNLIST, RPLLIST, HLMG_ISJOUR) or a host script (HELMGATE)."},
    CommandSpec{"SCHEDULE",
                3,
                "",
                0,
                "/REPORT /START= /SCHEDULE=",
                0,
                0,
                scheduleCommand,
                "Schedules the command that follows \"!\".",
                {0, 0},
                true},
    CommandSpec{"SERVICE", 3, "", 0, "", 1, 1, service, "Runs a service command on the host.", {0, 0}, true},
    CommandSpec{"SET", 3, "ACCOUNT", 2,
                "/REPORT /DISABLED /ENABLED /[NO]GROUP= /RIGHTS= /[NO]VSET= /[NO]FSET= /PRIVILEGE= /NEWPASSWORD", 0, 1,
                setAccount, "Changes an account; without a name the signed-on account."},
    CommandSpec{"SET", 3, "DEVICE", 3, "/REPORT /[NO]READ_ONLY", 1, 1, setDevice, "Changes a device's mode."},
    CommandSpec{"SET", 3, "FILE", 2,
                "/REPORT /GROUP= /VERSION= /LIMIT= /[NO]ARCHIVED /[NO]BACKUP /ATF= /RELINK=? /VTF= /RETENTION= "
                "/[NO]RPL_CLASS= /NOREPLICATED",
                1, 1, setFile, "Changes a file version's attributes."},
    CommandSpec{"SET", 3, "FSET", 2,
                "/REPORT /VSET= /SIZE= /LIMIT= /UPDATE= /RELEASE /[NO]AUTO_STAGE /[NO]RPL_CLASS= /RETENTION= "
                "/[NO]FORCE_RETENTION",
                1, 1, setFset, "Changes a file set."},
    CommandSpec{"SET", 3, "GROUP", 2, "/REPORT /PERF_BUF=", 1, 1, setGroup, "Changes a file group."},
    CommandSpec{"SET", 3, "SYSTEM", 2, "/REPORT", 1, 2, setSystem, "Changes a system parameter."},
    CommandSpec{"SET", 3, "USER", 2, "/[NO]GROUP=? /[NO]VSET=? /[NO]FSET=? /CONSOLE /REPORT", 0, 0, setUser,
                "Changes the session defaults."},
    CommandSpec{"SET", 3, "VOLUME", 3,
                "/REPORT /VSET= /CLEANED /CYCLE= /DEACTIVATE= /EXPIRE= /[NO]HOLD /MEMO= /WRITELOCK /UNWRITELOCK "
                "/ENABLE /DISABLE",
                1, 1, setVolume, "Changes a volume."},
    CommandSpec{"SET", 3, "VSET", 2,
                "/REPORT /[NO]ARCVSET= /ARCFSET= /[NO]BKPVSET= /BKPFSET= /CYCLE= /DEACTIVATE= /EXPIRE= /[NO]HOLD "
                "/LIBRARY=? /LIMIT= /MEMO= /RELEASE /SIZE=",
                1, 1, setVset, "Changes a volume set."},
    CommandSpec{"SHOW", 2, "ACCOUNT", 2, "/XML /FULL /BRIEF /FSET /VSET /GROUP /PRIVILEGE", 0, 1, showAccount,
                "Shows accounts; without a name the signed-on account."},
    CommandSpec{"SHOW",
                2,
                "CONFIGURATION",
                4,
                "/XML /FULL",
                0,
                0,
                showConfiguration,
                "Shows the hardware and software configuration.",
                {5, 2}},
    CommandSpec{"SHOW", 2, "DEVICE", 3, "/XML /FULL /BRIEF", 0, 1, showDevice, "Shows devices."},
    CommandSpec{"SHOW", 2, "FILE", 2, s_showFile, 0, 1, showFile, "Shows files."},
    CommandSpec{"SHOW", 2, "FSET", 2, "/XML /FULL /BRIEF /VSET=", 0, 1, showFset, "Shows file sets."},
    CommandSpec{"SHOW", 2, "GROUP", 2, "/XML /FULL /BRIEF /PERF_BUF", 0, 1, showGroup, "Shows file groups."},
    CommandSpec{"SHOW", 2, "LOCKS", 3, "/XML", 0, 1, showLocks, "Shows file locks by file id."},
    CommandSpec{"SHOW", 2, "PARTITION", 4, "/XML /VSET=", 1, 1, showPartition, "Shows the partitions of an FSET."},
    CommandSpec{"SHOW", 2, "SCHEDULE", 3, "/XML /FULL", 0, 1, showSchedule, "Shows scheduled events."},
    CommandSpec{"SHOW", 2, "SYSTEM", 2, "/XML", 0, 1, showSystem, "Shows system parameters."},
    CommandSpec{"SHOW", 2, "TIME", 2, "", 0, 0, showTime, "Shows the date and time."},
    CommandSpec{"SHOW", 2, "USER", 2, "/XML /FULL /NOCURRENT", 0, 1, showUser, "Shows signed-on users."},
    CommandSpec{"SHOW", 2, "VOLUME", 3, s_showVolume, 0, 1, showVolume, "Shows volumes."},
    CommandSpec{"SHOW", 2, "VSET", 2, "/XML /FULL /BRIEF /DIRECTORY= /[NO]HOLD /LIBRARY= /MEDIA= /MEMO=", 0, 1,
                showVset, "Shows volume sets."},
    CommandSpec{"UNDELETE", 4, "", 0, "/REPORT /DIRECTORY= /GROUP=", 1, 1, undeleteFile,
                "Restores the latest deleted version of a file."},
    CommandSpec{"UNLOCK", 3, "", 0, "/REPORT", 1, 1, unlockFile, "Releases a file lock by file id."},
    CommandSpec{"UP", 2, "DEVICE", 3, "/REPORT", 1, 1, upDevice, "Brings a device up."},
    // The system operations (SystemOperations.h).
    CommandSpec{"CHECKPOINT", 4, "", 0, "/REPORT /NOCONFIRM", 0, 0, checkpoint,
                "Writes a snapshot of the system files."},
    CommandSpec{"MESSAGE", 4, "", 0, "/UID= /BELL /SYSTEM /CANCEL /LOG /OPERATOR", 0, 1, message,
                "Sends a message to users."},
    CommandSpec{"MIGRATE", 3, "", 0,
                "/ALL /BY_VSET /MANDATORY= /WAIT /ORDER_BY= /MAXIMUM= /MINIMUM= /REPORT /BLANKS= /MEDIA=", 0, 2,
                migrate, "Migrates the performance buffer or files from one VSET to another, or loads blank volumes."},
    CommandSpec{"NEWLOG", 4, "", 0, "/ADMINISTRATION /USER /REPORT", 0, 0, newLog, "Opens new log versions."},
    CommandSpec{"RESERVE", 4, "SYSTEM", 3, "/CANCEL /REPORT", 0, 1, reserveSystem,
                "Restricts sign-ons to the account's users, or ends the restriction."},
    // The long volume operations (VolumeOperations.h).
    CommandSpec{"EXPORT", 3, "", 0, "/DIVIDE=? /NOCONFIRM /REPORT", 1, 1, exportVset, "Exports a VSET or its volumes."},
    CommandSpec{"IMPORT", 3, "", 0, "/MERGE /LIBRARY= /DIRECTORY= /MEDIA= /NOCONFIRM /REPORT", 1, 1, importVset,
                "Imports a VSET, or volumes into one."},
    CommandSpec{"MOVE", 4, "VOLUME", 3,
                "/DIRECTORY= /VSET= /LOCATION= /UNUSED= /DUPLEXED /FIRST_ALLOCATION= /LAST_ALLOCATION= "
                "/NEEDS_CLEANING /WRITELOCK /MEMO= /REPORT",
                2, 2, moveVolume, "Moves volumes to a shelf or library."},
    CommandSpec{"MOVE", 4, "VSET", 2, "/MEMO= /REPORT", 2, 2, moveVset, "Moves a VSET's volumes."},
    CommandSpec{"RECOVER", 4, "VOLUME", 3,
                "/DIRECTORY= /[NO]DISABLED /LAST_ALLOCATION= /ORDER= /LIMIT= /VSET= /WAIT /MAX_ERRORS= /DEADLINE= "
                "/ERASE /PREVIEW /NOCONFIRM /REPORT",
                1, 1, recoverVolume, "Recovers volumes."},
    CommandSpec{"RETIRE", 4, "VOLUME", 3,
                "/VSET= /MOUNTS=? /NOMOUNTS /ERASE /LIMIT= /MAX_ERRORS= /WAIT /DEADLINE= /REPORT", 1, 1, retireVolume,
                "Retires volumes."},
    CommandSpec{"SHUTDOWN", 4, "", 0, "/NOW /DELAY= /TIMEOUT= /CANCEL /NOCONFIRM", 0, 1, shutdown,
                "Shuts the storage manager down, now or after a delay, or cancels a pending shutdown."},
    // The catalogue operations (CatalogueOperations.h).
    CommandSpec{"CATALOG", 3, "VSET", 2, "/WAIT /REPORT /NOCONFIRM", 1, 1, catalogVset,
                "Adds the files of a VSET's volumes to the directory."},
    CommandSpec{"ERASE", 3, "VOLUME", 3, "/REPORT /NOCONFIRM /WAIT", 1, 1, eraseVolume, "Erases a volume."},
    CommandSpec{"ERASE", 3, "VSET", 2, "/REPORT /NOCONFIRM /WAIT", 1, 1, eraseVset, "Erases the volumes of a VSET."},
    CommandSpec{"UNCATALOG", 3, "VOLUME", 3, "/REPORT /NOCONFIRM /WAIT /NOREMOVE /NOARCHIVED", 1, 1, uncatalogVolume,
                "Removes the files of a volume from the directory."},
    CommandSpec{"UNCATALOG", 3, "VSET", 2, "/REPORT /NOCONFIRM /WAIT /NOREMOVE /NOARCHIVED", 1, 1, uncatalogVset,
                "Removes the files of a VSET from the directory."},
    CommandSpec{"VALIDATE", 3, "VOLUME", 3, "/REPORT /MAX_ERRORS=", 1, 1, validateVolume,
                "Reads every file extent on a volume."},
    // The copies and purges of files (FileCopies.h, FilePurge.h) and the write-back (WriteBack.h).
    CommandSpec{"ARCHIVE", 3, "", 0, s_archiveFiles, 1, 1, archiveFiles, "Copies primary files to an archive VSET."},
    CommandSpec{"CREATE", 3, "BACKUP", 2, s_backupFiles, 1, 1, createBackup, "Copies primary files to a backup VSET."},
    CommandSpec{"PURGE", 3, "", 0, "/REPORT /GROUP= /DIRECTORY= /KEEP= /WAIT", 1, 1, purgeFiles,
                "Deletes the older versions of files, keeping the newest ones."},
    CommandSpec{"REMOVE", 3, "FILE", 2, "/REPORT", 0, 0, removeFiles, "Empties the Deleted directory."},
    CommandSpec{"BACKUP", 3, "", 0, "/DRIVES= /ALL /REPORT", 0, 0, writeBack,
                "Writes new extents from the performance buffer back to their primary FSETs."},
    // Copies of files and the directory's extraction files (Relocation.h, PrimaryCopies.h, Staging.h,
    // DirectoryExtracts.h).
    CommandSpec{"CREATE", 3, "PRIMARY", 2,
                "/REPORT /DIRECTORY= /FID /GROUP= /VSET= /FSET= /VERSION= /TO_VSET= /TO_FSET= /WAIT", 1, 1,
                createPrimary, "Creates primary copies of archived or backed-up files."},
    CommandSpec{"EXTRACT", 3, "DIRECTORY", 3, "/REPORT /NOCONFIRM /GROUP= /TO_VSET= /TO_FSET= /VTF= /INCREMENTAL", 0, 0,
                extractDirectory, "Writes the directory to an extraction file."},
    CommandSpec{
        "RELOCATE", 3, "", 0,
        "/REPORT /DIRECTORY= /GROUP= /VOLUME= /VSET= /FSET= /VERSION= /BEFORE= /SINCE= /TO_FSET= /TO_VSET= /WAIT", 1, 1,
        relocate, "Moves file versions to another VSET and FSET."},
    CommandSpec{"RESTORE", 4, "DIRECTORY", 3, "/REPORT /NOCONFIRM /GROUP= /ID= /PREVIEW", 0, 0, restoreDirectory,
                "Restores the directory from an extraction file."},
    CommandSpec{"STAGE", 3, "", 0, "/REPORT /GROUP= /VERSION= /SPECIAL", 1, 1, stage,
                "Queues a file's transfer to the performance buffer."},
};

// Stores the MessageId as the error's integer code, so that a caller can turn the number back into
// the message. The text is only the detail that goes with it, such as the word that was not
// recognized.
platform::Error lookupError(MessageId id, std::string text)
{
    return platform::Error{static_cast<int>(id), std::move(text)};
}

} // namespace

// The span refers to the static array and copies nothing. The array is constant and lives as long
// as the program, so the span, and the row pointers that lookupCommand() hands out, stay valid
// without anyone owning them.
std::span<const CommandSpec> commandTable()
{
    return s_commands;
}

// The rule behind every abbreviation of a verb or object. With SHOW and a minimum of 2, "sh",
// "SHO" and "show" match; "S" is too short, "SHOWS" is longer than the keyword, and "SHW" is no
// beginning of it. The function judges one keyword alone: it cannot tell whether the same input
// also fits another, so the minimums in the table have to keep keywords apart.
bool matchesKeyword(std::string_view input, std::string_view keyword, size_t minimum)
{
    // An empty input is a beginning of every keyword and would match when the minimum is 0.
    // Refusing longer inputs also keeps the comparison below from having to deal with letters
    // beyond the keyword's end.
    if (input.empty() || input.size() > keyword.size())
        return false;
    // The full keyword is accepted even if its minimum were set larger than its length, so a row
    // can't become unreachable through too high a minimum.
    if (input.size() < minimum && input.size() != keyword.size())
        return false;
    // Cuts the keyword to the input's length, so that equality means the input is a beginning of
    // it: "VOL" is compared with the first three letters of VOLUME.
    return text::equalsNoCase(input, keyword.substr(0, input.size()));
}

// Settles only which row applies. "SHOW FILE X" gives the SHOW FILE row with two words used, so X
// at index 2 is the first parameter; "DELETE X" gives the DELETE row with one word used. Parameter
// counts, qualifiers and the tail are left unchecked, and whether a word was quoted plays no part
// in the matching.
platform::Result<CommandMatch> lookupCommand(const CommandLine& line, std::pair<int, int> release)
{
    // A line may hold qualifiers or a tail and still have no words, so testing for words, not for
    // an empty line, is what makes reading the first word valid.
    if (line.words.empty())
        return lookupError(MessageId::CommandUndefined, "no verb");
    std::string_view verbWord = line.words[0].text;
    std::string_view verb;
    // Runs through the whole table instead of stopping at the first match, because a clash with
    // another verb can only be seen once every row has been tried.
    for (const CommandSpec& spec : s_commands) {
        if (!matchesKeyword(verbWord, spec.verb, spec.verbMinimum))
            continue;
        // Compares the verb's text, not the row, since one verb fills many rows: "SET" meets the
        // row of each SET object and is still one verb. The present minimums keep all verbs apart
        // (RESE for RESERVE, REST for RESTORE), so this branch guards against a new row whose
        // minimum is too small.
        if (!verb.empty() && verb != spec.verb)
            return lookupError(MessageId::CommandUndefined, "\"" + std::string(verbWord) + "\" is ambiguous");
        // Keeps the table's full spelling instead of the typed one, so "sh" becomes SHOW. The
        // second pass can then compare exactly, and messages name the whole verb.
        verb = spec.verb;
    }
    // Also reached by a known verb cut too short: "RES" is below the minimum of 4 of both RESERVE
    // and RESTORE, so it counts as unknown, not as ambiguous.
    if (verb.empty())
        return lookupError(MessageId::CommandUndefined, "\"" + text::upper(verbWord) + "\"");

    // The two candidates are kept apart so that their order in the table does not matter: a row
    // with a matching object wins over a plain verb row wherever it stands.
    const CommandSpec* withoutObject = nullptr;
    const CommandSpec* found = nullptr;
    for (const CommandSpec& spec : s_commands) {
        if (spec.verb != verb)
            continue;
        // The word count is tested before the second word is read, as the line may hold the verb
        // alone. Unlike verbs, objects get no ambiguity check: if two objects of one verb matched,
        // the later row would replace the earlier one. The object minimums must therefore differ
        // within a verb, as FI and FS do for SHOW FILE and SHOW FSET.
        if (spec.object.empty())
            withoutObject = &spec;
        else if (line.words.size() > 1 && matchesKeyword(line.words[1].text, spec.object, spec.objectMinimum))
            found = &spec;
    }
    // A plain verb row takes any second word as its parameter, so "DELETE ACCOUNT" concerns a file
    // named ACCOUNT and raises no keyword error. The errors remain for verbs that have only object
    // rows: "SHOW FOO" names FOO as the bad keyword, while "SHOW" alone is told that an object is
    // needed.
    CommandMatch match;
    if (found != nullptr)
        match = {found, 2};
    else if (withoutObject != nullptr)
        match = {withoutObject, 1};
    else if (line.words.size() > 1)
        return lookupError(MessageId::KeywordInvalid, "\"" + text::upper(line.words[1].text) + "\"");
    else
        return lookupError(MessageId::KeywordInvalid, std::string(verb) + " needs an object keyword");
    // Pairs compare by the first number, then by the second. SHOW CONFIGURATION has {5, 2}:
    // release {5, 1} is refused, {5, 2} and {6, 0} pass. Rows that leave the default {0, 0} pass
    // for every release that is not negative. The error is the one for an undefined command, so an
    // older release answers as if the command did not exist.
    if (release < match.spec->since)
        return lookupError(MessageId::CommandUndefined,
                           "\"" + std::string(verb) + " " + std::string(match.spec->object) + "\"");
    return match;
}

} // namespace qnsim
