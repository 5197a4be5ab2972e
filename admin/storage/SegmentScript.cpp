/*
 * Builds two storage commands for one file as separate CommandLine objects, then turns both into
 * text, so a caller gets either the pair of lines or a single refusal. Nothing is kept between
 * calls. A separate helper joins a folder and a file name into a path.
 */
#include "admin/storage/SegmentScript.h"

namespace arkadmin::storage {

std::variant<std::vector<std::string>, Refusal> segmentFileLines(std::string_view file, std::string_view group,
                                                                 const SegmentCopyOptions& options)
{
    const std::string field = "file name \"" + std::string(file) + "\"";
    const std::string groupField = "group of " + std::string(file);
    CommandLine mark("SET FILE");
    mark.quoted(field, file).flag(options.backup ? "BACKUP" : "ARCHIVED");
    if (options.withVersion)
        mark.flag("VERSION=0");
    mark.value("GROUP", groupField, group).report();
    CommandLine copy(options.backup ? "CREATE BACKUP" : "ARCHIVE");
    copy.quoted(field, file).value("GROUP", groupField, group);
    if (options.withVersion)
        copy.flag("VERSION=0");
    copy.report()
        .value("TO_FSET", "Copy to FSET", options.toFSET, KeyFilter::FSETNames)
        .value("TO_VSET", "Copy to VSET", options.toVSET)
        .flag("NORECORD", !options.backup && !options.record)
        .flag("NOINCREMENTAL", !options.incremental)
        .flag("WAIT", options.wait);
    std::vector<std::string> lines;
    // The marking line is built first, and a refusal of either line ends the call, so half a pair
    // is not handed out. value_or covers a build that yields neither text nor a refusal of its
    // own.
    for (CommandLine* line : {&mark, &copy}) {
        std::optional<std::string> text = line->build();
        if (!text)
            return line->refusal().value_or(Refusal{field, "The line for " + std::string(file) + " is refused."});
        lines.push_back(std::move(*text));
    }
    return lines;
}

std::filesystem::path fileInFolder(const std::string& folder, const std::filesystem::path& fallback,
                                   std::string_view name)
{
    const std::filesystem::path base = folder.empty() ? fallback : std::filesystem::path(folder);
    return base / std::filesystem::path(std::string(name));
}

} // namespace arkadmin::storage
