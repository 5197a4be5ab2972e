// The From and To entries of the activity-log windows: leaving one reads its text as a date and time within the
// limits, or resets it, shows why and puts the focus back.
//
// Threading: GUI thread only.
#pragma once

#include <QDateTime>

class QLineEdit;

namespace arkeo {

//! Reads the entry's text into `value` when it lies within [lower, upper]; otherwise the entry is reset to
//! `value` and the box names the field `which` ("From" or "To") and the limit it passed.
void timeEntryExit(QLineEdit* entry, QDateTime& value, const char* which, const QDateTime& lower,
                   const QDateTime& upper);

} // namespace arkeo
