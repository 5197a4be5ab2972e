/*
 * Checks the texts of the call-home settings before they are stored. Both validators first refuse
 * empty texts and those that fitsCallHomeField rejects; a host is then judged either as an IPv4
 * address or as dotted labels, depending on its characters.
 */
#include "serveradmin/records/CallHomeRules.h"

#include "serveradmin/records/ConfigRules.h"

namespace hgadmin {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAlnum(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

//! Four dot-separated numbers of 0 to 255; the caller knows the text holds only digits and dots.
bool dottedQuad(std::string_view text)
{
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // The length test comes before the conversion, so std::stoi sees one to three digits and
        // cannot throw. "256" is refused, "010" counts as 10.
        if (part.empty() || part.size() > 3 || std::stoi(std::string(part)) > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

// An empty label fails, so a leading, trailing or doubled dot is refused.
bool hostLabels(std::string_view text)
{
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view label = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!isAlnum(c) && c != '-')
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

} // namespace

bool fitsCallHomeField(std::string_view text)
{
    return text.size() <= kCallHomeTextMax && !hasControlCharacter(text);
}

bool validMailHost(std::string_view host)
{
    if (host.empty() || !fitsCallHomeField(host))
        return false;
    // Digits and dots alone must form a full address: "10.0.0" would pass as labels but is refused
    // here.
    if (onlyCharacters(host, ".0123456789"))
        return dottedQuad(host);
    return hostLabels(host);
}

bool validRecipient(std::string_view address)
{
    if (address.empty() || !fitsCallHomeField(address))
        return false;
    return address.find_first_of(" <>") == std::string_view::npos;
}

} // namespace hgadmin
