/*
 * Builds the text listing of stored files that a parsed command selects. listFiles reads the
 * wanted version, walks the store's snapshots, keeps those that pass selected(), and lets
 * writeFile put each into a LineWriter, which packs items into lines of limited length.
 * matchesMask does the wildcard comparison behind the selection. The store is only read, and the
 * faults can add a long line or replace the total and the final status.
 */
#include "sim/qnsim/FileListing.h"

#include "sim/qnsim/FileCommand.h"
#include "sim/qnsim/FileStore.h"

#include <charconv>
#include <cstdio>

namespace qnsim {

namespace {

// The client reads a listing into lines of at most 153 characters; the items of a file stay well below that.
constexpr size_t LineLimit = 150;

char folded(char c, bool ignoreCase)
{
    // Folds ASCII letters alone, so the result does not depend on the locale.
    return ignoreCase && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string hex(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}

class LineWriter
{
public:
    void item(std::string_view keyword, std::string_view value)
    {
        std::string text = std::string(keyword) + "=" + std::string(value);
        // The 1 is the blank between items: with 140 characters in the line, an item of 9 still
        // fits (150) and one of 10 starts a new line. An item longer than the limit is not cut but
        // gets a line to itself.
        if (!m_line.empty() && m_line.size() + 1 + text.size() > LineLimit)
            newLine();
        if (!m_line.empty())
            m_line += ' ';
        m_line += text;
    }
    void newLine()
    {
        // An empty line is not stored, so a newLine() right after an automatic wrap or another
        // newLine() leaves no blank line in the listing.
        if (!m_line.empty())
            m_lines.push_back(std::move(m_line));
        // A moved-from string has an unspecified content; clearing makes it empty for the next
        // item.
        m_line.clear();
    }
    // Stores a line as it is, without the length limit. The pending line is flushed first so that
    // the order is kept.
    void raw(std::string line)
    {
        newLine();
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> finish()
    {
        newLine();
        return std::move(m_lines);
    }

private:
    std::string m_line;
    std::vector<std::string> m_lines;
};

std::string orNone(const std::string& value)
{
    return value.empty() ? "NONE" : value;
}

void writeFile(LineWriter& out, const FileVersion& file, CheckCodeType siteCheckCode, size_t frameSize)
{
    const FileAttributes& a = file.attributes;
    // Used for the file's size and for its one extent alike. It leaves out deleted records, as
    // RECORD_COUNT does, while MAX_LENGTH may come from a deleted one.
    const std::string size = std::to_string(file.byteCount());
    out.item("FILE", "\"" + a.name + "\"");
    out.item("GROUP", a.group);
    out.item("VERSION", std::to_string(file.version));
    out.item("FID", std::to_string(file.version));
    out.newLine();
    out.item("DATE", a.created);
    out.item("SIZE", size);
    out.item("REVISION", std::to_string(a.revision));
    out.item("DIRECT_REC", std::to_string(a.directRecords));
    out.newLine();
    out.item("LASTACCESS", a.lastAccess);
    out.item("MODIFIED_DIR", a.modified);
    out.item("MODIFIED_FILE", a.modified);
    out.item("BACKUP", a.backup);
    out.newLine();
    out.item("LIMIT", std::to_string(a.limit));
    out.item("PROTECTION", orNone(a.protection));
    out.item("VTF", orNone(a.vtf));
    out.item("ATF", std::to_string(a.atf));
    out.item("ORGANIZATION", a.organization);
    out.item("FILE_SYSTEM", a.text ? "65" : "66");
    out.newLine();
    out.item("HOST_TYPE", "33");
    out.item("FRAME_VER", "1");
    out.item("FRAME_SIZE", std::to_string(frameSize));
    out.item("FRAME_HDR", "20");
    out.item("RECORD_HDR", "5");
    out.item("HOST_UNIT", "8");
    out.newLine();
    out.item("MAX_LENGTH", std::to_string(file.maximumRecordLength()));
    out.item("RECORD_COUNT", std::to_string(file.liveRecordCount()));
    out.item("ATTRIBUTES", hex(a.recordAttributes));
    out.item("ACCESSES", std::to_string(a.accesses));
    // The file's own check code goes before the site's.
    out.item("EDC", std::to_string(int(a.checkCode.value_or(siteCheckCode))));
    out.item("STATUS", "OK");
    out.item("DESCRIPTOR", a.descriptor);
    out.newLine();
    out.item("VSET", a.volumeSet);
    out.item("FSET", a.fileSet);
    out.item("EXTENT_COUNT", a.location.empty() ? "0" : "1");
    out.newLine();
    // Matches the EXTENT_COUNT of 0 written above: a file without a location has no extent items
    // at all.
    if (a.location.empty())
        return;
    out.item("EXTENT_NUMBER", "1");
    out.item("EXTENT_SID", "1");
    out.item("EXTENT_DATE", a.created);
    out.item("EXTENT_WRITTEN", size);
    out.item("EXTENT_REVISION", std::to_string(a.revision));
    out.item("EXTENT_SIZE", size);
    out.newLine();
    out.item("EXTENT_LOCATION", a.location);
    out.item("EXTENT_LEVEL", std::string(1, a.level));
    out.item("EXTENT_STATUS", a.extentStatus);
    out.item("EXTENT_MF", a.extentMf);
    out.newLine();
    out.item("EXTENTS_DISPLAYED", "1");
    out.newLine();
}

bool maskQualifier(const FileCommand& command, std::string_view name, std::string_view value)
{
    const CommandQualifier* qualifier = command.find(name);
    // A qualifier that is absent selects everything; one with an empty value selects files whose
    // attribute is empty.
    return qualifier == nullptr || !qualifier->value || matchesMask(*qualifier->value, value, true);
}

bool selected(const FileCommand& command, const FileVersion& file)
{
    const FileAttributes& a = file.attributes;
    std::string group = command.value("GROUP", "*");
    // Cuts off the password: "G:P" becomes "G". A value such as ":P" becomes empty and is treated
    // as "*" below.
    group = group.substr(0, group.find(':'));
    const std::string level = command.value("LEVEL");
    return matchesMask(command.fileName, a.name, false) && matchesMask(group.empty() ? "*" : group, a.group, true) &&
           maskQualifier(command, "FSET", a.fileSet) && maskQualifier(command, "VSET", a.volumeSet) &&
           maskQualifier(command, "VOLUME", a.location) &&
           (level.empty() || (!a.location.empty() && level.size() == 1 && folded(level[0], true) == a.level));
}

} // namespace

bool matchesMask(std::string_view mask, std::string_view text, bool ignoreCase)
{
    // Iterative matching with one back-track point for the last '*'.
    size_t m = 0;
    // Trace for mask "*AB" on "AAB": the star first takes nothing and A matches A, then B fails
    // against the second A. The star then takes one character, and matching starts again behind it
    // with "AB", which succeeds.
    size_t t = 0;
    size_t star = std::string_view::npos;
    size_t starText = 0;
    while (t < text.size()) {
        // The star is tested before the plain comparison, so a '*' in the mask is a wildcard even
        // where the text holds a '*'.
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            starText = t;
        } else if (m < mask.size() && (mask[m] == '%' || folded(mask[m], ignoreCase) == folded(text[t], ignoreCase))) {
            ++m;
            ++t;
        } else if (star != std::string_view::npos) {
            // The last star takes one more character and the rest of the mask is tried again.
            // Earlier stars need no second try, since the last one can absorb whatever they would.
            m = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the mask may only be stars, which match nothing.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

FileListing listFiles(const FileCommand& command, const FileStore& store, const ListingFaults& faults,
                      CheckCodeType siteCheckCode, size_t frameSize)
{
    const std::string version = command.value("VERS", "0");
    int wanted = 0;
    const bool everyVersion = version == "*";
    if (!everyVersion) {
        const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), wanted);
        // The whole value must be a number: "-1" passes, "1X", "+1" and an empty value do not.
        if (error != std::errc() || end != version.data() + version.size())
            return {{}, {0x4000 | 1005, "Invalid version \"" + version + "\"."}};
    }
    std::vector<FileSnapshot> chosen;
    FileSnapshot wantedVersion; // of the name in hand; all() gives the versions of a name together
    for (const FileSnapshot& file : store.all()) {
        // The wanted version is looked up when the name changes, not for each version. If the name
        // has no such version the pointer is null, equals no file, and the name adds nothing. With
        // "*" the lookup is not used.
        if (!wantedVersion || wantedVersion->attributes.name != file->attributes.name)
            wantedVersion = store.find(file->attributes.name, wanted);
        // Compares the pointers, not the contents: the store hands out the same object from all()
        // and find() as long as the version is not replaced.
        if ((everyVersion || file == wantedVersion) && selected(command, *file))
            chosen.push_back(file);
    }
    if (chosen.empty())
        return {{}, {NoFilesStatus, "No files found."}};

    LineWriter out;
    for (size_t i = 0; i < chosen.size(); ++i) {
        writeFile(out, *chosen[i], siteCheckCode, frameSize);
        // The five characters of "NOTE=" count towards longLine, so 200 gives a line of 200
        // characters. It follows the first file alone.
        if (i == 0 && faults.longLine > 0)
            out.raw("NOTE=" + std::string(faults.longLine - 5, 'X'));
    }
    out.raw("Total files displayed=" + std::to_string(faults.total.value_or(int(chosen.size()))));
    return {out.finish(), faults.end.value_or(FinalStatus{})};
}

} // namespace qnsim
