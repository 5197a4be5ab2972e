// The new storage-manager wizard on the fake shell: its page sequence with and without the activity log, every
// Finish failure on its page, the confirmation box that arriving at the login page leaves alone, duplicate names,
// and the new row with its update.
#include "PluginFixture.h"

#include "serveradmin/forms/QNWiz.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace hgadmin;
using namespace hgadmin::testing;

namespace {

//! Fills every page with an entry that passes.
void fillValid(TfrmQNWiz& wiz)
{
    // The values only have to pass each check together; a test then spoils one box and knows that
    // this box alone causes the refusal. Port 1300 differs from the 1201 that the activity-log
    // port box starts with, so the two ports do not clash.
    wiz.ebQNName->setText("QN4");
    wiz.ebQNDNSName->setText("qnhost.example");
    wiz.ebQNIPPort->setText("1300");
    wiz.ebAccount->setText("ADMIN");
    wiz.ebPassword->setText("secret");
    wiz.ebConfirmPassword->setText("secret");
}

// Fixture for the wizard tests. An action is handed to wizard(), which opens the dialog through
// QNAdd() and makes sure that it ends, so a test only has to say what happens while the wizard is
// open.
class QNWizard : public PluginTest
{
protected:
    void wizard(std::function<void(TfrmQNWiz&)> action)
    {
        // The watcher has to be registered before QNAdd(), because the action works on the wizard
        // while that call is still showing it.
        watch.whenShown<TfrmQNWiz>([action](TfrmQNWiz& wiz) {
            action(wiz);
            // An action that neither finished nor cancelled leaves the result at None and the
            // dialog open. Cancel closes it, so that QNAdd() can return and the test can go on.
            if (wiz.modalResult() == ModalResult::None)
                wiz.btnCancel->click();
        });
        config().QNAdd();
    }

