/*
 * Extracts a VSET's memo from the plain or the XML answer and strips the double quotes; a missing
 * memo gives an empty text, and a bad document its error text.
 */
#include "admin/storage/VSETMemo.h"

#include "admin/frame/XMLData.h"

#include <algorithm>

namespace arkadmin {

namespace {

std::string withoutQuotes(std::string text)
{
    std::erase(text, '"');
    return text;
}

} // namespace

std::string plainVSETMemo(std::string_view answer)
{
    const size_t key = answer.find("MEMO=");
    if (key == std::string_view::npos)
        return {};
    const size_t start = key + 5;
    if (answer.substr(start, 2) == "\"\"")
        return {};
    // The range starts at the opening quote and stops before the last one, so quotes inside the
    // memo don't end it early; withoutQuotes then removes the opening one.
    const size_t lastQuote = answer.rfind('"');
    if (lastQuote == std::string_view::npos || lastQuote < start)
        return {};
    return withoutQuotes(std::string(answer.substr(start, lastQuote - start)));
}

XMLVSETMemo xmlVSETMemo(std::string_view answer)
{
    TXMLData xml(answer);
    if (!xml.Valid())
        return {XMLVSETMemo::Outcome::Invalid, {}, xml.ErrorText()};
    if (xml.OpenList("VSETINFO") > 0 && xml.AtElement())
        return {XMLVSETMemo::Outcome::Memo, withoutQuotes(xml.GetText("MEMO")), {}};
    return {};
}

} // namespace arkadmin
