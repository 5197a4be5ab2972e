// The activity-log reader over generated files and over hand-made bytes where a case needs exact bytes.
#include "reports/actlog/TALog.h"
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogFileNameTime.h"
#include "sim/actlog/ActLogGenerator.h"

#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace actlog {
namespace {

using actloggen::Record;

// The returned records serve twice: they are written to the file and then kept as the expected
// values for what the reader gives.
std::vector<Record> generate(size_t count, uint64_t seed, const actloggen::Dictionary& dictionary)
{
    actloggen::Generator generator(seed, dictionary);
    std::vector<Record> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(generator.next());
    return records;
}

//! Fields, each with its NUL.
std::string fields(std::initializer_list<const char*> values)
{
    // The NUL is added by hand because a C string's own terminator is not copied. An empty value
    // still gives one byte: {"V", ""} becomes V, NUL, NUL.
    std::string bytes;
    for (const char* value : values) {
        bytes += value;
        bytes += '\0';
    }
    return bytes;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // reader can open it at once. Truncation lets the cases of a loop share one name.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads every record as the browser does and checks each against what was written.
void expectRecords(TALog& log, const std::vector<Record>& records)
{
    // The log must stand at the first record. A failed ASSERT here leaves only this function, not
    // the test that called it.
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_FALSE(log.AtEnd()) << "record " << i;
        // One call reads both parts: the header into definition 0 and the body into the definition
        // of its type. The values must be compared before the next call overwrites them.
        const TALog::DataRecord read = log.ReadDataRecord();
        ASSERT_TRUE(read.bodyRead) << "record " << i;
        ASSERT_EQ(read.type, records[i].type);
        for (size_t f = 0; f < records[i].header.size(); ++f)
            ASSERT_EQ(log.FieldValue(0, static_cast<int32_t>(f)), records[i].header[f]) << "record " << i;
        for (size_t f = 0; f < records[i].body.size(); ++f)
            ASSERT_EQ(log.FieldValue(read.type, static_cast<int32_t>(f)), records[i].body[f]) << "record " << i;
    }
    EXPECT_TRUE(log.AtEnd());
    // The position must also match the file size exactly, so that a reader which stops short or
    // counts too far is caught.
    EXPECT_EQ(log.CurrentPos(), log.FileSize());
}

// Every test gets a new fixture, and with it its own folder, so file names may repeat between
// tests.
class TALogTest : public ::testing::Test
{
protected:
    std::filesystem::path path(const std::string& name) const { return m_folder / name; }

