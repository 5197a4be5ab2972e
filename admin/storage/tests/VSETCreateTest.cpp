// Create and Clone VSET on the fake shell, opened through the browser's VSET actions and answered by the sample
// site: the preparation chain (archive, backup and the cloned VSET's properties; pieces; empty lists), the line in
// its parts, the checks, the answers (Created, DUPNAME), the clipboard, and the disk free pools of fixed storage.
#include "admin/frame/Main.h"
#include "admin/storage/VSNew.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

//! Chooses the item as the user does (the dialog reacts to activation).
void choose(QComboBox& box, const QString& text)
{
    // findText gives -1 for a missing item. The assertion then leaves only this function; the
    // calling test runs on with the old choice.
    const int index = box.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box.setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice, so the
    // signal is sent by hand.
    emit box.activated(index);
}

//! The free-pool devices: one pool F02 of medium MIA, one device without VSET and one with a name too short.
const char* const s_freePoolDevices = "<QNXML>"
                                      "<DEVINFO><DEVICE>F02</DEVICE><VSET>$F02MIA.F02MIA</VSET></DEVINFO>"
                                      "<DEVINFO><DEVICE>F03</DEVICE></DEVINFO>"
                                      "<DEVINFO><DEVICE>F04</DEVICE><VSET>$F.F</VSET></DEVINFO>"
                                      "<DEVINFO><DEVICE>F05</DEVICE><VSET>$F02MIA.F02MIA</VSET></DEVINFO>"
                                      "</QNXML>";

//! The fields of a clone of the sample's PRIMARY1, whichever answer they were read from; the name stays empty.
void expectPrimary1Cloned(const TfrmVSNew& dialog)
{
    // The clone must not take over the source's name; OK stays off until one is typed.
    EXPECT_TRUE(dialog.edtVSETName->text().isEmpty());
    // The field shows grouped digits with the unit beside it; the line sent later has
    // /SIZE=2048000K.
    EXPECT_EQ(dialog.edtSize->text(), "2,048,000");
    EXPECT_EQ(dialog.cbxSize->currentText(), "KB");
    // A limit of 0 stands for no limit part: expectTheCloneCreatesP2 expects a line without
    // /LIMIT.
    EXPECT_EQ(dialog.edtLimit->text(), "0");
    EXPECT_EQ(dialog.cbxLimit->currentText(), "KB");
    EXPECT_EQ(dialog.cbxDirectory->currentText(), "Primary");
    EXPECT_EQ(dialog.cbxHold->currentText(), "No Hold");
    EXPECT_EQ(dialog.cbxArcVSET->currentText(), "ARCHIVE1");
    EXPECT_EQ(dialog.cbxArcFSET->currentText(), "ARFS");
    EXPECT_EQ(dialog.cbxBkVSET->currentText(), "BACKUP1");
    EXPECT_EQ(dialog.cbxBkFSET->currentText(), "BKFS");
}

// The helpers build on each other: createLine calls create, which registers a body for the next
// dialog, opens it and runs prepare first. Tests that need to see the preparation itself use
// whileShown directly.
class VSETCreate : public ObjectDialogs
{
protected:
    // The base sets up the browser first. The VSET listing is then requested and answered, so
    // there are rows to select for a clone and no request is left open.
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        browser->ListVSETs("*", true);
        answered();
    }

    //! Answers the preparation chain with the site's replies; the lines it sent.
    std::vector<std::string> prepare(TfrmVSNew& dialog)
    {
        std::vector<std::string> lines = answerAll(dialog);
        // While Preparing is set the dialog still waits for answers, so a body run now would work
        // on half-filled lists.
        EXPECT_FALSE(dialog.Preparing);
        return lines;
    }

    //! A clone of PRIMARY1 named P2 is created with PRIMARY1's values.
    void expectTheCloneCreatesP2(TfrmVSNew& dialog)
    {
        dialog.edtVSETName->setText("P2");
        // The handler is called directly, which works whether or not the button is enabled. The
        // whole list is compared, so exactly one line may have been sent.
        dialog.btnOKClick();
        EXPECT_EQ(commands(),
                  std::vector<std::string>{"CREATE VSET P2 /REPORT /NOHOLD /SIZE=2048000K /ARCVSET=ARCHIVE1 "
                                           "/ARCFSET=ARFS /BKPVSET=BACKUP1 /BKPFSET=BKFS"});
    }

    //! Opens Create VSET, prepares it and runs the body.
    void create(std::function<void(TfrmVSNew&)> body)
    {
        // The body must be registered before CreateVSET opens the dialog, since it runs while the
        // dialog is shown.
        whileShown<TfrmVSNew>([this, body](TfrmVSNew& dialog) {
            prepare(dialog);
            body(dialog);
        });
        browser->CreateVSET();
    }

    //! The line Create sends with the fields the body set; the dialog is closed after it.
    std::string createLine(std::function<void(TfrmVSNew&)> fields)
    {
        // Filled from inside the body and returned afterwards, which relies on create coming back
        // only when the dialog is done.
        std::string line;
        create([&](TfrmVSNew& dialog) {
            dialog.edtVSETName->setText("V9");
            fields(dialog);
            dialog.btnOKClick();
            const std::vector<std::string> sent = commands();
            // The last line counts, because choosing an archive VSET sends an FSET request before
            // the CREATE. If nothing was sent the result is empty and the comparison fails without
            // reading an empty list.
            line = sent.empty() ? "" : sent.back();
        });
        return line;
    }
};

