// The label printing dialog on the fake shell, opened from the main form's "Print Label..." item: one label record
// a copy, each after the answer to the one before and a pause; the answers that end the printing; the texts and
// counts refused before anything is sent; its older description and help.
#include "admin/frame/CommandDialogs.h"
#include "admin/frame/Debug.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/LabelJobRules.h"
#include "admin/storage/PrnLabel.h"
#include "shell/testing/WhenShown.h"
#include "ui/Timer.h"
#include "ui/testing/Screenshot.h"

#include "../../browser/tests/BrowserFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Drives the label printing dialog through its menu item and plays the storage manager on the fake
// shell. open() triggers the item and runs a test's body on the shown dialog; the body fills in
// the form, clicks Print, reads the records with sentLabels() or nextLabels() and feeds answers
// back through shell.receive() under the dialog's tag. Those answers, the pause timer and the
// message boxes move the dialog between the two states that isReady() and isPrinting() describe. A
// box's answer has to be queued in m_boxes before the step that raises it.
class LabelDialog : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        main->Privs = Priv::ALLPRIVILEGE;
        main->QNVer.Release = "5.6";
        installCommandDialogs();
        // notReady() compares the cursor with Default, so an hourglass left from the start-up
        // would make every ready check fail.
        ui::Screen::instance().setCursor(ui::Cursor::Default); // the start-up's, never answered here
    }
    void TearDown() override
    {
        watch.cancel();
        setCommandDialogOpener({});
        BrowserTest::TearDown();
    }

    //! Opens the dialog from its menu item and runs the body on it; a dialog the body left open is closed after.
    void open(std::function<void(TfrmPrnLabel&)> body)
    {
        // The callback holds this flag and the body by reference, so it has to run before open()
        // returns. The check on the flag at the end matters: without it, an item that opened
        // nothing would let a test pass with none of its body run.
        bool ran = false;
        watch.whenShown<TfrmPrnLabel>([&](TfrmPrnLabel& dialog) {
            ran = true;
            // The pointer turns null if the body causes the dialog to be destroyed. A result the
            // body has already brought about, such as the Cancel from close(), is left as it is.
            const QPointer<TfrmPrnLabel> alive(&dialog);
            body(dialog);
            if (alive && alive->modalResult() == ModalResult::None)
                alive->setModalResult(ModalResult::Cancel);
        });
        // A disabled QAction ignores trigger(), so the item is enabled whatever state the main
        // form gave it.
        main->menuItem(MenuCommand::PrnLabel)->setEnabled(true);
        main->menuItem(MenuCommand::PrnLabel)->trigger();
        EXPECT_TRUE(ran);
    }

    //! The label records sent since the last call: their texts, each checked as a 77-byte record under the
    //! dialog's tag.
    std::vector<std::string> sentLabels(const TfrmPrnLabel& dialog)
    {
        std::vector<std::string> texts;
        for (const SentMessage& message : shell.takeSent()) {
            EXPECT_EQ(message.netId, netId);
            EXPECT_EQ(message.bytes.size(), kPrnLabelLength);
            // The length is tested first, so the type byte is not read from an empty message. A
            // record of the wrong kind goes into the result as "type N" (-1 when empty), which
            // makes the caller's comparison with the expected texts fail and show what was sent.
            if (message.bytes.size() != kPrnLabelLength || message.bytes[0] != MT_PRNLABEL) {
                texts.push_back("type " + std::to_string(message.bytes.empty() ? -1 : message.bytes[0]));
                continue;
            }
            // The tag travels as 16 bits, low byte first: bytes 0x34 0x12 stand for 0x1234. The
            // answers are addressed with the same number.
            EXPECT_EQ(message.bytes[2] | (message.bytes[3] << 8), dialog.Tag);
            EXPECT_TRUE(std::all_of(message.bytes.begin() + 4, message.bytes.begin() + kPrnLabelTextOffset,
                                    [](uint8_t byte) { return byte == 0; }));
            // Reads up to the first zero byte, so the text has to be terminated inside the record.
            texts.emplace_back(reinterpret_cast<const char*>(message.bytes.data() + kPrnLabelTextOffset));
        }
        return texts;
    }

    //! Waits (generously) for the next record after a pause.
    std::vector<std::string> nextLabels(const TfrmPrnLabel& dialog)
    {
        // Waiting runs the event loop, which lets the pause timer fire, and it ends as soon as a
        // record is there; 30 seconds is only the upper bound. The condition looks at shell.sent
        // without taking anything, so the record is still there for sentLabels().
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.sent.empty(); }, 30000));
        return sentLabels(dialog);
    }

    //! What differs from the ready state; empty when ready.
    static std::string notReady(const TfrmPrnLabel& dialog)
    {
        // Gathers each difference instead of stopping at the first, so a failed comparison with ""
        // names them together, for example "status, cursor".
        std::string differs;
        const auto check = [&differs](bool holds, const char* what) {
            if (!holds)
                differs += std::string(differs.empty() ? "" : ", ") + what;
        };
        check(dialog.lblStatus->text() == "Printer ready", "status");
        check(dialog.btnCancel->isEnabled() && dialog.btnCancel->text() == "Done", "Done");
        // Ready includes Print being off: it becomes available only after a change to one of the
        // fields.
        check(!dialog.btnOK->isEnabled(), "Print enabled");
        check(dialog.edtLabel->isEnabled() && dialog.edtCount->isEnabled(), "edits");
        check(dialog.pbStatus->value() == 0, "progress");
        check(ui::Screen::instance().cursor() == ui::Cursor::Default, "cursor");
        return differs;
    }
    static bool isReady(const TfrmPrnLabel& dialog) { return notReady(dialog).empty(); }

    // With both fields and both buttons off, the text and the count cannot be altered while copies
    // are outstanding.
    static bool isPrinting(const TfrmPrnLabel& dialog)
    {
        return dialog.lblStatus->text() == "Printing in progress..." && !dialog.btnOK->isEnabled() &&
               !dialog.btnCancel->isEnabled() && !dialog.edtLabel->isEnabled() && !dialog.edtCount->isEnabled();
    }

    // The text is sent as key presses so that the field's own conversion to upper case takes part;
    // the field is cleared first because typed keys would add to what it holds.
    void type(TfrmPrnLabel& dialog, const char* text, const char* count)
    {
        dialog.edtLabel->clear();
        QTest::keyClicks(dialog.edtLabel, QString::fromLatin1(text));
        dialog.edtCount->setText(QString::fromLatin1(count));
    }

    // The first call switches the debug window on, later ones only read it. A test that wants to
    // see what the dialog logs therefore calls this before open() and once more afterwards.
    QStringList diagnostics()
    {
        if (!main->frmDebug) {
            AdminPrefs.Debug = true;
            main->OpenDebug();
        }
        return main->frmDebug->mmoDebug->toPlainText().split('\n');
    }

    hgtesting::FormWatch watch;
};

