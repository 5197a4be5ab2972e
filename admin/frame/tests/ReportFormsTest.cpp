// The generic report forms on a fake shell: the calling order (a hidden "Generic Report" child of the client panel
// that has the main form, its preview, its release), the coding errors that close the list report form, empty
// lists and memos, and a main form that closes while the preview is open.
#include "PluginFixture.h"

#include "admin/frame/ClientPanel.h"
#include "admin/frame/QRptLV.h"
#include "admin/frame/QRptMM.h"

#include "ui/Report.h"
#include "ui/testing/ReportPages.h"

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

using ui::testing::textsOf;

// Replaces the preview with a recorder, so a test can check which documents were presented and in
// what state the report form was at that moment.
class ReportForms : public PluginTest
{
protected:
    void SetUp() override
    {
        // A guarded pointer, because one test deletes the main form during the preview; afterwards
        // it reads as null and does not dangle.
        main = open(shell);
        ui::report::setPresenter([this](const ui::report::Document& document) {
            // The document is copied, so the tests can examine it after the report form has gone.
            shown.push_back(document);
            // What the preview sees of the form that shows it.
            if (const auto* form = main ? main->pnlClient->findChild<TReportForm*>() : nullptr)
                formsSeen.push_back({form->windowTitle(), form->isVisible(), form->frmMain == main});
            // Runs after the recording. A hook that deletes the main form would otherwise leave
            // nothing to look up in the client panel.
            if (whileShown)
                whileShown();
        });
        // Three columns and two rows: a request for four columns must fail, and the total line
        // must read 2.
        for (int column = 0; column < 3; ++column)
            list.addColumn(QStringLiteral("Column %1").arg(column + 1), 100);
        for (const char* name : {"ADMIN", "CLERK"})
            list.add(name)->setSubItem(0, "Active");
    }
    // The presenter captures this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { ui::report::setPresenter({}); }

    //! Report forms left in the client panel once deferred deletions have run.
    qsizetype formsLeft() const
    {
        // Forms released with a deferred deletion stay alive until that event is delivered. No
        // event loop runs here, so it is delivered by hand; the null receiver means events for any
        // object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return main ? main->pnlClient->findChildren<TReportForm*>().size() : 0;
    }

    // Plain values and no pointer to the form, since the form is released once the preview
    // returns.
    struct FormSeen
    {
        QString caption;
        bool visible;
        bool hasMainForm;
    };

    FakeShell shell;
    QPointer<TfrmMain> main;
    ui::TListView list;
    std::vector<ui::report::Document> shown;
    std::vector<FormSeen> formsSeen;
    // Empty by default; a test sets it to act while the preview is open.
    std::function<void()> whileShown;
};

TEST_F(ReportForms, TheListReportInItsCallingOrder)
{
    // The client panel is the parent, which is where the presenter looks for the form and what
    // deletes it along with the main form.
    auto* report = new TfrmQRptLV(main->pnlClient);
    report->frmMain = main;
    report->Spread = false;
    report->TotalCaption = "Accounts";
    report->Orientation = QPageLayout::Landscape;
    // The properties are set before this call, and the preview comes after it.
    ASSERT_TRUE(report->SetupReport("Database: ARKDB1", "Accounts", 3, &list));
    previewAndRelease(report, "Arkelon ARK1 Accounts");

    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(formsSeen.size(), 1u);
    EXPECT_EQ(formsSeen[0].caption, "Generic Report");
    EXPECT_FALSE(formsSeen[0].visible);
    EXPECT_TRUE(formsSeen[0].hasMainForm);
    const ui::report::Document& document = shown[0];
    EXPECT_EQ(document.title, "Arkelon ARK1 Accounts");
    EXPECT_EQ(document.orientation, QPageLayout::Landscape);
    const QStringList texts = textsOf(document);
    // "2 Accounts" joins the number of rows to TotalCaption.
    for (const char* expected : {"Database: ARKDB1", "Accounts", "Arkelon System \"ARK1\"", "Arkelon/Admin", "Column 1",
                                 "ADMIN", "CLERK", "2 Accounts"})
        EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join('|').toStdString();
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(document.pages[0].pictures.size(), 1u); // the title block's picture
    EXPECT_EQ(formsLeft(), 0);
    EXPECT_TRUE(ui::testing::savePages(document, "report_form_list"));
}

