/*
 * Gives catalogued versions a primary copy in a chosen VSET. The command first settles the
 * destination (VSET, FSET, volume), then selects the versions, and changes records only after
 * every check has passed, so an error reply leaves the catalogue as it was. Each version is then
 * handled alone: its present copies are worked out, and it is either reported as already done or
 * given the new copy and its extent.
 */
#include "sim/engine/PrimaryCopies.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"
#include "sim/engine/VersionSelection.h"

namespace qnsim::handlers {

namespace {

//! The directories holding a copy: the COPIES field, or the directory of the version's VSET.
std::string copiesOf(const SiteModel& model, const CataloguedVersion& selected)
{
    const Record& version = selected.version();
    // A blank COPIES field counts as a missing one, and the directory is then taken from the VSET.
    if (version.has("COPIES") && !text::trim(version.get("COPIES")).empty())
        return text::upper(version.get("COPIES"));
    // The version's own VSET goes before the file's, which serves only when the version has no
    // such field.
    const std::string_view vset = version.has("VSET") ? version.get("VSET") : selected.file->get("VSET");
    const Record* vsetRecord = model.find("vset", vset);
    // An unknown VSET gives an empty list, so the version is treated as having no primary copy.
    return vsetRecord ? text::upper(vsetRecord->get("DIRECTORY")) : std::string();
}

// Takes the list worked out by copiesOf() instead of the stored field: a version without COPIES in
// an ARCHIVE VSET must be recorded with ARCHIVE as well as PRIMARY, because a filled COPIES field
// hides the VSET's directory from then on.
void addPrimaryCopy(const CommandContext& context, CataloguedVersion& selected, const std::string& copies,
                    const std::string& volume)
{
    Record& version = selected.version();
    version.set("COPIES", text::withWord(copies, "PRIMARY", true));
    version.children().push_back(newExtent(context, version, volume));
}

} // namespace

CommandReply createPrimary(CommandContext& context)
{
    // A missing /DIRECTORY becomes an empty string and is refused by the same test as a wrong
    // value.
    const std::string directory = text::upper(context.qualifiers.valueOr("DIRECTORY", ""));
    if (directory != "ARCHIVE" && directory != "BACKUP")
        return errorReply(MessageId::ValueInvalid, "/DIRECTORY=" + directory + ": ARCHIVE or BACKUP");
    // Without /TO_VSET the session's own VSET is the destination, and it has to pass the same
    // checks.
    const std::string toVset = context.qualifiers.valueOr("TO_VSET", context.session.vset);
    const Record* vsetRecord = context.model.find("vset", toVset);
    if (vsetRecord == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + text::upper(toVset));
    // The name is taken from the record, so replies show it as stored and not as typed.
    const std::string vset(vsetRecord->get("VSET"));
    if (!text::equalsNoCase(vsetRecord->get("DIRECTORY"), "PRIMARY"))
        return errorReply(MessageId::ValueInvalid, "/TO_VSET=" + vset + ": not a VSET of the Primary directory");
    const std::string fsetWanted = context.qualifiers.valueOr("TO_FSET", "*");
    const std::optional<std::string> fset = destinationFset(context.model, vset, fsetWanted);
    if (!fset)
        return errorReply(MessageId::NotFound, "FSET " + text::upper(fsetWanted) + " in VSET " + vset);
    const std::string volume = destinationVolume(context.model, vset);
    // The new extent needs a volume, so a VSET without one is refused before any version is
    // touched.
    if (volume.empty())
        return errorReply(MessageId::ValueInvalid, "VSET " + vset + " has no volume");
    const bool byFid = context.qualifiers.isSet("FID");
    std::vector<CataloguedVersion> selected = selectVersions(context, byFid ? SelectBy::FileId : SelectBy::Name);
    const std::string named = (byFid ? "file id " : "") + std::string("\"") + std::string(context.param(0)) + "\"";
    if (selected.empty())
        return errorReply(MessageId::NotFound, "no " + text::upper(directory) + " copy of " + named);

    std::vector<std::string> lines{"Creating primary copies of " + named + " in VSET " + vset + " FSET " + *fset + "."};
    size_t created = 0;
    for (CataloguedVersion& entry : selected) {
        const std::string copies = copiesOf(context.model, entry);
        // The copies are worked out anew for each entry, so a version that gained its primary copy
        // earlier, in this run or a previous one, is not given a second extent.
        if (text::containsWord(copies, "PRIMARY")) {
            lines.push_back(entry.label() + " already has a primary copy.");
            continue;
        }
        addPrimaryCopy(context, entry, copies, volume);
        lines.push_back(entry.label() + ": primary copy created on volume " + volume + ".");
        ++created;
    }
    // Counts the new copies only: three versions selected, one of them already primary, gives "2
    // primary copies created."
    lines.push_back(std::to_string(created) + " primary copies created.");
    return reportLines(context, std::move(lines));
}

} // namespace qnsim::handlers
