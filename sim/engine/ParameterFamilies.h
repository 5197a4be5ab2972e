// The help topics of the system parameters that come in families (one parameter for each library, device, media
// or network): the topic names one family, and its help lists the site's parameters of that family.
#pragma once

#include "sim/engine/SiteModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! The family topic's help lines after the "SYSTEM_PARAM" heading (the topic, then its text); std::nullopt when
//! the topic (in any case) names no family.
std::optional<std::vector<std::string>> parameterFamilyHelp(const SiteModel& model, std::string_view topic);

} // namespace qnsim
