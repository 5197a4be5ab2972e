/*
 * Turns the text of a plain server reply into the event list and parameter values the dialogs use.
 * Record splitting and quoted values are left to the frame's plain-listing helpers; listings go
 * through readPlainRecords, while "NAME = value" lines go through readPlainParameters, which also
 * feeds the backup values. No reader here keeps state between calls.
 */
#include "admin/storage/PlainReplies.h"

#include "admin/frame/Conversions.h"

namespace arkadmin::storage {

namespace {

std::string item(const PlainRecord& record, std::string_view name)
{
    return plainText(record, name);
}

} // namespace

std::vector<PlainRecord> readPlainRecords(std::string_view reply, std::string_view key)
{
    return readPlainListing(reply, key);
}

EventList readPlainEvents(std::string_view reply)
{
    EventList list;
    for (const PlainRecord& record : readPlainRecords(reply, "ID")) {
        const std::string start = item(record, "START");
        // The start is passed twice, once through dateOrText and once as listed.
        list.events.push_back({dateOrText(start), start, item(record, "ID"), item(record, "ACCOUNT"),
                               item(record, "SCHEDULE"), item(record, "COMMAND")});
    }
    return list;
}

std::vector<std::pair<std::string, std::string>> readPlainParameters(std::string_view reply)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    for (std::string_view line : plainLines(reply)) {
        // The first equals sign splits the line, so A = B=C gives the name A and the value B=C.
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
        // Nothing but blanks after the sign gives npos, and the name is still listed with an empty
        // value.
        if (at != std::string_view::npos)
            value = line[at] == '"' ? readPlainValue(line, at) : std::string(line.substr(at));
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
