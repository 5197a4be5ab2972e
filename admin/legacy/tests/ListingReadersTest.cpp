// The older build's plain-text readers: lock lines and file records on hand-made texts and on the simulated
// storage manager's own replies (its engine in-process, the sample site), cut into pieces at every byte.
#include "admin/legacy/ListingReaders.h"

#include "../../frame/tests/SampleSiteReplies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace arkadmin::legacy;

namespace {

//! The rows a listing put into its list.
class RowsModel : public ListingModel
{
public:
    size_t rowCount() const override { return rows.size(); }
    void addRow(int image, const std::vector<std::string>& columns) override
    {
        images.push_back(image);
        rows.push_back(columns);
    }
    void removeLastRow() override
    {
        rows.pop_back();
        images.pop_back();
    }

    std::vector<std::vector<std::string>> rows;
    std::vector<int> images;
};

//! Reads the text as pieces cut at the positions (first, next..., last; one cut-free text is the only piece).
RowsModel readPieces(FileListingReader& reader, const std::string& text, const std::vector<size_t>& cuts)
{
    RowsModel model;
    reader.start({});
    size_t from = 0;
    for (size_t cut : cuts) {
        reader.read(std::string_view(text).substr(from, cut - from), model);
        from = cut;
    }
    reader.read(std::string_view(text).substr(from), model);
    return model;
}

TEST(LockLines, EachLockIsReadFromItsOwnLine)
{
    const std::vector<LockRow> rows = readLockLines(
        "FID=40.1 GROUP=SQLDATA ACCOUNT_ID=SQLBK \\FILE=\"Notes & <drafts>.txt\" FID=77.1 GROUP=USERS "
        "ACCOUNT_ID=OPER \\FILE=\"\" FID=78.1 GROUP=G ACCOUNT_ID=A \\GROUP=NOFID ACCOUNT_ID=X \\FILE=\"say "
        "\"\"hi\"\" FID=9\" FID=91.2 GROUP=G2 ACCOUNT_ID=B ");
    ASSERT_EQ(rows.size(), 4u);
    // A lock without FILE is "(deleted file)" even when the next line has one.
    EXPECT_EQ(rows[0].fid, "40.1");
    EXPECT_EQ(rows[0].file, "(deleted file)");
    EXPECT_EQ(rows[0].group, "SQLDATA");
    EXPECT_EQ(rows[0].lockedBy, "SQLBK");
    // A quoted name is read whole, blanks and all.
    EXPECT_EQ(rows[1].file, "Notes & <drafts>.txt");
    EXPECT_EQ(rows[1].fid, "77.1");
    EXPECT_EQ(rows[2].file, "(deleted file)");
    // The line without FID added nothing; a name's own "FID=" is no value of the lock.
    EXPECT_EQ(rows[3].file, "say \"hi\" FID=9");
    EXPECT_EQ(rows[3].fid, "91.2");
    EXPECT_EQ(rows[3].lockedBy, "B");
}

TEST(LockLines, CountTextsAndTheValuesThatMayBeSent)
{
    EXPECT_EQ(lockCountText(0), " 0 locked files found");
    EXPECT_EQ(lockCountText(1), " 1 locked file found");
    EXPECT_EQ(lockCountText(1234), " 1,234 locked files found");
    for (const char* good : {"*", "40.1", "4*", "*.1", "123"})
        EXPECT_TRUE(isLockPattern(good)) << good;
    for (const char* bad : {"", "1 /X", "A", "40.1~SHOW", "4/", "1\t"})
        EXPECT_FALSE(isLockPattern(bad)) << bad;
    for (const char* good : {"40.1", "7"})
        EXPECT_TRUE(isFileID(good)) << good;
    for (const char* bad : {"", "*", "40 1", "40/1", "40.1~X", "4a"})
        EXPECT_FALSE(isFileID(bad)) << bad;
}

TEST(FileListing, RecordsOfEachMode)
{
    const std::string text = "FILE=\"DB1.T.0001.0001\" GROUP=SQLDATA VERSION=0 SIZE=0 DATE=01-MAR-2025:02:00:00 "
                             "VSET=BACKUP1 FSET=BKFS FID=40.1 \\FILE=\"DB1.V.0002.0001\" GROUP=SQLDATA VERSION=0 "
                             "SIZE=5120 DATE=bad-date FSET=BKFS FID=41.1 \\FILE=\"x\"\"y.H.z\" GROUP=G VERSION=1 "
                             "SIZE=huge FID=42.1 \\FILE=\"\" GROUP=G VERSION=1 SIZE=1 ";
    struct Case
    {
        ListingMode mode;
        std::vector<std::string> names;
        int image;
        double storage;
    };
    for (const Case& c : {Case{ListingMode::Files, {"DB1.T.0001.0001", "DB1.V.0002.0001", "xy.H.z"}, 16, 6},
                          Case{ListingMode::TableSegments, {"DB1.T.0001.0001"}, 3, 1},
                          Case{ListingMode::IndexSegments, {"DB1.V.0002.0001", "xy.H.z"}, 23, 5}}) {
        FileListingReader reader(c.mode);
        const RowsModel model = readPieces(reader, text, {});
        ASSERT_EQ(model.rows.size(), c.names.size()) << int(c.mode);
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(model.rows[i].front(), c.names[i]);
            EXPECT_EQ(model.images[i], c.image);
            EXPECT_EQ(model.rows[i].size(), c.mode == ListingMode::Files ? 5u : 11u);
        }
        EXPECT_EQ(reader.totals().count, int32_t(c.names.size()));
        EXPECT_DOUBLE_EQ(reader.totals().storageKB, c.storage) << int(c.mode);
    }
    FileListingReader files(ListingMode::Files);
    const RowsModel model = readPieces(files, text, {});
    // A 0-byte file counts 1 KB; a size that is no number is shown as written and adds nothing; a date that is
    // no date is shown as written.
    EXPECT_EQ(model.rows[0][4], "1");
    EXPECT_EQ(model.rows[1][3], "bad-date");
    EXPECT_EQ(model.rows[1][4], "5");
    EXPECT_EQ(model.rows[2][4], "huge");
    FileListingReader segments(ListingMode::TableSegments);
    const RowsModel segmentRows = readPieces(segments, text, {});
    EXPECT_EQ(segmentRows.rows[0][3], "BACKUP1");
    EXPECT_EQ(segmentRows.rows[0][4], "BKFS");
    EXPECT_EQ(segmentRows.rows[0][7], "");
    EXPECT_EQ(segmentRows.rows[0][kFIDColumn], "40.1");
}

