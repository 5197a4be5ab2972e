/*
 * Checks how partner and own-name texts are turned into a host and port, or rejected, and how a
 * fixed-size character field becomes a string. A table covers the partner syntax; the other two
 * parsers are called directly.
 */
#include "transport/PartnerAddress.h"

#include <gtest/gtest.h>

using namespace transport;

TEST(PartnerAddress, PartnerTexts)
{
    struct Case
    {
        const char* text;
        bool valid;
        PartnerError error;
        const char* host;
        bool dotted;
        uint16_t port;
    };
    // Exactly three dots make a dotted address, digits or not. The port is read from the leading
    // digits after the first comma, so "12ab" gives 12 and "1,2" gives 1. Rows for invalid texts
    // leave out the remaining fields, which are then zero.
    const Case cases[] = {
        {"10.1.2.3,8020", true, {}, "10.1.2.3", true, 8020},
        {"archive,1200", true, {}, "archive", false, 1200},
        {"a.b.c.d,80", true, {}, "a.b.c.d", true, 80},
        {"host.example.com,81", true, {}, "host.example.com", false, 81},
        {"host,12ab", true, {}, "host", false, 12},
        {"host,1,2", true, {}, "host", false, 1},
        {"", false, PartnerError::Missing},
        {"host,", false, PartnerError::Invalid},
        {"host", false, PartnerError::Invalid},
        {",80", false, PartnerError::Invalid},
        {"host,0", false, PartnerError::Invalid},
        {"host,abc", false, PartnerError::Invalid},
        {"host,65536", false, PartnerError::Invalid},
        {"host,65535", true, {}, "host", false, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PartnerParse parsed = parsePartner(c.text);
        ASSERT_EQ(parsed.address.has_value(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(parsed.error, c.error);
            // Without an address there is nothing to compare, and dereferencing the empty optional
            // would be undefined.
            continue;
        }
        EXPECT_EQ(parsed.address->host, c.host);
        EXPECT_EQ(parsed.address->isDottedAddress, c.dotted);
        EXPECT_EQ(parsed.address->port, c.port);
    }
}

TEST(PartnerAddress, OurNameTexts)
{
    EXPECT_EQ(parseOurName("8020"), 8020);
    EXPECT_EQ(parseOurName("8020x"), 8020);
    // Text without leading digits means port 0, whereas an empty text or a number above 65535
    // gives no value at all.
    EXPECT_EQ(parseOurName("port"), 0); // the system picks a port
    EXPECT_EQ(parseOurName(""), std::nullopt);
    EXPECT_EQ(parseOurName("70000"), std::nullopt);
}

TEST(PartnerAddress, FieldTextStopsAtNulOrFieldEnd)
{
    const char terminated[21] = "abc";
    EXPECT_EQ(fieldText(terminated), "abc");
    char full[21];
    // Fills the field to its last character, leaving no NUL, so the length has to come from the
    // array size of 21.
    std::fill(std::begin(full), std::end(full), 'x');
    EXPECT_EQ(fieldText(full), std::string(21, 'x'));
}
