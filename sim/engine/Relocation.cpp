/*
 * Moves the selected file versions to another VSET and FSET by rewriting their catalogue fields.
 * The destination and the selection are both settled before the first version is changed, so a
 * command that ends in an error moves nothing. After that each version is judged by itself: one
 * that is locked or already in place gets a report line and does not stop the others.
 */
#include "sim/engine/Relocation.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"
#include "sim/engine/VersionSelection.h"

namespace qnsim::handlers {

namespace {

// The location is written to the version, not to its file, so sibling versions stay where they
// are. With no volume name the extents keep their old location.
void moveTo(CataloguedVersion& selected, const std::string& vset, const std::string& fset, const std::string& volume)
{
    Record& version = selected.version();
    version.set("VSET", vset);
    version.set("FSET", fset);
    if (!volume.empty())
        for (Record& extent : version.children())
            extent.set("EXTENT_LOCATION", volume);
}

} // namespace

CommandReply relocate(CommandContext& context)
{
    const auto toVset = context.qualifiers.value("TO_VSET");
    if (!toVset || toVset->empty())
        return errorReply(MessageId::ItemNotSpecified, "/TO_VSET=");
    const Record* vsetRecord = context.model.find("vset", *toVset);
    if (vsetRecord == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + text::upper(*toVset));
    // Taken from the record, so that the moved versions and the report use the stored spelling and
    // not the one typed.
    const std::string vset(vsetRecord->get("VSET"));
    const std::string fsetWanted = context.qualifiers.valueOr("TO_FSET", "*");
    const std::optional<std::string> fset = destinationFset(context.model, vset, fsetWanted);
    if (!fset)
        return errorReply(MessageId::NotFound, "FSET " + text::upper(fsetWanted) + " in VSET " + vset);
    std::vector<CataloguedVersion> selected = selectVersions(context, SelectBy::Name);
    if (selected.empty())
        return errorReply(MessageId::NotFound, "no file versions match \"" + std::string(context.param(0)) + "\"");

    const std::string volume = destinationVolume(context.model, vset);
    std::vector<std::string> lines{"Relocating \"" + std::string(context.param(0)) + "\" to VSET " + vset + " FSET " +
                                   *fset + "."};
    size_t moved = 0;
    for (CataloguedVersion& entry : selected) {
        const Record& file = *entry.file;
        const Record& version = entry.version();
        // A version without its own VSET or FSET is located by its file's; once moved, its own
        // fields take over.
        const std::string_view fromVset = version.has("VSET") ? version.get("VSET") : file.get("VSET");
        const std::string_view fromFset = version.has("FSET") ? version.get("FSET") : file.get("FSET");
        // The lock test comes first, so a locked version that is already in the destination is
        // reported as locked.
        if (const std::string holder = otherLockHolder(context, entry); !holder.empty()) {
            lines.push_back(entry.label() + " is locked by " + holder + ": not relocated.");
        } else if (text::equalsNoCase(fromVset, vset) && text::equalsNoCase(fromFset, *fset)) {
            lines.push_back(entry.label() + " is already in VSET " + vset + " FSET " + *fset + ".");
        } else {
            moveTo(entry, vset, *fset, volume);
            lines.push_back(entry.label() + " relocated.");
            ++moved;
        }
    }
    // With three versions selected, one locked and one already in place, this reads "1 of 3 file
    // versions relocated."
    lines.push_back(std::to_string(moved) + " of " + std::to_string(selected.size()) + " file versions relocated.");
    // Without /REPORT the lines are dropped, but the moves above remain in effect.
    return reportLines(context, std::move(lines));
}

} // namespace qnsim::handlers
