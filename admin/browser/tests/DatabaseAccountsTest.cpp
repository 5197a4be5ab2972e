// The database account list and the privilege list of a table or view with scripted catalogue replies: the rows
// the account list gives, the catalogue's corrections, orphan rows and their warning, the columns of tables in
// SYSTEM and of system views, the owner in every statement, and the deletion of orphan records.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/AdminPrefs.h"

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

using Values = std::vector<std::string>;
// Four columns, so the values handed to rows() are read in groups of four. The names go with the
// first piece of a reply only; a SEQ_LAST piece passes an empty name list.
const Values s_dbAuthNames{"GRANTEE", "DBA_ACC", "RES_ACC", "SCAN_ACC"};
// The catalogue's order of the five rights (DEL, NDX, INS, SEL, UPD) is not the order or number of
// the columns on screen. The browser must place the values by right, which the expected rows below
// check.
const Values s_tableRightsNames{"GRANTEE", "GRANTOR", "DEL", "NDX", "INS", "SEL", "UPD"};

// Fixture in which a test plays the catalogue by hand: it starts a list, checks the statement that
// went out with queries() and feeds the reply with rows(), which leads to the next statement.
// connected() has to come first, because currentTable() and currentView() hang their nodes below
// the ARKDB1 node without checking that it was found.
class DatabaseAccounts : public BrowserTest
{
protected:
    //! Signed on as the account, ARKDB1 connected with the database privileges, and the account list filled.
    void connected(Session session = {}, int32_t dbPrivs = 0)
    {
        start(session);
        answerChain({"ARKDB1"});
        main->Password.assign("pw");
        ui::TTreeNode* database = TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1");
        // Selecting the node starts the connection. The requests that follow are thrown away with
        // takeSent() and answered in a fixed order: the connect reply with connection 5, then an
        // empty, successful SQL result.
        browser->tvQNObjects->setSelected(database);
        shell.takeSent();
        reply(connectReply(uint16_t(browser->Tag), 5));
        shell.takeSent();
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
        dynamic_cast<TDBInfo*>(database->Data())->DBPrivs = dbPrivs;
        // The account list is emptied first so that the lists built from it are predictable. Of
        // the six accounts added here, five hold an SQL privilege or ALLPRIVILEGE; with the PUBLIC
        // row they make the "6 accounts total" expected below.
        browser->lvAccts->clear();
        account("SYSADM", Priv::SQLADMIN);
        account("ADMIN", Priv::ALLPRIVILEGE);
        account("SQLBK", Priv::SQLADMIN | Priv::SQLEXECUTE | Priv::SQLCOMMAND);
        account("ANALYST", Priv::SHOW | Priv::SQLEXECUTE);
        account("OWNERX", Priv::SQLCOMMAND);
        account("CLERK", Priv::SHOW); // no SQL privileges: not listed
    }

    // The list item takes over the TAcctInfo. Its privilege bits are what the expected Yes and No
    // cells rest on before any catalogue reply has arrived.
    void account(const char* name, uint32_t privs)
    {
        browser->lvAccts->add(name)->setData(std::make_unique<TAcctInfo>(privs));
    }

    //! A table (below User or System) or a view as the current object of the privilege list.
    void currentTable(const char* category, const std::string& tablespace, const std::string& creator = "OWNERX")
    {
        ui::TTreeNode* database = TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1");
        ui::TTreeNode* parent = TfrmBase::FindChildNode(TfrmBase::FindChildNode(database, "Tables"), category);
        // The apostrophe in the name is deliberate: each statement about this table has to double
        // it, so the expected SQL reads TBL='EMP''S'.
        ui::TTreeNode* table = browser->tvQNObjects->addChild(parent, "EMP'S");
        auto info = std::make_unique<TTblInfo>();
        info->ID = "101";
        info->Owner = "OWNERX";
        info->Creator = creator;
        info->Tablespace = tablespace;
        table->setData(std::move(info));
        browser->tnCurrTbl = table;
        m_privileges = browser->tvQNObjects->addChild(table, "Privileges");
        // The tag is set by hand and the Privileges node is not selected, so nothing is listed
        // yet. The test decides when to call ListObjectPrivileges().
        browser->tvQNObjects->Tag = TreeContext::TablePrivileges;
    }

