/*
 * Records a chart once as a QPicture and replays that recording, both for the frame on screen and
 * for the printed page, so a filled frame stays as it was copied even if the chart later changes
 * or closes. A right click stores the frame's index and opens one shared menu; its select action
 * runs the chooser dialog and hands the chosen chart to CopyGraph, while its clear action empties
 * the frame. CopyGraph and Clear1Click change Picture, Tag and FilledCount together, and printing
 * relies on their agreement: FilledCount sets the page orientation, Tag and Picture decide what is
 * drawn.
 */
#include "reports/Combine.h"

#include "reports/Chart.h"
#include "reports/HelpContexts.h"
#include "reports/Main.h"

#include "shell/shared/THGInterface.h"
#include "ui/ChartWidget.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace arkeo {

namespace {

// Rounds to the nearest integer instead of truncating, so that a product such as 0.8 * 500 landing
// just below 400 does not lose a unit.
int whole(double value)
{
    return int(std::lround(value));
}

} // namespace

TCombinePicture::TCombinePicture(QWidget* parent) : QWidget(parent)
{
    // With this policy a right click emits customContextMenuRequested, which the TfrmCombine
    // constructor connects to the shared menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TCombinePicture::paintEvent(QPaintEvent*)
{
    // An empty Source would make the scale below divide by zero.
    if (!Picture || Source.isEmpty())
        return;
    QPainter painter(this);
    const QRect source = Source;
    // Painter transforms act on a point in reverse order of the calls: the source's corner is
    // moved to the origin first, then stretched to the widget. An 800 x 600 recording in a 400 x
    // 300 frame is drawn at factor 0.5 both ways.
    painter.scale(double(width()) / source.width(), double(height()) / source.height());
    painter.translate(-source.topLeft());
    painter.drawPicture(0, 0, *Picture);
}

// Packs the filled pictures without gaps in index order, so with only the first and fourth filled
// they print one above the other. One or two pictures are stacked at 80% of the page width; three
// or four go row by row into two columns. On a 1000 x 800 page with three filled, each is 400 x
// 320 and they land at (100, 80), (500, 80) and (100, 400), which leaves a margin of a tenth at
// the outer edges.
TCombinationPage combinationPlaces(const std::array<bool, 4>& filled, QSize page)
{
    TCombinationPage result;
    const auto count = int(std::count(filled.begin(), filled.end(), true));
    result.Landscape = count > 2;
    const int w = page.width() / 2;
    const int h = page.height() / 2;
    const double mx = 0.1 * page.width();
    const double my = 0.1 * page.height();
    const QSize size = count > 2 ? QSize(whole(0.8 * w), whole(0.8 * h)) : QSize(whole(2 * 0.8 * w), whole(0.8 * h));
    double x = 0;
    double y = 0;
    for (size_t i = 0; i < filled.size(); ++i) {
        if (!filled[i])
            continue;
        result.Places[i] = QRect(QPoint(whole(x + mx), whole(y + my)), size);
        if (count <= 2) {
            y = h - my; // the next one starts at half the page height
        } else if (x == 0) {
            x = w - mx;
        } else {
            x = 0;
            y = y + h - my;
        }
    }
    return result;
}

TfrmCombine::TfrmCombine(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmCombine"));
    setWindowTitle(QStringLiteral("Combination"));
    ComboMenu = new QMenu(this);
    ComboMenu->setObjectName(QStringLiteral("ComboMenu"));
    SelectGraph1 = ComboMenu->addAction(QStringLiteral("Select Report ..."));
    SelectGraph1->setObjectName(QStringLiteral("SelectGraph1"));
    Clear1 = ComboMenu->addAction(QStringLiteral("Clear"));
    Clear1->setObjectName(QStringLiteral("Clear1"));
    ui::connect(SelectGraph1, &QAction::triggered, this, [this] { SelectGraph1Click(m_menuImage); });
    ui::connect(Clear1, &QAction::triggered, this, [this] { Clear1Click(m_menuImage); });
    for (size_t i = 0; i < Graphs.size(); ++i) {
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Graph%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        // QLabel derives from QFrame, so the rule names the panel's object to keep it off the
        // caption inside.
        panel->setStyleSheet(QStringLiteral("QFrame#Graph%1 { background: white }").arg(i + 1));
        auto* caption = new QLabel(QStringLiteral("Report %1").arg(i + 1), panel);
        caption->setAlignment(Qt::AlignCenter);
        auto* picture = new TCombinePicture(panel);
        picture->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        auto* stack = new QGridLayout(panel);
        stack->setContentsMargins(2, 2, 2, 2);
        stack->addWidget(caption, 0, 0);
        stack->addWidget(picture, 0, 0); // over the caption, which shows while the picture is empty
        Graphs[i] = panel;
        Images[i] = picture;
        ui::connect(picture, &QWidget::customContextMenuRequested, this, [this, i, picture](const QPoint& at) {
            // popup() returns at once, so the index must be stored for the action that is
            // triggered later.
            m_menuImage = int(i);
            ComboMenu->popup(picture->mapToGlobal(at));
        });
    }
}

bool TfrmCombine::Setup(TfrmMain& main)
{
    TWorkingWindow::Setup(main);
    FilledCount = 0;
    main.UpdateActions();
    return true;
}

void TfrmCombine::PlacePanel(QWidget* panel, int column, int row)
{
    const int w = width() / 2;
    const int h = height() / 2;
    // The 2 pixels taken off each side leave a gap between neighbouring panels.
    panel->setGeometry(column * w, row * h, w - 2, h - 2);
}

void TfrmCombine::FormResize()
{
    // The nested call finds the sizes equal and goes on to place the panels, which ends the
    // recursion.
    if (TfrmMain* frame = main(); frame && size() != frame->Panel1->size()) {
        resize(frame->Panel1->size()); // runs this again
        return;
    }
    PlacePanel(Graphs[0], 0, 0);
    PlacePanel(Graphs[1], 1, 0);
    PlacePanel(Graphs[2], 0, 1);
    PlacePanel(Graphs[3], 1, 1);
}

void TfrmCombine::FormActivate()
{
    if (TfrmMain* frame = main())
        frame->UpdateActions();
}

void TfrmCombine::SelectGraph1Click(int image)
{
    // ShowModal processes events, so this window, and the dialog it owns, may be destroyed before
    // it returns; both are checked through QPointer afterwards.
    const QPointer<TfrmCombine> self(this);
    const QPointer<TfrmComboSelect> dialog = new TfrmComboSelect(this);
    TfrmMain* frame = main();
    if (hgshared::THGInterface* intf = frame ? frame->Intf() : nullptr)
        for (const QPointer<QWidget>& window : intf->WindowList)
            if (auto* chart = dynamic_cast<TfrmChart*>(window.data()))
                dialog->addChart(chart);
    if (dialog->Charts.empty()) {
        delete dialog.data();
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("There are no graphs to select."));
        return;
    }
    // Preselects an entry, so that OK without a click still yields a chart; the list is not empty
    // here.
    dialog->lbGraphs->setCurrentRow(0);
    const ui::ModalResult result = dialog->ShowModal();
    if (!self || !dialog)
        return;
    // Must be read before the dialog is deleted, as the dialog holds the Charts list.
    TfrmChart* chosen = result == ui::ModalResult::Ok ? dialog->chosenChart() : nullptr;
    delete dialog.data();
    if (chosen && chosen->GSGraph1)
        CopyGraph(image, *chosen->GSGraph1);
}

