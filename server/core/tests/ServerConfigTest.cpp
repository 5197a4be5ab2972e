/*
 * Checks how the server fills its registry tree with defaults at start-up and turns the stored
 * texts into settings and flags. InitRegistry covers the whole start, including the defaults and
 * the scrambler key, while ReadServerParms rereads an existing tree; many tests set up the
 * defaults, change one value and reread. Results show up in the shared ServerSettings and
 * ServerFlags and in the captured log, so tests clear the log or preset a flag before the step
 * they measure. The remaining tests cover failed starts, name lists and the early debug read.
 */
#include "ServerTestSupport.h"

#include "server/core/DefaultConfig.h"
#include "server/core/RegistryValues.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerSettings.h"

#include <fstream>
#include <sys/stat.h>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// The version appears in the start-up banner and the folder becomes the default LogFileDir. The
// last member is a callback, left empty here and filled in by the debug test.
const ServerStartup Startup{"2.1.0.0", "/opt/helmgate/bin", {}};

std::string text(platform::Registry& registry, std::string_view subkey, std::string_view name)
{
    // A failed read gives a marker, so a missing value can be told from one stored as an empty
    // text.
    auto value = registry.readString(serverKey(subkey), name);
    return value.ok() ? value.value() : std::string("<missing>");
}

class ServerConfigTest : public ServerTest
{
protected:
    //! A tree as the first start leaves it.
    void setUpDefaults()
    {
        // After the defaults are written, the log and the flags are emptied, so a later check sees
        // only what its own read produced.
        ASSERT_TRUE(InitRegistry(Startup, *registry));
        log.clear();
        ServerFlags.store(0);
    }
};

} // namespace

