// The texts of TNetOpsParams that name an end point: a listener's OurName ("8020") and a client's Partner
// ("10.1.2.3,8020" or "host,1200"). Both fields are 21 characters and read only up to their first NUL.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace transport {

struct PartnerAddress
{
    std::string host;             //!< the text before the comma
    bool isDottedAddress = false; //!< exactly three dots: taken as an IPv4 address, never looked up
    uint16_t port = 0;
};

//! The text of a fixed-size character field, up to its first NUL or its end.
std::string fieldText(std::span<const char> field);

//! The listening port: the decimal number at the start of OurName (0 without leading digits). Empty text, or a
//! number above 65535, gives std::nullopt.
std::optional<uint16_t> parseOurName(const std::string& text);

enum class PartnerError
{
    Missing, //!< empty text
    Invalid, //!< no comma before the last character, port 0 or above 65535, or nothing before the comma
};

struct PartnerParse
{
    std::optional<PartnerAddress> address;
    PartnerError error = PartnerError::Invalid; //!< when address is empty
};

PartnerParse parsePartner(const std::string& text);

} // namespace transport
