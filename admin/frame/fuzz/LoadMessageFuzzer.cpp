// The load window's reading of operator messages on arbitrary texts: whatever comes in, a reply id is four
// digits, a message index names the id that was found, and a volume id is something a label can carry (no
// quotes, no control characters, at most 40 characters), so nothing unchecked goes into a reply or a label job.
#include "admin/frame/LoadVolRules.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    namespace lv = arkadmin::loadvol;
    const lv::LoadMessage message = lv::readLoadMessage(text);
    if (message.replyId) {
        if (message.replyId->size() != 4 || !message.givesReplyId)
            std::abort();
        for (const char c : *message.replyId) {
            if (c < '0' || c > '9')
                std::abort();
        }
    }
    if (message.index && (*message.index < 0 || *message.index >= int(lv::kMessageIds.size()) ||
                          lv::kMessageIds[size_t(*message.index)] != message.id))
        std::abort();
    if (const std::optional<std::string> id = lv::volumeIdOf(text)) {
        if (id->empty() || id->size() > arkadmin::kPrnLabelMaxText)
            std::abort();
        for (const char c : *id) {
            if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                std::abort();
        }
    }
    if (message.replyId && lv::replyCommand(*message.replyId, 'E').find('~') != std::string::npos)
        std::abort();
    return 0;
}
