// The load-blank-volumes window on a fake shell: its own session signs on and asks for the operator messages, the
// migration goes out for one blank more than wanted, pushed operator messages for its library drive the loads
// (prompts, errors, the end), label jobs go to the server's printer, and the window answers with
// "CONSOLE /REPLY=<id> C" or "E" only where a prompt with a numeric reply id stands.
#include "PluginFixture.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/LeastBrowser.h"
#include "admin/frame/LoadVol.h"
#include "admin/frame/LoadVolRules.h"
#include "admin/frame/PushReader.h"

#include "ui/Beep.h"
#include "ui/ListView.h"
#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Plays the server's side of a blank-volume load against a fake shell and compares what the window
// sends and shows. Two sessions are involved: operator messages are pushed on the main session,
// while the window signs on, starts the migration and prints labels on its own. The usual order is
// openSignedOn, begin, then message and click in turn; each of these hands back or consumes what
// was sent, so a later check sees just its own step. This helper reduces sent records to strings:
// a command becomes its text and another record its first byte in angle brackets, so "<1>" in the
// expectations is the sign-off.
std::vector<std::string> texts(const std::vector<SentMessage>& sent)
{
    std::vector<std::string> result;
    for (const SentMessage& message : sent)
        result.push_back(message.bytes.empty() || message.bytes[0] != MT_COMMAND
                             ? "<" + std::to_string(message.bytes[0]) + ">"
                             : message.text());
    return result;
}

//! A blank-cartridge prompt as the storage manager raises it.
std::string prompt(const char* replyId, const char* volume, const char* library = "L00")
{
    // The layout matters to the parsing: reply id first, message id second, volume id in quotes
    // after AS. The library's name has to appear too, because the window follows messages for its
    // own library.
    return std::string(replyId) + " XROLDB 'C'-CONTINUE, LOAD A BLANK CARTRIDGE INTO " + library + " AS \"" + volume +
           "\" REPLY";
}

// Fixture with a main window on a fake shell, a known device list and label printing switched on.
// Tests open the load window themselves, as some need it before its sign-on.
class LoadWindow : public PluginTest
{
protected:
    explicit LoadWindow(Configuration configuration = Configuration::Current) : m_configuration(configuration) {}

    void SetUp() override
    {
        main = open(shell, m_configuration);
        // AdminPrefs is shared beyond this fixture, so its old value is kept here and put back in
        // TearDown.
        m_hadLabelPrinter = AdminPrefs.HasLabelPrn;
        AdminPrefs.HasLabelPrn = true;
        main->Account = "ADMIN";
        main->Password.assign("SECRET");
        // A row holds name, state and, for a drive, its media. L00 and L01 are up with one drive
        // each and L02 is down, so the window should offer two libraries. The media name is the
        // part before the colon: "OEB:A x)" is offered as OEB.
        main->Devices.addRow({"L00", "UP", "", ""});
        main->Devices.addRow({"L00D01", "UP", "", "TFA:A x)"});
        main->Devices.addRow({"L01", "UP", "", ""});
        main->Devices.addRow({"L01D01", "UP", "", "OEB:A x)"});
        main->Devices.addRow({"L02", "DOWN", "", ""});
        // Discards what the main window sent while starting, so that the tests count from zero.
        shell.takeSent();
    }
    void TearDown() override { AdminPrefs.HasLabelPrn = m_hadLabelPrinter; }

    //! Opens the window from the menu and runs its session's start-up.
    TfrmLoadVol* openSignedOn()
    {
        TfrmLoadVol* window = main->OpenLoadVol(201);
        EXPECT_NE(window, nullptr);
        if (window)
            signOn(window);
        return window;
    }

    //! Runs the window's session start-up up to its console request, and that request's reply unless told not to.
    void signOn(TfrmLoadVol* window, bool consoleReply = true)
    {
        // Later replies must carry this id to reach the window; the field follows the window
        // signed on last.
        session = uint32_t(window->SessionID);
        // This status makes the window send its sign-on record.
        shell.status(session, 3);
        std::vector<SentMessage> sent = shell.takeSent();
        EXPECT_EQ(sent.size(), 1u);
        // EXPECT_EQ does not stop the function, so it has to return before indexing an empty list.
        if (sent.size() != 1u)
            return;
        EXPECT_EQ(sent[0].bytes, buildSignonRecord(sent[0].formId(), "ADMIN", "SECRET", SO_SIGNON, main->QNName));
        // The accepted sign-on sets off a chain in which each reply releases the next command:
        // first SET USER /CONSOLE, then CONSOLE /ALL.
        shell.receive(session, signonEcho(sent[0].formId(), 0));
        sent = shell.takeSent();
        EXPECT_EQ(texts(sent), std::vector<std::string>{"SET USER /CONSOLE"});
        shell.receive(session, commandReply(sent.at(0).formId(), "SET USER /CONSOLE done"));
        sent = shell.takeSent();
        EXPECT_EQ(texts(sent), std::vector<std::string>{"CONSOLE /ALL"});
        // Kept so that a test that left the console request open can answer it later under the
        // right form id.
        consoleFormId = sent.at(0).formId();
        if (consoleReply)
            shell.receive(session, commandReply(consoleFormId, "APICMDEND"));
    }

