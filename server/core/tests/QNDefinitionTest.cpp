/*
 * Checks how a definition in the registry becomes a filled parameter record, a verdict on its
 * validity and a line in the INI file. The tests write a minimal definition, change some values,
 * run the read and then compare the record, the registry, the log and the INI file. The read also
 * writes to the registry, adding defaults and replacing text passwords, so a second read of the
 * same key starts from a different state. Tests that repeat a read with the same record rely on
 * what the earlier read left in it.
 */
#include "ServerTestSupport.h"

#include "platform/Profile.h"
#include "server/core/DataSourceList.h"
#include "server/core/QNDefinition.h"
#include "server/core/RegistryValues.h"
#include "server/core/Scrambler.h"

#if __has_include("qn/ClientConfig.h") && defined(HGSERVER_TEST_WITH_QN)
#include "qn/ClientConfig.h"
// Set only when the client library's header is found and the build asks for it. The
// minimal-definition test then also has that library parse the INI file.
#define HAVE_QN_CONFIG 1
#endif

#include <map>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// The activity log and alternate server values are in subkeys below this key.
const std::string QN1 = serverKey("QNList\\QN1");

class QNDefinitionTest : public ServerTest
{
protected:
    //! A definition with only its required values: DNS name, account, password (as text) and port.
    void writeMinimalDefinition(std::string_view name = "QN1", std::string_view dns = "qn1.example.org")
    {
        // The name becomes the last part of the key, so definitions with different names do not
        // overwrite each other.
        const std::string key = serverKey("QNList\\" + std::string(name));
        registry->writeString(key, "DNSName", dns);
        registry->writeString(key, "Account", "ADMIN");
        registry->writeString(key, "Password", "secret");
        // MaxQDSessions is left out, so the first read of a fresh definition fills it in and logs
        // a yellow line; the validation table counts on that line.
        registry->writeString(key, "DAZEVPort", "1200");
    }

    // Works on the caller's record, so a test can set values or flags before the read and see
    // which survive. It does not change what valid() returns.
    bool read(TQNParms& parms) { return ReadQNEntry(parms, *registry, dataSources); }

    // Starts from a fresh record with only the name set, and keeps the verdict for valid().
    TQNParms readDefinition(std::string_view name = "QN1")
    {
        TQNParms parms;
        parms.Name = name;
        m_valid = read(parms);
        return parms;
    }

    std::string iniLine(std::string_view name = "QN1")
    {
        return platform::readProfileString(platform::quorvaneIniPath(), "QNList", name, "<none>");
    }

    std::string text(const std::string& key, std::string_view name)
    {
        // A failed read gives "<missing>", which keeps an absent value apart from one stored as an
        // empty string.
        return registry->readString(key, name).valueOr("<missing>");
    }

    bool valid() const { return m_valid; }

    TDataSourceList dataSources; // never built: no data sources

private:
    // The verdict of the latest readDefinition(), not of direct calls to read().
    bool m_valid = false;
};

} // namespace

