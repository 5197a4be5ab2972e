// The configuration update of one session: the checks that refuse a record whole, what the registry holds after an
// update, the one backup per session, and a restore.
#include "SessionFixture.h"

#include "server/core/AdminRecords.h"
#include "server/core/RegistryBackup.h"
#include "server/core/RegistryValues.h"
#include "server/core/Scrambler.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerUtilities.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hgserver::testing {
namespace {

// Reads the configuration through an administration request, changes the parsed copy, sends it
// back as an update record and compares the registry with what should have changed. SetUp fills
// the registry with two storage managers and one entry that the updates have to leave alone.
// Refused and failed updates are judged by a snapshot of the whole tree, so a partial write shows
// up too. The same session reads and updates, because it remembers whether its configuration reply
// was cut and whether it has made its backup.
class ConfigUpdateTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The backup files are written to this directory, where the tests look for hgreg1 and
        // hgreg2.
        context->identity.setStart(std::time(nullptr), home().string());
        context->adminAccess.load(*registry);
        // Replaces the fixture's session with one created after the identity and the access
        // settings are in place.
        session = TClientThread::createUnthreaded(context, SessionNetId);
        registry->writeString(serverKey(), "ListenPort", "8020");
        define("QN1", "MYSCRIPT");
        define("QN2", "");
        // This key is not among the entries of the configuration reply, so an update that removes
        // unsent definitions must not take it for one of them.
        registry->writeString(serverKey("QNList\\*OLD"), "DNSName", "kept-as-is");
    }
    void define(const std::string& name, const std::string& script)
    {
        const std::string key = serverKey("QNList\\" + name);
        registry->writeString(key, "DNSName", "host-" + name);
        registry->writeString(key, "DAZEVPort", "1200");
        registry->writeString(key, "Account", "MONITOR");
        // Stored here as plain text. After an update the tests read it back through
        // storedPassword(), which expects the scrambled form.
        registry->writeString(key, "Password", "monpw-" + name);
        // Without a script the value is left out altogether rather than written empty.
        if (!script.empty())
            registry->writeString(key, "DBNScript", script);
        registry->writeString(key + "\\ActLog", "Password", "alogpw");
        registry->writeString(key + "\\ActLog", "Account", "ALOGACCT");
        registry->writeString(key + "\\ActLog", "RecordTypes", "0101");
        registry->writeString(key + "\\SerialPorts", "ttyS0", "Console,9600");
    }
    //! The configuration as this session reads it.
    AdminConfig readConfig()
    {
        net->clear();
        handle(buildAdminHeaderRequest(MT_ADMCONFIG, 0));
        // Looks for the record by its type, so other records sent along with the reply do no harm.
        for (const auto& record : sent()) {
            if (headerOf(record).MsgType == MT_ADMCONFIG) {
                auto config = parseAdminConfig(record);
                EXPECT_TRUE(config);
                // A reply that cannot be parsed has already failed the test above; the empty
                // configuration merely lets the caller go on.
                return config.value_or(AdminConfig{});
            }
        }
        ADD_FAILURE() << "no configuration reply";
        return {};
    }
    static std::vector<std::byte> updateRecord(const AdminConfig& config)
    {
        auto record = buildAdminConfig(config);
        record[0] = std::byte{MT_ADMUPDATE};
        // The second byte holds the client's level. The update is refused when it is too low, as
        // the case with level 0 shows.
        record[1] = std::byte{ADMIN_CLIENT_LEVEL};
        return record;
    }
    std::string storedPassword(const std::string& key)
    {
        // Reads the bytes as stored and unscrambles them, so that the tests can compare with clear
        // text.
        const auto bytes = registry->readBinary(key, "Password").valueOr({});
        return unscrambledText(std::string(bytes.begin(), bytes.end()));
    }
    std::map<std::string, platform::RegistryValue> tree() { return snapshotTree(*registry, serverKey()); }
};

