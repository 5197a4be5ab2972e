/*
 * Builds the text of loader control files and puts it on disk. The rows of subspaceQuery become
 * list entries through subspaceEntry, and subspaceOperand cuts the chosen entry back to the
 * operand that loadIndexText and mergeText place on their SUBSPACE line. Those two do not check
 * names, so unwritableName has to be asked before them. writeControlFile comes last and reports
 * failure by exception.
 */
#include "admin/database/ControlFiles.h"

#include "admin/database/SQLText.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

namespace arkadmin::database {

namespace {

// The cast matters where char is signed: a byte from 0x80 up would be negative there and pass for
// a control character.
bool isControl(char ch)
{
    return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
}

// The segment lines: each on its own line, all but the last ended by `separator`, the last by `end`.
std::string listLines(const std::vector<std::string>& items, std::string_view separator, std::string_view end,
                      bool quoted)
{
    // Items A and B with ", " and an empty end give "A, " and "B", each followed by CR LF; an
    // empty list gives no text at all.
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string item = quoted ? "'" + items[i] + "'" : items[i];
        text += item + std::string(i + 1 < items.size() ? separator : end) + kCRLF;
    }
    return text;
}

std::string subspaceLine(std::string_view subspace)
{
    return subspace.empty() ? std::string("SUBSPACE ROTATE") : "SUBSPACE " + std::string(subspace);
}

std::string unitLetter(std::string_view unit)
{
    return unit.empty() ? std::string("K") : std::string(1, unit.front());
}

std::string fileText(const std::filesystem::path& path)
{
    // Binary mode keeps the CR LF pairs as they are when the content is copied for an append.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ControlFileError("The control file " + path.string() + " could not be read.");
    std::ostringstream text;
    // An empty file sets the fail state of the string stream here, which does no harm, as str()
    // still returns the empty text.
    text << in.rdbuf();
    return text.str();
}

// A name beside the target that no other file is likely to have.
std::filesystem::path temporaryBeside(const std::filesystem::path& path)
{
    // The name lies in the target's own folder, so the later rename need not cross file systems.
    std::random_device seed;
    const auto suffix = std::to_string(std::uniform_int_distribution<unsigned>(0, 0xFFFFFF)(seed));
    return path.parent_path() / ("." + path.filename().string() + "." + suffix + ".tmp");
}

} // namespace

std::string subspaceQuery(std::string_view tablespace)
{
    return "SELECT TSSUBSPACE_NUM, TSOBJECT_TYPE FROM SYSADM.SYSTBLSPACES, SYSADM.SYSARKSPACES WHERE TSNAME=" +
           literal(tablespace) +
           " AND SYSADM.SYSARKSPACES.TSID = SYSADM.SYSTBLSPACES.ID AND TSOBJECT_TYPE NOT IN ('T', 'L')";
}

std::string subspaceEntry(std::string_view number, std::string_view objectType)
{
    const char* kind = objectType == "H" ? "Hash" : objectType == "V" ? "Value" : "All";
    return std::string(number) + " - " + kind;
}

std::string subspaceOperand(std::string_view entry)
{
    // For "3 - Hash" the dash is found at 1 and "3 " results. An entry without " - " is taken
    // whole, because substr accepts npos as a length.
    const size_t dash = entry.find(" - ");
    return std::string(entry.substr(0, dash)) + " ";
}

std::optional<std::string> unwritableName(const std::vector<std::string>& names, std::string_view what, bool quoted)
{
    for (const std::string& name : names) {
        if (std::any_of(name.begin(), name.end(), isControl))
            return "The " + std::string(what) + " \"" + name +
                   "\" holds a control character and cannot be written to a control file; nothing was written.";
        // Only names that listLines will put in quotes are tested for a quote; index names and
        // segments are written bare.
        if (quoted && name.find('\'') != std::string::npos)
            return "The " + std::string(what) + " \"" + name +
                   "\" holds a single quote and cannot be written to a control file; nothing was written.";
    }
    return std::nullopt;
}

std::string loadIndexText(const std::vector<std::string>& indexes, std::string_view subspace,
                          const std::vector<std::string>& segments)
{
    // Two indexes A and B give "LOAD INDEXES A, B", one gives "LOAD INDEX A".
    std::string first = indexes.size() == 1 ? "LOAD INDEX " : "LOAD INDEXES ";
    for (size_t i = 0; i < indexes.size(); ++i)
        first += (i == 0 ? "" : ", ") + indexes[i];
    return first + kCRLF + subspaceLine(subspace) + kCRLF + "SEGMENTS " + kCRLF + listLines(segments, ", ", "", false);
}

std::string mergeText(const MergeRequest& request)
{
    std::string text = "MERGE INTO TABLE " + request.table + kCRLF + subspaceLine(request.subspace) + kCRLF;
    // Size and unit are joined without a blank: 100 with "MB" becomes "MAXINSIZE 100M", and an
    // empty unit counts as K.
    if (!request.maxInSize.empty())
        text += "MAXINSIZE " + request.maxInSize + unitLetter(request.maxInUnit) + kCRLF;
    if (!request.minOutSize.empty())
        text += "MINOUTSIZE " + request.minOutSize + unitLetter(request.minOutUnit) + kCRLF;
    return text + "SEGMENTS TAGS" + kCRLF + listLines(request.tags, ", ", ";", true) + kCRLF;
}

void writeControlFile(const std::filesystem::path& path, const std::string& text, bool append)
{
    // The old content is read before the temporary file is made, so an append to an unreadable
    // file throws and leaves nothing behind.
    const std::string whole = append ? fileText(path) + kCRLF + kCRLF + text : text;
    const std::filesystem::path temporary = temporaryBeside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(whole.data(), std::streamsize(whole.size()));
        // Closing flushes the buffer, so the test below also catches a write that fails only now,
        // as on a full disk.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw ControlFileError("The control file " + path.string() + " could not be written.");
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        // A failed removal is ignored so that the error reported stays that of the rename.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw ControlFileError("The control file " + path.string() + " could not be written: " + renamed.message());
    }
}

} // namespace arkadmin::database