TEST_F(LabelDialog, CopiesGoOneAtATimeEachAfterTheAnswerToTheOneBefore)
{
    diagnostics(); // on from the start
    open([&](TfrmPrnLabel& dialog) {
        EXPECT_EQ(notReady(dialog), "");
        EXPECT_EQ(dialog.edtCount->text(), "1");
        // The window system may hand over the focus a little after the dialog is shown, so it is
        // waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.edtLabel->hasFocus(); }, 10000));
        type(dialog, "tfa001", "3");
        EXPECT_EQ(dialog.edtLabel->text(), "TFA001"); // typed in lower case, held in upper case
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.btnCancel->text(), "Cancel");
        dialog.btnOK->click();
        EXPECT_TRUE(isPrinting(dialog));
        // The bar counts ten steps a label: three copies give 30, and each accepted answer adds
        // 10.
        EXPECT_EQ(dialog.pbStatus->maximum(), 30);
        EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::HourGlass);
        for (int copy = 1; copy <= 3; ++copy) {
            SCOPED_TRACE(copy);
            // The first record goes out within the click itself and is there already; the later
            // ones come only after the pause, so they need the wait.
            const std::vector<std::string> sent = copy == 1 ? sentLabels(dialog) : nextLabels(dialog);
            EXPECT_EQ(sent, std::vector<std::string>{"TFA001"});
            // Gives a record wrongly queued for later the chance to appear before the check that
            // there is none.
            ui::testing::runPendingEvents();
            EXPECT_TRUE(shell.sent.empty()) << "a second record before the answer";
            const intptr_t tag = dialog.Tag;
            shell.receive(netId, labelCompletion(uint16_t(tag), 0, 0));
            EXPECT_EQ(dialog.pbStatus->value(), 10 * copy);
            EXPECT_TRUE(isPrinting(dialog));
            EXPECT_TRUE(shell.sent.empty()) << "the next copy without a pause";
            // The same answer again does not count another label.
            shell.receive(netId, labelCompletion(uint16_t(tag), 0, 0));
            EXPECT_EQ(dialog.pbStatus->value(), 10 * copy);
        }
        EXPECT_EQ(dialog.pbStatus->value(), 30);
        // The last label is followed by a pause too: the bar stands at 30 first, and only the
        // return to the ready state sets it back to 0.
        EXPECT_TRUE(QTest::qWaitFor([&] { return isReady(dialog); }, 30000));
        EXPECT_TRUE(shell.sent.empty());
        EXPECT_EQ(dialog.edtLabel->text(), "TFA001");
        EXPECT_EQ(dialog.edtCount->text(), "3");
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "print-label").isEmpty());
    });
    EXPECT_TRUE(m_boxes.records().empty());
    // One logged line for each copy, so the repeated answers caused no further record.
    EXPECT_EQ(diagnostics().filter(QRegularExpression(">> F\\d+: PRNLABEL msg: TFA001")).size(), 3);
}