TEST_F(ServerConfigTest, EmptyRegistryGetsEveryDefaultAndTheSettingsThatFollow)
{
    ASSERT_TRUE(InitRegistry(Startup, *registry));
    EXPECT_TRUE(log.has(LogColor::Grey, "Helmgate Server version 2.1.0.0 is initializing..."));
    EXPECT_TRUE(log.hasText("Created default registry keys"));

    struct Expected
    {
        std::string_view subkey;
        std::string_view name;
        std::string_view text;
    };
    // Numbers and switches are stored as text too, so the expected values are compared as strings,
    // before any parsing. LogFileDir is the folder passed in Startup.
    const Expected defaults[] = {
        {"", "Setup", "1"},
        {"", "MinClientBuildNumber", "2.0.0.36"},
        {"", "ListenPort", "8020"},
        {"", "LogEvents", "No"},
        {"", "ReadIntervalTimeout", "0"},
        {"", "ReadTimeoutConstant", "1"},
        {"", "ReadTimeoutMultiplier", "0"},
        {"", "WriteTimeoutConstant", "1"},
        {"", "WriteTimeoutMultiplier", "0"},
        {"", "MaxClients", "999"},
        {"", "CallHome", "No"},
        {"Debug", "Debug", "Yes"},
        {"Debug", "DetailedDebug", "No"},
        {"Debug", "QVRNETDebug", "No"},
        {"Debug", "MaxMsgDisplayLength", "16"},
        {"Debug", "LogFileDir", "/opt/helmgate/bin"},
        {"LabelPrinter", "PrintLabels", "No"},
        {"LabelPrinter", "BCWidth", "34"},
        {"LabelPrinter", "BCWeight", "400"},
        {"LabelPrinter", "BCHeight", "-48"},
        {"LabelPrinter", "BarCodeFont", "3 of 9 barcode"},
        {"LabelPrinter", "LabelFont", "Arial"},
        {"LabelPrinter", "LogoFile", ""},
        {"LabelPrinter", "LabelPrinterPort", ""},
        {"LabelPrinter", "LogoPosition", "B"},
        {"CallHome", "MailHost", "Your_mail_server_DNS_name"},
        {"CallHome", "MailUser", ""},
    };
    for (const Expected& value : defaults)
        EXPECT_EQ(text(*registry, value.subkey, value.name), value.text) << value.subkey << "\\" << value.name;
    // These two keys hold no values after a first start, so their existence is checked separately.
    EXPECT_TRUE(registry->keyExists(serverKey("QNList")));
    EXPECT_TRUE(registry->keyExists(serverKey("CallHome\\Recipients")));
    EXPECT_TRUE(registry->valueNames(serverKey("CallHome\\Recipients")).empty())
        << "no support recipient is configured by default";

    // The same start must also load the settings, so the parsed values are compared with the texts
    // above: "999" becomes 999 and "-48" stays negative.
    auto& settings = ServerSettings();
    EXPECT_EQ(settings.ListenPort.get(), "8020");
    EXPECT_EQ(settings.MinClientBuildNumber.get(), "2.0.0.36");
    EXPECT_EQ(settings.MaxClients.load(), 999);
    EXPECT_EQ(settings.ReadIntervalTimeout.load(), 0);
    EXPECT_EQ(settings.ReadTimeoutConstant.load(), 1);
    EXPECT_EQ(settings.ReadTimeoutMultiplier.load(), 0);
    EXPECT_EQ(settings.WriteTimeoutConstant.load(), 1);
    EXPECT_EQ(settings.WriteTimeoutMultiplier.load(), 0);
    EXPECT_EQ(settings.MaxMsgDisplayLength.load(), 16);
    EXPECT_EQ(settings.BCWidth.load(), 34);
    EXPECT_EQ(settings.BCHeight.load(), -48);
    EXPECT_EQ(settings.LabelFont.get(), "Arial");
    EXPECT_TRUE(ServerFlags.isSet(SF_DEBUG));
    EXPECT_FALSE(ServerFlags.isSet(SF_DETAILEDDEBUG | SF_NETDEBUG | SF_LOGEVENTS | SF_CALLHOME | SF_PRINTLABELS));
    EXPECT_TRUE(log.texts(LogColor::Yellow).empty()) << "the defaults are all valid";

    struct stat status = {};
    ASSERT_EQ(::stat((home() / "registry.db").c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions: the owner may read and write,
    // nobody else has access.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ServerConfigTest, SecondStartChangesNothing)
{
    ASSERT_TRUE(InitRegistry(Startup, *registry));
    // Comparing snapshots of the whole tree catches a changed, added or removed entry anywhere
    // below the server key.
    const auto first = snapshotTree(*registry, serverKey());
    // Cleared so that the message of the first start cannot be taken for one of the second.
    log.clear();
    ASSERT_TRUE(InitRegistry(Startup, *registry));
    EXPECT_EQ(snapshotTree(*registry, serverKey()), first);
    EXPECT_FALSE(log.hasText("Created default registry keys"));
}

TEST_F(ServerConfigTest, DefaultsFillOnlyTheGapsOfAnIncompleteTree)
{
    const std::string root = serverKey();
    // Setup is absent, so this tree counts as incomplete and the defaults run. The three values
    // cover the kinds of existing entry: a real value is kept, blanks are replaced, and an empty
    // CallHome stays as it is.
    registry->writeString(root, "MaxClients", "50");
    registry->writeString(root, "ListenPort", "   ");
    registry->writeString(root, "CallHome", "");
    ASSERT_TRUE(InitRegistry(Startup, *registry));
    EXPECT_EQ(text(*registry, "", "MaxClients"), "50");
    EXPECT_EQ(text(*registry, "", "Setup"), "1");
    EXPECT_EQ(text(*registry, "", "ListenPort"), "8020") << "a value of blanks counts as empty";
    EXPECT_EQ(text(*registry, "", "CallHome"), "") << "an existing CallHome switch is not rewritten";
    EXPECT_EQ(ServerSettings().MaxClients.load(), 50);
}

TEST_F(ServerConfigTest, SetupBetweenBlanksCountsAsDoneAndAMissingCallHomeKeyIsRecreated)
{
    const std::string root = serverKey();
    // Blanks around the 1 are ignored, so the tree counts as set up and the missing values at its
    // root are not filled in.
    registry->writeString(root, "Setup", " 1 ");
    registry->writeString(root, "MaxClients", "12");
    ASSERT_TRUE(InitRegistry(Startup, *registry));
    EXPECT_FALSE(log.hasText("Created default registry keys"));
    // The registry stays without a ListenPort, yet the setting still gets 8020: the fallback is
    // applied in memory and not written back.
    EXPECT_EQ(text(*registry, "", "ListenPort"), "<missing>");
    EXPECT_EQ(ServerSettings().ListenPort.get(), "8020");
    // The CallHome key is restored on its own, even though Setup says the defaults are done, and
    // the CallHome switch comes back with it.
    EXPECT_EQ(text(*registry, "CallHome", "MailHost"), "Your_mail_server_DNS_name");
    EXPECT_EQ(text(*registry, "", "CallHome"), "No");
}

TEST_F(ServerConfigTest, SupportRecipientIsWrittenOnceWhenConfigured)
{
    // The recipient is shared state that is read while the defaults are written, so it must be set
    // before InitRegistry. It is emptied again below, because other tests expect no recipient.
    setSupportRecipient("support@example.org");
    ASSERT_TRUE(InitRegistry(Startup, *registry));
    setSupportRecipient({});
    // The recipient is the name of the registry value; the notice is its data.
    EXPECT_EQ(text(*registry, "CallHome\\Recipients", "support@example.org"),
              "Quorvane's Customer Support EMail ID - DO NOT REMOVE!");
    EXPECT_EQ(registry->valueNames(serverKey("CallHome\\Recipients")).size(), 1u);
}

// Each invalid value logs its warning and takes its default; valid and empty values do not warn.
TEST_F(ServerConfigTest, InvalidValuesWarnAndTakeTheirDefaults)
{
    // One stored text with its expected outcome. The yellow lines are the complete list, so an
    // empty list means that the read must not warn at all.
    struct Case
    {
        std::string_view subkey;
        std::string_view name;
        std::string_view stored; //!< "<delete>" removes the value
        std::vector<std::string> yellow;
        // Fetches the setting when called, which has to be after the read.
        std::function<std::string()> setting;
        std::string expected;
    };
    auto& settings = ServerSettings();
    // Both helpers return a function that refers to the shared setting, not to a copy of its
    // value. The table is built before the first read, so a copy would hold an old value.
    auto number = [](const std::atomic<int16_t>& value) { return [&value] { return std::to_string(value.load()); }; };
    auto textOf = [](const ConfigText& value) { return [&value] { return value.get(); }; };
    const std::string port = "The ListenPort parameter is invalid in the system registry.  Default of 8020 taken.";
    const std::string clients = "The MaxClients parameter is invalid in the system registry.  Default of 999 taken.";
    const std::string build =
        "The MinClientBuildNumber parameter is invalid in the system registry.  Default of 2.0.0.36 taken.";
    // Builds the wording that most of the global parameters share. The subkey parameters and
    // MaxMsgDisplayLength use other sentences, spelled out in the table.
    auto invalid = [](std::string_view name, std::string_view fallback) {
        return "The " + std::string(name) + " parameter is invalid in the system registry.  Default of " +
               std::string(fallback) + " taken.";
    };
    // An empty value is treated differently by parameter: ListenPort warns, MaxClients quietly
    // takes 999 and BCHeight becomes 0. Numbers are kept in 16 bits without a range check, so
    // 70000 becomes 70000 - 65536 = 4464. A build number of 20 characters is accepted and put in
    // upper case, while one of 21 is refused. A fallback need not equal the value of a first
    // start: MaxMsgDisplayLength is created as 16 but falls back to 0.
    const Case cases[] = {
        {"", "ListenPort", "", {port}, textOf(settings.ListenPort), "8020"},
        {"", "ListenPort", "80x", {port}, textOf(settings.ListenPort), "8020"},
        {"", "ListenPort", " 8021 ", {}, textOf(settings.ListenPort), "8021"},
        {"", "MaxClients", "", {}, number(settings.MaxClients), "999"},
        {"", "MaxClients", "many", {clients}, number(settings.MaxClients), "999"},
        {"", "MaxClients", "70000", {}, number(settings.MaxClients), "4464"},
        {"", "MaxClients", "-1", {}, number(settings.MaxClients), "-1"},
        {"",
         "ReadIntervalTimeout",
         "x",
         {invalid("ReadIntervalTimeout", "0")},
         number(settings.ReadIntervalTimeout),
         "0"},
        {"",
         "ReadTimeoutConstant",
         "x",
         {invalid("ReadTimeoutConstant", "1")},
         number(settings.ReadTimeoutConstant),
         "1"},
        {"", "ReadTimeoutConstant", "", {}, number(settings.ReadTimeoutConstant), "1"},
        {"",
         "ReadTimeoutMultiplier",
         "1.5",
         {invalid("ReadTimeoutMultiplier", "0")},
         number(settings.ReadTimeoutMultiplier),
         "0"},
        {"",
         "WriteTimeoutConstant",
         "x",
         {invalid("WriteTimeoutConstant", "0")},
         number(settings.WriteTimeoutConstant),
         "0"},
        {"", "WriteTimeoutConstant", "", {}, number(settings.WriteTimeoutConstant), "0"},
        {"",
         "WriteTimeoutMultiplier",
         "x",
         {invalid("WriteTimeoutMultiplier", "1")},
         number(settings.WriteTimeoutMultiplier),
         "1"},
        {"", "WriteTimeoutMultiplier", "", {}, number(settings.WriteTimeoutMultiplier), "1"},
        {"",
         "MinClientBuildNumber",
         "2.0.0.36.123456789012",
         {build},
         textOf(settings.MinClientBuildNumber),
         "2.0.0.36"},
        {"",
         "MinClientBuildNumber",
         "2.1.0.40-abcdefghijk",
         {},
         textOf(settings.MinClientBuildNumber),
         "2.1.0.40-ABCDEFGHIJK"},
        {"", "MinClientBuildNumber", "<delete>", {build}, textOf(settings.MinClientBuildNumber), "2.0.0.36"},
        {"Debug",
         "MaxMsgDisplayLength",
         "zz",
         {"MaxMsgDisplayLength parameter is invalid in the system registry.  Default 0 taken.",
          "   'zz' is not a valid integer value"},
         number(settings.MaxMsgDisplayLength),
         "0"},
        {"Debug", "MaxMsgDisplayLength", "", {}, number(settings.MaxMsgDisplayLength), "0"},
        {"LabelPrinter",
         "BCWidth",
         "wide",
         {"The BCWidth parameter  in subkey 'LabelPrinter' is invalid in the "
          "system registry.  Default of 34 taken."},
         number(settings.BCWidth),
         "34"},
        {"LabelPrinter", "BCHeight", "", {}, number(settings.BCHeight), "0"},
        {"LabelPrinter",
         "LabelFont",
         "",
         {"The LabelFont parameter  in subkey 'LabelPrinter' is invalid in the "
          "system registry.  Default of Arial taken."},
         textOf(settings.LabelFont),
         "Arial"},
    };
    setUpDefaults();
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.subkey) + "\\" + std::string(test.name) + " = '" + std::string(test.stored) +
                     "'");
        const std::string key = serverKey(test.subkey);
        // Saved before the change and written back at the end of the round, so each case starts
        // from the defaults. Every value named in the table is among those defaults, so there is
        // one to restore.
        const auto saved = registry->readValue(key, test.name);
        if (test.stored == "<delete>")
            registry->deleteValue(key, test.name);
        else
            registry->writeString(key, test.name, test.stored);
        // The comparison below covers all yellow lines, so those of the previous case must be
        // gone.
        log.clear();
        ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
        EXPECT_EQ(log.texts(LogColor::Yellow), test.yellow);
        EXPECT_EQ(test.setting(), test.expected);
        if (saved)
            registry->writeValue(key, test.name, *saved);
    }
}

