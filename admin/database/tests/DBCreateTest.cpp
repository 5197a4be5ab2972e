// The Create Database dialog: the script command by release and build, the name rule at Create (a pasted name
// included), each kind of output line, and end to end against the simulated storage manager, whose model then
// holds the new database.
#include "DatabaseDialogFixture.h"
#include "SiteCommandAnswers.h"

#include "admin/database/DBCreate.h"

#include "ui/testing/Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// The tests that use this fixture sign on at a release, open the dialog and press Create. The
// timer of the base fixture hands the command line to `commandScript` and delivers the returned
// pieces to the dialog, whose result, Hint and message boxes are then checked. The script comes
// either from a sample site, where the effect on the model can be read back, or from hand-written
// lines. It has to be set before Create is pressed, because a command without a script gets no
// reply. The command text itself is also tested directly, without a shell.
class DBCreate : public DatabaseDialogs
{
protected:
    //! Answers command lines from a sample site whose model the test reads back.
    void answeredBySite(bool noHelmgate = false)
    {
        // Held by the fixture, so the model can still be read after the dialog has finished. The
        // switch is captured by value and applied to this site's own model.
        site = std::make_unique<SiteCommandAnswers>(
            [noHelmgate](qnsim::SiteModel& model) { model.switches().noHelmgate = noHelmgate; });
        commandScript = site->answer();
    }

    // Sends real key strokes, so the dialog's key filter applies: "NEW-DB" arrives as "NEWDB". Use
    // `setText` on the edit to get round the filter, as a paste does.
    TfrmDBCreate& typed(TfrmDBCreate& dialog, const QString& name)
    {
        dialog.edtDBName->setFocus();
        QTest::keyClicks(dialog.edtDBName, name);
        return dialog;
    }

    //! Create TESTDB (which exists) on the site: the box, the dialog open, the database as it was.
    void refusedBySite(bool noHelmgate, const QString& box)
    {
        connected("3.3");
        answeredBySite(noHelmgate);
        auto& dialog = shown<TfrmDBCreate>();
        typed(dialog, "TESTDB");
        // The answer is queued before the click, because the box comes up while the reply is being
        // handled, inside the wait below.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOKClick();
        ASSERT_TRUE(until([&] { return !m_boxes.texts().empty(); }));
        EXPECT_EQ(m_boxes.texts().back(), box);
        // Gives a late reply piece time to arrive, so that a result of None means the dialog
        // really stayed open.
        settle();
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        EXPECT_TRUE(dialog.Hint.isEmpty());
        // On release 3.3 the command asks for journaling by default, so a value still at NO shows
        // that the existing entry was not replaced.
        EXPECT_EQ(site->model().find("database", "TESTDB")->get("JOURNALING"), "NO");
    }

    std::unique_ptr<SiteCommandAnswers> site;
};

TEST_F(DBCreate, FromRelease33AJournaledDatabaseIsCreatedOnTheSite)
{
    connected("3.3");
    answeredBySite();
    auto& dialog = shown<TfrmDBCreate>();
    EXPECT_FALSE(dialog.chkJournal->isHidden());
    EXPECT_TRUE(dialog.chkJournal->isChecked());
    EXPECT_TRUE(dialog.lblOlderNote->isHidden());
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    EXPECT_EQ(dialog.btnOK->text(), "Create");
    typed(dialog, "NEW-DB");
    EXPECT_EQ(dialog.edtDBName->text(), "NEWDB"); // the name keys only
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    ui::testing::saveScreenshot(dialog, "create-database");
    dialog.btnOKClick();
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    // Comparing the whole vector also proves that exactly one command was sent. The "-j" comes
    // from the journaling box, which is checked by default.
    EXPECT_EQ(commandLines, (std::vector<std::string>{"RUN HELMGATE \"./syscreate -j NEWDB\""}));
    EXPECT_EQ(dialog.Hint, "Modified");
    // A named copy keeps the entries that `find` points to alive through the checks that follow.
    const qnsim::SiteModel after = site->model();
    ASSERT_NE(after.find("database", "NEWDB"), nullptr);
    EXPECT_EQ(after.find("database", "NEWDB")->get("JOURNALING"), "YES");
    EXPECT_TRUE(m_boxes.texts().empty());
}

TEST_F(DBCreate, AnExistingNameShowsItsTextAndKeepsTheDialogOpen)
{
    refusedBySite(false, "A database with that name already exists.");
}

// The database exists here too, but without the script runner the box names the missing script and
// not the duplicate name.
TEST_F(DBCreate, AMissingScriptRunnerShowsItsText)
{
    refusedBySite(true, "The Arkelon system is missing the script \"HELMGATE\". Please ask Quorvane Customer Support "
                        "to install this file.");
}

