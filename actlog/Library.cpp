#include "actlog/Library.h"

#include "actlog/LogText.h"

#include <algorithm>
#include <new>

namespace actlog2 {

namespace {

Library* s_library = nullptr;

// The library's entry point: runs when the library is loaded into a process.
[[gnu::constructor]] void DLLEntryPoint()
{
    try {
        static auto* library = new Library; // never destroyed, see Library.h
        s_library = library;
        logInformation("DLLEntryPoint called in ACTLOG.DLL");
    } catch (const std::exception& error) {
        logError("UNABLE TO ALLOC MEMORY IN ALOG DLL Attach.");
        logError(error.what());
    }
}

} // namespace

Library* Library::instance()
{
    return s_library;
}

ptrdiff_t Library::position(uintptr_t key) const
{
    const auto found = std::find(KeyList.begin(), KeyList.end(), key);
    return found == KeyList.end() ? -1 : found - KeyList.begin();
}

std::shared_ptr<TALogThrd> Library::find(uintptr_t key) const
{
    const ptrdiff_t at = position(key);
    return at < 0 ? nullptr : ThreadList[static_cast<size_t>(at)];
}

} // namespace actlog2
