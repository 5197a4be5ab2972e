/*
 * Checks the readers of performance, VSET access and VSET name files, mostly against files that a
 * generator writes into a temporary folder. The generator's formula functions give the value
 * expected for a record, measure, library and device, so no sample data has to be kept. Malformed
 * or very small files are written byte by byte instead. A performance file is used in a fixed
 * order: construct it with a path, call Open, load a record, then choose a library or device to
 * decide which part of that record Values shows.
 */
#include "reports/DataFiles.h"
#include "reports/VSETNames.h"
#include "reports/ZLMFile.h"
#include "reports/tools/PerfGen.h"

#include "GeneratedMonth.h"

#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace arkeo {
namespace {

using perfgen::FormulaValue16;
using perfgen::FormulaValue32;

perfgen::Options options(const TempFolder& folder, int32_t version, int32_t libraries, int32_t devices)
{
    return testing::generatedMonth(folder.path(), version, libraries, devices);
}

// The default month is the one generatedMonth writes, so tests that leave it unchanged need to
// pass only the folder.
std::string pdf(const TempFolder& folder, int32_t year = 2001, int32_t month = 3)
{
    return (folder.path() / perfFileName("qn", year, month)).string();
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The year is cut to two digits and both parts are padded: March 2001 becomes 0103, not 13.
TEST(DataFileNames, MonthDigitsKeepLeadingZeros)
{
    EXPECT_EQ(perfFileName("qn", 2001, 3), "qn0103.PDF");
    EXPECT_EQ(vsetFileName("qn", 1999, 12), "qn9912.VDF");
    EXPECT_EQ(vsetNameFileName("qn"), "qnVNMS.VNF");
}

TEST(DataFileMeasures, TableRowsAndCounts)
{
    EXPECT_EQ(UserMeasures[20].Name, "Library Exchange Requests");
    EXPECT_EQ(userMeasure(6)->Summary, 3);
    EXPECT_EQ(userMeasure(12)->Offset, 36);
    EXPECT_EQ(userMeasure(37)->Kind, KindDevice);
    EXPECT_EQ(userMeasure(0), nullptr);
    EXPECT_EQ(userMeasure(38), nullptr);
    // A record is 52 common bytes, then 2 bytes per library for each library measure and 2 bytes
    // per device of each library for each device measure. Version 1 with 6 and 6 gives 52 + 4 * 12
    // + 2 * 72 = 244; version 3 with 2 and 4 gives 52 + 16 * 4 + 5 * 16 = 196.
    EXPECT_EQ(perfRecordSize(1, 6, 6), 244);
    EXPECT_EQ(perfRecordSize(2, 2, 4), 100);
    EXPECT_EQ(perfRecordSize(3, 2, 4), 196);
}

// The floating form counts days from 1899-12-30, which puts the Unix epoch at 25569. A second is a
// fraction of 1/86400 that binary cannot hold exactly, so the way back has to return the very same
// second, as 86399 shows. Not-a-number becomes 0.
TEST(DataFileTimes, ConversionsBothWays)
{
    EXPECT_DOUBLE_EQ(UnixToDateTime(0), 25569.0);
    EXPECT_DOUBLE_EQ(UnixToDateTime(86399), 25569.0 + 86399.0 / 86400.0);
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(0)), 0);
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(86399)), 86399);
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(983404800)), 983404800);
    EXPECT_EQ(DateTimeToUnix(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ZLMFile, VersionOneMonthSizeAndLastRecord)
{
    TempFolder folder;
    ASSERT_TRUE(perfgen::generate(options(folder, 1, 6, 6)));
    // March has 31 * 96 = 2976 quarter hours, and 1 header byte + 2976 * 244 = 726145. The last
    // valid record index is therefore 2975.
    EXPECT_EQ(std::filesystem::file_size(pdf(folder)), 726145u);
    TZLMFile file(pdf(folder));
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.RecordSize, 244);
    EXPECT_EQ(file.HeaderSize, 1);
    // Offsets count from the start of the record. Each library measure takes 12 bytes here, so
    // index 3 is at 52 + 36 = 88; each device measure takes 72, so index 1 is at 100 + 72 = 172.
    EXPECT_EQ(file.LibOffsets[0], 52);
    EXPECT_EQ(file.LibOffsets[3], 88);
    EXPECT_EQ(file.DevOffsets[0], 100);
    EXPECT_EQ(file.DevOffsets[1], 172);
    file.LoadRecord(2975);
    EXPECT_FALSE(file.EndOfFile);
    EXPECT_EQ(file.Time, perfgen::monthStart(2001, 3, 0) + 2975 * 900);
    EXPECT_EQ(file.Values[7], FormulaValue32(2975, 7));
    EXPECT_EQ(file.Values[1], FormulaValue16(2975, 1, 0, 0));
    file.LoadRecord(2976);
    EXPECT_TRUE(file.EndOfFile);
    EXPECT_EQ(file.CurrentRecord, 2975);
    EXPECT_EQ(file.Values[7], FormulaValue32(2975, 7)); // the earlier values stay
}

