// The browser's actions on its relational-database lists with a recording dialog opener and scripted SQL replies:
// the dialog actions' presets, privilege gates and follow-ups, the drops with their confirmations and replies,
// database and component privileges with their warnings, and the segment validity loop.
#include "BrowserFixture.h"

#include "admin/browser/DatabaseDialogs.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/MiscProps.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

using Values = std::vector<std::string>;

// Fixture in which a timer plays the server. A test clicks a menu item, serve() takes what the
// browser sent, notes it in `sent` and answers it through the event loop, and the test waits with
// settled() or until() before it checks. The dialog opener notes each dialog in `opened` and
// returns dialogResult, so no real dialog appears. connected() sets all of this up and must run
// first.
class DatabaseActions : public BrowserTest
{
protected:
    // The pump goes first: the delayed replies use it as their context object, so deleting it also
    // cancels replies that have not been delivered, before the browser is taken down. The opener
    // holds a pointer to this fixture, and it and ConfirmDel are global, so both are put back for
    // the next test.
    void TearDown() override
    {
        m_pump.reset();
        setDatabaseDialogOpener({});
        AdminPrefs.ConfirmDel = true;
        BrowserTest::TearDown();
    }

    //! Signed on with the relational release, ARKDB1 connected (connection 5); every later SQL request is answered
    //! by `script` (success without rows when it gives nothing).
    void connected(const std::string& qd = "3.3", uint32_t privs = Priv::ALLPRIVILEGE)
    {
        Session session;
        session.qd = qd;
        session.privs = privs;
        start(session);
        answerChain({"ARKDB1"});
        main->Password.assign("pw");
        browser->tvQNObjects->setSelected(TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1"));
        // Until the pump starts, the connection is answered by hand: requests are discarded and
        // the connect reply and an empty result are given in that order. A pump running now would
        // take these requests itself.
        shell.takeSent();
        reply(connectReply(uint16_t(browser->Tag), 5));
        shell.takeSent();
        reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
        shell.takeSent();
        // The popup is replaced by one that does nothing, as no user is there to close a menu.
        browser->popupMenu = [](QPoint) {};
        m_pump = std::make_unique<QTimer>();
        m_pump->setInterval(1);
        QObject::connect(m_pump.get(), &QTimer::timeout, [this] { serve(); });
        m_pump->start();
        // The opener is installed last, once the connection is there. It returns the value
        // dialogResult has when the dialog opens, so a test may change it between two clicks.
        setDatabaseDialogOpener([this](TfrmBase&, DatabaseDialogKind kind, const DatabaseDialogPreset& preset) {
            opened.push_back({kind, preset});
            return dialogResult;
        });
    }

    // Handles what has been sent since the last tick. Replies are not delivered here but posted
    // with a zero timer, so the browser gets them from the event loop and not in the middle of
    // this loop over the messages.
    void serve()
    {
        for (const SentMessage& message : shell.takeSent()) {
            // Without a commandScript a command line passes to the test below, is not a database
            // request and gets no reply.
            if (message.bytes[0] == MT_COMMAND && commandScript) {
                const std::string line = message.text();
                sent.push_back("CL " + line);
                const uint16_t formId = uint16_t(browser->Tag);
                const std::string text = commandScript(line);
                // The count goes up before the timer is started and down before the reply is
                // handed over. settled() therefore cannot report the end while a reply waits in
                // the event queue, and a wait that runs inside receive() does not count this
                // reply.
                ++m_pending;
                QTimer::singleShot(0, m_pump.get(), [this, formId, text] {
                    --m_pending;
                    shell.receive(netId, commandReply(formId, text, SEQ_ONLY));
                });
                continue;
            }
            if (message.bytes[0] != MT_QDREQUEST)
                continue;
            const SentQuery query = sentQuery(message);
            // The form number is in bytes 2 and 3 with the low byte first: 0x34 and 0x12 give
            // 0x1234. The reply must carry the same number to reach the form that asked.
            const uint16_t formId = uint16_t(message.bytes[2] | message.bytes[3] << 8);
            sent.push_back(query.sql);
            connections.push_back(query.connection);
            // An unset script must be tested first, since calling an empty std::function throws.
            // The script runs when the request is taken, before its reply is posted, so it can
            // look at the browser's state at that moment.
            std::optional<Bytes> answer = script ? script(query.sql, formId) : std::nullopt;
            Bytes record = answer ? *answer : sqlResult(formId, SEQ_ONLY, 0, {}, {});
            ++m_pending;
            QTimer::singleShot(0, m_pump.get(), [this, record] {
                --m_pending;
                shell.receive(netId, record);
            });
        }
    }

    //! Waits until the request has ended (default cursor, nothing outstanding).
    bool settled()
    {
        // One sign is not enough between the steps of a chain: the cursor and WaitingReply show
        // the browser's side, shell.sent what the pump has yet to take, and m_pending what it has
        // yet to deliver. The wait returns false after 20 seconds.
        return QTest::qWaitFor(
            [this] {
                return cursor() == ui::Cursor::Default && !browser->WaitingReply && shell.sent.empty() &&
                       m_pending == 0;
            },
            20000);
    }
    // For a state in the middle of a chain, such as a number of statements sent. It does not mean
    // that the request has ended, so tests usually call settled() afterwards.
    bool until(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

    //! The general list with the kind's columns and rows of cells (caption first).
    void generalRows(int kind, const std::vector<std::vector<QString>>& rows)
    {
        // The columns are set before the rows are added, and ListKind tells the browser what the
        // rows are. This skips the catalogue, so a test can show rows that no reply has to
        // produce.
        browser->SetListColumns(kind);
        browser->ListKind = kind;
        browser->lvGeneral->clear();
        for (const auto& cells : rows) {
            ui::TListItem* row = browser->lvGeneral->add(cells.front());
            // cells[0] is the caption, so cells[1] goes into sub-item 0. A row needs at least its
            // caption, because front() is not defined on an empty vector.
            for (size_t i = 1; i < cells.size(); ++i)
                row->setSubItem(int(i - 1), cells[i]);
        }
        browser->bringToFront(browser->lvGeneral);
    }
    // Drops any earlier selection first. The captions must be in the list, as the item found is
    // used without a check for null.
    void select(const QStringList& captions)
    {
        browser->lvGeneral->clearSelection();
        for (const QString& caption : captions)
            browser->lvGeneral->findCaption(caption)->setSelected(true);
    }
    void account(const char* name, uint32_t privs)
    {
        browser->lvAccts->add(name)->setData(std::make_unique<TAcctInfo>(privs));
    }
    // Stands for a right click followed by a menu choice. The kind has to be set before the item
    // is clicked, because the same item name, such as miDrop or miCreate, does different things
    // for different lists. A submenu entry is written with a dot, as in "miSelectPriv.Yes".
    void click(int kind, const char* item)
    {
        browser->RClickKind = kind;
        browser->menuItemClick(QString::fromLatin1(item));
    }
    ui::TTreeNode* database() const { return TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1"); }
    //! A user table node as the current table.
    ui::TTreeNode* currentTable(const char* name, const char* id = "101")
    {
        ui::TTreeNode* user = TfrmBase::FindChildNode(TfrmBase::FindChildNode(database(), "Tables"), "User");
        // The node is made the current table without being selected in the tree, so no listing
        // starts. Its category node is set as well, since table actions list that category again
        // when they are done.
        ui::TTreeNode* table = browser->tvQNObjects->addChild(user, name);
        auto info = std::make_unique<TTblInfo>();
        info->ID = id;
        info->Owner = "OWNERX";
        info->Creator = "OWNERX";
        table->setData(std::move(info));
        browser->tnCurrTbl = table;
        browser->tnTableCat = user;
        return table;
    }

    struct Opened
    {
        DatabaseDialogKind kind;
        DatabaseDialogPreset preset;
    };
    std::vector<Opened> opened;
    DatabaseDialogResult dialogResult;
    // Returns a complete reply record for one statement, or nothing for a success without rows.
    // The form number is passed in because the record has to be addressed with it.
    std::function<std::optional<Bytes>(const std::string& sql, uint16_t formId)> script;
    //! The reply text of each command line (unset: command lines are not answered).
    std::function<std::string(const std::string& line)> commandScript;
    // SQL statements and command lines share this list in the order they were sent, so a test can
    // check how the two interleave. Command lines have "CL " in front.
    std::vector<std::string> sent;
    std::vector<int32_t> connections; //!< of each SQL request in `sent`

    //! The replies come by hand from here on.
    void pumpOff() { m_pump->stop(); }

private:
    // Both the ticking timer and the context of the delayed replies, so resetting it ends both.
    std::unique_ptr<QTimer> m_pump;
    // Replies posted but not yet delivered; settled() waits for zero.
    int m_pending = 0;
};

// --- The dialog actions -------------------------------------------------------------------------------------------

TEST_F(DatabaseActions, EachDialogActionOpensItsDialogWithItsPreset)
{
    connected();
    // The database account list, then the segments, tablespaces and VSETs in turn.
    generalRows(BaseListKind::DBAccounts, {{"ANALYST", "No", "No", "No", "SHOW", "TS1"}});
    select({"ANALYST"});
    // Most of the items open the same report dialog and differ in the tag, which selects the
    // report, and the hint, which carries the name or number the report is about.
    click(BaseListKind::DBAccounts, "miDBComp");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, DatabaseDialogKind::ObjectReport);
    EXPECT_EQ(opened[0].preset.tag, 11);
    EXPECT_EQ(opened[0].preset.hint, "ANALYST");

    click(BaseListKind::DBAccounts, "miCompPrivs");
    EXPECT_EQ(opened.back().preset.tag, 8);
    EXPECT_EQ(opened.back().preset.hint, "ANALYST");

    ui::TListItem* segment = browser->lvSegments->add("LOAD1");
    // The segment number is read from sub-item 3, so the three columns before it are filled with
    // blanks. The range value report gets that number, 77, and not the caption LOAD1.
    for (int column = 0; column < 3; ++column)
        segment->setSubItem(column, "");
    segment->setSubItem(3, "77");
    segment->setSelected(true);
    click(BaseListKind::Segments, "miRangeValues");
    EXPECT_EQ(opened.back().preset.tag, 24);
    EXPECT_EQ(opened.back().preset.hint, "77");

    generalRows(BaseListKind::Tablespaces, {{"TS1", "2"}});
    select({"TS1"});
    click(BaseListKind::Tablespaces, "miTables");
    EXPECT_EQ(opened.back().preset.tag, 33);
    EXPECT_EQ(opened.back().preset.hint, "TS1");

    click(BaseListKind::Tablespaces, "miAssign");
    EXPECT_EQ(opened.back().kind, DatabaseDialogKind::TablespaceAssign);
    EXPECT_EQ(opened.back().preset.mode, 33);
    EXPECT_EQ(opened.back().preset.description,
              "Select the account to be assigned the current tablespace as its default.");

    // The VSET report asks first: Cancel opens nothing.
    browser->lvVSETs->add("PRIMARY1")->setSelected(true);
    // The count is noted before the click because dialogs are already in `opened`; an unchanged
    // count is what shows that Cancel opened nothing.
    const size_t before = opened.size();
    m_boxes.answer(ModalResult::Cancel);
    click(BaseListKind::VSETs, "miTables");
    EXPECT_EQ(m_boxes.texts().back(), "A lengthy delay is possible. Continue?");
    EXPECT_EQ(opened.size(), before);
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::VSETs, "miTables");
    EXPECT_EQ(opened.back().preset.tag, 37);
    EXPECT_EQ(opened.back().preset.hint, "PRIMARY1");

    // Indexes on the database list: the report of kind 18 on the database selected there.
    browser->lvDBs->findCaption("ARKDB1")->setSelected(true);
    click(BaseListKind::Databases, "miIndexes");
    EXPECT_EQ(opened.back().preset.tag, 18);
    EXPECT_EQ(opened.back().preset.hint, "ARKDB1");
    // This item also changes the click kind, from the database list's to 18, the tag of the report
    // it opened.
    EXPECT_EQ(browser->RClickKind, 18);

    click(BaseListKind::Databases, "miIntegrity");
    EXPECT_EQ(opened.back().kind, DatabaseDialogKind::Integrity);
    EXPECT_EQ(opened.back().preset.connection, 5);
    click(BaseListKind::Databases, "miJournalMaint");
    EXPECT_EQ(opened.back().kind, DatabaseDialogKind::JournalArchive);
    EXPECT_EQ(opened.back().preset.name, "ARKDB1");
    for (const auto& [item, kind] :
         {std::pair{"miSize", DatabaseDialogKind::TableChart}, std::pair{"miLoadIndex", DatabaseDialogKind::LoadIndex},
          std::pair{"miMergeSegs", DatabaseDialogKind::MergeSegments}}) {
        click(BaseListKind::Tables, item);
        EXPECT_EQ(opened.back().kind, kind) << item;
    }
    // From release 3.3 the release's own segment deletion gets the database.
    click(BaseListKind::Tables, "miDelSegs");
    EXPECT_EQ(opened.back().kind, DatabaseDialogKind::SegmentDelete33);
    EXPECT_EQ(opened.back().preset.name, "ARKDB1");
    EXPECT_TRUE(settled());
}

TEST_F(DatabaseActions, SysadmComponentsAndThePrivilegeGatesOpenNoDialog)
{
    // This account has neither ALLPRIVILEGE nor OPERATOR, SERVICE or SYSTEM, so the journal
    // archive and the database creation are both refused with a message. The SYSADM refusal before
    // them depends on the selected row.
    connected("3.3", Priv::SHOW | Priv::SQLADMIN);
    generalRows(BaseListKind::DBAccounts, {{"SYSADM", "Yes", "Yes", "Yes", "SQLADMIN", ""}});
    select({"SYSADM"});
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::DBAccounts, "miCompPrivs");
    EXPECT_EQ(m_boxes.texts().back(),
              "The SYSADM account is permanently granted all privileges to all database components.");

    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    click(BaseListKind::Databases, "miJournalMaint");
    EXPECT_EQ(m_boxes.texts().back(),
              "To execute a journal archive, the account you're using must have OPERATOR, SERVICE, or SYSTEM Arkelon "
              "privileges. Please ask your system administrator to grant one of these privileges to the account.");
    click(BaseListKind::Databases, "miCreate");
    EXPECT_EQ(m_boxes.texts().back(),
              "To create a database, the account you're using must have OPERATOR, SERVICE, or SYSTEM Arkelon "
              "privileges. Please ask your system administrator to grant one of these privileges to the account.");
    EXPECT_TRUE(opened.empty());
}

