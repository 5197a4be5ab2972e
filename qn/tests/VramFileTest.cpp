// VRAM files (LQNOV, LQNCO and the record requests of random access) against the simulated storage manager: a
// keyed file read next, by number, by key and by next key, deleted from, changed, written with keys and
// checkpointed; a file created and appended to; and the frame numbers that a VRAM transfer follows.
#include "qn/tests/FileFixture.h"

using namespace filetest;

namespace {

// The keyed records are stored out of key order: K003 is record 2 and K002 is record 3. Reading by
// number and reading by key therefore give different sequences, and a mix-up of the two shows. The
// checkpoint number starts at 6 so that a step to 7 can be seen.
constexpr const char* Site = R"(
account OPER SECRET SYSGRP FSET1 VSET1
file KEYED.DAT group=SYSGRP organization=KEYED key-length=4 checkpoint=6
  key K001 first record
  key K003 third record
  key K002 second record
end
file PLAIN.DAT group=SYSGRP
  record one
  record two
end
file SKIPPY.DAT group=SYSGRP
  record alpha
  record beta
  record gamma
end
transfer-fault SKIPPY.DAT frame-number 2
)";

class VramFileTest : public FileTest
{
protected:
    void SetUp() override
    {
        startServer(Site);
        signOnSession();
    }

    // Opens a file by name in the given mode; options, if given, is an array that the call also
    // fills in. The argument "keyed" is passed for plain files too and does not make them keyed: a
    // keyed write to PLAIN.DAT is still refused.
    int32_t openVram(LQNHANDLE& file, const char* name, const char* mode, int32_t* options = nullptr)
    {
        return LQNOV(&m_session, 0, &file, mode, "keyed", name, 0, nullptr, "", nullptr, 0, options);
    }

    // The result of one read request. The number stays 0 where the request does not return one, as
    // in readNumber.
    struct Read
    {
        int32_t status = 0;
        std::string record;
        int32_t number = 0;
    };
    static Read readNext(LQNHANDLE& file)
    {
        Read read;
        char buffer[100] = {};
        // The length starts at -1 and is clamped to 0 below, so a request that fails without
        // setting it gives an empty record, not a huge size.
        int32_t length = -1;
        read.status = LQNRS(&file, buffer, sizeof buffer, &length, &read.number);
        read.record.assign(buffer, size_t(std::max(length, 0)));
        return read;
    }
    static Read readNumber(LQNHANDLE& file, int32_t number)
    {
        Read read;
        char buffer[100] = {};
        int32_t length = -1;
        read.status = LQNRR(&file, buffer, sizeof buffer, &length, number);
        read.record.assign(buffer, size_t(std::max(length, 0)));
        return read;
    }
    // The key is passed with its length, so it needs no terminating zero.
    static Read readKey(LQNHANDLE& file, std::string_view key)
    {
        Read read;
        char buffer[100] = {};
        int32_t length = -1;
        read.status =
            LQNRK(&file, buffer, sizeof buffer, &length, "key", key.data(), int32_t(key.size()), &read.number);
        read.record.assign(buffer, size_t(std::max(length, 0)));
        return read;
    }
    static Read readNextKey(LQNHANDLE& file)
    {
        Read read;
        char buffer[100] = {};
        int32_t length = -1;
        read.status = LQNRNK(&file, buffer, sizeof buffer, &length, &read.number);
        read.record.assign(buffer, size_t(std::max(length, 0)));
        return read;
    }
    // Looks straight into the simulated store, past the client. Deleted records keep their place
    // in the list, so an index plus one is still the record number; a file that is not there gives
    // an empty list.
    std::vector<std::string> storedRecords(const char* name)
    {
        std::vector<std::string> records;
        const auto file = m_server->store().find(name);
        if (file)
            for (const auto& record : file->records)
                records.push_back(record.deleted ? "(deleted)" : record.data);
        return records;
    }
};

} // namespace