// Measures that this version does not store, such as 21 and 35, must read as 0 and not pick up
// neighbouring bytes.
TEST(ZLMFile, VersionTwoCarriesOnlyItsMeasures)
{
    TempFolder folder;
    ASSERT_TRUE(perfgen::generate(options(folder, 2, 2, 4)));
    TZLMFile file(pdf(folder));
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.RecordSize, 100);
    file.LoadRecord(10);
    for (int32_t l = 0; l < 2; ++l) {
        // SetLibrary and SetDevice refresh Values from the record already chosen, so LoadRecord is
        // not repeated after them.
        file.SetLibrary(l);
        EXPECT_EQ(file.Values[20], FormulaValue16(10, 20, l, 0));
        EXPECT_EQ(file.Values[21], 0);
        for (int32_t d = 0; d < 4; ++d) {
            file.SetDevice(d);
            EXPECT_EQ(file.Values[34], FormulaValue16(10, 34, l, d));
            EXPECT_EQ(file.Values[35], 0);
        }
    }
}

TEST(ZLMFile, VersionThreeDeviceOffsetAndSelectionOutside)
{
    TempFolder folder;
    ASSERT_TRUE(perfgen::generate(options(folder, 3, 2, 4)));
    TZLMFile file(pdf(folder));
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.RecordSize, 196);
    EXPECT_EQ(file.LibOffsets[15], 112);
    EXPECT_EQ(file.DevOffsets[0], 116);
    EXPECT_EQ(file.DevOffsets[4], 180);
    file.LoadRecord(5);
    file.SetLibrary(1);
    file.SetDevice(2);
    EXPECT_EQ(file.MeasureValue(33), FormulaValue16(5, 33, 1, 2));
    std::ifstream raw(pdf(folder), std::ios::binary);
    // Reads the same value straight from the file: 4 header bytes, five records of 196, then 116
    // for the first device measure plus (1 * 4 + 2) * 2 = 12 for library 1, device 2. Values are
    // stored low byte first and are signed.
    raw.seekg(4 + 5 * 196 + 128);
    uint8_t bytes[2];
    raw.read(reinterpret_cast<char*>(bytes), 2);
    EXPECT_EQ(file.MeasureValue(33), int16_t(bytes[0] | bytes[1] << 8));
    // Outside the counts: zeros, and the selection stays.
    file.SetLibrary(2);
    EXPECT_EQ(file.CurrentLibrary, 1);
    EXPECT_EQ(file.Values[17], 0);
    file.SetDevice(4);
    EXPECT_EQ(file.CurrentDevice, 2);
    EXPECT_EQ(file.Values[33], 0);
    file.SetDevice(-1);
    EXPECT_EQ(file.CurrentDevice, 2);
}

