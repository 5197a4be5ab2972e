/*
 * Turns the storage manager's list of expired surfaces into command lines and puts lines on disk.
 * Surfaces read from the XML are paired by volume; volumes that find a partner feed both the
 * script and the log, while single ones appear in the log alone. The functions share no state and
 * hand their results on by value, so the caller decides the order and can stop at the first error
 * text or refusal. The file step takes lines of text and knows nothing of volumes.
 */
#include "admin/storage/FreeExpired.h"

#include "admin/frame/ScriptFiles.h"
#include "admin/frame/XMLData.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace arkadmin::storage {

std::variant<std::vector<ExpiredEntry>, std::string> readExpiredSurfaces(std::string_view document)
{
    TXMLData xml(document);
    if (!xml.Valid())
        return xml.ErrorText();
    std::vector<ExpiredEntry> surfaces;
    if (xml.OpenList("VOLINFO") <= 0)
        return surfaces;
    do {
        // In a do-while loop, continue goes to the condition, so a skipped position still advances
        // through Next().
        if (!xml.AtElement())
            continue;
        std::string volume = xml.GetText("VOLID");
        std::erase(volume, '"');
        if (!volume.empty())
            surfaces.push_back({volume, xml.GetText("VSET")});
    } while (xml.Next());
    return surfaces;
}

PerfectedVolumes perfectVolumes(std::vector<ExpiredEntry> surfaces)
{
    // The sort runs on the full surface ids, before the last two characters are cut. OEB002:A
    // therefore comes before OEB002:B, both become OEB002, and the A entry with its VSET is the
    // one kept.
    std::stable_sort(surfaces.begin(), surfaces.end(),
                     [](const ExpiredEntry& a, const ExpiredEntry& b) { return a.volume < b.volume; });
    for (ExpiredEntry& surface : surfaces)
        surface.volume.resize(surface.volume.size() >= 2 ? surface.volume.size() - 2 : 0);
    // An id too short to hold a surface suffix names no volume.
    std::erase_if(surfaces, [](const ExpiredEntry& surface) { return surface.volume.empty(); });
    // Marked means left out of processed. A pair marks its later entry and leaves the earlier one,
    // while an entry without a partner marks itself and is noted as ignored.
    std::vector<bool> marked(surfaces.size(), false);
    PerfectedVolumes volumes;
    for (size_t index = 0; index < surfaces.size(); ++index) {
        if (marked[index])
            continue;
        const auto later =
            std::find_if(surfaces.begin() + long(index) + 1, surfaces.end(),
                         [&](const ExpiredEntry& other) { return other.volume == surfaces[index].volume; });
        if (later != surfaces.end()) {
            marked[size_t(later - surfaces.begin())] = true;
        } else {
            marked[index] = true;
            volumes.ignored.push_back(surfaces[index].volume);
        }
    }
    for (size_t index = 0; index < surfaces.size(); ++index)
        if (!marked[index])
            volumes.processed.push_back(surfaces[index]);
    return volumes;
}

std::variant<std::vector<std::string>, Refusal> freeExpiredScript(std::vector<ExpiredEntry> processed, bool wait)
{
    std::stable_sort(processed.begin(), processed.end(),
                     [](const ExpiredEntry& a, const ExpiredEntry& b) { return a.vset < b.vset; });
    std::vector<std::string> lines;
    const auto add = [&lines](CommandLine& line) -> std::optional<Refusal> {
        std::optional<std::string> text = line.build();
        if (!text)
            return line.refusal().value_or(Refusal{"", "The script line is refused."});
        lines.push_back(std::move(*text));
        return std::nullopt;
    };
    const auto release = [&add](const std::string& vset) {
        CommandLine line("SET VSET");
        line.operand("VSET " + vset, vset).flag("RELEASE").report();
        return add(line);
    };
    // front() below needs at least one entry; no volumes give an empty script.
    if (processed.empty())
        return lines;
    std::string current = processed.front().vset;
    for (const ExpiredEntry& entry : processed) {
        const std::string field = "volume " + entry.volume;
        CommandLine uncatalog("UNCATALOG VOLUME");
        uncatalog.operand(field, entry.volume).flag("WAIT", wait).noConfirm().report();
        CommandLine erase("ERASE VOLUME");
        erase.operand(field, entry.volume).noConfirm().report();
        // The first refused line ends the work and drops the lines built so far, so a partial
        // script is not returned.
        for (CommandLine* line : {&uncatalog, &erase})
            if (auto refusal = add(*line))
                return *refusal;
        // The new VSET's first volume is already written here. V1 in S1 and V2 in S2 give the
        // UNCATALOG and ERASE lines of both volumes, then the release of S1, then that of S2.
        if (entry.vset != current) {
            if (auto refusal = release(current))
                return *refusal;
            current = entry.vset;
        }
    }
    // The loop releases a VSET only when another one follows, so the last is still to do.
    if (auto refusal = release(current))
        return *refusal;
    return lines;
}

std::vector<std::string> freeExpiredLog(const PerfectedVolumes& volumes, std::string_view when)
{
    std::vector<std::string> lines{"", "Free Expired Volumes Log   " + std::string(when), "",
                                   "Ignored these volumes because only one surface was expired:", ""};
    for (const std::string& volume : volumes.ignored)
        lines.push_back("   " + volume);
    lines.insert(lines.end(), {"", "Processed these volumes for return to the Free Pool:", ""});
    for (const ExpiredEntry& entry : volumes.processed)
        lines.push_back("   " + entry.volume);
    return lines;
}

std::optional<std::string> replaceFile(const std::filesystem::path& target, const std::vector<std::string>& lines)
{
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    // Cleared so that an older error is not reported for this write; EIO stands in when the write
    // fails without setting errno.
    errno = 0;
    if (!writeScriptLines(temporary, lines)) {
        // Saved before remove(), which may change errno.
        const int error = errno != 0 ? errno : EIO;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::generic_category().message(error) + ": " + target.string();
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, target, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return renamed.message() + ": " + target.string();
    }
    return std::nullopt;
}

} // namespace arkadmin::storage
