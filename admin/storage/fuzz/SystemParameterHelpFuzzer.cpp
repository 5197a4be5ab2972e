// Arbitrary text through the System Configuration dialog's reading of the storage manager's help: the text before
// the first line break as a parameter name (its help topic), the rest as the general description (before and
// from release 5.0) and as a parameter's help. Nothing may crash or read outside the text; what the dialog shows
// holds no backslash, the texts grow by no more than the bullets' bytes, and a help that says "Sorry, no doc"
// shows the fixed line.
#include "admin/storage/SystemParameterHelp.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace arkadmin::storage;

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// " o " (3 bytes) becomes a line break, "•" (3 bytes) and a blank; one more line break goes before the first.
bool boundedBy(const std::string& shown, size_t read)
{
    return shown.size() <= 2 * read + 2;
}

bool noBackslash(const std::string& shown)
{
    return shown.find('\\') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string_view name = input.substr(0, cut);
    const std::string_view text = cut == std::string_view::npos ? std::string_view{} : input.substr(cut + 1);

    const std::string topic = parameterHelpTopic(name);
    check(topic.size() <= name.size() || topic.size() <= 17); // a family topic is at most 17 characters

    const std::string cleaned = cleanHelpText(text);
    check(noBackslash(cleaned) && boundedBy(cleaned, text.size()));
    for (const bool release50 : {false, true}) {
        const std::string description = generalDescription(text, release50);
        check(noBackslash(description) && boundedBy(description, text.size()));
    }

    // The dialog passes the row's name, which never holds a backslash, for the fixed line.
    const std::string plainName = name.find('\\') == std::string_view::npos ? std::string(name) : "ATF";
    const std::string help = parameterHelp(plainName, text);
    if (text.find("Sorry, no doc") != std::string_view::npos)
        check(help == plainName + ":\nNo description is available; please see the documentation");
    else
        check(noBackslash(help) && boundedBy(help, text.size() + 3)); // the heading's ":" and two line breaks
    return 0;
}