// The zone is derived from the UTC hour of record 0, which is local midnight. Hours up to 12 count
// as west, so 05:00 gives -5 and 12:00 gives -12; later hours count as east, so 13:00 gives 24 -
// 13 = 11.
TEST(ZLMFile, ZoneFromTheFirstRecord)
{
    struct Case
    {
        int32_t zone;
        int32_t expected;
    };
    // Record 0 at 05:00, 00:00, 12:00 and 13:00 UTC.
    for (const Case c : {Case{-5, -5}, Case{0, 0}, Case{-12, -12}, Case{11, 11}}) {
        TempFolder folder;
        auto o = options(folder, 1, 6, 6);
        o.Zone = c.zone;
        o.LastQuarters = 4;
        ASSERT_TRUE(perfgen::generate(o));
        TZLMFile file(pdf(folder));
        ASSERT_TRUE(file.Open());
        EXPECT_EQ(file.ZoneOffset, c.expected) << c.zone;
    }
}

TEST(ZLMFile, LoadedRecordIsNotReadAgain)
{
    TempFolder folder;
    auto o = options(folder, 1, 6, 6);
    o.LastQuarters = 10;
    ASSERT_TRUE(perfgen::generate(o));
    TZLMFile file(pdf(folder));
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.RecordReads, 1); // record 0, for the zone
    file.LoadRecord(0);
    EXPECT_EQ(file.RecordReads, 1);
    file.LoadRecord(3);
    file.LoadRecord(3);
    EXPECT_EQ(file.RecordReads, 2);
    file.LoadRecord(50); // past the end: nothing read
    EXPECT_TRUE(file.EndOfFile);
    // The miss on record 50 left record 3 loaded, so asking for it again only clears EndOfFile and
    // the read count stays at 2.
    file.LoadRecord(3);
    EXPECT_FALSE(file.EndOfFile);
    EXPECT_EQ(file.RecordReads, 2);
}

// With three quarters and the last one cut, only records 0 and 1 are whole. An incomplete or
// negative record sets EndOfFile but keeps the current record and its values, so callers must
// check EndOfFile before using Values.
TEST(ZLMFile, UnreadRecordsCountAsPastTheEnd)
{
    TempFolder folder;
    auto o = options(folder, 1, 6, 6);
    o.LastQuarters = 3;
    o.CutLastRecord = true;
    ASSERT_TRUE(perfgen::generate(o));
    TZLMFile file(pdf(folder));
    ASSERT_TRUE(file.Open());
    file.LoadRecord(1);
    EXPECT_EQ(file.ReadRecord(2), 0);
    file.LoadRecord(2); // cut short
    EXPECT_TRUE(file.EndOfFile);
    EXPECT_EQ(file.CurrentRecord, 1);
    EXPECT_EQ(file.Values[1], FormulaValue16(1, 1, 0, 0));
    file.LoadRecord(-1);
    EXPECT_TRUE(file.EndOfFile);
    EXPECT_EQ(file.CurrentRecord, 1);
}

// A failed Open leaves EndOfFile set and Opened false. The two-byte file names version 2 but ends
// before its header is complete.
TEST(ZLMFile, OpenFailsOnMissingOrShortFiles)
{
    TempFolder folder;
    writeBytes(folder / "qn0103.PDF", {2, 2});
    writeBytes(folder / "empty.PDF", {});
    for (const char* name : {"missing.PDF", "qn0103.PDF", "empty.PDF"}) {
        TZLMFile file((folder / name).string());
        EXPECT_FALSE(file.Open()) << name;
        EXPECT_TRUE(file.EndOfFile);
        EXPECT_FALSE(file.Opened);
    }
}

TEST(ZLMFile, NoLibrariesOrDrivesReadsZerosInsideTheRecord)
{
    TempFolder folder;
    // Version 3, L = 0, D = 0: a record of the common part alone, whose per-library offsets point at its end.
    std::vector<uint8_t> bytes{3, 0, 0, 0};
    // The 4 header bytes are followed by exactly one record of 52. The filler is not zero, so a
    // read that should give 0 but touches the record would show up, while measure 1 gives 0x7F7F.
    bytes.resize(4 + 52, 0x7F);
    writeBytes(folder / "qn0103.pdf", bytes);
    TZLMFile file((folder / "qn0103.pdf").string());
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.isPerformanceFile());
    EXPECT_EQ(file.RecordSize, 52);
    file.LoadRecord(0);
    for (int32_t m = 17; m <= 37; ++m)
        EXPECT_EQ(file.MeasureValue(m), 0) << m;
    EXPECT_EQ(file.Values[1], 0x7F7F);
}

