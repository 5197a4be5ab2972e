/*
 * Drives trace tables through their public calls: IGTCRE makes a table from an entry count and a
 * file option, IGTIN attaches it to the current task, IGTRAC and IGTLVL write to it, and IGTDMP
 * hands entries back. After creation the calls find their table through the current task, so a
 * TracingTask must exist before a test traces. Tables are shared by reference count, and a table's
 * file stays open until its last user lets go. Text comparisons drop the time of day, which keeps
 * them independent of the clock.
 */
#include "qn/TraceTable.h"

#include "platform/tests/TempFolder.h"
#include "qn/TaskContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace qn;

namespace {

// A task with its own trace state on the given table.
struct TracingTask
{
    // IGTIN works on the current task, so it runs in the body, after the scope has made this
    // context current. The context is declared before the scope and therefore outlives it.
    explicit TracingTask(std::shared_ptr<TraceTable> table) : scope(&context) { IGTIN(std::move(table)); }
    TaskContext context;
    TaskContextScope scope;
};

// The entries' texts, newest first; a count of 0 asks for all that the table will give. The array
// of 200 is larger than any table here, so it never limits the result, and it is cut to the number
// IGTDMP returns.
std::vector<std::string> dumped(int count = 0)
{
    std::vector<TraceEntry> entries(200);
    entries.resize(size_t(IGTDMP(count, entries)));
    std::vector<std::string> texts;
    for (const TraceEntry& entry : entries)
        texts.emplace_back(entry.data() + 11); // without the time of day
    return texts;
}

} // namespace

TEST(TraceTable, EntryLayout)
{
    TracingTask task(IGTCRE(10, ""));
    struct Case
    {
        const char* routine;
        std::string text;
        std::string expected;
    };
    const std::string longText(120, 'x');
    // After the time come one prefix character, the routine name padded or cut to 8, and the text.
    // A null name becomes NONAME, but an empty one stays blank. An entry holds 99 characters: 11
    // of time, 9 of prefix and name, 78 of text and a final '+' that marks the cut.
    const Case cases[] = {
        {"SEVENCH", "text", "-SEVENCH text"},
        {"NINECHARS", "text", "-NINECHARtext"},
        {nullptr, "text", "-NONAME  text"},
        {"", "text", "-        text"},
        {"IGNCHK", "ends in a newline\n", "-IGNCHK  ends in a newline"},
        {"IGNCHK", longText, "-IGNCHK  " + std::string(98 - 11 - 9, 'x') + "+"},
    };
    for (const Case& c : cases) {
        IGTRAC(c.routine, "%s", c.text.c_str());
        const std::vector<std::string> entries = dumped(1);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0], c.expected);
    }
    // The dump helper drops the time of day, so the newest entry is fetched raw to check its
    // length and time format.
    std::vector<TraceEntry> raw(1);
    ASSERT_EQ(IGTDMP(1, raw), 1);
    const std::string whole(raw[0].data());
    EXPECT_EQ(whole.size(), 99u);
    EXPECT_EQ(whole.substr(2, 1) + whole.substr(5, 1) + whole.substr(8, 3), "::.00");
}

TEST(TraceTable, LevelMarkersNameTheTask)
{
    TracingTask task(IGTCRE(10, ""));
    IGTRAC("ISUSRPC", "before");
    IGTLVL('C', 0);
    IGTRAC("ICMAIN", "command");
    struct Case
    {
        int32_t number;
        char character;
    };
    // Markers run through the digits, capitals and small letters, then '<' and '>'. 64 wraps round
    // to '0', while the number 0 itself gives a blank.
    const Case cases[] = {{1, '1'}, {10, 'A'}, {36, 'a'}, {62, '<'}, {63, '>'}, {64, '0'}, {0, ' '}};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        IGTLVL('D', c.number);
        IGTRAC("IDGPM", "data");
        expected.push_back(std::string("-D") + c.character + "-IDGPM   data");
    }
    const std::vector<std::string> entries = dumped();
    ASSERT_EQ(entries.size(), 2 + std::size(cases));
    EXPECT_EQ(entries.back(), "-ISUSRPC before") << "one prefix character before the first marker";
    EXPECT_EQ(entries[entries.size() - 2], "-C -ICMAIN  command");
    // The dump is newest first and the cases were traced oldest first, so with seven cases the
    // first is at index 6 and the last at index 0.
    for (size_t index = 0; index < std::size(cases); ++index)
        EXPECT_EQ(entries[std::size(cases) - 1 - index], expected[index]);
}

