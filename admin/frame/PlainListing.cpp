/*
 * Splits a plain-text reply into lines, gathers the items of a line and its indented followers
 * into one map, and drops the maps that lack a key item. The field readers then look values up by
 * name; those that convert fall back to the raw text when the conversion throws a ConversionError,
 * so odd data is shown rather than lost.
 */
#include "admin/frame/PlainListing.h"

#include "admin/frame/Conversions.h"

#include <algorithm>

namespace arkadmin {

std::vector<std::string_view> plainLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A cut at the very end adds no empty last line, but two cuts in a row give an empty line
        // between them. The views point into the caller's text, which must outlive them.
        const size_t cut = text.find_first_of("\\\n");
        std::string_view line = text.substr(0, cut);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        lines.push_back(line);
        text = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    }
    return lines;
}

// `at` must stand where the value begins, just after the "=". The text "A ""B""" N=1 gives A "B"
// and leaves `at` on the blank before N. A missing closing quote takes the rest of the line.
std::string readPlainValue(std::string_view line, size_t& at)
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

namespace {

//! Adds the "NAME=value" items of the line to the record; a word without "=" is passed over.
void readItems(std::string_view line, PlainItems& record)
{
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        const size_t nameEnd = line.find_first_of(" =", at);
        if (nameEnd == std::string_view::npos || line[nameEnd] != '=') {
            // Stops at the blank after the word, which the next round skips, so the loop keeps
            // moving.
            at = nameEnd == std::string_view::npos ? line.size() : nameEnd;
            continue;
        }
        std::string name(line.substr(at, nameEnd - at));
        at = nameEnd + 1;
        std::string value = readPlainValue(line, at);
        // emplace keeps the first value of a repeated name. An item such as "=5" has its value
        // read, then dropped.
        if (!name.empty())
            record.emplace(std::move(name), std::move(value));
    }
}

} // namespace

std::vector<PlainItems> readPlainListing(std::string_view reply, std::string_view key)
{
    std::vector<PlainItems> read;
    for (std::string_view line : plainLines(reply)) {
        if (line.empty())
            continue;
        if (line.front() != ' ')
            read.emplace_back();
        else if (read.empty())
            continue; // an indented line before any record
        readItems(line, read.back());
    }
    // The key may stand on a continuation line, so records are chosen once all lines are read.
    std::vector<PlainItems> records;
    for (PlainItems& record : read)
        if (record.find(key) != record.end())
            records.push_back(std::move(record));
    return records;
}

std::string plainText(const PlainItems& record, std::string_view name)
{
    const auto found = record.find(name);
    return found == record.end() ? std::string() : found->second;
}

std::string plainNumberOrText(const PlainItems& record, std::string_view name)
{
    std::string value = plainText(record, name);
    if (value.empty())
        return "0";
    try {
        // Without "KB" find gives npos and the whole text is converted; "2048KB" passes on "2048".
        return GenFuncs::groupedNumberText(value.substr(0, value.find("KB")));
    } catch (const ConversionError&) {
        return value;
    }
}

std::string plainDateOrText(const PlainItems& record, std::string_view name)
{
    return dateOrText(plainText(record, name));
}

std::string dateOrText(std::string_view reported)
{
    if (reported.empty())
        return {};
    try {
        return GenFuncs::QNDateToStr(reported);
    } catch (const ConversionError&) {
        return std::string(reported);
    }
}

} // namespace arkadmin