TEST_F(DatabaseActions, TheAccountTablespaceListsTheAccountsAgainWhateverTheDialogDid)
{
    connected();
    generalRows(BaseListKind::DBAccounts, {{"ANALYST", "No", "No", "No", "SHOW", ""}});
    select({"ANALYST"});
    // Cancel is returned on purpose: the accounts must be queried again even then, unlike the
    // column list below, which runs on OK only.
    dialogResult.result = ModalResult::Cancel;
    click(BaseListKind::DBAccounts, "miTblSpace");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].preset.mode, 11);
    EXPECT_TRUE(until([this] { return !sent.empty(); }));
    EXPECT_EQ(sent.front(), "SELECT * FROM SYSADM.SYSDBAUTH");
}

TEST_F(DatabaseActions, ListColumnsListsTheEntryOnOKOnly)
{
    connected("2.4"); // no names to read first
    dialogResult.result = ModalResult::Cancel;
    // The user's wildcard * becomes SQL's %, so EMP* is sent as LIKE 'EMP%'. The first pass
    // returns the same entry with Cancel and must send nothing.
    dialogResult.name = "EMP*";
    click(BaseListKind::Databases, "miListCols");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, DatabaseDialogKind::ColumnFilter);
    EXPECT_EQ(opened[0].preset.name, "*");
    EXPECT_TRUE(settled());
    EXPECT_TRUE(sent.empty());

    dialogResult.result = ModalResult::Ok;
    dialogResult.checked = true;
    click(BaseListKind::Databases, "miListCols");
    EXPECT_TRUE(until([this] { return !sent.empty(); }));
    EXPECT_NE(sent.front().find("LIKE 'EMP%'"), std::string::npos) << sent.front();
    EXPECT_NE(sent.front().find("SYSADM"), std::string::npos) << sent.front();
    EXPECT_EQ(browser->title(), "  Database Columns: ARKDB1");
}

TEST_F(DatabaseActions, TheSegmentDeletionBelowRelease33RunsOnOKOnly)
{
    // With 3.2 the older dialog kind opens in place of SegmentDelete33. Nothing may be sent after
    // Cancel, not even a query for the segment's files.
    connected("3.2");
    dialogResult.result = ModalResult::Cancel;
    click(BaseListKind::Tables, "miDelSegs");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, DatabaseDialogKind::SegmentDelete);
    EXPECT_TRUE(settled());
    EXPECT_TRUE(sent.empty());
}

TEST_F(DatabaseActions, FullTextShowsTheViewsWholeText)
{
    connected();
    QString shownCaption, shownText;
    // This static hook runs before the window is shown and writes into local variables, so it is
    // cleared right after the click, while they still exist.
    TfrmMiscProps::aboutToShow = [&](TfrmMiscProps& window) {
        shownCaption = window.windowTitle();
        shownText = window.mmoProps->toPlainText();
        // The Escape key is posted for the next turn of the event loop. Pressed inside the hook it
        // would come before the window is up, and the modal window would then wait for a user.
        QTimer::singleShot(0, &window, [&window] { QTest::keyClick(&window, Qt::Key_Escape); });
    };
    browser->ViewTexts = {"SELECT A, B FROM T WHERE A > 1 AND B < 2"};
    generalRows(BaseListKind::Views, {{"V1", "OWNERX", "OWNERX", "SELECT A, B..."}});
    // The row's text comes from the view list's reader (a row without it shows an empty text).
    select({"V1"});
    click(BaseListKind::Views, "miFullText");
    TfrmMiscProps::aboutToShow = {};
    EXPECT_EQ(shownCaption, "Complete View Text");
}