TEST_F(VSETCreate, TheLineCarriesWhatWasChosen)
{
    struct Case
    {
        const char* what;
        std::function<void(TfrmVSNew&)> fields;
        const char* line;
    };
    const Case cases[] = {
        {"as shown", [](TfrmVSNew&) {}, "CREATE VSET V9 /REPORT"},
        {"size in KB",
         [](TfrmVSNew& dialog) {
             // The commas are dropped and KB becomes the letter K. The next case leaves the unit
             // alone and gets the same number without a letter.
             dialog.edtSize->setText("1,048,576");
             dialog.cbxSize->setCurrentText("KB");
         },
         "CREATE VSET V9 /REPORT /SIZE=1048576K"},
        {"size in bytes", [](TfrmVSNew& dialog) { dialog.edtSize->setText("1,048,576"); },
         "CREATE VSET V9 /REPORT /SIZE=1048576"},
        {"every part",
         [](TfrmVSNew& dialog) {
             dialog.edtCycle->setText("30");
             dialog.edtDeactivate->setText("5");
             dialog.edtExpire->setText("365");
             dialog.cbxHold->setCurrentText("No Hold");
             // Activation matters here: the line ends up with /MEDIA=TFA although no field for it
             // is set, so the medium follows from the library chosen.
             choose(*dialog.cbxLibrary, "L00");
             // 2 with GB becomes /LIMIT=2G; the number is not converted to bytes.
             dialog.edtLimit->setText("2");
             dialog.cbxLimit->setCurrentText("GB");
             // This also asks for the archive's FSETs. The request stays unanswered, and "*" is
             // still accepted in the next step.
             choose(*dialog.cbxArcVSET, "ARCHIVE1");
             dialog.cbxArcFSET->setCurrentText("*");
             dialog.cbxBkVSET->setCurrentText("BACKUP1");
             dialog.cbxBkFSET->setCurrentText("BKFS");
         },
         "CREATE VSET V9 /REPORT /CYCLE=30 /DEACTIVATE=5 /EXPIRE=365 /NOHOLD /LIBRARY=L00 /LIMIT=2G /MEDIA=TFA "
         "/ARCVSET=ARCHIVE1 /ARCFSET=* /BKPVSET=BACKUP1 /BKPFSET=BKFS"},
        {"backup directory",
         [](TfrmVSNew& dialog) {
             // Both are filled before the directory is changed, to show that a backup VSET sends
             // neither: the line has no /ARCVSET and no /BKPVSET.
             dialog.cbxArcVSET->setCurrentText("ARCHIVE1");
             dialog.cbxBkVSET->setCurrentText("BACKUP1");
             // Needs activation as well, since the dialog disables the archive choice in response
             // to it.
             choose(*dialog.cbxDirectory, "Backup");
             EXPECT_FALSE(dialog.cbxArcVSET->isEnabled());
             dialog.cbxHold->setCurrentText("Hold");
         },
         "CREATE VSET V9 /REPORT /DIRECTORY=BACKUP /HOLD"},
        {"archive none", [](TfrmVSNew& dialog) { dialog.cbxArcVSET->setCurrentText("none"); },
         "CREATE VSET V9 /REPORT"},
        {"system default hold", [](TfrmVSNew& dialog) { dialog.cbxHold->setCurrentText("System Default"); },
         "CREATE VSET V9 /REPORT"},
    };
    // Each case opens a dialog of its own, so no field carries over from the one before.
    for (const Case& c : cases)
        EXPECT_EQ(createLine(c.fields), c.line) << c.what;
}

