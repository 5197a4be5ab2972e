/*
 * Builds the grid, its menu and the Escape handling once for the dialogs derived from it. The
 * constructor makes an empty value cell for each title, and value, setValue and clearValues then
 * work on those cells by row number. FormShow installs the dialog as event filter on its controls,
 * and from then on Escape reaches eventFilter before the focused control.
 */
#include "admin/storage/PropertiesDialog.h"

#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arkadmin {

TPropertiesDialog::TPropertiesDialog(QWidget* owner, const std::vector<const char*>& titles, int valueWidth,
                                     int titleWidth)
    : TStorageDialog(owner)
{
    grdProps = new QTableWidget(int(titles.size()), 2, this);
    grdProps->setObjectName(QStringLiteral("grdProps"));
    grdProps->horizontalHeader()->hide();
    grdProps->verticalHeader()->hide();
    grdProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdProps->setSelectionMode(QAbstractItemView::SingleSelection);
    grdProps->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A given title width lets the value column take up the remaining room; with 0 the title
    // column is fitted to its texts and the value column keeps its set width.
    grdProps->horizontalHeader()->setStretchLastSection(titleWidth != 0);
    for (int row = 0; row < int(titles.size()); ++row) {
        grdProps->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(titles[size_t(row)])));
        // setValue writes only into cells that exist, so each row gets its empty one here.
        grdProps->setItem(row, 1, new QTableWidgetItem);
    }
    if (titleWidth)
        grdProps->setColumnWidth(0, scaled(titleWidth));
    else
        grdProps->resizeColumnToContents(0);
    grdProps->setColumnWidth(1, scaled(valueWidth));
    grdProps->setWordWrap(false);
    grdProps->verticalHeader()->setDefaultSectionSize(grdProps->fontMetrics().height() + 6);
    // The smallest size shows both columns and all rows, with room left for a vertical scroll bar.
    const int frame = 2 * grdProps->frameWidth();
    grdProps->setMinimumWidth(grdProps->columnWidth(0) + grdProps->columnWidth(1) + frame +
                              grdProps->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    grdProps->setMinimumHeight(grdProps->verticalHeader()->defaultSectionSize() * int(titles.size()) + frame);

    pmProps = new QMenu(this);
    miCopyProp = pmProps->addAction(QStringLiteral("Copy Property"));
    miCopyProp->setObjectName(QStringLiteral("miCopyProp"));
    ui::connect(miCopyProp, &QAction::triggered, this, [this] { miCopyPropClick(); });
    grdProps->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdProps, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmProps->popup(grdProps->viewport()->mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdProps);
    grdProps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The filter is installed at the showing, not in the constructor, so controls that a derived class
// adds in its own constructor are covered too.
void TPropertiesDialog::FormShow()
{
    TStorageDialog::FormShow();
    // The dialog sees the keys before its controls (installing twice keeps one filter); the grid's pop-up menu,
    // a window of its own, keeps its Escape.
    for (QWidget* control : findChildren<QWidget*>())
        if (!control->isWindow())
            control->installEventFilter(this);
}

bool TPropertiesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        setModalResult(ui::ModalResult::Cancel);
        return true;
    }
    return TStorageDialog::eventFilter(watched, event);
}

// Adding 0.5 before the cut rounds to the nearest pixel: 75 at 120 pixels per inch is 93.75 and
// gives 94. Without a screen the width stays as it is.
int TPropertiesDialog::scaled(int width) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double pixelsPerInch = screen ? screen->logicalDotsPerInch() : 96.0;
    return int(width * pixelsPerInch / 96.0 + 0.5);
}

QString TPropertiesDialog::value(int row) const
{
    const QTableWidgetItem* cell = grdProps->item(row, 1);
    return cell ? cell->text() : QString();
}

void TPropertiesDialog::setValue(int row, const std::string& text)
{
    if (QTableWidgetItem* cell = grdProps->item(row, 1))
        cell->setText(QString::fromStdString(text));
}

void TPropertiesDialog::clearValues()
{
    for (int row = 0; row < grdProps->rowCount(); ++row)
        setValue(row, {});
}

// No current row leaves the clipboard alone, while an empty value replaces its content with empty
// text and is still reported as copied.
void TPropertiesDialog::miCopyPropClick()
{
    const int row = grdProps->currentRow();
    if (row < 0)
        return;
    QGuiApplication::clipboard()->setText(value(row).trimmed());
    GenFuncs::ShowInfoBox("Selected property was copied to the clipboard");
}

} // namespace arkadmin
