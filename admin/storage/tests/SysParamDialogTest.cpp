// The System Configuration dialog on the fake shell: the grid from the storage manager's parameters (the
// table's editors, unknown parameters left out, "D" shown as "Direct"), the help requests, and the send loop:
// the last row first, each line after the answer to the one before, CHKP_ON without its companions, a value the
// storage manager requires, and values that cannot be one operand.
#include "admin/frame/GridInsp.h"
#include "admin/storage/SysParam.h"

#include "ui/Report.h"
#include "ui/testing/ReportPages.h"
#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

//! A SHOW SYSTEM document of the parameters in their order.
std::string parameterDocument(const std::vector<std::pair<std::string, std::string>>& parameters)
{
    // Names and values go in as they are, without XML escaping, so a caller must keep characters
    // such as < and & out of them. The order of the list is the order of the entries, and the
    // tests on row order rely on it.
    std::string text = "<QNXML>";
    for (const auto& [name, value] : parameters)
        text += "<SYSINFO><SYSNAME>" + name + "</SYSNAME><SYSVAL>" + value + "</SYSVAL></SYSINFO>";
    return text + "</QNXML>";
}

// The fixture works in two stages: load() brings the dialog to the point where OK can be used, and
// sendAll() then plays the storage manager for the SET lines. Both take what was sent from
// commands(), which returns what has come since the last call, so a test that leaves a command
// unread will find it in its next check.
class SysParamDialog : public ObjectDialogs
{
protected:
    //! Answers the list (with the site's, or the test's document) and the general description.
    void load(TfrmSysParam& dialog, const std::string& document = {})
    {
        // A failed ASSERT in here returns from load() alone; the test body that called it goes on.
        const std::vector<std::string> list = commands();
        ASSERT_EQ(list, std::vector<std::string>{"SHOW SYSTEM * /XML"});
        answer(dialog, document.empty() ? siteReply(list[0]) : document);
        // The help request comes only once the list has been answered, so the two answers cannot
        // be given in the other order. OK stays disabled in between.
        const std::vector<std::string> help = commands();
        ASSERT_EQ(help, std::vector<std::string>{"HELP SYSTEM_PARAM"});
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        answer(dialog, siteReply(help[0]));
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
    }

    //! The lines OK sends, each answered by the site once it is sent; the dialog's modal result after them.
    std::vector<std::string> sendAll(TfrmSysParam& dialog)
    {
        // The click sends the first line at most; the answer given in the loop is what makes the
        // dialog send the next one.
        dialog.btnOK->click();
        std::vector<std::string> lines;
        // The limit of 20 steps ends the loop if a dialog keeps sending. A test with more than 20
        // changed parameters would have its lines cut off here.
        for (int step = 0; step < 20; ++step) {
            const std::vector<std::string> sent = commands();
            // Nothing sent means that the dialog has finished or waits for the user; the caller
            // tells which from modalResult().
            if (sent.empty())
                break;
            EXPECT_EQ(sent.size(), 1u); // one at a time
            lines.push_back(sent.back());
            answer(dialog, siteReply(sent.back()));
        }
        return lines;
    }

    // The body is registered before the dialog is opened, since it has to run while the dialog is
    // up. What follows a call of open() can check what the dialog left behind, and open() may be
    // called again in the same test.
    void open(std::function<void(TfrmSysParam&)> body)
    {
        whileShown<TfrmSysParam>(std::move(body));
        openDialog<TfrmSysParam>(*main, main);
    }
};

