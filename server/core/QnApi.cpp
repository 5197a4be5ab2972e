/*
 * Gives callers defined answers where no client library, or no file access, exists. The base class
 * supplies bodies for the file calls, so an implementation must override only the pure virtual
 * session calls; UnavailableQnApi does just that and inherits the rest. None of these bodies
 * writes to a handle, so a zeroed QnHandle stays closed whatever is called.
 */
#include "server/core/QnApi.h"

#include <cstring>

namespace hgserver {

namespace {

constexpr int32_t NoControlBlock = LQNRC_NO_CONTROL_BLOCK;

class UnavailableQnApi final : public QnApi
{
public:
    int32_t LQNCON(QnHandle*, int32_t, const char*, const char*, const char*) override { return LQNRC_CONFIG_ERROR; }
    int32_t LQNDIS(QnHandle*) override { return NoControlBlock; }
    int32_t LQNSCI(QnHandle*, const char*, char* buffer, int32_t size, QnSciReply*) override
    {
        // size leaves out the NUL here, so a size of 0 still has one byte for it. The reply
        // descriptor is not written: a caller must go by the returned status, not by SCI_END.
        if (buffer != nullptr && size >= 0)
            buffer[0] = '\0';
        return NoControlBlock;
    }
    int32_t LQNAB(QnHandle*) override { return NoControlBlock; }
    int32_t LQNMSG(QnHandle*, char* buffer, int32_t size, int32_t* length) override
    {
        if (buffer != nullptr && size > 0)
            buffer[0] = '\0';
        if (length != nullptr)
            *length = 0;
        return NoControlBlock;
    }
};

} // namespace

bool isQNUnavailable(int32_t status)
{
    return status == LQNRC_QN_NOT_ACTIVE || status == LQNRC_NOT_COMPLETED || status == LQNRC_SESSION_ENDED;
}

bool QnHandle::open() const
{
    void* block = nullptr;
    // Storage is raw bytes, so its first word is copied out; reading it through a cast pointer
    // would break the aliasing rules.
    std::memcpy(&block, Storage, sizeof block);
    return block != nullptr;
}

int32_t QnApi::LQNOS(QnHandle*, int32_t, QnHandle*, const char*, const char*, int32_t, const char*, const char*,
                     const char*, const char*, int32_t*, const int32_t*)
{
    return NoControlBlock;
}

int32_t QnApi::LQNOV(QnHandle*, int32_t, QnHandle*, const char*, const char*, const char*, int32_t, const char*,
                     const char*, const char*, int32_t, int32_t*)
{
    return NoControlBlock;
}

int32_t QnApi::LQNCO(QnHandle*, int32_t, QnHandle*, const char*, const char*, const char*, const char*, const char*,
                     const char*, const int32_t*)
{
    return NoControlBlock;
}

int32_t QnApi::LQNR(QnHandle*, void*, int32_t, int32_t* length)
{
    // With the length at 0, a caller does not take old buffer bytes for a record.
    if (length != nullptr)
        *length = 0;
    return NoControlBlock;
}

int32_t QnApi::LQNRS(QnHandle*, void*, int32_t, int32_t* length, int32_t*)
{
    if (length != nullptr)
        *length = 0;
    return NoControlBlock;
}

int32_t QnApi::LQNW(QnHandle*, const void*, int32_t, int32_t*)
{
    return NoControlBlock;
}

int32_t QnApi::LQNCLO(QnHandle*, int32_t)
{
    return NoControlBlock;
}

std::unique_ptr<QnApi> makeUnavailableQnApi()
{
    return std::make_unique<UnavailableQnApi>();
}

} // namespace hgserver
