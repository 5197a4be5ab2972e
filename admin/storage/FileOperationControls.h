// What the file-operation dialogs (Purge, Archive, Backup, Relocate, Create Primary, Extract, Restore) share: the
// file-name field with its "(case sensitive)" prompt, the check that a name was typed, the browser that lends
// them its group and VSET lists, and those lists put into a drop-down box.
//
// Threading: GUI thread only.
#pragma once

#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace arkadmin {

class TfrmBase;
class TfrmMain;

//! The prompt a file-name field starts with; it counts as no name.
inline constexpr const char* kCaseSensitive = "(case sensitive)";

//! A file-name field of 56 characters holding the prompt.
QLineEdit* fileNameField(const char* objectName);
//! Whether the field holds no name: empty or the prompt, after trimming.
bool noFileName(const QLineEdit& field);

//! The browser of the session, where one runs.
TfrmBase* browserOf(const TfrmMain* main);

//! The box refilled: "*" first when asked, then the names; the entry `select` selected when it is one of them,
//! else the first.
void fillBox(QComboBox& box, const std::vector<std::string>& names, bool starFirst, const std::string& select = {});
//! The session default (group, VSET or FSET), or empty for "none".
std::string sessionDefault(const std::string& value);

} // namespace arkadmin
