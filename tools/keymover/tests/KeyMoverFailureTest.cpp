// A registry that fails in the middle of a copy or a move: whichever write fails, the registry is left exactly
// as it was (no half copy, no deleted source) and the tool says so with exit code 4.
#include "RegistryDump.h"
#include "TempFolder.h"

#include "tools/keymover/KeyMover.h"
#include "tools/keymover/KeyStore.h"

#include <gtest/gtest.h>

#include <sstream>

namespace keymover {
namespace {

//! The real registry, except that its nth write (key creation, value write or tree deletion) fails.
class FailingKeyStore : public RegistryKeyStore
{
public:
    FailingKeyStore(platform::Registry& registry, int failingWrite)
        : RegistryKeyStore(registry), m_failingWrite(failingWrite)
    {
    }

    bool createKey(std::string_view key) override { return write() && RegistryKeyStore::createKey(key); }
    bool writeValue(std::string_view key, std::string_view name, const platform::RegistryValue& value) override
    {
        return write() && RegistryKeyStore::writeValue(key, name, value);
    }
    bool deleteTree(std::string_view key) override { return write() && RegistryKeyStore::deleteTree(key); }

    //! Whether the failing write was reached.
    bool failed() const { return m_writes >= m_failingWrite; }

private:
    bool write() { return ++m_writes != m_failingWrite; }

    const int m_failingWrite;
    int m_writes = 0;
};

const std::string Root = "Software\\Quorvane";

void seed(platform::Registry& registry)
{
    registry.writeString(Root + "\\A", "", "default");
    registry.writeBinary(Root + "\\A", "Blob", std::vector<std::uint8_t>{1, 2, 3});
    registry.writeString(Root + "\\A\\First", "Name", "first");
    registry.writeDword(Root + "\\A\\First\\Deep", "Depth", 2);
    registry.writeString(Root + "\\A\\Second", "Name", "second");
    registry.writeString(Root + "\\Other", "Kept", "yes");
}

TEST(KeyMoverFailure, AFailedWriteAnywhereChangesNothing)
{
    const std::string failure =
        "Registry error: 'Software\\Quorvane\\A' could not be copied to 'Software\\Quorvane\\New\\B'.\n";
    for (const char* action : {"/C", "/M"}) {
        int failingWrite = 1;
        for (;; ++failingWrite) {
            SCOPED_TRACE(std::string(action) + " failing at write " + std::to_string(failingWrite));
            TempFolder home;
            platform::Registry registry(home / "registry.db");
            seed(registry);
            const std::string before = dumpTree(registry, "");

            FailingKeyStore store(registry, failingWrite);
            std::ostringstream out;
            const int code = runKeyMover({action, "A", "New\\B"}, store, out);
            if (!store.failed()) {
                // Past the last write: the run that succeeds ends the cases.
                EXPECT_EQ(code, ExitDone);
                EXPECT_EQ(out.str(), "");
                break;
            }
            EXPECT_EQ(code, ExitRegistryError);
            EXPECT_EQ(out.str(), failure);
            EXPECT_EQ(dumpTree(registry, ""), before);
        }
        // Every write failed once: four keys and five values created, and for a move the source deleted.
        EXPECT_EQ(failingWrite, std::string_view(action) == "/M" ? 11 : 10);
    }
}

} // namespace
} // namespace keymover