    TempFolder m_folder;
    actloggen::Dictionary m_dictionary = actloggen::sampleDictionary();
};

TEST_F(TALogTest, OpenReadsTheDictionaryAndTheFirstRecordsHeader)
{
    const std::vector<Record> records = generate(3, 7, m_dictionary);
    actloggen::writeFile(path("a.LOG"), m_dictionary, records);
    TALog log(path("a.LOG"));
    EXPECT_EQ(log.Version(), "2.0");
    ASSERT_EQ(log.TypeCount(), 30);
    // The common header takes slot 0 and the thirty types follow, so a type's number is also its
    // index here.
    ASSERT_EQ(log.Definitions().size(), 31u);
    EXPECT_EQ(log.Header(), log.Definitions()[0].get());
    EXPECT_EQ(log.TypeName(21), "OPERATOR_MESSAGE");
    EXPECT_EQ(log.TypeNumber(21), 21);
    EXPECT_EQ(log.FieldCount(11), 20);
    EXPECT_EQ(log.FieldCount(0), 7);
    EXPECT_EQ(log.FieldName(0, 1), "SYSTEM_ID");
    EXPECT_EQ(log.FieldName(21, 2), "MESSAGE");
    EXPECT_EQ(log.FieldType(0, 4), 2);
    EXPECT_EQ(log.FieldLength(21, 2), 300);
    // Both values come from the first record's header, fields 1 and 4, so opening has to read that
    // part before any record is asked for.
    EXPECT_EQ(log.SystemId(), records[0].header[1]);
    EXPECT_EQ(log.FirstTime(), records[0].header[4]);
    // Positioned back at the first record.
    expectRecords(log, records);
}

TEST_F(TALogTest, AccessorsGiveTheirSafeValueOnABadPosition)
{
    actloggen::writeFile(path("a.LOG"), m_dictionary, generate(1, 1, m_dictionary));
    TALog log(path("a.LOG"));
    ASSERT_EQ(log.TypeCount(), 30);
    // Valid positions are 0 to 30, so -1 and 31 are the nearest ones outside. INT32_MAX would
    // overflow in a range check that adds to the index.
    for (const int32_t n : {-1, 31, INT32_MAX}) {
        EXPECT_EQ(log.TypeName(n), "");
        EXPECT_EQ(log.TypeNumber(n), 0);
        EXPECT_EQ(log.FieldCount(n), 0);
        EXPECT_EQ(log.ReadEnd(n), 0);
        EXPECT_EQ(log.FieldName(n, 0), "");
        // The type falls back to -1 and not 0, because 0 is the real type for text.
        EXPECT_EQ(log.FieldType(n, 0), -1);
        EXPECT_FALSE(log.ReadRecord(n));
    }
    // The header has seven fields, 0 to 6, so 7 is the first position past them.
    for (const int32_t i : {-1, 7}) {
        EXPECT_EQ(log.FieldName(0, i), "");
        EXPECT_EQ(log.FieldValue(0, i), "");
        EXPECT_EQ(log.FieldType(0, i), -1);
        EXPECT_EQ(log.FieldLength(0, i), 0);
    }
}

TEST_F(TALogTest, LineEndsAfterFieldsReadAsWithout)
{
    const std::vector<Record> records = generate(200, 3, m_dictionary);
    actloggen::FileOptions withLineEnds;
    withLineEnds.lineEnds = true;
    actloggen::writeFile(path("crlf.LOG"), m_dictionary, records, withLineEnds);
    TALog log(path("crlf.LOG"));
    ASSERT_EQ(log.TypeCount(), 30);
    // The expected values hold no line ends, so one left in a field would fail, and so would bytes
    // left unread at the end of the file.
    expectRecords(log, records);
}

TEST_F(TALogTest, EmptyDictionaryStillHasTheHeaderAndReadsNoBody)
{
    const std::vector<Record> records = generate(2, 3, m_dictionary);
    actloggen::FileOptions empty;
    empty.emptyDictionary = true;
    actloggen::writeFile(path("n0.LOG"), m_dictionary, records, empty);
    TALog log(path("n0.LOG"));
    EXPECT_TRUE(log.Header() != nullptr);
    EXPECT_EQ(log.TypeCount(), 0);
    EXPECT_EQ(log.FieldCount(0), 7);
    EXPECT_EQ(log.SystemId(), records[0].header[1]);
    // The header can be read and gives the type, but no definition exists for the body.
    const TALog::DataRecord read = log.ReadDataRecord();
    EXPECT_EQ(read.type, records[0].type);
    EXPECT_FALSE(read.bodyRead);
    // The position stays at the start of the body. The next call would take the body's fields for
    // a header, so a caller has to look at bodyRead before going on.
    EXPECT_EQ(log.CurrentPos(), read.bodyPosition);
}

TEST_F(TALogTest, VersionOfTenCharactersIsValidElevenIsNot)
{
    struct Case
    {
        std::string version;
        bool valid;
    };
    // The limit is on length alone: ten characters pass, eleven fail, and an empty version is
    // accepted.
    for (const Case& c : {Case{"1234567890", true}, Case{"12345678901", false}, Case{"", true}}) {
        actloggen::Dictionary dictionary = m_dictionary;
        dictionary.version = c.version;
        actloggen::writeFile(path("v.LOG"), dictionary, generate(1, 1, dictionary));
        TALog log(path("v.LOG"));
        EXPECT_EQ(log.TypeCount(), c.valid ? 30 : 0) << c.version;
        // Opening again must give the same verdict as the constructor did.
        EXPECT_EQ(log.Open(), c.valid) << c.version;
        // An invalid file keeps no definitions at all, not even the common header.
        EXPECT_EQ(log.Definitions().empty(), !c.valid);
    }
}

TEST_F(TALogTest, BadCountsAndNumbersMakeTheFileInvalid)
{
    // In order: type number 1, name T, integer 0, field count 1, one triple (F, type 0, length 5),
    // then two closing fields that are read and dropped. The header below has the same shape and
    // follows the type definitions.
    const std::string definition = fields({"1", "T", "0", "1", "F", "0", "5", "0", ""});
    const std::string header = fields({"0", "H", "0", "1", "R", "1", "4", "0", ""});
    struct Case
    {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // 4294967297 is 2^32 + 1: cut to 32 bits it would be 1, and the file would look well formed.
    // 2147483647 does fit in 32 bits, so only a comparison with the size of the file can refuse it
    // before memory is reserved. In the same way the field count 1000000000 is a good decimal but
    // needs far more than the window holds at five bytes a triple.
    const Case cases[] = {
        {"well formed", fields({"V", "1", "x", "y"}) + definition + header, true},
        {"count not a number", fields({"V", "one", "x", "y"}) + definition + header, false},
        {"negative count", fields({"V", "-1", "x", "y"}) + definition + header, false},
        {"count beyond 32 bits", fields({"V", "4294967297", "x", "y"}) + definition + header, false},
        {"count more than the file holds", fields({"V", "2147483647", "x", "y"}) + definition + header, false},
        {"field count beyond the window",
         fields({"V", "1", "x", "y"}) + fields({"1", "T", "0", "1000000000", "", ""}) + header, false},
        {"field type not a number",
         fields({"V", "1", "x", "y"}) + fields({"1", "T", "0", "1", "F", "x", "5", "0", ""}) + header, false},
        {"header missing", fields({"V", "1", "x", "y"}) + definition, false},
        {"empty file", std::string(), false},
    };
    for (const Case& c : cases) {
        writeBytes(path("b.LOG"), c.bytes);
        TALog log(path("b.LOG"));
        EXPECT_EQ(log.TypeCount() != 0, c.valid) << c.name;
        EXPECT_EQ(log.Definitions().empty(), !c.valid) << c.name;
    }
    // A missing file raises nothing: the log is simply at its end, so a loop on AtEnd reads no
    // record.
    TALog missing(path("missing.LOG"));
    EXPECT_EQ(missing.TypeCount(), 0);
    EXPECT_TRUE(missing.AtEnd());
    EXPECT_FALSE(missing.ReadRecord(0));
}

TEST_F(TALogTest, ARecordsTypeSelectsTheDefinitionByPosition)
{
    // The third definition says it is type 17: a record of type 3 still reads with it.
    actloggen::Dictionary dictionary = m_dictionary;
    // Index 2 is the third type, which the reader addresses as 3 because its slot 0 holds the
    // header.
    dictionary.types[2].typeNumber = 17;
    actloggen::Generator generator(5, dictionary);
    const std::vector<Record> records = {generator.next(3)};
    actloggen::writeFile(path("p.LOG"), dictionary, records);
    TALog log(path("p.LOG"));
    const TALog::DataRecord read = log.ReadDataRecord();
    ASSERT_EQ(read.type, 3);
    EXPECT_TRUE(read.bodyRead);
    EXPECT_EQ(log.TypeNumber(3), 17);
    EXPECT_EQ(log.FieldValue(3, 0), records[0].body[0]);
}

TEST_F(TALogTest, TypeNumberThatIsNotANumberRaises)
{
    actloggen::Generator generator(5, m_dictionary);
    Record record = generator.next(4);
    // Header field 0 carries the record's type as text. The leading 4 would satisfy a parser that
    // stops at the first other character, so this checks that the whole field has to be a number.
    record.header[0] = "4x";
    actloggen::writeFile(path("t.LOG"), m_dictionary, {record});
    // Opening succeeds although it reads this same header: the type is converted only when the
    // record is read.
    TALog log(path("t.LOG"));
    EXPECT_THROW(log.ReadDataRecord(), ConversionError);
}

TEST_F(TALogTest, PartOverTheWindowIsCutAndTheNextPartStartsAfterIt)
{
    actloggen::Generator generator(5, m_dictionary);
    const std::vector<Record> records = {generator.next(21), generator.next(21)};
    actloggen::FileOptions oversize;
    oversize.oversizePart = true;
    const std::vector<uint64_t> bodies = actloggen::writeFile(path("o.LOG"), m_dictionary, records, oversize);
    TALog log(path("o.LOG"));
    const TALog::DataRecord read = log.ReadDataRecord();
    ASSERT_TRUE(read.bodyRead);
    // writeFile returns where each body starts, which gives a position to compare with that does
    // not come from the reader.
    EXPECT_EQ(static_cast<uint64_t>(read.bodyPosition), bodies[0]);
    // The field that crosses the window ends there; the fields after it read as empty.
    EXPECT_EQ(log.FieldValue(21, 0), std::string(TALogReader::WindowSize, 'X'));
    EXPECT_EQ(log.FieldValue(21, 1), "");
    EXPECT_EQ(log.FieldValue(21, 2), "");
    // The position moves on by exactly one window, so the next read neither skips bytes nor
    // repeats them.
    EXPECT_EQ(log.CurrentPos(), read.bodyPosition + static_cast<int64_t>(TALogReader::WindowSize));
    // The rest of the cut value is what the next header part starts with.
    log.ReadRecord(0);
    EXPECT_EQ(log.FieldValue(0, 0), std::string(actloggen::OversizeValueLength - TALogReader::WindowSize, 'X'));
}

TEST_F(TALogTest, FileEndingInsideAPartIsAtEndAfterIt)
{
    const std::vector<Record> records = generate(3, 9, m_dictionary);
    actloggen::FileOptions cut;
    cut.cutLastPart = true;
    actloggen::writeFile(path("c.LOG"), m_dictionary, records, cut);
    TALog log(path("c.LOG"));
    log.ReadDataRecord();
    log.ReadDataRecord();
    EXPECT_FALSE(log.AtEnd());
    // The last body counts as read although the file ends inside it; bodyRead tells that a
    // definition was found, not that the part was whole.
    const TALog::DataRecord last = log.ReadDataRecord();
    EXPECT_TRUE(last.bodyRead);
    EXPECT_EQ(log.FieldValue(last.type, 0), records[2].body[0]);
    // Fields past the end hold what the file had of them, never bytes of an earlier part.
    const int32_t lastField = log.FieldCount(last.type) - 1;
    // Each field may be whole, cut short or empty, and all three are a beginning of the written
    // value.
    for (int32_t f = 0; f <= lastField; ++f)
        EXPECT_TRUE(records[2].body[f].starts_with(log.FieldValue(last.type, f))) << f;
    // Makes sure the cut really took something away; on a whole file the loop above would pass as
    // well.
    EXPECT_NE(log.FieldValue(last.type, lastField), records[2].body[lastField]);
    EXPECT_TRUE(log.AtEnd());
    EXPECT_EQ(log.CurrentPos(), log.FileSize());
}

TEST_F(TALogTest, KeptBodyPositionReadsTheRecordAgain)
{
    const std::vector<Record> records = generate(50, 11, m_dictionary);
    actloggen::writeFile(path("k.LOG"), m_dictionary, records);
    TALog log(path("k.LOG"));
    std::vector<TALog::DataRecord> kept;
    while (!log.AtEnd())
        kept.push_back(log.ReadDataRecord());
    ASSERT_EQ(kept.size(), records.size());
    // The order goes back, to the very first record and then to the last, so the result cannot
    // depend on reading forward.
    for (const size_t i : {size_t{31}, size_t{0}, size_t{49}}) {
        log.SeekTo(kept[i].bodyPosition);
        // The type has to be kept along with the position, since it stands in the header, which is
        // not read again here.
        ASSERT_TRUE(log.ReadRecord(kept[i].type));
        EXPECT_EQ(log.FieldValue(kept[i].type, 0), records[i].body[0]);
    }
}

TEST_F(TALogTest, RecordPastFourAndAHalfGigabytesOfASparseFile)
{
    const std::filesystem::path file = path("sparse.LOG");
    actloggen::Generator generator(13, m_dictionary);
    const Record record = generator.next(12);
    std::string body;
    // The body is also returned separately because only its length tells where the header ends
    // inside the joined parts.
    const std::string parts = actloggen::recordParts(record, false, &body);
    const std::string dictionary = actloggen::dictionaryFields(m_dictionary);
    // The shift is done in 64 bits, as the result, 4831838208, does not fit in 32. A position cut
    // to 32 bits would land at 536870912, inside the hole.
    const int64_t recordAt = int64_t{9} << 29; // 4.5 GiB
    const int handle = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(::pwrite(handle, dictionary.data(), dictionary.size(), 0), static_cast<ssize_t>(dictionary.size()));
    // Writing far past the end leaves a hole that reads as zeros. A file system that refuses such
    // an offset or size skips the test instead of failing it.
    if (::pwrite(handle, parts.data(), parts.size(), recordAt) != static_cast<ssize_t>(parts.size())) {
        ::close(handle);
        GTEST_SKIP() << "the temporary folder takes no sparse file of that size";
    }
    ::close(handle);

    TALog log(file);
    ASSERT_EQ(log.TypeCount(), 30);
    EXPECT_EQ(log.FileSize(), recordAt + static_cast<int64_t>(parts.size()));
    const int64_t bodyAt = recordAt + static_cast<int64_t>(parts.size() - body.size());
    // The test goes straight to the body: records read from the start would begin with the zeros
    // of the hole.
    log.SeekTo(bodyAt);
    ASSERT_TRUE(log.ReadRecord(12));
    for (size_t f = 0; f < record.body.size(); ++f)
        EXPECT_EQ(log.FieldValue(12, static_cast<int32_t>(f)), record.body[f]);
    EXPECT_EQ(log.ReadEnd(12), log.FileSize());
    EXPECT_TRUE(log.AtEnd());
}

TEST_F(TALogTest, TwoHundredThousandRecordsReadToTheEnd)
{
    constexpr size_t Count = 200000;
    actloggen::Generator generator(17, m_dictionary);
    std::vector<Record> records;
    records.reserve(Count);
    // Only the number of records per type is compared, so the records themselves can be dropped
    // once the file is written.
    std::map<int32_t, size_t> written;
    for (size_t i = 0; i < Count; ++i) {
        records.push_back(generator.next());
        ++written[records.back().type];
    }
    actloggen::writeFile(path("big.LOG"), m_dictionary, records);
    records.clear();

    TALog log(path("big.LOG"));
    ASSERT_EQ(log.TypeCount(), 30);
    std::map<int32_t, size_t> read;
    int64_t last = log.CurrentPos();
    while (!log.AtEnd()) {
        const TALog::DataRecord record = log.ReadDataRecord();
        ASSERT_TRUE(record.bodyRead);
        ++read[record.type];
        // Each record must move the position forward. Without progress the loop would not end, and
        // the ASSERT leaves the test instead.
        ASSERT_GT(log.CurrentPos(), last);
        last = log.CurrentPos();
    }
    EXPECT_EQ(read, written);
    EXPECT_EQ(log.CurrentPos(), log.FileSize());
}

} // namespace
} // namespace actlog