TEST_F(SysParamDialog, TheGridShowsTheTablesParametersWithTheirEditors)
{
    open([&](TfrmSysParam& dialog) {
        // This text stands before any answer has come, so it must be checked ahead of load().
        EXPECT_EQ(dialog.mmoDesc->toPlainText(), "Wait... getting parameter info");
        load(dialog, parameterDocument({{"ATF", "2"},
                                        {"NO_SUCH_PARAM", "1"},
                                        {"NET0TYPE", "D"},
                                        {"NET1TYPE", "T"},
                                        {"CHKP_ON", "FALSE"},
                                        {"TMD_DISMNT_DELAY", "300"},
                                        {"RELEASE", "5.6"}}));
        EXPECT_EQ(dialog.grdParams->Title(0), " Parameter");
        // rowOf() gives 0 for a parameter that is not in the grid. Row 0 holds the titles, so 0
        // can never be the row of a parameter.
        EXPECT_EQ(dialog.rowOf("NO_SUCH_PARAM"), 0);
        EXPECT_EQ(dialog.valueOf("NET0TYPE"), "Direct");
        EXPECT_EQ(dialog.valueOf("NET1TYPE"), "TCP");
        EXPECT_EQ(dialog.grdParams->RowCount(), 1 + 6 + 1); // titles, six parameters, one empty row
        // Rows count from 0: with 8 rows the titles are row 0, the parameters rows 1 to 6 and the
        // empty one row 7, which is also the row clicked below.
        EXPECT_TRUE(dialog.grdParams->Cell(0, 7).isEmpty());
        EXPECT_EQ(dialog.grdParams->EditParams(dialog.rowOf("ATF"))->kind, TEditParams::SpinNumber);
        EXPECT_TRUE(dialog.grdParams->EditParams(dialog.rowOf("RELEASE"))->readOnly);
        EXPECT_EQ(dialog.grdParams->EditParams(dialog.rowOf("TMD_DISMNT_DELAY"))->maximum, 84600);
        EXPECT_EQ(dialog.grdParams->EditParams(dialog.rowOf("CHKP_ON"))->kind, TEditParams::ChoiceList);
        EXPECT_FALSE(dialog.mmoDesc->toPlainText().contains('\\'));
        EXPECT_TRUE(dialog.mmoDesc->toPlainText().contains(QString::fromUtf8("\u2022 ")));
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "system-configuration").isEmpty());

        // A parameter's help, then the empty row's general description.
        dialog.grdParamsClick(dialog.rowOf("ATF"));
        EXPECT_EQ(commands(), std::vector<std::string>{"HELP SYSTEM_PARAM ATF"});
        answer(dialog, siteReply("HELP SYSTEM_PARAM ATF"));
        EXPECT_TRUE(dialog.mmoDesc->toPlainText().contains("ATF")) << dialog.mmoDesc->toPlainText().toStdString();
        dialog.grdParamsClick(7);
        // The empty row has no name to add, so the request ends in a blank. The site's reply is
        // looked up without that blank.
        EXPECT_EQ(commands(), std::vector<std::string>{"HELP SYSTEM_PARAM "});
        answer(dialog, siteReply("HELP SYSTEM_PARAM"));

        // Nothing changed: OK sends nothing and closes.
        dialog.btnOK->click();
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
}

TEST_F(SysParamDialog, ChangesGoLastRowFirstEachAfterTheAnswerBefore)
{
    open([&](TfrmSysParam& dialog) {
        load(dialog,
             parameterDocument(
                 {{"ATF", "2"}, {"NET0TYPE", "D"}, {"ADMINLOG", "30"}, {"CHKP_LIMIT", "5"}, {"LOG_FSET", "LOGFS"}}));
        // SetCell takes the column first and the row second; column 1 holds the values.
        dialog.grdParams->SetCell(1, dialog.rowOf("ATF"), "3");
        dialog.grdParams->SetCell(1, dialog.rowOf("ADMINLOG"), "40");
        dialog.grdParams->SetCell(1, dialog.rowOf("LOG_FSET"), "DATA");
        const std::vector<std::string> lines = sendAll(dialog);
        // NET0TYPE, unchanged "Direct", is not sent.
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"SET SYSTEM LOG_FSET DATA", "SET SYSTEM ADMINLOG 40", "SET SYSTEM ATF 3"}));
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
    // The site keeps what the SET lines changed, so a later SHOW has the new 40 in place of the
    // old value.
    EXPECT_NE(siteReply("SHOW SYSTEM ADMINLOG").find("40"), std::string::npos);
}

TEST_F(SysParamDialog, ADirectValueChangedGoesAsTyped)
{
    open([&](TfrmSysParam& dialog) {
        load(dialog, parameterDocument({{"ATF", "2"}, {"NET0TYPE", "D"}}));
        dialog.grdParams->SetCell(1, dialog.rowOf("NET0TYPE"), "TCP");
        dialog.btnOK->click();
        // The grid's text is turned back into the storage manager's short form on sending: D is
        // shown as "Direct", and "TCP" put in its place goes out as T.
        EXPECT_EQ(commands(), std::vector<std::string>{"SET SYSTEM NET0TYPE T"});
        // The SET is left unanswered, so the dialog gets its result from the test to end it.
        dialog.setModalResult(ModalResult::Cancel);
    });
}

