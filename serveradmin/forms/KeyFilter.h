// The key filters of the plug-in's boxes: a typed character outside the box's set, or one more character than
// its typing limit, is dropped. Navigation and editing keys pass; pasted and loaded text is not filtered (the
// checks at OK and Apply look at it).
//
// Threading: GUI thread only.
#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;

namespace hgadmin {

//! Installs the filter on the box: `allowed` empty lets every printable character through; `typingLimit` 0 sets
//! no limit.
void filterKeys(QLineEdit* box, const QString& allowed, int typingLimit = 0);
//! A drop-down that takes no typed characters and, of the keys, only the up and down arrows (Tab still moves on).
void arrowKeysOnly(QComboBox* box);

} // namespace hgadmin