TEST_F(ConfigUpdateTest, UpdateKeepsSecretsAndUnsentValues)
{
    AdminConfig config = readConfig();
    ASSERT_EQ(config.entries.size(), 2u);
    // Sets one bit and keeps the others, since the update takes over the flags as a whole.
    config.head.ServerFlags |= SF_DEBUG;
    AdminQNEntry qn1 = config.entries[0];
    qn1.qn.MaxQDSessions = 7;
    // Asks for the running thread to be told of the change; the "Signaling" line in the log is the
    // trace of it.
    qn1.qn.Command = QNCM_UPDATE;
    TAdminPortRec added{};
    setFieldText(added.PortName, "ttyUSB1");
    setFieldText(added.Description, "New console");
    added.Baud = 19200;
    added.AutoStart = 1;
    qn1.ports.push_back(added);
    config.entries = {qn1}; // QN2 is left out

    net->clear();
    handle(updateRecord(config));
    EXPECT_TRUE(sent().empty()) << "an update has no reply";

    // A definition left out of the record is deleted with its subkeys, so a client has to send
    // back the ones it wants to keep.
    EXPECT_EQ(registry->subkeyNames(serverKey("QNList")), (std::vector<std::string>{"*OLD", "QN1"}));
    EXPECT_EQ(registry->readString(serverKey("QNList\\*OLD"), "DNSName").valueOr(""), "kept-as-is");
    const std::string key = serverKey("QNList\\QN1");
    EXPECT_EQ(registry->readString(key, "MaxQDSessions").valueOr(""), "7");
    // The script is not part of what the client edits, so it has to survive from the old
    // definition.
    EXPECT_EQ(registry->readString(key, "DBNScript").valueOr(""), "MYSCRIPT");
    EXPECT_EQ(storedPassword(key), "monpw-QN1") << "an empty password keeps the stored one";
    EXPECT_EQ(storedPassword(key + "\\ActLog"), "alogpw");
    EXPECT_EQ(registry->readString(key + "\\ActLog", "Account").valueOr(""), "ALOGACCT");
    EXPECT_EQ(registry->readString(key + "\\ActLog", "RecordTypes").valueOr(""), "0101");
    // The value is built as description, baud rate and an optional "autostart": 19200 with
    // AutoStart 1 gives this text, while ttyS0 without it ends after the rate.
    EXPECT_EQ(registry->readString(key + "\\SerialPorts", "ttyUSB1").valueOr(""), "New console,19200,autostart");
    EXPECT_EQ(registry->readString(key + "\\SerialPorts", "ttyS0").valueOr(""), "Console,9600");
    EXPECT_EQ(registry->readString(serverKey("Debug"), "Debug").valueOr(""), "Yes");
    // The flag must change both in the registry and in the running server.
    EXPECT_TRUE(ServerFlags.isSet(SF_DEBUG));
    EXPECT_FALSE(ServerFlags.isSet(SF_CONFIGUPDATE));
    EXPECT_TRUE(log.hasText("Signaling Arkelon QN1 to re-read the registry."));
    EXPECT_TRUE(std::filesystem::exists(home() / "hgreg1"));

    // A second update of the session makes no second backup.
    handle(updateRecord(config));
    EXPECT_FALSE(std::filesystem::exists(home() / "hgreg2"));
}

TEST_F(ConfigUpdateTest, NewDefinitionWithoutPasswordIsStoredEmptyWithAWarning)
{
    AdminConfig config = readConfig();
    // Starts from QN1's entry, whose password arrives empty. Under the new name there is no stored
    // password to keep, so the empty one is stored.
    AdminQNEntry added = config.entries[0];
    setFieldText(added.qn.Name, "QN9");
    setFieldText(added.qn.Account, "");
    added.ports.clear();
    config.entries.push_back(added);
    handle(updateRecord(config));
    const std::string key = serverKey("QNList\\QN9");
    EXPECT_EQ(storedPassword(key), "");
    // An empty account is stored as a single blank.
    EXPECT_EQ(registry->readString(key, "Account").valueOr(""), " ");
    // The new definition gets no script even though its entry was copied from QN1, which has one.
    EXPECT_FALSE(registry->valueExists(key, "DBNScript"));
    EXPECT_GE(log.texts(LogColor::Yellow).size(), 1u);
}