TEST_F(VSETCreate, ChecksComeInOrderAndPastedValuesAreRefused)
{
    struct Case
    {
        std::function<void(TfrmVSNew&)> fields;
        // Either the whole message or only the name of the field it must mention, as in the last
        // two cases.
        const char* text;
    };
    const Case cases[] = {
        {[](TfrmVSNew& dialog) { dialog.edtVSETName->clear(); }, "You must provide a valid VSET name."},
        {[](TfrmVSNew& dialog) {
             // Both values are one above their maximum. The message names Expire, which shows that
             // it is checked before Cycle.
             dialog.edtExpire->setText("20001");
             dialog.edtCycle->setText("10001");
         },
         "Maximum \"Expire\" value is 20,000. Please re-enter."},
        {[](TfrmVSNew& dialog) { dialog.edtCycle->setText("10001"); },
         "Maximum \"Cycle\" value is 10,000. Please re-enter."},
        {[](TfrmVSNew& dialog) { dialog.edtDeactivate->setText("x"); },
         "Maximum \"Deactivate\" value is 10,000. Please re-enter."},
        {[](TfrmVSNew& dialog) { dialog.cbxBkFSET->setCurrentText("BK /X"); }, "Backup FSET"},
        {[](TfrmVSNew& dialog) { dialog.edtSize->setText("12K"); }, "Size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        create([&](TfrmVSNew& dialog) {
            // A valid name comes first so that only the field under test is wrong; the first case
            // clears it again.
            dialog.edtVSETName->setText("V9");
            c.fields(dialog);
            // The answer is queued before the click, because the message box opens and is answered
            // inside it.
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOKClick();
            // A refused value must stop the line completely, not just show a message.
            EXPECT_TRUE(commands().empty());
            // back() must not be called on an empty list, so a missing message ends this body
            // here.
            ASSERT_FALSE(m_boxes.texts().empty());
            EXPECT_TRUE(m_boxes.texts().back().contains(c.text)) << m_boxes.texts().back().toStdString();
        });
    }
}

