// The four exports with workers on their own threads, over the recording database seam.
#include "actlog/tests/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace actlog2::testing {
namespace {

using actloggen::Record;

// The static is built on first use, and C++ guards that step, so the sender threads of the last
// test may call this at the same time.
const actloggen::Dictionary& dictionary()
{
    static const actloggen::Dictionary sample = actloggen::sampleDictionary();
    return sample;
}

// A new generator is seeded on each call, so no generator state carries over between tests. A test
// that wants a second, different record passes another seed, as record(4, 2) does.
std::string record(int32_t type, uint64_t seed = 1)
{
    actloggen::Generator generator(seed, dictionary());
    return actloggen::recordMessage(generator.next(type));
}

// The reason given for a key whose worker ended by itself. A key that was never attached gets
// "List index out of bounds (-1)" instead, so the two refusals can be told apart.
const std::string EndedText = "The activity-log writer of this key has ended.";

class ExportsTest : public ::testing::Test
{
protected:
    //! Keys no other test of the program uses.
    static uintptr_t freshKey()
    {
        // The counter is static because googletest builds a new fixture for each test: keys run
        // 0x1001, 0x1002 and on without repeating. A reused key would spoil tests, since a
        // detached key still accepts messages while a test may expect an unknown key to be
        // refused.
        static uintptr_t next = 0x1000;
        return ++next;
    }

    // m_db is bound through m_seam, and members are initialized in the order of their declaration,
    // so m_seam has to stay above m_db.
    RecordingSeam m_seam;
    Recording& m_db = *m_seam.recording;
    LogWindow m_window;
};

TEST_F(ExportsTest, VersionBufferGetsFortyThreeCharactersAndANul)
{
    // Four bytes more than the 43 characters and the NUL need. The 'x' filling makes a write past
    // index 43 visible at index 44.
    char version[48];
    std::fill(std::begin(version), std::end(version), 'x');
    const uintptr_t key = freshKey();
    ASSERT_TRUE(ALogDLLAttach(0, key, LogMessageNumber, "QVS", "qnhost", "u", "p", "s", "1", version, 0));
    EXPECT_EQ(version[43], '\0');
    EXPECT_EQ(version[44], 'x');
    // A day below ten is padded with a space, as __DATE__ does it, hence the [ 0-9] in front. The
    // length adds up to 9 for "Built on ", 11 for the date, 3 for " - ", 8 for the time and 12 for
    // " Version 2.0", which is 43.
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(Built on [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} - )"
                                                     R"([0-9]{2}:[0-9]{2}:[0-9]{2} Version 2\.0)")))
        << version;
    EXPECT_TRUE(ALogDLLDetach(key));
    // A null buffer gets nothing; the attach still works.
    const uintptr_t other = freshKey();
    EXPECT_TRUE(ALogDLLAttach(0, other, LogMessageNumber, "QVS", "qnhost", "u", "p", "s", "1", nullptr, 0));
    EXPECT_TRUE(ALogDLLDetach(other));
}