    // The counterpart of currentTable() for views. The systemView flag decides the columns later:
    // Insert and Select for an ordinary view, Delete, Insert, Select and Update for a system view.
    void currentView(bool systemView)
    {
        ui::TTreeNode* database = TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1");
        ui::TTreeNode* view = browser->tvQNObjects->addChild(TfrmBase::FindChildNode(database, "Views"), "V1");
        auto info = std::make_unique<TViewInfo>();
        info->SystemView = systemView;
        info->Owner = "OWNERX";
        info->Creator = "OWNERX";
        view->setData(std::move(info));
        browser->tnCurrView = view;
        m_privileges = browser->tvQNObjects->addChild(view, "Privileges");
        browser->tvQNObjects->Tag = TreeContext::ViewPrivileges;
    }

    // The caption comes first, then the sub-items, so index 1 is the first column after the name.
    // A caption that is not listed gives an empty list, which makes a comparison fail without
    // reading a null item.
    QStringList row(const char* caption) const
    {
        const ui::TListItem* item = browser->lvGeneral->findCaption(caption);
        if (!item)
            return {};
        QStringList cells{item->Caption()};
        cells << item->SubItems();
        return cells;
    }

    // Counts the boxes that begin with the orphan warning and passes over other boxes, so a test
    // can check that several orphans in one reply lead to a single warning.
    size_t warnings() const
    {
        size_t count = 0;
        for (const QString& text : m_boxes.texts())
            count += text.startsWith("The system still has a record of database") ? 1 : 0;
        return count;
    }

    // Null until currentTable() or currentView() has run. It is kept for the test that selects the
    // Privileges node itself.
    ui::TTreeNode* m_privileges = nullptr;
};

// The list is built in three steps: at once from the storage manager's accounts, then corrected by
// the SYSDBAUTH rows, then completed with default tablespaces from SYSQNUSERS. The same rows are
// read after each step to show what that step changed.
TEST_F(DatabaseAccounts, TheAccountListIsCorrectedByTheCatalogue)
{
    connected();
    browser->ListDBAccounts();
    EXPECT_EQ(browser->title(), "  Database Accounts");
    EXPECT_EQ(browser->ListKind, BaseListKind::DBAccounts);
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"ADMIN", "ANALYST", "OWNERX", "PUBLIC", "SQLBK", "SYSADM"}));
    // The cells after the name are DBA, Resource and Scan. Before the catalogue has answered,
    // SQLADMIN and ALLPRIVILEGE give the first two, and Scan is Yes for SYSADM alone.
    EXPECT_EQ(row("SYSADM"), (QStringList{"SYSADM", "Yes", "Yes", "Yes", "SQLADMIN", ""}));
    EXPECT_EQ(row("ADMIN"), (QStringList{"ADMIN", "Yes", "Yes", "No", "ALLPRIVILEGE", ""}));
    EXPECT_EQ(row("SQLBK"), (QStringList{"SQLBK", "Yes", "Yes", "No", "SQLADMIN, SQLCOMMAND, SQLEXECUTE", ""}));
    EXPECT_EQ(row("ANALYST"), (QStringList{"ANALYST", "No", "No", "No", "SQLEXECUTE", ""}));
    EXPECT_EQ(row("PUBLIC"), (QStringList{"PUBLIC", "n/a", "n/a", "n/a", "n/a", ""}));
    EXPECT_EQ(browser->statusText(), " 6 accounts total");
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT * FROM SYSADM.SYSDBAUTH"});

    // The answer is queued before the replies, since the orphan warning must find it when the box
    // opens.
    m_boxes.answer(ui::ModalResult::Ok);
    // SYSADM and the DBA holders keep what their privileges give; Scan always follows the catalogue.
    rows(SEQ_FIRST, 4, s_dbAuthNames, {"SYSADM", " ", " ", " ", "SQLBK", " ", " ", "y", "ANALYST", " ", "y"});
    // The pieces split ANALYST's row: the first ends after its RES_ACC value and this one starts
    // with its SCAN_ACC value. 11 and 13 values make six rows of four. If the reader did not carry
    // a partial row over, each later value would land one row off. The last row has an empty
    // grantee.
    rows(SEQ_LAST, 4, {}, {"y", "OLDUSER", "y", " ", " ", "GONE", "y", "y", "y", "", "y", "y", "y"});
    // SYSADM's row in the reply is blank throughout: DBA and Resource stay Yes, as its privileges
    // give them, while Scan falls from Yes to No.
    EXPECT_EQ(row("SYSADM").mid(1, 3), (QStringList{"Yes", "Yes", "No"}));
    EXPECT_EQ(row("SQLBK").mid(1, 3), (QStringList{"Yes", "Yes", "Yes"}));
    EXPECT_EQ(row("ANALYST").mid(1, 3), (QStringList{"No", "Yes", "Yes"}));
    // OLDUSER is in the catalogue but not in the account list. It gets dashes in place of its
    // catalogue values, is dimmed and has its own image.
    EXPECT_EQ(row("OLDUSER"), (QStringList{"OLDUSER", "---", "---", "---", "", ""}));
    EXPECT_TRUE(browser->lvGeneral->findCaption("OLDUSER")->Cut());
    EXPECT_EQ(browser->lvGeneral->findCaption("OLDUSER")->ImageIndex(), 4);
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT * FROM SYSADM.SYSQNUSERS"});

    // The default tablespace goes into the last cell and reaches the orphan row too. OLDUSER and
    // GONE are both orphans, yet one warning is counted after this reply.
    rows(SEQ_ONLY, 2, {"ACCOUNTID", "DEFAULT_TS"}, {"ANALYST", "TS1", "OLDUSER", "TS1", "NOBODY", "TS2"});
    EXPECT_EQ(row("ANALYST").back(), "TS1");
    EXPECT_EQ(row("OLDUSER").back(), "TS1");
    EXPECT_EQ(warnings(), 1u);
    EXPECT_EQ(editState(), "DDDDEE");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(DatabaseAccounts, WithoutDBAAndResourceNoOrphanRowsAreShown)
{
    Session session;
    session.privs = Priv::SHOW | Priv::SQLEXECUTE;
    session.account = "ANALYST";
    // The session has no ALLPRIVILEGE and the database privileges are Resource without DBA. With
    // that, OLDUSER's catalogue row is neither listed nor warned about, so no box answer is queued
    // here.
    connected(session, TDBInfo::kResource);
    browser->ListDBAccounts();
    queries();
    rows(SEQ_ONLY, 4, s_dbAuthNames, {"OLDUSER", "y", " ", " "});
    rows(SEQ_ONLY, 2, {"ACCOUNTID", "DEFAULT_TS"}, {});
    EXPECT_EQ(browser->lvGeneral->findCaption("OLDUSER"), nullptr);
    EXPECT_EQ(warnings(), 0u);
}