TEST_F(LabelDialog, AnAnswerReportingAFaultEndsThePrintingWithItsBox)
{
    open([&](TfrmPrnLabel& dialog) {
        type(dialog, "A1", "5");
        dialog.btnOK->click();
        EXPECT_EQ(sentLabels(dialog).size(), 1u);
        // Tape state 3 is no fault the dialog knows, and a job result of 0 is a printed label.
        shell.receive(netId, labelCompletion(uint16_t(dialog.Tag), 3, 0));
        EXPECT_EQ(dialog.pbStatus->value(), 10);
        EXPECT_EQ(nextLabels(dialog).size(), 1u);
        // The box comes up inside receive(), so its answer has to be waiting by then.
        m_boxes.answer(ModalResult::Ok);
        // Tape state 2 and job result 8 are reported together, yet one box appears, the one about
        // the tape.
        shell.receive(netId, labelCompletion(uint16_t(dialog.Tag), 2, 8));
        EXPECT_TRUE(isReady(dialog));
        EXPECT_EQ(dialog.edtLabel->text(), "A1");
        EXPECT_EQ(dialog.edtCount->text(), "5");
        // Print and the fields are back at once, so a timer still running would send copy three of
        // the abandoned five into a form the user may be editing.
        EXPECT_FALSE(dialog.tmrPause->enabled()) << "a copy to come after the fault";
        ui::testing::runPendingEvents();
        EXPECT_TRUE(shell.sent.empty()) << "a copy after the fault";
        // Any change makes Print available again.
        dialog.edtCount->setText("2");
        EXPECT_TRUE(dialog.btnOK->isEnabled());
    });
    ASSERT_EQ(m_boxes.texts(), std::vector<QString>{"Aborting: Printer ran out of label tape."});
    EXPECT_EQ(m_boxes.records().front().kind, ui::MessageKind::Error);
}

