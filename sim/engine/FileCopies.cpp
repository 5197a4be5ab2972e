/*
 * Copies versions of primary files to an archive or backup VSET by adding extents to their
 * records. Both commands run copyFiles and differ only in the CopyKind they pass. Its first pass
 * picks files and versions, finds a destination for each file and collects the copies, so a
 * refusal comes before anything has changed. Its second pass adds the extents, updates the
 * descriptors and builds the report. Between the passes a version is held by file pointer and
 * index, so neither the file list nor a version list may grow or shrink there.
 */
#include "sim/engine/FileCopies.h"

#include "sim/engine/Reply.h"
#include "sim/engine/Selection.h"
#include "sim/engine/Text.h"
#include "sim/engine/VersionSelection.h"

#include <algorithm>
#include <optional>
#include <variant>

namespace qnsim {

std::string descriptorWith(std::string_view descriptor, std::string_view word, bool present)
{
    std::string_view inner = text::trim(descriptor);
    if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
        inner = inner.substr(1, inner.size() - 2);
    // "none" stands for an empty list, so it goes before the word is added; otherwise "(none)"
    // with ARCHIVED would keep both. Taking ARCHIVED out of "(ARCHIVED)" leaves no words, and
    // "(none)" is written again.
    std::string words = text::withWord(inner, "none", false);
    words = text::withWord(words, word, present);
    return "(" + (words.empty() ? std::string("none") : words) + ")";
}

std::string fileVersions(size_t count)
{
    return std::to_string(count) + (count == 1 ? " file version" : " file versions");
}

std::vector<Record*> filesMatching(CommandContext& context)
{
    const std::string_view nameMask = context.param(0);
    const std::string groupMask = context.qualifiers.valueOr("GROUP", defaultMask(context.session.group));
    std::vector<Record*> files;
    // The pointers lead into the model's own records, so they hold only until a file is added or
    // erased. Callers must finish with them before they change the list.
    for (Record& file : context.model.records("file"))
        if (text::matchesMask(nameMask, file.get("FILE"), text::Case::Sensitive) &&
            text::matchesMask(groupMask, file.get("GROUP"), text::Case::Insensitive))
            files.push_back(&file);
    return files;
}

} // namespace qnsim

