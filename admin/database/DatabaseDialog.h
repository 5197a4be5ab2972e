// TDatabaseDialog: the base of the relational-database dialogs, on the command-dialog base (its tag, ReqKind,
// Hint "Modified", the modal result, the error boxes that name a field, and the opener openDialog). A dialog
// sends SQL on the connection of the browser's current database (taken when it opens, unless the opener gave it
// its own): a query as kind 2, a change as kind 1, each under a new tag. A dialog that must have the answer before
// it goes on waits for it with a bound (the TimeOutSecs preference); the reply is read piece by piece by the
// conventions of SQLReply.h, an error going to the database error box unless the step treats it otherwise.
//
// The name fields start with the placeholder "(case sensitive)", which counts as empty, take at most 32
// characters and only letters, digits, underscore and the control keys; what is pasted is checked when submitted.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/SQLReply.h"
#include "admin/database/TableDefinition.h"
#include "admin/storage/StorageDialog.h"

#include <functional>
#include <string>
#include <string_view>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace arkadmin {

class TfrmBase;

class TDatabaseDialog : public TStorageDialog
{
public:
    explicit TDatabaseDialog(QWidget* owner);

    //! The connection the requests go on: the current database's, taken at FormShow when the opener left it 0.
    int32_t ConnId = 0;
    //! Set while a step waits for its reply; the reader of the reply clears it.
    bool WaitingReply = false;
    //! Whether the last wait ended at its bound without the reply.
    bool WaitTimedOut = false;

    //! The plug-in's browser; null when it is gone.
    TfrmBase* browser() const;
    //! The name of the browser's current database; empty without a browser or a current database.
    std::string currentDatabase() const;
    //! The relational manager's release is at least the gate ("3.0").
    bool qdAtLeast(std::string_view gate) const;
    //! The instance runs the older build (libreladmin.so).
    bool olderBuild() const;
    //! The signed-on account.
    std::string account() const;

    //! Sends a query (kind 2) or a change (kind 1) under a new tag; false when there is no connection.
    bool sendQuery(uint8_t kind, const std::string& sql);
    bool sendStatement(uint8_t kind, const std::string& sql);
    //! Waits until WaitingReply is cleared, the dialog or the plug-in closes, or TimeOutSecs pass. False when the
    //! dialog went meanwhile: the caller must not touch it then.
    bool waitForReply();

    //! One piece read by the conventions; with `showError` a database error goes to the error box first. The last
    //! piece sets the default cursor.
    database::SQLPiece readPiece(std::span<const uint8_t> message, bool showError = true);

    //! The name field as the conventions make it: placeholder, 32 characters, the name keys.
    void nameField(QLineEdit* edit);
    //! The keys the edit box takes besides the control keys; `refused` runs for a key dropped.
    void keyFilter(QLineEdit* edit, std::function<bool(char)> accepts, std::function<void()> refused = {});
    //! A field's text with the placeholder read as empty.
    static std::string fieldText(const QLineEdit* edit);
    //! The owners a new object may get: the accounts holding ALLPRIVILEGE, SQLADMIN or SQLEXECUTE, and SYSADM;
    //! the signed-on account selected (added when the browser does not list it).
    void fillOwners(QComboBox* owners);
    //! A change of owner: kept with DBA; otherwise a beep, the warning and the signed-on account again.
    void ownerChanged(QComboBox* owners, const char* warning);
    //! The refusal's box, the focus on the control of its field; false.
    bool refuse(const database::Refusal& refusal);
    using TStorageDialog::refuse;

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    database::SQLReplyReader m_reader;
};

//! A push button with its object name, as the dialogs' handlers tell their buttons apart by it.
QPushButton* namedButton(const char* name, const char* caption);

} // namespace arkadmin
