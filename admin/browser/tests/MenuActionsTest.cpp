// The pop-up menu's actions on the storage lists, answered with the sample site's replies: the clipboard copies,
// Remove and Release loops, Remove on a group, the device items, Lock, Unlock and Enable, the names refused before
// anything is sent, and the actions whose dialogs are still to come ending cleanly.
#include "BrowserFixture.h"

#include "admin/browser/ListKinds.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Status.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>

#include "ui/FileChooser.h"

#include <fstream>
#include <sstream>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

class MenuActions : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        start();
        answerChain();
        ASSERT_FALSE(browser->StartupChain);
        // The pop-up is replaced by a function that does nothing, so a simulated right-click
        // returns at once and the test can choose the item itself.
        browser->popupMenu = [](QPoint) {};
        // AdminPrefs outlives the single test. The setting is put to true here and again in
        // TearDown, because several tests switch the questions off.
        AdminPrefs.ConfirmDel = true;
    }
    void TearDown() override
    {
        // The opener installed by answerDialog holds a pointer to this fixture, so it has to be
        // removed before the fixture goes.
        setStorageDialogOpener({});
        AdminPrefs.ConfirmDel = true;
        BrowserTest::TearDown();
    }

    //! The dialog of the kind answers with the result and records the preset it was given.
    void answerDialog(StorageDialogKind expected, QString result)
    {
        // The opener stays installed until another replaces it, so one call serves several menu
        // actions. The expected kind and the result are captured by value, as the opener runs
        // after answerDialog has returned. An action that asks for another dialog fails the check
        // but still gets the result.
        setStorageDialogOpener(
            [this, expected, result](TfrmBase&, StorageDialogKind kind, const StorageDialogPreset& preset) {
                EXPECT_EQ(kind, expected);
                presets.push_back(preset);
                return result;
            });
    }
    std::vector<StorageDialogPreset> presets;

    void selectRows(ui::TListView& list, const QStringList& captions)
    {
        // Earlier selections are dropped first, so that exactly the named rows are selected
        // afterwards. A caption that is not in the list fails the test before the null row is
        // used.
        list.clearSelection();
        for (const QString& caption : captions) {
            ui::TListItem* row = list.findCaption(caption);
            ASSERT_NE(row, nullptr) << caption.toStdString();
            row->setSelected(true);
        }
    }

    //! Opens the menu on the list as a right-click does, then runs the item.
    void run(ui::TListView* list, const char* item)
    {
        // The right-click comes first because it prepares the menu for the list and its selected
        // rows; the click on the item then acts on that state.
        browser->listMouseUp(list, Qt::RightButton, {});
        browser->menuItemClick(QString::fromLatin1(item));
    }

    //! Answers every line the browser sends until it sends none; the lines in order.
    std::vector<std::string> answerLines(const std::function<std::string(const std::string&)>& replyFor)
    {
        std::vector<std::string> all;
        // The limit of 20 rounds ends the loop even if the browser keeps sending. Removing three
        // accounts takes four rounds with a line, three removals and the new list, and a fifth
        // that finds nothing.
        for (int step = 0; step < 20; ++step) {
            const std::vector<std::string> lines = commands();
            if (lines.empty())
                break;
            all.insert(all.end(), lines.begin(), lines.end());
            // One reply is given per round, made from the last line taken. The next line of a loop
            // is sent in answer to it, so the collected lines show the order in which the browser
            // went on.
            replyText(replyFor(lines.back()));
        }
        return all;
    }
    //! With the site's replies.
    std::vector<std::string> answerAll()
    {
        return answerLines([this](const std::string& line) { return siteReply(line); });
    }
    //! With the same text each time.
    std::vector<std::string> answerEach(std::string_view text)
    {
        return answerLines([text](const std::string&) { return std::string(text); });
    }

    //! A hand-filled general list of the kind, its rows selected as given.
    void fillGeneral(int kind, const std::vector<QStringList>& rows)
    {
        browser->lvGeneral->clear();
        // SetListColumns must run before the rows are added, and it also sets the group and VSET
        // indexes for files. Tests that need another index therefore set it after this call.
        browser->SetListColumns(kind);
        browser->ListKind = kind;
        browser->lvGeneral->setGridLines(true);
        browser->bringToFront(browser->lvGeneral);
        for (const QStringList& cells : rows) {
            ui::TListItem* row = browser->lvGeneral->add(cells[0]);
            // Sub-items are appended in order: cell 1 becomes sub-item 0, so in a row of files
            // cell 6, the group, is sub-item 5.
            for (qsizetype index = 1; index < cells.size(); ++index)
                row->addSubItem(cells[index]);
        }
    }
};