TEST(FileListing, TotalTexts)
{
    EXPECT_EQ(finalListingText({0, 0}, " file"), " 0 files found");
    EXPECT_EQ(finalListingText({1, 1}, " file"), " 1 file found, using 1 KB of storage");
    EXPECT_EQ(finalListingText({3, 1224.6}, " file"), " 3 files found, using 1,225 KB of storage");
    EXPECT_EQ(finalListingText({1200, 5}, " segment"), " 1,200 segments found, using 5 KB of storage");
    EXPECT_EQ(runningListingText(0, " file"), " 0 files");
    EXPECT_EQ(runningListingText(1001, " segment"), " 1,001 segments");
}

using EngineListing = arkadmin::testing::SampleSiteReplies;

TEST_F(EngineListing, AnFSETsFilesCutAtEveryByteGiveTheSameLines)
{
    const std::string text = run("SHOW FILE * /BRIEF /GROUP=* /VSET=PRIMARY1 /FSET=DATA /VERS=* /ORDER=ANY");
    FileListingReader whole(ListingMode::Files);
    const RowsModel expected = readPieces(whole, text, {});
    ASSERT_EQ(expected.rows.size(), 3u) << text;
    EXPECT_EQ(finalListingText(whole.totals(), whole.word()), " 3 files found, using 1,225 KB of storage") << text;
    for (size_t cut = 1; cut < text.size(); ++cut) {
        FileListingReader reader(ListingMode::Files);
        const RowsModel model = readPieces(reader, text, {cut});
        ASSERT_EQ(model.rows, expected.rows) << "cut at " << cut;
        ASSERT_EQ(reader.totals().count, 3);
        ASSERT_DOUBLE_EQ(reader.totals().storageKB, whole.totals().storageKB);
    }
}

TEST_F(EngineListing, TheSamplesLockLines)
{
    const std::vector<LockRow> rows = readLockLines(run("SHOW LOCKS *"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fid, "40.1");
    EXPECT_EQ(rows[0].file, "DB1.T.0001.0001");
    EXPECT_EQ(rows[0].group, "SQLDATA");
    EXPECT_EQ(rows[0].lockedBy, "SQLBK");
}

} // namespace
