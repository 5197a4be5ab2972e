// The Assign Tablespace dialog against the sample catalogue: in both modes the choices offered, the row query,
// INSERT for an account without a row and UPDATE once it has one (both run on the catalogue and read back),
// Assign without a choice, and a database error that leaves the dialog open.
#include "DatabaseDialogFixture.h"

#include "admin/database/TSAssign.h"

#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

class TSAssign : public DatabaseDialogs
{
protected:
    //! The browser's list with one selected row, as the opener finds it.
    void browserSelects(const QString& caption)
    {
        browser->lvGeneral->clear();
        browser->lvGeneral->add(caption)->setSelected(true);
    }

    std::string defaultOf(const std::string& account) const
    {
        const auto result = catalogue->run("SELECT DEFAULT_TS FROM SYSQNUSERS WHERE ACCOUNTID='" + account + "'");
        return result.rows.empty() ? std::string("<none>") : result.rows[0][0];
    }
};

TEST_F(TSAssign, AnAccountWithoutARowGetsAnInsertAndThenAnUpdate)
{
    connected();
    browserSelects("ADMIN");
    auto& dialog = shown<TfrmTSAssign>([](TfrmTSAssign& d) { d.Mode = TfrmTSAssign::kAccountGiven; });
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{"SELECT TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY TSNAME"}));
    // SYSTEM and TEMP are never a default; nothing is chosen for the user.
    EXPECT_EQ(comboTexts(*dialog.cbxTSpc), (QStringList{"TS1", "TS2"}));
    EXPECT_EQ(dialog.cbxTSpc->currentIndex(), -1);
    EXPECT_EQ(dialog.btnOK->text(), "Assign");
    ui::testing::saveScreenshot(dialog, "assign-tablespace");

    // No choice: refused, nothing sent.
    m_boxes.answer(ModalResult::Ok);
    dialog.btnOKClick();
    settle();
    ASSERT_FALSE(m_boxes.texts().empty());
    EXPECT_EQ(m_boxes.texts().back(), "Please select a tablespace.");
    EXPECT_TRUE(takeSQL().empty());
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);

    dialog.cbxTSpc->setCurrentText("TS2");
    dialog.btnOKClick();
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT * FROM SYSADM.SYSQNUSERS WHERE ACCOUNTID='ADMIN'",
                             "INSERT INTO SYSADM.SYSQNUSERS(ACCOUNTID, DEFAULT_TS) VALUES('ADMIN', 'TS2')"}));
    EXPECT_EQ(defaultOf("ADMIN"), "TS2");
    EXPECT_EQ(dialog.Account, "ADMIN");
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // Assign again for the same account: the row exists now.
    dialog.setModalResult(ModalResult::None);
    dialog.cbxTSpc->setCurrentText("TS1");
    dialog.btnOKClick();
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    EXPECT_EQ(takeSQL(),
              (std::vector<std::string>{"SELECT * FROM SYSADM.SYSQNUSERS WHERE ACCOUNTID='ADMIN'",
                                        "UPDATE SYSADM.SYSQNUSERS SET DEFAULT_TS='TS1' WHERE ACCOUNTID='ADMIN'"}));
    EXPECT_EQ(defaultOf("ADMIN"), "TS1");
}

TEST_F(TSAssign, TheTablespaceGivenOffersTheAccountsThenPublicWhichGetsItsOwnRow)
{
    connected();
    browserSelects("TS1");
    auto& dialog = shown<TfrmTSAssign>([](TfrmTSAssign& d) {
        d.Mode = TfrmTSAssign::kTablespaceGiven;
        d.lblDesc->setText("Select the account to be assigned the current tablespace as its default.");
    });
    EXPECT_TRUE(takeSQL().empty());
    EXPECT_EQ(comboTexts(*dialog.cbxTSpc), (QStringList{"ADMIN", "SQLBK", "SYSADM", "PUBLIC"}));
    EXPECT_EQ(dialog.cbxTSpc->currentText(), "ADMIN");

    dialog.cbxTSpc->setCurrentText("PUBLIC");
    dialog.btnOKClick();
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT * FROM SYSADM.SYSQNUSERS WHERE ACCOUNTID='PUBLIC'",
                             "INSERT INTO SYSADM.SYSQNUSERS(ACCOUNTID, DEFAULT_TS) VALUES('PUBLIC', 'TS1')"}));
    EXPECT_EQ(defaultOf("PUBLIC"), "TS1");
    EXPECT_EQ(defaultOf("SQLBK"), "TS2"); // the others' rows untouched
}

TEST_F(TSAssign, ADatabaseErrorLeavesTheDialogOpenAndValuesAreQuoted)
{
    connected();
    browserSelects("O'NEIL");
    auto& dialog = shown<TfrmTSAssign>([](TfrmTSAssign& d) { d.Mode = TfrmTSAssign::kAccountGiven; });
    takeSQL();
    script = [](const std::string& sql, uint16_t formId) -> std::optional<std::vector<Bytes>> {
        if (sql.rfind("INSERT", 0) == 0)
            return std::vector<Bytes>{databaseError(MT_QDREQUEST, formId, -5, "[QD] no write access")};
        return std::nullopt;
    };
    dialog.cbxTSpc->setCurrentText("TS1");
    m_boxes.answer(ModalResult::Ok);
    dialog.btnOKClick();
    ASSERT_TRUE(until([&] { return !m_boxes.texts().empty(); }));
    EXPECT_TRUE(m_boxes.texts().back().contains("-5")) << m_boxes.texts().back().toStdString();
    EXPECT_EQ(takeSQL(), (std::vector<std::string>{
                             "SELECT * FROM SYSADM.SYSQNUSERS WHERE ACCOUNTID='O''NEIL'",
                             "INSERT INTO SYSADM.SYSQNUSERS(ACCOUNTID, DEFAULT_TS) VALUES('O''NEIL', 'TS1')"}));
    EXPECT_EQ(dialog.modalResult(), ModalResult::None);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

} // namespace
