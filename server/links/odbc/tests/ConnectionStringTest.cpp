// Connection strings: the three forms by driver, the quoting of the client's values, and the refusal of data-source
// names and hosts that cannot be written bare. A reader of the ODBC grammar checks that no value adds or replaces
// a keyword and that every value reads back whole.
#include "server/links/odbc/ConnectionString.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace hgserver;

namespace {

// The pairs of a connection string as the ODBC grammar reads them: keyword=value, separated by ';'; a value in
// braces runs to the closing brace, with "}}" standing for one '}'.
std::optional<std::vector<std::pair<std::string, std::string>>> readPairs(std::string_view text)
{
    // A vector keeps repeated keywords in reading order, so the caller can detect a keyword
    // written twice.
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = 0;
    while (at < text.size()) {
        const size_t equals = text.find('=', at);
        // A rest without '=' makes the whole text invalid. One trailing ';' is accepted, because
        // the loop has then reached the end.
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::string keyword(text.substr(at, equals - at));
        at = equals + 1;
        std::string value;
        // A brace quotes the value only directly after the '='. Further on in a bare value it is
        // an ordinary character.
        if (at < text.size() && text[at] == '{') {
            ++at;
            for (;;) {
                if (at >= text.size())
                    return std::nullopt; // no closing brace
                // In {p;w}}x} the first '}' has another behind it, so one '}' joins the value and
                // both are skipped. The last '}' has none behind it and ends the value, which
                // reads p;w}x. The ';' inside the braces separates nothing.
                if (text[at] == '}') {
                    // The length test comes first, so that a '}' at the very end of the text is
                    // not followed by a read past it.
                    if (at + 1 < text.size() && text[at + 1] == '}') {
                        value += '}';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text[at++];
            }
            // A closed value must be followed by ';' or the end. This catches a brace that was not
            // doubled: {p;w}x} closes after p;w and is rejected at the x.
            if (at < text.size() && text[at] != ';')
                return std::nullopt;
        } else {
            // A bare value may be empty: in UID=;PWD= the ';' is found at once and the value has
            // length 0. Without a further ';' the value takes the rest of the text.
            const size_t end = text.find(';', at);
            value = std::string(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
            at = end == std::string_view::npos ? text.size() : end;
        }
        pairs.emplace_back(std::move(keyword), std::move(value));
        if (at < text.size())
            ++at; // the ';'
    }
    return pairs;
}

// Varies the three values that come from the client and fixes the rest. The initialisation is
// positional, so it depends on the member order of ConnectionSettings.
ConnectionSettings settings(std::string account, std::string password, std::string database)
{
    return ConnectionSettings{"qn1.example", std::move(account),  std::move(password),
                              "qn1.example", std::move(database), "Settings=ReadOnly=0"};
}

} // namespace

TEST(ConnectionString, FormByDriverDescription)
{
    const ConnectionSettings plain = settings("admin", "secret", "SALES");
    // The forms differ in how they name the host (SERVER or HOST), in whether it stands in single
    // quotes, and in whether the Settings attribute appears, which the Arkelon form leaves out.
    EXPECT_EQ(buildConnectionString(DriverKind::SQLServer, plain),
              "DSN=qn1.example;UID=admin;PWD=secret;SERVER=qn1.example;Settings=ReadOnly=0;DATABASE=SALES");
    EXPECT_EQ(buildConnectionString(DriverKind::Arkelon, plain),
              "DSN=qn1.example;UID=admin;PWD=secret;HOST=qn1.example;DATABASE=SALES");
    EXPECT_EQ(buildConnectionString(DriverKind::Other, plain),
              "DSN=qn1.example;UID=admin;PWD=secret;HOST='qn1.example';Settings=ReadOnly=0;DATABASE=SALES");

    EXPECT_EQ(driverKindOf("SQL Server"), DriverKind::SQLServer);
    // Text behind the product name does not prevent the match, so descriptions that carry a
    // version still select the right form.
    EXPECT_EQ(driverKindOf("SQL Server Native Client 11.0"), DriverKind::SQLServer);
    EXPECT_EQ(driverKindOf("Arkelon QD"), DriverKind::Arkelon);
    EXPECT_EQ(driverKindOf("sql server"), DriverKind::Other) << "the test is case-sensitive";
    EXPECT_EQ(driverKindOf("ARKELON"), DriverKind::Other);
    EXPECT_EQ(driverKindOf("PostgreSQL Unicode"), DriverKind::Other);
    EXPECT_EQ(driverKindOf(""), DriverKind::Other);
}

TEST(ConnectionString, ValueQuoting)
{
    // A value is put in braces when it holds ';', '=', '{' or '}' or has a space at either end;
    // inner spaces and single quotes leave it bare. Inside the braces '}' is doubled but '{' is
    // not, so a lone '}' becomes {}}}: the opening brace, the doubled one and the closing one.
    const struct
    {
        const char* value;
        const char* written;
    } cases[] = {
        {"secret", "secret"},
        {"", ""},
        {"two words", "two words"},
        {"p;w", "{p;w}"},
        {"p;w}x", "{p;w}}x}"},
        {"{braced}", "{{braced}}}"},
        {"}", "{}}}"},
        {"a=b", "{a=b}"},
        {" lead", "{ lead}"},
        {"trail ", "{trail }"},
        {"x;UID=root", "{x;UID=root}"},
        {"it's", "it's"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionValue(c.value), c.written) << c.value;
}

TEST(ConnectionString, NoValueAddsOrReplacesAKeyword)
{
    // Each value serves as account, password and database at once, so one string carries it in
    // three places. The list mixes separators, unbalanced braces and whole keyword=value pairs
    // with a plain and an empty value.
    const std::string hostile[] = {"p;w",
                                   "p;w}x",
                                   "}",
                                   "{",
                                   "x};PWD=other;{",
                                   "a=b",
                                   " both ",
                                   ";;;",
                                   "}}}",
                                   "x;DATABASE=other",
                                   "x;LoadExt=/tmp/ext.so",
                                   "{x;y}",
                                   "plain",
                                   ""};
    for (const DriverKind kind : {DriverKind::SQLServer, DriverKind::Arkelon, DriverKind::Other}) {
        for (const std::string& value : hostile) {
            const auto text = buildConnectionString(kind, settings(value, value, value));
            // The ASSERT forms leave the test at once, since the lines after them dereference the
            // result.
            ASSERT_TRUE(text) << value;
            const auto pairs = readPairs(*text);
            ASSERT_TRUE(pairs) << *text;
            std::map<std::string, std::string> byKeyword;
            // emplace refuses a keyword that is already present. If x;DATABASE=other got through
            // unquoted in UID, the second DATABASE would fail here instead of silently replacing
            // the first.
            for (const auto& [keyword, read] : *pairs)
                EXPECT_TRUE(byKeyword.emplace(keyword, read).second) << "keyword twice in " << *text;
            // The lists are in the map's order, which compares character codes: capitals come
            // before small letters, so SERVER precedes Settings.
            const std::vector<std::string> expected =
                kind == DriverKind::SQLServer
                    ? std::vector<std::string>{"DATABASE", "DSN", "PWD", "SERVER", "Settings", "UID"}
                : kind == DriverKind::Arkelon
                    ? std::vector<std::string>{"DATABASE", "DSN", "HOST", "PWD", "UID"}
                    : std::vector<std::string>{"DATABASE", "DSN", "HOST", "PWD", "Settings", "UID"};
            std::vector<std::string> keywords;
            for (const auto& entry : byKeyword)
                keywords.push_back(entry.first);
            EXPECT_EQ(keywords, expected) << *text;
            // operator[] adds an empty entry for a missing keyword, so the keywords have to be
            // collected and compared before this. For the empty value that comparison alone shows
            // that UID, PWD and DATABASE were written.
            EXPECT_EQ(byKeyword["UID"], value) << *text;
            EXPECT_EQ(byKeyword["PWD"], value) << *text;
            EXPECT_EQ(byKeyword["DATABASE"], value) << *text;
        }
    }
}

TEST(ConnectionString, UnsafeDataSourceOrHostIsRefused)
{
    // The explicit lengths matter for the NUL: built from the bare literal, the last name would
    // end at qn, which is an acceptable name. The single quote is in the list because it would
    // close the quoted host of the Other form.
    const std::string unsafe[] = {
        "qn;1", "qn{1", "qn}1", "qn=1", "qn'1", std::string("qn\x01", 3), "qn\t1", std::string("qn\0x", 4)};
    for (const std::string& name : unsafe) {
        ConnectionSettings bad = settings("admin", "secret", "SALES");
        bad.DSN = name;
        EXPECT_FALSE(buildConnectionString(DriverKind::Other, bad)) << "DSN " << name;
        // Starts again from good settings, so that a refusal can come only from the host and not
        // from the DSN set above.
        bad = settings("admin", "secret", "SALES");
        bad.Host = name;
        // Tried with all three kinds, because the host is written differently in each.
        for (const DriverKind kind : {DriverKind::SQLServer, DriverKind::Arkelon, DriverKind::Other})
            EXPECT_FALSE(buildConnectionString(kind, bad)) << "host " << name;
    }
    // A NUL would cut the value at the driver.
    EXPECT_FALSE(buildConnectionString(DriverKind::Other, settings("admin", std::string("sec\0ret", 7), "SALES")));
    // Here the NUL is the last character. The length of 3 counts it in, so the string differs from
    // a plain ad.
    EXPECT_FALSE(buildConnectionString(DriverKind::Other, settings(std::string("ad\0", 3), "secret", "SALES")));
    EXPECT_FALSE(buildConnectionString(DriverKind::Other, settings("admin", "secret", std::string("S\0", 2))));
    // Names as storage-manager definitions give them stay bare.
    ConnectionSettings fine = settings("admin", "secret", "SALES");
    // Hyphen, dot and underscore need no quoting in either place.
    fine.DSN = fine.Host = "qn-1.site_a.example.org";
    EXPECT_EQ(buildConnectionString(DriverKind::Arkelon, fine),
              "DSN=qn-1.site_a.example.org;UID=admin;PWD=secret;HOST=qn-1.site_a.example.org;DATABASE=SALES");
}
