// What the file-operation dialogs (Purge, Archive, Backup, Relocate, Create Primary, Extract, Restore) share: the
// file-name field with its "(case sensitive)" prompt, the check that a name was typed, the browser that lends
// them its group and VSET lists, and those lists put into a drop-down box.
//
// Threading: GUI thread only.
#pragma once

#include <QString>

#include <string>
#include <string_view>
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
//! Whether the version is "*" or a whole number from `lowest` to 0.
bool versionInRange(const std::string& version, int lowest);

//! The VSETs of the directory ("PRIMARY", "ARCHIVE", "BACKUP") in a SHOW VSET reply, sorted: a document, or the
//! older build's plain listing (`plain`). A reply that is no document gives the reader's error box.
std::vector<std::string> vsetsOfDirectory(const std::string& reply, std::string_view directory, bool plain);
//! The FSET names of the older build's plain SHOW FSET listing.
std::vector<std::string> plainFSETNames(std::string_view listing);

//! The session default (group, VSET or FSET), or empty for "none".
std::string sessionDefault(const std::string& value);

} // namespace arkadmin