    //! Begins the loads of that many volumes; what went out.
    std::vector<std::string> begin(TfrmLoadVol* window, const char* count)
    {
        window->edtVols->setText(QString::fromUtf8(count));
        // Qt ignores click() on a disabled button, so an empty result can also mean that Begin was
        // not allowed.
        window->btnOK->click();
        return texts(shell.takeSent());
    }

    //! An operator message pushed on the main session; what the window sent in answer.
    std::vector<std::string> message(const std::string& text)
    {
        // The push arrives under the main session's net id, not the window's; the main window has
        // to pass it on.
        shell.receive(uint32_t(shell.intf->NetId), pushRecord(PUSH_OPERMSG, text));
        return texts(shell.takeSent());
    }

    //! A window signed on, begun on L01 (whose labels are printed) and at the prompt for OEB001.
    TfrmLoadVol* labelPrinting()
    {
        TfrmLoadVol* window = openSignedOn();
        if (!window)
            return nullptr;
        window->cbxLib->setCurrentIndex(1);
        window->cbxLibChange();
        begin(window, "1");
        // The label job sent in answer is taken from the shell and dropped, so the window is left
        // waiting for its printer.
        message(prompt("0501", "OEB001", "L01"));
        return window;
    }

    std::vector<std::string> click(QPushButton* button)
    {
        button->click();
        return texts(shell.takeSent());
    }

    static QString top(TfrmLoadVol* window) { return window->lblTop->text(); }
    static QString cart(TfrmLoadVol* window) { return window->lblCartId->text(); }

    FakeShell shell;
    TfrmMain* main = nullptr;
    uint32_t session = 0;
    uint16_t consoleFormId = 0;
    bool m_hadLabelPrinter = false;
    Configuration m_configuration;
};

using Texts = std::vector<std::string>;

// Covers the opening state and the effect of changing the library before anything is begun.
TEST_F(LoadWindow, OpensWithTheLibrariesThatAreUpAndSignsOn)
{
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(main->LastLoadVol, window);
    EXPECT_EQ(window->windowTitle(), "Task: Load Blank Volumes");
    EXPECT_EQ(window->parentWidget(), static_cast<QWidget*>(main->pnlClient));
    EXPECT_FALSE(window->cbxLib->isHidden());
    EXPECT_TRUE(window->edtLib->isHidden());
    // L02 is missing because it is down, and the drives' own rows are not libraries.
    ASSERT_EQ(window->cbxLib->count(), 2);
    EXPECT_EQ(window->cbxLib->itemText(0), "L00");
    EXPECT_EQ(window->cbxLib->itemText(1), "L01");
    EXPECT_EQ(window->libraryName(), "L00");
    ASSERT_EQ(window->cbxMedia->count(), 2);
    EXPECT_EQ(window->cbxMedia->itemText(0), "Default");
    EXPECT_EQ(window->cbxMedia->currentText(), "Default");
    // Media beginning with "T" never offer label printing.
    EXPECT_TRUE(window->radByPrinter->isHidden());
    EXPECT_EQ(top(window), "Enter loading criteria and click Begin");
    EXPECT_EQ(window->btnOK->text(), "Begin");
    EXPECT_EQ(window->pnlStatus->text(), " 0 volumes");

    // Another library: its media and the label choice, and Begin allowed.
    window->cbxLib->setCurrentIndex(1);
    window->cbxLibChange();
    // The media list, the label choice and the target of the migration all follow the newly chosen
    // library.
    EXPECT_EQ(window->libraryName(), "L01");
    EXPECT_EQ(window->cbxMedia->itemText(1), "OEB");
    EXPECT_FALSE(window->radByPrinter->isHidden());
    EXPECT_TRUE(window->radByPrinter->isChecked());
    EXPECT_TRUE(window->btnOK->isEnabled());
    EXPECT_EQ(begin(window, "1"), Texts{"MIGRATE /BLANKS=2 L01"});
}

