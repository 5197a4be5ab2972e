/*
 * Turns subspace rows and per-group storage choices into CREATE or ALTER statements for
 * tablespaces, and catalogue rows into the cells a list shows. Cells keep display texts, with
 * (default) for no choice, and become numbers, letters and bare words again only while a statement
 * is written. Both statement builders run checkName first, then their own checks, and give back
 * either a statement or a refusal text. Neither calls checkSubspaceNumbers, so the caller has to
 * run the range checks beforehand.
 */
#include "admin/database/TablespaceDefinition.h"

#include "admin/database/SQLText.h"

#include <algorithm>
#include <cctype>

namespace arkadmin::database {

namespace {

std::string trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return result;
}

//! The first letter upper case, the rest lower case.
std::string capitalised(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (!result.empty())
        result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

// Positions count from 1, so 0 must not be passed. A row shorter than expected gives empty text
// instead of a read past its end.
std::string at(const Row& row, size_t position)
{
    return position <= row.size() ? row[position - 1] : std::string();
}

//! The text inside parentheses ("(default)" gives "default"), or the whole text.
std::string choiceText(std::string_view text)
{
    const size_t open = text.find('(');
    const size_t close = text.find(')', open == std::string_view::npos ? 0 : open);
    if (open != std::string_view::npos && close != std::string_view::npos)
        return std::string(text.substr(open + 1, close - open - 1));
    return std::string(text);
}

char firstLetter(std::string_view text)
{
    const std::string choice = choiceText(text);
    return choice.empty() ? ' ' : choice[0];
}

// Only the first letter counts, and its case matters: (default) gives a small d and so 0, High
// gives 1 and Moderate 2. Anything else, Low included, gives 3, the reverse of the reading in
// subspaceFromCatalogue.
std::string atfNumber(std::string_view text)
{
    switch (firstLetter(text)) {
    case 'd':
        return "0";
    case 'H':
        return "1";
    case 'M':
        return "2";
    default:
        return "3";
    }
}

// Yes gives Y, No gives N and (default) gives D, the first letter inside the parentheses in upper
// case.
std::string edcLetter(std::string_view text)
{
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(firstLetter(text)))));
}

bool isDefault(std::string_view text)
{
    return text == kDefault;
}

constexpr const char* kReservedNames = "SYSTEM and TEMP are reserved tablespace names. Please enter a different name.";

//! The checks every tablespace statement shares; the refusal's text, empty when the name may be sent.
std::string checkName(std::string_view name)
{
    const std::string value = fieldValue(name);
    if (value.empty())
        return "You must provide a tablespace name.";
    const std::string bare = trimmed(value);
    if (bare == "SYSTEM" || bare == "TEMP")
        return kReservedNames;
    if (!validName(value))
        return "The Tablespace Name must be 1 to 32 letters, digits or underscores.";
    return {};
}

} // namespace

std::vector<std::string> Subspace::cells() const
{
    return {number, type, group, vset, fset, atf, vtf, edc, extentSize, hold, holdSpecial};
}

Subspace Subspace::fromCells(const std::vector<std::string>& cells)
{
    // The indexes follow the order of cells(), so a change to one must be made in the other. A
    // missing cell becomes empty text and also replaces the (default) that some fields start with.
    auto cell = [&cells](size_t index) { return index < cells.size() ? cells[index] : std::string(); };
    Subspace row;
    row.number = cell(0);
    row.type = cell(1);
    row.group = cell(2);
    row.vset = cell(3);
    row.fset = cell(4);
    row.atf = cell(5);
    row.vtf = cell(6);
    row.edc = cell(7);
    row.extentSize = cell(8);
    row.hold = cell(9);
    row.holdSpecial = cell(10);
    return row;
}

