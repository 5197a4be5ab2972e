// Keywords, qualifiers and privileges: the abbreviations the dialogs and the console server use.
#include "sim/engine/CommandTable.h"
#include "sim/engine/Messages.h"
#include "sim/engine/Privileges.h"
#include "sim/engine/Qualifiers.h"

#include <gtest/gtest.h>

namespace qnsim {
namespace {

// Looks a line up as release 5.6 would. A line that doesn't parse and a command that isn't found
// both give nullptr, so this suits only the cases expected to succeed. The result may outlive
// match because match merely points at the spec.
const CommandSpec* lookup(const std::string& text)
{
    auto line = parseCommandLine(text);
    if (!line)
        return nullptr;
    auto match = lookupCommand(*line, {5, 6});
    return match ? match->spec : nullptr;
}

TEST(Vocabulary, VerbsAndObjectsByTheirAbbreviations)
{
    struct Case
    {
        const char* line;
        const char* verb;
        const char* object;
    };
    // An empty object means that the verb takes none, even when words follow: in "run DBNLIST" the
    // name is an operand, not an object. For "sh sys release" the lookup settles SHOW and SYSTEM
    // and leaves "release" out of both. Lower case and abbreviations must lead to the full
    // upper-case names.
    const Case cases[] = {
        {"SHOW VOL * /XML", "SHOW", "VOLUME"},
        {"sh dev *", "SHOW", "DEVICE"},
        {"sh sys release", "SHOW", "SYSTEM"},
        {"sh sy log_group", "SHOW", "SYSTEM"},
        {"SHOW SCH /XML", "SHOW", "SCHEDULE"},
        {"mon /all /int=0 /xml", "MONITOR", ""},
        {"run DBNLIST", "RUN", ""},
        {"service tp ! sh hostname", "SERVICE", ""},
        {"SET VOL X /REPORT /HOLD", "SET", "VOLUME"},
        {"SCHEDULE /START=x !NEWLOG", "SCHEDULE", ""},
        {"REMOVE SCHEDULE 3", "REMOVE", "SCHEDULE"},
        {"UP DEVICE L00", "UP", "DEVICE"},
    };
    for (const Case& c : cases) {
        const CommandSpec* spec = lookup(c.line);
        // Must stop the test on failure, as the next lines dereference spec.
        ASSERT_NE(spec, nullptr) << c.line;
        EXPECT_EQ(spec->verb, c.verb) << c.line;
        EXPECT_EQ(spec->object, c.object) << c.line;
    }
}

TEST(Vocabulary, UnknownVerbsObjectsAndReleases)
{
    // Expects a refusal with the given message; the release is 5.6 unless a case names another. An
    // ASSERT inside a lambda leaves only the lambda, so the cases after a failed one still run.
    auto check = [](const char* text, MessageId id, std::pair<int, int> release = {5, 6}) {
        auto match = lookupCommand(parseCommandLine(text).value(), release);
        ASSERT_FALSE(match.ok()) << text;
        EXPECT_EQ(match.error().code, static_cast<int>(id)) << text;
    };
    check("FROBNICATE X", MessageId::CommandUndefined);
    check("S X", MessageId::CommandUndefined); // too short for SHOW, SET, SCHEDULE or SERVICE
    // Once the verb is known, a wrong object and a missing one give the same answer,
    // KeywordInvalid, where an unknown verb gives CommandUndefined.
    check("SHOW WIDGETS", MessageId::KeywordInvalid);
    check("SHOW", MessageId::KeywordInvalid);
    // A command newer than the release is treated as if it didn't exist. The pair of checks pins
    // the border: refused at 5.1, found at 5.2.
    check("SHOW CONFIGURATION /XML", MessageId::CommandUndefined, {5, 1});
    EXPECT_TRUE(lookupCommand(parseCommandLine("SHOW CONFIGURATION /XML").value(), {5, 2}).ok());
}

TEST(Vocabulary, QualifiersAbbreviatedNegatedAndChecked)
{
    // The two NO forms resolve differently. /NOHOLD matches "/[NO]HOLD" and is kept under HOLD as
    // negated, while /NOCONFIRM is listed under that very name and so counts as set. /EXT is just
    // long enough to tell EXTENT from EXPIRED, and "/UNUSED=" passes with an empty value.
    auto given = parseCommandLine("SHOW FILE * /VERS=0 /EXT /NOHOLD /NOCONFIRM /UNUSED=").value().qualifiers;
    auto resolved = resolveQualifiers(given, "/VERSION= /EXTENT /EXPIRED /[NO]HOLD /NOCONFIRM /UNUSED=?", true);
    ASSERT_TRUE(resolved.ok()) << resolved.error().text;
    EXPECT_EQ(resolved->value("VERSION"), "0");
    EXPECT_TRUE(resolved->isSet("EXTENT"));
    EXPECT_TRUE(resolved->isNegated("HOLD"));
    EXPECT_TRUE(resolved->isSet("NOCONFIRM"));
    EXPECT_EQ(resolved->value("UNUSED"), "");

    struct Bad
    {
        const char* qualifiers;
        const char* specs;
        MessageId id;
    };
    // Two kinds of failure are kept apart. A name that can't be settled (too short, ambiguous,
    // unknown, or negated without leave) is QualifierInvalid. A settled name used wrongly is
    // Syntax: a value where none is taken (/FULL=1), none where one is needed (/VSET), or a value
    // on a negated form (/NOGROUP=G).
    const Bad bad[] = {
        {"/EX", "/EXTENT /EXPIRED", MessageId::QualifierInvalid},   // too short
        {"/EXP", "/EXPIRE= /EXPIRED", MessageId::QualifierInvalid}, // ambiguous
        {"/NOXML", "/XML", MessageId::QualifierInvalid},            // not negatable
        {"/FULL=1", "/FULL", MessageId::Syntax},
        {"/VSET", "/VSET=", MessageId::Syntax},
        {"/NOGROUP=G", "/[NO]GROUP=", MessageId::Syntax},
        {"/WIDGET", "/XML", MessageId::QualifierInvalid},
    };
    for (const Bad& c : bad) {
        // "SHOW X" only carries the qualifiers through the real parser; the specs come from the
        // row, not from the command table.
        auto line = parseCommandLine(std::string("SHOW X ") + c.qualifiers).value();
        auto result = resolveQualifiers(line.qualifiers, c.specs, true);
        ASSERT_FALSE(result.ok()) << c.qualifiers;
        EXPECT_EQ(result.error().code, static_cast<int>(c.id)) << c.qualifiers;
    }
    auto xml = parseCommandLine("SHOW TIME /XML").value().qualifiers;
    // With the last argument false, /XML is refused even though the specs list it.
    EXPECT_FALSE(resolveQualifiers(xml, "/XML", false).ok());
}

TEST(Vocabulary, PrivilegeListsInBothForms)
{
    struct Case
    {
        PrivilegeMask start;
        const char* list;
        const char* expected;
    };
    // A list changes the starting mask and doesn't simply replace it: (NOALLPRIV) on SHOW plus
    // ALLPRIVILEGE leaves SHOW. In the third row NOEVERY and NOALLP clear both starting bits
    // before ACCO and SQLC are added. The mask has no memory of order, so "SHOW, CONSOLE,
    // ANYGROUP" prints with ANYGROUP first. SHOF and SHOG show that four letters separate names
    // sharing SHO.
    const Case cases[] = {
        {0, "(ALLP,SHOW)", "(ALLPRIVILEGE,SHOW)"},
        {0, "SHOW, CONSOLE, ANYGROUP", "(ANYGROUP,SHOW,CONSOLE)"},
        {privilegeBit("SHOW") | privilegeBit("ALLPRIVILEGE"), "(NOEVERY,NOALLP,ACCO,SQLC)", "(ACCOUNT,SQLCOMMAND)"},
        {privilegeBit("SHOW") | privilegeBit("ALLPRIVILEGE"), "(NOALLPRIV)", "(SHOW)"},
        {0, "(NOEVERY,NOALLPRIV)", "NONE"},
        {privilegeBit("SHOW"), "NONE", "NONE"},
        {0, "(SHOGROUP,SHOF)", "(SHOFILE,SHOGROUP)"},
    };
    for (const Case& c : cases) {
        auto mask = applyPrivilegeList(c.start, c.list);
        ASSERT_TRUE(mask.ok()) << c.list;
        EXPECT_EQ(formatPrivileges(*mask), c.expected) << c.list;
    }
    EXPECT_FALSE(applyPrivilegeList(0, "(SHO)").ok()); // three letters name no privilege
    EXPECT_FALSE(applyPrivilegeList(0, "(WIZARD)").ok());
    // ALLPRIVILEGE grants CONSOLE without its bit being set; SHOW grants no such thing.
    EXPECT_TRUE(holdsPrivilege(privilegeBit("ALLPRIVILEGE"), "CONSOLE"));
    EXPECT_FALSE(holdsPrivilege(privilegeBit("SHOW"), "CONSOLE"));
}

} // namespace
} // namespace qnsim