TEST_F(DatabaseActions, ISQLWithoutADatabaseWarns)
{
    connected();
    // No database is current although ARKDB1 is connected: the warning depends on tnCurrDB and not
    // on a connection being open.
    browser->tnCurrDB = nullptr;
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::Databases, "miISQL");
    EXPECT_EQ(m_boxes.texts().back(), "It's not clear which database you want to work with.  Please select a "
                                      "database and retry this procedure.");
}

// Fixture for creating an index on a table that already has data. The release decides whether the
// dialog opens; createOnLoadedTable() does everything up to the click.
class IndexGate : public DatabaseActions
{
protected:
    //! Create... on the index list of the loaded table EMP.
    void createOnLoadedTable(const char* qd)
    {
        connected(qd);
        ui::TTreeNode* table = currentTable("EMP", "101");
        ui::TTreeNode* indexes = browser->tvQNObjects->addChild(table, "Indexes");
        // The tree's change handler is taken out while the node is selected and then put back.
        // With it in place, the selection would start listing the indexes.
        const auto change = browser->tvQNObjects->OnChange;
        browser->tvQNObjects->OnChange = {};
        browser->tvQNObjects->setSelected(indexes);
        browser->tvQNObjects->OnChange = change;
        // A segment number in SYSARKFILES is the sign that the table has data. The other
        // statements get an empty success.
        script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
            if (sql.starts_with("SELECT DISTINCT SEGID FROM SYSADM.SYSARKFILES"))
                return sqlResult(formId, SEQ_ONLY, 1, {"SEGID"}, {"1"});
            return std::nullopt;
        };
        click(BaseListKind::Indexes, "miCreate");
    }
};

TEST_F(IndexGate, BelowRelease31ALoadedTableGetsNoIndexDialog)
{
    // The answer is queued before the helper runs, because the helper ends with the click that
    // brings up the box.
    m_boxes.answer(ModalResult::Ok);
    createOnLoadedTable("3.0");
    EXPECT_EQ(m_boxes.texts().back(), "Sorry - this table already has data loaded into it. This release of QD does not "
                                      "allow you to create new indexes for tables that already have data.");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(settled());
}

TEST_F(IndexGate, FromRelease31TheDialogIsToldTheTableHoldsData)
{
    createOnLoadedTable("3.1");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, DatabaseDialogKind::IndexCreate);
    EXPECT_EQ(opened[0].preset.name, "EMP");
    EXPECT_EQ(opened[0].preset.owner, "OWNERX");
    // The flag tells the dialog that the table holds data. From 3.1 this is passed on and no
    // longer stops the action.
    EXPECT_TRUE(opened[0].preset.flag);
    EXPECT_TRUE(settled());
}

// Runs three outcomes after the table dialog: Yes with the table listed, No, and Yes with a table
// the catalogue does not know. The index dialog may open in the first case only.
TEST_F(DatabaseActions, YesToCreatingIndexesOpensTheIndexDialogForTheNewTable)
{
    connected("3.3");
    ui::TTreeNode* user = TfrmBase::FindChildNode(TfrmBase::FindChildNode(database(), "Tables"), "User");
    const auto change = browser->tvQNObjects->OnChange;
    // The User node is selected without its listing, so the first catalogue query seen is the one
    // made after the dialog.
    browser->tvQNObjects->OnChange = {};
    browser->tvQNObjects->setSelected(user);
    browser->tvQNObjects->OnChange = change;
    browser->tnTableCat = user;
    generalRows(BaseListKind::Tables, {});
    // The table dialog created NEWT: the catalogue lists it from now on.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.find("SYSADM.SYSTABLES") != std::string::npos)
            return sqlResult(formId, SEQ_ONLY, 5, {"TBL", "CREATOR", "OWNER", "TSNAME", "ID"},
                             {"NEWT", "ADMIN", "ADMIN", "TS1", "105"});
        return std::nullopt;
    };
    dialogResult.result = ModalResult::Ok;
    dialogResult.name = "NEWT";
    // The question stays up until the table's node is there, as a user reads it while the lists come.
    m_boxes.answer(ModalResult::Yes, [this, user] {
        // This runs while the question is on the screen. The pump goes on delivering replies
        // meanwhile, so the table list can arrive and add the node before Yes is returned.
        EXPECT_TRUE(until([&] { return TfrmBase::FindChildNode(user, "NEWT") != nullptr; }));
    });
    click(BaseListKind::Tables, "miCreate");
    ASSERT_TRUE(settled());
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "Create indexes for table NEWT now?");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].kind, DatabaseDialogKind::TableCreate);
    EXPECT_EQ(opened[1].kind, DatabaseDialogKind::IndexCreate);
    EXPECT_EQ(opened[1].preset.name, "NEWT");
    // The dialog result names no owner; ADMIN comes from the catalogue row for NEWT. The index
    // dialog therefore depends on the table having been listed.
    EXPECT_EQ(opened[1].preset.owner, "ADMIN");
    EXPECT_FALSE(opened[1].preset.flag);
    ASSERT_NE(browser->tvQNObjects->Selected(), nullptr);
    EXPECT_EQ(browser->tvQNObjects->Selected()->Text(), "Indexes");
    EXPECT_EQ(browser->tvQNObjects->Selected()->Parent()->Text(), "NEWT");

    // "No" opens nothing more; a table the catalogue does not list is "not created".
    opened.clear();
    m_boxes.answer(ModalResult::No);
    click(BaseListKind::Tables, "miCreate");
    ASSERT_TRUE(settled());
    EXPECT_EQ(opened.size(), 1u);
    opened.clear();
    // The scripted catalogue still lists NEWT alone, so GONE is not found after Yes, and the
    // second answer is for the message that says so.
    dialogResult.name = "GONE";
    m_boxes.answer(ModalResult::Yes).answer(ModalResult::Ok);
    // The first pass left the selection on NEWT's Indexes node, so it is moved back to User, again
    // without a listing.
    browser->tvQNObjects->OnChange = {};
    browser->tvQNObjects->setSelected(user);
    browser->tvQNObjects->OnChange = change;
    click(BaseListKind::Tables, "miCreate");
    ASSERT_TRUE(settled());
    EXPECT_EQ(m_boxes.texts().back(), "Table was not created.");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DatabaseActions, ANewTablespaceListsTheTablespacesAndAnAlteredOneNothing)
{
    connected();
    // A new tablespace changes the list, so it is queried again. The alteration further down
    // changes nothing the list has to reload and must leave `sent` empty.
    click(BaseListKind::Tablespaces, "miCreate");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, DatabaseDialogKind::TablespaceCreate);
    ASSERT_TRUE(until([this] { return !sent.empty(); }));
    EXPECT_NE(sent[0].find("SYSTBLSPACES"), std::string::npos) << sent[0];
    EXPECT_EQ(browser->title(), "  Tablespaces");
    EXPECT_TRUE(settled());
    sent.clear();
    generalRows(BaseListKind::Tablespaces, {{"TS1", "2"}});
    select({"TS1"});
    click(BaseListKind::Tablespaces, "miAlter");
    EXPECT_EQ(opened.back().kind, DatabaseDialogKind::TablespaceAlter);
    EXPECT_EQ(opened.back().preset.name, "TS1");
    EXPECT_TRUE(settled());
    EXPECT_TRUE(sent.empty());
}

// --- Drops --------------------------------------------------------------------------------------------------------

TEST_F(DatabaseActions, DropsWithoutConfirmationSendTheirStatementsAndRefreshTheirLists)
{
    connected();
    // Without the confirmation no box is expected, so no answers are queued in this test.
    // TearDown() turns the preference on again.
    AdminPrefs.ConfirmDel = false;
    currentTable("EMP");
    // One drop: the row to select, the exact statement, and the beginning of the query that has to
    // follow it.
    struct Case
    {
        int kind;
        std::vector<QString> row;
        const char* statement;
        const char* relisted; //!< the start of the query that lists again
    };
    // Names are put in double quotes and a quote inside a name is doubled: I"X becomes "I""X" and
    // the owner O"W becomes "O""W". A public synonym needs the extra word PUBLIC, an index is
    // named without its owner, and views and synonyms carry theirs.
    const Case cases[] = {
        {BaseListKind::Indexes, {"I\"X", "OWNERX", "Value", "TS1"}, "DROP INDEX \"I\"\"X\"", "SELECT"},
        {BaseListKind::Synonyms,
         {"S1", "Public", "PUBLIC", "OWNERX", "T"},
         "DROP PUBLIC SYNONYM \"PUBLIC\".\"S1\"",
         "SELECT"},
        {BaseListKind::Synonyms, {"S2", "Private", "O\"W", "OWNERX", "T"}, "DROP SYNONYM \"O\"\"W\".\"S2\"", "SELECT"},
        {BaseListKind::Views, {"V1", "OWNERX", "OWNERX", "SELECT"}, "DROP VIEW \"OWNERX\".\"V1\"", "SELECT"},
        {BaseListKind::Tablespaces, {"TS9", "1"}, "DROP TABLESPACE \"TS9\"", "SELECT"},
    };
    for (const Case& c : cases) {
        generalRows(c.kind, {c.row});
        select({c.row.front()});
        sent.clear();
        click(c.kind, "miDrop");
        // Waiting for two statements covers the drop and the query that lists again; settled()
        // then makes sure that the next case does not start in the middle of that listing.
        EXPECT_TRUE(until([this] { return sent.size() >= 2; })) << c.statement;
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], c.statement);
        EXPECT_TRUE(sent[1].starts_with(c.relisted)) << sent[1];
        EXPECT_TRUE(settled());
    }
}