TEST_F(ConfigUpdateTest, FaultyRecordsChangeNothing)
{
    const AdminConfig good = readConfig();
    ASSERT_EQ(good.entries.size(), 2u);
    struct Case
    {
        const char* name;
        // A function instead of a finished record, so each record is built from the good
        // configuration when its turn comes.
        std::function<std::vector<std::byte>()> record;
    };
    // Changes a copy, so every case differs from the valid record by its own fault alone.
    auto with = [&](const std::function<void(AdminConfig&)>& change) {
        AdminConfig config = good;
        change(config);
        return updateRecord(config);
    };
    const Case cases[] = {
        {"short record",
         [&] {
             auto record = updateRecord(good);
             // One byte less than the counts in the record call for.
             record.resize(record.size() - 1);
             return record;
         }},
        {"negative count",
         [&] {
             auto record = updateRecord(good);
             // Both bytes of the count become 0xFF, which reads as -1 in a signed 16-bit field.
             record[offsetof(TAdminConfigRec, QNCount)] = std::byte{0xFF};
             record[offsetof(TAdminConfigRec, QNCount) + 1] = std::byte{0xFF};
             return record;
         }},
        {"bad name", [&] { return with([](AdminConfig& c) { setFieldText(c.entries[0].qn.Name, "Q N"); }); }},
        {"empty name", [&] { return with([](AdminConfig& c) { setFieldText(c.entries[0].qn.Name, ""); }); }},
        {"duplicate name", [&] { return with([](AdminConfig& c) { setFieldText(c.entries[1].qn.Name, "qn1"); }); }},
        {"INI-breaking host",
         [&] { return with([](AdminConfig& c) { setFieldText(c.entries[0].qn.DNSName, "host,9999"); }); }},
        {"port outside the device rule",
         [&] { return with([](AdminConfig& c) { setFieldText(c.entries[0].ports[0].PortName, "../passwd"); }); }},
        {"duplicate port",
         [&] { return with([](AdminConfig& c) { c.entries[0].ports.push_back(c.entries[0].ports[0]); }); }},
        {"comma in a description",
         [&] { return with([](AdminConfig& c) { setFieldText(c.entries[0].ports[0].Description, "a,b"); }); }},
        {"control character",
         [&] { return with([](AdminConfig& c) { setFieldText(c.head.LogFileDir, "/var/log\n"); }); }},
        {"bad label printer port",
         [&] { return with([](AdminConfig& c) { setFieldText(c.head.LabelPrinterPort, "a/b"); }); }},
    };
    // The whole tree is compared after each case, so a fault in a late field must also prevent the
    // writing of the entries before it.
    const auto before = tree();
    for (const Case& test : cases) {
        // Cleared for each case, so that exactly one red line can be demanded for one refused
        // record.
        log.clear();
        handle(test.record());
        EXPECT_EQ(tree(), before) << test.name;
        EXPECT_EQ(log.texts(LogColor::Red).size(), 1u) << test.name;
    }
    EXPECT_FALSE(std::filesystem::exists(home() / "hgreg1")) << "a refused record makes no backup";

    // An older administration client is refused too.
    auto older = updateRecord(good);
    older[1] = std::byte{0};
    handle(older);
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(log.has(LogColor::Red, "An older version of HGAdmin attempted to update this configuration.  "
                                       "Request was ignored."));
}

TEST_F(ConfigUpdateTest, TransportDebuggingFollowsItsBit)
{
    AdminConfig config = readConfig();
    config.head.ServerFlags |= SF_NETDEBUG;
    handle(updateRecord(config));
    EXPECT_EQ(net->debugProc(), &QvrnetDebugProc);
    EXPECT_EQ(registry->readString(serverKey("Debug"), "QVRNETDebug").valueOr(""), "yes");
    // The second update goes through the same session and has to take the debug procedure out
    // again, not just clear the flag.
    config.head.ServerFlags &= ~SF_NETDEBUG;
    handle(updateRecord(config));
    EXPECT_EQ(net->debugProc(), nullptr);
    EXPECT_FALSE(ServerFlags.isSet(SF_NETDEBUG));
}

