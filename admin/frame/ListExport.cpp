#include "admin/frame/ListExport.h"

#include "admin/frame/TextRoutines.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace arkadmin::GenFuncs {

namespace {

// CSV lines end as the spreadsheets that read them expect.
constexpr std::string_view s_lineEnd = "\r\n";

platform::Result<bool> writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return platform::Error::fromErrno(errno, "cannot create " + path.string());
    file << content;
    file.close();
    if (!file)
        return platform::Error::fromErrno(errno, "cannot write " + path.string());
    return true;
}

} // namespace

std::filesystem::path exportFilePath(const std::filesystem::path& chosen, std::string_view extension)
{
    const std::string name = chosen.filename().string();
    const size_t dot = name.find_last_of('.');
    std::filesystem::path path = chosen;
    path.replace_filename((dot == std::string::npos ? name : name.substr(0, dot)) + "." + std::string(extension));
    return path;
}

std::string csvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += '"';
        for (char c : fields[i]) {
            line += c;
            if (c == '"')
                line += '"';
        }
        line += '"';
    }
    return line;
}

platform::Result<bool> writeListExport(std::string_view format, const std::filesystem::path& chosen,
                                       const ListViewData& list)
{
    if (format == kExportCSV) {
        std::vector<std::string> captions;
        for (const std::string& column : list.columns)
            captions.emplace_back(trimBlanks(column));
        std::string content = csvLine(captions) + std::string(s_lineEnd);
        for (const auto& item : list.items)
            content += csvLine(item) + std::string(s_lineEnd);
        return writeFile(exportFilePath(chosen, "csv"), content);
    }
    if (format == kExportXML)
        return writeFile(exportFilePath(chosen, "xml"), "<?xml version=\"1.0\" ?>" + std::string(s_lineEnd));
    return false;
}

} // namespace arkadmin::GenFuncs
