// The older build's plain statistics readers on random text: the monitor items and the user records. Every value
// read is a part of the text, and nothing reads outside it.
#include "admin/frame/PlainStatistics.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void mustBePartOf(std::string_view text, const std::string& value)
{
    if (value.size() > text.size() || text.find(value) == std::string_view::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's length, so that a read past its end is one past the allocation.
    const std::string copy(reinterpret_cast<const char*>(data), size);
    const std::string_view text(copy);
    const arkadmin::PlainMonitorText monitor(text);
    for (const char* name : {"USECPU", "USEAVAIL", "LFREE", "VOLSTOTAL"})
        mustBePartOf(text, monitor.text(name));
    (void)monitor.holdsElement("HGSUSE");
    for (const arkadmin::PlainUserRecord& user : arkadmin::readPlainUsers(text))
        for (const std::string* value :
             {&user.aid, &user.uid, &user.group, &user.vset, &user.fset, &user.console, &user.command, &user.privilege})
            mustBePartOf(text, *value);
    return 0;
}