TEST_F(LoadWindow, TwoVolumesByHandAskForThreeBlanksAndEndTheThird)
{
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    // The blanks around the number are dropped, and one blank more than wanted is requested: 2
    // becomes 3.
    EXPECT_EQ(begin(window, " 2 "), Texts{"MIGRATE /BLANKS=3 L00"});
    EXPECT_EQ(top(window), "Sending request to Arkelon...");
    // The timer runs from Begin until the first operator message; Cancel is off meanwhile, and the
    // first prompt stops the watch.
    EXPECT_TRUE(window->tmrGeneral->running());
    EXPECT_FALSE(window->btnCancel->isEnabled());

    // L00's media start with "T", so no label job goes out, and the prompt itself is not answered
    // before the user clicks OK.
    EXPECT_TRUE(message(prompt("0101", "TFA003")).empty());
    EXPECT_FALSE(window->tmrGeneral->running());
    EXPECT_EQ(cart(window), "TFA003");
    EXPECT_EQ(top(window), "Label a blank cartridge as Volume ID ");
    EXPECT_EQ(window->btnOK->text(), "OK");
    EXPECT_TRUE(window->btnOK->isEnabled());
    // The same prompt again changes nothing.
    window->lblTop->setText("unchanged");
    // The marker text put in above would be overwritten if the repeated prompt were handled a
    // second time.
    EXPECT_TRUE(message(prompt("0101", "TFA003")).empty());
    EXPECT_EQ(top(window), "unchanged");
    // A message for another library does not reach the window.
    EXPECT_TRUE(message(prompt("0199", "TFB001", "L01")).empty());

    EXPECT_EQ(click(window->btnOK), Texts{"CONSOLE /REPLY=0101 C"});
    // A volume enters the loaded list when the user confirms it, not when its prompt arrives.
    EXPECT_EQ(window->loadedId(0), "TFA003");
    EXPECT_EQ(window->loadedImage(0), 19);
    EXPECT_EQ(window->pnlStatus->text(), " 1 volume");
    EXPECT_EQ(top(window), "Processing cartridge");
    EXPECT_TRUE(message(prompt("0102", "TFA004")).empty());
    EXPECT_EQ(cart(window), "TFA004");
    EXPECT_EQ(click(window->btnOK), Texts{"CONSOLE /REPLY=0102 C"});
    EXPECT_EQ(window->pnlStatus->text(), " 2 volumes");
    // The extra blank is answered "E" without its id being shown.
    EXPECT_EQ(message(prompt("0103", "TFA005")), Texts{"CONSOLE /REPLY=0103 E"});
    // The window still shows the second volume, so the user is never asked to label the third.
    EXPECT_EQ(cart(window), "TFA004");

    // The counter keeps running across tests, so it is compared with its value from just before.
    const uint64_t beeps = ui::beepCount();
    EXPECT_TRUE(message("BLANK VOLUME LOADS ENDED FOR L00").empty());
    EXPECT_GT(ui::beepCount(), beeps);
    EXPECT_EQ(cart(window), "Complete");
    EXPECT_EQ(window->lblBottom->text(), "Loading completed. Click OK to close this window.");
    EXPECT_FALSE(window->btnCancel->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(*window, "load-complete").isEmpty());
    // A QPointer turns null when its object is deleted, which lets the test see the window go
    // without touching freed memory.
    const QPointer<TfrmLoadVol> alive(window);
    EXPECT_EQ(click(window->btnOK), Texts{"<1>"}); // the sign-off
    // No event loop runs here, so a deletion put off with deleteLater has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    // Closing gives up the window's own session and leaves the main one connected.
    EXPECT_EQ(shell.disconnects, std::vector<int32_t>{int32_t(session)});
}