TEST_F(MenuActions, CopyDefaultsPutsTheAccountsDefaultsOnTheClipboard)
{
    select("Accounts");
    answered();
    selectRows(*browser->lvAccts, {"ADMIN"});
    // One selected account is enough for the copy; its three defaults are joined in one line in
    // the form of command qualifiers.
    run(browser->lvAccts, "miCopyDef");
    EXPECT_EQ(QApplication::clipboard()->text(), "GROUP=USERS VSET=PRIMARY1 FSET=DATA");
    EXPECT_EQ(browser->statusText(), " Selected account's GROUP, VSET, FSET copied to Clipboard...");

    select("VSETs/PRIMARY1/FSETs");
    answered();
    // The kind is set by hand and the item clicked directly, without the right-click of run, so
    // that the copy treats the rows as volumes although the list shows FSETs.
    browser->RClickKind = BaseListKind::Volumes;
    selectRows(*browser->lvGeneral, {"LOGFS"});
    browser->menuItemClick("miCopyID");
    EXPECT_EQ(QApplication::clipboard()->text(), "LOGFS");
    EXPECT_EQ(browser->statusText(), " Selected volume ID copied to clipboard...");
}

TEST_F(MenuActions, RemovingThreeAccountsSendsThreeLinesInTurnThenListsTheAccounts)
{
    // The accounts are created in the sample site itself before the list is requested. They then
    // appear in the list, and the site has something to remove when the lines arrive.
    for (const char* account : {"TEMP1", "TEMP2", "TEMP3"})
        siteReply(std::string("CREATE ACCOUNT ") + account + " /GROUP=USERS /REPORT");
    select("Accounts");
    answered();
    selectRows(*browser->lvAccts, {"TEMP1", "TEMP2", "TEMP3"});
    // With the setting off no question is asked, which the empty record of boxes after the run
    // confirms.
    AdminPrefs.ConfirmDel = false;
    run(browser->lvAccts, "miRemove");
    EXPECT_TRUE(m_boxes.records().empty());
    const std::vector<std::string> lines = answerAll();
    // Each removal waits for the reply to the one before, and a single request for the accounts
    // follows the last. Asking for the list after each line would rebuild the rows while the loop
    // still needs its selection.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "REMOVE ACCOUNT TEMP1 /REPORT /NOCONFIRM", "REMOVE ACCOUNT TEMP2 /REPORT /NOCONFIRM",
                         "REMOVE ACCOUNT TEMP3 /REPORT /NOCONFIRM", "SHOW ACCOUNT * /FSET /VSET /GROUP /PRIV /XML"}));
    EXPECT_EQ(browser->lvAccts->findCaption("TEMP2"), nullptr);
    EXPECT_NE(browser->lvAccts->findCaption("ADMIN"), nullptr);
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(MenuActions, RemovingSeveralAccountsAsksYesOrNo)
{
    select("Accounts");
    answered();
    selectRows(*browser->lvAccts, {"ADMIN", "RETIRED"});
    // With several rows the question is a general one with Yes and No; a single group further down
    // is asked for by name and answered with Ok.
    m_boxes.answer(ui::ModalResult::No);
    run(browser->lvAccts, "miRemove");
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].text, "Remove the selected accounts?");
    EXPECT_EQ(m_boxes.records()[0].buttons, (ui::Buttons{ui::ModalResult::Yes, ui::ModalResult::No}));
    // After No not even the list is requested again.
    EXPECT_TRUE(commands().empty());
}