TEST_F(ServerConfigTest, LabelPrinterLogoPositionFollowsItsFirstLetterOnlyWithALogo)
{
    setUpDefaults();
    const std::string key = serverKey("LabelPrinter");
    auto& settings = ServerSettings();
    // A marker that no read would produce. It survives the first read because the default LogoFile
    // is empty.
    settings.LogoPosition.set("untouched");
    registry->writeString(key, "LogoPosition", "r");
    ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
    EXPECT_EQ(settings.LogoPosition.get(), "untouched") << "without LogoFile the position is not read";

    // With a logo file the position is read, and the stored "r" becomes the capital R.
    registry->writeString(key, "LogoFile", "/srv/logo.bmp");
    ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
    EXPECT_EQ(settings.LogoPosition.get(), "R");

    // T is not an accepted first letter, so L is taken and one warning is logged.
    registry->writeString(key, "LogoPosition", "Top");
    log.clear();
    ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
    EXPECT_EQ(settings.LogoPosition.get(), "L");
    EXPECT_EQ(log.texts(LogColor::Yellow).size(), 1u);

    // The switch is accepted in lower case.
    registry->writeString(key, "PrintLabels", "yes");
    ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
    EXPECT_TRUE(ServerFlags.isSet(SF_PRINTLABELS));
    EXPECT_TRUE(log.hasText("Label printing is enabled."));
}

