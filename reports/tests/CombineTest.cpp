// The combination window on the fake shell: copying charts into its pictures, clearing them, where they go on
// the printed page, and the print itself.
#include "BuiltChart.h"
#include "FakeShell.h"

#include "reports/Chart.h"
#include "reports/Combine.h"

#include "shell/testing/WhenShown.h"
#include "ui/ChartWidget.h"
#include "ui/testing/Screenshot.h"

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <filesystem>

namespace arkeo::testing {
namespace {

// Fixture that opens the main window on a fake shell and then works the combination window as a
// user would: build charts, open the window from the menu, fill its pictures through the selection
// dialog. Tests that need charts build them first, since those windows are what the dialog offers.
class CombineTest : public MainWindowTest
{
protected:
    CombineTest() : m_main(open(m_shell)) {}

    // The new window is numbered and then handed to the shell as a working window. The selection
    // dialog lists charts in the order of these calls, so the first chart built is row 0.
    TfrmChart* chart(int32_t report, int16_t day)
    {
        TfrmChart* window = buildChart(*m_main, ark1Day(*m_main, report, day));
        m_main->NumberWindow(window);
        m_shell.intf->AddWorkingWindow(window);
        return window;
    }

    // The cast gives null when the menu entry leaves another kind of window active. ASSERT_NE
    // works only in functions returning void, so the failure is merely recorded here and callers
    // must check the result before using it.
    TfrmCombine* combination()
    {
        m_main->Combine1->trigger();
        auto* window = dynamic_cast<TfrmCombine*>(m_shell.intf->ActiveWindow.data());
        EXPECT_NE(window, nullptr);
        return window;
    }

    //! "Select Report ..." on the picture, choosing the entry at `row`.
    void select(TfrmCombine& window, int image, int row, QStringList* entries = nullptr)
    {
        // The handler must be in place before SelectGraph1Click, because the dialog is shown and
        // answered while that call is still running. That is also why the lambda may capture the
        // arguments by reference.
        hgtesting::FormWatch watch;
        watch.whenShown<TfrmComboSelect>([&](TfrmComboSelect& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Combine Graphs"));
            EXPECT_EQ(dialog.lbGraphs->currentRow(), 0);
            if (entries)
                for (int i = 0; i < dialog.lbGraphs->count(); ++i)
                    *entries << dialog.lbGraphs->item(i)->text();
            dialog.lbGraphs->setCurrentRow(row);
            dialog.btnOK->click();
        });
        window.SelectGraph1Click(image);
    }

    // Must stay declared before m_main: members are initialized in declaration order, and the
    // constructor passes m_shell to open().
    FakeShell m_shell;
    TfrmMain* m_main;
};

TEST_F(CombineTest, WithoutChartsThereIsNothingToSelect)
{
    TfrmCombine* window = combination();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Combination"));
    EXPECT_EQ(window->FilledCount, 0);
    // The reply is set up before the click, since the message box appears inside it.
    m_boxes.answer(ui::ModalResult::Ok);
    window->SelectGraph1Click(0);
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("There are no graphs to select.")});
    EXPECT_EQ(window->FilledCount, 0);
    // Clearing an empty picture changes nothing.
    window->Clear1Click(2);
    EXPECT_EQ(window->FilledCount, 0);
    EXPECT_EQ(window->Images[2]->Tag, 0);
}

// FilledCount counts pictures in use, not copies made. Here it goes 1 (picture 1 filled), 1
// (picture 1 replaced), 2 (picture 3 filled), 1 (picture 1 cleared), and a failed copy leaves it
// at 1.
TEST_F(CombineTest, CopiesFillThePicturesAndAReplacedOneKeepsTheCount)
{
    TfrmChart* first = chart(4, 1);
    TfrmChart* second = chart(2, 2);
    TfrmCombine* window = combination();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), m_main->Panel1->size());
    // Picture 3 takes the lower right quarter, 2 pixels short each way: a window of 800 x 600
    // would give x 400, y 300, width 398, height 298.
    EXPECT_EQ(window->Graphs[3]->geometry(),
              QRect(window->width() / 2, window->height() / 2, window->width() / 2 - 2, window->height() / 2 - 2));

    QStringList entries;
    select(*window, 1, 0, &entries);
    EXPECT_EQ(entries, (QStringList{first->windowTitle() + QStringLiteral(" (") + first->GSGraph1->model().graphTitle +
                                        QStringLiteral(")"),
                                    second->windowTitle() + QStringLiteral(" (") +
                                        second->GSGraph1->model().graphTitle + QStringLiteral(")")}));
    EXPECT_EQ(window->FilledCount, 1);
    EXPECT_EQ(window->Images[1]->Tag, 1);
    select(*window, 1, 1); // replaced
    EXPECT_EQ(window->FilledCount, 1);
    select(*window, 3, 0);
    EXPECT_EQ(window->FilledCount, 2);

    // The pictures are copies: closing a chart leaves them.
    first->close();
    // No event loop runs here, so a deletion that close() has only scheduled is carried out by
    // hand. After this line `first` must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->Images[3]->Picture.has_value());
    EXPECT_FALSE(ui::testing::saveScreenshot(*window, QStringLiteral("arkeo-combination")).isEmpty());

    window->Clear1Click(1);
    EXPECT_EQ(window->FilledCount, 1);
    EXPECT_FALSE(window->Images[1]->Picture.has_value());

    // A chart that gives no picture.
    QWidget holder;
    ui::ChartWidget empty(&holder);
    // Qt holds a widget to its minimum size, so that is lowered to zero before the empty geometry
    // is set. `holder` is declared first so that the child is destroyed before its parent; the
    // other order would delete it twice.
    empty.setMinimumSize(0, 0);
    empty.setGeometry(0, 0, 0, 0);
    m_boxes.answer(ui::ModalResult::Ok);
    window->CopyGraph(0, empty);
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("Cannot copy Graph to Combination Window")});
    EXPECT_EQ(window->Images[0]->Tag, 0);
    EXPECT_EQ(window->FilledCount, 1);
}