TEST_F(MenuActions, RemoveOnAGroupListsTheGroupsAgain)
{
    // The group is new and has no members, so the site can remove it.
    siteReply("CREATE GROUP SPARE /REPORT");
    select("Groups");
    answered();
    selectRows(*browser->lvGroups, {"SPARE"});
    m_boxes.answer(ui::ModalResult::Ok);
    run(browser->lvGroups, "miRemove");
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"Remove group \"SPARE\"?"});
    const std::vector<std::string> lines = commands();
    ASSERT_EQ(lines, std::vector<std::string>{"REMOVE GROUP SPARE /REPORT"});
    // The reply is fetched on its own before it is passed on, because the browser goes on to list
    // the groups when it finds "Removed" in it. The assertion separates a refusal by the site from
    // a fault in the browser.
    const std::string reply = siteReply(lines[0]);
    ASSERT_NE(reply.find("Removed"), std::string::npos) << reply;
    replyText(reply);
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP * /XML /PERF_BUF"});
    EXPECT_EQ(browser->lvGroups->findCaption("SPARE"), nullptr);
}

TEST_F(MenuActions, ARemovalAnswerWithoutRemovedShowsTheAdvisory)
{
    select("Groups");
    answered();
    selectRows(*browser->lvGroups, {"USERS"});
    AdminPrefs.ConfirmDel = false;
    run(browser->lvGroups, "miRemove");
    // Takes the removal line out of the queue, so that the check for an empty queue below concerns
    // what is sent after the reply.
    commands();
    m_boxes.answer(ui::ModalResult::Ok);
    replyText("%QN-E-XTGRPUSE, group USERS is in use");
    EXPECT_EQ(m_boxes.texts().size(), 1u);
    // A failed removal leaves the groups as they were, so the list is not requested again, and the
    // waiting cursor has to be taken back all the same.
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(MenuActions, ReleasingTwoFSETsSendsTwoLinesThenListsTheFSETs)
{
    select("VSETs/PRIMARY1/FSETs");
    answered();
    selectRows(*browser->lvGeneral, {"DATA", "LOGFS"});
    m_boxes.answer(ui::ModalResult::Ok);
    run(browser->lvGeneral, "miRelease");
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("All free storage in the selected FSETs"));
    // Cancel is the default button, so confirming the box without choosing does not start the
    // release.
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ui::ModalResult::Cancel);
    // The VSET of the FSETs goes into each line and also into the closing request, which lists the
    // FSETs of that VSET again.
    EXPECT_EQ(answerAll(), (std::vector<std::string>{"SET FSET DATA /VSET=PRIMARY1 /RELEASE /REPORT",
                                                     "SET FSET LOGFS /VSET=PRIMARY1 /RELEASE /REPORT",
                                                     "SHOW FSET * /VSET=PRIMARY1 /FULL /XML"}));
    EXPECT_EQ(browser->title(), "  File Sets");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(MenuActions, ReleasingOneVSETListsTheVSETs)
{
    select("VSETs");
    answered();
    selectRows(*browser->lvVSETs, {"ARCHIVE1"});
    m_boxes.answer(ui::ModalResult::Cancel);
    run(browser->lvVSETs, "miRelease");
    EXPECT_TRUE(commands().empty()); // Cancel sends nothing
    // The same action is run again with the question switched off, so no answer is queued for it.
    AdminPrefs.ConfirmDel = false;
    run(browser->lvVSETs, "miRelease");
    EXPECT_EQ(answerAll(), (std::vector<std::string>{"SET VSET ARCHIVE1 /REPORT /RELEASE", "SHOW VSET * /XML"}));
}

