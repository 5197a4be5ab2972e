/*
 * Builds the command lines of a metadata backup, reads such lines back out of scheduled events and
 * judges the values a backup depends on. Names pass checkOperand before they are joined into a
 * line, so a refusal returns before any text is assembled around them. Going the other way,
 * backupParameters and backedUpDatabase rely on the order in which backupCommand lays out its
 * options, with the database last. The parameter half runs from readBackupParameters through
 * setBackupParameter to invalidBackupParameter, whose result invalidParameterText words for the
 * user. Nothing is kept between calls.
 */
#include "admin/storage/BackupModel.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/XMLData.h"

#include <algorithm>
#include <cctype>

namespace arkadmin::storage {

namespace {

std::string upperCase(std::string_view text)
{
    std::string result(text);
    // The cast matters: std::toupper is undefined for a negative char other than EOF, which a
    // non-ASCII byte can be where char is signed.
    for (char& ch : result)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return result;
}

bool plainNameChar(char ch)
{
    return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '$' || ch == '_' || ch == '-' || ch == '.';
}

// A script operand: empty (where allowed) or a plain name.
std::optional<Refusal> checkOperand(std::string_view field, std::string_view value)
{
    // An empty value passes because all_of is true for an empty range; backupCommand needs that
    // for a dialog opened without a database.
    if (std::all_of(value.begin(), value.end(), plainNameChar))
        return std::nullopt;
    return Refusal{std::string(field), "The " + std::string(field) + " \"" + std::string(value) +
                                           "\" may hold only letters, digits, \"$\", \"_\", \"-\" and \".\"; nothing "
                                           "was sent."};
}

bool isOverride(std::string_view value)
{
    return !value.empty() && value != kDefaultOverride;
}

std::string withoutQuotes(std::string_view text)
{
    std::string result;
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), [](char ch) { return ch != '"'; });
    return result;
}

bool listed(const std::vector<std::string>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// Choosing by backupHasOverrides keeps the script and the options offered for it switching at the
// same release.
std::string_view backupScript(std::string_view qdRelease)
{
    return backupHasOverrides(qdRelease) ? "arkdb_backup" : "meta_bkup";
}

bool backupHasOverrides(std::string_view qdRelease)
{
    return GenFuncs::ReleaseAtLeast(qdRelease, "3.3");
}

LineOrRefusal backupCommand(const BackupOptions& options)
{
    if (auto refusal = checkOperand("database name", options.database))
        return *refusal;
    std::string overrides;
    if (options.overrides) {
        for (const auto& [name, value] : {std::pair<std::string_view, const std::string&>{"VSET", options.vset},
                                          {"FSET", options.fset},
                                          {"VTF", options.vtf}}) {
            // This test must come before checkOperand, which would refuse the angle brackets of
            // "<default>".
            if (!isOverride(value))
                continue;
            if (auto refusal = checkOperand(name, value))
                return *refusal;
            // Joins with commas only between entries: vset "V1", fset "<default>" and vtf "T1"
            // give "VSET=V1,VTF=T1".
            overrides += (overrides.empty() ? "" : ",") + std::string(name) + "=" + value;
        }
    }
    // The double quote opened here is closed in the return statement, so every option has to be
    // appended in between.
    std::string line = "RUN HELMGATE \"./" + options.script + " -n";
    if (options.force)
        line += " -force";
    if (options.journal)
        line += " -j";
    if (!overrides.empty())
        line += " -s " + overrides;
    // The length is checked on the finished line, closing quote included. With no database and no
    // options the line ends in -n, a blank and the quote.
    return lengthChecked(line + " " + options.database + "\"");
}

LineOrRefusal journalingLine(std::string_view database)
{
    if (auto refusal = checkOperand("database name", database))
        return *refusal;
    return "RUN HLMG_ISJOUR \"" + std::string(database) + "\"";
}

bool isBackupEvent(std::string_view command, std::string_view script)
{
    // An empty script is ruled out first, since find would locate it in every command and count
    // each event as a backup.
    return !script.empty() && upperCase(command).find(upperCase(script)) != std::string::npos;
}

std::string backupParameters(std::string_view command)
{
    const std::string text = upperCase(command);
    size_t from = 0;
    // "-FORCE " is looked for first because backupCommand writes it after "-n". A command ending
    // in -n -force DB1 yields DB1, one ending in -n -j DB1 yields -J DB1, and one with neither
    // marker is returned whole.
    if (const size_t force = text.find("-FORCE "); force != std::string::npos)
        from = force + 7;
    else if (const size_t name = text.find("-N "); name != std::string::npos)
        from = name + 3;
    return withoutQuotes(std::string_view(text).substr(from));
}

std::string backedUpDatabase(std::string_view command)
{
    std::string text = withoutQuotes(command);
    // Blanks are trimmed after the quotes are gone, because a line built without a database ends
    // in a blank before its closing quote. Untrimmed, the last word would come out empty instead
    // of as the option.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    const size_t blank = text.rfind(' ');
    const std::string last = blank == std::string::npos ? text : text.substr(blank + 1);
    // A line that ends with an option names no database (the dialog was opened without one).
    return last.starts_with('-') ? std::string() : upperCase(last);
}

BackupParameters readBackupParameters(std::string_view reply)
{
    BackupParameters values;
    TXMLData xml(reply);
    if (!xml.Valid()) {
        values.error = xml.ErrorText();
        return values;
    }
    // An answer without entries leaves all fields empty and sets no error, so it is
    // invalidBackupParameter that later rejects it.
    if (xml.OpenList("SYSINFO") <= 0 || !xml.AtElement())
        return values;
    do {
        setBackupParameter(values, xml.GetText("SYSNAME"), xml.GetText("SYSVAL"));
    } while (xml.Next());
    return values;
}

void setBackupParameter(BackupParameters& values, std::string_view name, std::string value)
{
    const std::string upper = upperCase(name);
    if (upper == "SQL_BKUP_ACCOUNT")
        values.account = std::move(value);
    else if (upper == "SQL_BKUP_FSET")
        values.fset = std::move(value);
    else if (upper == "SQL_BKUP_GROUP")
        values.group = std::move(value);
    else if (upper == "SQL_BKUP_LIMIT")
        values.limit = std::move(value);
    else if (upper == "SQL_BKUP_VSET")
        values.vset = std::move(value);
}

std::optional<std::string> invalidBackupParameter(const BackupParameters& values, const BackupLists& lists)
{
    // Each failing check overwrites the one before, so an unlisted group together with an empty
    // limit reports SQL_BKUP_LIMIT. Names must match a list entry exactly, case included.
    std::optional<std::string> failed;
    if (!listed(lists.accounts, values.account))
        failed = "SQL_BKUP_ACCOUNT";
    if (!listed(lists.groups, values.group))
        failed = "SQL_BKUP_GROUP";
    if (!listed(lists.vsets, values.vset))
        failed = "SQL_BKUP_VSET";
    // BackupLists carries no FSETs, so this value and the limit are only tested for being present.
    if (values.fset.empty())
        failed = "SQL_BKUP_FSET";
    if (values.limit.empty())
        failed = "SQL_BKUP_LIMIT";
    return failed;
}

std::string invalidParameterText(std::string_view name)
{
    return "The system parameter " + std::string(name) +
           ", which is used in this operation, doesn't have a valid value. Check this and other related SQL_BKUP "
           "parameters before proceeding.";
}

} // namespace arkadmin::storage
