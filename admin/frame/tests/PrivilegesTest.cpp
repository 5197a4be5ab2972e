// The privilege test and the conversion of the user information's privilege list.
#include "admin/frame/Privileges.h"

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// Covers the two halves of privilege handling: ParsePrivileges turns a comma-separated list of
// names into a bit mask, and HasPrivs tests such a mask against required bits under a mode.
TEST(Privileges, HasPrivsByMode)
{
    struct Case
    {
        uint32_t privs;
        uint32_t required;
        // Mode 0 wants at least one of the required bits, mode 1 wants them all: SHOW against SHOW
        // | FILE passes in mode 0 and fails in mode 1. ALLPRIVILEGE meets the requirement in both.
        int mode;
        bool expected;
    };
    const Case cases[] = {
        {Priv::SHOW, Priv::SHOW | Priv::FILE, 0, true},
        {Priv::SHOW, Priv::SHOW | Priv::FILE, 1, false},
        {Priv::SHOW | Priv::FILE, Priv::SHOW | Priv::FILE, 1, true},
        {0, Priv::SHOW, 0, false},
        {Priv::ALLPRIVILEGE, Priv::SHOW | Priv::CONSOLE | Priv::ANYGROUP, 1, true},
        {Priv::ALLPRIVILEGE, Priv::SQLCOMMAND, 0, true},
        {0, Priv::SHOW, 2, true}, // another mode passes
        {Priv::SQLCOMMAND, Priv::SQLCOMMAND, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasPrivs(c.privs, c.required, c.mode), c.expected)
            << c.privs << " " << c.required << " mode " << c.mode;
}

TEST(Privileges, ParsePrivilegesKnowsTheThirtyTwoNamesOnly)
{
    struct Case
    {
        const char* list;
        uint32_t expected;
    };
    // Unknown names are skipped without spoiling their neighbours, and a backslash and line break
    // between two names count as blanks.
    const Case cases[] = {
        {"SHOW, CONSOLE, ANYGROUP", Priv::SHOW | Priv::CONSOLE | Priv::ANYGROUP},
        {"SHOW,SHOW", Priv::SHOW},
        {"SHOW, BOGUS, SQLCOMMAND", Priv::SHOW | Priv::SQLCOMMAND},
        {"ALLPRIVILEGE", Priv::ALLPRIVILEGE},
        {"ACCOUNT, \\\nSYSTEM", Priv::ACCOUNT | Priv::SYSTEM},
        {"show", 0},  // names are upper case
        {"SHOWX", 0}, // exactly
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePrivileges(c.list), c.expected) << c.list;
    // Every name is followed by a comma and a blank, so the empty piece after the last one must
    // add nothing. Together the names have to set all 32 bits.
    std::string all;
    for (std::string_view name : PrivNames)
        all += std::string(name) + ", ";
    EXPECT_EQ(ParsePrivileges(all), 0xFFFFFFFFu);
}

} // namespace
