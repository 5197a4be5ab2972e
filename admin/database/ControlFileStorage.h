// TControlFileStorage: the "Storage" page of the loader-control-file wizards (Load Index, Merge Segments): the
// subspace the loader uses (rotated, or one of the table's tablespace chosen from the list) and the control file's
// name, with "..." for the save chooser in the script folder.
//
// Threading: GUI thread only.
#pragma once

#include <QWidget>

#include <filesystem>
#include <string>
#include <string_view>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkadmin {

class TfrmMain;

class TControlFileStorage : public QWidget
{
public:
    explicit TControlFileStorage(QWidget* parent = nullptr);

    QRadioButton* radRotate;
    QRadioButton* radSubspace;
    QComboBox* cbxSubspaces;
    QLineEdit* edtFileName;
    QPushButton* btnBrowse;

    //! The script folder of the preferences (the installation's own when none is set).
    static std::filesystem::path scriptFolder(const TfrmMain* main);
    //! The file name proposed: the script folder and the name.
    void proposeFile(const TfrmMain* main, std::string_view name);
    //! A subspace row of the tablespace query appended to the list.
    void addSubspace(std::string_view number, std::string_view objectType);
    //! The SUBSPACE operand chosen; empty for rotation.
    std::string subspace() const;
    //! The file name typed or chosen.
    std::string fileName() const;

    void radSubspaceClick();
    void btnBrowseClick();

private:
    std::filesystem::path m_folder;
};

} // namespace arkadmin
