// TfrmSchedule, caption "Schedule": the plug-in's window onto the storage manager's scheduler. This version holds
// what a dialog's Schedule button hands over: the command list with the verb selected (a verb that the list lacks
// is added for that showing) and the rest of the line in the parameters. Listing, adding, changing and removing
// events come with the scheduler's own dialog.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

#include <array>
#include <string_view>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmSchedule : public TPCForm
{
public:
    //! The command list's fixed verbs, in their order.
    static constexpr std::array<std::string_view, 31> kCommands = {
        "ARCHIVE",
        "BACKUP",
        "CATALOG VSET",
        "CHECKPOINT",
        "CREATE BACKUP",
        "DOWN DEVICE",
        "ERASE VOLUME",
        "ERASE VSET",
        "EXPORT",
        "EXTRACT DIRECTORY",
        "IMPORT",
        "MESSAGE",
        "MIGRATE",
        "MOVE VOLUME",
        "MOVE VSET",
        "NEWLOG",
        "PURGE",
        "RECOVER VOLUME",
        "RELOCATE",
        "REMOVE FILE",
        "REPLICATE",
        "RESTORE DIRECTORY",
        "RETIRE VOLUME",
        "RUN",
        "SET FILE",
        "SET SYSTEM",
        "SET VOLUME",
        "SHUTDOWN",
        "UNCATALOG VOLUME",
        "UNCATALOG VSET",
        "UP DEVICE",
    };

    explicit TfrmSchedule(QWidget* owner);

    QComboBox* cbxCmd;
    QLineEdit* edtParams;
    QPushButton* btnCancel;

    uint8_t ReqKind = 0;
    //! Opened from the main form's menu (true) or by a dialog's Schedule button (false).
    bool FromMenu = false;

    //! Selects the verb in cbxCmd, adding it first when the list lacks it.
    void selectCommand(std::string_view verb);
    //! The verbs of the storage manager's later releases join the list.
    void FormShow() override;

private:
    void appendCommand(const QString& verb);
};

} // namespace arkadmin