// Follows the whole chain for a table outside SYSTEM: rows from the accounts, SYSDBAUTH, the
// rights of PUBLIC, and the individual grants. Each reply refines the rows that the step before
// left.
TEST_F(DatabaseAccounts, ATablesPrivilegesComeFromTheAccountsAndThreeCatalogueQueries)
{
    connected();
    currentTable("User", "TS1");
    browser->ListObjectPrivileges();
    EXPECT_EQ(browser->title(), "  Table Privileges");
    // Not in SYSTEM: Index, Insert and Select.
    EXPECT_EQ(row("ANALYST"), (QStringList{"ANALYST", "(PUBLIC)", "No", "No", "No"}));
    EXPECT_EQ(row("OWNERX"), (QStringList{"OWNERX", "(Owner)", "Yes/Grant", "Yes/Grant", "Yes/Grant"}));
    EXPECT_EQ(row("SQLBK"), (QStringList{"SQLBK", "(Has DBA)", "Yes/Grant", "Yes/Grant", "Yes/Grant"}));
    EXPECT_EQ(row("PUBLIC"), (QStringList{"PUBLIC", "", "No", "No", "No"}));
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT * FROM SYSADM.SYSDBAUTH"});

    // The Resource value changes OWNERX's second cell from "(Owner)" to "(Creator/RES)". ANALYST's
    // blank row changes nothing.
    rows(SEQ_ONLY, 4, s_dbAuthNames, {"ANALYST", " ", " ", " ", "OWNERX", " ", "y", " "});
    EXPECT_EQ(browser->PrivColCount, 3);
    EXPECT_EQ(row("OWNERX")[1], "(Creator/RES)");
    // PUBLIC's rights, of this owner's table only.
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT DEL, NDX, INS, SEL, UPD FROM SYSADM.SYSTABAUTH WHERE "
                                                  "TBL='EMP''S' AND GRANTEE='PUBLIC' AND TBLOWNER='OWNERX'"});
    // In column order the values are Delete y, Index blank, Insert blank, Select y and Update y.
    // The list shows Index, Insert and Select here, so ANALYST takes No, No, Yes from PUBLIC, and
    // the Delete and Update values have no cell.
    rows(SEQ_ONLY, 5, {"DEL", "NDX", "INS", "SEL", "UPD"}, {"y", " ", " ", "y", "y"});
    EXPECT_EQ(row("ANALYST"), (QStringList{"ANALYST", "(PUBLIC)", "No", "No", "Yes"}));
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT GRANTEE, GRANTOR, DEL, NDX, INS, SEL, UPD FROM "
                                                  "SYSADM.SYSTABAUTH WHERE TBL='EMP''S' AND TBLOWNER='OWNERX'"});
    EXPECT_EQ(browser->ReqKind, 59);

    m_boxes.answer(ui::ModalResult::Ok);
    // ANALYST's own row has g for Insert and y for Select, which become Yes/Grant and Yes, and
    // "(PUBLIC +)" marks rights beyond those of PUBLIC. SYSADM's row does not replace its "(Has
    // DBA)" text.
    rows(SEQ_FIRST, 7, s_tableRightsNames,
         {"ANALYST", "OWNERX", " ", " ", "g", "y", " ", "SYSADM", "SYSADM", "y", "y", "y", "y", "y"});
    // GONEUSER and QUIET are not in the account list. Both get dashes, whether a right is set
    // (GONEUSER's Delete) or none is (QUIET), and the two share one warning.
    rows(SEQ_LAST, 7, {}, {"GONEUSER", "OWNERX", "y", " ",     " ",      " ", " ", "PUBLIC", "OWNERX", " ", " ",
                           " ",        "y",      " ", "QUIET", "OWNERX", " ", " ", " ",      " ",      " "});
    EXPECT_EQ(row("ANALYST"), (QStringList{"ANALYST", "(PUBLIC +)", "No", "Yes/Grant", "Yes"}));
    EXPECT_EQ(row("PUBLIC"), (QStringList{"PUBLIC", "OWNERX", "No", "No", "Yes"}));
    EXPECT_EQ(row("SYSADM")[1], "(Has DBA)");
    EXPECT_EQ(row("GONEUSER"), (QStringList{"GONEUSER", "-", "-", "-", "-"}));
    EXPECT_EQ(row("QUIET"), (QStringList{"QUIET", "-", "-", "-", "-"}));
    EXPECT_TRUE(browser->lvGeneral->findCaption("GONEUSER")->Cut());
    EXPECT_EQ(warnings(), 1u);
    EXPECT_EQ(editState(), "DDDDEE");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

