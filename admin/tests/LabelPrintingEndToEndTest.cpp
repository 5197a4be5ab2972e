// Label printing end to end: signed on as ADMIN through hgserver2, whose label printer is a simulated printer on
// a pseudo-terminal, the main form's "Print Label..." item opens the dialog; its copies go to the server one after
// another and come out of the printer, a printer out of tape ends the printing with its text, and a text the server
// would read as a status query is refused before anything is sent.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/CommandDialogs.h"
#include "admin/frame/CommandStates.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/LabelJobRules.h"
#include "admin/storage/PrnLabel.h"

#include "ui/testing/Screenshot.h"

#include "BrowserSignedOnFixture.h"
#include "ServerLabelPrinter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace arkadmin;
using namespace arkadmin::testing;
using simpeers::LabelPrinterPeer;
using ui::ModalResult;

namespace {

// In milliseconds. A wait ends as soon as its condition holds, so only a failing run takes this
// long.
constexpr int s_wait = 120000;

// Each test calls startWithPrinter() first, then drives the dialog in the body given to print(),
// and checks the message boxes, the server's output and the printer's record once the dialog has
// closed.
class LabelPrintingEndToEnd : public BrowserSignedOnTest
{
protected:
    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installCommandDialogs();
    }
    void TearDown() override
    {
        // Not the mirror of SetUp(): the base fixture is torn down while the command dialogs are
        // still installed.
        BrowserSignedOnTest::TearDown();
        removeCommandDialogs();
    }

    //! The programs with the printer answering the status, and the sign-on.
    void startWithPrinter(LabelPrinterPeer::Status status)
    {
        // Set up before start(), so that the server finds the printer when it comes up.
        m_printer = addServerLabelPrinter(m_serverHome, m_deviceFolder, status);
        ASSERT_NE(m_printer, nullptr);
        // A fatal failure inside a helper only leaves that helper; the macro makes this method
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
        ASSERT_NE(signOn("admin", "admin1"), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, s_wait));
        EXPECT_TRUE(AdminPrefs.HasLabelPrn) << "the server's port list names its printer";
    }

    //! Opens the dialog from the menu and runs the body on it; the dialog is closed after it.
    void print(std::function<void(TfrmPrnLabel&)> body)
    {
        bool ran = false;
        // Registered before the trigger, because the dialog opens and closes within trigger():
        // `ran` is checked straight after it. Without that check a dialog that never opened would
        // skip the body's expectations unnoticed.
        whenShown<TfrmPrnLabel>(m_pollers.get(), [&](TfrmPrnLabel& dialog) {
            ran = true;
            // Turns null if the body's actions destroy the dialog, which must then not be touched.
            const QPointer<TfrmPrnLabel> alive(&dialog);
            body(dialog);
            if (alive)
                alive->setModalResult(ModalResult::Cancel);
        });
        QAction* item = m_main->menuItem(MenuCommand::PrnLabel);
        // A disabled QAction ignores trigger().
        item->setEnabled(true);
        item->trigger();
        EXPECT_TRUE(ran);
    }

    static bool ready(const TfrmPrnLabel& dialog)
    {
        return dialog.lblStatus->text() == "Printer ready" && dialog.btnCancel->isEnabled() &&
               ui::Screen::instance().cursor() == ui::Cursor::Default;
    }

    // Counts matches that do not overlap: "aa" is found twice in "aaaa". `what` must not be empty,
    // or the search would not advance.
    static size_t count(const std::string& text, std::string_view what)
    {
        size_t found = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++found;
        return found;
    }

    std::unique_ptr<LabelPrinterPeer> m_printer;
};

TEST_F(LabelPrintingEndToEnd, TwelveCopiesTypedInLowerCaseComeOutOneAfterAnother)
{
    ASSERT_NO_FATAL_FAILURE(startWithPrinter({}));
    int highest = 0;
    int rangeAtHighest = -1;
    print([&](TfrmPrnLabel& dialog) {
        // The bar is back at 0 when printing ends, so its peak is recorded as it changes, with the
        // range it had then.
        QObject::connect(dialog.pbStatus, &QProgressBar::valueChanged, &dialog, [&, bar = dialog.pbStatus](int value) {
            if (value > highest) {
                highest = value;
                rangeAtHighest = bar->maximum();
            }
        });
        QTest::keyClicks(dialog.edtLabel, "tfa001");
        dialog.edtCount->setText("12");
        dialog.btnOK->click();
        EXPECT_EQ(dialog.lblStatus->text(), "Printing in progress...");
        // The range is 120 for 12 copies, 10 for each, so 30 is a quarter of the way and the
        // screenshot shows printing under way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return highest == 30; }, s_wait)) << serverOutput();
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "print-label-printing").isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ready(dialog); }, 3 * s_wait)) << highest << "\n" << serverOutput();
        EXPECT_EQ(dialog.pbStatus->value(), 0);
    });
    EXPECT_EQ(highest, 120);
    EXPECT_EQ(rangeAtHighest, 120);
    EXPECT_TRUE(m_boxes.records().empty());
    ASSERT_TRUE(m_printer->waitForLabels(12)) << serverOutput();
    const std::string output = serverOutput();
    EXPECT_EQ(count(output, "Generating label 'TFA001'"), 12u) << output;
    EXPECT_EQ(output.find("tfa001"), std::string::npos);
}

TEST_F(LabelPrintingEndToEnd, APrinterOutOfTapeEndsThePrintingAndAStatusQueryTextIsNeverSent)
{
    ASSERT_NO_FATAL_FAILURE(startWithPrinter({.errorInfo1 = 0x02}));
    print([&](TfrmPrnLabel& dialog) {
        QTest::keyClicks(dialog.edtLabel, "TBA001");
        dialog.edtCount->setText("3");
        // The answer is queued before the click, since the refusal's box comes up inside it; the
        // texts are checked next without waiting.
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        ASSERT_EQ(m_boxes.texts(), std::vector<QString>{labels::kStatusQuery});
        EXPECT_TRUE(ready(dialog));

        // keyClicks() adds to the text already there.
        dialog.edtLabel->clear();
        QTest::keyClicks(dialog.edtLabel, "TFA001");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        // This box depends on the printer's state coming back through the server, so it has to be
        // waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.records().size() == 2; }, s_wait)) << serverOutput();
        EXPECT_TRUE(ready(dialog));
        EXPECT_EQ(dialog.edtCount->text(), "3");
    });
    // A failed ASSERT in the body leaves only the lambda, so the size is checked again before
    // texts()[1] is read.
    ASSERT_EQ(m_boxes.texts().size(), 2u);
    EXPECT_EQ(m_boxes.texts()[1], "Aborting: Printer ran out of label tape.");
    const std::string output = serverOutput();
    EXPECT_NE(output.find("   because printer is out of tape."), std::string::npos) << output;
    EXPECT_EQ(count(output, "canceled by Operator"), 1u) << "one copy tried, the others not sent\n" << output;
    EXPECT_EQ(output.find("TBA001"), std::string::npos) << output;
    for (const LabelPrinterPeer::Command& command : m_printer->commands())
        EXPECT_NE(command.kind, LabelPrinterPeer::Kind::FormFeed);
}

} // namespace
