// The system beep of the form library: a short sound that tells the user an input went nowhere (stepping past
// the last record, a key a control does not take). Tests cannot hear it, so every beep is also counted.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <cstdint>

namespace ui {

//! Sounds the beep and counts it.
HG_UI_EXPORT void beep();
//! The beeps sounded in this process so far.
HG_UI_EXPORT uint64_t beepCount();

} // namespace ui