// Places are indexed by picture, but the position depends on the rank among the filled ones. With
// pictures 0, 2 and 3 filled, picture 3 is third and so goes bottom left, not to its own corner.
TEST_F(CombineTest, PicturesGoOnThePageByHowManyThereAre)
{
    const QSize portrait(1000, 1400);
    const TCombinationPage two = combinationPlaces({false, true, false, true}, portrait);
    EXPECT_FALSE(two.Landscape);
    EXPECT_FALSE(two.Places[0]);
    EXPECT_EQ(two.Places[1], QRect(100, 140, 800, 560)); // the upper half, 0.8 of the page width
    EXPECT_EQ(two.Places[3], QRect(100, 700, 800, 560)); // from half the page height

    const QSize landscape(1400, 1000);
    // The page size is passed already turned. Margins are a tenth of each side and a picture takes
    // 0.4 of it: 1400 x 1000 gives an offset of 140, 100 and a size of 560 x 400, with the second
    // column starting at 700.
    const TCombinationPage three = combinationPlaces({true, false, true, true}, landscape);
    EXPECT_TRUE(three.Landscape);
    EXPECT_EQ(three.Places[0], QRect(140, 100, 560, 400)); // top left
    EXPECT_EQ(three.Places[2], QRect(700, 100, 560, 400)); // top right
    EXPECT_EQ(three.Places[3], QRect(140, 500, 560, 400)); // bottom left
    EXPECT_FALSE(three.Places[1]);

    const TCombinationPage none = combinationPlaces({}, portrait);
    EXPECT_FALSE(none.Landscape);
    for (const auto& place : none.Places)
        EXPECT_FALSE(place);
}

TEST_F(CombineTest, ThePrintIsLandscapeForMoreThanTwoReports)
{
    chart(4, 1);
    chart(2, 2);
    TfrmCombine* window = combination();
    ASSERT_NE(window, nullptr);
    select(*window, 1, 0);
    select(*window, 3, 1);
    const QString folder = ui::testing::outputFolder();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + QStringLiteral("/arkeo-combination-portrait.pdf"));
    window->PrintCombination(printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printer.docName(), QStringLiteral("Arkelon/EO Combined"));
    // The one pixel of slack allows for rounding when the page height is halved.
    EXPECT_GT(window->PrintY, printer.height() / 2 - 1); // the last one in the lower half
    QImage page(850, 1100, QImage::Format_RGB32);        // the page as a person looks at it
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&page);
        window->DrawCombination(painter, page.size());
    }
    EXPECT_TRUE(page.save(folder + QStringLiteral("/arkeo-combination-portrait.png")));

    select(*window, 0, 0);
    // A new QPrinter starts in portrait, so the landscape found below was set by PrintCombination,
    // which now has three filled pictures to place.
    QPrinter wide(QPrinter::HighResolution);
    wide.setOutputFormat(QPrinter::PdfFormat);
    wide.setOutputFileName(folder + QStringLiteral("/arkeo-combination-landscape.pdf"));
    m_main->btnPrintClick(); // the main window's Print reaches the combination
    window->PrintCombination(wide);
    QImage landscapePage(1100, 850, QImage::Format_RGB32);
    landscapePage.fill(Qt::white);
    {
        QPainter painter(&landscapePage);
        window->DrawCombination(painter, landscapePage.size());
    }
    EXPECT_TRUE(landscapePage.save(folder + QStringLiteral("/arkeo-combination-landscape.png")));
    EXPECT_EQ(wide.pageLayout().orientation(), QPageLayout::Landscape);
    // file_size throws if the file does not exist, so this also requires the PDF to be on disk
    // once PrintCombination has returned, while the printer object is still alive.
    EXPECT_GT(std::filesystem::file_size((folder + QStringLiteral("/arkeo-combination-landscape.pdf")).toStdString()),
              1000u);
}

} // namespace
} // namespace arkeo::testing
