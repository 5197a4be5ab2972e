// Backup and restore of the registry tree: the two generations, a failed save, a damaged file.
#include "ServerTestSupport.h"

#include "server/core/RegistryBackup.h"
#include "server/core/RegistryValues.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace hgserver::testing {
namespace {

// The backups go to the test's home folder. The listen port serves as a marker that tells which
// state of the tree a backup holds.
class RegistryBackupTest : public ServerTest
{
protected:
    std::string folder() const { return home().string(); }
    // Reads the raw bytes, so two backups can be compared without restoring them. A file that
    // cannot be opened gives an empty string.
    std::string contentOf(int generation) const
    {
        std::ifstream in(backupFilePath(folder(), generation), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool exists(int generation) const { return std::filesystem::exists(backupFilePath(folder(), generation)); }
    void setListenPort(const std::string& port) { registry->writeString(serverKey(), "ListenPort", port); }
    // A copy of the server's whole subtree, for comparing the state before and after a restore.
    std::map<std::string, platform::RegistryValue> tree() { return snapshotTree(*registry, serverKey()); }
};

TEST_F(RegistryBackupTest, GenerationsRotate)
{
    EXPECT_EQ(FindBackupFile(folder(), 1), "File not found");
    setListenPort("1");
    ASSERT_TRUE(BackupRegistry(*registry, folder()));
    EXPECT_TRUE(exists(1));
    EXPECT_FALSE(exists(2));
    EXPECT_FALSE(log.hasText("Registry backup file hgreg1 renamed to hgreg2.")) << "the first backup only saves";
    struct stat status
    {
    };
    ASSERT_EQ(::stat(backupFilePath(folder(), 1).c_str(), &status), 0);
    // The mask removes the file type bits; what remains must be read and write for the owner only.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_NE(FindBackupFile(folder(), 1), "File not found");

    setListenPort("2");
    ASSERT_TRUE(BackupRegistry(*registry, folder()));
    // Generation 1 now holds port 2. The third backup must move these bytes unchanged to
    // generation 2.
    const std::string second = contentOf(1);
    EXPECT_TRUE(log.hasText("Registry backup file hgreg1 renamed to hgreg2."));
    setListenPort("3");
    ASSERT_TRUE(BackupRegistry(*registry, folder()));
    // The backup with port 1 is dropped here, as only two generations are kept.
    EXPECT_TRUE(log.hasText("Registry backup file hgreg2 deleted."));
    EXPECT_EQ(contentOf(2), second);

    // Generation 2 holds the tree of the second backup.
    RestoreRegistry(*registry, folder(), 2);
    EXPECT_EQ(registry->readString(serverKey(), "ListenPort").valueOr(""), "2");
    // Restoring generation 2 put port 2 in the registry but left the newer file alone, so port 3
    // can still be brought back.
    RestoreRegistry(*registry, folder(), 1);
    EXPECT_EQ(registry->readString(serverKey(), "ListenPort").valueOr(""), "3");
}

TEST_F(RegistryBackupTest, FailedSaveKeepsBothGenerations)
{
    setListenPort("1");
    ASSERT_TRUE(BackupRegistry(*registry, folder()));
    setListenPort("2");
    ASSERT_TRUE(BackupRegistry(*registry, folder()));
    // Both contents are kept for comparison, because a rotation done before the save had succeeded
    // would already have moved or deleted them.
    const std::string newest = contentOf(1);
    const std::string previous = contentOf(2);

    // The temporary file cannot be made: a folder with a file in it stands in its place.
    auto blocker = backupFilePath(folder(), 1);
    // The new backup is first written under this name, beside generation 1.
    blocker += ".new";
    std::filesystem::create_directories(blocker);
    std::ofstream(blocker / "keep").close();
    setListenPort("3");
    log.clear();
    EXPECT_FALSE(BackupRegistry(*registry, folder()));
    EXPECT_EQ(contentOf(1), newest);
    EXPECT_EQ(contentOf(2), previous);
    EXPECT_TRUE(log.has(LogColor::Red, "Registry backup operation terminated."));
}

TEST_F(RegistryBackupTest, DamagedOrMissingFileChangesNothing)
{
    setListenPort("1");
    // One snapshot serves both attempts, first with no file at all and then with a file that is
    // not a backup.
    const auto before = tree();
    RestoreRegistry(*registry, folder(), 1);
    EXPECT_TRUE(log.has(LogColor::Red, "Requested backup file (" + backupFilePath(folder(), 1).string() +
                                           ") not found for registry restore."));

    // The file exists and can be read, so the restore gets past the search and has to fail on the
    // content.
    std::ofstream(backupFilePath(folder(), 1), std::ios::binary) << "not a saved key";
    RestoreRegistry(*registry, folder(), 1);
    // The tree must equal the snapshot in full, so a restore that cleared or partly replaced it
    // before failing would show up here.
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(log.has(LogColor::Red, "Registry restore operation terminated."));
}

} // namespace
} // namespace hgserver::testing