TEST_F(QNDefinitionTest, MinimalDefinitionIsValidFillsInTheTreeAndWritesTheIniLine)
{
    writeMinimalDefinition();
    const TQNParms parms = readDefinition();
    ASSERT_TRUE(valid());
    EXPECT_EQ(parms.DNSName, "qn1.example.org");
    EXPECT_EQ(parms.DAZEVPort, "1200");
    EXPECT_EQ(parms.Account, "ADMIN");
    EXPECT_EQ(parms.Password, "secret");
    EXPECT_EQ(parms.MaxQDSessions, 10);
    EXPECT_EQ(parms.DBNScript, "DBNLIST");
    EXPECT_EQ(parms.ALogPort, "0");
    EXPECT_EQ(parms.RecordTypes, std::string(30, '0'));
    // The data source flag stays clear because the list is empty. The mask limits the check to
    // these five flags, so others may be set.
    EXPECT_EQ(parms.Flags & (QNF_PRIMARY | QNF_ALOGPORT | QNF_CATCHUP | QNF_SQLSUPPORT | QNF_DATASOURCE), 0u);

    // The defaults are also written back to the registry. DBName and DBHost are expected to exist
    // with empty text, where an absent value would read as "<missing>".
    EXPECT_EQ(text(QN1, "MaxQDSessions"), "10");
    EXPECT_EQ(text(QN1 + "\\ActLog", "SQLSupport"), "No");
    EXPECT_EQ(text(QN1 + "\\ActLog", "DBName"), "");
    EXPECT_EQ(text(QN1 + "\\ActLog", "DBHost"), "");
    EXPECT_EQ(text(QN1 + "\\ActLog", "ALogPort"), "0");
    EXPECT_EQ(text(QN1 + "\\ActLog", "RecordTypes"), std::string(30, '0'));
    EXPECT_EQ(text(QN1 + "\\Alternate Server", "OurRole"), "Secondary");
    // A value that is absent is reported in the same words as one that cannot be used.
    EXPECT_TRUE(log.has(LogColor::Yellow, "The MaxQDSessions parameter  in subkey 'QN1' is invalid in the system "
                                          "registry.  Default of 10 taken."));

    // The line joins the DNS name and the port with a comma, which is why a comma inside a name
    // has to be refused.
    EXPECT_EQ(iniLine(), "qn1.example.org,1200");
    EXPECT_EQ(iniLine("qn1"), "qn1.example.org,1200") << "readers match the key without regard to case";
    EXPECT_EQ(platform::readProfileSections(platform::quorvaneIniPath()), std::vector<std::string>{"QNLIST"});

#ifdef HAVE_QN_CONFIG
    qn::ClientConfig config;
    ASSERT_EQ(qn::buildClientConfig(config, "config_filename=QNCONFIG/translate", platform::quorvaneIniPath()), 0);
    ASSERT_EQ(config.entryCount, 1);
    EXPECT_EQ(config.entries[0].name, "QN1");
    EXPECT_EQ(config.entries[0].hostId, "QN1.EXAMPLE.ORG") << "the client library upper-cases unquoted values";
    EXPECT_EQ(config.entries[0].linkName, "1200");
#endif
}

TEST_F(QNDefinitionTest, PasswordStoredAsTextIsReplacedByItsScrambledForm)
{
    writeMinimalDefinition();
    // The blanks around the password are dropped before it is scrambled: "  logpass " comes back
    // as "logpass".
    registry->writeString(QN1 + "\\ActLog", "Password", "  logpass ");
    readDefinition();
    ASSERT_TRUE(valid());

    for (const std::string& key : {QN1, QN1 + "\\ActLog"}) {
        // The password was written as text, so a successful binary read shows that the stored
        // value was replaced.
        const auto stored = registry->readBinary(key, "Password");
        ASSERT_TRUE(stored.ok()) << key;
        const std::string bytes(stored.value().begin(), stored.value().end());
        EXPECT_EQ(unscrambledText(bytes), key == QN1 ? "secret" : "logpass");
        EXPECT_EQ(bytes.find("secret"), std::string::npos);
    }
    // This read meets the scrambled bytes instead of the text and must give the same passwords, so
    // both stored forms are accepted.
    const TQNParms again = readDefinition();
    EXPECT_EQ(again.Password, "secret");
    EXPECT_EQ(again.ALogPassword, "logpass");
}