void TfrmCombine::CopyGraph(int image, ui::ChartWidget& chart)
{
    // The picture is recorded in memory: no file is shared with other windows or programs.
    QPicture picture;
    // A chart without area is not recorded; the picture stays null and takes the error path, which
    // leaves the frame's former content in place. This also keeps an empty Source away from the
    // divisions when drawing.
    if (!chart.rect().isEmpty())
        chart.recordTo(picture);
    TCombinePicture* frame = Images[size_t(image)];
    if (picture.isNull()) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Cannot copy Graph to Combination Window"));
        return;
    }
    frame->Picture = std::move(picture);
    frame->Source = chart.rect();
    // Counts the frame only on its change from empty to filled; replacing a picture leaves
    // FilledCount alone.
    if (frame->Tag == 0) {
        ++FilledCount;
        frame->Tag = 1;
    }
    frame->update();
}

void TfrmCombine::Clear1Click(int image)
{
    TCombinePicture* frame = Images[size_t(image)];
    frame->Picture.reset();
    frame->update();
    // Clearing a frame that is already empty must not lower the count.
    if (frame->Tag == 1) {
        --FilledCount;
        frame->Tag = 0;
    }
}

void TfrmCombine::PrintCombination(QPrinter& printer)
{
    printer.setDocName(QStringLiteral("Arkelon/EO Combined"));
    // Set before the page size is read, since width and height swap with the orientation. The
    // limit of two must match the one in combinationPlaces.
    printer.setPageOrientation(FilledCount > 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A recorded picture replays its fonts at the resolution of the device it is played on, while its lines follow
    // the painter's scale: on a printer of finer resolution than the pictures' the texts would come out that many
    // times too large. The page is drawn at the pictures' resolution, and the printer keeps its own afterwards, as
    // does the print position.
    const int printerResolution = printer.resolution();
    const int pictureResolution = QPicture().logicalDpiX();
    printer.setResolution(pictureResolution);
    QPainter painter;
    if (painter.begin(&printer)) {
        DrawCombination(painter, QSize(printer.width(), printer.height()));
        painter.end();
        // Converts the position back to the printer's own units: 100 at 96 dpi becomes 1250 at
        // 1200 dpi.
        PrintX = whole(double(PrintX) * printerResolution / pictureResolution);
        PrintY = whole(double(PrintY) * printerResolution / pictureResolution);
    }
    // The resolution can't be changed while the printer is active.
    if (printer.printerState() != QPrinter::Active)
        printer.setResolution(printerResolution);
}

// Leaves PrintX and PrintY at the top left corner of the last picture drawn, in the painter's
// units, or at 0 when none is filled.
void TfrmCombine::DrawCombination(QPainter& painter, QSize page)
{
    std::array<bool, 4> filled{};
    for (size_t i = 0; i < Images.size(); ++i)
        filled[i] = Images[i]->Tag != 0 && Images[i]->Picture;
    const TCombinationPage places = combinationPlaces(filled, page);
    PrintX = 0;
    PrintY = 0;
    for (size_t i = 0; i < Images.size(); ++i) {
        if (!places.Places[i])
            continue;
        const QRect place = *places.Places[i];
        PrintX = place.x();
        PrintY = place.y();
        const QRect source = Images[i]->Source;
        // Each picture's transform starts from the caller's; without save and restore the scales
        // would pile up.
        painter.save();
        painter.translate(place.topLeft());
        painter.scale(double(place.width()) / source.width(), double(place.height()) / source.height());
        painter.translate(-source.topLeft());
        painter.drawPicture(0, 0, *Images[i]->Picture);
        painter.restore();
    }
}

void TfrmCombine::PrintWindow(QPrinter& printer)
{
    PrintCombination(printer);
}

TfrmComboSelect::TfrmComboSelect(QWidget* owner) : ui::TForm(owner)
{
    setObjectName(QStringLiteral("frmComboSelect"));
    setWindowTitle(QStringLiteral("Combine Graphs"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Select a report from the following list.  It will be copied to the window "
                                           "from which this menu item was initiated on the combination graph screen."),
                            this);
    text->setWordWrap(true);
    lbGraphs = new QListWidget(this);
    lbGraphs->setObjectName(QStringLiteral("lbGraphs"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setHelpContexts({{lbGraphs, 616}});
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lbGraphs, 1);
    layout->addLayout(buttons);
    resize(380, 300);
}

// Adds to the list and to Charts in step, because chosenChart uses the row as the index into
// Charts. A chart window without a graph gets empty parentheses after its title.
void TfrmComboSelect::addChart(TfrmChart* chart)
{
    const QString title = chart->GSGraph1 ? chart->GSGraph1->model().graphTitle : QString();
    lbGraphs->addItem(chart->windowTitle() + QStringLiteral(" (") + title + QStringLiteral(")"));
    Charts.emplace_back(chart);
}

TfrmChart* TfrmComboSelect::chosenChart() const
{
    const int row = lbGraphs->currentRow();
    // currentRow is -1 when nothing is selected, so the sign is tested before the cast to size_t.
    // The QPointer gives null if the chart was closed while the dialog was open.
    return row >= 0 && size_t(row) < Charts.size() ? Charts[size_t(row)].data() : nullptr;
}

} // namespace arkeo
