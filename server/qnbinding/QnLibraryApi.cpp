/*
 * Passes each call of the server's QnApi interface to the library function of the same name and
 * hands its result back unchanged. Handles and replies are not copied or converted: the server's
 * objects are the memory the library works on, seen through a cast. The compile-time checks at the
 * top guard the sizes, alignment and constants this depends on, so a mismatch with the library's
 * header stops the build. The class is hidden here and reached through makeQnLibraryApi.
 */
#include "server/qnbinding/QnLibraryApi.h"

#include "qn/Lqn.h"

#include <cstddef>

namespace hgserver {

namespace {

// The server's handle is the library's handle, kept in the handle's storage at a fixed address.
static_assert(sizeof(LQNHANDLE) <= sizeof(QnHandle::Storage));
// Enough room is not sufficient: a library handle placed in less strictly aligned storage could be
// misaligned.
static_assert(alignof(LQNHANDLE) <= alignof(QnHandle));
static_assert(offsetof(LQNHANDLE, Block) == 0);
// The library fills the caller's reply through a cast pointer, so both structures must match.
// Equal size does not prove equal member order, which a change to either one has to keep as well.
static_assert(sizeof(LQNSCIREPLY) == sizeof(QnSciReply));
// Reply codes and the line length pass through without translation, so both sides must use the
// same values.
static_assert(LQNSCI_LINE_LENGTH == SCI_LINE_LENGTH && LQNSCI_STATUS == SCI_STATUS && LQNSCI_END == SCI_END &&
              LQNSCI_PROMPT == SCI_PROMPT && LQNSCI_SUPPRESS == SCI_SUPPRESS);

LQNHANDLE* libraryHandle(QnHandle* handle)
{
    // Null is passed on as null, without touching Storage. Otherwise the result points into the
    // caller's object, so the library sees the same address on every call for as long as that
    // object stays where it is.
    return handle == nullptr ? nullptr : reinterpret_cast<LQNHANDLE*>(handle->Storage);
}

LQNSCIREPLY* libraryReply(QnSciReply* reply)
{
    // Needs no test for null, since no member is accessed and the cast keeps a null pointer null.
    return reinterpret_cast<LQNSCIREPLY*>(reply);
}

class QnLibraryApi final : public QnApi
{
public:
    int32_t LQNCON(QnHandle* handle, int32_t keep, const char* account, const char* password,
                   const char* qnName) override
    {
        // The leading :: selects the library's function; without it the name would mean this
        // member function. The same holds for the calls below.
        return ::LQNCON(libraryHandle(handle), keep, account, password, qnName);
    }
    int32_t LQNDIS(QnHandle* handle) override { return ::LQNDIS(libraryHandle(handle)); }
    int32_t LQNSCI(QnHandle* handle, const char* text, char* buffer, int32_t size, QnSciReply* reply) override
    {
        return ::LQNSCI(libraryHandle(handle), text, buffer, size, libraryReply(reply));
    }
    int32_t LQNAB(QnHandle* handle) override { return ::LQNAB(libraryHandle(handle)); }
    int32_t LQNMSG(QnHandle* handle, char* buffer, int32_t size, int32_t* length) override
    {
        return ::LQNMSG(libraryHandle(handle), buffer, size, length);
    }
    int32_t LQNOS(QnHandle* session, int32_t keep, QnHandle* file, const char* mode, const char* fileName,
                  int32_t fileVersion, const char* filePasswords, const char* group, const char* groupPasswords,
                  const char* sets, int32_t* optionsA, const int32_t* optionsB) override
    {
        // Session and file are separate handles, and each is converted on its own. optionsA is
        // passed as writable memory, optionsB as read-only.
        return ::LQNOS(libraryHandle(session), keep, libraryHandle(file), mode, fileName, fileVersion, filePasswords,
                       group, groupPasswords, sets, optionsA, optionsB);
    }
    int32_t LQNOV(QnHandle* session, int32_t keep, QnHandle* file, const char* mode, const char* method,
                  const char* fileName, int32_t revision, const char* filePasswords, const char* group,
                  const char* groupPasswords, int32_t recordNumber, int32_t* options) override
    {
        return ::LQNOV(libraryHandle(session), keep, libraryHandle(file), mode, method, fileName, revision,
                       filePasswords, group, groupPasswords, recordNumber, options);
    }
    int32_t LQNCO(QnHandle* session, int32_t keep, QnHandle* file, const char* fileName, const char* fileWritePassword,
                  const char* group, const char* groupWritePassword, const char* modelFileName, const char* sets,
                  const int32_t* options) override
    {
        return ::LQNCO(libraryHandle(session), keep, libraryHandle(file), fileName, fileWritePassword, group,
                       groupWritePassword, modelFileName, sets, options);
    }
    int32_t LQNR(QnHandle* file, void* buffer, int32_t size, int32_t* length) override
    {
        return ::LQNR(libraryHandle(file), buffer, size, length);
    }
    int32_t LQNRS(QnHandle* file, void* buffer, int32_t size, int32_t* length, int32_t* recordNumber) override
    {
        return ::LQNRS(libraryHandle(file), buffer, size, length, recordNumber);
    }
    int32_t LQNW(QnHandle* file, const void* buffer, int32_t length, int32_t* recordNumber) override
    {
        return ::LQNW(libraryHandle(file), buffer, length, recordNumber);
    }
    int32_t LQNCLO(QnHandle* file, int32_t abort) override { return ::LQNCLO(libraryHandle(file), abort); }
};

} // namespace

std::unique_ptr<QnApi> makeQnLibraryApi()
{
    // The object holds no data of its own, so the ones made by separate calls behave alike.
    return std::make_unique<QnLibraryApi>();
}

} // namespace hgserver
