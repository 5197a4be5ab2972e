// An arbitrary help text, as the help viewer and the script editor read it: the topic lists of both, the lines of a
// topic text, the editor's sub-topic entries and its format line, with the invariants the editor relies on.
#include "admin/frame/HelpTexts.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& topic : arkadmin::helpTopicWords(text))
        if (topic.empty() || topic.find(' ') != std::string::npos || topic.find('\\') != std::string::npos)
            std::abort();
    size_t shown = 0;
    for (const std::string& line : arkadmin::helpTextLines(text))
        shown += line.size() + 1;
    if (shown != size + 1) // every character but the backslashes, and one line more than there are backslashes
        std::abort();
    if (const auto topics = arkadmin::scriptTopics(text))
        for (const std::string& topic : *topics)
            if (topic.empty() || topic.front() < 'A' || topic.front() > 'Z' || topic == "SIGNON")
                std::abort();
    for (const std::string& entry : arkadmin::subTopicEntries(text))
        if (entry.find(' ') == std::string::npos)
            std::abort();
    if (const auto line = arkadmin::formatEntry(text))
        if (line->starts_with('!') || line->find('\\') != std::string::npos)
            std::abort();
    for (const char c : arkadmin::releaseFileText(text))
        if (c == '/' || c == '\\' || c == '\0')
            std::abort();
    return 0;
}