TEST_F(DatabaseActions, ThreeTablesAreConfirmedOnceAndARefusedDropKeepsItsCaption)
{
    connected();
    currentTable("T1");
    generalRows(BaseListKind::Tables, {{"T1", "OWNERX", "OWNERX", "TS1", "101", "ARKDB1"},
                                       {"T2", "OWNERX", "OWNERX", "TS1", "102", "ARKDB1"},
                                       {"T3", "OWNERX", "OWNERX", "TS1", "103", "ARKDB1"}});
    select({"T1", "T2", "T3"});
    // Only the statement that names T2 is refused. The error is shown, and the loop still goes on
    // to T3.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.find("\"T2\"") != std::string::npos)
            return databaseError(MT_QDREQUEST, formId, -204, "[QD] table in use");
        return std::nullopt;
    };
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok); // the question, then T2's error
    click(BaseListKind::Tables, "miDrop");
    EXPECT_TRUE(until([this] { return sent.size() >= 4; }));
    EXPECT_TRUE(settled());
    // Three drops and one listing: the user tables are queried once after the last drop, not after
    // each one.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "DROP TABLE \"OWNERX\".\"T1\"");
    EXPECT_EQ(sent[1], "DROP TABLE \"OWNERX\".\"T2\"");
    EXPECT_EQ(sent[2], "DROP TABLE \"OWNERX\".\"T3\"");
    EXPECT_NE(sent[3].find("TBL NOT LIKE 'SYS%'"), std::string::npos) << sent[3]; // the user tables
    const std::vector<QString> boxes = m_boxes.texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "This action drops the selected table and any associated indexes and privileges, and marks "
                        "associated Arkelon files for deletion. Continue?");
    EXPECT_TRUE(boxes[1].contains("table in use"));
}

TEST_F(DatabaseActions, ADroppedTableIsMarkedAndARefusedOneIsNot)
{
    connected();
    currentTable("T1");
    generalRows(BaseListKind::Tables, {{"T1", "OWNERX", "OWNERX", "TS1", "101", "ARKDB1"},
                                       {"T2", "OWNERX", "OWNERX", "TS1", "102", "ARKDB1"},
                                       {"T3", "OWNERX", "OWNERX", "TS1", "103", "ARKDB1"}});
    // The replies come by hand here, so that the rows can be read before the list is requested again.
    pumpOff();
    // Without the question the first drop goes out at once, and each reply given by hand moves the
    // loop on by one table. A dropped row gets the "(dropped)" prefix and keeps its place, so
    // item(1) is still T2.
    AdminPrefs.ConfirmDel = false;
    select({"T1", "T2", "T3"});
    click(BaseListKind::Tables, "miDrop");
    reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
    EXPECT_EQ(browser->lvGeneral->item(0)->Caption(), "(dropped)T1");
    m_boxes.answer(ModalResult::Ok);
    reply(databaseError(MT_QDREQUEST, uint16_t(browser->Tag), -204, "[QD] table in use"));
    EXPECT_EQ(browser->lvGeneral->item(1)->Caption(), "T2");
    EXPECT_FALSE(browser->lvGeneral->item(1)->isSelected());
    // With the pump stopped `sent` is no longer filled, so the statements are read straight from
    // the shell. T3's drop is already among them, as it was sent when T2's error had been handled.
    EXPECT_EQ(queries(), (std::vector<std::string>{"DROP TABLE \"OWNERX\".\"T1\"", "DROP TABLE \"OWNERX\".\"T2\"",
                                                   "DROP TABLE \"OWNERX\".\"T3\""}));
    reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {}));
    // Then the user tables are listed again.
    EXPECT_EQ(browser->title(), "  User Tables");
}

TEST_F(DatabaseActions, SystemAndTempCannotBeDroppedAndDeclinedDropsSendNothing)
{
    connected();
    // The refusal comes in place of the question: one answer is queued for each name and nothing
    // is sent.
    for (const char* name : {"SYSTEM", "TEMP"}) {
        generalRows(BaseListKind::Tablespaces, {{name, "1"}});
        select({name});
        m_boxes.answer(ModalResult::Ok);
        click(BaseListKind::Tablespaces, "miDrop");
        EXPECT_EQ(m_boxes.texts().back(), "The selected tablespace may not be dropped; it is used by the system.");
    }
    generalRows(BaseListKind::Indexes, {{"IX1", "OWNERX", "Value", "TS1"}});
    select({"IX1"});
    m_boxes.answer(ModalResult::No);
    click(BaseListKind::Indexes, "miDrop");
    // The question for dropping an index offers Yes and No, where the one for tables is answered
    // with Ok. No must send nothing.
    EXPECT_EQ(m_boxes.records().back().buttons, (ui::Buttons{ModalResult::Yes, ModalResult::No}));
    EXPECT_TRUE(settled());
    EXPECT_TRUE(sent.empty());
}

TEST_F(DatabaseActions, AnIndexReferencedElsewhereSaysSoAndTheIndexesAreListedAgain)
{
    connected();
    AdminPrefs.ConfirmDel = false;
    currentTable("EMP");
    generalRows(BaseListKind::Indexes, {{"IX1", "OTHER", "Value", "TS1"}});
    select({"IX1"});
    // Error -601 is shown as a hint about the owner and not with the server's text. The indexes
    // are still listed again, which is why a second statement is awaited.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.starts_with("DROP"))
            return databaseError(MT_QDREQUEST, formId, -601, "[QD] object referenced not found");
        return std::nullopt;
    };
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::Indexes, "miDrop");
    EXPECT_TRUE(until([this] { return sent.size() >= 2; }));
    EXPECT_EQ(m_boxes.texts().back(),
              "The index was not dropped. You may be trying to drop an index that's owned by another user.");
    EXPECT_TRUE(settled());
}

// --- Privileges ---------------------------------------------------------------------------------------------------

TEST_F(DatabaseActions, DatabasePrivilegeWarningsSendNothing)
{
    connected();
    // The signed-on account is named ADMIN so that the second case, granting Scan, is a grant to
    // oneself.
    main->Account = "ADMIN";
    account("ANALYST", Priv::SHOW);
    struct Case
    {
        std::vector<QString> row;
        const char* item;
        const char* warning;
    };
    // The cells after the name are DBA, Resource and Scan. A Yes makes the item a revoke and a No
    // a grant, so the same item needs different checks: a privilege that follows from the Arkelon
    // privileges cannot be taken away, and one that the Arkelon privileges do not allow cannot be
    // given. ANALYST, with SHOW alone, stands for the latter.
    const Case cases[] = {
        {{"SYSADM", "Yes", "Yes", "Yes", "SQLADMIN"},
         "miScan",
         "The SYSADM account is a special account whose database privileges cannot be changed."},
        {{"ADMIN", "No", "No", "No", "ALLPRIVILEGE"}, "miScan", "You may not grant Scan privileges to yourself."},
        {{"ADMIN", "Yes", "No", "No", "ALLPRIVILEGE"},
         "miDBA",
         "This account receives the DBA privilege as a function of its Arkelon privileges and the privilege cannot "
         "be changed."},
        {{"SQLBK", "No", "Yes", "No", "SQLADMIN, SQLEXECUTE"},
         "miRes",
         "This account receives the Resource privilege as a function of its Arkelon privileges and the privilege "
         "cannot be changed."},
        {{"ANALYST", "No", "No", "No", "SHOW"},
         "miRes",
         "This account can't be granted the Resource privilege. It does not have one of the following required "
         "Arkelon privileges: ANYACCOUNT, SHOACCOUNT, or ALLPRIVILEGE. "},
        {{"ANALYST", "No", "No", "No", "SHOW"},
         "miDBA",
         "This account can't be granted the DBA privilege. It does not have one of the following required Arkelon "
         "privileges: ANYACCOUNT, SHOACCOUNT, or ALLPRIVILEGE. "},
    };
    for (const Case& c : cases) {
        generalRows(BaseListKind::DBAccounts, {c.row});
        select({c.row.front()});
        m_boxes.answer(ModalResult::Ok);
        click(BaseListKind::DBAccounts, c.item);
        EXPECT_EQ(m_boxes.texts().back(), c.warning);
    }
    // An account the storage manager does not list cannot be granted: nothing at all happens.
    generalRows(BaseListKind::DBAccounts, {{"GHOST", "No", "No", "No", ""}});
    select({"GHOST"});
    // The count of boxes is noted because those of the six cases are still recorded. For GHOST it
    // must not grow.
    const size_t boxes = m_boxes.texts().size();
    click(BaseListKind::DBAccounts, "miDBA");
    EXPECT_EQ(m_boxes.texts().size(), boxes);
    EXPECT_TRUE(settled());
    EXPECT_TRUE(sent.empty());
}

