// The four exports. Each catches everything; texts are collected while the library's lock is held and sent after
// it is released.
#include "actlog/actlog2.h"

#include "actlog/Library.h"
#include "actlog/LogText.h"
#include "actlog/VersionText.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace actlog2 {

namespace {

// The class library's text for a key that is not in the list.
constexpr const char* NotAttachedText = "List index out of bounds (-1)";
// Sent by lookUp when the key has no entry in KeyList.
constexpr const char* EndedText = "The activity-log writer of this key has ended.";
constexpr const char* AlreadyAttachedText = "The key is already attached.";
constexpr const char* NoLibraryText = "The library's lists could not be made.";
// Detach waits a fixed time rather than for the worker's end: the worker may be sending to the caller's window.
constexpr std::chrono::milliseconds DetachPause{1000};

// A null argument becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

// Sends the texts in order, each one synchronously, so call it only after the library's lock is
// released.
void sendAll(const std::vector<std::string>& texts)
{
    for (const std::string& each : texts)
        logError(each);
}

// The interface passes no buffer size: the caller must provide room for the version text plus its
// closing zero. A null buffer means the caller does not want the version.
void copyVersion(char* buffer)
{
    if (buffer == nullptr)
        return;
    const std::string_view version = versionText();
    std::memcpy(buffer, version.data(), version.size());
    buffer[version.size()] = '\0';
}

// Builds the worker before taking the lock, then enters it in the lists and starts it under the
// lock. Failures under the lock are only collected in texts; an empty list at the end means
// success.
bool attach(ALogWindowHandle logWindow, uintptr_t key, uint32_t logMessage, const char* databaseName,
            const char* dnsName, const char* userName, const char* password, const char* serverName,
            const char* recordTypeFlags, char* version, int32_t logLevel)
{
    // Version and log target come first, so even a refused attach returns the version and reports
    // its errors to the window it named.
    copyVersion(version);
    setLogTarget(logWindow, logMessage, logLevel);
    Library* library = Library::instance();
    if (library == nullptr) {
        sendAll({"Error in ALogDLLAttach", NoLibraryText});
        return false;
    }
    std::shared_ptr<TALogThrd> worker;
    try {
        // The settings are given by position, in a different order from the export's parameters.
        worker = std::make_shared<TALogThrd>(
            AttachSettings{text(userName), text(password), text(dnsName), text(databaseName), text(serverName)},
            makeDatabase());
        worker->setRecordTypeFlags(text(recordTypeFlags));
    } catch (const std::exception& error) {
        sendAll({"ALogThread contructor failed!", error.what()});
        return false;
    }
    std::vector<std::string> texts;
    {
        std::lock_guard guard(library->lock);
        const ptrdiff_t at = library->position(key);
        // Only a worker that is still serving refuses a second attach. Otherwise the key keeps its
        // position and gets the new worker there.
        if (at >= 0 && library->ThreadList[static_cast<size_t>(at)]->serving()) {
            texts = {"Error in ALogDLLAttach", AlreadyAttachedText};
        } else {
            try {
                // Both lists must grow together, because entry i of one belongs to entry i of the
                // other.
                if (at < 0) {
                    library->ThreadList.push_back(worker);
                    library->KeyList.push_back(key);
                } else {
                    // A detached or ended key is attached anew in its own entry.
                    library->ThreadList[static_cast<size_t>(at)] = worker;
                }
                worker->start();
            } catch (const std::exception& error) {
                // Undoes a half-made entry: if adding the key throws with three keys listed,
                // ThreadList holds four workers and drops the last. If start() throws, the sizes
                // are equal and the entry stays.
                if (at < 0 && library->ThreadList.size() > library->KeyList.size())
                    library->ThreadList.pop_back();
                texts = {"Error in ALogDLLAttach", error.what()};
            }
        }
    }
    sendAll(texts);
    return texts.empty();
}

// Returns a shared pointer copied under the lock, so the worker stays alive for the caller even if
// an attach replaces its entry meanwhile. On failure it returns null and fills texts, which the
// caller sends once the lock is gone.
std::shared_ptr<TALogThrd> lookUp(uintptr_t key, std::vector<std::string>& texts, const char* failedText)
{
    Library* library = Library::instance();
    if (library == nullptr) {
        texts = {failedText, NoLibraryText};
        return nullptr;
    }
    std::lock_guard guard(library->lock);
    std::shared_ptr<TALogThrd> worker = library->find(key);
    if (!worker)
        texts = {failedText, NotAttachedText};
    return worker;
}

// Runs an export's body; whatever escapes it is reported as the export's failure and gives false. Nothing here
// allocates, so nothing can leave the export.
template <typename Body> bool guardedExport(std::string_view failedText, Body body) noexcept
{
    try {
        return body();
    } catch (const std::exception& error) {
        // The export's own failure text goes first, then the reason.
        logError(failedText);
        logError(error.what());
    } catch (...) {
        logError(failedText);
    }
    // Reached only after one of the handlers above has run.
    return false;
}

} // namespace

} // namespace actlog2