TEST_F(ServerConfigTest, DebugSettingsSetTheirFlags)
{
    struct Case
    {
        std::string_view debug;
        bool startUp; //!< SF_DEBUG after the start-up read
        bool early;   //!< SF_DEBUG after the early read
    };
    // Both reads skip leading blanks, ignore case and look at the first letter: B, F and Y turn
    // debugging on, N and an empty text leave it off. They differ for an unknown letter such as Q,
    // which the early read takes as on and the start-up read as off.
    const Case cases[] = {
        {"Both", true, true}, {"File", true, true}, {"yes", true, true}, {"No", false, false},
        {"", false, false},   {"Q", false, true},   {"  f", true, true},
    };
    setUpDefaults();
    const std::string key = serverKey("Debug");
    for (const Case& test : cases) {
        SCOPED_TRACE("Debug = '" + std::string(test.debug) + "'");
        registry->writeString(key, "Debug", test.debug);
        // Starting with the flag set shows that the start-up read clears it, and does not merely
        // leave it alone.
        ServerFlags.store(SF_DEBUG);
        ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
        EXPECT_EQ(ServerFlags.isSet(SF_DEBUG), test.startUp);
        // Starting from zero shows that the early read sets the flag itself.
        ServerFlags.store(0);
        ReadDebugFlags(*registry);
        EXPECT_EQ(ServerFlags.isSet(SF_DEBUG), test.early);
    }

    registry->writeString(key, "Debug", "Yes");
    registry->writeString(key, "DetailedDebug", "yes");
    // The name differs in case from the default QVRNETDebug, and the setting must still be found.
    registry->writeString(key, "QvrnetDebug", "Y");
    bool installed = false;
    // The callback records that it ran. It refers to the local variable, which therefore has to
    // outlive the read below.
    const ServerStartup startup{"2.1.0.0", "/opt", [&installed] { installed = true; }};
    log.clear();
    ASSERT_TRUE(ReadServerParms(startup, *registry).ok());
    EXPECT_TRUE(ServerFlags.isSet(SF_DEBUG) && ServerFlags.isSet(SF_DETAILEDDEBUG) && ServerFlags.isSet(SF_NETDEBUG));
    EXPECT_TRUE(installed) << "the transport gets the server's debug callback";
    EXPECT_TRUE(log.hasText("DetailedDebug enabled"));
    EXPECT_TRUE(log.hasText("QVRNET debugging mode enabled"));

    // Without the key the two reads disagree again, so they run in their real order: first the
    // early one, from cleared flags, then the start-up one.
    registry->deleteTree(key);
    ServerFlags.store(0);
    ReadDebugFlags(*registry);
    EXPECT_TRUE(ServerFlags.isSet(SF_DEBUG)) << "a missing Debug key turns the log file on before the logger starts";
    ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
    EXPECT_FALSE(ServerFlags.isSet(SF_DEBUG)) << "and the start-up read turns it off";
}