// A cartridge confirmed with OK can still be rejected by the server afterwards. The window then
// has to take the volume back and offer the right buttons for the question.
TEST_F(LoadWindow, ANotBlankCartridgeIsCountedBackAndCancelAtTheNextErrorEnds)
{
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    begin(window, "3");
    message(prompt("0201", "TFA003"));
    click(window->btnOK);
    // Remaining stands at 3 after the first OK and at 5 once the rejection has been answered, so
    // it rises by two over the error. A change to how either answer counts shows up in this pair
    // of checks.
    EXPECT_EQ(window->Remaining, 3);
    EXPECT_TRUE(message("0202 XROULR CARTRIDGE IN L00 IS NOT BLANK").empty());
    EXPECT_EQ(top(window), "Cartridge Is Not Blank");
    EXPECT_EQ(cart(window), "Error");
    // The volume confirmed a moment ago is removed from the list again, and the status line
    // follows.
    EXPECT_EQ(window->lvLoaded->count(), 0);
    EXPECT_EQ(window->pnlStatus->text(), " 0 volumes");
    // This question can be answered with OK alone; at the busy error below, Cancel is available
    // again.
    EXPECT_FALSE(window->btnCancel->isEnabled());
    EXPECT_TRUE(window->btnOK->isEnabled());
    EXPECT_EQ(window->Step, loadvol::NotBlankQuestion);
    EXPECT_EQ(click(window->btnOK), Texts{"CONSOLE /REPLY=0202 C"});
    EXPECT_EQ(window->Remaining, 5);
    EXPECT_EQ(window->Step, loadvol::Loading);
    EXPECT_TRUE(message("0203 XBBUSY LIBRARY L00 BUSY").empty());
    EXPECT_EQ(top(window), "Library Busy");
    // Cancel replies "E" under the id of the message on show, 0203, not that of the first prompt.
    EXPECT_EQ(click(window->btnCancel), Texts{"CONSOLE /REPLY=0203 E"});
    EXPECT_FALSE(window->btnOK->isEnabled());
}