TEST(ZLMFile, KindComesFromTheExtensionOnly)
{
    TempFolder folder;
    // The folder itself ends in .pdf, so looking for the extension anywhere in the path would take
    // this VDF file for a performance file.
    const auto sub = folder / "data.pdf";
    std::filesystem::create_directories(sub);
    writeBytes(sub / "qn0103.VDF", {1, 0x10, 0, 0, 0, 0x03, 0x80, 0, 0, 0x20, 0, 0, 0, 0x03, 0, 0, 0});
    TZLMFile file((sub / "qn0103.VDF").string());
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(file.isPerformanceFile());
    uint8_t record[VSETRecordSize];
    // Each call moves on to the next 8-byte record. Both records give index 3 although only the
    // first is a read, so the read mark must not leak into the index.
    ASSERT_EQ(file.ReadVSETRecord(record), 8);
    TVSETAccess access = decodeVSETRecord(record);
    EXPECT_EQ(access.Time, 0x10);
    EXPECT_EQ(access.Index, 3);
    EXPECT_TRUE(access.Read);
    ASSERT_EQ(file.ReadVSETRecord(record), 8);
    access = decodeVSETRecord(record);
    EXPECT_EQ(access.Index, 3);
    EXPECT_FALSE(access.Read);
    EXPECT_EQ(file.ReadVSETRecord(record), 0); // a one-byte rest is no record
}

TEST(VSETNames, GeneratedFilesOfEachVersion)
{
    for (const int32_t version : {1, 2, 3}) {
        TempFolder folder;
        auto o = options(folder, 1, 6, 6);
        o.VSETs = 2;
        o.NameVersion = version;
        o.Months = 0;
        ASSERT_TRUE(perfgen::generate(o));
        // Two names of 9 bytes and a 2-byte count make 20; version 1 adds a single version byte
        // for 21, the later ones four bytes for 24.
        EXPECT_EQ(std::filesystem::file_size(folder / "qnVNMS.VNF"), version == 1 ? 21u : 24u);
        const TVSETNames names = ReadVSETNames(folder.path().string() + "/", "QN"); // found without case
        EXPECT_EQ(names.Error, "");
        EXPECT_EQ(names.Names, (std::vector<std::string>{perfgen::vsetName(0), perfgen::vsetName(1)}));
    }
}

TEST(VSETNames, BadInput)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string bytes;
        std::vector<std::string> names;
        std::string error;
    };
    // The s suffix keeps embedded NULs, which a plain literal would end at. Some literals are
    // split because a hex escape swallows following hex digits: \x00 directly before AB would
    // become one escape. In the third case the count says 5, but only AB fills its 9 bytes, so CD
    // is dropped without an error.
    const std::vector<Case> cases{
        {"\x04\x00\x00"s, {}, "Invalid version for VNF file."},
        {""s, {}, "Unable to open VSET name file: F"},
        // A count beyond the names stops at the last whole name.
        {"\x01\x05\x00"s + "AB\0\0\0\0\0\0\0"s + "CD\0\0"s, {"AB"}, ""},
        // Nine bytes without NUL, read as Latin-1.
        {"\x02\0\0\0\x01\x00"s + "ABCDEFGH\xE9"s + "XYZ"s, {"ABCDEFGH\xC3\xA9"}, ""},
        {"\x01\x01"s, {}, ""},
    };
    for (const Case& c : cases) {
        const TVSETNames names = ParseVSETNames(c.bytes, "F");
        EXPECT_EQ(names.Names, c.names);
        EXPECT_EQ(names.Error, c.error);
    }
    EXPECT_EQ(ReadVSETNameFile("/nonexistent/qnVNMS.VNF").Error,
              "Unable to open VSET name file: /nonexistent/qnVNMS.VNF");
}

} // namespace
} // namespace arkeo
