#include "admin/storage/FileDialogReaders.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/XMLData.h"

#include <algorithm>
#include <cctype>

namespace arkadmin {

namespace {

constexpr size_t kDescriptorSplit = 33;
constexpr const char* kNoClass = "<none>";

std::optional<int> integerOf(const std::string& text)
{
    const std::optional<int64_t> value = wholeNumber(text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return std::nullopt;
    return int(*value);
}

std::string capitalised(std::string text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        text[at] = char(at == 0 ? std::toupper(c) : std::tolower(c));
    }
    return text;
}

} // namespace

std::string parenthesised(std::string_view text)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return {};
    const size_t close = text.find(')', open + 1);
    return std::string(
        text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

std::string fileSizeText(std::string_view bytes)
{
    const std::optional<int64_t> value = wholeNumber(bytes);
    if (!value)
        return "Calc Error";
    return extentSizeCell(*value).text + " KB";
}

std::string extentStatusText(std::string_view status, std::string_view fileName, std::string_view browserStatus)
{
    std::string text = parenthesised(status);
    if (text == "none")
        text.clear();
    const bool indexFile =
        fileName.find(".V.") != std::string_view::npos || fileName.find(".H.") != std::string_view::npos;
    if (browserStatus.find("segment") != std::string_view::npos && text.find("LAST") != std::string::npos && indexFile)
        text = "(Index Map) " + text;
    return text;
}

std::string fsetRetentionShown(std::string_view retention)
{
    if (retention.empty())
        return "N/A";
    if (retention == "FOREVER" || retention == "DEFAULT")
        return std::string(retention);
    return std::string(retention) + " days";
}

PropertyRows filePropertyRows(TXMLData& xml, const std::string& fileName, bool segmentName, bool from56)
{
    if (xml.OpenList("FILEINFO") <= 0 || !xml.AtElement())
        return {};
    const auto number = [&xml](std::string_view name, std::string_view unit = {}) {
        return xml.GetNumberOrText(name) + std::string(unit);
    };
    const auto date = [&xml](std::string_view name) { return xml.GetDateOrText(name); };
    const auto text = [&xml](std::string_view name) { return xml.GetText(name); };
    const std::string retention = text("RETENTION");
    const std::string descriptor = parenthesised(text("DESCRIPTOR"));
    PropertyRows rows = {
        {segmentName ? " Segment Name:" : " File Name:", fileName},
        {" Accesses:", number("ACCESSES")},
        {" ATF:", text("ATF")},
        {" Attributes:", text("ATTRIBUTES")},
        {" Backup:", date("BACKUP")},
        {" Created:", date("DATE")},
        {" Descriptors:", descriptor},
        {" Directory rec #:", number("DIRECT_REC")},
        {" EDC:", text("EDC")},
        {" Extent count:", number("EXTENT_COUNT")},
        {" File ID:", text("FID")},
        {" File system:", text("FILE_SYSTEM")},
        {" Frame header:", number("FRAME_HDR", " bytes")},
        {" Frame size:", number("FRAME_SIZE", " bytes")},
        {" Frame version:", text("FRAME_VER")},
        {" FSET:", text("FSET")},
        {" Host type:", text("HOST_TYPE")},
        {" Host unit:", text("HOST_UNIT") + " bits"},
        {" Last access:", date("LASTACCESS")},
        {" Last dir mod:", date("MODIFIED_DIR")},
        {" Last file mod:", date("MODIFIED_FILE")},
        {" Limit:", number("LIMIT")},
        {" Max length:", number("MAX_LENGTH", " KB")},
        {" Organization:", text("ORGANIZATION")},
        {" Protection:", text("PROTECTION")},
        {" Rec count:", number("RECORD_COUNT")},
        {" Rec header:", number("RECORD_HDR", " bytes")},
    };
    if (from56) {
        rows.emplace_back(" Replication cls:", text("RPL_CLASS"));
        rows.emplace_back(" Retention:", retention.empty() || retention == "FOREVER" ? retention : retention + " days");
    }
    rows.emplace_back(" Revision:", text("REVISION"));
    rows.emplace_back(" Size:", fileSizeText(text("SIZE")));
    rows.emplace_back(" Status:", text("STATUS"));
    rows.emplace_back(" VSET:", text("VSET"));
    rows.emplace_back(" VTF:", text("VTF"));
    if (descriptor.size() >= kDescriptorSplit) {
        const auto at =
            std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.first == " Descriptors:"; });
        at->second = descriptor.substr(0, 32) + "-";
        rows.insert(at + 1, {std::string(), descriptor.substr(32)});
    }
    return rows;
}

