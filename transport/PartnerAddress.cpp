#include "transport/PartnerAddress.h"

#include <algorithm>
#include <cstring>

namespace transport {

namespace {

// The decimal number at the start of text; std::nullopt when it does not fit a port.
std::optional<uint32_t> leadingPortNumber(std::string_view text)
{
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + uint32_t(c - '0');
        if (value > 65535)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::string fieldText(std::span<const char> field)
{
    return std::string(field.data(), ::strnlen(field.data(), field.size()));
}

std::optional<uint16_t> parseOurName(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    const auto port = leadingPortNumber(text);
    if (!port)
        return std::nullopt;
    return uint16_t(*port);
}

PartnerParse parsePartner(const std::string& text)
{
    if (text.empty())
        return {std::nullopt, PartnerError::Missing};
    // The comma is looked for up to the next-to-last character: a comma in the last place names no port.
    const size_t comma = text.substr(0, text.size() - 1).find(',');
    if (comma == std::string::npos || comma == 0)
        return {std::nullopt, PartnerError::Invalid};
    const auto port = leadingPortNumber(std::string_view(text).substr(comma + 1));
    if (!port || *port == 0)
        return {std::nullopt, PartnerError::Invalid};
    PartnerAddress address;
    address.host = text.substr(0, comma);
    address.isDottedAddress = std::count(address.host.begin(), address.host.end(), '.') == 3;
    address.port = uint16_t(*port);
    return {std::move(address), PartnerError::Invalid};
}

} // namespace transport