// A user table in SYSTEM lists Delete and Update, and every value lands in its own column.
TEST_F(DatabaseAccounts, AUserTableInSystemFillsDeleteAndUpdate)
{
    connected();
    // The tablespace SYSTEM is what widens the list from three privilege columns to five.
    currentTable("User", "SYSTEM");
    browser->ListObjectPrivileges();
    EXPECT_EQ(row("OWNERX"),
              (QStringList{"OWNERX", "(Owner)", "Yes/Grant", "Yes/Grant", "Yes/Grant", "Yes/Grant", "Yes/Grant"}));
    queries();
    // A SYSDBAUTH reply without rows corrects nothing and the chain goes on to the PUBLIC query.
    rows(SEQ_ONLY, 4, s_dbAuthNames, {});
    EXPECT_EQ(browser->PrivColCount, 5);
    queries();
    // All five values have a cell here: y gives Yes, * gives Partial, a blank gives No and g gives
    // Yes/Grant.
    rows(SEQ_ONLY, 5, {"DEL", "NDX", "INS", "SEL", "UPD"}, {"y", "*", " ", "g", "g"});
    EXPECT_EQ(row("ANALYST"), (QStringList{"ANALYST", "(PUBLIC)", "Yes", "Partial", "No", "Yes/Grant", "Yes/Grant"}));
    queries();
    // The account's own grant row replaces what came from PUBLIC and is not merged with it: Index
    // goes from Partial to No because the own value is blank, and Select from Yes/Grant to Yes.
    rows(SEQ_ONLY, 7, s_tableRightsNames, {"ANALYST", "OWNERX", "g", " ", " ", "y", "y"});
    EXPECT_EQ(row("ANALYST"), (QStringList{"ANALYST", "(PUBLIC +)", "Yes/Grant", "No", "No", "Yes", "Yes"}));
}

