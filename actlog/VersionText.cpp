#include "actlog/VersionText.h"

namespace actlog2 {

namespace {

// __DATE__ is "Mmm dd yyyy" with the day padded by a blank, __TIME__ "hh:mm:ss".
constexpr char s_version[] = "Built on " __DATE__ " - " __TIME__ " Version 2.0";
static_assert(sizeof s_version == 44, "the callers' buffers hold 44 bytes");

} // namespace

std::string_view versionText()
{
    return std::string_view(s_version, sizeof s_version - 1);
}

} // namespace actlog2