// Which definitions are valid, what they report and whether they reach QUORVANE.INI.
TEST_F(QNDefinitionTest, ValidationTable)
{
    using Change = std::function<void(platform::Registry&)>;
    // The lambda returned keeps the name as a view, so it must refer to text that outlives the
    // table, as the string literals below do. The value text is held as a copy.
    auto set = [](std::string_view name, std::string text) {
        return [name, text](platform::Registry& registry) { registry.writeString(QN1, name, text); };
    };
    auto remove = [](std::string_view name) {
        return [name](platform::Registry& registry) { registry.deleteValue(QN1, name); };
    };
    // Stores a number where text is expected. For the port this only leads to the default with a
    // warning; for the DNS name, account and password it makes the definition invalid.
    auto dword = [](std::string_view name) {
        return [name](platform::Registry& registry) {
            registry.deleteValue(QN1, name);
            registry.writeDword(QN1, name, 1200);
        };
    };
    // One change to the minimal definition and its expected outcome. Red lines are compared as a
    // subset, yellow ones exactly and in order.
    struct Case
    {
        std::string label;
        Change change;
        bool valid;
        std::string ini;                 //!< the INI value, "<none>" when no line is written
        std::vector<std::string> red;    //!< red lines that must be among those logged
        std::vector<std::string> yellow; //!< the yellow lines after the MaxQDSessions one
    };
    // Also the message for a value that is present but too long, such as a port of 6 digits or a
    // DNS name of 65 characters.
    auto missing = [](std::string_view param) {
        return "   " + std::string(param) +
               " is a required parameter for Arkelon QN1, definition for this Arkelon will be ignored.";
    };
    // The warning alone does not decide validity: "12a" and a numeric value go on with 1200, while
    // a blank port and "1=2" log the same warning and are still refused.
    const std::string portWarning =
        "The DAZEVPort parameter  in subkey 'QN1' is invalid in the system registry.  Default of 1200 taken.";
    const std::string ignored = "   This definition will be ignored.";
    // A DNS name may have at most 64 characters, so this one just fits and one more letter makes
    // it too long.
    const std::string host64(64, 'h');
    // Valid does not always mean written: a DNS name starting with '*' is accepted, yet gets no
    // INI line. The control character in "qn1\x01x" appears as '?' in the log. The password of 100
    // bytes is one over the longest allowed.
    const Case cases[] = {
        {"minimal", [](platform::Registry&) {}, true, "qn1.example.org,1200", {}, {}},
        {"port 12a", set("DAZEVPort", "12a"), true, "qn1.example.org,1200", {}, {portWarning}},
        {"port of 6 digits", set("DAZEVPort", "123456"), false, "<none>", {missing("DAZEVPort")}, {}},
        {"empty port", set("DAZEVPort", " "), false, "<none>", {missing("DAZEVPort")}, {portWarning}},
        {"port with '='",
         set("DAZEVPort", "1=2"),
         false,
         "<none>",
         {"DAZEVPort '1=2' contains invalid characters.", ignored},
         {portWarning}},
        {"port stored as a number", dword("DAZEVPort"), true, "qn1.example.org,1200", {}, {portWarning}},
        {"DNS name of 64", set("DNSName", host64), true, host64 + ",1200", {}, {}},
        {"DNS name of 65", set("DNSName", host64 + "h"), false, "<none>", {missing("DNSName")}, {}},
        {"missing DNS name", remove("DNSName"), false, "<none>", {missing("DNSName")}, {}},
        {"DNS name with ';'",
         set("DNSName", "qn1;x"),
         false,
         "<none>",
         {"DNSName 'qn1;x' contains invalid characters.", ignored},
         {}},
        {"DNS name with ','",
         set("DNSName", "qn1,99"),
         false,
         "<none>",
         {"DNSName 'qn1,99' contains invalid characters.", ignored},
         {}},
        {"DNS name with '['", set("DNSName", "[qn1]"), false, "<none>", {ignored}, {}},
        {"DNS name with a control character",
         set("DNSName", "qn1\x01x"),
         false,
         "<none>",
         {"DNSName 'qn1?x' contains invalid characters.", ignored},
         {}},
        {"DNS name with '*'", set("DNSName", "*qn1"), true, "<none>", {}, {}},
        {"missing account", remove("Account"), false, "<none>", {missing("Account")}, {}},
        {"missing password", remove("Password"), false, "<none>", {missing("Password")}, {}},
        {"DNS name not a text",
         dword("DNSName"),
         false,
         "<none>",
         {"   The DNSName value of key '" + QN1 + "' is not a text value.", ignored},
         {}},
        {"account not a text",
         dword("Account"),
         false,
         "<none>",
         {"   The Account value of key '" + QN1 + "' is not a text value.", ignored},
         {}},
        {"password not a text", dword("Password"), false, "<none>", {ignored}, {}},
        {"password longer than 99 bytes",
         [](platform::Registry& registry) { registry.writeBinary(QN1, "Password", std::vector<uint8_t>(100, 'a')); },
         false,
         "<none>",
         {ignored},
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // The read leaves defaults behind, so without this the next case would find MaxQDSessions
        // filled in and lack its first yellow line.
        registry->deleteTree(serverKey("QNList"));
        // An INI line from an earlier valid case would otherwise be taken for the result of this
        // one.
        std::filesystem::remove(platform::quorvaneIniPath());
        writeMinimalDefinition();
        // The change comes after the minimal values are written, or they would overwrite it.
        test.change(*registry);
        log.clear();
        readDefinition();
        EXPECT_EQ(valid(), test.valid);
        EXPECT_EQ(iniLine(), test.ini);
        const auto red = log.texts(LogColor::Red);
        for (const std::string& line : test.red)
            EXPECT_NE(std::find(red.begin(), red.end(), line), red.end()) << "missing red line: " << line;
        // Red lines appear exactly when the definition is refused, which also catches unexpected
        // errors in the valid cases.
        EXPECT_EQ(test.valid, red.empty());
        auto yellow = log.texts(LogColor::Yellow);
        // Stops the test here if the list is empty, as erasing its first element would then be
        // undefined.
        ASSERT_FALSE(yellow.empty());
        yellow.erase(yellow.begin()); // MaxQDSessions is filled in first
        EXPECT_EQ(yellow, test.yellow);
    }
}

TEST_F(QNDefinitionTest, NameThatWouldBreakTheIniFileMakesTheDefinitionInvalid)
{
    // The name becomes the key of the INI line, so characters with a meaning in that file are
    // refused in it too.
    for (std::string_view name : {"Q=1", "Q;1", "Q]1", "Q,1"}) {
        SCOPED_TRACE(name);
        writeMinimalDefinition(name);
        log.clear();
        readDefinition(name);
        EXPECT_FALSE(valid());
        EXPECT_TRUE(log.has(LogColor::Red, "Name '" + std::string(name) + "' contains invalid characters."));
    }
    // Checked once after the loop: none of the four names may have left a key.
    EXPECT_TRUE(platform::readProfileKeys(platform::quorvaneIniPath(), "QNList").empty());
}

TEST_F(QNDefinitionTest, NumbersTakeTheirFallbacksAndMissingValuesKeepWhatWasRead)
{
    writeMinimalDefinition();
    // The values cover the different outcomes: "5" is used as it is, "x" and "abc" give the
    // default with a warning, and a blank interval changes nothing.
    registry->writeString(QN1, "MonitorInterval", "5");
    registry->writeString(QN1, "DevStatsInterval", "x");
    registry->writeString(QN1, "ReconnectInterval", " ");
    registry->writeString(QN1, "MaxQDSessions", "abc");
    registry->writeString(QN1, "DBNScript", " SHOW DB ");
    const std::string alternate = QN1 + "\\Alternate Server";
    registry->writeString(alternate, "DNSName", "standby.example.org");
    // A blank port of the alternate server becomes "0" without a warning, unlike PingInterval
    // below, which falls back to 5 with one.
    registry->writeString(alternate, "IPPort", "");
    registry->writeString(alternate, "PingInterval", "often");
    registry->writeString(alternate, "OurRole", "primary");

    TQNParms parms;
    parms.Name = "QN1";
    // Set before the read, so that 7 afterwards shows the blank registry value was passed over.
    parms.ReconnectInterval = 7;
    ASSERT_TRUE(read(parms));
    EXPECT_EQ(parms.MonitorInterval, 5);
    EXPECT_EQ(parms.DevStatsInterval, 1);
    EXPECT_EQ(parms.ReconnectInterval, 7) << "a blank interval keeps its value";
    EXPECT_EQ(parms.MaxQDSessions, 10);
    EXPECT_EQ(text(QN1, "MaxQDSessions"), "10");
    EXPECT_EQ(parms.DBNScript, "SHOW DB");
    EXPECT_EQ(parms.AltDNSName, "standby.example.org");
    EXPECT_EQ(parms.AltIPPort, "0");
    EXPECT_EQ(parms.PingInterval, 5);
    EXPECT_TRUE(parms.Flags & QNF_PRIMARY);
    // The whole list is compared, so it also shows that the blank values log nothing and that the
    // subkey's warning comes last.
    EXPECT_EQ(log.texts(LogColor::Yellow),
              (std::vector<std::string>{
                  "The DevStatsInterval parameter  in subkey 'QN1' is invalid in the system registry.  Default of 1 "
                  "taken.",
                  "The MaxQDSessions parameter  in subkey 'QN1' is invalid in the system registry.  Default of 10 "
                  "taken.",
                  "The PingInterval parameter  in subkey 'QN1\\Alternate Server' is invalid in the system registry.  "
                  "Default of 5 taken.",
              }));

    // The second read uses the same record. Without a DNS name the alternate fields keep their old
    // contents, but the role is still worked out: the missing OurRole is stored as Secondary and
    // QNF_PRIMARY is cleared.
    registry->deleteValue(alternate, "DNSName");
    registry->deleteValue(alternate, "OurRole");
    ASSERT_TRUE(read(parms));
    EXPECT_FALSE(parms.Flags & QNF_PRIMARY);
    EXPECT_EQ(parms.AltDNSName, "standby.example.org") << "the alternate fields stay as they were";
    EXPECT_EQ(text(alternate, "OurRole"), "Secondary");
}

TEST_F(QNDefinitionTest, ActivityLogPortDecidesItsFlags)
{
    writeMinimalDefinition();
    const std::string actLog = QN1 + "\\ActLog";
    // Both options stay switched on for all cases, so a change in the flags comes from the port
    // alone.
    registry->writeString(actLog, "SQLSupport", "Yes");
    registry->writeString(actLog, "CatchUp", "y");
    struct Case
    {
        std::string port;
        std::string field;
        uint32_t flags;
        bool warning;
    };
    // Port 0 turns off only QNF_ALOGPORT, and "4.2" and blank text are treated as 0 without a
    // warning. "50x1" also gives port 0, but with a warning and with all three flags off.
    const Case cases[] = {
        {"5001", "5001", QNF_ALOGPORT | QNF_CATCHUP | QNF_SQLSUPPORT, false},
        {"0", "0", QNF_CATCHUP | QNF_SQLSUPPORT, false},
        {"4.2", "0", QNF_CATCHUP | QNF_SQLSUPPORT, false},
        {"", "0", QNF_CATCHUP | QNF_SQLSUPPORT, false},
        {"50x1", "0", 0, true},
    };
    // The record is shared by the cases, so each read must also clear flags set by the one before:
    // QNF_ALOGPORT is set by 5001 and must be gone for 0.
    TQNParms parms;
    parms.Name = "QN1";
    for (const Case& test : cases) {
        SCOPED_TRACE("ALogPort '" + test.port + "'");
        registry->writeString(actLog, "ALogPort", test.port);
        log.clear();
        // An unusable activity log port does not make the definition invalid.
        ASSERT_TRUE(read(parms));
        EXPECT_EQ(parms.ALogPort, test.field);
        EXPECT_EQ(parms.Flags & (QNF_ALOGPORT | QNF_CATCHUP | QNF_SQLSUPPORT), test.flags);
        EXPECT_EQ(log.has(LogColor::Yellow, "The ALogPort parameter  in subkey 'QN1\\ActLog' is invalid in the system "
                                            "registry.  Default of 0 taken."),
                  test.warning);
    }
}

TEST_F(QNDefinitionTest, RefreshTakesOverOnlyTheRunningSettings)
{
    writeMinimalDefinition();
    TQNParms parms;
    parms.Name = "QN1";
    ASSERT_TRUE(read(parms));
    // With the file gone, a line found at the end could only have been written by the refresh.
    std::filesystem::remove(platform::quorvaneIniPath());

    registry->writeString(QN1, "DNSName", "moved.example.org");
    registry->writeString(QN1, "DAZEVPort", "1300");
    registry->writeString(QN1, "MonitorInterval", "9");
    // With this flag the read takes the new interval but keeps the DNS name and port already in
    // the record, and writes no INI line, although the registry holds new values for all three.
    parms.Flags |= QNF_REFRESH;
    ASSERT_TRUE(read(parms));
    EXPECT_EQ(parms.DNSName, "qn1.example.org");
    EXPECT_EQ(parms.DAZEVPort, "1200");
    EXPECT_EQ(parms.MonitorInterval, 9);
    EXPECT_EQ(iniLine(), "<none>");
}
