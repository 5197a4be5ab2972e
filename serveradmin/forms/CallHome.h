// TfrmCallHome: the call-home settings dialog (mail host, mail user, up to 8 recipients, the switch), and
// TfrmCallHomeAdd, which asks for one recipient. The dialogs refuse what the server's record cannot hold or the
// mail could not use, naming the box; the opener sends the settings when the dialog ends with "Ok" and a change.
//
// Threading: GUI thread only.
#pragma once

#include "serveradmin/records/AdminRecords.h"

#include "ui/Form.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace hgadmin {

class TfrmMain;

class TfrmCallHomeAdd : public ui::TForm
{
public:
    TfrmCallHomeAdd(QWidget* owner, TfrmMain* main);

    QLineEdit* ebAddName;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    bool changed() const { return m_changed; }
    void btnOkClick();

private:
    TfrmMain* m_main;
    bool m_changed = false;
};

class TfrmCallHome : public ui::TForm
{
public:
    TfrmCallHome(QWidget* owner, TfrmMain* main);

    QLineEdit* ebMailHost;
    QLineEdit* ebMailUser;
    QListWidget* lbMailRecipients;
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QCheckBox* cbxEnableMail;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    std::string HelpFile; //!< the main form's, kept; no help files are installed

    //! Fills the dialog from the kept settings; filling is no change.
    void fill(const AdminCallHome& settings);
    //! The settings as the dialog shows them.
    AdminCallHome settings() const;
    bool changed() const { return m_changed; }

    void btnAddClick();
    void btnRemoveClick();
    void btnOkClick();
    void btnCancelClick();

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    bool refuse(QWidget* box, const QString& text);
    void change();

    TfrmMain* m_main;
    bool m_changed = false;
    bool m_filling = false;
};

} // namespace hgadmin
