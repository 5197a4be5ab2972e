// The relational-database requests of a client session that are answered before any database session exists:
// the names reply, and the connects refused by the session limit or by a name the storage manager does not list
// exactly as given. Driven request by request, without a thread, a network or a database.
#include "SessionFixture.h"

#include "server/core/QNDefinition.h"
#include "server/links/odbc/QDRecords.h"
#include "server/links/odbc/TQDThreadList.h"

using namespace hgserver;
using namespace hgserver::testing;
using namespace std::chrono_literals;

namespace {

//! A storage-manager thread with a database list and a session limit.
class ListingQNThread final : public TQNThread
{
public:
    // Connected and holding a data source from the start, so the sign-on can name QD1 and the
    // first names reply carries status 0.
    ListingQNThread()
    {
        Name = "QD1";
        DisplayName = "QD1 (dns=qdhost)";
        setFlags(QNF_CONNECTED | QNF_DATASOURCE);
        // Nothing waits on this event here, so once a request sets it, it stays set until the test
        // resets it.
        QDDBListEvent = std::make_unique<platform::Event>(platform::ResetMode::Auto);
    }
    void ProcQNDisconnect() override { clearFlags(QNF_CONNECTED); }
    // The second name has 32 characters and must come back whole with its terminator. The marker
    // stands in the list like a database name, yet a connect to it is refused.
    std::optional<std::vector<std::string>> databaseNames() const override
    {
        return std::vector<std::string>{"arkdb1", std::string(32, 'd'), std::string(IncompleteListMarker)};
    }
    // The 2 is the session limit: with 0 or 1 open sessions a connect gets as far as the name
    // check, with 2 or 5 it is refused for the count.
    QDDefinition qdDefinition() const override { return {"qdhost", 2}; }
};

class DatabaseRequestsTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Nothing reads the fake's list: a names request waits this long and answers with the list it has.
        Timing timing = fastTiming();
        timing.dbListWait = 20ms;
        timing.qdStartPause = 0ms;
        // The base fixture's session goes first, because a new one has to be made on the context
        // with the changed timing. QD1 is listed in that context before any test signs on to it.
        session.reset();
        context = std::make_shared<ServerContext>(timing, *registry, qn, net);
        context->QNThreadList.add(qd1);
        session = TClientThread::createUnthreaded(context, SessionNetId);
    }

    std::vector<std::byte> connectRequest(uint16_t formId, std::string_view database)
    {
        // Value-initialised, so the bytes the test does not fill are zero in the request.
        TQDConnectRec request{};
        request.Header = TMsgHeader{MT_QDCONNECT, 0, formId};
        setFieldText(request.Database, database);
        const auto* first = reinterpret_cast<const std::byte*>(&request);
        return std::vector<std::byte>(first, first + sizeof request);
    }
    // Builds a zeroed record with just its header filled in. The length must be at least the size
    // of TMsgHeader, since the copy below does not check it.
    static std::vector<std::byte> header(uint8_t type, uint16_t formId, size_t length)
    {
        std::vector<std::byte> record(length, std::byte{0});
        const TMsgHeader head{type, 0, formId};
        std::memcpy(record.data(), &head, sizeof head);
        return record;
    }

    std::shared_ptr<ListingQNThread> qd1 = std::make_shared<ListingQNThread>();
};

