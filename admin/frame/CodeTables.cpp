/*
 * Answers questions about short codes and names by linear search through constant tables of string
 * views. The searches differ in strictness: IndexOfStr, and IsErasableMedia through it, want an
 * exact match, while MediaTypeText and IsCatalogTable accept a match inside a longer text. Case
 * matters in all of them. The views point at string literals, so a returned description stays
 * valid for the whole run. Each array's length is written out here and in the header: too many
 * rows fail to compile, too few leave empty views at the end.
 */
#include "admin/frame/CodeTables.h"

#include <algorithm>

namespace arkadmin::GenFuncs {

// The month number is the index plus one: "MAR" at index 2 is month 3.
const std::array<std::string_view, 12> kMonthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The inch sign after the disk sizes is a double quote; "¼" is the one-quarter sign.
const std::array<std::string_view, 43> kMediaTypes = {
    "MAA - Seagate 1.3GB SS/SD fixed mag disk",
    "MAC - Seagate 1.3GB SS/DD fixed mag disk",
    "MBA - Maxtor 669MB SS/SD fixed mag disk",
    "MBC - Maxtor 669MB SS/DD fixed mag disk",
    "MCA - IBM 1GB SS/SD fixed mag disk",
    "MDA - IBM 1GB SS/DD fixed mag disk",
    "MEA - Generic 8GB RAID array mag disks",
    "MFA - Symbios 16GB RAID array mag disks",
    "MFB - Symbios 36GB RAID array mag disks",
    "MGA - Seagate 2GB SD fixed mag disk",
    "MGB - Seagate 4GB fixed mag disk",
    "MHA - Sun 36GB RAID array mag disks",
    "MIA - Unix file system disks",
    "MIB - Unix file system disks with retention",
    "MJA - EMC Centera fixed content disks",
    "MJB - EMC Centera fixed content disk CE",
    "OAB - 12\" WORM 1.3GB DS optical disk",
    "OAD - 12\" WORM 3.5GB DS optical disk",
    "OEA - 5¼\" WORM 1GB DS/3X optical disk",
    "OEB - 5¼\" Erasable 1GB DS/3X optical disk",
    "OEC - 5¼\" WORM 1.3GB DS/4X optical disk",
    "OED - 5¼\" Erasable 1.3GB DS/4X optical disk",
    "OCA - 12\" WORM 12GB DS/4X optical disk",
    "OCB - 12\" WORM 30GB removable optical disk",
    "PAA - Copan Revolution 200T",
    "TBB - DLT 35GB removable tape cartridge",
    "TBZ - DLT 20-pass cleaning tape cartridge",
    "TDA - 20GB high performance tape cartridge",
    "TDZ - 9840 cleaning tape cartridge",
    "TEA - 9940 60GB removable tape cartridge",
    "TEZ - 9940 cleaning tape cartridge",
    "TFA - LTO 100GB Ultrium tape cartridge",
    "TFZ - LTO cleaning tape cartridge",
    "TGA - AIT-2 50GB removable tape cartridge",
    "TGB - AIT-2 50GB WORM tape cartridge",
    "TGC - AIT-3 100GB removable tape cartridge",
    "TGD - AIT-3 100GB WORM tape cartridge",
    "TGZ - AIT-2/3 cleaning cartridge",
    "THA - 200GB data cartridge",
    "THB - 200GB WORM data cartridge",
    "THZ - 50 pass cleaning cartridge",
    "NAA - TCP network",
    "NCA - Quorvane Direct Connect network",
};

// A code can stand here without a row in kMediaTypes: TAA is erasable, yet MediaTypeText gives
// "Unknown type" for it.
const std::array<std::string_view, 12> kErasableMedia = {"OEB", "OED", "PAA", "TAA", "TBB", "TCA",
                                                         "TCB", "TDA", "TEA", "TFA", "TGA", "TGC"};

const std::array<std::string_view, 15> kSQLDataTypesA = {"BINARY",    "CHARACTER", "DATE",    "FLOAT",    "INTEGER",
                                                         "NUMERIC",   "DECIMAL",   "REAL",    "SMALLINT", "TIME",
                                                         "TIMESTAMP", "VARBINARY", "VARCHAR", "BLOB",     "CLOB"};

// Not interchangeable with kSQLDataTypesA: there is no DECIMAL here and the order differs, so
// index 1 is VARBINARY here and CHARACTER there.
const std::array<std::string_view, 14> kSQLDataTypesB = {"BINARY", "VARBINARY", "CHARACTER", "VARCHAR",  "NUMERIC",
                                                         "FLOAT",  "DATE",      "INTEGER",   "SMALLINT", "REAL",
                                                         "TIME",   "TIMESTAMP", "BLOB",      "CLOB"};

// IsCatalogTable looks for these inside a name, so an empty row would match any name that is not
// blank.
const std::array<std::string_view, 40> kCatalogTables = {
    "SYSCOLAUTH",
    "SYSCOLUMNS",
    "SYSDATATYPES",
    "SYSDBAUTH",
    "SYSDBLINKS",
    "SYSIDXSTAT",
    "SYSINDEXES",
    "SYSPACKAGE",
    "SYSPACKSTMT",
    "SYSRANGES_DATE",
    "SYSRANGES_DECIMAL",
    "SYSRANGES_DOUBLE",
    "SYSRANGES_INTEGER",
    "SYSRANGES_REAL",
    "SYSRANGES_SMALLINT",
    "SYSRANGES_TIME",
    "SYSRANGES_TIMESTAMP",
    "SYSRANGES_VARBINARY_LONG",
    "SYSRANGES_VARBINARY_SHORT",
    "SYSRANGES_VARCHAR_LONG",
    "SYSRANGES_VARCHAR_SHORT",
    "SYSQNUSERS",
    "SYSSTAT_COL",
    "SYSSTAT_HIST",
    "SYSSTAT_IDX",
    "SYSSTAT_SMATRIX",
    "SYSARKFILES",
    "SYSARKSEGMENTS",
    "SYSARKSPACES",
    "SYSSYNONYMS",
    "SYSTABAUTH",
    "SYSTABLES",
    "SYSTBLSPACES",
    "SYSTBLSTAT",
    "SYSVIEWS",
    "SYS_CHKCOL_USAGE",
    "SYS_CHK_CONSTRS",
    "SYS_KEYCOL_USAGE",
    "SYS_REF_CONSTRS",
    "SYS_TBL_CONSTRS",
};

// The ampersand's place at the end matters to a decoder that replaces in table order: "&amp;lt;"
// becomes "&lt;" and stays so, whereas with "&amp;" first it would be decoded twice, to "<".
const std::array<std::pair<std::string_view, char>, 5> kXMLEntities = {{
    {"&quot;", '"'},
    {"&apos;", '\''},
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&amp;", '&'},
}};

const std::array<std::pair<char, std::string_view>, 4> kAdvisorySeverities = {{
    {'E', "Error"},
    {'F', "Fatal Error"},
    {'I', "Information"},
    {'W', "Warning"},
}};

int IndexOfStr(std::string_view text, std::span<const std::string_view> table, int high)
{
    // The cast comes before the addition, so the largest int does not overflow. With high 2 on
    // kMonthNames the entries 0 to 2 are compared, and "APR" at 3 gives -1.
    const size_t last = high < 0 ? table.size() : std::min(table.size(), size_t(high) + 1);
    for (size_t i = 0; i < last; ++i)
        if (table[i] == text)
            return int(i);
    return -1;
}

std::string_view MediaTypeText(std::string_view code)
{
    // The description starts after "<code> - ".
    constexpr size_t descriptionStart = 6;
    std::string_view description = "Unknown type";
    // An empty code is found at position 0 of any row and would come back with the last row's
    // description.
    if (code.empty())
        return description;
    // There is no early exit, so a later hit replaces an earlier one: "TB" hits TBB and then TBZ,
    // and gives the cleaning cartridge.
    for (std::string_view row : kMediaTypes)
        if (row.find(code) != std::string_view::npos)
            description = row.substr(descriptionStart);
    return description;
}

bool IsErasableMedia(std::string_view code)
{
    return IndexOfStr(code, kErasableMedia) >= 0;
}

bool IsCatalogTable(std::string_view name)
{
    const size_t first = name.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    // A qualified name passes too, such as OWNER.SYSTABLES.
    return std::any_of(kCatalogTables.begin(), kCatalogTables.end(),
                       [&](std::string_view table) { return name.find(table) != std::string_view::npos; });
}

} // namespace arkadmin::GenFuncs
