// Registers the disc's online guide as a shortcut of the shell: the entry "Online Guide" of the shell's module
// registry on the online documents sheet, started with the document reader and the guide as its one parameter.
#pragma once

#include "tools/docsetup/DiscServices.h"

#include <QString>

namespace docsetup {

inline constexpr const char* GuideEntryName = "Online Guide";
inline constexpr const char* GuideRelativePath = "Docs/OnlineGuide.PDF";

struct GuideOutcome
{
    bool created = false;
    QString text; //!< the box that reports it
};

//! Writes the entry (ExePath, Params, WorkingDir, Sheet 1) in one transaction, replacing an earlier one.
GuideOutcome registerOnlineGuide(const DiscServices& services);

} // namespace docsetup