namespace actlog {
namespace {

// Runs the generator program through the shell and returns what it printed. The arguments are
// passed as they stand, so a path with a space would be split in two.
std::string runGenerator(const std::string& arguments)
{
    std::string output;
    FILE* pipe = ::popen((std::string(ACTLOGGEN_PATH) + " " + arguments).c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    // Reads until the program closes its output, so it cannot block on a full pipe while pclose
    // waits for it to exit.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    EXPECT_EQ(::pclose(pipe), 0) << arguments;
    // Drops the final line end so that the printed path can be used as a file name directly.
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

TEST(ActLogGenerator, ProgramWritesFilesTheReaderReadsAndMessages)
{
    TempFolder folder;
    const std::string stamped = runGenerator("--seed 4 --records 500 --crlf " + folder.path().string());
    // The printed path must carry a stamp with day 060 of 2001, which is 1 March.
    EXPECT_EQ(LogFileNameTime(QString::fromStdString(stamped)), QStringLiteral("03/01/2001 11:59:59 PM"));
    TALog log(stamped);
    ASSERT_EQ(log.TypeCount(), 30);
    size_t count = 0;
    while (!log.AtEnd()) {
        ASSERT_TRUE(log.ReadDataRecord().bodyRead);
        ++count;
    }
    EXPECT_EQ(count, 500u);

    const std::string unstamped = runGenerator("--unstamped --empty --records 3 " + folder.path().string());
    EXPECT_EQ(LogFileNameTime(QString::fromStdString(unstamped)), QString::fromLatin1(InvalidLogFileNameText));
    // With --empty the file has no usable types, and the reader reports that as a count of 0.
    EXPECT_EQ(TALog(unstamped).TypeCount(), 0);

    const std::filesystem::path messages = folder / "messages.bin";
    runGenerator("--records 5 --messages " + messages.string());
    std::ifstream in(messages, std::ios::binary);
    std::vector<char> kinds;
    // Each message is a four-byte length followed by that many bytes. The loop ends when four more
    // bytes cannot be read.
    for (unsigned char length[4]; in.read(reinterpret_cast<char*>(length), 4);) {
        // The lowest byte comes first: 2C 01 00 00 is 44 + 256 = 300. The top byte is widened
        // before the shift because a value of 128 or more would not fit in a signed int after it.
        const uint32_t size = length[0] | length[1] << 8 | length[2] << 16 | uint32_t{length[3]} << 24;
        std::string message(size, '\0');
        in.read(message.data(), size);
        kinds.push_back(message.front());
        EXPECT_EQ(message.back(), '\0');
    }
    // One message of kind 4 comes first, then one of kind 5 for each of the five records.
    EXPECT_EQ(kinds, (std::vector<char>{'4', '5', '5', '5', '5', '5'}));
}

} // namespace
} // namespace actlog
