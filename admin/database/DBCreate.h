// TfrmDBCreate, caption "Create Database": creates a relational database on the storage manager by running its host
// script through the command language, RUN HELMGATE "./syscreate [-j ]<name>" (journaling from relational release
// 3.3, not in the older build). The name must be 1 to 32 letters, digits or underscores when Create is pressed (the
// older build has no length limit but the same characters), so that no typed or pasted text changes the command.
// Each reply piece of the run is one output line: "APICMDEND" or a success marker sets Hint "Modified" and closes
// the dialog; "dbcr_error" and "XTCBCMD" give their boxes, any other line a box with the line itself, the dialog
// staying open.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmDBCreate : public TDatabaseDialog
{
public:
    static constexpr uint8_t kScriptRun = 1;

    explicit TfrmDBCreate(QWidget* owner);

    QLineEdit* edtDBName;
    QCheckBox* chkJournal;
    QLabel* lblOlderNote;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow() override;
    void FormActivate() override;
    void btnOKClick();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

    //! The script command for the name; std::nullopt when the name may not go into it.
    static std::optional<std::string> scriptCommand(std::string_view name, bool journal, bool olderBuild);

private:
    void ReadScriptReply(const std::string& line);
    bool m_older = false;
};

} // namespace arkadmin
