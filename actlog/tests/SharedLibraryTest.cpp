// The shared library as a caller loads it: its dynamic symbols, its version record, and the exports reached
// through dlsym by their underscored names.
#include "actlog/tests/WriterTestSupport.h"
#include "server/core/ServerUtilities.h"

#include "platform/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>

namespace actlog2::testing {
namespace {

std::filesystem::path libraryPath()
{
    return ACTLOG2_LIBRARY_PATH;
}

std::set<std::string> definedDynamicSymbols(const std::filesystem::path& library)
{
    std::set<std::string> names;
    // If nm cannot be started the set stays empty, and the comparison with the four names fails
    // instead of passing unnoticed.
    FILE* output = ::popen(("nm -D --defined-only " + library.string()).c_str(), "r");
    if (output == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, output) != nullptr) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        // A line of nm ends with the symbol's name, so the text after the last blank is taken.
        // Without a blank, rfind gives npos, npos + 1 wraps to 0 and the whole line is kept.
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    ::pclose(output);
    return names;
}

TEST(SharedLibrary, ExportsExactlyTheFourNames)
{
    ASSERT_TRUE(std::filesystem::exists(libraryPath())) << libraryPath();
    // Comparing whole sets means that one extra exported symbol fails the test just as a missing
    // one does.
    EXPECT_EQ(
        definedDynamicSymbols(libraryPath()),
        (std::set<std::string>{"_ALogDLLAttach", "_ALogDLLDetach", "_ALogDLLQueueMessage", "_ALogSetRecordTypes"}));
}

TEST(SharedLibrary, TheServerReadsItsVersion)
{
    EXPECT_EQ(hgserver::GetFileVersion(libraryPath()), hgserver::buildFileVersion());
}

TEST(SharedLibrary, LoadedExportsWorkAndAFailedConnectIsReported)
{
    // RTLD_NOW makes an unresolved symbol fail right here and not at a later call. RTLD_LOCAL
    // keeps the library's symbols from serving other lookups in the program.
    void* library = ::dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    using Attach = bool (*)(ALogWindowHandle, uintptr_t, uint32_t, const char*, const char*, const char*, const char*,
                            const char*, const char*, char*, int32_t);
    using Detach = bool (*)(uintptr_t);
    using Queue = bool (*)(uintptr_t, const void*, int32_t);
    // dlsym returns a bare address, so nothing checks these signatures: they have to be kept equal
    // to the exports by hand.
    auto attachExport = reinterpret_cast<Attach>(::dlsym(library, "_ALogDLLAttach"));
    auto detachExport = reinterpret_cast<Detach>(::dlsym(library, "_ALogDLLDetach"));
    auto queueExport = reinterpret_cast<Queue>(::dlsym(library, "_ALogDLLQueueMessage"));
    ASSERT_TRUE(attachExport && detachExport && queueExport);
    EXPECT_EQ(::dlsym(library, "ALogDLLAttach"), nullptr);

    // No data-source folder names a "SQL Server" driver here: the driver manager's text, then the end.
    TempFolder drivers;
    ::setenv("ODBCSYSINI", drivers.path().c_str(), 1);
    LogWindow window;
    // Exactly the 43 characters and the NUL, the smallest buffer a caller may pass.
    char version[44];
    ASSERT_TRUE(attachExport(window.handle(), 7, LogMessageNumber, "QVS", "qnhost", "u", "p", "s", "1", version, 3));
    EXPECT_EQ(std::string(version).size(), 43u);
    ASSERT_TRUE(window.waitFor("Processed 0 SQL statements for Arkelon qnhost"));
    // The driver manager's text and the closing one.
    EXPECT_EQ(window.texts().size(), 2u);
    EXPECT_FALSE(queueExport(7, "4", 1));
    EXPECT_TRUE(detachExport(7));
    // Key 8 was never attached, and its detach still answers true.
    EXPECT_TRUE(detachExport(8));
    // Linked to stay loaded: unloading keeps its code mapped.
    ::dlclose(library);
}

} // namespace
} // namespace actlog2::testing
