// Feeds arbitrary lines to the file-listing parser and stores what it makes of them: every entry must fit its
// record fields, and the store must hand back as many entries as it stored.
#include "qn/FileListing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LQNFISTATE state{};
    qn::EntryStore store(state);
    store.start(data != nullptr && size > 0 ? int32_t(data[0]) * 1024 : 0, nullptr);
    bool firstExtent = false;
    int32_t parsed = 0;
    qn::ListingParser parser(
        [&](const qn::ListingEntry& entry) {
            if (entry.name.size() > 56 || entry.group.size() > 8 || entry.volumeSet.size() > 8 ||
                entry.fileSet.size() > 8 || entry.location.size() > 24)
                std::abort();
            ++parsed;
            store.store(entry, nullptr);
        },
        nullptr, firstExtent);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        parser.parseLine(text.substr(0, std::min<size_t>(end, 153)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    parser.finish();
    store.startHandingOut();
    int32_t handed = 0;
    char record[LQNFI_TEXT_SIZE];
    char sets[LQNFI_SETS_SIZE];
    int32_t attributes[LQNFI_MAX_ATTRIBUTES];
    while (auto entry = store.next(nullptr)) {
        qn::writeEntryRecords(*entry, record, sets, attributes, LQNFI_MAX_ATTRIBUTES);
        ++handed;
    }
    if (store.kilobytesNeeded() == 0 && handed != parsed)
        std::abort();
    store.release(nullptr, nullptr);
    return 0;
}