TEST_F(VramFileTest, AKeyedFileIsReadDeletedFromChangedAndCheckpointed)
{
    // Nine elements, since the open reports values up to index 8.
    int32_t options[] = {8, 0, 0, 0, 0, 0, 0, 0, 0};
    LQNHANDLE file{};
    ASSERT_EQ(openVram(file, "KEYED.DAT", "update", options), 0);
    EXPECT_EQ(options[2], 3) << "last physical record";
    EXPECT_EQ(options[5], 1) << "keyed";
    EXPECT_EQ(options[8], 6) << "checkpoint number";

    // An expected number of 0 skips the number check, for reads by number.
    const auto expect = [](const Read& read, int32_t status, std::string_view record, int32_t number) {
        EXPECT_EQ(read.status, status);
        EXPECT_EQ(read.record, record);
        if (number != 0) {
            EXPECT_EQ(read.number, number);
        }
    };
    SCOPED_TRACE("reads");
    expect(readNext(file), 0, "first record", 1);
    expect(readNext(file), 0, "third record", 2);
    // A read by number also moves the position, as do the reads by key that follow. From K001 the
    // next key is K002, record 3, whereas the next record in the file would be record 2.
    expect(readNumber(file, 3), 0, "second record", 0);
    expect(readKey(file, "K003"), 0, "third record", 2);
    EXPECT_EQ(readNextKey(file).status, LQNRC_END_OF_FILE) << "K003 is the largest key";
    expect(readKey(file, "K001"), 0, "first record", 1);
    expect(readNextKey(file), 0, "second record", 3);

    // Delete the current record (K002), change another, checkpoint.
    EXPECT_EQ(LQNDEL(&file), 0);
    // The deleted record's number is not given to another record: reading 3 now fails, and record
    // 2 keeps its number.
    EXPECT_NE(readNumber(file, 3).status, 0);
    expect(readKey(file, "K003"), 0, "third record", 2);
    const std::string changed = "third, changed";
    // LQNCH takes no number or key: it replaces the current record, which the read of K003 has
    // just set to record 2. The new text may differ in length, here 14 characters in place of 12.
    EXPECT_EQ(LQNCH(&file, changed.data(), int32_t(changed.size())), 0);
    expect(readNumber(file, 2), 0, changed, 0);
    int32_t checkpoint = 0;
    EXPECT_EQ(LQNCP(&file, &checkpoint), 0);
    EXPECT_EQ(checkpoint, 7);

    // A record written with a key; a cut read of it.
    int32_t number = 0;
    EXPECT_EQ(LQNWK(&file, "fourth record", 13, "K004", 4, &number), 0);
    const std::string longKey(255, 'k');
    // A key of 255 is refused, and nothing is stored: the list at the end has no fifth record.
    EXPECT_EQ(LQNWK(&file, "x", 1, longKey.data(), 255, &number), LQNRC_ARGUMENT_TOO_LONG);
    char small[6];
    int32_t length = 0;
    // The cut read fills all six bytes and adds no terminating zero, so the text is built from the
    // length. That length is the 6 characters copied, not the 13 of the whole record.
    EXPECT_EQ(LQNRK(&file, small, sizeof small, &length, "key", "K004", 4, nullptr), LQNRC_RECORD_TRUNCATED);
    EXPECT_EQ(std::string(small, size_t(length)), "fourth");
    EXPECT_EQ(LQNCLO(&file, 0), 0);

    EXPECT_TRUE(m_server->log().violations().empty());
    EXPECT_EQ(storedRecords("KEYED.DAT"),
              (std::vector<std::string>{"first record", changed, "(deleted)", "fourth record"}));
    EXPECT_EQ(m_server->store().find("KEYED.DAT")->attributes.checkpoint, 7u);
}

TEST_F(VramFileTest, ArgumentChecksOfTheVramRequests)
{
    LQNHANDLE file{};
    ASSERT_EQ(openVram(file, "PLAIN.DAT", "READ"), 0);
    // A key on a file that is not keyed, a key too long for the order, a negative length.
    EXPECT_EQ(LQNWK(&file, "x", 1, "K", 1, nullptr), LQNRC_KEY_NOT_KEYED);
    const std::string longKey(255, 'k');
    char buffer[10];
    int32_t length = 0;
    // The file is not keyed either, but the request reports the length of the key.
    EXPECT_EQ(LQNRK(&file, buffer, sizeof buffer, &length, "key", longKey.data(), 255, nullptr),
              LQNRC_ARGUMENT_TOO_LONG);
    EXPECT_EQ(LQNRK(&file, buffer, sizeof buffer, &length, std::string(57, 'n').c_str(), "k", 1, nullptr),
              LQNRC_ARGUMENT_TOO_LONG);
    int32_t checkpoint = 0;
    EXPECT_NE(LQNCP(&file, &checkpoint), 0) << "the storage manager refuses a checkpoint of a file opened to read";
    // LQNAB with nothing pending.
    EXPECT_EQ(LQNAB(&file), LQNRC_NOTHING_TO_ABORT);
    EXPECT_EQ(LQNCLO(&file, 0), 0);
    // The session's command interface stays free while a VRAM file is open.
    ASSERT_EQ(openVram(file, "PLAIN.DAT", "READ"), 0);
    // The server's script has no such command, so it may well fail; what matters is that it is not
    // turned away because of the open file.
    EXPECT_NE(command(m_session, "SHOW NOTHING").status, LQNRC_SEQUENTIAL_OPEN);
    EXPECT_EQ(LQNCLO(&file, 0), 0);
}