TEST_F(MenuActions, TheDeviceItemsAskAlwaysAndMarkTheRow)
{
    AdminPrefs.ConfirmDel = false; // the device questions are asked all the same
    browser->lvDevs->clear();
    ui::TListItem* row = browser->lvDevs->add("L00D02");
    row->addSubItem("Down");
    // The second sub-item holds the write state of the device. "READ_ONLY" is what makes the menu
    // offer "Set Read-Write" further down.
    row->addSubItem("READ_ONLY");
    row->setImageIndex(14);
    row->setSelected(true);
    browser->bringToFront(browser->lvDevs);
    m_boxes.answer(ui::ModalResult::Ok);
    run(browser->lvDevs, "miBringUp");
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"Bring up the device 'L00D02'?"});
    EXPECT_EQ(m_boxes.records()[0].defaultButton, ui::ModalResult::Cancel);
    EXPECT_EQ(commands(), std::vector<std::string>{"UP DEVICE L00D02 /REPORT"});
    // The row is marked when the line is sent, before any reply: the text changes to "Coming Up"
    // and the image from 14 to 11.
    EXPECT_EQ(row->SubItem(0), "Coming Up");
    EXPECT_EQ(row->ImageIndex(), 11);
    replyText("%QN-I-UP, device L00D02 is up");
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // Up now: Set Read-Write sends the switch off, marks the row and toggles the item.
    row->setSubItem(0, "Up");
    row->setImageIndex(12);
    // Empties the queue, so that the next check of commands sees the line of the second action
    // alone.
    commands();
    // The right-click is made without run, because the text of the item has to be read between
    // opening the menu and clicking.
    browser->listMouseUp(browser->lvDevs, Qt::RightButton, {});
    QAction* readOnly = browser->menuItem("miReadOnly");
    ASSERT_TRUE(readOnly->isVisible());
    EXPECT_EQ(readOnly->text(), "Set Read-Write");
    m_boxes.answer(ui::ModalResult::Ok);
    browser->menuItemClick("miReadOnly");
    EXPECT_EQ(m_boxes.texts().back(), "Set the device 'L00D02' to Read-Write?");
    EXPECT_EQ(commands(), std::vector<std::string>{"SET DEVICE L00D02 /NOREAD_ONLY /REPORT"});
    replyText("%QN-S-SET, device L00D02 set");
    // The row does not claim the new state at once; it shows "Pending..." while the menu item
    // already offers the way back.
    EXPECT_EQ(row->SubItem(1), "Pending...");
    EXPECT_EQ(readOnly->text(), "Set Read-Only");
}

