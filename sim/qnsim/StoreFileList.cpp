/*
 * Turns each file in the store into a keyword and value listing for SHOW FILE. storeFileList walks
 * the store's snapshots in the order it hands them out, and listed formats one of them.
 */
#include "sim/qnsim/StoreFileList.h"

#include "sim/qnsim/FileStore.h"

#include <cstdio>

namespace qnsim {

namespace {

// Upper-case hexadecimal without prefix or padding: 10 gives "A" and 255 gives "FF". A negative
// value prints as its unsigned pattern.
std::string hex(int value)
{
    // A 32-bit value needs at most eight digits and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}

// Puts the word NONE where an empty value would otherwise leave the keyword blank.
std::string orNone(const std::string& value)
{
    return value.empty() ? "NONE" : value;
}

ListedFileVersion listed(const FileVersion& file, CheckCodeType siteCheckCode)
{
    const FileAttributes& a = file.attributes;
    const std::string size = std::to_string(file.byteCount());
    const std::string number = std::to_string(file.version);
    ListedFileVersion version{a.name, a.group, {}, {}};
    // EDC shows the file's own check code and falls back to the site's when the file has none.
    // FILE_SYSTEM is 65 for text and 66 for binary files.
    version.fields = {
        {"SIZE", size},
        {"DATE", a.created},
        {"MODIFIED_FILE", a.modified},
        {"VSET", a.volumeSet},
        {"FSET", a.fileSet},
        {"FID", number},
        {"ACCESSES", std::to_string(a.accesses)},
        {"ATF", std::to_string(a.atf)},
        {"ATTRIBUTES", hex(a.recordAttributes)},
        {"BACKUP", a.backup},
        {"DESCRIPTOR", a.descriptor},
        {"DIRECT_REC", std::to_string(a.directRecords)},
        {"EDC", std::to_string(int(a.checkCode.value_or(siteCheckCode)))},
        {"FILE_SYSTEM", a.text ? "65" : "66"},
        {"LASTACCESS", a.lastAccess},
        {"MODIFIED_DIR", a.modified},
        {"LIMIT", std::to_string(a.limit)},
        {"MAX_LENGTH", std::to_string(file.maximumRecordLength())},
        {"ORGANIZATION", a.organization},
        {"PROTECTION", orNone(a.protection)},
        {"RECORD_COUNT", std::to_string(file.liveRecordCount())},
        {"REVISION", std::to_string(a.revision)},
        {"STATUS", "OK"},
        {"VTF", orNone(a.vtf)},
    };
    // A file without a location gets no extent keywords; otherwise its one extent covers the whole
    // size.
    if (!a.location.empty())
        version.extent = {
            {"EXTENT_NUMBER", "1"}, {"EXTENT_DATE", a.created},      {"EXTENT_REVISION", std::to_string(a.revision)},
            {"EXTENT_SIZE", size},  {"EXTENT_LOCATION", a.location}, {"EXTENT_STATUS", a.extentStatus},
        };
    return version;
}

} // namespace

std::vector<ListedFileVersion> storeFileList(const FileStore& store, CheckCodeType siteCheckCode)
{
    std::vector<ListedFileVersion> versions;
    for (const FileSnapshot& file : store.all())
        versions.push_back(listed(*file, siteCheckCode));
    return versions;
}

} // namespace qnsim
