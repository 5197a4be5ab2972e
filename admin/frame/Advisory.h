// The advisory check of a command reply: whether the storage manager put one of its messages ("%" and a message id
// whose severity letter stands between hyphens) into the reply, and which box shows it. GenFuncs::ShowAdvisory
// (MessageBoxes.h) shows the box.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arkadmin::GenFuncs {

enum class AdvisoryKind
{
    Warning,     //!< a "-W-" message: warning box
    Information, //!< an "-I-" message (and no "-W-"): information box
    Error,       //!< any other severity: error box
};

//! The box a reply's advisory needs; std::nullopt when the reply carries none.
std::optional<AdvisoryKind> classifyAdvisory(std::string_view reply);
//! The box text: an introduction, an empty line and the reply.
std::string advisoryText(std::string_view reply);

} // namespace arkadmin::GenFuncs