// Without a prompt there is no reply id, so Cancel sends the sign-off and no CONSOLE command.
TEST_F(LoadWindow, CancelBeforeAnyMessageClosesWithoutAReply)
{
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    const QPointer<TfrmLoadVol> alive(window);
    EXPECT_EQ(click(window->btnCancel), Texts{"<1>"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

// Runs every listed error through a fresh window, because an error leaves it waiting for the
// user's answer.
TEST_F(LoadWindow, EachLoadingErrorGivesItsTextsAndStep)
{
    struct Case
    {
        const char* id;
        const char* top;
        const char* cart;
        int step;
        bool cancel;
    };
    // The step decides about OK: Retry and NotBlankQuestion enable it, Loading does not. XRLFULL
    // has no wording of its own here and is shown by its code, while different ids may share a
    // text, as the two for an open door do.
    const Case cases[] = {
        {"XROERR", "Cartridge Not Ready", "Error", loadvol::Retry, true},
        {"XRLEMPTY", "No Cartridge in Exchange Station", "Error", loadvol::Retry, true},
        {"XRLOPEN", "Exchange Station Door Open", "Error", loadvol::Retry, true},
        {"XBDROPEN", "Exchange Station Door Open", "Error", loadvol::Retry, true},
        {"XROULR", "Cartridge Is Not Blank", "Error", loadvol::NotBlankQuestion, false},
        {"XROLDS", "Waiting for Load From Shelf", "Warning", loadvol::Loading, true},
        {"XRLDUPBARCOD", "Duplicate Cartridge Bar Code", "Error", loadvol::Retry, true},
        {"XRLINVBARCOD", "Invalid Cartridge Bar Code", "Error", loadvol::Retry, true},
        {"XBBUSY", "Library Busy", "Error", loadvol::Retry, true},
        {"XBLDFAULT", "Library Device Fault", "Error", loadvol::Retry, true},
        {"XBLDERR", "Library Device Error", "Error", loadvol::Retry, true},
        {"XBFULL", "Library Full", "Error", loadvol::Loading, true},
        {"XENOPRV", "Insufficient Privileges", "Error", loadvol::Loading, true},
        {"XRLFULL", "Arkelon/QN Code: XRLFULL", "Error", loadvol::Loading, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TfrmLoadVol* window = openSignedOn();
        ASSERT_NE(window, nullptr);
        begin(window, "1");
        const uint64_t beeps = ui::beepCount();
        // The comma directly after the id is deliberate: "0301 XROERR, PROBLEM WITH L00" must
        // still be read as XROERR.
        EXPECT_TRUE(message(std::string("0301 ") + c.id + ", PROBLEM WITH L00").empty());
        EXPECT_EQ(top(window), c.top);
        EXPECT_EQ(cart(window), c.cart);
        EXPECT_FALSE(window->lblBottom->text().isEmpty());
        EXPECT_EQ(window->Step, c.step);
        EXPECT_EQ(window->btnOK->isEnabled(), c.step != loadvol::Loading);
        EXPECT_EQ(window->btnCancel->isEnabled(), c.cancel);
        EXPECT_EQ(window->lblTop->palette().color(QPalette::WindowText), QColor(Qt::red));
        // At least two beeps are expected; more would pass too.
        EXPECT_GE(ui::beepCount(), beeps + 2);
        // Nothing further is followed until the user answers.
        EXPECT_TRUE(message(prompt("0302", "TFA009")).empty());
        EXPECT_EQ(top(window), c.top);
        if (c.step == loadvol::Retry) {
            // The prompt that came in during the error changed nothing on screen, yet its id
            // replaced the error's: the answer goes to 0302, not 0301.
            EXPECT_EQ(click(window->btnOK), Texts{"CONSOLE /REPLY=0302 C"});
        }
        // Closed and drained before the next round, so that its sign-off is not taken for part of
        // the next window's start-up.
        window->close();
        shell.takeSent();
    }
}

// Follows one label from the job over its completion to a reprint and a cancelled printer.
// Completions must carry the form id of the job they answer, so it is read from each sent record.
TEST_F(LoadWindow, LabelsArePrintedAndReprintedOnTheServersPrinter)
{
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    window->cbxLib->setCurrentIndex(1);
    window->cbxLibChange();
    begin(window, "1");
    // Pushed directly rather than through message(), since the checks below need the raw record
    // with its net id and bytes.
    shell.receive(uint32_t(shell.intf->NetId), pushRecord(PUSH_OPERMSG, prompt("0401", "OEB001", "L01")));
    std::vector<SentMessage> sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].netId, session);
    EXPECT_EQ(sent[0].bytes, buildPrnLabelRecord(sent[0].formId(), "OEB001"));
    // The size is asserted first because the next line reads from offset 36 up to a terminating
    // zero.
    ASSERT_EQ(sent[0].bytes.size(), 77u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[0].bytes[36])), "OEB001");
    EXPECT_EQ(top(window), "A label is being printed for Volume ID");
    EXPECT_EQ(window->lblBottom->text(), "Please wait...");
    // OK stays off until the label is ready, so a cartridge cannot be confirmed before its label
    // exists.
    EXPECT_FALSE(window->btnOK->isEnabled());
    // The timer that watched for the first operator message now watches the printer; its Tag is 1
    // during this wait.
    EXPECT_TRUE(window->tmrGeneral->running());
    EXPECT_EQ(window->tmrGeneral->Tag, 1);

    // Both status fields zero mean that the label was printed.
    shell.receive(session, labelCompletion(sent[0].formId(), 0, 0));
    EXPECT_EQ(top(window), "Printed label ready for Volume ID");
    EXPECT_EQ(cart(window), "OEB001");
    // Reprint appears once a label has been printed for the volume.
    EXPECT_FALSE(window->btnReprint->isHidden());
    EXPECT_TRUE(window->btnReprint->isEnabled());
    EXPECT_TRUE(window->btnOK->isEnabled());
    EXPECT_FALSE(ui::testing::saveScreenshot(*window, "load-prompt").isEmpty());

    window->btnReprint->click();
    sent = shell.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, buildPrnLabelRecord(sent[0].formId(), "OEB001"));
    EXPECT_EQ(top(window), "Re-printing label for cartridge");
    shell.receive(session, labelCompletion(sent[0].formId(), 0, 0));
    EXPECT_EQ(top(window), "Reprinted label ready for Volume ID");

    // A printer cancelled by its operator: the abort text, and Cancel stays available.
    window->btnReprint->click();
    sent = shell.takeSent();
    shell.receive(session, labelCompletion(sent.at(0).formId(), 0, 2));
    EXPECT_EQ(top(window), "Aborting: cancelled by operator");
    EXPECT_EQ(cart(window), "Printer error");
    EXPECT_TRUE(window->btnCancel->isEnabled());
    // After a printer error Reprint goes away, while Cancel remains as the way out.
    EXPECT_TRUE(window->btnReprint->isHidden());
}

