// The version text that every attach hands back: "Built on " the build date, " - " the build time and
// " Version 2.0", 43 characters.
#pragma once

#include <string_view>

namespace actlog2 {

std::string_view versionText();

} // namespace actlog2