TEST_F(DatabaseAccounts, AViewListsInsertAndSelectUnlessItIsASystemView)
{
    for (const bool systemView : {false, true}) {
        connected();
        currentView(systemView);
        browser->ListObjectPrivileges();
        EXPECT_EQ(browser->title(), "  View Privileges");
        // The row holds the name, the second cell and the privilege cells: 2 + 2 = 4 for an
        // ordinary view and 2 + 4 = 6 for a system view.
        EXPECT_EQ(row("ANALYST").size(), systemView ? 6 : 4);
        queries();
        rows(SEQ_ONLY, 4, s_dbAuthNames, {});
        EXPECT_EQ(browser->PrivColCount, systemView ? 4 : 2);
        queries();
        // The PUBLIC query still brings an NDX value, which has no column for a view. The ordinary
        // view takes Insert (blank, No) and Select (y, Yes); the system view adds Delete and
        // Update around them.
        rows(SEQ_ONLY, 5, {"DEL", "NDX", "INS", "SEL", "UPD"}, {"y", "y", " ", "y", "g"});
        EXPECT_EQ(row("ANALYST").mid(2),
                  systemView ? (QStringList{"Yes", "No", "Yes", "Yes/Grant"}) : (QStringList{"No", "Yes"}));
        // The grants query for a view leaves NDX out, so its reply has six columns where a table's
        // has seven.
        EXPECT_EQ(queries(), std::vector<std::string>{"SELECT GRANTEE, GRANTOR, DEL, INS, SEL, UPD FROM "
                                                      "SYSADM.SYSTABAUTH WHERE TBL='V1' AND TBLOWNER='OWNERX'"});
        EXPECT_EQ(browser->ReqKind, 71);
        rows(SEQ_ONLY, 6, {"GRANTEE", "GRANTOR", "DEL", "INS", "SEL", "UPD"},
             {"ANALYST", "OWNERX", " ", "y", " ", " "});
        EXPECT_EQ(row("ANALYST").mid(1), systemView ? (QStringList{"(PUBLIC +)", "No", "Yes", "No", "No"})
                                                    : (QStringList{"(PUBLIC +)", "Yes", "No"}));
        // The fixture is rebuilt by hand so that the second pass starts with a new browser.
        // googletest's own TearDown() then matches the last SetUp() made here.
        TearDown();
        SetUp();
    }
}