TEST_F(VramFileTest, CreateAndAppendThenReadBack)
{
    LQNHANDLE file{};
    const Slots<2> sets{"", ""};
    ASSERT_EQ(LQNCO(&m_session, 0, &file, "NEW.VRAM", "wpw", "", "", "", sets.data(), nullptr), 0);
    std::vector<std::string> records;
    // Lengths jump about below 2500: 997, 1994, 491 and so on. Records of very different sizes
    // thus follow each other, and all fit the 3000-byte buffer used to read them back.
    for (int n = 1; n <= 40; ++n)
        records.push_back(patternRecord(n, size_t(n * 997 % 2500)));
    EXPECT_EQ(writeAll(file, records), 0);
    EXPECT_EQ(LQNCLO(&file, 0), 0);
    EXPECT_EQ(storedRecords("NEW.VRAM"), records);

    // Appending to it again, then reading it from the start.
    ASSERT_EQ(LQNCO(&m_session, 0, &file, "NEW.VRAM", "", "", "", "", nullptr, nullptr), 0);
    EXPECT_EQ(writeAll(file, {"appended"}), 0);
    EXPECT_EQ(LQNCLO(&file, 0), 0);
    records.push_back("appended");
    ASSERT_EQ(openVram(file, "NEW.VRAM", "READ"), 0);
    std::vector<std::string> back;
    // One pass more than there are records, to meet the end of file. The bound also stops the loop
    // if that status never comes, and the extra record then fails the comparison.
    for (size_t i = 0; i <= records.size(); ++i) {
        std::vector<char> buffer(3000);
        int32_t length = 0;
        const int32_t status = LQNR(&file, buffer.data(), int32_t(buffer.size()), &length);
        if (status != 0) {
            EXPECT_EQ(status, LQNRC_END_OF_FILE);
            break;
        }
        back.emplace_back(buffer.data(), size_t(length));
    }
    EXPECT_EQ(back, records);
    EXPECT_EQ(LQNCLO(&file, 0), 0);
    EXPECT_TRUE(m_server->log().violations().empty());

    // Picks the open requests out of the messages the server saw: the create, the append and the
    // read, in that order. The count is asserted first because the checks below index into the
    // list.
    const std::vector<Seen> opens = [&] {
        std::vector<Seen> found;
        for (const Seen& message : seenNow())
            if (message.number == 2035)
                found.push_back(message);
        return found;
    }();
    ASSERT_EQ(opens.size(), 3u);
    // MIZKOP: OpenId, name, passwords; the create flag after the checkpoint number.
    EXPECT_EQ(opens[0].fields.at(0), "10");
    EXPECT_EQ(opens[0].fields.at(1), "NEW.VRAM");
    EXPECT_EQ(opens[0].fields.at(9), "APPEND");
    EXPECT_EQ(opens[0].fields.at(13), "1");
    // The OpenId rises with each open of the session, from 10 for the first to 12 for the third.
    EXPECT_EQ(opens[2].fields.at(0), "12");
}

TEST_F(VramFileTest, AVramTransferFollowsTheFrameNumbersItReceives)
{
    LQNHANDLE file{};
    // The same kind of fault ends a sequential transfer with an error. Here the records all arrive
    // in order, and both the end of file and the close are normal.
    ASSERT_EQ(openVram(file, "SKIPPY.DAT", "READ"), 0);
    for (const char* expected : {"alpha", "beta", "gamma"}) {
        const Read read = readNext(file);
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.record, expected);
    }
    EXPECT_EQ(readNext(file).status, LQNRC_END_OF_FILE);
    EXPECT_EQ(LQNCLO(&file, 0), 0);
}
