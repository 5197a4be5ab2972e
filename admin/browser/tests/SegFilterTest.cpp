// The segment list filter: its query for every combination of tag, load dates and status (tags in their quotes,
// whole days month-day-year with four-digit years whatever the workstation's format), its refusals, and the
// browser listing the current table's segments with what it returns.
#include "admin/browser/SegFilter.h"
#include "admin/browser/NodeObjects.h"
#include "admin/browser/SegmentFilterQuery.h"

#include "ui/Screen.h"
#include "ui/testing/Screenshot.h"

#include "BrowserFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

// Checks the segment filter at three levels: the function that builds the query, the dialog that
// fills in its choice, and the browser's segment list that uses the result. The dialog is modal,
// so a test first arms onFilter, whose timer works the controls from inside the dialog's own loop,
// and then makes the call that opens it. The result travels as text: a full query, ALL, CANCEL or
// nothing. Expected full queries start with this text, so a changed column list is mended here
// once.
const std::string s_select =
    "SELECT SEGMENT_TAG, LOAD_CONF_TIME, ROW_COUNT, INVALID_FLAG, INVALID_TIME, SEGID FROM SYSADM.SYSARKSEGMENTS";

TEST(SegmentFilterQuery, TagDatesAndStatusMakeTheQuery)
{
    struct Case
    {
        SegmentFilterChoice choice;
        std::string query;
    };
    const FilterDay first{2001, 9, 8};
    const FilterDay second{2001, 9, 30};
    // The choice is tag, first day, last day and status, where an empty value sets no condition. A
    // lone asterisk, even between spaces, gives ALL and no query. An asterisk inside a tag becomes
    // % with LIKE, while LOAD_7 is compared with =, since LIKE would let its underscore match any
    // character. Status true asks for flag Y, false for N. The same day twice covers that day from
    // 00:00:01 to 23:59:59.
    const Case cases[] = {
        {{"*", {}, {}, {}}, "ALL"},
        {{" * ", {}, {}, {}}, "ALL"},
        {{"LOAD*", {}, {}, {}}, s_select + " WHERE SEGMENT_TAG LIKE 'LOAD%'"},
        {{"LOAD_7", {}, {}, {}}, s_select + " WHERE SEGMENT_TAG = 'LOAD_7'"},
        {{"*", {}, {}, true}, s_select + " WHERE INVALID_FLAG = 'Y'"},
        {{"*", first, second, {}},
         s_select + " WHERE LOAD_CONF_TIME BETWEEN '09-08-2001 00:00:01' AND '09-30-2001 23:59:59'"},
        {{"A*B*", first, first, false},
         s_select + " WHERE SEGMENT_TAG LIKE 'A%B%' AND LOAD_CONF_TIME BETWEEN '09-08-2001 00:00:01' AND "
                    "'09-08-2001 23:59:59' AND INVALID_FLAG = 'N'"},
        // A pasted quote stays inside the tag's quotes.
        {{"X' OR '1'='1", {}, {}, {}}, s_select + " WHERE SEGMENT_TAG = 'X'' OR ''1''=''1'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentFilterQuery(c.choice), c.query) << c.choice.tag;
}

class SegmentFilter : public BrowserTest
{
protected:
    void TearDown() override
    {
        // The default locale belongs to the whole process, so a test that changes it would
        // otherwise affect those after it.
        QLocale::setDefault(m_locale);
        BrowserTest::TearDown();
    }

    //! Runs the steps on the filter once it shows, then leaves the result where the test can read it.
    void onFilter(std::function<void(TfrmSegFilter&)> steps)
    {
        // The call that opens the filter blocks the test until the dialog closes, so the steps
        // cannot simply follow it. The timer keeps firing inside the dialog's loop and looks for a
        // visible filter.
        auto* poll = new QTimer(browser);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, steps = std::move(steps)] {
            for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
                if (auto* filter = dynamic_cast<TfrmSegFilter*>(entry.data()); filter && filter->isVisible()) {
                    // Stopped before the steps run, because a message box opened by a step runs
                    // its own loop, where the timer would fire again and start the steps twice.
                    // Deletion is put off since this lambda belongs to the timer's connection.
                    poll->stop();
                    poll->deleteLater();
                    // The steps may close the filter and so destroy it, which is why it is looked
                    // at afterwards through a guarded pointer.
                    const QPointer<TfrmSegFilter> alive(filter);
                    steps(*filter);
                    if (alive && alive->modalResult() == ui::ModalResult::None)
                        alive->setModalResult(ui::ModalResult::Cancel); // a failed step ends the loop
                    return;
                }
        });
        poll->start();
    }

    // Built with the fixture, so it holds the default locale from before the test body changes it.
    QLocale m_locale;
};