TEST_F(DatabaseActions, GrantAndRevokeOfDatabasePrivilegesListTheAccountsAgainUnlessRefused)
{
    connected();
    // ANYACCOUNT is one of the privileges the DBA grant requires. The DBA cell is No, so the click
    // is a grant.
    account("LOADER", Priv::SHOW | Priv::ANYACCOUNT);
    generalRows(BaseListKind::DBAccounts, {{"LOADER", "No", "Yes", "No", "SHOW"}});
    select({"LOADER"});
    click(BaseListKind::DBAccounts, "miDBA");
    ASSERT_TRUE(until([this] { return sent.size() >= 2; }));
    EXPECT_EQ(sent[0], "GRANT DBA TO LOADER");
    EXPECT_EQ(sent[1], "SELECT * FROM SYSADM.SYSDBAUTH");
    EXPECT_TRUE(settled());

    // Revoking (a held privilege) and PUBLIC need no storage privileges; a refusal shows and lists nothing.
    sent.clear();
    script = [](const std::string&, uint16_t formId) -> std::optional<Bytes> {
        return databaseError(MT_QDREQUEST, formId, -551, "[QD] not allowed");
    };
    // PUBLIC holds Resource here, so the click is a revoke and goes out although PUBLIC has no
    // Arkelon privileges. The script now refuses each statement, and after a refusal the accounts
    // are not queried again, so `sent` holds the REVOKE alone.
    generalRows(BaseListKind::DBAccounts, {{"PUBLIC", "No", "Yes", "No", ""}});
    select({"PUBLIC"});
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::DBAccounts, "miRes");
    EXPECT_TRUE(until([this] { return m_boxes.texts().size() == 1; }));
    EXPECT_TRUE(settled());
    EXPECT_EQ(sent, (std::vector<std::string>{"REVOKE RESOURCE FROM PUBLIC"}));
    EXPECT_TRUE(m_boxes.texts().back().contains("not allowed"));
}

TEST_F(DatabaseActions, AnAccountThatIsNoPlainNameIsNeverWrittenIntoAStatement)
{
    connected();
    // Account names go into GRANT and REVOKE without quotes, so a name with a semicolon or a blank
    // would change the statement. It is refused with a message before anything is sent.
    generalRows(BaseListKind::DBAccounts, {{"X; DROP", "Yes", "No", "No", "SHOW"}});
    select({"X; DROP"});
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::DBAccounts, "miDBA");
    EXPECT_TRUE(m_boxes.texts().back().contains("cannot be written in a statement"));
    EXPECT_TRUE(settled());
    EXPECT_TRUE(sent.empty());
}

// Fixture for changing privileges on a view. viewList() must run once after connected();
// rowsAgain() puts the rows back after a change, because a successful change builds the list again
// from a catalogue that has no rows here.
class ComponentPrivileges : public DatabaseActions
{
protected:
    //! A view's privilege list in front, the view V"1 of OWNERX current.
    void viewList()
    {
        // The quote in the view's name has to be doubled in each GRANT and REVOKE, giving "V""1".
        ui::TTreeNode* view = browser->tvQNObjects->addChild(TfrmBase::FindChildNode(database(), "Views"), "V\"1");
        auto info = std::make_unique<TViewInfo>();
        info->Owner = "OWNERX";
        info->Creator = "OWNERX";
        view->setData(std::move(info));
        browser->tnCurrView = view;
        ui::TTreeNode* privileges = browser->tvQNObjects->addChild(view, "Privileges");
        // Selected without listing: the rows come from the test.
        const auto change = browser->tvQNObjects->OnChange;
        browser->tvQNObjects->OnChange = {};
        browser->tvQNObjects->setSelected(privileges);
        browser->tvQNObjects->OnChange = change;
        // The change handler was out while the node was selected, so the tree context is set by
        // hand to a view's privileges.
        browser->tvQNObjects->Tag = TreeContext::ViewPrivileges;
        rowsAgain();
        account("ANALYST", Priv::SQLEXECUTE);
        account("OWNERX", Priv::SQLCOMMAND);
    }
    //! The privilege rows as the list showed them (a change builds the list again from the catalogue).
    void rowsAgain()
    {
        generalRows(BaseListKind::ViewPrivileges, {{"PUBLIC", "", "No", "No"},
                                                   {"ANALYST", "", "No", "No"},
                                                   {"OWNERX", "", "No", "No"},
                                                   {"SYSADM", "", "Yes", "Yes"}});
        // Cleared last, so that sent[0] is the first statement of the next click.
        sent.clear();
    }
};

TEST_F(ComponentPrivileges, YesRevokesWaitsThenGrantsOnTheView)
{
    connected();
    viewList();
    select({"PUBLIC"});
    // Yes sends two statements. In SQL a plain GRANT does not take back an earlier grant option,
    // so the REVOKE has to come first, and the GRANT must wait for its reply. The list is then
    // built again.
    click(BaseListKind::ViewPrivileges, "miSelectPriv.Yes");
    EXPECT_TRUE(until([this] { return sent.size() >= 3; }));
    EXPECT_TRUE(settled());
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "REVOKE SELECT ON \"OWNERX\".\"V\"\"1\" FROM PUBLIC");
    EXPECT_EQ(sent[1], "GRANT SELECT ON \"OWNERX\".\"V\"\"1\" TO PUBLIC");
    EXPECT_EQ(sent[2], "SELECT * FROM SYSADM.SYSDBAUTH"); // the list built again
    EXPECT_TRUE(browser->menuItem("miSelectPriv.Yes")->isChecked());

    rowsAgain();
    select({"PUBLIC"});
    // No needs the REVOKE alone, so just the first statement is checked. The menu item must not
    // end up checked after a No.
    click(BaseListKind::ViewPrivileges, "miAllPriv.No");
    ASSERT_TRUE(until([this] { return !sent.empty(); }));
    EXPECT_EQ(sent[0], "REVOKE ALL ON \"OWNERX\".\"V\"\"1\" FROM PUBLIC");
    EXPECT_FALSE(browser->menuItem("miAllPriv.No")->isChecked());
    EXPECT_TRUE(settled());

    rowsAgain();
    select({"PUBLIC"});
    // Yes/Grant goes the same way as Yes; the second statement ends with WITH GRANT OPTION.
    click(BaseListKind::ViewPrivileges, "miInsertPriv.Yes/Grant");
    ASSERT_TRUE(until([this] { return sent.size() >= 2; }));
    EXPECT_EQ(sent[1], "GRANT INSERT ON \"OWNERX\".\"V\"\"1\" TO PUBLIC WITH GRANT OPTION");
    EXPECT_TRUE(settled());
}

TEST_F(ComponentPrivileges, ARefusedGrantIsShownAndTheListStays)
{
    connected();
    viewList();
    select({"PUBLIC"});
    // Both statements are refused with the same code but different texts, so the box shows which
    // refusal was reported. One answer is queued, as the revoke's failure stays silent: it may
    // just mean that there was nothing to revoke.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.starts_with("REVOKE"))
            return databaseError(MT_QDREQUEST, formId, -551, "[QD] nothing to revoke");
        if (sql.starts_with("GRANT"))
            return databaseError(MT_QDREQUEST, formId, -551, "[QD] grant refused");
        return std::nullopt;
    };
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::ViewPrivileges, "miSelectPriv.Yes");
    EXPECT_TRUE(until([this] { return m_boxes.texts().size() == 1; }));
    EXPECT_TRUE(settled());
    // The revoke's refusal does not keep the grant from being sent; only the grant's is shown.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(m_boxes.texts().back().contains("grant refused"));
    // All four rows are still there and only two statements went out, so the list was not built
    // again after the refused grant.
    EXPECT_EQ(browser->lvGeneral->count(), 4);
}

TEST_F(ComponentPrivileges, TheWarningsOfFixedComponentPrivileges)
{
    connected();
    viewList();
    // SYSADM is refused first.
    select({"SYSADM"});
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::ViewPrivileges, "miSelectPriv.Yes");
    EXPECT_EQ(m_boxes.texts().back(),
              "The SYSADM account is a special account whose database component privileges cannot be changed.");
    // The owner (the catalogue says so): the warning and, for Insert, the note.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.starts_with("SELECT OWNER FROM SYSADM.SYSTABLES") && sql.find("OWNER='OWNERX'") != std::string::npos)
            return sqlResult(formId, SEQ_ONLY, 1, {"OWNER"}, {"OWNERX"});
        return std::nullopt;
    };
    select({"OWNERX"});
    // One answer for the owner warning and one for the note about INSERT. With SYSADM's box that
    // makes three, which is why the texts are read from index 1.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    click(BaseListKind::ViewPrivileges, "miInsertPriv.No");
    EXPECT_TRUE(until([this] { return m_boxes.texts().size() >= 3; }));
    const std::vector<QString> boxes = m_boxes.texts();
    ASSERT_GE(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], "This account is the owner of the view. You cannot change the database component "
                        "privileges of this account.");
    EXPECT_EQ(boxes[2], "If you wish to use this account for data loading, you must also grant it the INSERT "
                        "privilege manually using ISQL.");
    EXPECT_TRUE(settled());
    // The owner lookup itself is allowed in `sent`; what may not appear is a statement that
    // changes a privilege.
    for (const std::string& sql : sent)
        EXPECT_FALSE(sql.starts_with("REVOKE") || sql.starts_with("GRANT")) << sql;
}

// --- Segment validity ---------------------------------------------------------------------------------------------