TEST(TraceTable, DumpGivesAtMostAllButOneEntryNewestFirst)
{
    // Six entries into a table of four: the oldest are overwritten, and one slot is held back from
    // the dump, so 6, 5 and 4 remain.
    TracingTask task(IGTCRE(4, ""));
    for (int number = 1; number <= 6; ++number)
        IGTRAC("T", "%d", number);
    EXPECT_EQ(dumped(), (std::vector<std::string>{"-T       6", "-T       5", "-T       4"}));
    EXPECT_EQ(dumped(2), (std::vector<std::string>{"-T       6", "-T       5"}));
    std::vector<TraceEntry> one(1);
    EXPECT_EQ(IGTDMP(0, one), 1) << "at most the array's count";
}

TEST(TraceTable, NoTableMeansNoTracing)
{
    EXPECT_EQ(IGTCRE(0, ""), nullptr);
    // A null table is a valid argument to IGTIN: the task then runs untraced, and tracing and
    // dumping do nothing.
    TracingTask task(nullptr);
    IGTRAC("X", "nothing");
    EXPECT_EQ(IGTDMP(0, static_cast<std::FILE*>(nullptr)), 0);
}

TEST(TraceTable, StandardOutputWithoutLengthFeedsOnlyTheStream)
{
    auto table = IGTCRE(0, "-o");
    ASSERT_NE(table, nullptr);
    // The one slot is the one a dump holds back, which is why the dump below is empty although a
    // line was traced.
    EXPECT_EQ(table->size(), 1u);
    EXPECT_EQ(table->fileKind(), TraceFileKind::StandardOutput);
    // Capturing starts before the task is made, because IGTIN itself writes the BEGIN TRACE TABLE
    // line.
    testing::internal::CaptureStdout();
    {
        TracingTask task(table);
        IGTRAC("ROUTINE", "to the stream");
        EXPECT_EQ(dumped(), std::vector<std::string>{});
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("-ROUTINE to the stream\n"), std::string::npos);
    EXPECT_NE(out.find("-IGTIN   BEGIN TRACE TABLE\n"), std::string::npos);
    EXPECT_EQ(IGTCRE(0, "-")->fileKind(), TraceFileKind::StandardError);
    EXPECT_EQ(IGTCRE(0, "-x")->fileKind(), TraceFileKind::StandardError);
}

// A named trace file planted beforehand as a symbolic link is not followed (the session traces into memory only),
// and an older file under the name becomes private.
TEST(TraceTable, ANamedFileIsNotFollowedThroughALinkAndIsPrivate)
{
    TempFolder folder;
    const std::filesystem::path target = folder / "precious";
    std::ofstream(target) << "untouched\n";
    const std::filesystem::path link = folder / "planted";
    std::filesystem::create_symlink(target, link);
    auto linked = IGTCRE(5, link.string());
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->fileKind(), TraceFileKind::None);
    // Dropping the table first means that the target is read after the table is gone.
    linked.reset();
    std::ifstream kept(target);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "untouched");

    const std::filesystem::path older = folder / "older";
    std::ofstream(older) << "an older trace\n";
    ::chmod(older.c_str(), 0644);
    // Creating the table is enough to empty the older file and narrow its mode from 0644 to 0600;
    // nothing has been traced yet.
    auto table = IGTCRE(5, older.string());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->fileKind(), TraceFileKind::OwnFile);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(older.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 0) << "emptied";
}

TEST(TraceTable, TemporaryFileIsPrivateAndClosedWithTheLastState)
{
    // A weak pointer observes the table's lifetime without prolonging it.
    std::weak_ptr<TraceTable> watched;
    std::filesystem::path path;
    {
        auto table = IGTCRE(5, "-T");
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->fileKind(), TraceFileKind::OwnFile);
        path = table->filePath();
        watched = table;
        EXPECT_EQ(path.parent_path(), std::filesystem::temp_directory_path());
        struct stat status
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        TracingTask first(table);
        {
            TracingTask second(table);
            IGTRAC("SECOND", "line");
        }
        // With the test's own reference gone and the second task ended, the first task's state is
        // the last holder, until IGTEND releases it.
        table.reset();
        EXPECT_FALSE(watched.expired()) << "the first task still refers to it";
        IGTRAC("FIRST", "line");
        IGTEND();
        EXPECT_TRUE(watched.expired());
    }
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_NE(content.str().find("-SECOND  line\n"), std::string::npos);
    EXPECT_NE(content.str().find("-FIRST   line\n"), std::string::npos);
    // The file outlives its table, so the test removes it by hand.
    std::filesystem::remove(path);

    const auto another = IGTCRE(5, "-t");
    EXPECT_NE(another->filePath(), path) << "each table gets a new name";
    std::filesystem::remove(another->filePath());
}