    //! Walks "Next  >" from page 0 to "Finish" and back; the pages seen each way.
    static std::pair<std::vector<int>, std::vector<int>> walk(TfrmQNWiz& wiz)
    {
        // The start page is recorded before the first click, so a walk with n clicks gives n + 1
        // page numbers.
        std::vector<int> forward{wiz.nbWizard->currentIndex()};
        while (wiz.btnNext->text() != "Finish") {
            // click() does nothing on a disabled button. Next is disabled on a page whose boxes
            // are still empty, and without this line the loop would never reach "Finish".
            wiz.btnNext->setEnabled(true);
            wiz.btnNext->click();
            forward.push_back(wiz.nbWizard->currentIndex());
        }
        // The way back starts with the page the way forward ended on, so the last page stands in
        // both lists.
        std::vector<int> back{wiz.nbWizard->currentIndex()};
        // Previous is disabled on page 0 only, which ends the loop and leaves the wizard ready for
        // another walk.
        while (wiz.btnPrev->isEnabled()) {
            wiz.btnPrev->click();
            back.push_back(wiz.nbWizard->currentIndex());
        }
        return {forward, back};
    }
};

TEST_F(QNWizard, PagesRunWithTheSQLPageOnlyWhenTheActivityLogIsOn)
{
    loaded();
    wizard([](TfrmQNWiz& wiz) {
        EXPECT_EQ(wiz.windowTitle(), "Arkelon Definition Wizard");
        EXPECT_EQ(wiz.nbWizard->currentIndex(), 0);
        // The name boxes are still empty, so there is nothing to go on with yet.
        EXPECT_FALSE(wiz.btnNext->isEnabled());
        EXPECT_FALSE(wiz.btnPrev->isEnabled());
        EXPECT_TRUE(wiz.cbxALogEnable->isChecked());
        EXPECT_FALSE(wiz.cbxALogSQL->isEnabled());
        EXPECT_FALSE(wiz.ebSQLDatabase->isEnabled());
        wiz.ebQNName->setText("QN4");
        wiz.ebQNDNSName->setText("host");
        EXPECT_TRUE(wiz.btnNext->isEnabled()); // the port box holds 1200
        wiz.btnNext->click();
        EXPECT_EQ(wiz.nbWizard->currentIndex(), 1);
        // The account and password boxes on page 1 are empty, so Next is disabled again although
        // page 0 passed.
        EXPECT_FALSE(wiz.btnNext->isEnabled());
        EXPECT_TRUE(wiz.btnPrev->isEnabled());
        // Back to page 0, because the lists expected from walk() begin there.
        wiz.btnPrev->click();

        const auto [with, withBack] = walk(wiz);
        EXPECT_EQ(with, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(withBack, (std::vector<int>{5, 4, 3, 2, 1, 0}));
        // The first walk ended on page 0, so the second starts from the same place with only the
        // activity log changed.
        wiz.cbxALogEnable->setChecked(false);
        EXPECT_FALSE(wiz.ebALogPort->isEnabled());
        EXPECT_FALSE(wiz.cbxCatchUp->isEnabled());
        const auto [without, withoutBack] = walk(wiz);
        // Page 4 is left out in both directions: Next goes from 3 to 5 and Previous from 5 to 3.
        EXPECT_EQ(without, (std::vector<int>{0, 1, 2, 3, 5}));
        EXPECT_EQ(withoutBack, (std::vector<int>{5, 3, 2, 1, 0}));
        EXPECT_EQ(wiz.btnNext->text(), "Next  >");
    });
    // The action never pressed Finish, so the helper cancelled the wizard and the list still holds
    // its one loaded row.
    EXPECT_EQ(config().QNListView->topLevelItemCount(), 1);
}

TEST_F(QNWizard, EveryFinishFailureLandsOnItsPage)
{
    AdminConfig c = oneQNConfig();
    loaded(c);
    // Each case spoils one valid entry and names the page and message that Finish must answer
    // with. The order of the checks matters in two cases: an erased password and one of 33
    // characters also differ from the confirmation, yet their own messages are expected, not the
    // mismatch.
    const struct
    {
        const char* name;
        std::function<void(TfrmQNWiz&)> spoil;
        int page;
        const char* message;
    } cases[] = {
        {"no name", [](TfrmQNWiz& w) { w.ebQNName->clear(); }, 0, "You must provide a Arkelon name."},
        {"duplicate in another case", [](TfrmQNWiz& w) { w.ebQNName->setText("qn1"); }, 0,
         "The Arkelon named \"qn1\" already exists."},
        {"no DNS name", [](TfrmQNWiz& w) { w.ebQNDNSName->clear(); }, 0, "You must provide a Arkelon DNS name."},
        {"DNS name of 65", [](TfrmQNWiz& w) { w.ebQNDNSName->setText(QString(65, 'h')); }, 0,
         "Arkelon DNS names cannot exceed 64 characters."},
        {"no port", [](TfrmQNWiz& w) { w.ebQNIPPort->clear(); }, 0, "You must provide a Arkelon IP port."},
        {"same ports", [](TfrmQNWiz& w) { w.ebALogPort->setText("1300"); }, 3,
         "Arkelon IP port numbers and Activity Log port numbers must be different."},
        {"no activity-log port", [](TfrmQNWiz& w) { w.ebALogPort->clear(); }, 3,
         "You have enabled Activity Log processing, \rso you must provide a Activity Log IP port.\rEnter the value "
         "\"4.2\" if using QN Release 4.2."},
        {"no account", [](TfrmQNWiz& w) { w.ebAccount->clear(); }, 1, "You must provide a Arkelon account name."},
        {"erased password", [](TfrmQNWiz& w) { w.ebPassword->clear(); }, 1,
         "You must supply a password for the Arkelon system."},
        {"password of 33", [](TfrmQNWiz& w) { w.ebPassword->setText(QString(33, 'p')); }, 1,
         "The Arkelon password cannot exceed 32 characters."},
        {"confirmation typo", [](TfrmQNWiz& w) { w.ebConfirmPassword->setText("secreX"); }, 1,
         "The Arkelon passwords do not match.  Try again."},
        {"pasted control character", [](TfrmQNWiz& w) { w.ebAccount->setText("AD\tMIN"); }, 1,
         "This box holds characters that are not allowed."},
    };
    for (const auto& c : cases) {
        // One answer is queued for each case, before the wizard opens, since Finish shows its
        // message box while the action is still running.
        m_boxes.answer(ModalResult::Ok);
        wizard([&](TfrmQNWiz& wiz) {
            fillValid(wiz);
            c.spoil(wiz);
            // Goes to the last page whatever the entries are, so the refusal comes from the Finish
            // checks and not from a disabled Next.
            while (wiz.btnNext->text() != "Finish") {
                wiz.btnNext->setEnabled(true);
                wiz.btnNext->click();
            }
            wiz.btnNext->click();
            // None means that Finish refused and the wizard is still open; the helper cancels it
            // afterwards.
            EXPECT_EQ(wiz.modalResult(), ModalResult::None) << c.name;
            EXPECT_EQ(wiz.nbWizard->currentIndex(), c.page) << c.name;
            EXPECT_EQ(wiz.btnNext->text(), "Next  >") << c.name;
            EXPECT_EQ(wiz.btnPrev->isEnabled(), c.page > 0) << c.name;
        });
        // Stops the test if no box was shown, because back() on an empty list is undefined.
        ASSERT_FALSE(m_boxes.records().empty());
        EXPECT_EQ(m_boxes.records().back().text, QString::fromLatin1(c.message)) << c.name;
    }
    EXPECT_EQ(config().QNListView->topLevelItemCount(), 1);
    EXPECT_TRUE(sentRecords().empty());
}

TEST_F(QNWizard, ArrivingAtTheLoginPageKeepsTheConfirmationAsTyped)
{
    loaded();
    m_boxes.answer(ModalResult::Ok);
    wizard([](TfrmQNWiz& wiz) {
        fillValid(wiz);
        wiz.ebConfirmPassword->setText("secreX");
        // fillValid() has filled page 0, so Next is enabled here without being forced.
        wiz.btnNext->click(); // to page 1
        wiz.btnPrev->click();
        wiz.btnNext->click();
        EXPECT_EQ(wiz.ebConfirmPassword->text(), "secreX");
        while (wiz.btnNext->text() != "Finish") {
            wiz.btnNext->setEnabled(true);
            wiz.btnNext->click();
        }
        wiz.btnNext->click();
        // Finish still finds the mismatch and returns to the login page. Had arriving there copied
        // or cleared anything, the message expected below could not appear in this form.
        EXPECT_EQ(wiz.nbWizard->currentIndex(), 1);
    });
    EXPECT_EQ(m_boxes.records().back().text, "The Arkelon passwords do not match.  Try again.");
}

TEST_F(QNWizard, LeavingTheNameBoxTellsOfADuplicateButNotOfAnotherRowsDNSName)
{
    loaded();
    m_boxes.answer(ModalResult::Ok);
    wizard([](TfrmQNWiz& wiz) {
        // Differs from the loaded QN1 in case only. The message repeats the name as it was typed,
        // not as the row has it.
        wiz.ebQNName->setText("Qn1");
        wiz.ebQNNameExit();
        wiz.ebQNName->setText("127.0.0.1"); // too long for a name, but the leave test looks for duplicates only
        wiz.ebQNName->setText("QN4");
        wiz.ebQNDNSName->setText("127.0.0.1"); // QN1's DNS name
        wiz.ebQNNameExit();
    });
    // Exactly one box: the first call reported the duplicate, and the second stayed silent
    // although the DNS name belongs to QN1.
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records().back().text, "The Arkelon named \"Qn1\" already exists.");
}

TEST_F(QNWizard, TheNewRowShowsIconSixAndItsUpdateHasEmptyAlternateFields)
{
    loaded();
    m_boxes.answer(ModalResult::Ok); // the Apply question
    wizard([](TfrmQNWiz& wiz) {
        fillValid(wiz);
        wiz.ebQNDNSName->setText("127.0.0.1"); // another row's DNS name is no duplicate
        wiz.seMonitor->setValue(3);
        wiz.cbxALogEnable->setChecked(false); // its port box still says 1201
        // Set after the activity log was switched off, which disables this box. setChecked() works
        // on a disabled box too, and the flag is expected in the update.
        wiz.cbxCatchUp->setChecked(true);
        while (wiz.btnNext->text() != "Finish") {
            wiz.btnNext->setEnabled(true);
            wiz.btnNext->click();
        }
        // This Finish adds the row and also leads to the update, without a click on the Apply
        // button by the test.
        wiz.btnNext->click();
    });
    TfrmConfig& w = config();
    // Has to stop the test on failure, because topLevelItem(1) would be null without a second row.
    ASSERT_EQ(w.QNListView->topLevelItemCount(), 2);
    const QTreeWidgetItem* row = w.QNListView->topLevelItem(1);
    QStringList cells;
    // Reads every column, so an added or moved column makes the comparison fail as well.
    for (int column = 0; column < QNColumnCount; ++column)
        cells << row->text(column);
    EXPECT_EQ(cells, QStringList({"QN4", "127.0.0.1", "1300", "ADMIN", "3", "1", "1", "10", "0", "Yes", "No", "", "",
                                  "", "Not Implemented", "Not Implemented", "0", "Secondary"}));
    EXPECT_EQ(w.rowIcon(1), 6);

    const std::vector<Bytes> sent = sentRecords();
    // The first byte of a record is its type. The search allows for other records sent before the
    // update.
    const auto update = std::find_if(sent.begin(), sent.end(), [](const Bytes& r) { return r[0] == MT_ADMUPDATE; });
    ASSERT_NE(update, sent.end());
    // The update is read back with the reader for configuration replies, so both have to keep the
    // same layout.
    const std::optional<AdminConfig> config = readConfigReply(*update);
    ASSERT_TRUE(config);
    ASSERT_EQ(config->Entries.size(), 2u);
    const AdminQNEntry& entry = config->Entries[1];
    EXPECT_EQ(entry.Name, "QN4");
    EXPECT_EQ(entry.Command, QNCM_STARTQN);
    // The password travels in the update but appears in none of the row's cells.
    EXPECT_EQ(entry.Password, "secret");
    // With the activity log off the update carries 0, whatever the port box still shows.
    EXPECT_EQ(entry.ALogPort, "0");
    EXPECT_EQ(entry.Flags, QNF_CATCHUP);
    EXPECT_EQ(entry.Monitor, 3);
    // The test never touched this value; 10 is what the wizard starts with.
    EXPECT_EQ(entry.MaxQDRequests, 10);
    EXPECT_EQ(entry.AltDNS, "");
    EXPECT_EQ(entry.AltPort, "");
    EXPECT_EQ(entry.AltPing, 0);
    EXPECT_EQ(entry.SQLPassword, "");
    EXPECT_EQ(entry.Ports.size(), 0u);
}

TEST_F(QNWizard, CancelAddsNothing)
{
    loaded();
    wizard([](TfrmQNWiz& wiz) {
        fillValid(wiz);
        // The entries would all pass, so it is Cancel alone that keeps the row out. The helper
        // sees a result other than None and does not click again.
        wiz.btnCancel->click();
    });
    EXPECT_EQ(config().QNListView->topLevelItemCount(), 1);
    EXPECT_FALSE(config().btnApply->isEnabled());
    EXPECT_TRUE(sentRecords().empty());
}

} // namespace