TEST_F(DatabaseRequestsTest, NamesReplyCarriesTheListAndTheDataSourceStatus)
{
    signOn("ADMIN", "secret", "QD1");
    // The order matters: the flag is cleared in the second round and not set again.
    for (const bool dataSource : {true, false}) {
        if (!dataSource)
            qd1->clearFlags(QNF_DATASOURCE);
        net->clear();
        handle(header(MT_QDNAMES, 0x64, 4));
        EXPECT_TRUE(qd1->QDDBListEvent->isSet()) << "the storage-manager thread is asked for a fresh list";
        // Reset by hand, so that the second round proves its own request set the event.
        qd1->QDDBListEvent->reset();
        EXPECT_FALSE(session->hasFlags(CF_DBLISTWAIT));

        const auto records = sent();
        ASSERT_EQ(records.size(), 1u);
        const auto& reply = records[0];
        // A fixed part of 12 bytes is followed by 37 bytes for each name: 12 + 37 * 3 = 123, with
        // the entries at offsets 12, 49 and 86.
        ASSERT_EQ(reply.size(), 12u + 37u * 3u);
        const auto head = readRecord<TQDNamesRec>(reply);
        EXPECT_EQ(head.Header.MsgType, MT_QDNAMES);
        EXPECT_EQ(head.Header.FormId, 0x64);
        // Losing the data source changes the status alone; the three names are still sent.
        EXPECT_EQ(head.Status, dataSource ? 0 : QD_NAMES_NO_DATASOURCE);
        ASSERT_EQ(head.Count, 3);
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) {
            TQDNameEntry entry{};
            // Copied out rather than cast, because an offset such as 49 is not aligned.
            std::memcpy(&entry, reply.data() + 12 + 37 * i, sizeof entry);
            EXPECT_EQ(entry.Reserved, 0);
            EXPECT_EQ(entry.Name[QD_DATABASE_NAME_SIZE - 1], '\0');
            names.emplace_back(fieldText(entry.Name));
        }
        EXPECT_EQ(names, (std::vector<std::string>{"arkdb1", std::string(32, 'd'), "IncompleteList"}));
    }
}

TEST_F(DatabaseRequestsTest, ConnectsRefusedBeforeASessionStarts)
{
    signOn("ADMIN", "secret", "QD1");
    struct Case
    {
        std::string database;
        int16_t openSessions;
        std::string text;
    };
    // The first three rows stay below the limit and fail on the name: the listed marker, a
    // different case, and a mere prefix of arkdb1. The last two use a listed name, so the count
    // alone can refuse them.
    const Case cases[] = {
        {"IncompleteList", 0, "Logic error - couldn't find database named IncompleteList"},
        {"ARKDB1", 0, "Logic error - couldn't find database named ARKDB1"},
        {"arkdb", 1, "Logic error - couldn't find database named arkdb"},
        {"arkdb1", 2, "Too many RelAdmin users are connected to Arkelon QD1, please try again later."},
        {"arkdb1", 5, "Too many RelAdmin users are connected to Arkelon QD1, please try again later."},
    };
    for (const Case& refused : cases) {
        net->clear();
        log.clear();
        qd1->QDSessionCount.store(refused.openSessions);
        handle(connectRequest(0x65, refused.database));
        const auto records = sent();
        ASSERT_EQ(records.size(), 1u) << refused.database;
        const auto& reply = records[0];
        // The text starts at byte 8 and ends with a NUL, hence 9 extra bytes: the 48 characters
        // for arkdb make a record of 57.
        EXPECT_EQ(reply.size(), 9 + refused.text.size());
        EXPECT_EQ(readHeader(reply).MsgType, MT_QDCONNECT);
        EXPECT_EQ(readHeader(reply).FormId, 0x65);
        EXPECT_EQ(readRecord<TQDErrorRec>(reply).Code, QD_ERROR_INTERNAL);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data()) + 8), refused.text);
        // The same text goes to three places: the reply, the log with the CL7 prefix, and the
        // event list without it.
        EXPECT_TRUE(log.has(LogColor::Red, "CL7: " + refused.text));
        const auto events = log.events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], std::make_pair(EVENT_ERROR, refused.text));
        // A refused connect must leave the count as it was, or refusals would use up the limit.
        EXPECT_EQ(qd1->QDSessionCount.load(), refused.openSessions);
        EXPECT_EQ(session->databaseSessions().size(), 0u);
    }
}

TEST_F(DatabaseRequestsTest, NothingIsAnsweredBeforeTheSignOnOrWhileTheServerStops)
{
    const std::vector<std::vector<std::byte>> requests = {header(MT_QDNAMES, 1, 4), connectRequest(2, "arkdb1"),
                                                          header(MT_QDREQUEST, 3, 20), header(MT_QDCANCEL, 4, 12)};
    for (const auto& request : requests)
        handle(request);
    EXPECT_TRUE(sent().empty()) << "not signed on";
    EXPECT_FALSE(qd1->QDDBListEvent->isSet());

    signOn("ADMIN", "secret", "QD1");
    net->clear();
    ServerFlags.set(SF_STOPPING);
    for (const auto& request : requests)
        handle(request);
    // Lowered before the check, so the fixture's tear-down does not run with the server marked as
    // stopping.
    ServerFlags.clear(SF_STOPPING);
    EXPECT_TRUE(sent().empty()) << "stopping";
}

} // namespace
