#include "server/core/QnApi.h"

#include <cstring>

namespace hgserver {

namespace {

constexpr int32_t NoControlBlock = 2946;

class UnavailableQnApi final : public QnApi
{
public:
    int32_t LQNCON(QnHandle*, int32_t, const char*, const char*, const char*) override { return LQNRC_CONFIG_ERROR; }
    int32_t LQNDIS(QnHandle*) override { return NoControlBlock; }
    int32_t LQNSCI(QnHandle*, const char*, char* buffer, int32_t size, QnSciReply*) override
    {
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
    std::memcpy(&block, Storage, sizeof block);
    return block != nullptr;
}

std::unique_ptr<QnApi> makeUnavailableQnApi()
{
    return std::make_unique<UnavailableQnApi>();
}

} // namespace hgserver