TEST_F(LoadWindow, LabelCompletionsGiveTheirAbortTexts)
{
    struct Case
    {
        uint8_t tape;
        uint8_t printer;
        const char* text;
    };
    // The tape and the printer report in separate fields, and no entry sets both, so which of two
    // faults would win is not settled here. With both at zero the text is empty, which stands for
    // success.
    const Case cases[] = {
        {1, 0, "Aborting: no label tape in printer"},     {2, 0, "Aborting: printer label tape ran out"},
        {4, 0, "Aborting: label tape jammed in printer"}, {0, 1, "Aborting: printer not ready"},
        {0, 2, "Aborting: cancelled by operator"},        {0, 4, "Aborting: insufficient HG server memory"},
        {0, 8, "Aborting: general label printer error"},  {0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadvol::labelErrorText({c.tape, c.printer}), c.text);
    // A completion too short to hold the fields reads as printed.
    const Bytes shortRecord(10, 0);
    EXPECT_EQ(readPrnLabelStatus(shortRecord).printer, 0);
}

// The same timer gives two outcomes: before the first message it ends the window, during a label
// job it reports the printer.
TEST_F(LoadWindow, SilenceAfterBeginClosesTheWindowAndSilenceOfThePrinterSaysSo)
{
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    begin(window, "1");
    const QPointer<TfrmLoadVol> alive(window);
    // The answer is queued beforehand because the message box opens, and must return, inside the
    // signal below.
    m_boxes.answer(ModalResult::Ok);
    // Emitting the signal directly spares the test the real waiting time.
    emit window->tmrGeneral->fired();
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith("Arkelon/Admin does not appear to be receiving responses known as "
                                              "\"Operator Messages\" from Arkelon.\r\n\r\n"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(texts(shell.takeSent()), Texts{"<1>"}); // signed off as it closed

    // labelPrinting opens a second window and moves the session field on to it.
    window = labelPrinting();
    ASSERT_NE(window, nullptr);
    emit window->tmrGeneral->fired();
    EXPECT_EQ(top(window), "Printer Failed To Respond");
    EXPECT_EQ(cart(window), "Printer Error");
    // Without a label there is nothing to confirm, so OK stays off.
    EXPECT_FALSE(window->btnOK->isEnabled());
}

// Differs from its base in the configuration alone, which SetUp reads when it opens the main
// window. Tests of the base fixture are not repeated for it.
class OlderLoadWindow : public LoadWindow
{
protected:
    OlderLoadWindow() : LoadWindow(Configuration::Older) {}
};

// The older build lists the same libraries, does not watch for the first operator message (its timer serves the
// printer only) and names its sign-off step otherwise.
TEST_F(OlderLoadWindow, NoWatchAfterBeginButThePrinterIsWatched)
{
    ASSERT_TRUE(main->OlderBuild());
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->cbxLib->count(), 2);
    EXPECT_EQ(window->cbxLib->itemText(1), "L01");
    EXPECT_EQ(begin(window, "1"), Texts{"MIGRATE /BLANKS=2 L00"});
    EXPECT_FALSE(window->tmrGeneral->enabled()) << "nothing watches for the first message";
    EXPECT_EQ(top(window), "Enter loading criteria and click Begin") << "no \"Sending request\" text";
    // The prompt is followed as usual even though nothing was watching for it.
    EXPECT_EQ(message(prompt("0042", "TFA003")), Texts{});
    EXPECT_EQ(cart(window), "TFA003");
    window->close();
    shell.takeSent();

    window = labelPrinting();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->tmrGeneral->enabled()) << "the label job is watched";
    emit window->tmrGeneral->fired();
    EXPECT_EQ(top(window), "Printer Failed To Respond");

    // A non-zero result makes sending fail, so closing cannot deliver its sign-off and has to
    // report that under this build's step name.
    shell.sendResult = 5;
    m_boxes.answer(ModalResult::Ok);
    window->close();
    // Set back to zero so that the tear-down can send normally.
    shell.sendResult = 0;
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{"DisconnectClose.NetSend failed, returned 5"});
}

TEST_F(LoadWindow, PromptsThatCannotBeAnsweredOrLabelledSafely)
{
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    begin(window, "2");
    // A reply id that is no number: the prompt is shown, but no answer goes out.
    EXPECT_TRUE(message(prompt("12AB", "TFA003")).empty());
    EXPECT_EQ(cart(window), "TFA003");
    // The reply id has to be numeric to go into a command; for "12AB" the click therefore sends
    // nothing, though the volume is still entered in the list.
    EXPECT_TRUE(click(window->btnOK).empty());
    EXPECT_EQ(window->lvLoaded->count(), 1);

    // A volume id no label can carry is no prompt to follow.
    window->close();
    shell.takeSent();
    window = openSignedOn();
    begin(window, "2");
    // The escape ends after 01 because X is no hexadecimal digit, so the volume id is TF, a
    // control character, and X.
    EXPECT_TRUE(message("0601 XROLDB 'C'-CONTINUE INTO L00 AS \"TF\x01X\" REPLY").empty());
    // Without a usable volume id the message is treated like an unlisted code: its id is shown
    // instead of a request to label a cartridge.
    EXPECT_EQ(top(window), "Arkelon/QN Code: XROLDB");
    EXPECT_EQ(window->lvLoaded->count(), 0);
}