TEST_F(SysParamDialog, CheckpointsWithoutTheirCompanionsStayOff)
{
    open([&](TfrmSysParam& dialog) {
        load(dialog);
        // Without this check a missing parameter would give row 0, and SetCell below would write
        // into the title row.
        ASSERT_NE(dialog.rowOf("CHKP_ON"), 0);
        // The empty CHKP_FSET is the condition for this test: a companion value is missing, so
        // CHKP_ON may not be switched on.
        EXPECT_TRUE(dialog.valueOf("CHKP_FSET").isEmpty());
        dialog.grdParams->SetCell(1, dialog.rowOf("CHKP_ON"), "TRUE");
        // The answer to the message box has to be queued before OK is clicked, because the box
        // opens during the click.
        m_boxes.answer(ModalResult::Ok);
        const std::vector<std::string> lines = sendAll(dialog);
        EXPECT_TRUE(lines.empty());
        EXPECT_TRUE(m_boxes.texts().back().startsWith("The CHKP_ON parameter cannot be set to TRUE"));
        // The refused value is put back to FALSE. With that no change is left to send, and the
        // dialog closes with Ok.
        EXPECT_EQ(dialog.valueOf("CHKP_ON"), "FALSE");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
}

TEST_F(SysParamDialog, ARequiredValueKeepsTheDialogAndIsSentAgainAndAValueOfTwoWordsIsRefused)
{
    open([&](TfrmSysParam& dialog) {
        load(dialog);
        const int row = dialog.rowOf("ADMINLOG");
        ASSERT_NE(row, 0);
        // The blank would make two operands of the value, so it is refused before anything is
        // sent, and the grid goes to the row at fault.
        dialog.grdParams->SetCell(1, row, "A B");
        m_boxes.answer(ModalResult::Ok);
        dialog.btnOK->click();
        EXPECT_TRUE(commands().empty());
        EXPECT_TRUE(m_boxes.texts().back().contains("may not contain a blank"));
        EXPECT_EQ(dialog.grdParams->CurrentRow(), row);

        dialog.grdParams->SetCell(1, row, "");
        // This box opens while sendAll() hands over the site's answer, so its answer is queued
        // before the call.
        m_boxes.answer(ModalResult::Ok);
        std::vector<std::string> lines = sendAll(dialog);
        // An emptied cell is a change like any other: the name goes out with a blank and no value,
        // and the site answers that one is required.
        EXPECT_EQ(lines, std::vector<std::string>{"SET SYSTEM ADMINLOG "});
        EXPECT_EQ(m_boxes.texts().back(),
                  "No value was specified for ADMINLOG and there is no default value. Please provide a value.");
        EXPECT_EQ(dialog.modalResult(), ModalResult::None);
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        // The cell is not touched between the two rounds. The line goes out again all the same,
        // because a change that was turned down does not count as sent, and the same box needs a
        // second answer.
        m_boxes.answer(ModalResult::Ok);
        lines = sendAll(dialog);
        EXPECT_EQ(lines, std::vector<std::string>{"SET SYSTEM ADMINLOG "}); // pending still
        // A new value takes the place of the pending empty one, so a single line goes out and its
        // acceptance closes the dialog.
        dialog.grdParams->SetCell(1, row, "50");
        lines = sendAll(dialog);
        EXPECT_EQ(lines, std::vector<std::string>{"SET SYSTEM ADMINLOG 50"});
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
}

TEST_F(SysParamDialog, AFamilysHelpAndTheOlderNameOfTheStorageManagerReadAsTheSiteGivesThem)
{
    open([&](TfrmSysParam& dialog) {
        load(dialog);
        const QString general = dialog.mmoDesc->toPlainText();
        EXPECT_TRUE(general.contains("the Arkelon release")) << general.toStdString();
        EXPECT_FALSE(general.contains("Quarry Node"));
        dialog.grdParamsClick(dialog.rowOf("NET0TYPE"));
        const std::vector<std::string> asked = commands();
        // The digit of NET0TYPE becomes n in the request, as the help is kept under the name of
        // the family.
        ASSERT_EQ(asked, std::vector<std::string>{"HELP SYSTEM_PARAM NETnTYPE"});
        answer(dialog, siteReply(asked[0]));
        const QString family = dialog.mmoDesc->toPlainText();
        EXPECT_TRUE(family.trimmed().startsWith("NETnTYPE:\n\nThe NETnTYPE system parameters")) << family.toStdString();
        EXPECT_TRUE(family.contains("NET0TYPE = T")) << family.toStdString();
    });
    // Before release 5.0 the storage manager's own name stands.
    main->QNVer.Release = "4.2";
    // The release is changed between two dialogs, so the second one reads the same site text under
    // the older release.
    open([&](TfrmSysParam& dialog) {
        load(dialog);
        EXPECT_TRUE(dialog.mmoDesc->toPlainText().contains("the Quarry Node release"));
    });
}

TEST_F(SysParamDialog, PrintPreviewsTheListedParametersAndTheirValues)
{
    std::vector<ui::report::Document> shown;
    // The presenter is set for the whole program and holds a reference to the local vector.
    ui::report::setPresenter([&shown](const ui::report::Document& document) { shown.push_back(document); });
    open([&](TfrmSysParam& dialog) {
        EXPECT_FALSE(dialog.btnPrint->isEnabled()) << "nothing to print before the list";
        load(dialog,
             parameterDocument({{"ATF", "2"}, {"NO_SUCH_PARAM", "1"}, {"NET0TYPE", "D"}, {"LOG_FSET", "LOGFS"}}));
        EXPECT_EQ(dialog.btnPrint->toolTip(), "Print parameters and values");
        ASSERT_TRUE(dialog.btnPrint->isEnabled());
        dialog.btnPrint->click();
        EXPECT_TRUE(commands().empty());
    });
    // The presenter is taken back before the vector goes out of scope; a later print would
    // otherwise write into a dead object.
    ui::report::setPresenter({});
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_FALSE(shown.front().pages.empty());
    const QStringList texts = ui::testing::textsOf(shown.front());
    // Four parameters were in the document and the unknown one is left out, hence "3 Parameters".
    // NET0TYPE prints as the grid shows it, "Direct" and not D.
    for (const char* expected : {"System Parameters", "Parameter Name", "Value", "ATF", "2", "NET0TYPE", "Direct",
                                 "LOG_FSET", "LOGFS", "3 Parameters"})
        EXPECT_TRUE(texts.contains(expected)) << expected << ": " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains("NO_SUCH_PARAM"));
    EXPECT_TRUE(ui::testing::savePages(shown.front(), "system_parameters_print"));
}

// The older build lists the parameters as plain "NAME = value" lines.
class OlderSysParamDialog : public SysParamDialog
{
protected:
    // The constructor runs before SetUp(), so the configuration is chosen by the time the fixture
    // is set up.
    OlderSysParamDialog() { m_configuration = Configuration::Older; }
};

TEST_F(OlderSysParamDialog, ThePlainListingFillsTheGridAndChangesGoAsInTheCurrentBuild)
{
    open([&](TfrmSysParam& dialog) {
        const std::vector<std::string> list = commands();
        ASSERT_EQ(list, std::vector<std::string>{"SHOW SYSTEM *"});
        const std::string listing = siteReply(list[0]);
        // Makes sure that the site's listing has a quoted value at all; otherwise the check for
        // dropped quotes below would prove nothing.
        ASSERT_NE(listing.find("LOG_GROUP = \"SYSLOG\""), std::string::npos) << listing;
        // The site's listing is put between a line without an equals sign and a parameter the
        // table does not know. Neither may get a row.
        answer(dialog, "HEADING WITHOUT A VALUE\n" + listing + "\nNO_SUCH_PARAM = 7");
        EXPECT_EQ(commands(), std::vector<std::string>{"HELP SYSTEM_PARAM"});
        answer(dialog, siteReply("HELP SYSTEM_PARAM"));
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        EXPECT_EQ(dialog.valueOf("LOG_GROUP"), "SYSLOG"); // its quotes dropped
        EXPECT_EQ(dialog.valueOf("NET0TYPE"), "TCP");
        EXPECT_EQ(dialog.valueOf("TMD_DISMNT_DELAY"), "300");
        EXPECT_EQ(dialog.valueOf("CHKP_ACCOUNT"), "");
        // An empty value alone could also come from a parameter that is not listed; the row number
        // shows that this one is listed and empty.
        EXPECT_NE(dialog.rowOf("CHKP_ACCOUNT"), 0);
        EXPECT_EQ(dialog.rowOf("NO_SUCH_PARAM"), 0);
        EXPECT_EQ(dialog.rowOf("HEADING WITHOUT A VALUE"), 0);
        // RELEASE stands right under the titles, so the heading line put in front of the listing
        // has taken up no row.
        EXPECT_EQ(dialog.grdParams->Cell(0, 1), "RELEASE");
        dialog.grdParams->SetCell(1, dialog.rowOf("ADMINLOG"), "40");
        EXPECT_EQ(sendAll(dialog), std::vector<std::string>{"SET SYSTEM ADMINLOG 40"});
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    });
}

} // namespace