TEST_F(ServerConfigTest, EventLoggingRegistersTheEventSource)
{
    setUpDefaults();
    // Event logging is off by default, so the switch must be stored before the read that registers
    // the source.
    registry->writeString(serverKey(), "LogEvents", "Yes");
    ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
    EXPECT_TRUE(ServerFlags.isSet(SF_LOGEVENTS));
    EXPECT_TRUE(log.hasText("Event Logging enabled."));
    EXPECT_TRUE(log.hasText("EventLog parameters updated."));
    const auto events = log.events();
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(EVENT_STATE, std::string("started")));
    const std::string source = "System\\CurrentControlSet\\Services\\EventLog\\Application\\Helmgate Server";
    // A missing value falls back to an empty text, so this fails both when the value is absent and
    // when it is blank.
    EXPECT_FALSE(registry->readString(source, "EventMessageFile").valueOr("").empty());
    EXPECT_EQ(registry->readDword(source, "TypesSupported").valueOr(0), 7u);

    log.clear();
    // LogEvents is still on, so the second read goes through the registration again and finds the
    // source as it left it.
    ASSERT_TRUE(ReadServerParms(Startup, *registry).ok());
    EXPECT_FALSE(log.hasText("EventLog parameters updated.")) << "an unchanged source is not rewritten";
}