TEST_F(MenuActions, BringUpMarksTheStatusWindowsDevice)
{
    auto* status = new TfrmStatus(main->pnlClient); // owned by the panel
    main->frmStatus = status;
    // The two devices are added with L00D02 first, and the marking has to find its row by caption
    // and leave L00D01 as it is.
    for (const char* device : {"L00D02", "L00D01"}) {
        ui::TListItem* row = status->lstDevices->add(device);
        row->addSubItem("Down");
        row->addSubItem("");
    }
    browser->lvDevs->clear();
    ui::TListItem* row = browser->lvDevs->add("L00D02");
    row->addSubItem("Down");
    row->setImageIndex(14);
    row->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok);
    run(browser->lvDevs, "miBringUp");
    // The status window uses the short "C-Up" where the browser's own list shows "Coming Up". Code
    // that compares these texts has to know both forms.
    EXPECT_EQ(status->lstDevices->findCaption("L00D02")->SubItem(0), "C-Up");
    EXPECT_EQ(status->lstDevices->findCaption("L00D02")->ImageIndex(), 11);
    EXPECT_EQ(status->lstDevices->findCaption("L00D01")->SubItem(0), "Down");
    // The diagram colours captions by the same list.
    EXPECT_EQ(browser->deviceCaptionColour("L00D01"), QColor(0xFF, 0, 0));
    status->lstDevices->findCaption("L00D01")->setSubItem(0, "Up");
    EXPECT_EQ(browser->deviceCaptionColour("L00D01"), QColor(0, 0x80, 0));
    EXPECT_EQ(browser->deviceCaptionColour("L00D02"), QColor(0xC0, 0xC0, 0xC0)); // "C-Up": neither up nor down
    EXPECT_EQ(browser->deviceCaptionColour("L09"), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(MenuActions, LockAndUnlock)
{
    fillGeneral(BaseListKind::Files, {{"REPORT.TXT", "0", "12", "2026-01-01", "", "", "USERS", "PRIMARY1"}});
    // Sub-item 5 of the row is "USERS", which becomes the /GROUP of the line. The version comes
    // from sub-item 0.
    main->FileGroupIndex = 5;
    browser->lvGeneral->item(0)->setSelected(true);
    // Two answers are queued: one for the question before the line is sent, one for the message
    // after the reply.
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    run(browser->lvGeneral, "miLock");
    EXPECT_EQ(m_boxes.texts()[0], "Lock file \"REPORT.TXT\" for your account's exclusive use?");
    EXPECT_EQ(commands(), std::vector<std::string>{"LOCK \"REPORT.TXT\" /VERSION=0 /REPORT /GROUP=USERS"});
    replyText("%QN-S-LOCKED, file locked");
    EXPECT_EQ(m_boxes.texts().back(), "The file is now locked.");

    // Two of three locks: one line each, the count and the closing text.
    fillGeneral(BaseListKind::LockedFiles, {{"A.DAT", "40.1", "USERS", "ADMIN"},
                                            {"B.DAT", "41.1", "USERS", "ADMIN"},
                                            {"C.DAT", "42.1", "USERS", "ADMIN"}});
    selectRows(*browser->lvGeneral, {"A.DAT", "C.DAT"});
    // Unlock asks nothing beforehand, so the one answer is for the closing message.
    m_boxes.answer(ui::ModalResult::Ok);
    run(browser->lvGeneral, "miUnlock");
    // The lock's number in sub-item 0 identifies it in the line, not the name of the file. The
    // rows need not be adjacent: B.DAT lies between the two and is left out.
    EXPECT_EQ(answerEach("%QN-S-UNLOCKED, file unlocked"),
              (std::vector<std::string>{"UNLOCK 40.1 /REPORT", "UNLOCK 42.1 /REPORT"}));
    // The two unlocked rows have left the list without a new request, and the status counts the
    // one that remains.
    EXPECT_EQ(browser->statusText(), " 1 locked file found");
    EXPECT_EQ(m_boxes.texts().back(), "The files have been unlocked.");
    EXPECT_EQ(editState(), "DDDDEE");
}

TEST_F(MenuActions, AnUnlockAdvisoryStopsTheLoopAndARefusedIdSendsNothing)
{
    fillGeneral(BaseListKind::LockedFiles, {{"A.DAT", "40.1", "USERS", "ADMIN"},
                                            {"B.DAT", "41.1", "USERS", "ADMIN"},
                                            {"C.DAT", "1 /X", "USERS", "ADMIN"}});
    selectRows(*browser->lvGeneral, {"A.DAT", "B.DAT"});
    run(browser->lvGeneral, "miUnlock");
    // The second line must not be sent together with the first, as it depends on the reply.
    EXPECT_EQ(commands(), std::vector<std::string>{"UNLOCK 40.1 /REPORT"});
    m_boxes.answer(ui::ModalResult::Ok);
    replyText("%QN-E-XTNOLOCK, no such lock");
    EXPECT_TRUE(commands().empty());
    // The row that was not reached is still there and still selected, so the user can see where
    // the loop ended.
    EXPECT_TRUE(browser->lvGeneral->findCaption("B.DAT")->Selected());
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // The number "1 /X" holds a blank and a slash and would add a qualifier to the line. It is
    // refused with a message, and the row stays.
    selectRows(*browser->lvGeneral, {"C.DAT"});
    m_boxes.answer(ui::ModalResult::Ok);
    run(browser->lvGeneral, "miUnlock");
    EXPECT_TRUE(commands().empty());
    EXPECT_NE(browser->lvGeneral->findCaption("C.DAT"), nullptr);
}

TEST_F(MenuActions, EnablingTwoFilesSendsTwoQuotedLinesEachWithItsGroup)
{
    fillGeneral(BaseListKind::Files, {{"MY FILE", "0", "1", "", "", "", "USERS", "PRIMARY1"},
                                      {"B.DAT", "0", "1", "", "", "", "STAFF", "PRIMARY1"}});
    main->FileGroupIndex = 5;
    selectRows(*browser->lvGeneral, {"MY FILE", "B.DAT"});
    // The setting does not silence this question: the box about the Writeback Disabled flag comes
    // up even with it off. Hence two answers, the second for the closing message.
    AdminPrefs.ConfirmDel = false;
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    run(browser->lvGeneral, "miEnable");
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Clear the Writeback Disabled flag"));
    EXPECT_EQ(
        answerEach("%QN-S-ENABLED, file enabled"),
        (std::vector<std::string>{"ENABLE \"MY FILE\" /REPORT /GROUP=USERS", "ENABLE \"B.DAT\" /REPORT /GROUP=STAFF"}));
    EXPECT_EQ(m_boxes.texts().back(), "The selected file(s) have been enabled.");
}

TEST_F(MenuActions, AFailedEnableIsNotReportedAsSuccess)
{
    fillGeneral(BaseListKind::Files, {{"A.DAT", "0", "1", "", "", "", "USERS", "PRIMARY1"}});
    main->FileGroupIndex = 5;
    browser->lvGeneral->item(0)->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    run(browser->lvGeneral, "miEnable");
    EXPECT_EQ(commands(), std::vector<std::string>{"ENABLE \"A.DAT\" /REPORT /GROUP=USERS"});
    replyText("%QN-E-XTNOFIND, file not found");
    // Two boxes are expected, the question and the message about the failure. The second is
    // compared with the success text only, as its exact wording is not part of this test.
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_NE(m_boxes.texts()[1], "Selected file is enabled.");
}

TEST_F(MenuActions, ANameOutsideTheRulesIsNeverSent)
{
    // The quote inside the name would end the quoted part of the line early.
    fillGeneral(BaseListKind::Files, {{"BAD\"NAME", "0", "1", "", "", "", "USERS", "PRIMARY1"}});
    main->FileGroupIndex = 5;
    browser->lvGeneral->item(0)->setSelected(true);
    m_boxes.answer(ui::ModalResult::Ok).answer(ui::ModalResult::Ok);
    run(browser->lvGeneral, "miLock");
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(m_boxes.texts().size(), 2u); // the question, then the refusal
}

TEST_F(MenuActions, PropertiesWithoutExactlyOneRowOnlyBeeps)
{
    select("Accounts");
    answered();
    selectRows(*browser->lvAccts, {"ADMIN", "RETIRED"});
    run(browser->lvAccts, "miProps");
    EXPECT_TRUE(m_boxes.records().empty());
    // The request made by selecting the node was answered above, so a line found here could come
    // only from the menu item.
    EXPECT_TRUE(commands().empty());
}

} // namespace

