/*
 * Checks how a serial port definition, a comma-separated text in the registry, becomes a TSPParms,
 * and how a list of such ports is counted. The fixture writes the text and calls
 * ReadSerialPortDef, which finds it by the port and QN names already set in the structure. The
 * tests then compare the parsed fields, the coloured log lines and the reported events. Reading a
 * definition also brings the shared PortLogDir setting up to date, which one test relies on.
 */
#include "ServerTestSupport.h"

#include "server/core/RegistryValues.h"
#include "server/core/SerialPortDefinition.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerSettings.h"

using namespace hgserver;
using namespace hgserver::testing;

namespace {

// The key path names QN1, so a structure must carry that QNName for its value to be found here.
const std::string Ports = serverKey("QNList\\QN1\\SerialPorts");

class SerialPortDefinitionTest : public ServerTest
{
protected:
    // Stores the value as COM1 and parses it back. The names are set first because they tell the
    // reader which value to look up; the result is false when the definition is given up.
    bool read(TSPParms& parms, std::string_view value)
    {
        parms.PortName = "COM1";
        parms.QNName = "QN1";
        registry->writeString(Ports, "COM1", value);
        return ReadSerialPortDef(parms, *registry);
    }
};

} // namespace

TEST_F(SerialPortDefinitionTest, FieldsGiveDescriptionBaudAndOptions)
{
    struct Case
    {
        std::string value;
        std::string description;
        uint32_t baud;
        uint32_t flags;
        size_t yellowLines;
    };
    // Options may come in either order and in any case, but a blank before one makes it unknown,
    // and unknown or empty options are skipped without a warning. A missing baud field leaves 0
    // silently, while an empty or non-numeric one takes 19200 and logs one warning of two lines.
    const Case cases[] = {
        {"Console 1,9600,autostart,logged", "Console 1", 9600, SPF_AUTOSTART | SPF_LOGGED, 0},
        {"Console 1,9600,logged,autostart", "Console 1", 9600, SPF_AUTOSTART | SPF_LOGGED, 0},
        {"Console,4800,Autostart", "Console", 4800, SPF_AUTOSTART, 0},
        {" Console ", "Console", 0, 0, 0},
        {"Console,fast", "Console", 19200, 0, 2},
        {"Console,", "Console", 19200, 0, 2},
        {"Console,9600,unknown,logged", "Console", 9600, SPF_LOGGED, 0},
        {"Console,9600, autostart", "Console", 9600, 0, 0},
        {"Console,9600,,AUTOSTART", "Console", 9600, SPF_AUTOSTART, 0},
    };
    // Without a folder the logged cases would add two yellow lines of their own and upset the
    // counts.
    registry->writeString(serverKey(), "PortLogDir", "/var/log/ports");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        TSPParms parms;
        log.clear();
        ASSERT_TRUE(read(parms, test.value));
        EXPECT_EQ(parms.Description, test.description);
        EXPECT_EQ(parms.Baud, test.baud);
        EXPECT_EQ(parms.Flags.load(), test.flags);
        EXPECT_EQ(log.texts(LogColor::Yellow).size(), test.yellowLines);
    }
    TSPParms parms;
    log.clear();
    // The table checks only the number of yellow lines; here their wording is pinned.
    ASSERT_TRUE(read(parms, "Console,fast"));
    EXPECT_EQ(log.texts(LogColor::Yellow), (std::vector<std::string>{
                                               "      Invalid baud rate specified for port COM1 on Arkelon QN1",
                                               "         Default 19,200 taken.",
                                           }));
}

TEST_F(SerialPortDefinitionTest, PortLogDirEndsInOneSlash)
{
    // Outer blanks go first, then trailing slashes and backslashes in any mix give way to one
    // slash.
    for (std::string_view folder : {"/var/log/ports", "/var/log/ports/", " /var/log/ports\\ ", "/var/log/ports\\/"}) {
        SCOPED_TRACE(std::string(folder));
        registry->writeString(serverKey(), "PortLogDir", folder);
        TSPParms parms;
        ASSERT_TRUE(read(parms, "Console,9600"));
        EXPECT_EQ(ServerSettings().PortLogDir.get(), "/var/log/ports/");
    }
    // An empty folder gets no slash, since "/" would name the root folder instead of no folder.
    registry->writeString(serverKey(), "PortLogDir", "");
    TSPParms parms;
    log.clear();
    ASSERT_TRUE(read(parms, "Console,9600,logged"));
    EXPECT_EQ(ServerSettings().PortLogDir.get(), "");
    EXPECT_TRUE(parms.Flags.load() & SPF_LOGGED) << "the flag stays set without a folder";
    EXPECT_EQ(log.texts(LogColor::Yellow),
              (std::vector<std::string>{"      Logging for serial port Console not enabled because",
                                        "         PortLogDir is not specified in the system registry."}));
}

TEST_F(SerialPortDefinitionTest, MissingEmptyOrNonTextValuesGiveUpThePort)
{
    TSPParms parms;
    // A value of blanks counts as having no parameters. The same text goes to the red log line and
    // to the error event.
    EXPECT_FALSE(read(parms, "  "));
    const std::string text = "Not enough parameters specified for serial port COM1, definition ignored.";
    EXPECT_TRUE(log.has(LogColor::Red, text));
    EXPECT_EQ(log.events(), (std::vector<std::pair<uint32_t, std::string>>{{EVENT_ERROR, text}}));

    TSPParms other;
    // No value is stored for COM9, so this is the missing case.
    other.PortName = "COM9";
    other.QNName = "QN1";
    EXPECT_FALSE(ReadSerialPortDef(other, *registry));

    registry->deleteValue(Ports, "COM1");
    // Stored as a number, not as text. The reader is called directly below, because the fixture's
    // read() would write a text value over it.
    registry->writeDword(Ports, "COM1", 9600);
    log.clear();
    EXPECT_FALSE(ReadSerialPortDef(parms, *registry));
    EXPECT_TRUE(log.has(LogColor::Red, "   This definition will be ignored."));
}

TEST_F(SerialPortDefinitionTest, StartUpTracesTheParsedValue)
{
    // The parsing trace is expected during start-up, so the flag has to be set before the read.
    ServerFlags.set(SF_INITIALIZING);
    TSPParms parms;
    ASSERT_TRUE(read(parms, "Console,9600"));
    EXPECT_TRUE(log.has(LogColor::Plain, "   Parsing serial port COM1, value is 'Console,9600'"));
}

TEST(SerialPortList, CountsAllPortsOrThoseOfOneStorageManager)
{
    TSPParmsList list;
    auto port = [](std::string qn) {
        auto parms = std::make_shared<TSPParms>();
        parms->QNName = std::move(qn);
        return parms;
    };
    // The chat entry has no QN name, so it can be counted only by the query for all ports.
    auto chat = port("");
    chat->Flags = SPF_CHAT;
    list.add("CHAT", chat);
    list.add("COM1", port("QN1"));
    auto com2 = port("QN1");
    list.add("COM2", com2);
    list.add("COM3", port("qn1"));
    EXPECT_EQ(list.CountSerialPorts(""), 4) << "the chat entry counts";
    EXPECT_EQ(list.CountSerialPorts("QN1"), 2) << "case counts";
    // Removal goes by the object's address. The local shared pointer keeps the object alive, so
    // the second call passes a valid pointer that is no longer listed.
    EXPECT_TRUE(list.remove(com2.get()));
    EXPECT_FALSE(list.remove(com2.get()));
    EXPECT_EQ(list.CountSerialPorts("QN1"), 1);
}
