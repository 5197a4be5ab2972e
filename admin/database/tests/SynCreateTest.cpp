// The Create Synonym dialog against the sample catalogue: the three lists in their order whatever each gave, the
// SYSTEM tablespace's tables left out, "Public" only with DBA, Create's checks, the statement on the dialog's own
// connection, and the database's answers.
#include "DatabaseDialogFixture.h"

#include "admin/database/SynCreate.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

class SynCreate : public DatabaseDialogs
{
protected:
    QStringList rowsOf(const TfrmSynCreate& dialog) const
    {
        QStringList texts;
        for (int index = 0; index < dialog.lvEquates->count(); ++index) {
            const ui::TListItem* row = dialog.lvEquates->item(index);
            texts << row->Caption() + "/" + row->SubItem(0) + "/" + row->SubItem(1);
        }
        return texts;
    }

    static void choose(TfrmSynCreate& dialog, const QString& caption, const QString& owner)
    {
        dialog.lvEquates->clearSelection();
        for (int index = 0; index < dialog.lvEquates->count(); ++index) {
            ui::TListItem* row = dialog.lvEquates->item(index);
            if (row->Caption() == caption && row->SubItem(0) == owner)
                row->setSelected(true);
        }
    }

    static Bytes done(uint16_t formId) { return sqlResult(formId, SEQ_ONLY, 0, {}, {}); }
};

TEST_F(SynCreate, ListsTablesSynonymsAndViewsThenSortsByName)
{
    connected();
    auto& dialog = shown<TfrmSynCreate>();
    const std::vector<std::string> sql = takeSQL();
    ASSERT_EQ(sql.size(), 3u);
    EXPECT_NE(sql[0].find("SYSADM.SYSTBLSPACES.TSNAME <> 'SYSTEM'"), std::string::npos);
    EXPECT_EQ(sql[1], "SELECT SNAME, SOWNER FROM SYSADM.SYSSYNONYMS");
    EXPECT_EQ(sql[2], "SELECT VIEWNAME, OWNER FROM SYSADM.SYSVIEWS WHERE SEQ=0 ORDER BY VIEWNAME");
    for (const SentQuery& query : sent)
        EXPECT_EQ(query.connection, 5);
    // DEPARTMENTS lies in SYSTEM and the catalogue's own tables too: neither is offered. A view of several text
    // rows is listed once.
    EXPECT_EQ(rowsOf(dialog),
              (QStringList{"ALL_STAFF/PUBLIC/Synonym", "EMPLOYEES/SYSADM/Table", "EMPLOYEES/ANALYST/Table",
                           "EMP_NAMES/SYSADM/View", "STAFF/SYSADM/Synonym", "TABLE_NAMES/SYSADM/View"}));
    EXPECT_EQ(dialog.lvEquates->item(0)->ImageIndex(), 5);
    EXPECT_EQ(dialog.lvEquates->item(1)->ImageIndex(), 3);
    EXPECT_EQ(dialog.lvEquates->item(3)->ImageIndex(), 6);
    EXPECT_EQ(dialog.edtOwner->text(), "ADMIN");
    EXPECT_TRUE(dialog.edtOwner->isReadOnly());
    EXPECT_FALSE(dialog.radPublic->isHidden());
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
    ui::testing::saveScreenshot(dialog, "create-synonym");
}

TEST_F(SynCreate, AFailedListStillLeadsToTheNextAndWithoutDBANoPublic)
{
    // CLERK holds no database authority.
    connected("3.3", Priv::SQLEXECUTE, sampleCatalogueText(), "CLERK");
    script = [](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        if (sql.find("SYSTABLES") != std::string::npos)
            return std::vector<Bytes>{databaseError(MT_QDREQUEST, formId, -204, "[QD] table list refused")};
        return std::nullopt;
    };
    m_boxes.answer(ModalResult::Ok);
    auto& dialog = shown<TfrmSynCreate>();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].contains("Database Error: -204")) << m_boxes.texts()[0].toStdString();
    EXPECT_EQ(takeSQL().size(), 3u);
    EXPECT_EQ(rowsOf(dialog), (QStringList{"ALL_STAFF/PUBLIC/Synonym", "EMP_NAMES/SYSADM/View", "STAFF/SYSADM/Synonym",
                                           "TABLE_NAMES/SYSADM/View"}));
    EXPECT_TRUE(dialog.radPublic->isHidden());

    // Even with "Public" checked behind its back the statement stays private without DBA.
    dialog.radPublic->setChecked(true);
    dialog.edtName->setText("MYSTAFF");
    choose(dialog, "STAFF", "SYSADM");
    script = [](const std::string&, uint16_t formId) { return std::optional(std::vector<Bytes>{done(formId)}); };
    dialog.btnCreateClick();
    settle();
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"CREATE SYNONYM \"MYSTAFF\" FOR \"SYSADM\".\"STAFF\""}));
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    EXPECT_EQ(dialog.Hint, "Modified");
}

TEST_F(SynCreate, CreateChecksTheNameTheOwnersObjectsAndTheSelection)
{
    connected("3.3", Priv::ALLPRIVILEGE,
              sampleWith("synonym name=MINE owner=ADMIN object=EMPLOYEES object_owner=SYSADM"));
    auto& dialog = shown<TfrmSynCreate>();
    takeSQL();
    struct Case
    {
        QString name;
        bool select;
        QString box;
    };
    const std::vector<Case> cases{
        {"(case sensitive)", true, "Please enter a name for the new synonym."},
        {"", true, "Please enter a name for the new synonym."},
        // No key filter keeps a pasted name out: the rule is checked on Create.
        {"X\" FOR \"SYSADM\".\"EMPLOYEES", true, "The Synonym Name must be 1 to 32 letters, digits or underscores."},
        {"MINE", true,
         "Duplicate name not allowed: the name chosen for the new synonym is the same as an existing table, view, or "
         "synonym name owned by this account. These names must be unique across the database for this owner. Please "
         "choose another name for the new synonym."},
        {"NEWSYN", false, "Please select a table, view, or synonym for the new synonym to represent."},
    };
    for (const Case& c : cases) {
        dialog.edtName->setText(c.name);
        if (c.select)
            choose(dialog, "EMPLOYEES", "ANALYST");
        else
            dialog.lvEquates->clearSelection();
        m_boxes.answer(ModalResult::Ok);
        dialog.btnCreateClick();
        settle();
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), c.box) << c.name.toStdString();
        EXPECT_TRUE(takeSQL().empty()) << c.name.toStdString();
    }
    // Another account's table name is free; the statement reaches SQLite, which cannot run it: the database's
    // text in the error box, the dialog open with both buttons enabled.
    dialog.edtName->setText("EMPLOYEES");
    dialog.radPublic->setChecked(true);
    choose(dialog, "EMPLOYEES", "ANALYST");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnCreateClick();
    settle();
    EXPECT_EQ(takeSQL(),
              (std::vector<std::string>{"CREATE PUBLIC SYNONYM \"EMPLOYEES\" FOR \"ANALYST\".\"EMPLOYEES\""}));
    EXPECT_TRUE(m_boxes.texts().back().contains("SQLite")) << m_boxes.texts().back().toStdString();
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    EXPECT_TRUE(dialog.btnCreate->isEnabled());
    EXPECT_TRUE(dialog.btnCancel->isEnabled());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

} // namespace