TEST_F(LoadWindow, TheCountIsCheckedBeforeBegin)
{
    TfrmLoadVol* window = openSignedOn();
    ASSERT_NE(window, nullptr);
    // One answer for each of the two refused counts below; both boxes open within the click.
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    EXPECT_TRUE(begin(window, "0").empty());
    EXPECT_TRUE(begin(window, "").empty());
    EXPECT_EQ(m_boxes.texts(), (std::vector<QString>{"The number of volumes to load cannot be zero.",
                                                     "You must enter the number of volumes to load."}));
    // The caption still reads Begin, so a refused count leaves the window ready for another try.
    EXPECT_EQ(window->btnOK->text(), "Begin");
    // Only digits go into the count.
    window->edtVols->clear();
    // Real key presses are used because the filter is meant for typing; the letter is swallowed
    // and the digits around it join up.
    QTest::keyClicks(window->edtVols, "1a2");
    EXPECT_EQ(window->edtVols->text(), "12");
}

// An empty device list and one without an active library are different cases with different texts.
// In neither does a window open.
TEST_F(LoadWindow, TheMenuNeedsAnActiveLibraryAndAFilledDeviceList)
{
    main->Devices.clear();
    m_boxes.answer(ModalResult::Ok).answer(ModalResult::Ok);
    EXPECT_EQ(main->OpenLoadVol(201), nullptr);
    main->Devices.addRow({"L02", "DOWN", "", ""});
    // The drive is up but its library is down; the library's own state decides.
    main->Devices.addRow({"L02D01", "UP", "", "TFA:A x)"});
    main->menuItem(MenuCommand::LoadBlanks)->trigger();
    EXPECT_EQ(
        m_boxes.texts(),
        (std::vector<QString>{"Library information is not quite ready yet. Please wait a few seconds and try again.",
                              "There are currently no active libraries into which blank volumes can be loaded."}));
    EXPECT_EQ(main->LastLoadVol, nullptr);
}

TEST_F(LoadWindow, AFailedSignOnOrALostSessionSaysSoAndTheWindowCloses)
{
    TfrmLoadVol* window = main->OpenLoadVol(201);
    ASSERT_NE(window, nullptr);
    session = uint32_t(window->SessionID);
    // Set before the status change, since that is what makes the window send its sign-on at once.
    shell.sendResult = 5;
    m_boxes.answer(ModalResult::Ok);
    shell.status(session, 3);
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_EQ(m_boxes.texts()[0], "SMLogin.NetSend failed, returned 5");
    shell.sendResult = 0;

    // The window is still there after the failed sign-on; it goes when the session is reported
    // lost below.
    const QPointer<TfrmLoadVol> alive(window);
    m_boxes.answer(ModalResult::Ok);
    shell.status(session, 10);
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[1], QString::fromStdString(taskSessionEventText(10)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

//! A browser whose device list has a library selected.
class SelectingBrowser : public TfrmLeastBase
{
public:
    using TfrmLeastBase::TfrmLeastBase;
    // Returns a plain field, so the test can change the selection between two openings.
    std::string selectedLibrary() const override { return library; }
    std::string library;
};

TEST_F(LoadWindow, TheBrowsersLibraryIsShownReadOnly)
{
    // The panel becomes the browser's parent and, as usual in Qt, deletes it.
    auto* browser = new SelectingBrowser(main->pnlClient);
    main->frmBase = browser;
    browser->library = "L01";
    // With 200 the library comes from the browser in frmBase; with 201, used elsewhere in this
    // fixture, the user picks it from the list.
    TfrmLoadVol* window = main->OpenLoadVol(200);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->LibPreselected);
    EXPECT_FALSE(window->edtLib->isHidden());
    EXPECT_TRUE(window->edtLib->isReadOnly());
    EXPECT_TRUE(window->cbxLib->isHidden());
    EXPECT_EQ(window->edtLib->text(), "L01");
    EXPECT_EQ(window->libraryName(), "L01");
    EXPECT_EQ(window->cbxMedia->itemText(1), "OEB");
    signOn(window);
    // Checked after the sign-on, because Begin also stays off until the session is ready.
    EXPECT_TRUE(window->btnOK->isEnabled());
    window->close();
    shell.takeSent(); // its sign-off

    // A name no command may carry keeps Begin disabled.
    browser->library = "L0~";
    window = main->OpenLoadVol(200);
    ASSERT_NE(window, nullptr);
    signOn(window);
    // Signed on just like the first window, so the name alone is what keeps Begin off here.
    EXPECT_FALSE(window->btnOK->isEnabled());
}

// The migration goes on the window's session only once it has signed on and its console request has been
// answered: sent earlier, the server would take it before the session is attached and drop it.
TEST_F(LoadWindow, BeginWaitsForTheSessionsConsole)
{
    TfrmLoadVol* window = main->OpenLoadVol(201);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->btnOK->isEnabled()) << "not connected yet";
    window->edtVols->setText(QStringLiteral("1"));
    // The handler is called directly because a click on the disabled button would do nothing; this
    // shows that the handler checks the session itself as well.
    window->btnOKClick();
    EXPECT_TRUE(shell.takeSent().empty()) << "nothing goes before the sign-on";
    // Another library chosen meanwhile does not enable it either.
    window->cbxLib->setCurrentIndex(1);
    window->cbxLibChange();
    EXPECT_FALSE(window->btnOK->isEnabled());
    window->cbxLib->setCurrentIndex(0);
    window->cbxLibChange();

    // Stops with the console request unanswered, the last state in which Begin must hold back.
    signOn(window, false);
    EXPECT_FALSE(window->btnOK->isEnabled()) << "the console request has no reply yet";
    window->btnOKClick();
    EXPECT_TRUE(shell.takeSent().empty());
    EXPECT_EQ(window->btnOK->text(), "Begin");
    EXPECT_EQ(top(window), "Enter loading criteria and click Begin");

    // Sent under the form id remembered by signOn; this reply is what finally makes the console
    // ready.
    shell.receive(session, commandReply(consoleFormId, "APICMDEND"));
    EXPECT_TRUE(window->isConsoleReady());
    EXPECT_TRUE(window->btnOK->isEnabled());
    EXPECT_EQ(begin(window, "1"), Texts{"MIGRATE /BLANKS=2 L00"});
}