namespace qnsim::handlers {

namespace {

//! What tells CREATE BACKUP from ARCHIVE.
struct CopyKind
{
    std::string_view directory;  //!< of the copy-to VSET
    std::string_view vsetField;  //!< the primary VSET's field naming its copy-to VSET
    std::string_view fsetField;  //!< and its copy-to FSET
    std::string_view descriptor; //!< the word a copied version gets
    std::string_view done;       //!< "archived", "backed up"
};

constexpr CopyKind s_archive{"ARCHIVE", "ARCVSET", "ARCFSET", "ARCHIVED", "archived"};
constexpr CopyKind s_backup{"BACKUP", "BKPVSET", "BKPFSET", "BACKUP", "backed up"};

//! Where one version's copy goes.
struct Destination
{
    std::string vset;
    std::string fset;
    std::string volume;
};

//! A version to copy: the file, the version's index, and where it goes.
struct Copy
{
    Record* file;
    size_t index;
    Destination destination;
};

using Refusal = CommandReply;

bool valueGiven(const std::optional<std::string>& value)
{
    // Absent, blank and "*" all count as not given, which sends destinationFor to the defaults of
    // the primary VSET.
    return value && !text::trim(*value).empty() && text::trim(*value) != "*";
}

//! The copy-to VSET, FSET and volume for a file of the primary VSET; the refusal when there is none.
std::variant<Destination, Refusal> destinationFor(const CommandContext& context, const Record& primary,
                                                  const CopyKind& kind)
{
    const Qualifiers& q = context.qualifiers;
    const std::optional<std::string> toVset = q.value("TO_VSET");
    std::string vsetName = valueGiven(toVset) ? *toVset : std::string(primary.get(kind.vsetField));
    if (vsetName.empty() || text::equalsNoCase(vsetName, "none"))
        return errorReply(MessageId::ValueInvalid, "VSET " + std::string(primary.get("VSET")) + " has no " +
                                                       text::upper(kind.directory) + " VSET; give /TO_VSET=");
    const Record* vset = context.model.find("vset", vsetName);
    if (vset == nullptr)
        return errorReply(MessageId::NotFound, "VSET " + text::upper(vsetName));
    // The check covers the VSET from the primary's own field as well as one from /TO_VSET=, so an
    // archive copy cannot land in a backup VSET or the other way round.
    if (!text::equalsNoCase(vset->get("DIRECTORY"), kind.directory))
        return errorReply(MessageId::ValueInvalid, "VSET " + std::string(vset->get("VSET")) + " is not in the " +
                                                       std::string(kind.directory) + " directory");
    // The name is taken from the record found, so replies and later comparisons use the
    // catalogue's spelling and not the one typed.
    Destination destination{std::string(vset->get("VSET")), {}, {}};

    const auto inCopyVset = [&](const Record& fset) { return text::equalsNoCase(fset.get("VSET"), destination.vset); };
    const std::vector<Record>& fsets = context.model.records("fset");
    const std::optional<std::string> toFset = q.value("TO_FSET");
    const Record* fset = nullptr;
    if (valueGiven(toFset)) {
        // A named FSET has no fallback: one that lies in another VSET is refused just like an
        // unknown one.
        fset = context.model.find("fset", *toFset);
        if (fset == nullptr || !inCopyVset(*fset))
            return errorReply(MessageId::NotFound, "FSET " + text::upper(*toFset) + " in VSET " + destination.vset);
    } else {
        const Record* preferred = context.model.find("fset", primary.get(kind.fsetField));
        const auto first = std::find_if(fsets.begin(), fsets.end(), inCopyVset);
        // The primary VSET's preferred FSET counts only if it lies in the chosen VSET. That
        // matters when /TO_VSET= overrides the default, since the field may then name an FSET
        // elsewhere; the first FSET of the chosen VSET is used instead.
        fset = preferred != nullptr && inCopyVset(*preferred) ? preferred : first != fsets.end() ? &*first : nullptr;
        if (fset == nullptr)
            return errorReply(MessageId::NotFound, "an FSET in VSET " + destination.vset);
    }
    destination.fset = std::string(fset->get("FSET"));

    // The first volume in model order that is not write-locked is taken. If the VSET has volumes
    // A, B and C and A is locked, the copies go to B.
    for (const Record& volume : context.model.records("volume"))
        if (text::equalsNoCase(volume.get("VSET"), destination.vset) &&
            !text::containsWord(volume.get("STATE"), "WRITELOCKED")) {
            destination.volume = std::string(volume.get("VOLID"));
            return destination;
        }
    return errorReply(MessageId::ValueInvalid, "VSET " + destination.vset + " has no writable volume");
}

bool copiedTo(const CommandContext& context, const Record& version, std::string_view vset)
{
    // An extent names only its volume, so the VSET is reached through the volume's record. An
    // extent whose volume is not in the model does not count as a copy.
    return std::any_of(version.children().begin(), version.children().end(), [&](const Record& extent) {
        const Record* volume = context.model.find("volume", extent.get("EXTENT_LOCATION"));
        return volume != nullptr && text::equalsNoCase(volume->get("VSET"), vset);
    });
}

//! The indexes of the live versions /VERSION= names: all of them without it or with "*".
std::optional<std::vector<size_t>> chosenVersions(const CommandContext& context, const Record& file)
{
    // The caller tells three results apart: nullopt for malformed text, which refuses the whole
    // command, an empty list, which passes over this file, and the indexes to copy.
    const std::optional<std::string> wanted = context.qualifiers.value("VERSION");
    std::vector<size_t> indexes;
    if (!wanted || text::trim(*wanted).empty() || text::trim(*wanted) == "*") {
        for (size_t i = 0; i < file.children().size(); ++i)
            if (!isDeleted(file.children()[i]))
                indexes.push_back(i);
        return indexes;
    }
    const std::string_view number = text::trim(*wanted);
    // This looks at the characters alone: "-1" goes on to versionIndex, while "1a" is malformed.
    if (number.find_first_not_of("-0123456789") != std::string_view::npos)
        return std::nullopt;
    if (const std::optional<size_t> index = versionIndex(file, number))
        indexes.push_back(*index);
    return indexes;
}

bool placeMatches(const CommandContext& context, const Record& file)
{
    const std::string vsetMask = context.qualifiers.valueOr("VSET", "*");
    const std::string fsetMask = context.qualifiers.valueOr("FSET", "*");
    // An empty mask is replaced by "*", so /VSET= or /FSET= without a value filters nothing out.
    return text::matchesMask(vsetMask.empty() ? "*" : vsetMask, file.get("VSET"), text::Case::Insensitive) &&
           text::matchesMask(fsetMask.empty() ? "*" : fsetMask, file.get("FSET"), text::Case::Insensitive);
}

CommandReply copyFiles(CommandContext& context, const CopyKind& kind)
{
    const std::string mask(context.param(0));
    if (mask.empty())
        return errorReply(MessageId::FileNameBad, "empty file name");
    const bool incremental = !context.qualifiers.isSet("NOINCREMENTAL");
    const bool record = !context.qualifiers.isSet("NORECORD");

    // Every version is checked before the first is copied.
    std::vector<Copy> copies;
    size_t current = 0;
    bool anyFile = false;
    for (Record* file : filesMatching(context)) {
        const Record* primary = context.model.find("vset", file->get("VSET"));
        if (primary == nullptr || !text::equalsNoCase(primary->get("DIRECTORY"), "PRIMARY") ||
            !placeMatches(context, *file))
            continue;
        const std::optional<std::vector<size_t>> indexes = chosenVersions(context, *file);
        if (!indexes)
            return errorReply(MessageId::ValueInvalid, "/VERSION=" + context.qualifiers.valueOr("VERSION", ""));
        // A file without a chosen version does not count as found. If that holds for each matching
        // file, the command ends in NotFound below.
        if (indexes->empty())
            continue;
        anyFile = true;
        // The destination is worked out per file, because the matching files may lie in different
        // primary VSETs with different defaults.
        auto destination = destinationFor(context, *primary, kind);
        if (auto* refusal = std::get_if<Refusal>(&destination))
            return *refusal;
        for (size_t index : *indexes) {
            // With three live versions, one of which already has an extent in the copy-to VSET,
            // two are copied and one counts as current; /NOINCREMENTAL copies all three. If
            // everything is current the command still succeeds and reports 0 copies.
            if (incremental && copiedTo(context, file->children()[index], std::get<Destination>(destination).vset))
                ++current;
            else
                copies.push_back({file, index, std::get<Destination>(destination)});
        }
    }
    if (!anyFile)
        return errorReply(MessageId::NotFound, "no primary file matches \"" + mask + "\"");

    std::vector<std::string> lines;
    for (const Copy& copy : copies) {
        Record& version = copy.file->children()[copy.index];
        // The extent is appended to the version's own children, not to the file's version list, so
        // the indexes gathered in the first pass stay right.
        version.children().push_back(newExtent(context, version, copy.destination.volume));
        // This stands outside the test of /NORECORD, so a backup takes NOBACKUP away even when its
        // own word is not recorded.
        if (kind.descriptor == "BACKUP")
            version.set("DESCRIPTOR", descriptorWith(version.get("DESCRIPTOR"), "NOBACKUP", false));
        // /NORECORD leaves the word out although the extent has been added. The incremental test
        // looks at extents and not at this word, so a later run to the same VSET can still find
        // the version current.
        if (record)
            version.set("DESCRIPTOR", descriptorWith(version.get("DESCRIPTOR"), kind.descriptor, true));
        lines.push_back("FILE \"" + std::string(copy.file->get("FILE")) + "\" version " +
                        versionNumber(*copy.file, copy.index) + " " + std::string(kind.done) + " to VSET " +
                        copy.destination.vset + ", FSET " + copy.destination.fset + " on " + copy.destination.volume);
    }
    lines.push_back(fileVersions(copies.size()) + " " + std::string(kind.done) + ", " + std::to_string(current) +
                    " already current.");
    return reportLines(context, std::move(lines));
}

} // namespace

CommandReply archiveFiles(CommandContext& context)
{
    return copyFiles(context, s_archive);
}

CommandReply createBackup(CommandContext& context)
{
    return copyFiles(context, s_backup);
}

} // namespace qnsim::handlers
