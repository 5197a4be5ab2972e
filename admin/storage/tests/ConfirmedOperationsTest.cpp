// The confirm dialogs of the catalogue operations, opened through the browser's volume and VSET actions on the fake
// shell with the sample site's lists: the names preset from the selected row, the line each runs in its task window
// and hands to the schedule dialog, the release gates and the older configuration, the empty-name refusals, the
// Schedule button only with SCHEDULE, and each line's effect on the site.
#include "admin/storage/ConfirmedOperations.h"
#include "admin/frame/Main.h"
#include "admin/storage/Schedule.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

//! A browser action.
using Action = std::function<void(TfrmBase&)>;

//! The action, with whether it works on the VSET list (rather than the volume list).
struct NamedAction
{
    Action run;
    // Tells the loops which list to select the row in before they call run: lvVSETs when true,
    // lvGeneral otherwise.
    bool onVSET;
    void operator()(TfrmBase& browser) const { run(browser); }
};

// Wraps a browser method so that a case table can hold it beside its row and its expected lines.
// The list it works on is worked out here from the method itself, so a new VSET-list action must
// be added to the comparison below, or its row would be looked for among the volumes.
NamedAction act(void (TfrmBase::*member)())
{
    // CatalogVolumeVSET is left out on purpose of this comparison: it names a VSET but starts from
    // a volume row such as OEB001:A, so onVSET has to be false for it.
    const bool onVSET =
        member == &TfrmBase::CatalogVSET || member == &TfrmBase::EraseVSET || member == &TfrmBase::UncatalogVSET;
    return {[member](TfrmBase& browser) { (browser.*member)(); }, onVSET};
}

//! What a dialog did with one click: the line of its task window, or the verb and parameters it handed to the
//! schedule dialog.
struct Outcome
{
    // Stays empty when no task window was started, just as verb and params stay empty when the
    // schedule dialog was not opened. Comparing a whole Outcome therefore also checks that the
    // other route was not taken.
    QString task;
    QString verb;
    QString params;
    bool operator==(const Outcome&) const = default;
};

// Lets a failed EXPECT_EQ print the three strings. It stands in the same namespace as Outcome so
// that the test library finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    return out << "task \"" << outcome.task.toStdString() << "\", schedule \"" << outcome.verb.toStdString() << "\" \""
               << outcome.params.toStdString() << "\"";
}

// Fixture for the confirm dialogs. A test selects a row, runs a browser action and works on the
// dialog while that action is still waiting for it; what the dialog started is then read from
// main->LastTask or from the schedule dialog.
class ConfirmedOperations : public ObjectDialogs
{
protected:
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        // Both lists are filled up front, because the case tables switch between volume rows and
        // VSET rows within one test.
        listVolumes();
        browser->ListVSETs("*", false);
        answered();
    }

    void selectVolume(const QString& caption) { selectRows(*browser->lvGeneral, {caption}); }
    void selectVSET(const QString& caption) { selectRows(*browser->lvVSETs, {caption}); }

    //! Opens the dialog by the action, lets the body set it up, and clicks Yes (or Schedule).
    template <typename Dialog>
    Outcome click(const Action& action, std::function<void(Dialog&)> body, bool schedule = false)
    {
        Outcome outcome;
        // Cleared first, so that a task window left by an earlier click cannot pass for the result
        // of this one.
        main->LastTask = nullptr;
        if (schedule)
            watch.whenShown<TfrmSchedule>([&outcome](TfrmSchedule& dialog) {
                // The handed-over values are read while the schedule dialog is open. Cancel then
                // ends it, and control returns to the click on the confirm dialog's Schedule
                // button that opened it.
                outcome.verb = dialog.cbxCmd->currentText();
                outcome.params = dialog.edtParams->text();
                dialog.btnCancel->click();
            });
        // Without this flag an action that opened no dialog would merely give an empty Outcome,
        // and the failure would not say why.
        bool shown = false;
        // Armed before the action runs, since the action does not return until the dialog has
        // closed. The body comes before the click because the line is built from the state of the
        // boxes at that moment.
        whileShown<Dialog>([&](Dialog& dialog) {
            shown = true;
            if (body)
                body(dialog);
            if (schedule)
                static_cast<QPushButton*>(dialog.btnSchedule)->click();
            else
                dialog.btnYes->click();
        });
        action(*browser);
        watch.cancel(); // nothing left to run on a later dialog with this call's references
        EXPECT_TRUE(shown);
        // A null LastTask means the dialog ran nothing. On the schedule route that is the expected
        // case, and task stays empty as the tables demand.
        if (main->LastTask)
            outcome.task = main->LastTask->Hint;
        return outcome;
    }

    //! The site's volume record as SHOW VOLUME lists it.
    std::string volume(std::string_view id) { return siteReply("SHOW VOLUME " + std::string(id) + " /FULL /XML"); }
};