namespace {

class ListFilter : public MenuActions
{
protected:
    void answerFilter(QString entry) { answerDialog(StorageDialogKind::ListFilter, std::move(entry)); }
};

TEST_F(ListFilter, BlanksOnTheGroupsListAllGroupsAndStoreTheWildcard)
{
    select("Groups");
    answered();
    // Blanks are an entry and mean all names; an empty string, by contrast, stands for a cancelled
    // dialog.
    answerFilter("   ");
    run(browser->lvGroups, "miFilter");
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].name, ""); // no mask accepted yet
    EXPECT_FALSE(presets[0].narrowed);
    EXPECT_EQ(browser->GroupMask, "*");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP * /XML /PERF_BUF"});
    EXPECT_EQ(browser->lvGroups->column(0).caption, "Group Name");

    answerFilter("US*");
    run(browser->lvGroups, "miFilter");
    // The dialog is offered the mask accepted last. The blanks were stored as "*", so that is what
    // the second dialog starts with.
    EXPECT_EQ(presets.back().name, "*");
    EXPECT_EQ(answered(), std::vector<std::string>{"SHOW GROUP US* /XML /PERF_BUF"});
    EXPECT_EQ(browser->GroupMask, "US*");
}

TEST_F(ListFilter, AnEntryOutsideTheBareRuleIsRefusedAndKeepsListAndMask)
{
    select("Accounts");
    answered();
    // The count is taken before the refused entries, to show that none of them emptied or
    // shortened the list.
    const int rows = browser->lvAccts->count();
    // Each entry holds one character that is refused: a blank, a slash, a quote and a tilde. All
    // would otherwise go into the line without quotes.
    for (const char* entry : {"A B", "A/PRIV", "A\"B", "A~B"}) {
        answerFilter(QString::fromLatin1(entry));
        m_boxes.answer(ui::ModalResult::Ok);
        run(browser->lvAccts, "miFilter");
        EXPECT_TRUE(commands().empty()) << entry;
        EXPECT_EQ(browser->AccountMask, "") << entry;
        EXPECT_EQ(browser->lvAccts->count(), rows) << entry;
    }
    EXPECT_EQ(m_boxes.texts().size(), 4u);
    // A cancelled dialog (empty entry) changes nothing and shows nothing.
    answerFilter("");
    run(browser->lvAccts, "miFilter");
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(m_boxes.texts().size(), 4u);
}