TEST_F(DBCreate, EachOutputLineByItsKind)
{
    connected("3.3");
    struct Case
    {
        std::vector<std::string> pieces;
        QStringList boxes;
        bool closes;
    };
    // The first three cases show that a single line of that kind is enough to close the dialog
    // without a box. The last shows one box and leaves the dialog open.
    const std::vector<Case> cases{
        {{"APICMDEND"}, {}, true},
        {{"syscreate: step 4: create table sysdbauth"}, {}, true},
        {{"Failed 0"}, {}, true},
        // A failing run: one box per line, then the end of the output closes the dialog.
        {{"syscreate: dbcr_error", "syscreate: disk quota", "APICMDEND"},
         {"A database with that name already exists.", "syscreate: disk quota"},
         true},
        {{"%QN-E-XTCBCMD, no such procedure"},
         {"The Arkelon system is missing the script \"HELMGATE\". Please ask Quorvane Customer Support to install "
          "this file."},
         false},
    };
    for (const Case& c : cases) {
        commandScript = [&c](const std::string&, uint16_t formId) {
            std::vector<Bytes> pieces;
            // Marks each piece by its place in the reply: one line is sent as SEQ_ONLY, while
            // three lines go as SEQ_FIRST, SEQ_NEXT and SEQ_LAST.
            for (size_t i = 0; i < c.pieces.size(); ++i)
                pieces.push_back(commandReply(formId, c.pieces[i],
                                              c.pieces.size() == 1 ? SEQ_ONLY
                                              : i == 0             ? SEQ_FIRST
                                              : i + 1 == c.pieces.size() ? SEQ_LAST
                                                                         : SEQ_NEXT));
            return pieces;
        };
        auto& dialog = shown<TfrmDBCreate>();
        typed(dialog, "DB_2");
        // The box texts add up over the cases, so each case looks only at those after this count.
        // The last case starts at 2 and waits for 3.
        const size_t before = m_boxes.texts().size();
        for (int i = 0; i < c.boxes.size(); ++i)
            m_boxes.answer(ModalResult::Ok);
        dialog.btnOKClick();
        const std::string what = c.pieces.front();
        ASSERT_TRUE(until([&] {
            return c.closes ? dialog.modalResult() == ModalResult::Ok
                            : m_boxes.texts().size() == before + size_t(c.boxes.size());
        })) << what;
        // A surplus box would turn up during this wait and fail the comparison below.
        settle();
        const std::vector<QString> texts = m_boxes.texts();
        EXPECT_EQ(QStringList(texts.begin() + qsizetype(before), texts.end()), c.boxes) << what;
        EXPECT_EQ(dialog.Hint == "Modified", c.closes) << what;
        EXPECT_EQ(commandLines.back(), "RUN HELMGATE \"./syscreate -j DB_2\"");
        // Dialogs belong to the main form and outlive the pass, and the last case leaves its
        // dialog open.
        dialog.close();
    }
}

TEST_F(DBCreate, BelowRelease33NoJournalingAndTheNameRuleHoldsForPastedText)
{
    connected("3.2");
    auto& dialog = shown<TfrmDBCreate>();
    EXPECT_TRUE(dialog.chkJournal->isHidden());
    EXPECT_EQ(dialog.edtDBName->maxLength(), 32);
    // A paste passes no key filter: refused at Create, Create enabled again, nothing sent.
    for (const QString& pasted : {QString("NEW\"DB"), QString("A B"), QString("DB;1")}) {
        dialog.edtDBName->setText(pasted);
        // Starts from an enabled button, so the check after the click shows the state in which the
        // refusal leaves it.
        dialog.btnOK->setEnabled(true);
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOKClick();
        settle();
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), "The database name must be 1 to 32 letters, digits or underscores.")
            << pasted.toStdString();
        EXPECT_TRUE(dialog.btnOK->isEnabled());
    }
    // An empty name sends nothing and leaves Create disabled.
    dialog.edtDBName->clear();
    // Called directly, so the handler runs whatever the state of the button.
    dialog.btnOKClick();
    settle();
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    EXPECT_TRUE(commandLines.empty());
    EXPECT_EQ(cursor(), ui::Cursor::Default);

    // Set only now, since the attempts above must not have sent a command.
    commandScript = [](const std::string&, uint16_t formId) {
        return std::vector<Bytes>{commandReply(formId, "APICMDEND")};
    };
    dialog.chkJournal->setChecked(true); // hidden: not read
    typed(dialog, "NEWDB");
    dialog.btnOKClick();
    ASSERT_TRUE(until([&] { return dialog.modalResult() == ModalResult::Ok; }));
    EXPECT_EQ(commandLines, (std::vector<std::string>{"RUN HELMGATE \"./syscreate NEWDB\""}));
}

TEST(DBCreateCommand, TheOlderBuildHasNoJournalingAndNoLengthLimitButTheSameCharacters)
{
    EXPECT_EQ(TfrmDBCreate::scriptCommand("NEWDB", true, false), "RUN HELMGATE \"./syscreate -j NEWDB\"");
    EXPECT_EQ(TfrmDBCreate::scriptCommand("NEWDB", false, false), "RUN HELMGATE \"./syscreate NEWDB\"");
    EXPECT_EQ(TfrmDBCreate::scriptCommand("NEWDB", true, true), "RUN HELMGATE \"./syscreate NEWDB\"");
    // 40 characters exceed the limit of 32, so the name is refused with the last argument false
    // and accepted with it true.
    const std::string longName(40, 'D');
    EXPECT_EQ(TfrmDBCreate::scriptCommand(longName, false, false), std::nullopt);
    EXPECT_EQ(TfrmDBCreate::scriptCommand(longName, false, true), "RUN HELMGATE \"./syscreate " + longName + "\"");
    // Refused for both builds. A quote would end the quoted command early, a space would split the
    // name into two arguments, and "-j" would read as the journaling switch.
    for (const char* bad : {"", "X\"Y", "A~B", "-j", "a b"}) {
        EXPECT_EQ(TfrmDBCreate::scriptCommand(bad, false, false), std::nullopt) << bad;
        EXPECT_EQ(TfrmDBCreate::scriptCommand(bad, false, true), std::nullopt) << bad;
    }
}

} // namespace
