#include "admin/storage/PlainReplies.h"

#include "admin/frame/Conversions.h"

namespace arkadmin::storage {

namespace {

//! The lines of a reply, cut at "\" and at line feeds; carriage returns and trailing blanks dropped.
std::vector<std::string_view> replyLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t cut = text.find_first_of("\\\n");
        std::string_view line = text.substr(0, cut);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        lines.push_back(line);
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    }
    return lines;
}

//! A value from `at` on: in double quotes up to the single closing one (a doubled quote kept as one), else up
//! to the next blank. `at` ends after it.
std::string readValue(std::string_view line, size_t& at)
{
    std::string value;
    if (at < line.size() && line[at] == '"') {
        for (++at; at < line.size(); ++at) {
            if (line[at] != '"') {
                value += line[at];
            } else if (at + 1 < line.size() && line[at + 1] == '"') {
                value += '"';
                ++at;
            } else {
                ++at;
                break;
            }
        }
        return value;
    }
    const size_t end = std::min(line.find(' ', at), line.size());
    value = line.substr(at, end - at);
    at = end;
    return value;
}

//! Adds the "NAME=value" items of the line to the record; a word without "=" is passed over.
void readItems(std::string_view line, PlainRecord& record)
{
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const size_t nameEnd = line.find_first_of(" =", at);
        if (nameEnd == std::string_view::npos || line[nameEnd] != '=') {
            at = nameEnd == std::string_view::npos ? line.size() : nameEnd;
            continue;
        }
        std::string name(line.substr(at, nameEnd - at));
        at = nameEnd + 1;
        std::string value = readValue(line, at);
        if (!name.empty())
            record.emplace(std::move(name), std::move(value));
    }
}

std::string item(const PlainRecord& record, std::string_view name)
{
    const auto found = record.find(name);
    return found == record.end() ? std::string() : found->second;
}

//! The workstation's text of a reported date, or the reported text when it is no date.
std::string dateOrText(const std::string& reported)
{
    if (reported.empty())
        return {};
    try {
        return GenFuncs::QNDateToStr(reported);
    } catch (const ConversionError&) {
        return reported;
    }
}

} // namespace

std::vector<PlainRecord> readPlainRecords(std::string_view reply, std::string_view key)
{
    std::vector<PlainRecord> read;
    for (std::string_view line : replyLines(reply)) {
        if (line.empty())
            continue;
        if (line.front() != ' ')
            read.emplace_back();
        else if (read.empty())
            continue; // an indented line before any record
        readItems(line, read.back());
    }
    std::vector<PlainRecord> records;
    for (PlainRecord& record : read)
        if (record.find(key) != record.end())
            records.push_back(std::move(record));
    return records;
}

EventList readPlainEvents(std::string_view reply)
{
    EventList list;
    for (const PlainRecord& record : readPlainRecords(reply, "ID")) {
        const std::string start = item(record, "START");
        list.events.push_back({dateOrText(start), start, item(record, "ID"), item(record, "ACCOUNT"),
                               item(record, "SCHEDULE"), item(record, "COMMAND")});
    }
    return list;
}

std::vector<std::pair<std::string, std::string>> readPlainParameters(std::string_view reply)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    for (std::string_view line : replyLines(reply)) {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view name = line.substr(0, equals);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        // A value in quotes ends at its closing quote; a bare one runs to the end of the line.
        size_t at = line.find_first_not_of(' ', equals + 1);
        std::string value;
        if (at != std::string_view::npos)
            value = line[at] == '"' ? readValue(line, at) : std::string(line.substr(at));
        parameters.emplace_back(std::string(name), std::move(value));
    }
    return parameters;
}

BackupParameters readPlainBackupParameters(std::string_view reply)
{
    BackupParameters values;
    for (auto& [name, value] : readPlainParameters(reply))
        setBackupParameter(values, name, std::move(value));
    return values;
}

} // namespace arkadmin::storage