// Takes each row through both routes. The tables fix the order of the qualifiers and what the
// hand-over drops: the immediate line ends in /REPORT, which the schedule parameters leave out,
// except for VALIDATE VOLUME, which keeps it. CATALOG VSET loses /NOCONFIRM as well, so "ARCHIVE1
// /REPORT /NOCONFIRM" is handed over as plain "ARCHIVE1".
TEST_F(ConfirmedOperations, EachDialogRunsItsLineInATaskWindowOrHandsItToTheSchedule)
{
    using Body = std::function<void(TConfirmedOperation&)>;
    struct Case
    {
        const char* row; //!< a volume or a VSET
        NamedAction action;
        // Runs twice for a row, once before Yes and once before Schedule, so it has to work on a
        // freshly opened dialog both times. An empty one leaves the boxes at their defaults.
        Body body;
        Outcome yes;
        Outcome schedule;
    };
    // Finds the box by its object name, which must match exactly, because findChild gives null for
    // an unknown name. setChecked also works on a hidden box, which the hidden chkWait cases below
    // depend on.
    const auto check = [](const char* name) {
        return [name](TConfirmedOperation& dialog) { dialog.findChild<QCheckBox*>(name)->setChecked(true); };
    };
    // Needed for a box that starts checked. With no body Uncatalog Volume sends /NOREMOVE, and
    // clearing chkNoRemove takes it out of the line.
    const auto uncheck = [](const char* name) {
        return [name](TConfirmedOperation& dialog) { dialog.findChild<QCheckBox*>(name)->setChecked(false); };
    };
    // The spelling of the name depends on the operation. Erase and uncatalog turn the row TFA002:A
    // into TFA"002", without the side, while validate keeps MIA001:B whole. A VSET name is put in
    // quotes by ERASE and UNCATALOG but stands bare in CATALOG VSET.
    const Case cases[] = {
        {"TFA002:A",
         act(&TfrmBase::UncatalogVolume),
         {},
         {"UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /NOREMOVE /REPORT"},
         {"", "UNCATALOG VOLUME", "TFA\"002\" /NOCONFIRM /NOREMOVE"}},
        {"TFA002:A",
         act(&TfrmBase::UncatalogVolume),
         [check](TConfirmedOperation& dialog) {
             check("chkWait")(dialog);
             check("chkClrArch")(dialog);
         },
         {"UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /WAIT /NOREMOVE /NOARCHIVED /REPORT"},
         {"", "UNCATALOG VOLUME", "TFA\"002\" /NOCONFIRM /WAIT /NOREMOVE /NOARCHIVED"}},
        {"TFA002:A",
         act(&TfrmBase::UncatalogVolume),
         uncheck("chkNoRemove"),
         {"UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /REPORT"},
         {"", "UNCATALOG VOLUME", "TFA\"002\" /NOCONFIRM"}},
        {"TFA002:A",
         act(&TfrmBase::EraseVolume),
         {},
         {"ERASE VOLUME TFA\"002\" /NOCONFIRM /REPORT"},
         {"", "ERASE VOLUME", "TFA\"002\" /NOCONFIRM"}},
        // The hidden wait box of Erase Volume changes nothing.
        {"TFA002:A",
         act(&TfrmBase::EraseVolume),
         check("chkWait"),
         {"ERASE VOLUME TFA\"002\" /NOCONFIRM /REPORT"},
         {"", "ERASE VOLUME", "TFA\"002\" /NOCONFIRM"}},
        {"MIA001:B",
         act(&TfrmBase::ValidateVolume),
         {},
         {"VALIDATE VOLUME MIA001:B /REPORT"},
         {"", "VALIDATE VOLUME", "MIA001:B /REPORT"}},
        {"MIA001:B",
         act(&TfrmBase::ValidateVolume),
         [](TConfirmedOperation& dialog) {
             // The cast is unchecked and holds because this row's action, ValidateVolume, opens a
             // TfrmVolValid.
             auto& validate = static_cast<TfrmVolValid&>(dialog);
             // The error limit can be edited only once its box is checked. As the body runs for
             // both clicks, this also shows that the second opening starts with the box cleared
             // again.
             EXPECT_FALSE(validate.edtErrors->isEnabled());
             validate.chkErrors->setChecked(true);
             EXPECT_TRUE(validate.edtErrors->isEnabled());
             validate.edtErrors->setText("5");
         },
         {"VALIDATE VOLUME MIA001:B /MAX_ERRORS=5 /REPORT"},
         {"", "VALIDATE VOLUME", "MIA001:B /MAX_ERRORS=5 /REPORT"}},
        // Catalog VSET from the volume list names the volume's VSET.
        {"OEB001:A",
         act(&TfrmBase::CatalogVolumeVSET),
         {},
         {"CATALOG VSET ARCHIVE1 /REPORT /NOCONFIRM"},
         {"", "CATALOG VSET", "ARCHIVE1"}},
        {"BACKUP1",
         act(&TfrmBase::CatalogVSET),
         check("chkWait"),
         {"CATALOG VSET BACKUP1 /WAIT /REPORT /NOCONFIRM"},
         {"", "CATALOG VSET", "BACKUP1 /WAIT"}},
        {"BACKUP1",
         act(&TfrmBase::EraseVSET),
         {},
         {"ERASE VSET \"BACKUP1\" /NOCONFIRM /REPORT"},
         {"", "ERASE VSET", "\"BACKUP1\" /NOCONFIRM"}},
        {"ARCHIVE1",
         act(&TfrmBase::UncatalogVSET),
         [check](TConfirmedOperation& dialog) {
             check("chkWait")(dialog); // hidden: no /WAIT
             check("chkClrArch")(dialog);
         },
         {"UNCATALOG VSET \"ARCHIVE1\" /NOCONFIRM /NOREMOVE /NOARCHIVED /REPORT"},
         {"", "UNCATALOG VSET", "\"ARCHIVE1\" /NOCONFIRM /NOREMOVE /NOARCHIVED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // One selection serves both clicks, so the row has to stay selected after the first dialog
        // has closed.
        if (c.action.onVSET)
            selectVSET(c.row);
        else
            selectVolume(c.row);
        EXPECT_EQ(click<TConfirmedOperation>(c.action, c.body), c.yes);
        EXPECT_EQ(click<TConfirmedOperation>(c.action, c.body, true), c.schedule);
        // The dialogs send nothing on the main session (the schedule dialog reads its events).
        for (const std::string& sent : commands())
            EXPECT_EQ(sent.rfind(c.schedule.verb.toStdString(), 0), std::string::npos) << sent;
    }
}

// Follows the name from the selected row into the dialog: TFA002:A gives the volume id TFA002,
// MIA001:B stays whole for validation, and OEB001:B gives its VSET, ARCHIVE1.
TEST_F(ConfirmedOperations, TheNamesComeFromTheSelectedRowAndTheDialogsShowThem)
{
    struct Case
    {
        const char* row;
        NamedAction action;
        const char* caption;
        const char* name;
        const char* screenshot;
    };
    for (const Case& c :
         {Case{"TFA002:A", act(&TfrmBase::EraseVolume), "Erase Volume", "TFA002", "erase-volume"},
          Case{"TFA002:A", act(&TfrmBase::UncatalogVolume), "Uncatalog Volume", "TFA002", "uncatalog-volume"},
          Case{"MIA001:B", act(&TfrmBase::ValidateVolume), "Validate Volume", "MIA001:B", "validate-volume"},
          Case{"OEB001:B", act(&TfrmBase::CatalogVolumeVSET), "Catalog VSET", "ARCHIVE1", "catalog-vset"},
          Case{"BACKUP1", act(&TfrmBase::EraseVSET), "Erase VSET", "BACKUP1", "erase-vset"},
          Case{"ARCHIVE1", act(&TfrmBase::UncatalogVSET), "Uncatalog VSET", "ARCHIVE1", "uncatalog-vset"}}) {
        SCOPED_TRACE(c.caption);
        if (c.action.onVSET)
            selectVSET(c.row);
        else
            selectVolume(c.row);
        bool seen = false;
        whileShown<TConfirmedOperation>([&](TConfirmedOperation& dialog) {
            seen = true;
            EXPECT_EQ(dialog.windowTitle(), c.caption);
            EXPECT_EQ(dialog.edtName->text(), c.name);
            // Read-only stops typing but not setText or clear, which is how other tests here still
            // put in an empty or a wrong name.
            EXPECT_TRUE(dialog.edtName->isReadOnly());
            EXPECT_TRUE(dialog.btnSchedule->isVisible());
            EXPECT_FALSE(ui::testing::saveScreenshot(dialog, c.screenshot).isEmpty());
            dialog.btnNo->click();
        });
        c.action(*browser);
        EXPECT_TRUE(seen);
        // The dialogs of this test are left by No, so no task window may have been started since
        // the fixture was set up.
        EXPECT_EQ(main->LastTask, nullptr);
    }
}

// The boxes are all checked, hidden ones included, so a qualifier missing from the line was left
// out by the release gate and not merely for want of a check mark. For UNCATALOG VOLUME, 5.1 gives
// /WAIT alone, 5.3 adds /NOREMOVE and 5.4 adds /NOARCHIVED.
TEST_F(ConfirmedOperations, OptionsAStorageManagerDoesNotKnowAreHiddenAndLeftOutOfTheLine)
{
    struct Case
    {
        const char* release;
        const char* line; // every box checked
    };
    const auto checkAll = [](TConfirmedOperation& dialog) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            box->setChecked(true);
        // The same body serves dialogs without an error limit, hence the checked cast. The 7 would
        // show up as /MAX_ERRORS=7 if the gate let it through.
        if (auto* validate = dynamic_cast<TfrmVolValid*>(&dialog))
            validate->edtErrors->setText("7");
    };
    for (const Case& c : {Case{"5.1", "UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /WAIT /REPORT"},
                          Case{"5.3", "UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /WAIT /NOREMOVE /REPORT"},
                          Case{"5.4", "UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /WAIT /NOREMOVE /NOARCHIVED /REPORT"}}) {
        // Set before the action opens the dialog, so that its controls and its line both go by
        // this release.
        main->QNVer.Release = c.release;
        selectVolume("TFA002:A");
        EXPECT_EQ(click<TConfirmedOperation>(act(&TfrmBase::UncatalogVolume), checkAll).task, c.line) << c.release;
    }
    main->QNVer.Release = "5.3";
    selectVolume("MIA001:B");
    EXPECT_EQ(click<TConfirmedOperation>(act(&TfrmBase::ValidateVolume), checkAll).task,
              "VALIDATE VOLUME MIA001:B /REPORT");
    selectVSET("ARCHIVE1");
    // Two boxes are dropped here for different reasons: /NOARCHIVED because 5.3 is too old for it,
    // and /WAIT because this dialog hides that box at any rate, as the first test's ARCHIVE1 row
    // shows.
    EXPECT_EQ(click<TConfirmedOperation>(act(&TfrmBase::UncatalogVSET), checkAll).task,
              "UNCATALOG VSET \"ARCHIVE1\" /NOCONFIRM /NOREMOVE /REPORT");

    // Without SCHEDULE there is no Schedule button.
    main->Privs = Priv::ALLOCATION | Priv::SYSTEM | Priv::OPERATOR | Priv::SHOW;
    // The mask holds the other rights and lacks SCHEDULE. The body clicks nothing and leaves the
    // closing to whileShown; the action works on ARCHIVE1, which is still selected from above.
    whileShown<TConfirmedOperation>([](TConfirmedOperation& dialog) { EXPECT_FALSE(dialog.btnSchedule->isVisible()); });
    browser->EraseVSET();
}

TEST_F(ConfirmedOperations, AnEmptyNameIsRefusedAndTheDialogStays)
{
    struct Case
    {
        const char* row;
        NamedAction action;
        const char* text;
    };
    for (const Case& c : {Case{"TFA002:A", act(&TfrmBase::EraseVolume), "You must provide a valid volume ID."},
                          Case{"TFA002:A", act(&TfrmBase::UncatalogVolume), "You must provide a valid volume ID."},
                          Case{"BACKUP1", act(&TfrmBase::EraseVSET), "You must provide a valid VSET name."},
                          Case{"BACKUP1", act(&TfrmBase::UncatalogVSET), "You must provide a valid VSET name."}}) {
        SCOPED_TRACE(c.text);
        if (c.action.onVSET)
            selectVSET(c.row);
        else
            selectVolume(c.row);
        main->LastTask = nullptr;
        whileShown<TConfirmedOperation>([&](TConfirmedOperation& dialog) {
            dialog.edtName->clear();
            // The answer has to be queued before the click, because the message box opens and is
            // answered inside click().
            m_boxes.answer(ModalResult::Ok);
            dialog.btnYes->click();
            EXPECT_EQ(m_boxes.texts().back(), c.text);
            // A modal result of None means the refusal did not end the dialog, so the user can
            // correct the name.
            EXPECT_EQ(dialog.modalResult(), ModalResult::None);
            // A widget has the keyboard focus only in an active window. Where the test platform
            // does not activate the dialog, the focus cannot be checked and the second half
            // accepts that.
            EXPECT_TRUE(dialog.edtName->hasFocus() || !dialog.isActiveWindow());
        });
        c.action(*browser);
        EXPECT_EQ(main->LastTask, nullptr);
    }
}

TEST_F(ConfirmedOperations, ARefusedCatalogLineGivesTheButtonsBack)
{
    selectVSET("BACKUP1");
    whileShown<TfrmVSCat>([&](TfrmVSCat& dialog) {
        // CATALOG VSET writes its name without quotes, so this text would reach the line as the
        // name BACKUP1 followed by a qualifier /X. The field is set from code, which its read-only
        // state does not prevent.
        dialog.edtVSET->setText("BACKUP1 /X"); // a name that would add a qualifier
        m_boxes.answer(ModalResult::Ok);
        dialog.btnYes->click();
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        // All three buttons have to be usable after the refusal; otherwise the dialog would stay
        // open with no way to go on or to leave.
        EXPECT_TRUE(dialog.btnYes->isEnabled());
        EXPECT_TRUE(dialog.btnNo->isEnabled());
        EXPECT_TRUE(dialog.btnSchedule->isEnabled());
    });
    browser->CatalogVSET();
    EXPECT_EQ(main->LastTask, nullptr);
}

// Feeds the lines the dialogs really built to the sample site, which shows that their spelling is
// accepted and acts on the intended volume or VSET, beyond the string comparisons of the other
// tests.
TEST_F(ConfirmedOperations, TheLinesChangeTheSite)
{
    selectVolume("TFA002:A");
    // The line is taken from the task window's Hint, and the test passes it to the site itself in
    // the next step.
    const QString uncatalog = click<TConfirmedOperation>(act(&TfrmBase::UncatalogVolume), {}).task;
    siteReply(uncatalog.toStdString());
    EXPECT_NE(volume("TFA002:A").find("<STATE>EXPIRED,UNCATALOGED</STATE>"), std::string::npos);
    selectVolume("OEB001:A");
    // The volume OEB001:A is selected, yet the reply must name ARCHIVE1, the VSET it belongs to.
    const QString catalog = click<TConfirmedOperation>(act(&TfrmBase::CatalogVolumeVSET), {}).task;
    EXPECT_NE(siteReply(catalog.toStdString()).find("VSET ARCHIVE1 cataloged"), std::string::npos);
    selectVolume("MIA001:A");
    const QString validate = click<TConfirmedOperation>(act(&TfrmBase::ValidateVolume), {}).task;
    EXPECT_NE(siteReply(validate.toStdString()).find("2 file extents read"), std::string::npos);
}

//! The older configuration knows neither "Clear archive flag" nor "Max errors:".
class OlderConfirmedOperations : public ConfirmedOperations
{
protected:
    // Set in the constructor because the test library runs SetUp only afterwards, and the main
    // form has to find the configuration already chosen when SetUp prepares it.
    OlderConfirmedOperations() { m_configuration = Configuration::Older; }
};

TEST_F(OlderConfirmedOperations, HaveNoClearArchiveFlagAndNoMaxErrors)
{
    // Stops the test here if the older configuration did not take effect, since the expected lines
    // below would then mean nothing.
    ASSERT_TRUE(main->OlderBuild());
    const auto checkAll = [](TConfirmedOperation& dialog) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            if (box->objectName() == "chkClrArch" || box->objectName() == "chkErrors") {
                EXPECT_FALSE(box->isVisible()) << box->objectName().toStdString();
            }
            // The hidden boxes are checked too, after the visibility test, to show that they add
            // nothing to the line even when set.
            box->setChecked(true);
        }
    };
    selectVolume("TFA002:A");
    // /NOREMOVE is still there while /NOARCHIVED is not, so it is the configuration that takes the
    // archive option away here and not a release below 5.3.
    EXPECT_EQ(click<TConfirmedOperation>(act(&TfrmBase::UncatalogVolume), checkAll).task,
              "UNCATALOG VOLUME TFA\"002\" /NOCONFIRM /WAIT /NOREMOVE /REPORT");
    selectVolume("MIA001:B");
    EXPECT_EQ(click<TConfirmedOperation>(act(&TfrmBase::ValidateVolume), checkAll).task,
              "VALIDATE VOLUME MIA001:B /REPORT");
    selectVSET("ARCHIVE1");
    EXPECT_EQ(click<TConfirmedOperation>(act(&TfrmBase::UncatalogVSET), checkAll).task,
              "UNCATALOG VSET \"ARCHIVE1\" /NOCONFIRM /NOREMOVE /REPORT");
}

} // namespace