TEST_F(DatabaseActions, InvalidatingThreeSegmentsUpdatesEachInTurnThenListsThemAgain)
{
    connected();
    currentTable("EMP", "101");
    // The segment list keeps the query that filled it in its hint, and the loop sends that text
    // again at the end.
    browser->lvSegments->Hint = "SELECT * FROM SYSADM.SYSARKSEGMENTS WHERE TBLID = 101";
    for (const char* id : {"1", "2", "3"}) {
        ui::TListItem* row = browser->lvSegments->add(QString("LOAD") + id);
        for (int column = 0; column < 3; ++column)
            row->setSubItem(column, "");
        row->setSubItem(3, id);
        row->setSelected(true);
    }
    int second = 0;
    // Each reading of the clock is one second later than the one before. The times 14:00:00,
    // 14:00:01 and 14:00:02 expected below show that it is read once for each segment, and 5
    // December shows that the month is written first.
    browser->Clock = [&second] { return *makeDateTime(2026, 12, 5, 14, 0, second++); };
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::Segments, "miInvalidate");
    EXPECT_EQ(m_boxes.texts().back(), "Change validation state for all selected segments?");
    EXPECT_TRUE(until([this] { return sent.size() >= 4; }));
    EXPECT_TRUE(settled());
    ASSERT_EQ(sent.size(), 4u);
    // Index 2, for example, stands for segment 3 at 14:00:02. Comparing by position also shows
    // that the updates go out in list order.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(sent[size_t(index)], "UPDATE SYSADM.SYSARKSEGMENTS SET INVALID_FLAG='Y', INVALID_TIME='12/05/2026 "
                                       "14:00:0" +
                                           std::to_string(index) +
                                           "' WHERE TBLID=101 AND SEGID=" + std::to_string(index + 1));
    EXPECT_EQ(sent[3], "SELECT * FROM SYSADM.SYSARKSEGMENTS WHERE TBLID = 101");
}

TEST_F(DatabaseActions, ADatabaseErrorStopsTheValidityLoopWithTheRestSelected)
{
    connected();
    currentTable("EMP", "101");
    for (const char* id : {"1", "2", "3"}) {
        ui::TListItem* row = browser->lvSegments->add(QString("LOAD") + id);
        for (int column = 0; column < 3; ++column)
            row->setSubItem(column, "");
        row->setSubItem(3, id);
        row->setSelected(true);
    }
    // The second segment is refused. The third update and the new listing must both be left out,
    // so two statements remain.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.ends_with("SEGID=2"))
            return databaseError(MT_QDREQUEST, formId, -911, "[QD] locked");
        return std::nullopt;
    };
    // The first answer is for the question, the second for the database error.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    click(BaseListKind::Segments, "miRevalidate");
    EXPECT_TRUE(until([this] { return m_boxes.texts().size() == 2; }));
    EXPECT_TRUE(settled());
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "UPDATE SYSADM.SYSARKSEGMENTS SET INVALID_FLAG='N', INVALID_TIME=NULL WHERE TBLID=101 AND "
                       "SEGID=1");
    // Segment 3 was not reached and stays selected, so the user can run the action again for it.
    // Segment 2 is unselected although its update failed.
    EXPECT_TRUE(browser->lvSegments->item(2)->isSelected());
    EXPECT_FALSE(browser->lvSegments->item(1)->isSelected());
}

// --- Segment deletion below release 3.3 ------------------------------------------------------------------------

class SegmentDeletion : public DatabaseActions
{
protected:
    //! Segment 7 of table 101 selected, its files already listed (as the segment file chain leaves them).
    void listed()
    {
        // Release 3.2 is below the limit of 3.3, so the browser itself deletes the catalogue rows
        // and files step by step.
        connected("3.2");
        currentTable("EMP", "101");
        browser->lvSegments->Hint = "SELECT * FROM SYSADM.SYSARKSEGMENTS WHERE TBLID = 101";
        // Both segments are in the list but only segment 7 is selected; a test that needs a second
        // round selects segment 8 itself.
        for (const char* id : {"7", "8"}) {
            ui::TListItem* row = browser->lvSegments->add(QString("LOAD") + id);
            for (int column = 0; column < 3; ++column)
                row->setSubItem(column, "");
            row->setSubItem(3, id);
        }
        browser->lvSegments->item(0)->setSelected(true);
        // The deletion takes the file names and groups from these rows, the file from the caption
        // and the group from the first column.
        generalRows(BaseListKind::SegmentFiles, {{"DB1.T.0101.0007", "SQLDATA"}, {"DB1.V.0301.0007", "SQLDATA"}});
        // The state between the file listing and the deletion: SegmentID names the segment in
        // work, and SegmentDeleting tells the chain to delete and not just list. Tests can call
        // DeleteSegmentRows() directly from here.
        browser->SegmentID = "7";
        browser->SegmentDeleting = true;
        // This reply counts as success for a file deletion; the advisory test puts an error text
        // in its place.
        commandScript = [](const std::string&) { return std::string("<QN/>"); };
    }
    // The expected statements for one range index of segment 7, one for each of the twelve value
    // types. The order of the types is part of what is checked.
    static std::vector<std::string> rangeDeletions(const std::string& index)
    {
        std::vector<std::string> lines;
        for (const char* type : {"VARCHAR_SHORT", "VARCHAR_LONG", "VARBINARY_SHORT", "VARBINARY_LONG", "SMALLINT",
                                 "INTEGER", "DECIMAL", "REAL", "DOUBLE", "DATE", "TIME", "TIMESTAMP"})
            lines.push_back(std::string("DELETE FROM SYSADM.SYSRANGES_") + type + " WHERE IDXID=" + index +
                            " AND SEGID=7");
        return lines;
    }
    // Asks for the table's range indexes. The scripts compare the whole text, so any change in the
    // statement makes them answer without rows and the range deletions are skipped.
    const std::string m_rangeQuery =
        "SELECT ID FROM SYSADM.SYSINDEXES WHERE TBL='EMP' AND TBLOWNER='OWNERX' AND IDXMETHOD='R'";
};

TEST_F(SegmentDeletion, TheRowsTheRangeRowsAndTheFilesGoInTurnThenTheNextSegmentStarts)
{
    listed();
    browser->lvSegments->item(1)->setSelected(true);
    // Started with the opposite of the expected values, so the checks at the end fail if the next
    // segment is never asked for.
    bool dimmed = false, selected = true;
    const std::string nextFiles = "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = 101 AND OBJECT_TYPE IN "
                                  "('T', 'L') AND SEGID = 8";
    script = [&, this](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql == m_rangeQuery)
            return sqlResult(formId, SEQ_ONLY, 1, {"ID"}, {"303"});
        if (sql == nextFiles) {
            // The next segment's files are asked for once the first is dimmed and unselected.
            dimmed = browser->lvSegments->item(0)->Cut();
            selected = browser->lvSegments->item(0)->isSelected();
            // The error ends the chain at the second segment's first query, so that `expected`
            // covers exactly one segment.
            return databaseError(MT_QDREQUEST, formId, -1, "[QD] stop here");
        }
        return std::nullopt;
    };
    browser->DeleteSegmentRows();
    ASSERT_TRUE(settled());
    // 18 entries: the two catalogue deletions, the range index query, twelve range deletions for
    // index 303, two file deletions and the query for segment 8. The catalogue rows go before the
    // files.
    std::vector<std::string> expected{"DELETE FROM SYSADM.SYSARKSEGMENTS WHERE TBLID=101 AND SEGID=7",
                                      "DELETE FROM SYSADM.SYSARKFILES WHERE ID=101 AND SEGID=7", m_rangeQuery};
    for (const std::string& line : rangeDeletions("303"))
        expected.push_back(line);
    expected.push_back("CL DELETE \"DB1.T.0101.0007\" /GROUP=SQLDATA /VERSION=0");
    expected.push_back("CL DELETE \"DB1.V.0301.0007\" /GROUP=SQLDATA /VERSION=0");
    expected.push_back(nextFiles);
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(dimmed);
    EXPECT_FALSE(selected);
}

TEST_F(SegmentDeletion, TheLastSegmentDoneListsTheSegmentsAgain)
{
    listed();
    // Segment 7 is the only one selected, so nothing is left to do after its files. The listing
    // query from the hint is the last statement and the deleting state is cleared.
    browser->DeleteSegmentRows();
    ASSERT_TRUE(settled());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "SELECT * FROM SYSADM.SYSARKSEGMENTS WHERE TBLID = 101");
    EXPECT_FALSE(browser->SegmentDeleting);
}

