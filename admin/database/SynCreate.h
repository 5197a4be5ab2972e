// TfrmSynCreate, caption "Create Synonym": a private or public synonym for a table, view or synonym of the
// current database. Opening lists the tables outside the SYSTEM tablespace, then the synonyms, then the views,
// each list following the previous whatever it gave, and sorts the list by name at the end; every request goes on
// the connection the dialog kept when it opened. Create checks the name (the rule of SQLText.h, also for a pasted
// name), that the account owns nothing of that name, and that a row is chosen; then it sends
// CREATE [PUBLIC] SYNONYM. A database error leaves the dialog open; success sets Hint "Modified" and closes it.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/DatabaseDialog.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class TListView;
}

namespace arkadmin {

class TfrmSynCreate : public TDatabaseDialog
{
public:
    static constexpr uint8_t kCreate = 1;
    static constexpr uint8_t kTables = 3;
    static constexpr uint8_t kSynonyms = 4;
    static constexpr uint8_t kViews = 5;

    explicit TfrmSynCreate(QWidget* owner);

    QLineEdit* edtName;
    QRadioButton* radPrivate;
    QRadioButton* radPublic;
    QLineEdit* edtOwner;
    ui::TListView* lvEquates;
    QPushButton* btnCreate;
    QPushButton* btnCancel;

    void FormShow() override;
    void FormActivate() override;
    void btnCreateClick();
    void lvEquatesChange();
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void ReadObjects(uint8_t kind, std::span<const uint8_t> message);
    void ReadSynonyms(std::span<const uint8_t> message);
    void RequestSynonyms();
    void RequestViews();
    void addRow(const std::string& name, const std::string& owner, const QString& type, int image);
    void sortByName();
};

} // namespace arkadmin
