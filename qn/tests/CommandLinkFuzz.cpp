// Feeds arbitrary blocks to the command-link decoder: it must never read outside the block, and what it accepts
// must hold its fields inside their widths. Each input is decoded as it stands and once more behind a message
// number chosen by its first byte, so that the fields of every inbound message are reached quickly.
#include "qn/CommandLinkCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::array<const char*, 16> Numbers = {"2010", "2011", "2012", "2013", "2016", "2017", "2018", "2020",
                                                 "2021", "2023", "2033", "2034", "2035", "2037", "2040", "2030"};

void decodeAndCheck(std::span<const std::byte> bytes)
{
    qn::CLMSG message{};
    int32_t level = qn::InitialSessionLevel;
    const int32_t status = qn::decodeCommandLinkMessage(message, bytes, level);
    if (status == 0) {
        if (message.textLength < 0 || size_t(message.textLength) >= sizeof message.text ||
            std::strlen(message.text) != size_t(message.textLength))
            std::abort();
    } else if (status != qn::MessageFormatError || message.fieldCount == 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    decodeAndCheck(std::as_bytes(std::span(data, size)));
    if (size == 0)
        return 0;
    std::string block = Numbers[data[0] % Numbers.size()];
    block += '\0';
    block.append(reinterpret_cast<const char*>(data + 1), size - 1);
    decodeAndCheck(std::as_bytes(std::span(block.data(), block.size())));
    return 0;
}