Subspace subspaceFromCatalogue(const Row& row)
{
    Subspace subspace;
    // The subspace is read from positions 6 to 16, so the query has to keep its columns in this
    // order.
    subspace.number = at(row, 6);
    const std::string type = at(row, 7);
    // A type letter other than T, H, L or V, empty text included, shows as All.
    subspace.type = type == "T" ? "Table" : type == "H" ? "Hash" : type == "L" ? "LOB" : type == "V" ? "Value" : "All";
    subspace.vset = at(row, 8);
    subspace.fset = at(row, 9);
    // Blank text and DEFAULT in any case become the one text (default), which choiceText and upper
    // turn back into DEFAULT for the statement. Other values change case only: XYZ shows as Xyz.
    const std::string vtf = upper(trimmed(at(row, 10)));
    subspace.vtf = vtf.empty() || vtf == "DEFAULT" ? kDefault : capitalised(vtf);
    const std::string atf = at(row, 11);
    subspace.atf = atf == "1" ? "High" : atf == "2" ? "Moderate" : atf == "3" ? "Low" : kDefault;
    const std::string edc = at(row, 12);
    subspace.edc = edc == "Y" ? "Yes" : edc == "N" ? "No" : kDefault;
    subspace.group = at(row, 13);
    subspace.extentSize = numberCell(at(row, 14));
    subspace.hold = numberCell(at(row, 15));
    subspace.holdSpecial = numberCell(at(row, 16));
    return subspace;
}

long numberOf(std::string_view text)
{
    const std::string value = trimmed(text);
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return 0;
    // The length is tested before std::stol, which throws when a number does not fit a long. Nine
    // digits fit; ten or more give 999999999, which fails every range check here.
    constexpr long kBeyondEveryRange = 999999999;
    return value.size() > 9 ? kBeyondEveryRange : std::stol(value);
}

std::string numberCell(std::string_view text)
{
    const long number = numberOf(text);
    return number == 0 ? kDefault : std::to_string(number);
}

std::optional<std::string> checkSubspaceNumbers(std::string_view extentSize, std::string_view hold,
                                                std::string_view holdSpecial)
{
    const long size = numberOf(extentSize);
    // 0 stands for the system default and passes; otherwise 100 and 800 are the first and last
    // sizes accepted, so 99 and 801 are refused.
    if (size != 0 && (size < 100 || size > 800))
        return "Invalid maximum extent size value. Value must be within 100 - 800MB, or enter 0 to use system default.";
    if (numberOf(hold) >= 65536)
        return "Invalid \"keep data extents\" value. Value must be within 1 - 65535 days, or enter 0 to use system "
               "default.";
    if (numberOf(holdSpecial) >= 65536)
        return "Invalid \"keep DF and map extents\" value. Value must be within 1 - 65535 days, or enter 0 to use "
               "system default.";
    return std::nullopt;
}

std::string systemDefaultsText(std::string_view atf, std::string_view vtf, std::string_view edc)
{
    const long atfNumber = trimmed(atf).empty() ? 4 : numberOf(atf);
    const char* atfText = atfNumber == 1 ? "High" : atfNumber == 2 ? "Medium" : atfNumber == 3 ? "Low" : "Undefined";
    const std::string vtfText = trimmed(vtf).empty() ? std::string("Undefined") : capitalised(trimmed(vtf));
    const char* edcText = trimmed(edc) == "TRUE" ? "Yes" : "No";
    return std::string("ATF=") + atfText + ", VTF=" + vtfText + ", EDC=" + edcText;
}

bool bareStorageName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
        // The cast matters, because std::isalnum is undefined for most negative char values.
        // Blanks, commas, quotes and parentheses fail the test, so a name stays one word of the
        // statement.
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '$' || ch == '_' || ch == '-';
    });
}