TEST_F(VSETCreate, CreatedStaysOpenAndTheSameNameAgainIsADuplicate)
{
    std::vector<std::string> preparation;
    create([&](TfrmVSNew& dialog) {
        preparation = {};
        EXPECT_EQ(dialog.windowTitle(), "Create VSET");
        // With no name there is nothing to create: OK is off and the other button reads Done.
        // Typing a name turns it into Cancel.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
        EXPECT_EQ(dialog.cbxDirectory->currentText(), "Primary");
        EXPECT_EQ(comboItems(*dialog.cbxArcVSET), QStringList{"ARCHIVE1"});
        EXPECT_EQ(comboItems(*dialog.cbxBkVSET), QStringList{"BACKUP1"});
        EXPECT_EQ(comboItems(*dialog.cbxLibrary), (QStringList{"L00", "L01"}));
        EXPECT_TRUE(dialog.chkFixed->isVisible());
        // Real key presses are used so that the typing rules apply: "v9" arrives as "V9".
        QTest::keyClicks(dialog.edtVSETName, "v9");
        EXPECT_EQ(dialog.edtVSETName->text(), "V9");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.btnCancel->text(), "Cancel");
        QTest::keyClicks(dialog.edtSize, "1,048,576");
        dialog.cbxSize->setCurrentText("KB");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "create-vset").isEmpty());
        m_boxes.answer(ModalResult::Ok);
        // click() does nothing on a disabled button, so unlike a direct call of btnOKClick this
        // also needs OK to be on.
        dialog.btnOK->click();
        const std::vector<std::string> sent = commands();
        ASSERT_EQ(sent.size(), 1u);
        // The dialog cannot be cancelled while its answer is outstanding; both answers below turn
        // the button on again.
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        // The sample site carries out the line and keeps V9. The duplicate below and the listing
        // at the end depend on that.
        answer(dialog, siteReply(sent[0]));
        EXPECT_EQ(m_boxes.texts().back(), "The new volume set was successfully created.");
        EXPECT_EQ(dialog.Hint, "Modified");
        EXPECT_EQ(dialog.btnCancel->text(), "Done");
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        // A second Create needs a change first.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        QTest::keyClicks(dialog.edtCycle, "1");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        // Setting the field to 0 does not switch OK off again, so the click below is taken and
        // sends a second CREATE for V9.
        dialog.edtCycle->setText("0");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        answer(dialog, siteReply(commands().at(0)));
        EXPECT_EQ(m_boxes.texts().back(), "A volume set named 'V9' already exists. Please choose another name.");
        // A widget has focus only in an active window, which a test run may not have, so the check
        // is waived there.
        EXPECT_TRUE(dialog.edtVSETName->hasFocus() || !dialog.isActiveWindow());
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        // Neither the success nor the duplicate has closed the dialog; that takes the Cancel click
        // below.
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        dialog.btnCancel->click();
    });
    // The browser lists the VSETs again, and the new one is there.
    EXPECT_EQ(browser->tvQNObjects->Tag, TreeContext::Lists);
    // Answers the requests made after the dialog closed and keeps their lines, so that the last
    // one can be checked.
    const std::vector<std::string> listed = answered();
    ASSERT_FALSE(listed.empty());
    // Searching backwards from position 0 can match only there, so this tests how the line begins
    // and ignores what follows.
    EXPECT_EQ(listed.back().rfind("SHOW VSET *", 0), 0u) << listed.back();
    EXPECT_NE(browser->lvVSETs->findCaption("V9"), nullptr);
    // The site holds the size in the unit that was sent: 1,048,576 KB is stored as 1048576.
    EXPECT_NE(siteReply("SHOW VSET V9 /FULL /XML").find("<SIZE>1048576</SIZE>"), std::string::npos);
}

TEST_F(VSETCreate, CloneReadsTheVSETAfterBothListsAndPrefillsItsFields)
{
    // The row must be selected before CloneVSET, which takes the VSET to copy from the selection.
    selectRows(*browser->lvVSETs, {"PRIMARY1"});
    whileShown<TfrmVSNew>([&](TfrmVSNew& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Clone VSET PRIMARY1");
        // The properties are requested last, when the archive and backup lists are already filled.
        EXPECT_EQ(prepare(dialog),
                  (std::vector<std::string>{"SHOW VSET * /DIRECTORY=ARCHIVE /XML", "SHOW VSET * /DIRECTORY=BACKUP /XML",
                                            "SHOW VSET PRIMARY1 /FULL /XML"}));
        expectPrimary1Cloned(dialog);
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "clone-vset").isEmpty());
        // Goes last because it names the clone and sends its CREATE, while the checks above need
        // the untouched form.
        expectTheCloneCreatesP2(dialog);
    });
    browser->CloneVSET();
}

TEST_F(VSETCreate, TheArchiveListFillsFromAllPiecesAndAnEmptyListDoesNotStopThePreparation)
{
    create([&](TfrmVSNew&) {}); // the sample's answers, to compare
    whileShown<TfrmVSNew>([&](TfrmVSNew& dialog) {
        // Takes the archive request that opening the dialog sent and gets the site's full answer
        // to it, to be delivered in two parts.
        const std::string archive = siteReply(commands().at(0));
        // Five characters into the closing tag, so the first piece ends with "</VSE" and the
        // second starts with "TINFO>". Neither can be read alone; the dialog has to join them
        // first.
        const size_t half = archive.find("</VSETINFO>") + 5;
        answer(dialog, archive.substr(0, half), SEQ_FIRST);
        EXPECT_TRUE(commands().empty()); // the backup list waits for the last piece
        answer(dialog, archive.substr(half), SEQ_LAST);
        EXPECT_EQ(comboItems(*dialog.cbxArcVSET), QStringList{"ARCHIVE1"});
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VSET * /DIRECTORY=BACKUP /XML"});
        // No backup VSETs: the list stays empty and the preparation ends.
        answer(dialog, "%QN-E-XTNOFIND, no VSET found");
        EXPECT_TRUE(comboItems(*dialog.cbxBkVSET).isEmpty());
        // An empty answer counts as a finished step; otherwise the dialog would stay in its
        // preparation with Cancel disabled.
        EXPECT_FALSE(dialog.Preparing);
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        // One key in the name is enough for OK, so neither list is needed to create a VSET.
        QTest::keyClicks(dialog.edtVSETName, "X");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
    });
    browser->CreateVSET();
    // No archive VSETs either: the backup list is asked for all the same.
    whileShown<TfrmVSNew>([&](TfrmVSNew& dialog) {
        // Drops the archive request already sent, as commands() hands out lines only once; the
        // next call then shows just the backup request.
        commands();
        answer(dialog, "%QN-E-XTNOFIND, no VSET found");
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VSET * /DIRECTORY=BACKUP /XML"});
    });
    browser->CreateVSET();
}