TEST_F(ReportForms, CodingErrorsCloseTheListReportForm)
{
    ui::TListView wide;
    // Fourteen columns keep the request for 13 within the list's own count, so only the report's
    // limit can refuse it.
    for (int column = 0; column < 14; ++column)
        wide.addColumn(QStringLiteral("C%1").arg(column + 1), 40);
    wide.add("ROW");
    struct Case
    {
        const ui::TListView* list;
        int columns;
        const char* text;
    };
    // The first case asks for 4 of the shared list's 3 columns, the second for 13 of 14.
    for (const Case& c : {Case{&list, 4, "Coding Error: Report column count exceeds Listview column count"},
                          Case{&wide, 13, "Coding Error: Request exceeds report column count"}}) {
        SCOPED_TRACE(c.text);
        m_boxes.answer(ModalResult::Ok);
        auto* report = new TfrmQRptLV(main->pnlClient);
        report->frmMain = main;
        // Shows whether the form still exists, which the raw pointer could not tell after
        // deletion.
        const QPointer<TfrmQRptLV> form(report);
        EXPECT_FALSE(report->SetupReport({}, "Title", c.columns, c.list));
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_EQ(m_boxes.texts().back(), c.text);
        // Closing does not delete the form at once, so it can still be asked for its state here.
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->closed());
        form->Preview(); // a closed form prints nothing
        // Counting also delivers the deferred deletion, so this line has to come before the check
        // that the form is gone.
        EXPECT_EQ(formsLeft(), 0);
        EXPECT_FALSE(form);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(ReportForms, EmptyListsAndMemosPrintNothing)
{
    ui::TListView empty;
    empty.addColumn("Account ID", 100);
    auto* listReport = new TfrmQRptLV(main->pnlClient);
    listReport->frmMain = main;
    // An empty list is no coding error: the set-up succeeds, and it is the preview that presents
    // nothing.
    ASSERT_TRUE(listReport->SetupReport({}, "Accounts", 1, &empty));
    previewAndRelease(listReport, "Arkelon ARK1 Accounts");

    auto* memoReport = new TfrmQRptMM(main->pnlClient);
    memoReport->frmMain = main;
    memoReport->SetupReport("Arkelon Task", {});
    previewAndRelease(memoReport, "Arkelon ARK1 Task");

    // A list that goes away between the set-up and the preview leaves nothing to print.
    auto gone = std::make_unique<ui::TListView>();
    gone->addColumn("Account ID", 100);
    gone->add("ADMIN");
    auto* late = new TfrmQRptLV(main->pnlClient);
    late->frmMain = main;
    ASSERT_TRUE(late->SetupReport({}, "Accounts", 1, gone.get()));
    // The report was given a plain pointer, so it has to notice by itself that the list was
    // destroyed.
    gone.reset();
    previewAndRelease(late, "Arkelon ARK1 Accounts");

    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(formsLeft(), 0);
}

TEST_F(ReportForms, TheMemoReportPrintsEveryLineWithItsPageNumber)
{
    auto* report = new TfrmQRptMM(main->pnlClient);
    report->frmMain = main;
    // The blank middle line must not end the printing: "third line" is expected after it.
    report->SetupReport("Arkelon Task", {"first line", "", "third line"});
    previewAndRelease(report, "Arkelon ARK1 Task");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(formsSeen.size(), 1u);
    EXPECT_EQ(formsSeen[0].caption, "Generic Report");
    EXPECT_EQ(shown[0].title, "Arkelon ARK1 Task");
    const QStringList texts = textsOf(shown[0]);
    for (const char* expected : {"Arkelon Task", "Arkelon System \"ARK1\"", "first line", "third line", "Page 1"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    EXPECT_EQ(formsLeft(), 0);
}

TEST_F(ReportForms, AMainFormThatClosesDuringThePreviewTakesItsReportFormWithIt)
{
    auto* report = new TfrmQRptLV(main->pnlClient);
    report->frmMain = main;
    ASSERT_TRUE(report->SetupReport({}, "Accounts", 3, &list));
    // Taken before the preview, because the raw pointer is of no use once the form may have been
    // freed.
    const QPointer<TfrmQRptLV> form(report);
    // Deleting the main form takes its client panel and the panel's children with it, the report
    // form among them.
    whileShown = [this] { delete main.data(); };
    previewAndRelease(report, "Arkelon ARK1 Accounts"); // must not touch the freed form
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(main);
    // Checked without delivering deferred deletions first: the form went together with its parent.
    EXPECT_FALSE(form);
}

} // namespace
