/*
 * Marks one version of a file as BUFFERED in the model and answers that the transfer is queued.
 * The file and the version are both resolved before anything is written, so a failed lookup
 * changes nothing.
 */
#include "sim/engine/Staging.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"

namespace qnsim::handlers {

CommandReply stage(CommandContext& context)
{
    const std::string name(context.param(0));
    Record* file = findFileForCommand(context, name);
    if (file == nullptr)
        return errorReply(MessageId::FileNameBad, "\"" + name + "\"");
    const std::string versionText = context.qualifiers.valueOr("VERSION", "0");
    const std::optional<size_t> index = versionIndex(*file, versionText);
    if (!index)
        return errorReply(MessageId::NotFound, "version " + versionText + " of \"" + name + "\"");
    Record& version = file->children()[*index];
    const std::string_view descriptor = version.get("DESCRIPTOR");
    // A descriptor of "none" or blank text is replaced by an empty list first; otherwise BUFFERED
    // would be added beside the word "none".
    const bool none = text::containsWord(descriptor, "none") || text::trim(descriptor).empty();
    version.set("DESCRIPTOR", text::withWord(none ? "()" : descriptor, "BUFFERED", true));
    // The qualifier only alters the wording of the answer; the version is marked the same way with
    // or without it.
    const bool special = context.qualifiers.isSet("SPECIAL");
    return linesReply({"STAGE of FILE \"" + name + "\" version " + versionNumber(*file, *index) + " in group " +
                       std::string(file->get("GROUP")) + (special ? " (special extents only)" : "") + " queued."});
}

} // namespace qnsim::handlers
