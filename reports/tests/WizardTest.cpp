// The report selection's list dialogs and the user-defined report wizard, offscreen.
#include "FakeShell.h"

#include "reports/ListSelect.h"
#include "reports/UserWizard.h"

#include "shell/testing/WhenShown.h"
#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace arkeo::testing {
namespace {

QStringList rows(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

TEST(ListSelectTest, LibrariesAreNumberedFromZeroAndChosenFromOne)
{
    // The library count alone fills the list, with labels numbered from 00. chosenLibrary() is the
    // row plus one, so row 2, "Library 02", is library 3.
    TfrmLibSelect libraries(nullptr, 3);
    EXPECT_EQ(libraries.windowTitle(), QStringLiteral("Library Selection"));
    EXPECT_EQ(rows(libraries.lbLibs),
              (QStringList{QStringLiteral("Library 00"), QStringLiteral("Library 01"), QStringLiteral("Library 02")}));
    EXPECT_EQ(libraries.chosenLibrary(), 1); // the first entry is selected
    libraries.lbLibs->setCurrentRow(2);
    EXPECT_EQ(libraries.chosenLibrary(), 3);
    EXPECT_EQ(libraries.btnDone->text(), QStringLiteral("Done"));

    // Done and Esc both end it with OK.
    QTimer::singleShot(0, &libraries, [&] { QTest::keyClick(&libraries, Qt::Key_Escape); });
    // ShowModal() does not return until the dialog closes, so the key press has to be queued
    // first; the zero timer fires once the modal loop runs.
    EXPECT_EQ(libraries.ShowModal(), ui::ModalResult::Ok);
    EXPECT_EQ(TfrmLibSelect(nullptr, 12).lbLibs->item(11)->text(), QStringLiteral("Library 11"));
}

TEST(ListSelectTest, VSETsAreShownSortedAndKeepTheirPositions)
{
    TfrmVSETSelect vsets(nullptr);
    // Positions count from zero in the order given to Setup: B is 0, A is 1 and C is 2. The list
    // sorts only what is shown, so the position has to travel with each item.
    vsets.Setup({"B", "A", "C"}, VSETReportMode);
    EXPECT_EQ(vsets.windowTitle(), QStringLiteral("VSET Selection"));
    EXPECT_EQ(vsets.lblPrompt->text(), QStringLiteral("Select one or more VSETs for the report"));
    EXPECT_EQ(rows(vsets.lbVSets), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(vsets.lbVSets->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Selected in reverse, C before A, to show that the order of selection does not reach the
    // result.
    vsets.lbVSets->item(2)->setSelected(true);
    vsets.lbVSets->item(0)->setSelected(true);
    EXPECT_EQ(vsets.selectedPositions(), (std::vector<int32_t>{1, 2})); // A, then C, in the order shown
    // Without a call of Setup there is nothing to select, and the result is an empty vector.
    EXPECT_TRUE(TfrmVSETSelect(nullptr).selectedPositions().empty());
}

// Both pages of the wizard without its modal run, so a test can drop measures on the first and
// read the effect on the second. The order of the members matters: m_measures is constructed with
// pointers to the two before it, and destruction in reverse lets the pages go before the widget
// that owns them.
class WizardTest : public ::testing::Test
{
protected:
    WizardTest() : m_measures(&m_owner, &m_titles) {}

    //! The measure of that name, dragged onto the selected list.
    void drop(const char* name)
    {
        // The list is sorted, so the item is found by its exact text and not by row. Its user data
        // holds the measure number, which is what the drop handler takes; no real mouse drag takes
        // place.
        const QList<QListWidgetItem*> found = m_measures.lbMeasures->findItems(QLatin1String(name), Qt::MatchExactly);
        // A failed ASSERT leaves only this helper. The test that called it goes on and reports its
        // own failures after this one.
        ASSERT_EQ(found.size(), 1) << name;
        m_measures.lbMeasures->setCurrentItem(found.front());
        m_measures.lbSelectedDragDrop(found.front()->data(Qt::UserRole).toInt());
    }

    QWidget m_owner;
    TfrmUserTitles m_titles{&m_owner};
    TfrmUserSelect m_measures;
    ui::testing::ScriptedResponder m_boxes;
};

TEST_F(WizardTest, TheFirstPageOffersCommonAndLibraryMeasuresSorted)
{
    // The rows are compared with a sorted copy of themselves, so the test fixes the order without
    // listing all 32 names. A drive measure must be absent.
    const QStringList offered = rows(m_measures.lbMeasures);
    EXPECT_EQ(offered.size(), 32);
    EXPECT_TRUE(offered.contains(QStringLiteral("Library Free Volumes")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Drive Busy Time")));
    QStringList sorted = offered;
    sorted.sort();
    EXPECT_EQ(offered, sorted);
    EXPECT_FALSE(m_measures.rbPrimary->isEnabled());
    EXPECT_FALSE(m_measures.rbOverlay->isEnabled());
    EXPECT_FALSE(m_measures.btnNext->isEnabled());
    EXPECT_EQ(m_measures.btnNext->text(), QStringLiteral("Next   >"));
    // Zero stands for no overlay; a chosen one is held here by its measure number.
    EXPECT_EQ(m_measures.Overlay, 0);
    EXPECT_FALSE(m_titles.btnFinish->isEnabled());
}

// The left description is filled in from the unit shared by the primary measures. Two measures in
// MBytes keep it; one with another unit empties it, and the user then has to type a text before
// Finish is enabled.
TEST_F(WizardTest, DropsKeepTheLeftDescriptionOnlyWhileTheUnitsAgree)
{
    drop("MB Read");
    EXPECT_TRUE(m_measures.rbPrimary->isEnabled());
    EXPECT_TRUE(m_measures.rbOverlay->isEnabled());
    EXPECT_TRUE(m_measures.btnNext->isEnabled());
    EXPECT_EQ(m_titles.edLeftY->text(), QStringLiteral("MBytes"));
    drop("MB Written");
    EXPECT_EQ(m_titles.edLeftY->text(), QStringLiteral("MBytes"));
    drop("Files Opened (Any)");
    EXPECT_TRUE(m_titles.edLeftY->text().isEmpty());
    // A measure may be chosen more than once; the list gets a second entry with the same text.
    drop("MB Read"); // the same measure again
    EXPECT_EQ(rows(m_measures.lbSelected), (QStringList{QStringLiteral("MB Read as primary measure"),
                                                        QStringLiteral("MB Written as primary measure"),
                                                        QStringLiteral("Files Opened (Any) as primary measure"),
                                                        QStringLiteral("MB Read as primary measure")}));

    // Finish waits for both the title and a left description.
    m_titles.edChartTitle->setText(QStringLiteral("Traffic"));
    EXPECT_FALSE(m_titles.btnFinish->isEnabled());
    m_titles.edLeftY->setText(QStringLiteral("Mixed"));
    EXPECT_TRUE(m_titles.btnFinish->isEnabled());
    // Finish is checked again on each change, not just enabled once: clearing the title disables
    // it although the left description is still there.
    m_titles.edChartTitle->clear();
    EXPECT_FALSE(m_titles.btnFinish->isEnabled());
}

TEST_F(WizardTest, OverlayRulesAndTheDeleteKey)
{
    drop("MB Read");
    m_measures.rbOverlay->setChecked(true);
    // The answer is queued before the drop because the message box opens, and is answered, inside
    // the drop handler.
    m_boxes.answer(ui::ModalResult::Ok);
    drop("Library Free Volumes");
    EXPECT_EQ(m_boxes.texts(),
              std::vector<QString>{QStringLiteral("The measure you have selected may not used as an overlay meaure.")});
    // A refused overlay adds no entry and leaves the overlay button checked, which is why the next
    // drop needs no new choice to become the overlay.
    EXPECT_EQ(m_measures.lbSelected->count(), 1);
    EXPECT_EQ(m_measures.Overlay, 0);

    // An accepted overlay takes the only overlay place: its number and unit are stored, the
    // overlay button is disabled and the choice returns to primary, so that a further drop cannot
    // become a second overlay.
    drop("Time QN Was Unavailable");
    EXPECT_EQ(m_measures.Overlay, 14);
    EXPECT_TRUE(m_measures.OverlayChosen);
    EXPECT_EQ(m_titles.edRightY->text(), QStringLiteral("Seconds"));
    EXPECT_FALSE(m_measures.rbOverlay->isEnabled());
    EXPECT_TRUE(m_measures.rbPrimary->isChecked());
    EXPECT_EQ(m_measures.lbSelected->item(1)->text(), QStringLiteral("Time QN Was Unavailable as overlay measure"));

    // Delete on the overlay entry makes the overlay place available again.
    m_measures.lbSelected->setCurrentRow(1);
    // Removing the overlay empties the right description only. The left one stays, since MB Read
    // is still a primary measure.
    QTest::keyClick(m_measures.lbSelected, Qt::Key_Delete);
    EXPECT_EQ(m_measures.Overlay, 0);
    EXPECT_TRUE(m_measures.rbOverlay->isEnabled());
    EXPECT_TRUE(m_titles.edRightY->text().isEmpty());
    EXPECT_EQ(m_titles.edLeftY->text(), QStringLiteral("MBytes"));

    // Deleting the last entry disables the page again; without a selected entry Delete does nothing.
    m_measures.lbSelected->setCurrentRow(0);
    QTest::keyClick(m_measures.lbSelected, Qt::Key_Delete);
    EXPECT_EQ(m_measures.lbSelected->count(), 0);
    EXPECT_FALSE(m_measures.rbPrimary->isEnabled());
    EXPECT_FALSE(m_measures.btnNext->isEnabled());
    EXPECT_TRUE(m_titles.edLeftY->text().isEmpty());
    // The list is empty here, so the key arrives with no current entry; the handler has to cope
    // with that.
    QTest::keyClick(m_measures.lbSelected, Qt::Key_Delete);
}

TEST_F(WizardTest, ATwentySecondPrimaryMeasureIsRefused)
{
    // Repeats of one measure count towards the limit too, so a single name is enough to fill all
    // 21 primary places.
    for (int i = 0; i < MaxPrimaryMeasures; ++i)
        drop("MB Read");
    m_measures.rbOverlay->setChecked(true);
    drop("MB Written"); // an overlay still fits
    m_boxes.answer(ui::ModalResult::Ok);
    // The overlay drop before this one has switched the choice back to primary, so this would be
    // the 22nd primary measure and the box appears.
    drop("Files Opened (Any)");
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("A report can show at most 21 measures.")});
    // The overlay has a place of its own outside the limit: 21 primary entries and one overlay
    // make 22 rows.
    EXPECT_EQ(m_measures.lbSelected->count(), MaxPrimaryMeasures + 1);
}

TEST_F(WizardTest, DropsAreTakenFromTheAvailableListOnly)
{
    EXPECT_TRUE(m_measures.lbSelected->acceptsDragFrom(m_measures.lbMeasures));
    EXPECT_FALSE(m_measures.lbSelected->acceptsDragFrom(m_measures.lbSelected));
    EXPECT_FALSE(m_measures.lbSelected->acceptsDragFrom(nullptr));
    // A drop that comes from no list of the wizard (another program's) adds nothing.
    QMimeData data;
    data.setText(QStringLiteral("MB Read"));
    // A current row in the available list makes the test stricter: a handler that took the current
    // measure without looking at the source of the drop would add one here.
    m_measures.lbMeasures->setCurrentRow(0);
    // An event built by hand, with no drag under way in this program, has no source widget, just
    // like a drop from outside. It is sent to the viewport because item views receive their drops
    // there.
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_measures.lbSelected->viewport(), &event);
    EXPECT_EQ(m_measures.lbSelected->count(), 0);
}

//! Settings before the wizard: what a finished run must replace.
TChartDef userReport()
{
    TChartDef settings;
    settings.ReportNumber = UserDefinedReport;
    // The measure numbers end at -1. The other values differ from what a finished run yields, so a
    // field left as it was can be told from one that was written.
    settings.Measures = {1, 2, 3, -1};
    settings.SeriesCount = 9;
    settings.OverlayMeasure = 5;
    return settings;
}

// The counterpart of WizardTest::drop for a page that RunUserWizard creates itself. It sets the
// kind of measure on each call and so does not depend on what the previous drop left checked.
void dropNamed(TfrmUserSelect& page, const char* name, bool overlay = false)
{
    page.rbOverlay->setChecked(overlay);
    // Needed for the way back to primary: a checked button in an exclusive group cannot be
    // unchecked directly, only by checking the other one.
    page.rbPrimary->setChecked(!overlay);
    // value(0) gives a null pointer for an empty result, which the assertion below turns into a
    // readable failure.
    const QListWidgetItem* item = page.lbMeasures->findItems(QLatin1String(name), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr) << name;
    page.lbSelectedDragDrop(item->data(Qt::UserRole).toInt());
}

// RunUserWizard blocks until the wizard ends, so the test acts through handlers registered
// beforehand. The path is measures, titles, Back, measures, titles, Finish.
TEST(WizardRunTest, FinishCountsTheSeriesAndBackKeepsThePages)
{
    ui::testing::ScriptedResponder boxes;
    QWidget owner;
    TChartDef settings = userReport();
    hgtesting::FormWatch watch;
    int firstPageShown = 0;
    // Held in a named variable because a handler serves one showing only and has to be registered
    // again for the page's return.
    std::function<void(TfrmUserSelect&)> onFirstPage = [&](TfrmUserSelect& page) {
        ++firstPageShown;
        // Measures are dropped on the first visit only. The second goes straight to Next, which
        // works only if the page has kept its selection.
        if (firstPageShown == 1) {
            dropNamed(page, "MB Read");
            dropNamed(page, "Library Soft Errors"); // one series per library
            dropNamed(page, "MB Read", true);       // the same measure as overlay
            EXPECT_FALSE(ui::testing::saveScreenshot(page, QStringLiteral("arkeo-wizard-measures")).isEmpty());
        }
        page.btnNext->click();
    };
    watch.whenShown<TfrmUserSelect>(onFirstPage);
    int secondPageShown = 0;
    std::function<void(TfrmUserTitles&)> onSecondPage = [&](TfrmUserTitles& page) {
        ++secondPageShown;
        EXPECT_TRUE(page.edRightY->isEnabled());
        EXPECT_EQ(page.edRightY->text(), QStringLiteral("MBytes"));
        if (secondPageShown == 1) {
            page.edChartTitle->setText(QStringLiteral("Reads and errors"));
            // Registered before Back is clicked, since the click leads to the next showing of the
            // first page.
            watch.whenShown<TfrmUserSelect>(onFirstPage); // once more after Back, then this page again
            watch.whenShown<TfrmUserTitles>(onSecondPage);
            page.btnBack->click();
            return;
        }
        EXPECT_EQ(page.edChartTitle->text(), QStringLiteral("Reads and errors")); // kept across Back
        page.edLeftY->setText(QStringLiteral("Mixed"));
        page.edRightY->setText(QStringLiteral("MB overlay"));
        EXPECT_FALSE(ui::testing::saveScreenshot(page, QStringLiteral("arkeo-wizard-titles")).isEmpty());
        page.btnFinish->click();
    };
    watch.whenShown<TfrmUserTitles>(onSecondPage);
    EXPECT_TRUE(RunUserWizard(settings, 3, &owner, nullptr));
    EXPECT_EQ(firstPageShown, 2);
    // MB Read, number 11, is the overlay and also the first primary measure; the two choices do
    // not exclude each other.
    EXPECT_EQ(settings.OverlayMeasure, 11);
    // The new list replaces the old 1, 2, 3 and is closed with -1. Library Soft Errors is 17.
    EXPECT_EQ(std::vector<int32_t>(settings.Measures.begin(), settings.Measures.begin() + 4),
              (std::vector<int32_t>{11, 17, -1, -1}));
    // The overlay is not counted among the series.
    EXPECT_EQ(settings.SeriesCount, 4); // 1 + 3 libraries
    EXPECT_EQ(settings.YTitle, "Mixed");
    EXPECT_EQ(settings.UserTitle, "Reads and errors");
    EXPECT_EQ(settings.OverlayTitle, "MB overlay");
    EXPECT_TRUE(owner.findChildren<ui::TForm*>().isEmpty()); // both pages freed
}

// Cancel on the second page still makes the run return true. Only the first measure becomes -1,
// which leaves an empty list; the measures behind it, the series count and the overlay keep their
// old values.
TEST(WizardRunTest, CancelOnThePageOfTitlesOnlyEndsTheMeasures)
{
    QWidget owner;
    TChartDef settings = userReport();
    hgtesting::FormWatch watch;
    watch.whenShown<TfrmUserSelect>([](TfrmUserSelect& page) {
        dropNamed(page, "MB Read");
        page.btnNext->click();
    });
    watch.whenShown<TfrmUserTitles>([](TfrmUserTitles& page) {
        EXPECT_FALSE(page.edRightY->isEnabled()); // no overlay chosen
        page.btnCancel->click();
    });
    EXPECT_TRUE(RunUserWizard(settings, 3, &owner, nullptr));
    EXPECT_EQ(settings.Measures[0], -1);
    EXPECT_EQ(settings.Measures[1], 2);
    EXPECT_EQ(settings.SeriesCount, 9);
    EXPECT_EQ(settings.OverlayMeasure, 5);
}

TEST(WizardRunTest, AnOwnerThatGoesWhileAPageIsShownEndsTheRun)
{
    // Held by a pointer so that the handler can destroy it while the page is still open. The run
    // must then return false and write nothing to the settings.
    auto owner = std::make_unique<QWidget>();
    TChartDef settings = userReport();
    hgtesting::FormWatch watch;
    watch.whenShown<TfrmUserSelect>([&](TfrmUserSelect&) { owner.reset(); });
    EXPECT_FALSE(RunUserWizard(settings, 3, owner.get(), nullptr));
    EXPECT_EQ(settings.Measures[0], 1); // untouched
}

} // namespace
} // namespace arkeo::testing
