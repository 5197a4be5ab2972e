// Which replies carry a storage-manager advisory, and which box shows it.
#include "admin/frame/Advisory.h"

#include <gtest/gtest.h>

using namespace arkadmin::GenFuncs;

namespace {

TEST(Advisory, Classification)
{
    struct Case
    {
        const char* reply;
        std::optional<AdvisoryKind> kind;
    } cases[] = {
        {"VSET PRIMARY1 Modified", std::nullopt},
        {"%QN-W-XTNOFIND, no matching object found", AdvisoryKind::Warning},
        {"%QN-I-DONE, 3 volumes freed", AdvisoryKind::Information},
        {"%QN-E-XCCUNDEF, unknown command", AdvisoryKind::Error},
        {"%QN-F-XXCRASH, internal failure", AdvisoryKind::Error},
        {"%QN-I-FIRST \\%QN-W-SECOND", AdvisoryKind::Warning}, // a warning wins over information
        {"%QN-E-ONE \\%QN-I-TWO", AdvisoryKind::Information},  // information wins over error
        {"50% done -X- nothing", std::nullopt},                // "%" without a severity
        {"-W- but no percent sign", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyAdvisory(c.reply), c.kind) << c.reply;
}

TEST(Advisory, BoxTextIsIntroEmptyLineAndReply)
{
    EXPECT_EQ(advisoryText("%QN-W-X, text"), "Arkelon returned the following advisory message:\r\n\r\n%QN-W-X, text");
}

} // namespace