TEST_F(LabelDialog, TextsAndCountsThatCannotPrintAreRefusedBeforeAnythingIsSent)
{
    struct Case
    {
        const char* text;
        const char* count;
        const char* box;
        const char* focus;
    };
    // Each row has one thing wrong and names the field that should receive the focus. The
    // lower-case "tba001" is checked in its upper-case form, as the field would hold it.
    const Case cases[] = {
        {"", "1", labels::kNoText, "edtLabel"},
        {"TFA001", "", labels::kNoCount, "edtCount"},
        {"TFA001", "0", labels::kNoCount, "edtCount"},
        {"TFA001", "-5", labels::kNoCount, "edtCount"},
        {"tba001", "1", labels::kStatusQuery, "edtLabel"},
        {"A\xC3\xA9", "1", labels::kNotPrintable, "edtLabel"},
    };
    open([&](TfrmPrnLabel& dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.box);
            // The first case sets an empty text on a field that is empty already, which alone
            // would be no change; the detour makes sure there is one.
            dialog.edtLabel->setText("CHANGED"); // Print is enabled by a change
            // setText() does not go through the keyboard, so the test does the upper-casing
            // itself. UTF-8 is needed for the accented letter in the last row.
            dialog.edtLabel->setText(QString::fromUtf8(c.text).toUpper());
            dialog.edtCount->setText(QString::fromLatin1(c.count));
            // The focus starts on the other field.
            (std::string_view(c.focus) == "edtCount" ? dialog.edtLabel : dialog.edtCount)->setFocus();
            m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            // back() on an empty list is undefined, hence the stop here. The boxes add up over the
            // cases, so the last one belongs to this case.
            ASSERT_FALSE(m_boxes.texts().empty());
            EXPECT_EQ(m_boxes.texts().back(), QString::fromUtf8(c.box));
            EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(),
                      QString::fromLatin1(c.focus));
            EXPECT_TRUE(shell.takeSent().empty());
            EXPECT_TRUE(dialog.btnOK->isEnabled());
            EXPECT_EQ(dialog.lblStatus->text(), "Printer ready");
        }
        // "00" prints nothing and is ready at once.
        type(dialog, "TFA001", "00");
        dialog.btnOK->click();
        EXPECT_TRUE(isReady(dialog));
        EXPECT_TRUE(shell.takeSent().empty());
        // A count that is no number prints one label, with no range for the bar.
        type(dialog, "TFA001", "x");
        dialog.btnOK->click();
        // A maximum of 0 makes a QProgressBar show activity without a percentage. The one label
        // still has to be answered before the dialog is ready again.
        EXPECT_EQ(dialog.pbStatus->maximum(), 0);
        EXPECT_EQ(sentLabels(dialog), std::vector<std::string>{"TFA001"});
        shell.receive(netId, labelCompletion(uint16_t(dialog.Tag), 0, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return isReady(dialog); }, 30000));
        EXPECT_TRUE(shell.takeSent().empty());
    });
}

TEST_F(LabelDialog, AShortAnswerIsDroppedAndTheDialogGoesOnWaiting)
{
    diagnostics();
    open([&](TfrmPrnLabel& dialog) {
        type(dialog, "TFA001", "1");
        dialog.btnOK->click();
        EXPECT_EQ(sentLabels(dialog).size(), 1u);
        Bytes shortAnswer = labelCompletion(uint16_t(dialog.Tag), 0, 0);
        // Cut to 21 bytes, the answer keeps its type and tag and so still reaches the dialog's
        // reader; the length is what the logged line reports.
        shortAnswer.resize(21);
        shell.receive(netId, shortAnswer);
        EXPECT_TRUE(isPrinting(dialog));
        EXPECT_EQ(dialog.pbStatus->value(), 0);
        // The window's close box ends it all the same.
        dialog.close();
        // Cancel is disabled while printing, so closing the window is the way out when the
        // expected answer does not come.
        EXPECT_EQ(dialog.modalResult(), ModalResult::Cancel);
    });
    EXPECT_TRUE(diagnostics().contains("Malformed message of type 6 dropped: 21 bytes"));
}

TEST_F(LabelDialog, HelpAndTheOlderDescription)
{
    open([&](TfrmPrnLabel& dialog) {
        EXPECT_EQ(dialog.lblDesc->text(), "This process prints labels for volumes or other purposes. ");
        EXPECT_EQ(dialog.edtLabel->property("HelpContext").toInt(), 202);
        EXPECT_EQ(dialog.edtCount->property("HelpContext").toInt(), 203);
        EXPECT_FALSE(dialog.edtLabel->whatsThis().isEmpty());
        EXPECT_FALSE(dialog.edtCount->whatsThis().isEmpty());
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        EXPECT_EQ(dialog.edtLabel->maxLength(), 40);
        // Two characters limit a run to 99 copies.
        EXPECT_EQ(dialog.edtCount->maxLength(), 2);
    });
}

class OlderLabelDialog : public LabelDialog
{
protected:
    // Set in the constructor because googletest calls SetUp() after it, and the base set-up builds
    // the main form.
    OlderLabelDialog() { m_configuration = Configuration::Older; }
};

TEST_F(OlderLabelDialog, DescribesItselfAsPrintingVolumeLabels)
{
    open([&](TfrmPrnLabel& dialog) {
        EXPECT_EQ(dialog.lblDesc->text(),
                  "This process prints volume labels. Select the \"Load Blanks\" menu item instead if you want to "
                  "generate valid volume IDs, print labels, and load blank volumes.");
    });
}

} // namespace