TEST_F(DatabaseAccounts, FailedSysdbauthAndPublicStepsStillListTheGrants)
{
    connected();
    currentTable("User", "TS1");
    browser->ListObjectPrivileges();
    queries();
    m_boxes.answer(ui::ModalResult::Ok);
    // The error is shown once and the chain goes straight to the grants: one query follows, with
    // the request kind seen for the grants query of a table above, so PUBLIC is not asked for.
    rows(SEQ_ONLY, 0, {}, {}, -204);
    EXPECT_EQ(m_boxes.texts().size(), 1u);
    ASSERT_EQ(queries().size(), 1u);
    EXPECT_EQ(browser->ReqKind, 59);
    rows(SEQ_ONLY, 7, s_tableRightsNames, {"ANALYST", "OWNERX", " ", " ", " ", "y", " "});
    EXPECT_EQ(row("ANALYST"), (QStringList{"ANALYST", "(PUBLIC +)", "No", "No", "Yes"}));
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

// Covers the confirmation, the successful deletion and the refused one in a row. Each part starts
// from the list that the part before left.
TEST_F(DatabaseAccounts, OrphanRecordsAreDeletedAfterConfirmationAndTheListIsBuiltAgain)
{
    connected();
    AdminPrefs.ConfirmDel = true;
    browser->ListDBAccounts();
    queries();
    // The orphan's name has an apostrophe, so the DELETE statement must write it as 'O''LD'.
    rows(SEQ_ONLY, 4, s_dbAuthNames, {"O'LD", "y", " ", " "});
    queries();
    m_boxes.answer(ui::ModalResult::Ok); // the orphan warning
    rows(SEQ_ONLY, 2, {"ACCOUNTID", "DEFAULT_TS"}, {});
    browser->lvGeneral->findCaption("O'LD")->setSelected(true);

    // Cancel has to leave the shell without any message, not just without a DELETE.
    m_boxes.answer(ui::ModalResult::Cancel);
    browser->DeleteDBPrivRecord();
    EXPECT_EQ(m_boxes.texts().back(), "Delete database privilege record for O'LD?");
    EXPECT_TRUE(shell.takeSent().empty());

    m_boxes.answer(ui::ModalResult::Ok);
    browser->DeleteDBPrivRecord();
    const std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sentQuery(sent[0]).sql, "DELETE FROM SYSADM.SYSDBAUTH WHERE GRANTEE='O''LD'");
    EXPECT_EQ(sent[0].bytes[4], SQL_STATEMENT);
    EXPECT_EQ(browser->ReqKind, 15);
    // Done: the list is built again from the start.
    rows(SEQ_ONLY, 0, {}, {});
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT * FROM SYSADM.SYSDBAUTH"});

    // A failed deletion shows its error and nothing more.
    browser->lvGeneral->findCaption("ANALYST")->setSelected(true);
    // Two answers are needed, for the confirmation and for the error box. After the error no list
    // query may follow. ANALYST can be selected because the rebuilt list takes it from the
    // accounts before SYSDBAUTH has answered.
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    browser->DeleteDBPrivRecord();
    queries();
    rows(SEQ_ONLY, 0, {}, {}, -551);
    EXPECT_TRUE(m_boxes.texts().back().startsWith("Database Error: -551"));
    EXPECT_TRUE(queries().empty());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(DatabaseAccounts, AnObjectRecordIsDeletedOnItsOwnersObjectOnly)
{
    connected();
    // The preference is global and outlives the fixture, so the last line of this test turns it on
    // again.
    AdminPrefs.ConfirmDel = false;
    currentTable("User", "TS1");
    // The Privileges node asks for the account list (the sample site's), whose reply builds the list.
    browser->tvQNObjects->setSelected(m_privileges);
    // The reply with the sample site's accounts replaces the ones connected() added. That is why
    // ANALYST, OWNERX and SYSADM are missing from the captions checked below.
    ASSERT_EQ(answered().size(), 1u);
    EXPECT_EQ(browser->title(), "  Table Privileges");
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"ADMIN", "PUBLIC", "SQLBK"}));
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT * FROM SYSADM.SYSDBAUTH"});
    browser->lvGeneral->findCaption("SQLBK")->setSelected(true);
    browser->DeleteTablePrivRecord();
    // The condition names grantee, table and owner. Without TBLOWNER the statement would also hit
    // records for a table of the same name under another owner.
    EXPECT_EQ(queries(), std::vector<std::string>{"DELETE FROM SYSADM.SYSTABAUTH WHERE GRANTEE='SQLBK' AND "
                                                  "TBL='EMP''S' AND TBLOWNER='OWNERX'"});
    EXPECT_EQ(browser->ReqKind, 14);
    rows(SEQ_ONLY, 0, {}, {});
    EXPECT_EQ(queries(), std::vector<std::string>{"SELECT * FROM SYSADM.SYSDBAUTH"});
    EXPECT_EQ(browser->title(), "  Table Privileges");
    AdminPrefs.ConfirmDel = true;
}

// ALLPRIVILEGE stands alone and hides the rest. Otherwise the names come in the fixed order
// SQLADMIN, SQLCOMMAND, SQLEXECUTE whatever the order of the bits, and an account without SQL
// privileges gives an empty text.
TEST(SQLPrivilegeText, TheSQLPrivilegesOfAnAccount)
{
    EXPECT_EQ(TfrmBase::SQLPrivilegeText(Priv::ALLPRIVILEGE | Priv::SQLADMIN), "ALLPRIVILEGE");
    EXPECT_EQ(TfrmBase::SQLPrivilegeText(Priv::SQLADMIN), "SQLADMIN");
    EXPECT_EQ(TfrmBase::SQLPrivilegeText(Priv::SQLEXECUTE | Priv::SQLCOMMAND), "SQLCOMMAND, SQLEXECUTE");
    EXPECT_EQ(TfrmBase::SQLPrivilegeText(Priv::SQLADMIN | Priv::SQLCOMMAND), "SQLADMIN, SQLCOMMAND");
    EXPECT_EQ(TfrmBase::SQLPrivilegeText(Priv::SHOW | Priv::CONSOLE), "");
}

} // namespace