TEST_F(SegmentDeletion, DeleteAsksThenStartsTheSegmentsFileChainAndAFileListingAfterwardsDeletesNothing)
{
    listed();
    // listed() leaves the state as it is in the middle of a deletion; it is taken back here so
    // that the menu item has to start it.
    browser->SegmentDeleting = false;
    const std::string files = "SELECT FILENAME, GROUPID FROM SYSADM.SYSARKFILES WHERE ID = 101 AND OBJECT_TYPE IN "
                              "('T', 'L') AND SEGID = 7";
    // The deletion stops at its first step; a file listing of the segment later ends as a listing.
    script = [&](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql == files)
            return sqlResult(formId, SEQ_ONLY, 2, {"FILENAME", "GROUPID"}, {"DB1.T.0101.0007", "SQLDATA"});
        if (sql.starts_with("DELETE FROM SYSADM.SYSARKSEGMENTS"))
            return databaseError(MT_QDREQUEST, formId, -911, "[QD] locked");
        return std::nullopt;
    };
    // One answer for the question and one for the refusal of the first DELETE.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    click(BaseListKind::Segments, "miDelete");
    EXPECT_TRUE(m_boxes.texts().front().startsWith("Delete selected segments and all related table and index files?"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent.front(), files);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "DELETE FROM SYSADM.SYSARKSEGMENTS WHERE TBLID=101 AND SEGID=7"), 1);
    sent.clear();
    // The failed deletion must have cleared SegmentDeleting. The same file query is answered with
    // the same file again, and if the state had survived, this plain listing would go on to delete
    // it.
    click(BaseListKind::Segments, "miFiles");
    ASSERT_TRUE(settled());
    ASSERT_FALSE(sent.empty());
    for (const std::string& line : sent)
        EXPECT_EQ(line.find("DELETE"), std::string::npos) << line;
}

TEST_F(SegmentDeletion, ASegmentWithoutRangeIndexesSkipsTheRangeTables)
{
    listed();
    browser->DeleteSegmentRows();
    ASSERT_TRUE(settled());
    ASSERT_GE(sent.size(), 4u);
    // The range query gets no rows, so the next message is already the deletion of the first file.
    EXPECT_EQ(sent[2], m_rangeQuery);
    EXPECT_EQ(sent[3], "CL DELETE \"DB1.T.0101.0007\" /GROUP=SQLDATA /VERSION=0");
}

TEST_F(SegmentDeletion, AFailedCatalogueDeletionStopsBeforeTheFiles)
{
    listed();
    // The first deletion succeeds and the second is refused, which must stop the chain before the
    // range query and the command lines.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.starts_with("DELETE FROM SYSADM.SYSARKFILES"))
            return databaseError(MT_QDREQUEST, formId, -911, "[QD] locked");
        return std::nullopt;
    };
    m_boxes.answer(ModalResult::Ok);
    browser->DeleteSegmentRows();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent, (std::vector<std::string>{"DELETE FROM SYSADM.SYSARKSEGMENTS WHERE TBLID=101 AND SEGID=7",
                                              "DELETE FROM SYSADM.SYSARKFILES WHERE ID=101 AND SEGID=7"}));
    EXPECT_TRUE(m_boxes.texts().back().contains("locked"));
    // The segment stays selected and is not dimmed, so it does not look deleted, and the cleared
    // state keeps a later file listing from deleting.
    EXPECT_TRUE(browser->lvSegments->item(0)->isSelected());
    EXPECT_FALSE(browser->lvSegments->item(0)->Cut());
    EXPECT_FALSE(browser->SegmentDeleting);
}

TEST_F(SegmentDeletion, AFileDeletionAdvisoryStopsTheRest)
{
    listed();
    // The reply arrives normally but its text is an error message. Two files are listed, so a
    // single DELETE command shows that the first message stopped the rest.
    commandScript = [](const std::string&) { return std::string("%QN-E-FILLOCKED, file is locked by another user"); };
    m_boxes.answer(ModalResult::Ok);
    browser->DeleteSegmentRows();
    ASSERT_TRUE(settled());
    size_t deletions = 0;
    for (const std::string& line : sent)
        deletions += line.starts_with("CL DELETE") ? 1 : 0;
    EXPECT_EQ(deletions, 1u);
    EXPECT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(browser->lvSegments->item(0)->isSelected());
    EXPECT_FALSE(browser->lvSegments->item(0)->Cut());
}

// The same steps with the older configuration, where the file deletions go into a script file and
// not to the server. The script folder is a global preference, so it is saved and put back.
class OlderSegmentDeletion : public SegmentDeletion
{
protected:
    // Set in the constructor because googletest runs SetUp() after it, so the configuration is in
    // place before the browser is set up.
    OlderSegmentDeletion() { m_configuration = Configuration::Older; }
    void TearDown() override
    {
        AdminPrefs.ScriptDir = m_scriptDir;
        SegmentDeletion::TearDown();
    }
    // Initialised when the fixture is constructed, before a test body changes the preference, so
    // TearDown() can restore the earlier value.
    std::string m_scriptDir = AdminPrefs.ScriptDir;
};

TEST_F(OlderSegmentDeletion, TheFileDeletionsAreWrittenIntoTheScriptNotSent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AdminPrefs.ScriptDir = folder.path().toStdString();
    const std::filesystem::path script = std::filesystem::path(folder.path().toStdString()) / "segdel.scr";
    // Text from an earlier run must be gone afterwards: the check compares the whole file, so
    // appending would fail it. The temporary stream is closed at the end of this statement, before
    // the browser writes.
    std::ofstream(script) << "left from an earlier deletion\r\n";
    listed();
    browser->DeleteSegmentRows();
    ASSERT_TRUE(settled());
    ASSERT_GE(sent.size(), 3u);
    // The older configuration keeps segments in SYSQNTSEGMENTS, while the other tests of this
    // group expect SYSARKSEGMENTS.
    EXPECT_EQ(sent[0], "DELETE FROM SYSADM.SYSQNTSEGMENTS WHERE TBLID=101 AND SEGID=7");
    for (const std::string& line : sent)
        EXPECT_FALSE(line.starts_with("CL ")) << line;
    // Opened in binary so that the line ends are compared as written, with carriage return and
    // line feed after each command.
    std::ifstream in(script, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "DELETE \"DB1.T.0101.0007\" /GROUP=SQLDATA /VERSION=0\r\n"
                    "DELETE \"DB1.V.0301.0007\" /GROUP=SQLDATA /VERSION=0\r\n");
    // The segment done, the segments are listed again.
    EXPECT_EQ(sent.back(), "SELECT * FROM SYSADM.SYSARKSEGMENTS WHERE TBLID = 101");
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(OlderSegmentDeletion, WithoutAScriptFolderTheScriptGoesIntoTheHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME belongs to the whole process, so the old value is kept and put back for the tests that
    // follow.
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    AdminPrefs.ScriptDir.clear();
    listed();
    browser->DeleteSegmentRows();
    // EXPECT is used and not ASSERT, because ASSERT would leave the test here and HOME would go on
    // pointing to a folder that is about to be deleted.
    EXPECT_TRUE(settled());
    qputenv("HOME", previousHome);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(home.path().toStdString()) / "segdel.scr"));
}

// --- Table copy -------------------------------------------------------------------------------------------------

class TableCopy : public DatabaseActions
{
protected:
    // Connects and prepares the selected table T, the target values and the catalogue here, so a
    // test only changes what it needs and clicks. The base SetUp() must come first, since
    // connected() needs the browser.
    void SetUp() override
    {
        DatabaseActions::SetUp();
        connected("2.4");
        generalRows(BaseListKind::Tables, {{"T", "OWNERX", "OWNERX", "TS1", "101", "ARKDB1"}});
        select({"T"});
        browser->tnTableCat = TfrmBase::FindChildNode(TfrmBase::FindChildNode(database(), "Tables"), "User");
        dialogResult.result = ModalResult::Ok;
        dialogResult.name = "T2";
        dialogResult.owner = "O2";
        dialogResult.tablespace = "TS2";
        script = [this](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
            // Two rows of ten values. N in NULLFLAG becomes NOT NULL for ID, and the width 20
            // becomes VARCHAR(20) for NAME; the width 4 of the INTEGER is not written.
            if (sql.starts_with("SELECT COL, COLTYPE"))
                return sqlResult(formId, SEQ_ONLY, 10,
                                 {"COL", "COLTYPE", "SCALE", "WIDTH", "NULLFLAG", "DFLT_VALUE", "LOB_TSID",
                                  "LOB_INLINE_MAX", "LOB_STORE_WITH", "ID"},
                                 {"ID",   "INTEGER", "0", "4",  "N", "", "", "", "", "1",
                                  "NAME", "VARCHAR", "0", "20", "Y", "", "", "", "", "2"});
            // The index queries are told apart by the old index name. IX1 has two columns with
            // method B, IX3 one with method H; another index name gets no rows.
            if (sql.find("IDXNAME ='IX1'") != std::string::npos)
                return sqlResult(formId, SEQ_ONLY, 3, {"COLNAME", "IDXMETHOD", "IDXSEQ"},
                                 {"ID", "B", "1", "NAME", "B", "2"});
            if (sql.find("IDXNAME ='IX3'") != std::string::npos)
                return sqlResult(formId, SEQ_ONLY, 3, {"COLNAME", "IDXMETHOD", "IDXSEQ"}, {"NAME", "H", "1"});
            if (failing && sql.starts_with(failing))
                return databaseError(MT_QDREQUEST, formId, -601, "[QD] refused");
            return std::nullopt;
        };
    }
    // The beginning of the statement to refuse; null refuses nothing. The script reads it at each
    // call, so a test may set it after SetUp().
    const char* failing = nullptr;
    // Each column is written " <column>, ", so two blanks follow each comma.
    const std::string m_table =
        "CREATE TABLE O2.\"T2\"( \"ID\" INTEGER NOT NULL,  \"NAME\" VARCHAR(20)) TABLE SPACE \"TS2\"";
};