TEST_F(VSETCreate, TheClipboardKeepsAVSETValueAndAnyOtherText)
{
    for (const auto& [copied, kept] : {std::pair{"X VSET=ABC Y", "ABC"}, std::pair{"hello", "hello"}}) {
        // Set before the dialog opens, since opening it is what rewrites the clipboard: of "X
        // VSET=ABC Y" only ABC is left, and a text without VSET= stays whole.
        QApplication::clipboard()->setText(copied);
        create([](TfrmVSNew&) {});
        EXPECT_EQ(QApplication::clipboard()->text(), kept);
    }
}

TEST_F(VSETCreate, FixedStorageListsTheFreePoolsAndTheirMedia)
{
    create([&](TfrmVSNew& dialog) {
        dialog.chkFixed->click();
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW DEV F* /FULL /XML"});
        answer(dialog, s_freePoolDevices);
        // Four devices give one pool: F02 appears twice but is listed once, F03 has no VSET, and
        // "$F.F" is too short to hold a pool and a medium.
        EXPECT_EQ(comboItems(*dialog.cbxLibrary), QStringList{"F02"});
        EXPECT_EQ(dialog.lblLib->text(), "FreePool:");
        choose(*dialog.cbxLibrary, "F02");
        // Choosing a pool sends the same request again, this time for the media. From
        // "$F02MIA.F02MIA" F02 is the pool and MIA the medium.
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW DEV F* /FULL /XML"});
        answer(dialog, s_freePoolDevices);
        EXPECT_EQ(comboItems(*dialog.cbxMedia), QStringList{"MIA"});
        EXPECT_EQ(dialog.cbxMedia->currentText(), "MIA");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "create-vset-fixed").isEmpty());
        // An answer that is no document keeps what the lists have.
        dialog.chkFixed->click();
        dialog.chkFixed->click();
        commands();
        m_boxes.answer(ModalResult::Ok);
        // The document breaks off inside DEVINFO, so it cannot be read and a message with the code
        // XM100 appears.
        answer(dialog, "<QNXML><DEVINFO>");
        EXPECT_TRUE(m_boxes.texts().back().contains("(XM100)"));
        // Switching off brings back the label and the libraries without any further answer from
        // the site.
        dialog.chkFixed->click();
        EXPECT_EQ(dialog.lblLib->text(), "Library:");
        EXPECT_EQ(comboItems(*dialog.cbxLibrary), (QStringList{"L00", "L01"}));
    });
    // The release is read when a dialog opens, so it is changed between two dialogs. Fixed storage
    // is hidden at 5.5.
    main->QNVer.Release = "5.5";
    create([](TfrmVSNew& dialog) { EXPECT_FALSE(dialog.chkFixed->isVisible()); });
    main->QNVer.Release = "5.0";
    create([](TfrmVSNew& dialog) { EXPECT_EQ(comboItems(*dialog.cbxLibrary), (QStringList{"L00", "L01"})); });
}

TEST_F(VSETCreate, ChoosingAnArchiveVSETListsItsFSETsWithAllFirst)
{
    create([&](TfrmVSNew& dialog) {
        choose(*dialog.cbxArcVSET, "ARCHIVE1");
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW FSET * /VSET=ARCHIVE1 /XML"});
        answer(dialog, siteReply("SHOW FSET * /VSET=ARCHIVE1 /XML"));
        // The "*" for all FSETs stands before the names from the answer.
        EXPECT_EQ(comboItems(*dialog.cbxArcFSET), (QStringList{"*", "ARFS"}));
        // No name has been typed, yet the choice has turned OK on. An empty name is therefore
        // caught by the check in the click.
        EXPECT_TRUE(dialog.btnOK->isEnabled());
    });
}

} // namespace