using namespace actlog2;

extern "C" bool ALogDLLAttach(ALogWindowHandle logWindow, uintptr_t key, uint32_t logMessage, const char* databaseName,
                              const char* dnsName, const char* userName, const char* password, const char* serverName,
                              const char* recordTypeFlags, char* version, int32_t logLevel)
{
    return guardedExport("Error in ALogDLLAttach", [&] {
        return attach(logWindow, key, logMessage, databaseName, dnsName, userName, password, serverName,
                      recordTypeFlags, version, logLevel);
    });
}

// Detaching a key that was never attached counts as success and sends no text, unlike the calls
// that go through lookUp.
extern "C" bool ALogDLLDetach(uintptr_t key)
{
    return guardedExport("ALogDLLDetach failed", [&] {
        Library* library = Library::instance();
        if (library == nullptr) {
            sendAll({"ALogDLLDetach failed", NoLibraryText});
            return false;
        }
        std::shared_ptr<TALogThrd> worker;
        {
            // The lock covers the lookup alone, so other exports are not held up during the pause
            // below.
            std::lock_guard guard(library->lock);
            worker = library->find(key);
        }
        if (!worker)
            return true;
        // The entry stays in the lists; a later attach of the same key can take it over.
        worker->terminate();
        std::this_thread::sleep_for(DetachPause);
        return true;
    });
}

extern "C" bool ALogDLLQueueMessage(uintptr_t key, const void* message, int32_t length)
{
    return guardedExport("ALogDLLQueueMessage failed", [&] {
        // An empty message may have a null pointer. The sign is checked before the cast to size_t
        // below, which would turn -1 into a huge length.
        if (length < 0 || (message == nullptr && length > 0)) {
            sendAll({"ALogDLLQueueMessage failed",
                     length < 0 ? "The message length is negative." : "The message is missing."});
            return false;
        }
        std::vector<std::string> texts;
        const std::shared_ptr<TALogThrd> worker = lookUp(key, texts, "ALogDLLQueueMessage failed");
        if (!worker) {
            sendAll(texts);
            return false;
        }
        const auto added = [&] { return worker->AddMessage(message, static_cast<size_t>(length)); };
        TALogThrd::AddResult result = TALogThrd::AddResult::NoMemory;
        // The inner guard reports an exception from AddMessage under its own text; the outer guard
        // would name the whole export instead.
        if (!guardedExport("AddMessage function failed", [&] {
                result = added();
                return true;
            }))
            return false;
        switch (result) {
        // A dropped message is a success for the caller, just like a queued one.
        case TALogThrd::AddResult::Queued:
        case TALogThrd::AddResult::Dropped:
            return true;
        case TALogThrd::AddResult::Ended:
            sendAll({"ALogDLLQueueMessage failed", EndedText});
            return false;
        // Gives false without sending a text from here.
        case TALogThrd::AddResult::NoMemory:
            break;
        }
        return false;
    });
}

// Replaces the record type flags of an attached worker; null flags are passed on as an empty
// string.
extern "C" bool ALogSetRecordTypes(uintptr_t key, const char* recordTypeFlags)
{
    return guardedExport("ALogDLLSetRecordTypes failed", [&] {
        std::vector<std::string> texts;
        const std::shared_ptr<TALogThrd> worker = lookUp(key, texts, "ALogDLLSetRecordTypes failed");
        if (!worker) {
            sendAll(texts);
            return false;
        }
        // Refuses a worker that ended without being told to terminate. A worker that was told to
        // terminate still takes the flags, and the call gives true.
        if (!worker->terminated() && worker->state() == TALogThrd::State::Ended) {
            sendAll({"ALogDLLSetRecordTypes failed", EndedText});
            return false;
        }
        worker->setRecordTypeFlags(text(recordTypeFlags));
        return true;
    });
}