TEST_F(ConfigUpdateTest, FailedCommitChangesNothing)
{
    AdminConfig config = readConfig();
    config.head.ServerFlags |= SF_DETAILEDDEBUG;
    // Done after the configuration was read, so the record itself is valid and passes the checks;
    // it is the writing that fails.
    registry->deleteTree(serverKey()); // the root key is gone: nothing may be written
    log.clear();
    handle(updateRecord(config));
    // The failed update must not create the root key again with part of the contents.
    EXPECT_TRUE(tree().empty());
    EXPECT_FALSE(ServerFlags.isSet(SF_DETAILEDDEBUG)) << "nothing is taken over before the commit";
    EXPECT_FALSE(log.hasText("Signaling Arkelon QN1 to re-read the registry."));
    EXPECT_GE(log.texts(LogColor::Red).size(), 1u);
}

TEST_F(ConfigUpdateTest, LongUpdateIsApplied)
{
    AdminConfig config = readConfig();
    AdminQNEntry& qn2 = config.entries[1];
    // QN2 has no running thread, so no port thread is started for the ports.
    for (int index = 0; buildAdminConfig(config).size() < 16400; ++index) {
        TAdminPortRec port{};
        setFieldText(port.PortName, "ttyX" + std::to_string(index));
        setFieldText(port.Description, "Port " + std::to_string(index));
        port.Baud = 9600;
        qn2.ports.push_back(port);
    }
    const auto record = updateRecord(config);
    ASSERT_GT(record.size(), 16384u);
    ASSERT_LE(record.size(), 17233u);
    handle(record);
    // One registry value per port: ttyS0, which came with the configuration read, and those added
    // here.
    EXPECT_EQ(registry->valueNames(serverKey("QNList\\QN2\\SerialPorts")).size(), qn2.ports.size());
}

TEST_F(ConfigUpdateTest, UpdateAfterACutReplyIsRefused)
{
    // So many ports do not fit into one configuration reply, which is therefore cut.
    for (int index = 0; index < 260; ++index)
        registry->writeString(serverKey("QNList\\QN2\\SerialPorts"), "ttyX" + std::to_string(index), "P,9600");
    const AdminConfig config = readConfig();
    EXPECT_EQ(log.texts(LogColor::Red).size(), 1u) << "the cut reply is logged";
    const auto before = tree();
    log.clear();
    // The record is consistent in itself, but the ports missing from the cut reply would be
    // deleted as if the client had removed them. The session therefore refuses it.
    handle(updateRecord(config));
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(log.texts(LogColor::Red).size(), 1u);
}

TEST_F(ConfigUpdateTest, RestoreBringsTheSavedTreeBack)
{
    // Taken before the changes below. As the first backup in this directory it becomes hgreg1.
    ASSERT_TRUE(BackupRegistry(*registry, home().string()));
    const auto saved = tree();
    registry->writeString(serverKey(), "ListenPort", "9999");
    // With a changed value and a deleted definition, the restore has to overwrite as well as to
    // add.
    registry->deleteTree(serverKey("QNList\\QN2"));
    // The form id makes this a restore: the record is a bare header without any configuration.
    handle(buildAdminHeaderRequest(MT_ADMUPDATE, RESTORE_BACKUP1_FORMID));
    EXPECT_EQ(tree(), saved);
    EXPECT_FALSE(session->hasFlags(CF_BACKEDUP)) << "a restore makes no backup";

    // Just one backup was made, so the second file does not exist; the request is answered by a
    // log line that names the full path.
    handle(buildAdminHeaderRequest(MT_ADMUPDATE, RESTORE_BACKUP2_FORMID));
    EXPECT_TRUE(
        log.hasText("Requested backup file (" + (home() / "hgreg2").string() + ") not found for registry restore."));
}

} // namespace
} // namespace hgserver::testing
