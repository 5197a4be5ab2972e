// The database dialogs end to end: signed on through hgserver2 to the simulated storage manager, ARKDB1 connected
// through the browser, its relational sessions reaching the sample catalogue through the SQLite ODBC driver and
// the catalogue extension. The catalogue queries and name checks run for real; CREATE TABLE reaches SQLite, which
// cannot run the manager's dialect, and comes back as a database error.
#include "admin/browser/Base.h"
#include "admin/database/Indexes.h"
#include "admin/database/QDObjs.h"
#include "admin/database/TblCreate.h"

#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include "DatabaseSignedOnFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

class DatabaseDialogEndToEnd : public DatabaseSignedOnTest
{
protected:
    TfrmBase* connected()
    {
        start(StorageManager::Running, {}, true, Catalogue::Sample);
        return signedOnWithDatabase();
    }
};

TEST_F(DatabaseDialogEndToEnd, CreateTableChecksTheCatalogueAndShowsTheDatabasesError)
{
    TfrmBase* base = connected();
    ASSERT_NE(base, nullptr);
    auto& dialog = shown<TfrmTblCreate>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.cbxTSpace->count() == 3 && idle(); }, 30000)) << serverOutput();
    dialog.edtColName->setText("ID");
    dialog.cbxColType->setCurrentText("INTEGER");
    dialog.cbxColTypeChange();
    dialog.btnAddClick();
    ASSERT_EQ(dialog.lvDDL->count(), 1);

    // SYSADM's EMPLOYEES is found in the catalogue.
    dialog.edtTblName->setText("EMPLOYEES");
    dialog.cbxOwner->setCurrentText("SYSADM");
    m_boxes.answer(ui::ModalResult::Ok);
    dialog.btnCreateClick();
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_TRUE(m_boxes.texts().back().startsWith("Duplicate name not allowed: the name chosen for the new table is "
                                                  "the same as an existing table or view name"))
        << m_boxes.texts().back().toStdString();

    // A free name: the statement reaches SQLite, whose text (it knows no database "ADMIN") comes back in the
    // database error box.
    dialog.edtTblName->setText("NEWTABLE");
    dialog.cbxOwner->setCurrentText("ADMIN");
    m_boxes.answer(ui::ModalResult::Ok);
    dialog.btnCreateClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().back().startsWith("Database Error"); }, 30000))
        << serverOutput();
    EXPECT_TRUE(m_boxes.texts().back().contains("SQLite")) << m_boxes.texts().back().toStdString();
    EXPECT_EQ(dialog.btnOK->text(), "Done");
    EXPECT_FALSE(dialog.btnCreate->isEnabled());
    EXPECT_EQ(dialog.modalResult(), ui::ModalResult::None);
    dialog.edtColName->setText("NAME");
    dialog.cbxColType->setCurrentText("VARCHAR");
    dialog.cbxColTypeChange();
    dialog.edtColLength->setText("40");
    dialog.btnAddClick();
    EXPECT_TRUE(dialog.btnCreate->isEnabled());

    // A name with a quote pasted into the table name is refused before anything is sent.
    dialog.edtTblName->setText("T' OR '1'='1");
    m_boxes.answer(ui::ModalResult::Ok);
    dialog.btnCreateClick();
    EXPECT_EQ(m_boxes.texts().back(), "The Table Name must be 1 to 32 letters, digits or underscores.");
    EXPECT_TRUE(idle());
}

TEST_F(DatabaseDialogEndToEnd, IndexNamesOpenFromCreateIndex)
{
    TfrmBase* base = connected();
    ASSERT_NE(base, nullptr);
    auto& indexes = shown<TfrmIndexes>([](TfrmIndexes& dialog) {
        dialog.IdxTblOwner = "SYSADM";
        dialog.IdxTable = "EMPLOYEES";
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexes.lstAvail->count() == 8 && idle(); }, 30000)) << serverOutput();
    EXPECT_EQ(indexes.cbxTSpace->findText("TEMP"), -1);
    QString status;
    whenShown<TfrmQDObjs>(m_pollers.get(), [&](TfrmQDObjs& names) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return names.lvObjects->count() == 3 && idle(); }, 30000));
        status = names.pnlStatus->text();
        ui::testing::saveScreenshot(names, "database-index-names");
        names.setModalResult(ui::ModalResult::Cancel);
    });
    indexes.btnIdxNamesClick();
    EXPECT_EQ(status, " 3 indexes");
}

} // namespace