// Checks the parsing and command rules without a window. The reply id, message id and volume id
// are found independently, so one can be missing while the others are still read.
TEST(LoadVolRules, MessagesGiveTheirReplyMessageAndVolumeIds)
{
    struct Case
    {
        const char* text;
        std::optional<std::string> reply;
        std::optional<int> index;
        std::optional<std::string> volume;
    };
    // The index names the known message: 0 for XROLDP, 1 for XROLDB, 2 for XROERR, 3 for XRLEMPTY.
    // An error that names a more precise failure takes that one's index, so "XROERR, XRLEMPTY"
    // gives 3. In "0045 (W) XROLDB" the id does not directly follow the reply id and none is
    // found, and "004" is too short to be a reply id.
    const Case cases[] = {
        {"0042 XROLDB 'C'-CONTINUE, LOAD INTO L00 AS \"TFA003\" REPLY", "0042", 1, "TFA003"},
        {"0042 XROLDP LOAD PRE-LABELED INTO L00", "0042", 0, std::nullopt},
        {"0043 XROERR, XRLEMPTY NO CARTRIDGE", "0043", 3, std::nullopt}, // the failure the error names
        {"0044 XROERR NOT READY", "0044", 2, std::nullopt},
        {"0045 (W) XROLDB WARNING", "0045", std::nullopt, std::nullopt},
        {"0046 XNOTKNOWN", "0046", std::nullopt, std::nullopt},
        {"12AB XROLDB AS \"T1\"", std::nullopt, 1, "T1"},
        {"BLANK VOLUME LOADS ENDED", std::nullopt, std::nullopt, std::nullopt},
        {"0047 XROLDB AS TFA003", "0047", 1, std::nullopt}, // no quotes
        {"0048 XROLDB AS \"\"", "0048", 1, std::nullopt},
        {"004", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const loadvol::LoadMessage read = loadvol::readLoadMessage(c.text);
        EXPECT_EQ(read.replyId, c.reply);
        EXPECT_EQ(read.index, c.index);
        EXPECT_EQ(loadvol::volumeIdOf(c.text), c.volume);
    }
    // An id of 41 characters is refused as a whole rather than cut.
    EXPECT_EQ(loadvol::volumeIdOf("X AS \"" + std::string(41, 'A') + "\""), std::nullopt);
    // "Default" means no choice of media and adds no /MEDIA; a named medium such as OEB is
    // appended.
    EXPECT_EQ(loadvol::migrateCommand(2, "L00", "Default"), "MIGRATE /BLANKS=3 L00");
    EXPECT_EQ(loadvol::migrateCommand(1, "L01", "OEB"), "MIGRATE /BLANKS=2 L01 /MEDIA=OEB");
    // These marks are allowed in a name; a tilde, a blank or an empty name is refused, which is
    // what keeps Begin disabled for "L0~".
    EXPECT_TRUE(loadvol::usableName("L0$-._"));
    EXPECT_FALSE(loadvol::usableName("L0~"));
    EXPECT_FALSE(loadvol::usableName("L 0"));
    EXPECT_FALSE(loadvol::usableName(""));
}

} // namespace
