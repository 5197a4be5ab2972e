// The masked editor's mask reader and filter on arbitrary masks and typed texts: the input is split at its first
// 0x00 byte into a mask and a typed text (each byte one character). Whatever comes in, the filtered text is no
// longer than the mask, every character stands at a position that takes it, filtering again changes nothing,
// and the value never grows.
#include "admin/frame/EditMask.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u32string mask;
    std::u32string typed;
    size_t i = 0;
    for (; i < size && data[i] != 0; ++i)
        mask.push_back(data[i]);
    for (++i; i < size; ++i)
        typed.push_back(data[i]);

    const arkadmin::EditMask editMask(mask);
    const std::u32string text = editMask.filter(typed);
    if (!editMask.empty()) {
        if (text.size() > editMask.positions().size())
            std::abort();
        for (size_t at = 0; at < text.size(); ++at) {
            if (!arkadmin::takes(editMask.positions()[at], text[at]))
                std::abort();
        }
    }
    if (editMask.filter(text) != text)
        std::abort();
    if (editMask.value(text).size() > text.size())
        std::abort();
    (void)editMask.complete(text);
    return 0;
}