TEST_F(ListFilter, VolumesListedByFSETAreFilteredHere)
{
    fillGeneral(BaseListKind::Volumes, {{"TAA001A"}, {"TAB002A"}, {"taa003b"}});
    // The caption "FSET" in column 1 marks the volumes as listed by FSET. The filter then works on
    // the rows at hand and sends nothing.
    browser->lvGeneral->setColumnCaption(1, "FSET");
    browser->RClickKind = BaseListKind::Volumes;
    answerFilter("TAA*");
    browser->menuItemClick("miFilter");
    EXPECT_TRUE(commands().empty());
    // The mask ignores case: "taa003b" matches "TAA*" and stays, while "TAB002A" goes.
    EXPECT_EQ(captions(*browser->lvGeneral), (QStringList{"TAA001A", "taa003b"}));
    EXPECT_TRUE(presets[0].narrowed);
}

TEST_F(ListFilter, AVolumeListIsRequestedAgainWithTheMask)
{
    fillGeneral(BaseListKind::Volumes, {{"TAA001A"}});
    // The Hint keeps the request that filled the list. The filter puts the mask in place of the
    // name "*" and leaves the qualifiers, so the list stays within PRIMARY1.
    browser->lvGeneral->Hint = "SHOW VOLUME * /FULL /VSET=PRIMARY1 /XML";
    browser->VolumeFile = "A.DAT";
    browser->RClickKind = BaseListKind::Volumes;
    answerFilter("TAA*");
    browser->menuItemClick("miFilter");
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME TAA* /FULL /VSET=PRIMARY1 /XML"});
    EXPECT_EQ(browser->lvGeneral->column(0).caption, "Volume ID*");
    // The rows go when the request is sent, so old volumes do not stand under the new filter while
    // the reply is awaited.
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    EXPECT_EQ(browser->VolumeMask, "TAA*");
    // The list is no longer the one for a single file, so the file's name, which the printed
    // subtitle would show, is cleared.
    EXPECT_TRUE(browser->VolumeFile.empty());
    EXPECT_EQ(cursor(), ui::Cursor::HourGlass);
}

} // namespace

