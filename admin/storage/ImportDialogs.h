// The import dialogs, each on a connection of its own per Run (TOwnSessionDialog), which stay open for another
// import after each answer:
//  - TfrmVSImport, "Import VSET": a VSET by name, optionally from a library, with a medium, into a directory
//    ("IMPORT <VSET> /LIBRARY= /DIRECTORY= /MEDIA=").
//  - TfrmVSMerge, "Import Into VSET": volumes into the VSET selected in the browser ("IMPORT <VSET> /MERGE").
// The storage manager asks its operator to load the volumes; without an answer within the report time the opener
// gets "Switch".
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/OwnSessionDialog.h"

class QCheckBox;
class QComboBox;

namespace arkadmin {

class TfrmVSImport : public TOwnSessionDialog
{
public:
    explicit TfrmVSImport(QWidget* owner);

    QLineEdit* edtVSET;
    QCheckBox* chkLibrary;
    QComboBox* cbxLibrary;
    QCheckBox* chkMedia;
    QComboBox* cbxMedia;
    QCheckBox* chkDirectory;
    QComboBox* cbxDirectory;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void FormShow() override;
    void FormActivate() override;

protected:
    QString operationName() const override { return QStringLiteral("Import VSET"); }
    std::optional<std::string> buildLine(bool forRun) override;
    std::string_view scheduleVerb() const override { return "IMPORT"; }
    void commandAnswer(const std::string& answer) override;

private:
    void fillMedia();
    bool m_prepared = false;
};

class TfrmVSMerge : public TOwnSessionDialog
{
public:
    explicit TfrmVSMerge(QWidget* owner);

    QLineEdit* edtVSET;
    QPushButton* btnYes;
    QPushButton* btnNo;

protected:
    QString operationName() const override { return QStringLiteral("Import Into VSET"); }
    std::optional<std::string> buildLine(bool forRun) override;
    std::string_view scheduleVerb() const override { return "IMPORT"; }
    void commandAnswer(const std::string& answer) override;
};

} // namespace arkadmin