namespace {

// The older build asks for the same lists and the clone's properties without /XML and reads the site's plain
// listings; it has no fixed storage and asks for no disk free pools.
class OlderVSETCreate : public VSETCreate
{
protected:
    // Set in the constructor, because SetUp runs after it and the base must find the configuration
    // in place.
    OlderVSETCreate() { m_configuration = Configuration::Older; }

    void SetUp() override
    {
        // Calls the base of VSETCreate and skips VSETCreate's own SetUp, so no VSET listing is
        // requested; the one row is added by hand below.
        ObjectDialogs::SetUp();
        // The older browser's VSET list, as it would show it.
        browser->lvVSETs->clear();
        browser->lvVSETs->add(QStringLiteral("PRIMARY1"));
    }
};

TEST_F(OlderVSETCreate, TheListsAndTheCloneAreReadFromPlainListings)
{
    // Everything below is about plain listings, so the test stops if the setup did not give the
    // older build.
    ASSERT_TRUE(main->OlderBuild());
    create([&](TfrmVSNew& dialog) {
        EXPECT_EQ(comboItems(*dialog.cbxArcVSET), QStringList{"ARCHIVE1"});
        EXPECT_EQ(comboItems(*dialog.cbxBkVSET), QStringList{"BACKUP1"});
        EXPECT_FALSE(dialog.chkFixed->isVisible()); // release 5.6, but the older build
        choose(*dialog.cbxArcVSET, "ARCHIVE1");
        const std::vector<std::string> lines = commands();
        // Stops on a mismatch, because lines[0] is read next.
        ASSERT_EQ(lines, std::vector<std::string>{"SHOW FSET * /VSET=ARCHIVE1"});
        const std::string listing = siteReply(lines[0]);
        // Makes sure that the site answered with a plain listing; an XML answer would leave the
        // older reading untested.
        ASSERT_EQ(listing.find("<?xml"), std::string::npos) << listing;
        answer(dialog, listing);
        EXPECT_EQ(comboItems(*dialog.cbxArcFSET), (QStringList{"*", "ARFS"}));
        EXPECT_TRUE(dialog.btnOK->isEnabled());
    });

    // The second half clones, and the row added in SetUp is the one that can be selected.
    browser->lvVSETs->findCaption("PRIMARY1")->setSelected(true);
    whileShown<TfrmVSNew>([&](TfrmVSNew& dialog) {
        // The same three steps in the same order as in the newer build, only without /XML.
        EXPECT_EQ(prepare(dialog),
                  (std::vector<std::string>{"SHOW VSET * /DIRECTORY=ARCHIVE", "SHOW VSET * /DIRECTORY=BACKUP",
                                            "SHOW VSET PRIMARY1 /FULL"}));
        expectPrimary1Cloned(dialog);
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        // Preparation must not leave a wait cursor behind once the last answer has been read.
        EXPECT_EQ(cursor(), ui::Cursor::Default);
        expectTheCloneCreatesP2(dialog);
    });
    browser->CloneVSET();
}

TEST_F(OlderVSETCreate, AnFLibraryBefore51TakesItsMediaFromTheDeviceList)
{
    main->QNVer.Release = "5.0";
    // Both rows must be there before the dialog opens, since its library list is built from the
    // devices.
    main->Devices.addRow({"F01", "UP", "", "MIB:F01.F"});
    main->Devices.addRow({"F01D00", "UP", "", "MIB:DISK"}); // its media are its drives' media
    create([&](TfrmVSNew& dialog) {
        // Only the library F01 joins the list; its drive F01D00 does not get an entry.
        EXPECT_EQ(comboItems(*dialog.cbxLibrary), (QStringList{"F01", "L00", "L01"}));
        choose(*dialog.cbxLibrary, "F01");
        EXPECT_TRUE(commands().empty()); // no free-pool request
        // Of "MIB:DISK" the part before the colon is the medium, taken from the rows above without
        // asking the site.
        EXPECT_EQ(comboItems(*dialog.cbxMedia), QStringList{"MIB"});
    });
}

} // namespace