namespace {

class ListExport : public MenuActions
{
protected:
    void TearDown() override
    {
        // The chooser refers to this fixture and its request list, so it is removed before the
        // base class takes the rest down.
        ui::setFileChooser({});
        MenuActions::TearDown();
    }
    std::string exported(const QString& name)
    {
        const QString file = folder.filePath(name);
        // The chooser names the file at once without a dialog and records the request, so a test
        // can check both the filter offered and whether a file was asked for at all.
        ui::setFileChooser([this, file](QWidget*, const ui::FileRequest& request) {
            requests.push_back(request);
            return std::optional<QStringList>(QStringList{file});
        });
        browser->MainFormBtnClick(main->btnExport);
        // Read as binary, so that the line ends are compared as written. If no file was written
        // the stream yields nothing and the result is an empty string.
        std::ifstream in(file.toStdString(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    QTemporaryDir folder;
    std::vector<ui::FileRequest> requests;
};

TEST_F(ListExport, OneColumnAndTwoRowsGiveThreeLinesWithQuotesDoubled)
{
    select("Groups");
    answered();
    browser->lvGroups->clear();
    browser->lvGroups->clearColumns();
    // The blanks around the caption must not reach the file; the expected header is "Group Name"
    // without them.
    browser->lvGroups->addColumn(" Group Name ", 100);
    browser->lvGroups->add("USERS");
    browser->lvGroups->add("SAY \"HI\"");
    // Each field is put in quotes and a quote inside it is doubled, so SAY "HI" is written as "SAY
    // ""HI""". Each line, the last included, ends with a carriage return and a line feed.
    EXPECT_EQ(exported("groups.csv"), "\"Group Name\"\r\n\"USERS\"\r\n\"SAY \"\"HI\"\"\"\r\n");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Export files (*.csv)|*.csv");
    EXPECT_EQ(requests[0].kind, ui::FileRequest::Kind::Save);
    EXPECT_EQ(browser->statusText(), " List exported to " + folder.filePath("groups.csv") + "...");
    EXPECT_EQ(cursor(), ui::Cursor::Default);
}

TEST_F(ListExport, AnEmptyListOnlySaysSo)
{
    fillGeneral(BaseListKind::Files, {});
    m_boxes.answer(ui::ModalResult::Ok);
    EXPECT_EQ(exported("none.csv"), "");
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"There are no items in the list to export."});
    // An empty result alone could also mean an empty file. The missing request shows that the
    // chooser was never opened.
    EXPECT_TRUE(requests.empty());
}

} // namespace

namespace {

class FileDeletion : public MenuActions
{
protected:
    void answerDelete(QString result) { answerDialog(StorageDialogKind::FileDelete, std::move(result)); }
    // Joins name and version number, as in "A.DAT;-1", so that one comparison covers the rows
    // left, their order and their numbers.
    QStringList versions() const
    {
        QStringList shown;
        for (int index = 0; index < browser->lvGeneral->count(); ++index)
            shown << browser->lvGeneral->item(index)->Caption() + ";" + browser->lvGeneral->item(index)->SubItem(0);
        return shown;
    }
};

TEST_F(FileDeletion, SingleRemovesTheRowAndRenumbersTheOlderVersions)
{
    // Versions count down from 0, the newest. With -1 removed, the older -2 of A.DAT moves up to
    // -1; B.DAT keeps its -3, as it is another file.
    fillGeneral(BaseListKind::Files, {{"A.DAT", "0"}, {"A.DAT", "-1"}, {"A.DAT", "-2"}, {"B.DAT", "-3"}});
    browser->lvGeneral->item(1)->setSelected(true);
    answerDelete("Single");
    run(browser->lvGeneral, "miDelete");
    EXPECT_EQ(versions(), (QStringList{"A.DAT;0", "A.DAT;-1", "B.DAT;-3"}));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_FALSE(presets[0].narrowed);
    EXPECT_TRUE(commands().empty());
}

TEST_F(FileDeletion, MultiListsTheFilesAgainAndTheIntegrityTestKeepsItsRowsOtherwise)
{
    fillGeneral(BaseListKind::Files, {{"A.DAT", "0"}, {"B.DAT", "0"}});
    // After "Multi" the files are listed again by sending this stored request unchanged.
    browser->lvGeneral->Hint = "SHOW FILE * /FSET=DATA /VSET=PRIMARY1 /FULL /XML";
    browser->lvGeneral->item(0)->setSelected(true);
    browser->lvGeneral->item(1)->setSelected(true);
    answerDelete("Multi");
    run(browser->lvGeneral, "miDelete");
    EXPECT_EQ(commands(), std::vector<std::string>{"SHOW FILE * /FSET=DATA /VSET=PRIMARY1 /FULL /XML"});
    EXPECT_EQ(browser->lvGeneral->count(), 0);
    // Ends the request still open, so that the second half starts with nothing awaited.
    replyText("%QN-E-XTNOFIND, no files");

    // The integrity test has no such request to repeat: "Multi" leaves both rows and sends
    // nothing, while "Single" takes out the selected row.
    fillGeneral(BaseListKind::SegmentIntegrityTest, {{"SEG.1", "T", "ADMIN", "G"}, {"SEG.2", "T", "ADMIN", "G"}});
    browser->lvGeneral->item(1)->setImageIndex(16);
    browser->lvGeneral->item(1)->setSelected(true);
    answerDelete("Multi");
    run(browser->lvGeneral, "miDelete");
    EXPECT_EQ(browser->lvGeneral->count(), 2);
    EXPECT_TRUE(presets.back().narrowed);
    // The selection from above still holds, so SEG.2 is the row that goes.
    answerDelete("Single");
    run(browser->lvGeneral, "miDelete");
    EXPECT_EQ(captions(*browser->lvGeneral), QStringList{"SEG.1"});
    EXPECT_TRUE(commands().empty());
}

} // namespace