// A global value stored with another type than text ends the start-up read; it never escapes as an exception.
TEST_F(ServerConfigTest, NonTextGlobalValueEndsTheStartUp)
{
    struct Case
    {
        std::string_view subkey;
        std::string_view name;
    };
    // The cases cover the root key and three subkeys, so that the type error is caught in each
    // stage of the start-up.
    const Case cases[] = {{"", "MaxClients"},
                          {"", "Setup"},
                          {"", "ListenPort"},
                          {"Debug", "Debug"},
                          {"Debug", "MaxMsgDisplayLength"},
                          {"LabelPrinter", "BCWeight"},
                          {"CallHome", "MailHost"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.subkey) + "\\" + std::string(test.name));
        // The defaults are rebuilt for each case, because the round ends by deleting the whole
        // tree.
        setUpDefaults();
        // Replaces a text default with a number, the type that these reads do not accept.
        registry->writeDword(serverKey(test.subkey), test.name, 5);
        if (test.subkey == "CallHome")
            registry->deleteValue(serverKey(), "Setup"); // the defaults read MailHost again
        EXPECT_FALSE(InitRegistry(Startup, *registry));
        const auto red = log.texts(LogColor::Red);
        // Other red lines may be logged as well, so it is enough that one of them names the value.
        EXPECT_TRUE(std::any_of(red.begin(), red.end(), [&](const std::string& line) {
            return line.find("The " + std::string(test.name) + " value") != std::string::npos;
        })) << "a red line names the value";
        registry->deleteTree(serverKey());
    }
}

TEST_F(ServerConfigTest, UnwritableRegistryEndsTheStartUpWithItsMessage)
{
    // The parent folder does not exist, so the database file cannot be created. The error appears
    // when InitRegistry writes, not when the object is built.
    platform::Registry unwritable(home() / "missing-folder" / "registry.db");
    EXPECT_FALSE(InitRegistry(Startup, unwritable));
    EXPECT_TRUE(log.has(LogColor::Red, "Could not write to the registry.  You do not have sufficient priveleges to "
                                       "perform this function.  The program will now terminate."));
    EXPECT_EQ(messageBoxes().size(), 1u);
    // The list of message boxes keeps growing within a test, so a count still at 1 means that the
    // second failure added none.
    ServerFlags.set(SF_SERVICE);
    EXPECT_FALSE(InitRegistry(Startup, unwritable));
    EXPECT_EQ(messageBoxes().size(), 1u) << "a service shows no message box";
}

TEST_F(ServerConfigTest, DisabledSubkeysAndValuesAreNotListed)
{
    const std::string list = serverKey("QNList");
    // A star as the first character after any blanks disables an entry. A star further on, as in
    // QN*4, is part of the name.
    for (const char* name : {"QN1", "*QN2", "  *QN3", "QN*4"})
        registry->createKey(list + "\\" + name);
    // The old entry shows that the list is replaced, not added to.
    std::vector<std::string> names{"stale"};
    ReadSubkeyNames(names, "QNList", *registry);
    // The names come back sorted and not in creation order: the star has code 42 and the digit 1
    // has code 49, so QN*4 comes first.
    EXPECT_EQ(names, (std::vector<std::string>{"QN*4", "QN1"}));

    const std::string ports = serverKey("QNList\\QN1\\SerialPorts");
    for (const char* name : {"COM1", " *COM2", "COM3"})
        registry->writeString(ports, name, "Console,9600");
    ReadValueNames(names, "QNList\\QN1\\SerialPorts", *registry);
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM3"}));

    // An unknown key empties the list, so names from the previous call cannot remain.
    ReadValueNames(names, "NoSuchKey", *registry);
    EXPECT_TRUE(names.empty());
}

TEST_F(ServerConfigTest, ReportMissingParmLogsRedAndReportsTheEvent)
{
    ReportMissingParm("Account", "QN1", "Arkelon");
    const std::string text = "Account is a required parameter for Arkelon QN1, definition for this Arkelon will be "
                             "ignored.";
    // The log line is indented by three blanks; the event carries the bare text.
    EXPECT_TRUE(log.has(LogColor::Red, "   " + text));
    EXPECT_EQ(log.events(), (std::vector<std::pair<uint32_t, std::string>>{{EVENT_ERROR, text}}));
}

TEST_F(ServerConfigTest, RefusedScramblerKeyEndsTheStartUp)
{
    {
        // The inner block closes the stream, so the text is written out before InitRegistry reads
        // the file. Its 9 characters are not the 29 that a seed needs, and the mode set below is
        // an accepted one, so the length is what ends the start.
        std::ofstream key(home() / "scrambler.key");
        key << "too short\n";
    }
    ::chmod((home() / "scrambler.key").c_str(), 0600);
    EXPECT_FALSE(InitRegistry(Startup, *registry));
    EXPECT_FALSE(log.texts(LogColor::Red).empty());
}