ListRows extentRows(TXMLData& xml, std::string_view fileName, std::string_view browserStatus)
{
    ListRows rows;
    if (xml.OpenList("FILEINFO") <= 0 || !xml.AtElement() || !xml.OpenChildren())
        return rows;
    do {
        const std::string number = xml.GetText("EXTENT_NUMBER");
        if (number.empty())
            continue; // not an extent
        const std::string size = xml.GetText("EXTENT_SIZE");
        const std::optional<int64_t> bytes = wholeNumber(size);
        rows.push_back({number, xml.GetDateOrText("EXTENT_DATE"), xml.GetText("EXTENT_REVISION"),
                        size.empty() ? std::string()
                        : bytes      ? extentSizeCell(*bytes).text
                                     : size,
                        withoutQuotes(xml.GetText("EXTENT_LOCATION")),
                        extentStatusText(xml.GetText("EXTENT_STATUS"), fileName, browserStatus)});
    } while (xml.Next());
    return rows;
}

std::optional<SetFileRead> readSetFile(TXMLData& xml, bool from56)
{
    if (xml.OpenList("FILEINFO") <= 0 || !xml.AtElement())
        return std::nullopt;
    SetFileRead read;
    read.limit = xml.GetText("LIMIT");
    const std::string descriptor = xml.GetText("DESCRIPTOR");
    read.archived = descriptor.find("ARCHIVED") != std::string::npos;
    read.noBackup = descriptor.find("NOBACKUP") != std::string::npos;
    // ATF n is entry n - 1, as the command numbers them; another value leaves the box as it is.
    if (const std::optional<int> atf = integerOf(xml.GetText("ATF")); atf && *atf >= 1 && *atf <= 3)
        read.atfEntry = *atf - 1;
    read.vtf = capitalised(xml.GetText("VTF"));
    if (!from56)
        return read;
    const std::string retention = xml.GetText("RETENTION");
    if (retention == "FOREVER") {
        read.retention = SetFileRead::Retention::Forever;
    } else if (retention == "DEFAULT" || retention == "0") {
        // A file without a retention of its own is listed with 0 days: that is the default, not a count.
        read.retention = SetFileRead::Retention::Default;
    } else if (!retention.empty()) {
        read.retention = SetFileRead::Retention::Days;
        read.days = integerOf(retention).value_or(0);
    }
    const std::string rplClass = xml.GetText("RPL_CLASS");
    read.rplClass = rplClass == "none" ? std::string(kNoClass) : rplClass;
    read.readRplClass = true;
    return read;
}

std::vector<std::string> fsetPropertyValues(TXMLData& xml, bool from56)
{
    if (xml.OpenList("FSETINFO") <= 0 || !xml.AtElement())
        return {};
    const auto kb = [&xml](std::string_view name) { return xml.GetNumberOrText(name) + " KB"; };
    std::vector<std::string> values = {
        xml.GetText("FSET"), xml.GetDateOrText("CREATED"), xml.GetText("DIRECTORY"),      kb("GENERAL_ALLOCATED"),
        kb("GENERAL_FREE"),  xml.GetNumberOrText("LIMIT"), xml.GetDateOrText("MODIFIED"),
    };
    if (from56) {
        values.push_back(xml.GetText("RPL_CLASS"));
        values.push_back(fsetRetentionShown(xml.GetText("RETENTION")));
    }
    for (std::string value : {kb("SIZE"), xml.GetText("STATE"), kb("UPDATE_ALLOCATED"), kb("UPDATE_FREE"),
                              xml.GetText("UPDATE_PERCENT") + "%", xml.GetText("VSET")})
        values.push_back(std::move(value));
    return values;
}

ListRows partitionRows(TXMLData& xml)
{
    ListRows rows;
    if (xml.OpenList("PARTINFO") <= 0 || !xml.AtElement())
        return rows;
    do {
        rows.push_back({withoutQuotes(xml.GetText("VOLUME")), xml.GetText("DIRECTORY"), xml.GetNumberOrText("SIZE"),
                        xml.GetNumberOrText("GENERAL_FREE"), xml.GetNumberOrText("UPDATE_FREE")});
    } while (xml.Next());
    return rows;
}

ListRows lockRows(TXMLData& xml)
{
    ListRows rows;
    if (xml.OpenList("LOCKINFO") <= 0 || !xml.AtElement())
        return rows;
    do {
        const std::string file = xml.GetText("FILE");
        rows.push_back({file.empty() ? std::string("(deleted file)") : file, xml.GetText("FID"), xml.GetText("GROUP"),
                        xml.GetText("ACCOUNT_ID")});
    } while (xml.Next());
    return rows;
}

} // namespace arkadmin
