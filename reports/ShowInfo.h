// The information box every window of the report plug-in shows its notes in.
#pragma once

#include <QString>

namespace arkeo {

//! An information box with an OK button.
void ShowInfo(const QString& text);

} // namespace arkeo