TablespaceStatement tablespaceStatement(std::string_view name, const std::vector<Subspace>& rows, bool alter)
{
    if (std::string refusal = checkName(name); !refusal.empty())
        return {{}, refusal, true};
    if (rows.empty())
        return {{}, "You must define at least one subspace."};
    std::string statement = (alter ? "ALTER TABLESPACE " : "CREATE TABLE SPACE ") + identifier(fieldValue(name)) + " (";
    for (const Subspace& row : rows) {
        const std::string vtf = upper(choiceText(row.vtf));
        // These values go in bare, so they are tested before the row appends anything. One refused
        // row refuses the whole statement, and the part built so far is dropped.
        if (!bareStorageName(row.group) || !bareStorageName(row.vset) || !bareStorageName(row.fset) ||
            !bareStorageName(vtf) || !catalogueId(row.number))
            return {{}, "Subspace #" + row.number +
                            ": its group, VSET and FSET names may hold only letters, digits, \"$\", \"_\" and \"-\"."};
        statement += " SUBSPACE " + row.number;
        // All is expressed by leaving OBJECT_TYPE out; the other types give T, H, L or V, the
        // letters subspaceFromCatalogue reads.
        if (!row.type.starts_with("A"))
            statement += " OBJECT_TYPE " + row.type.substr(0, 1);
        statement += " VSET " + row.vset + " FSET " + row.fset;
        statement += " ATF " + atfNumber(row.atf) + " VTF " + vtf + " EDC " + edcLetter(row.edc);
        // numberOf reads (default) as 0, so this clause and the two hold clauses are written for
        // every row.
        statement += " MAX_EXT_SIZE " + std::to_string(numberOf(row.extentSize));
        statement += " HOLD " + std::to_string(numberOf(row.hold));
        statement += " HOLD_SPECIAL " + std::to_string(numberOf(row.holdSpecial));
        statement += " GROUP " + row.group + ",";
    }
    // Each row ends in a comma and rows is not empty here, so the last character is the one
    // surplus comma.
    statement.pop_back();
    return {statement + " )", {}};
}

TablespaceStatement olderTablespaceStatement(std::string_view name, const ObjectGroupStorage& table,
                                             const ObjectGroupStorage& hash, const ObjectGroupStorage& value,
                                             std::string_view edc, std::string_view group, bool alter)
{
    if (std::string refusal = checkName(name); !refusal.empty())
        return {{}, refusal, true};
    // The order must match that of prefixes below, because one index picks from both.
    const ObjectGroupStorage* groups[] = {&table, &hash, &value};
    for (const ObjectGroupStorage* each : groups)
        if (trimmed(each->vset).empty())
            return {{}, "At least one VSET selection is blank; please make a selection."};
    // This is a second loop so that a blank VSET in any group is reported before a blank FSET.
    for (const ObjectGroupStorage* each : groups)
        if (trimmed(each->fset).empty())
            return {{}, "At least one FSET selection is blank; please make a selection."};
    // Only CREATE writes the group, so ALTER may come with an empty one.
    if (!alter && !bareStorageName(group))
        return {{}, "The group name may hold only letters, digits, \"$\", \"_\" and \"-\"."};
    const char* prefixes[] = {"TABLE", "HASH", "VALUE"};
    std::string statement = (alter ? "ALTER TABLESPACE " : "CREATE TABLESPACE ") + identifier(fieldValue(name)) +
                            " USING ";
    for (size_t index = 0; index < 3; ++index) {
        statement += std::string(index == 0 ? "" : ", ") + prefixes[index] + "_VSET " + identifier(groups[index]->vset);
        statement += std::string(", ") + prefixes[index] + "_FSET " + identifier(groups[index]->fset);
    }
    for (size_t index = 0; index < 3; ++index) {
        const ObjectGroupStorage& each = *groups[index];
        const std::string vtf = upper(choiceText(each.vtf));
        if (!bareStorageName(vtf))
            return {{}, "Invalid VTF choice."};
        // CREATE leaves defaults out, but ALTER writes them, as DEFAULT here and 0 for ATF, so a
        // choice set back to the default still reaches the statement.
        if (alter || !isDefault(each.vtf))
            statement += std::string(", ") + prefixes[index] + "_VTF " + vtf;
        if (alter || !isDefault(each.atf))
            statement += std::string(", ") + prefixes[index] + "_ATF " + atfNumber(each.atf);
    }
    if (alter || !isDefault(edc))
        statement += ", EDC " + edcLetter(edc);
    if (!alter)
        statement += ", GROUP " + std::string(group);
    return {statement, {}};
}

} // namespace arkadmin::database
