// The VSET list's Filter List dialog on the fake shell, opened through the browser's action and answered by the
// sample site: the name rules, the query with each of its choices, the refused memo line break, the media by
// library, and the filtered list the browser shows.
#include "admin/storage/VSFilter.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Runs the filter dialog from the browser action to the line it sends, and checks both sides of
// its rules: accepted input becomes a SHOW VSET query, refused input leaves the dialog open with a
// box. filtered() registers the body and the click on OK before FilterVSETs() opens the dialog,
// then has the query answered, so the list can be checked when it returns. The second test clicks
// OK itself, because it has to look at the dialog after a refusal.
class VSETFilter : public ObjectDialogs
{
protected:
    //! Opens the filter, lets the body fill it and clicks OK; the query the browser sent (empty when none).
    std::string filtered(std::function<void(TfrmVSFilter&)> body)
    {
        whileShown<TfrmVSFilter>([body](TfrmVSFilter& dialog) {
            body(dialog);
            dialog.btnOK->click();
        });
        browser->FilterVSETs();
        // The last line sent is the query; an empty result is turned into "" because back() must
        // not be called on an empty vector.
        const std::vector<std::string> sent = answered();
        return sent.empty() ? "" : sent.back();
    }
};

TEST_F(VSETFilter, TheQueryCarriesEachChoiceAndTheListShowsWhatMatched)
{
    struct Case
    {
        const char* what;
        std::function<void(TfrmVSFilter&)> body;
        const char* query;
    };
    // Qualifiers follow /XML, and a choice left alone adds none. A name typed as ab* is sent as
    // AB*.
    const Case cases[] = {
        {"as shown", [](TfrmVSFilter&) {}, "SHOW VSET * /XML"},
        {"a name", [](TfrmVSFilter& dialog) { dialog.edtName->setText("ab*"); }, "SHOW VSET AB* /XML"},
        {"no hold and a memo",
         [](TfrmVSFilter& dialog) {
             dialog.cbxHold->setCurrentText("No Hold");
             dialog.edtMemo->setPlainText("Primary disk storage");
         },
         "SHOW VSET * /XML /NOHOLD /MEMO=\"Primary disk storage\""},
        {"library and medium",
         [](TfrmVSFilter& dialog) {
             EXPECT_EQ(comboItems(*dialog.cbxMedia), TfrmVSFilter::allMedia());
             dialog.cbxLib->setCurrentText("L00");
             // setCurrentText() does not emit activated, so it is raised by hand; the media list
             // is then cut from the full set to the library's, here TFA.
             emit dialog.cbxLib->activated(dialog.cbxLib->currentIndex());
             EXPECT_EQ(comboItems(*dialog.cbxMedia), QStringList{"TFA"});
             dialog.cbxMedia->setCurrentIndex(0);
         },
         "SHOW VSET * /XML /LIBRARY=L00 /MEDIA=TFA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filtered(c.body), c.query) << c.what;

    EXPECT_EQ(filtered([](TfrmVSFilter& dialog) {
                  dialog.cbxDir->setCurrentText("Archive");
                  dialog.cbxHold->setCurrentText("Hold");
                  EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "vset-filter").isEmpty());
              }),
              "SHOW VSET * /XML /DIRECTORY=ARCHIVE /HOLD");
    // A filtered list marks itself: the first caption ends in *, and Hint keeps the query.
    EXPECT_EQ(browser->lvVSETs->column(0).caption, "VSET Name*");
    EXPECT_EQ(browser->lvVSETs->Hint, "SHOW VSET * /XML /DIRECTORY=ARCHIVE /HOLD");
    EXPECT_EQ(browser->tvQNObjects->Tag, TreeContext::Category);
    EXPECT_NE(browser->lvVSETs->findCaption("ARCHIVE1"), nullptr);
    EXPECT_EQ(browser->lvVSETs->findCaption("PRIMARY1"), nullptr);
}

TEST_F(VSETFilter, NamesWithMisplacedWildcardsAndMemoLineBreaksAreRefused)
{
    struct Case
    {
        const char* name;
        const char* memo;
        const char* box; // empty: accepted
    };
    for (const Case& c : {Case{"AB*", "", ""}, Case{"*", "", ""},
                          Case{"*AB", "",
                               "Names may not begin with a wildcard character \r\nunless it is the only "
                               "character."},
                          Case{"A*B*", "", "Names may not contain multiple wildcard characters."},
                          Case{"*", "first\nsecond", "Memo"}, Case{"*", "say \"hi\"", "Memo"}}) {
        SCOPED_TRACE(c.name);
        // Counted before the click, so a box left from an earlier case cannot pass for this one's.
        const size_t boxes = m_boxes.texts().size();
        whileShown<TfrmVSFilter>([&](TfrmVSFilter& dialog) {
            dialog.edtName->setText(c.name);
            dialog.edtMemo->setPlainText(c.memo);
            if (*c.box)
                m_boxes.answer(ModalResult::Ok);
            dialog.btnOK->click();
            if (*c.box) {
                EXPECT_EQ(dialog.modalResult(), ModalResult::None);
                ASSERT_GT(m_boxes.texts().size(), boxes);
                EXPECT_TRUE(m_boxes.texts().back().contains(c.box)) << m_boxes.texts().back().toStdString();
            } else {
                EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
            }
        });
        browser->FilterVSETs();
        // Either a box or a query: an accepted case must have sent a line, a refused one none. The
        // call also takes that line away before the next case.
        EXPECT_EQ(commands().empty(), bool(*c.box));
    }
    // Cancel sends nothing.
    whileShown<TfrmVSFilter>([](TfrmVSFilter& dialog) { dialog.btnCancel->click(); });
    browser->FilterVSETs();
    EXPECT_TRUE(commands().empty());
}

} // namespace