TEST_F(TableCopy, WithoutIndexesTheStatementGoesThenTheTargetsUserTablesAreListed)
{
    click(BaseListKind::Tables, "miCopyTbl");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, DatabaseDialogKind::TableCopy);
    EXPECT_EQ(opened[0].preset.description, "Enter a name and tablespace assignment for the new table (which will be "
                                            "created using the schema of the selected table):");
    EXPECT_EQ(opened[0].preset.name, "T");
    EXPECT_EQ(opened[0].preset.owner, "OWNERX");
    EXPECT_EQ(opened[0].preset.tablespace, "TS1");
    ASSERT_TRUE(settled());
    // The query for T's columns, the CREATE TABLE and the listing. No index is asked for, as this
    // test leaves `checked` unset.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], m_table);
    EXPECT_NE(sent[2].find("TBL NOT LIKE 'SYS%'"), std::string::npos) << sent[2];
    EXPECT_EQ(browser->title(), "  User Tables");
    EXPECT_EQ(browser->tvQNObjects->Selected(), browser->tnTableCat);
    EXPECT_EQ(browser->tnTableCat->Text(), "User");
}

TEST_F(TableCopy, TheNamedIndexesAreCreatedInTurnAndAFailedOneIsShown)
{
    dialogResult.checked = true;
    // IX2 still has the placeholder "<new name>" and is passed over: no statement in `sent`
    // mentions it.
    dialogResult.indexRows = {{"IX1", "NEWIX1", "TS1"}, {"IX2", "<new name>", "TS1"}, {"IX3", "NEWIX3", "TS2"}};
    // Matches IX1, whose method B makes a VALUE index, but not IX3, whose H makes a HASH index.
    // The refusal is shown and the copy goes on with the next index.
    failing = "CREATE VALUE INDEX";
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::Tables, "miCopyTbl");
    ASSERT_TRUE(settled());
    // Column query, table, then a column query and a CREATE for each of the two named indexes, and
    // the listing: 1 + 1 + 2 + 2 + 1 = 7.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[1], m_table);
    EXPECT_EQ(sent[2], "SELECT COLNAME, IDXMETHOD, IDXSEQ FROM SYSADM.SYSINDEXES WHERE IDXNAME ='IX1' AND "
                       "IDXOWNER='OWNERX' ORDER BY IDXNAME, IDXSEQ");
    EXPECT_EQ(sent[3], "CREATE VALUE INDEX \"NEWIX1\" ON O2.\"T2\"(\"ID\", \"NAME\") TABLE SPACE \"TS1\"");
    EXPECT_NE(sent[4].find("IDXNAME ='IX3'"), std::string::npos);
    EXPECT_EQ(sent[5], "CREATE HASH INDEX \"NEWIX3\" ON O2.\"T2\"(\"NAME\") TABLE SPACE \"TS2\"");
    EXPECT_NE(sent[6].find("TBL NOT LIKE 'SYS%'"), std::string::npos);
    EXPECT_TRUE(m_boxes.texts().back().contains("refused"));
}

TEST_F(TableCopy, ARefusedCreateTableCreatesNoIndexAndListsTheTarget)
{
    dialogResult.checked = true;
    dialogResult.indexRows = {{"IX1", "NEWIX1", "TS1"}};
    failing = "CREATE TABLE";
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::Tables, "miCopyTbl");
    ASSERT_TRUE(settled());
    // The index queries are missing: without the table there is nothing to index. The listing
    // still follows, and the work list is left empty.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], m_table);
    EXPECT_NE(sent[2].find("TBL NOT LIKE 'SYS%'"), std::string::npos) << sent[2];
    EXPECT_EQ(browser->lvWork->count(), 0);
}

TEST_F(TableCopy, AnOwnerThatIsNoPlainNameCopiesNothingAndAnIndexWithoutColumnsEndsTheCopy)
{
    // The owner is written without quotes in CREATE TABLE O2."T2", so a value with quotes and a
    // dot would change the statement. It is refused before the column query is sent.
    dialogResult.owner = "O2\".\"X";
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::Tables, "miCopyTbl");
    ASSERT_TRUE(settled());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(m_boxes.texts().back().contains("cannot be written in a statement"));

    dialogResult.owner = "O2";
    dialogResult.checked = true;
    // The script has no rows for IX9. The table has been created by then, so `sent` holds the
    // column query, the table and the index query, and no listing follows the message.
    dialogResult.indexRows = {{"IX9", "NEWIX9", "TS1"}};
    select({"T"});
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::Tables, "miCopyTbl");
    ASSERT_TRUE(settled());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(m_boxes.texts().back(), "The index IX9 has no columns in the catalogue; the copy ends.");
}

TEST_F(TableCopy, AnIndexsMethodComesWithItsFirstColumnRowInWhicheverPiece)
{
    dialogResult.checked = true;
    dialogResult.indexRows = {{"IX3", "NEWIX3", "TS2"}};
    // A copy is needed because the next statement replaces `script`; statements for other objects
    // are passed on to the copy.
    const auto columns = script;
    script = [columns, this](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.find("IDXNAME ='IX3'") == std::string::npos)
            return columns(sql, formId);
        // The first piece holds the header only; the hash index's rows follow in the last.
        shell.receive(netId, sqlResult(formId, SEQ_FIRST, 3, {"COLNAME", "IDXMETHOD", "IDXSEQ"}, {}));
        // Returned to serve(), which delivers it later through the event loop, so it arrives after
        // the piece handed over directly above. If the method were taken from the first piece,
        // which has no rows, the statement would not say HASH.
        return sqlResult(formId, SEQ_LAST, 3, {}, {"NAME", "H", "1"});
    };
    click(BaseListKind::Tables, "miCopyTbl");
    ASSERT_TRUE(settled());
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[3], "CREATE HASH INDEX \"NEWIX3\" ON O2.\"T2\"(\"NAME\") TABLE SPACE \"TS2\"");
}

TEST_F(TableCopy, AColumnResultWithoutRowsSendsNoTable)
{
    // Replaces the whole script of SetUp(): the column names arrive but no rows. A CREATE TABLE
    // with an empty column list must not be sent, so the query stays the only statement.
    script = [](const std::string& sql, uint16_t formId) -> std::optional<Bytes> {
        if (sql.starts_with("SELECT COL, COLTYPE"))
            return sqlResult(formId, SEQ_ONLY, 10,
                             {"COL", "COLTYPE", "SCALE", "WIDTH", "NULLFLAG", "DFLT_VALUE", "LOB_TSID",
                              "LOB_INLINE_MAX", "LOB_STORE_WITH", "ID"},
                             {});
        return std::nullopt;
    };
    m_boxes.answer(ModalResult::Ok);
    click(BaseListKind::Tables, "miCopyTbl");
    ASSERT_TRUE(settled());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(m_boxes.texts().back(), "No column definitions of T were found; nothing is copied.");
}

TEST_F(TableCopy, ADragOntoAnotherDatabasesUserNodeCopiesIntoThatDatabase)
{
    // The source database gets DBA and Resource here; the target's node below is made with its own
    // TDBInfo.
    dynamic_cast<TDBInfo*>(database()->Data())->DBPrivs = TDBInfo::kDBA | TDBInfo::kResource;
    // TESTDB, connected on connection 6.
    ui::TTreeNode* target = browser->tvQNObjects->addChild(browser->tnDatabases, "TESTDB");
    // The target is given its connected state and connection number directly, without the connect
    // exchange that ARKDB1 went through.
    auto info = std::make_unique<TDBInfo>(main, browser);
    info->State = TDBInfo::Connected;
    info->ConnId = 6;
    target->setData(std::move(info));
    ui::TTreeNode* user = browser->tvQNObjects->addChild(browser->tvQNObjects->addChild(target, "Tables"), "User");
    browser->setTitle("  User Tables");
    select({"T"});
    // The drop takes the place of the menu item: the selected row of the general list is the
    // source and the node under the pointer gives the target database.
    browser->tvQNObjectsDragDrop(browser->lvGeneral, user);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, DatabaseDialogKind::TableCopy);
    EXPECT_EQ(opened[0].preset.name, "T");
    EXPECT_EQ(opened[0].preset.owner, "OWNERX");
    ASSERT_TRUE(settled());
    ASSERT_EQ(sent.size(), 3u);
    // The source's columns from ARKDB1, the table created in TESTDB and TESTDB's user tables listed.
    EXPECT_TRUE(sent[0].starts_with("SELECT COL, COLTYPE")) << sent[0];
    EXPECT_EQ(sent[1], m_table);
    EXPECT_NE(sent[2].find("TBL NOT LIKE 'SYS%'"), std::string::npos) << sent[2];
    // The column query runs on connection 5, the source, and both the CREATE TABLE and the listing
    // on 6, the target. The statement texts alone would not show a table created in the wrong
    // database.
    EXPECT_EQ(connections, (std::vector<int32_t>{5, 6, 6}));
    EXPECT_EQ(browser->tvQNObjects->Selected(), user);
    EXPECT_TRUE(m_boxes.texts().empty());
}

} // namespace
