// TfrmSystems: the "Data Source Manager", a plain editor of the data sources under HG\Systems: pick one, change
// its storage manager, server and port, create one under a new name, delete one. It writes QNName and
// ServerAddress only; the other values of a data source stay as they are.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Registry;
}

namespace hgframe {

class TfrmSystems : public ui::TForm
{
public:
    TfrmSystems(QWidget* owner, platform::Registry& registry);

    QComboBox* cbSystems = nullptr;
    QLineEdit* edQNName = nullptr; //!< at most 6 characters
    QLineEdit* edServer = nullptr;
    QLineEdit* edPort = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnApply = nullptr;

    void cbSystemsChange();
    void btnNewClick();
    void btnDeleteClick();
    void btnOKClick();
    void btnApplyClick();

    bool newMode() const { return m_newMode; }

private:
    void readList();
    void showEntry(const std::string& name);
    void clearFields();
    //! Saves the fields; false when the name was refused.
    bool save();

    platform::Registry& m_registry;
    bool m_newMode = false;
};

} // namespace hgframe
