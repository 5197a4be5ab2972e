// One file listing over the wire: with the sample site's engine behind the server, the engine's SHOW FILE names
// the store's files, and every name it lists is one the store's own full listing and GET find, also after the
// store changed.
#include "sim/engine/TemporarySite.h"
#include "sim/qnsim/Server.h"
#include "sim/qnsim/tests/TransferSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qnsim::test;

namespace {

constexpr const char* Store = R"(
file PDF0404 group=SYSLOG location=VOL001 date=01-MAY-2004:00:00:00
  records 3 100
end
file PDF0404 group=SYSLOG
  records 4 100
end
file say\x22hi group=SYSLOG
  record x
end
file payroll/2026/jan.dat group=USERS
  record y
end
)";

std::vector<std::string> listed(RawClient& client, const std::string& command)
{
    std::vector<std::string> lines;
    auto answer = client.exchange(wire("2034|" + command + "|"));
    while (answer && (fieldsOf(answer).at(0) == "2020" || fieldsOf(answer).at(0) == "2013")) {
        if (fieldsOf(answer).at(0) == "2013") {
            answer = client.exchange(wire("2013|"));
            continue;
        }
        lines.push_back(fieldsOf(answer).at(1));
        answer = client.exchange(wire("2040|"));
    }
    return lines;
}

// The names of the engine's plain records of the store: FILE="name" with inner quotes doubled, then " GROUP=".
std::vector<std::string> engineNames(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        if (!line.starts_with("FILE=\""))
            continue;
        const size_t end = line.find("\" GROUP=");
        if (end == std::string::npos)
            continue;
        std::string name;
        for (size_t i = 6; i < end; ++i) {
            name += line[i];
            if (line[i] == '"')
                ++i;
        }
        // The sample catalogue's own files, which the store does not hold, read the same way.
        if (name != "DB1.T.0001.0001" && name != "Notes & <drafts>.txt")
            names.push_back(name);
    }
    return names;
}

// The store's full listing: the name runs to the last double quote of its line.
std::vector<std::string> fullListingNames(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    for (const std::string& line : lines)
        if (line.starts_with("FILE=\"") && !line.starts_with("FILE=\"DB1.T.0001.0001\"") &&
            !line.starts_with("FILE=\"Notes & <drafts>.txt\""))
            names.push_back(line.substr(6, line.rfind('"') - 6));
    return names;
}

class StoreFileListTest : public ::testing::Test
{
protected:
    StoreFileListTest()
    {
        auto site = qnsim::parseSite(Store);
        EXPECT_TRUE(site) << site.error().text;
        m_server = std::make_unique<qnsim::Server>(std::move(*site), qnsim::ServerOptions{0, "127.0.0.1", &engine()});
        EXPECT_TRUE(m_server->start());
        auto client = RawClient::connect(m_server->port());
        EXPECT_TRUE(client);
        m_client = std::move(*client);
        EXPECT_EQ(fieldsOf(m_client.exchange(wire("2033|222|250|ADMIN|ADMIN1|0|1|0|4|DEFAULT|"))).at(3), "1");
    }
    ~StoreFileListTest() override { m_server->stop(); }
    qnsim::SiteEngine& engine() { return m_site.engine(); }

    //! Every name sh fi lists is one that the full listing lists and the store finds.
    void expectOneListing(const std::vector<std::string>& expected)
    {
        const std::vector<std::string> names = engineNames(listed(m_client, "sh fi * /GROUP=*"));
        EXPECT_EQ(names, expected);
        EXPECT_EQ(fullListingNames(listed(m_client, "SHOW FILE/FULL/EXTENT/GROUP=* \"*\"")), names);
        for (const std::string& name : names)
            EXPECT_TRUE(m_server->store().find(name)) << name;
    }

    qnsim::TemporarySite m_site = std::move(*qnsim::TemporarySite::fromFile(qnsim::sampleSitePath()));
    std::unique_ptr<qnsim::Server> m_server;
    RawClient m_client;
};

TEST_F(StoreFileListTest, TheEngineListsTheStoresFilesAsTheStoreServesThem)
{
    expectOneListing({"PDF0404", "payroll/2026/jan.dat", "say\"hi"});
    const std::vector<std::string> pdf = listed(m_client, "sh fi PDF0404* /GROUP=SYSLOG /VERS=*");
    ASSERT_EQ(pdf.size(), 2u);
    EXPECT_TRUE(pdf[0].starts_with("FILE=\"PDF0404\" GROUP=SYSLOG VERSION=-1 SIZE=300 DATE=01-MAY-2004:00:00:00 "))
        << pdf[0];
    EXPECT_TRUE(pdf[1].starts_with("FILE=\"PDF0404\" GROUP=SYSLOG VERSION=0 SIZE=400 ")) << pdf[1];

    // The listing follows the store: a file put after the start is listed, a removed one is not.
    qnsim::FileVersion added;
    added.attributes.name = "VNF";
    added.attributes.group = "SYSLOG";
    ASSERT_TRUE(m_server->store().add(added));
    ASSERT_TRUE(m_server->store().remove("say\"hi", 0));
    expectOneListing({"PDF0404", "VNF", "payroll/2026/jan.dat"});

    // The catalogue's own files are still listed, the one whose name the store holds by the store.
    const std::vector<std::string> all = listed(m_client, "sh fi * /GROUP=*");
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& line) { return line.starts_with("FILE="); }),
              5)
        << "two catalogue files and three of the store";
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& line) { return line.find("payroll") != std::string::npos; }),
              1);
}

TEST_F(StoreFileListTest, AStoppedServerLeavesTheEngineWithoutItsStore)
{
    m_server->stop();
    auto session = engine().openSession("ADMIN");
    const qnsim::CommandReply reply = session->execute("sh fi PDF0404* /GROUP=SYSLOG");
    EXPECT_NE(reply.status, 0);
    ASSERT_FALSE(reply.lines.empty());
    EXPECT_NE(reply.lines.front().find("XTNOFIND"), std::string::npos) << reply.lines.front();
}

} // namespace