// The failing index statement yields error texts at each level, so one pass shows both sorts of
// text. Level 7 is in the list to show that 3 is matched exactly and is not a threshold.
TEST_F(ExportsTest, LevelThreeSendsEveryTextOtherLevelsOnlyErrors)
{
    // A text returned here makes the statement fail with that text, and an empty one lets it
    // through.
    m_db.failWith = [](const std::string& sql) { return sql.starts_with("create unique") ? "no index" : ""; };
    for (const int32_t level : {3, 0, 1, 2, 7}) {
        m_window.clear();
        // One recording serves all five passes and keeps growing, so the wait below counts from
        // here: the first pass waits for 2 statements, the second for 4, the last for 10.
        const size_t before = m_db.committed().size();
        AttachArguments arguments{m_window.handle(), freshKey()};
        arguments.level = level;
        ASSERT_TRUE(attach(arguments));
        ASSERT_TRUE(queue(arguments.key, actloggen::dictionaryMessage(dictionary())));
        ASSERT_TRUE(queue(arguments.key, record(4)));
        ASSERT_TRUE(m_db.waitForStatements(before + 2)); // the table and the row; the index failed
        ASSERT_TRUE(ALogDLLDetach(arguments.key));
        const std::vector<std::string> texts = m_window.texts();
        const bool everyText = level == 3;
        EXPECT_EQ(m_window.contains("Dictionary parsed OK.  Number of record types is 30"), everyText) << level;
        EXPECT_EQ(m_window.contains("Processing record type 4 for Arkelon qnhost"), everyText) << level;
        EXPECT_EQ(m_window.contains("Transaction committed to database 'QVS'"), everyText) << level;
        // The last committed statement is the insert of the record, so this checks that the SQL
        // itself is sent as a text at level 3 and held back at the others.
        EXPECT_EQ(m_window.contains(m_db.committed().back()), everyText) << level;
        EXPECT_TRUE(m_window.contains("Index creation failed!")) << level;
        EXPECT_TRUE(m_window.contains("no index")) << level;
        for (const std::string& text : texts)
            EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
}

// The log window and the level belong to all workers together, not to a key. The second attach,
// with level 0, therefore changes both where the first key's worker sends its texts and which ones
// it sends.
TEST_F(ExportsTest, TheLastAttachRedirectsEveryWorkersTexts)
{
    m_db.failWith = [](const std::string& sql) { return sql.starts_with("create unique") ? "no index" : ""; };
    LogWindow second;
    AttachArguments first{m_window.handle(), freshKey()};
    ASSERT_TRUE(attach(first));
    AttachArguments later{second.handle(), freshKey()};
    later.level = 0;
    ASSERT_TRUE(attach(later));
    // Cleared after both attaches, so a text found here later can only come from something still
    // using the old window.
    m_window.clear();
    ASSERT_TRUE(queue(first.key, actloggen::dictionaryMessage(dictionary())));
    ASSERT_TRUE(queue(first.key, record(5)));
    EXPECT_TRUE(second.waitFor("Index creation failed!"));
    EXPECT_TRUE(m_window.texts().empty());
    // This check means something because of the wait above: the dictionary's text comes before the
    // index is created, so once the index error is there, a dictionary text would have been there
    // too.
    EXPECT_FALSE(second.contains("Dictionary parsed OK.  Number of record types is 30"));
    EXPECT_TRUE(ALogDLLDetach(first.key));
    EXPECT_TRUE(ALogDLLDetach(later.key));
}

TEST_F(ExportsTest, KeysThatWereNeverAttached)
{
    AttachArguments arguments{m_window.handle(), freshKey()};
    ASSERT_TRUE(attach(arguments)); // sets the log window
    m_window.clear();
    const uintptr_t stranger = freshKey();
    EXPECT_FALSE(queue(stranger, record(4)));
    EXPECT_FALSE(ALogSetRecordTypes(stranger, "1"));
    // Detaching an unknown key counts as success and sends no text, which is why the list below
    // holds just the two pairs from the refused calls.
    EXPECT_TRUE(ALogDLLDetach(stranger));
    // A refused call sends two texts, a heading and then the reason. The second heading reads
    // ALogDLLSetRecordTypes although the export is called ALogSetRecordTypes; the texts are
    // compared to the letter.
    EXPECT_EQ(m_window.texts(),
              (std::vector<std::string>{"ALogDLLQueueMessage failed", "List index out of bounds (-1)",
                                        "ALogDLLSetRecordTypes failed", "List index out of bounds (-1)"}));
    EXPECT_TRUE(ALogDLLDetach(arguments.key));
}

TEST_F(ExportsTest, BadMessageArguments)
{
    AttachArguments arguments{m_window.handle(), freshKey()};
    ASSERT_TRUE(attach(arguments));
    m_window.clear();
    // A null pointer is an error only together with a length other than zero, and a negative
    // length is an error even with a good pointer. Null with length 0 passes as an empty message.
    EXPECT_FALSE(ALogDLLQueueMessage(arguments.key, nullptr, 5));
    EXPECT_FALSE(ALogDLLQueueMessage(arguments.key, "5", -1));
    EXPECT_TRUE(ALogDLLQueueMessage(arguments.key, nullptr, 0)); // an empty message, ignored by the worker
    const std::vector<std::string> texts = m_window.texts();
    // Two refused calls with two texts each; the accepted empty message adds none. This is an
    // ASSERT because indexes 0 and 2 are read next.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "ALogDLLQueueMessage failed");
    EXPECT_EQ(texts[2], "ALogDLLQueueMessage failed");
    // Null texts read as empty.
    const uintptr_t nulls = freshKey();
    EXPECT_TRUE(ALogDLLAttach(m_window.handle(), nulls, LogMessageNumber, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 3));
    EXPECT_TRUE(ALogSetRecordTypes(nulls, nullptr));
    EXPECT_TRUE(ALogDLLDetach(nulls));
    EXPECT_TRUE(ALogDLLDetach(arguments.key));
}

TEST_F(ExportsTest, DetachDropsLaterMessagesAndTheKeyCanBeAttachedAgain)
{
    AttachArguments arguments{m_window.handle(), freshKey()};
    ASSERT_TRUE(attach(arguments));
    ASSERT_TRUE(queue(arguments.key, actloggen::dictionaryMessage(dictionary())));
    ASSERT_TRUE(queue(arguments.key, record(4)));
    // Creating the table, creating its index and inserting the row make the three statements.
    ASSERT_TRUE(m_db.waitForStatements(3));

    // A serving key is refused.
    m_window.clear();
    // The refusal leaves the running worker as it was: it still reports its 3 statements after the
    // detach below.
    EXPECT_FALSE(attach(arguments));
    EXPECT_EQ(m_window.texts(), (std::vector<std::string>{"Error in ALogDLLAttach", "The key is already attached."}));

    ASSERT_TRUE(ALogDLLDetach(arguments.key));
    // The closing text shows that the old worker is done, so it cannot write the message that is
    // queued next.
    ASSERT_TRUE(m_window.waitFor("Processed 3 SQL statements for Arkelon qnhost"));
    EXPECT_TRUE(queue(arguments.key, record(4, 2))); // dropped
    // A detached key answers true to both calls, unlike a key that was never attached or one whose
    // worker ended by itself.
    EXPECT_TRUE(ALogSetRecordTypes(arguments.key, "1"));

    // Attached anew in its entry: the new worker serves.
    m_db.tables = {"COMMAND"};
    ASSERT_TRUE(attach(arguments));
    ASSERT_TRUE(queue(arguments.key, actloggen::dictionaryMessage(dictionary())));
    ASSERT_TRUE(queue(arguments.key, record(5, 3)));
    // COMMAND is listed as an existing table, so the new worker creates neither table nor index
    // and adds one insert: 3 + 1 = 4. A dropped message that was written after all would make the
    // count 5.
    ASSERT_TRUE(m_db.waitForStatements(4));
    const std::vector<std::string> statements = m_db.committed();
    EXPECT_EQ(statements.size(), 4u);
    // The 0 shows that a new worker starts its seqno afresh, although the key was in use before.
    EXPECT_TRUE(statements.back().find("INSERT INTO QVS..[COMMAND] values(0, ") != std::string::npos)
        << statements.back();
    EXPECT_TRUE(ALogDLLDetach(arguments.key));
}

// Attach answers true even though the connection fails, because the failure is known only later,
// on the worker's thread. It reaches the caller as texts and as refusals of later calls.
TEST_F(ExportsTest, AWorkerThatCannotConnectEndsAndItsKeyRefusesMessages)
{
    m_db.connectError = "[unixODBC] Data source name not found";
    AttachArguments arguments{m_window.handle(), freshKey()};
    m_window.clear();
    ASSERT_TRUE(attach(arguments));
    ASSERT_TRUE(m_window.waitFor("Processed 0 SQL statements for Arkelon qnhost"));
    EXPECT_EQ(m_window.texts(), (std::vector<std::string>{"[unixODBC] Data source name not found",
                                                          "Processed 0 SQL statements for Arkelon qnhost"}));
    m_window.clear();
    EXPECT_FALSE(queue(arguments.key, record(4)));
    EXPECT_FALSE(ALogSetRecordTypes(arguments.key, "1"));
    EXPECT_EQ(m_window.texts(), (std::vector<std::string>{"ALogDLLQueueMessage failed", EndedText,
                                                          "ALogDLLSetRecordTypes failed", EndedText}));
    // An ended key is attached anew.
    m_db.connectError.clear();
    // No detach is needed in between: only a key whose worker still serves is refused.
    EXPECT_TRUE(attach(arguments));
    EXPECT_TRUE(queue(arguments.key, actloggen::dictionaryMessage(dictionary())));
    EXPECT_TRUE(ALogDLLDetach(arguments.key));
}

TEST_F(ExportsTest, AWorkerThatCannotBeMadeIsNotStarted)
{
    // Here the failure comes while the worker is being made, not while it connects, so attach
    // itself answers false. The key gets no entry either: the queue call below is refused with the
    // text of a key that was never attached.
    setDatabaseFactory([]() -> std::unique_ptr<Database> { throw std::runtime_error("no statement handle"); });
    AttachArguments arguments{m_window.handle(), freshKey()};
    m_window.clear();
    EXPECT_FALSE(attach(arguments));
    EXPECT_FALSE(queue(arguments.key, record(4)));
    EXPECT_EQ(m_window.texts(),
              (std::vector<std::string>{"ALogThread contructor failed!", "no statement handle",
                                        "ALogDLLQueueMessage failed", "List index out of bounds (-1)"}));
}

TEST_F(ExportsTest, ConnectionStringBracesValuesAndSplitsThePort)
{
    AttachArguments arguments{0, freshKey()};
    arguments.user = "a;b";
    arguments.password = "p}w";
    arguments.server = "127.0.0.1,5432";
    arguments.database = "my db";
    arguments.level = 0;
    ASSERT_TRUE(attach(arguments));
    ASSERT_TRUE(queue(arguments.key, actloggen::dictionaryMessage(dictionary())));
    ASSERT_TRUE(ALogDLLDetach(arguments.key));
    // The connection string was recorded on the worker's thread, so it is read under the
    // recording's lock.
    std::lock_guard guard(m_db.lock);
    // The user and the password are put in braces, which keeps the ';' of "a;b" inside its value,
    // and the '}' of "p}w" is doubled so that it does not end the value early. The server is split
    // at its comma into Server and Port, and the database name stays without braces.
    EXPECT_EQ(m_db.connectString, "DRIVER={SQL Server};UID={a;b};PWD={p}}w};Server=127.0.0.1;Port=5432;DATABASE=my db");
}

TEST_F(ExportsTest, FlagsOverTwoHundredFiftyFiveCharactersAreCut)
{
    actloggen::Dictionary numbered;
    numbered.header = dictionary().header;
    // The two types lie on either side of the limit: type 255 is switched on by the last flag that
    // is kept, type 256 by the first one that is cut. All 300 flags are '1', so without the cut
    // both types would be processed.
    numbered.types = {actloggen::TypeDef{255, "T255", 0, dictionary().types[0].fields},
                      actloggen::TypeDef{256, "T256", 0, dictionary().types[0].fields}};
    AttachArguments arguments{m_window.handle(), freshKey()};
    arguments.flags = std::string(300, '1');
    ASSERT_TRUE(attach(arguments));
    ASSERT_TRUE(queue(arguments.key, actloggen::dictionaryMessage(numbered)));
    // The texts about single types come before this one, so after the wait the absence of type 256
    // is final and not just early.
    ASSERT_TRUE(m_window.waitFor("Dictionary parsed OK.  Number of record types is 2"));
    EXPECT_TRUE(m_window.contains("Processing record type 255 for Arkelon qnhost"));
    EXPECT_FALSE(m_window.contains("Processing record type 256 for Arkelon qnhost"));
    EXPECT_TRUE(ALogDLLDetach(arguments.key));
}

TEST_F(ExportsTest, ThreadsQueueingToSeveralKeysKeepEachKeysOrder)
{
    constexpr int Keys = 4;
    constexpr int Records = 300;
    // The threads hold references to the elements, so the vector has to be complete before the
    // first thread starts: growing it would move them.
    std::vector<AttachArguments> attachments;
    for (int k = 0; k < Keys; ++k) {
        AttachArguments arguments{0, freshKey()};
        arguments.dns = "dns" + std::to_string(k);
        arguments.level = 0;
        arguments.flags = "1";
        ASSERT_TRUE(attach(arguments));
        attachments.push_back(arguments);
    }
    std::vector<std::thread> senders;
    for (const AttachArguments& arguments : attachments) {
        // The captured reference names the element in the vector, not a copy made by the loop, so
        // it stays valid after the iteration ends.
        senders.emplace_back([&arguments] {
            EXPECT_TRUE(queue(arguments.key, actloggen::dictionaryMessage(dictionary())));
            actloggen::Generator generator(arguments.key, dictionary());
            for (int i = 0; i < Records; ++i) {
                Record next = generator.next(1);
                next.body[1] = std::to_string(i); // COUNT: the order in which it was queued
                EXPECT_TRUE(queue(arguments.key, actloggen::recordMessage(next)));
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    // Each key brings its table, its index and 300 rows, so 4 * 302 = 1208 statements are awaited
    // before the detaches.
    ASSERT_TRUE(m_db.waitForStatements(Keys * (2 + Records)));
    for (const AttachArguments& arguments : attachments)
        EXPECT_TRUE(ALogDLLDetach(arguments.key));
    const std::vector<std::string> statements = m_db.committed();
    for (const AttachArguments& arguments : attachments) {
        int expected = 0;
        const std::string dns = "'" + arguments.dns + "'";
        for (const std::string& statement : statements) {
            // The recording mixes the statements of all four workers. The quoted dns name picks
            // out one key's rows, and the start of the text leaves out the create statements.
            if (!statement.starts_with("SET QUOTED_IDENTIFIER ON;INSERT") || statement.find(dns) == std::string::npos)
                continue;
            // Two counters have to agree: the worker assigned seqno, the sender wrote COUNT. For
            // the eighth row the statement holds both "values(7, " and ", 7, '", so a lost,
            // doubled or swapped message would break the match.
            const std::string seqno = "values(" + std::to_string(expected) + ", ";
            EXPECT_NE(statement.find(seqno), std::string::npos) << statement;
            EXPECT_NE(statement.find(", " + std::to_string(expected) + ", '"), std::string::npos) << statement;
            ++expected;
        }
        EXPECT_EQ(expected, Records) << arguments.dns;
    }
}

} // namespace
} // namespace actlog2::testing
