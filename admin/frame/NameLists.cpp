/*
 * Turns a server reply into a NameList in three steps: a reply holding the found-nothing mark
 * gives an empty list, one that does not parse gives the reader's error text, and otherwise one
 * pass over the records collects names and counts.
 */
#include "admin/frame/NameLists.h"

#include "admin/frame/XMLData.h"

#include <cctype>

namespace arkadmin::GenFuncs {

namespace {

constexpr std::string_view s_nothingFound = "XTNOFIND";

std::string upper(std::string_view text)
{
    std::string result(text);
    // toupper needs a value that fits unsigned char; a plain char above 127 may be negative, hence
    // the cast.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

platform::Result<NameList> readFSETNames(std::string_view reply)
{
    NameList list;
    if (reply.find(s_nothingFound) != std::string_view::npos)
        return list;
    TXMLData xml(reply);
    if (!xml.Valid())
        return platform::Error{0, xml.ErrorText()};
    // The loop reads before it advances, so it needs a current element on entry.
    if (xml.OpenList("FSETINFO") > 0 && xml.AtElement()) {
        do {
            ++list.records;
            list.names.push_back(xml.GetText("FSET"));
        } while (xml.Next());
    }
    return list;
}

platform::Result<NameList> readVSETNames(std::string_view reply, std::string_view directory)
{
    // Upper-cased once here; DIRECTORY is compared as reported, so "vol1" finds "VOL1" but not
    // "Vol1".
    const std::string wanted = upper(directory);
    NameList list;
    if (reply.find(s_nothingFound) != std::string_view::npos)
        return list;
    TXMLData xml(reply);
    if (!xml.Valid())
        return platform::Error{0, xml.ErrorText()};
    if (xml.OpenList("VSETINFO") > 0 && xml.AtElement()) {
        do {
            ++list.records;
            if (wanted == "*" || xml.GetText("DIRECTORY") == wanted)
                list.names.push_back(xml.GetText("VSET"));
        } while (xml.Next());
    }
    return list;
}

} // namespace arkadmin::GenFuncs
