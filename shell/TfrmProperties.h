// TfrmProperties: the "Properties" dialog of one entry of the selection bar: the path of the module, program or
// document with its file date, the working directory and parameters, and for a module that needs a data source
// the shortcut's name (a new name renames the shortcut by moving its key tree) and its data source; and whether
// the entry is the auto-start entry. The rules of saving are in ShortcutProperties.h.
//
// Threading: GUI thread only.
#pragma once

#include "shell/ShortcutProperties.h"

#include "ui/Form.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Registry;
}

namespace hgframe {

class TfrmProperties : public ui::TForm
{
public:
    TfrmProperties(QWidget* owner, platform::Registry& registry);

    //! Shows the entry: a module of the modules sheet or another entry, its module name and shortcut name.
    void Init(bool isModule, const std::string& module, const std::string& shortcut);

    QLabel* lblConsole = nullptr;
    QLineEdit* edPath = nullptr;
    QPushButton* btnPathBrowse = nullptr;
    QLabel* lblModDate = nullptr;
    QLineEdit* edWorkingDir = nullptr;
    QLabel* lblParams = nullptr;
    QLineEdit* edSubParams = nullptr;
    QPushButton* btnParamBrowse = nullptr;
    QWidget* hgPanel = nullptr;
    QLabel* lblShortcut = nullptr;
    QLineEdit* edShortcutName = nullptr;
    QLabel* lblSource = nullptr;
    QComboBox* cbSystem = nullptr;
    QCheckBox* ckDefault = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnPathBrowseClick();
    void btnParamBrowseClick();
    void btnSaveClick();

    //! The file date line: "File Not Found", or the file's last change in the user's long date and time format.
    static QString fileDateText(const QString& path);

private:
    void changed();
    void showFileDate();
    //! Renames the shortcut to the name in edShortcutName; false (after saying why) when it did not happen.
    bool renameShortcut();

    platform::Registry& m_registry;
    std::string m_module;
    std::string m_entryName; //!< the entry's shortcut name, after a rename the new one
    std::string m_openedName;
    ShortcutPropertiesView m_view;
};

} // namespace hgframe