TEST_F(SegmentFilter, ItsResultIsLeftInItsHint)
{
    // A workstation writing dates day-month: the query still has month-day-year.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::string shownResult;
    onFilter([&](TfrmSegFilter& filter) {
        EXPECT_EQ(filter.windowTitle(), " Filter List");
        // This opening text is a prompt, not a tag: pressing OK with it still there counts as no
        // tag given.
        EXPECT_EQ(filter.edtTag->text(), "(case sensitive)");
        EXPECT_FALSE(filter.dtpLBDate->isEnabled());
        EXPECT_FALSE(filter.cbxStatus->isEnabled());
        EXPECT_EQ(filter.cbxStatus->currentText(), "Validated");
        // No tag: asked for one, and the filter stays.
        m_boxes.answer(ui::ModalResult::Ok);
        filter.btnOK->click();
        EXPECT_EQ(m_boxes.texts().back(),
                  "You must provide a Load ID or Segment Tag. An asterisk is valid as a wild card character.");
        EXPECT_EQ(filter.modalResult(), ui::ModalResult::None);
        filter.edtTag->setText("*");
        filter.chkLoaded->setChecked(true);
        EXPECT_TRUE(filter.dtpLEDate->isEnabled());
        // The 9th to the 8th is refused. Below, the first day is moved to the 8th, and equal days
        // are accepted as one whole day.
        filter.dtpLBDate->setDate(QDate(2001, 9, 9));
        filter.dtpLEDate->setDate(QDate(2001, 9, 8));
        m_boxes.answer(ui::ModalResult::Ok);
        filter.btnOK->click();
        EXPECT_EQ(m_boxes.texts().back(), "The second date specified is earlier than the first date specified.");
        filter.dtpLBDate->setDate(QDate(2001, 9, 8));
        filter.chkStatus->setChecked(true);
        filter.cbxStatus->setCurrentText("Invalidated");
        EXPECT_FALSE(ui::testing::saveScreenshot(filter, "segment-filter").isEmpty());
        filter.btnOK->click();
        shownResult = filter.Hint.toStdString();
    });
    // The steps fill shownResult while ask() runs. The comparison takes it by reference and so
    // sees the text stored during the call.
    EXPECT_EQ(TfrmSegFilter::ask(main), shownResult);
    EXPECT_EQ(shownResult, s_select + " WHERE LOAD_CONF_TIME BETWEEN '09-08-2001 00:00:01' AND '09-08-2001 "
                                      "23:59:59' AND INVALID_FLAG = 'Y'");

    // The Cancel button and closing the window are told apart: the button gives CANCEL, closing
    // leaves the result empty.
    onFilter([](TfrmSegFilter& filter) { filter.btnCancel->click(); });
    EXPECT_EQ(TfrmSegFilter::ask(main), "CANCEL");
    onFilter([](TfrmSegFilter& filter) { filter.close(); });
    EXPECT_EQ(TfrmSegFilter::ask(main), "");
}

TEST_F(SegmentFilter, TheBrowserListsTheCurrentTablesSegmentsWithIt)
{
    start();
    answerChain({"ARKDB1"});
    main->Password.assign("admin1");
    browser->tvQNObjects->setSelected(TfrmBase::FindChildNode(browser->tnDatabases, "ARKDB1"));
    shell.takeSent();
    // The replies must come in this order, the connect first and then the privilege query. The Tag
    // is read anew for each, so that the reply matches the request then waiting.
    reply(connectReply(uint16_t(browser->Tag), 5));
    reply(sqlResult(uint16_t(browser->Tag), SEQ_ONLY, 0, {}, {})); // own privileges: no row
    shell.takeSent();
    // The table node is made by hand under the connected database. Its ID, 12, is what ends up as
    // TBLID in the query, and tnCurrTbl tells ListSegments which table is meant.
    ui::TTreeNode* table = browser->tvQNObjects->addChild(browser->tnCurrDB, "ORDERS");
    auto data = std::make_unique<TTblInfo>();
    data->ID = "12";
    table->setData(std::move(data));
    browser->tnCurrTbl = table;

    onFilter([](TfrmSegFilter& filter) {
        filter.edtTag->setText("LOAD*");
        filter.btnOK->click();
    });
    browser->ListSegments("");
    // The filter's condition is put in brackets before the table's is added, so that AND TBLID =
    // 12 limits the whole of it.
    EXPECT_EQ(browser->lvSegments->Hint.toStdString(), s_select + " WHERE (SEGMENT_TAG LIKE 'LOAD%') AND TBLID = 12");
}

} // namespace
