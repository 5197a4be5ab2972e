#include "sim/engine/ListedFileRecords.h"

#include "sim/engine/QnDate.h"
#include "sim/engine/Schema.h"
#include "sim/engine/Text.h"

namespace qnsim {

namespace {

// The store writes dates "DD-MON-YYYY:HH:MM:SS"; the catalogue and its filters (/BEFORE, /SINCE) the reply form
// "DD-MON-YYYY HH:MM:SS". Only the separator between the day and the time differs.
std::string replyDate(std::string value)
{
    if (const size_t separator = value.find(':'); separator != std::string::npos && parseCommandDate(value))
        value[separator] = ' ';
    return value;
}

// Plain text keeps every value one word: a date goes back to the store's form.
std::string plainWord(std::string_view value)
{
    std::string word(value);
    if (const size_t separator = word.find(' '); separator != std::string::npos && parseQnDate(word))
        word[separator] = ':';
    return word;
}

Record recordOf(std::string kind, const ListedFileVersion::Fields& fields)
{
    Record record(std::move(kind));
    for (const auto& [name, value] : fields)
        record.set(name, replyDate(value));
    return record;
}

// What the store does not keep (RETENTION, RPL_CLASS...) is left out rather than shown empty.
void addItems(std::vector<std::string>& items, const Record& record, const std::vector<std::string_view>& fields)
{
    for (std::string_view name : fields)
        if (name != "FILE" && name != "GROUP" && record.has(name))
            items.push_back(std::string(name) + "=" + plainWord(record.get(name)));
}

} // namespace

std::vector<Record> listedFileRecords(const std::vector<ListedFileVersion>& versions)
{
    std::vector<Record> files;
    for (const ListedFileVersion& listed : versions) {
        if (files.empty() || files.back().get("FILE") != listed.name) {
            files.emplace_back("file");
            files.back().set("FILE", listed.name);
            files.back().set("GROUP", listed.group);
        }
        Record version = recordOf("version", listed.fields);
        if (!listed.extent.empty())
            version.children().push_back(recordOf("extent", listed.extent));
        files.back().children().push_back(std::move(version));
    }
    return files;
}

std::vector<std::string> listedFileLines(const Record& version, const std::vector<std::string_view>& fields,
                                         Children children)
{
    std::vector<std::string> items{"FILE=" + text::quoted(version.get("FILE")),
                                   "GROUP=" + plainWord(version.get("GROUP"))};
    addItems(items, version, fields);
    std::vector<std::string> lines = plainItemLines(items);
    if (children == Children::Include) {
        for (const Record& extent : version.children()) {
            std::vector<std::string> extentItems;
            addItems(extentItems, extent, schemaOf(extent.kind()).full());
            for (std::string& line : plainItemLines(extentItems))
                lines.push_back("  " + line);
        }
    }
    return lines;
}

} // namespace qnsim
