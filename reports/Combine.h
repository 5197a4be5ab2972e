// TfrmCombine: the combination window, which shows up to four charts in a two-by-two grid so that they can be
// compared and printed on one page. Each quarter is a picture frame whose pop-up menu copies the picture of an
// open chart window into it or clears it; TfrmComboSelect chooses the chart.
//
// Threading: GUI thread only.
#pragma once

#include "reports/WorkingWindow.h"

#include "ui/Form.h"

#include <QPicture>
#include <QRect>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QListWidget;
class QPainter;
class QMenu;
class QPushButton;

namespace ui {
class ChartWidget;
}

namespace arkeo {

class TfrmChart;

//! A picture frame of the combination: a chart's recorded picture, stretched to the frame.
class TCombinePicture : public QWidget
{
public:
    explicit TCombinePicture(QWidget* parent);

    int Tag = 0; //!< 1 while it holds a report
    std::optional<QPicture> Picture;
    QRect Source; //!< the chart's area the picture was recorded over

protected:
    void paintEvent(QPaintEvent* event) override;
};

//! Where the pictures of the combination go on a page of that size: the printed pictures' rectangles in the
//! order Image1 to Image4 (none for an empty one), and whether the page is landscape.
struct TCombinationPage
{
    bool Landscape = false;
    std::array<std::optional<QRect>, 4> Places;
};
//! `filled` tells which pictures hold a report; `page` is the page size in device units for the orientation.
TCombinationPage combinationPlaces(const std::array<bool, 4>& filled, QSize page);

class TfrmCombine : public TWorkingWindow
{
public:
    explicit TfrmCombine(QWidget* workArea);

    std::array<QWidget*, 4> Graphs{};         //!< Graph1 to Graph4
    std::array<TCombinePicture*, 4> Images{}; //!< Image1 to Image4
    QMenu* ComboMenu;
    QAction* SelectGraph1;
    QAction* Clear1;
    int32_t FilledCount = 0;
    int32_t PrintX = 0;
    int32_t PrintY = 0;

    bool Setup(TfrmMain& main) override;
    void PlacePanel(QWidget* panel, int column, int row);
    //! "Select Report ..." on picture `image` (0 to 3).
    void SelectGraph1Click(int image);
    //! "Clear" on picture `image`.
    void Clear1Click(int image);
    //! Copies the chart's picture into picture `image`; "Cannot copy Graph to Combination Window" when it gives none.
    void CopyGraph(int image, ui::ChartWidget& chart);
    void PrintCombination(QPrinter& printer);
    //! Draws the filled pictures where the print puts them on a page of that size.
    void DrawCombination(QPainter& painter, QSize page);
    void PrintWindow(QPrinter& printer) override;

    void FormResize() override;
    void FormActivate() override;

private:
    int m_menuImage = 0; // the picture whose pop-up menu is open
};

class TfrmComboSelect : public ui::TForm
{
public:
    explicit TfrmComboSelect(QWidget* owner);

    QListWidget* lbGraphs;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    std::vector<QPointer<TfrmChart>> Charts; //!< the chart of each entry

    void addChart(TfrmChart* chart);
    //! The chart of the selected entry; none when it has gone or none is selected.
    TfrmChart* chosenChart() const;
};

} // namespace arkeo
