/*
 * Asks for the partitions of one FSET when shown and fills the list from the answer. FormShow
 * sends SHOW PARTITION; Reply gathers the pieces and, when they are complete, turns them into
 * rows, from plain text on the older build and from XML otherwise. Both ways give the same kind of
 * rows, so the list is filled in one place. An answer without partitions closes the dialog after a
 * message.
 */
#include "admin/storage/FSETPart.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FileDialogReaders.h"

#include "ui/Screen.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr const char* s_tooMuch =
    "There is too much XML data to be processed correctly. Please use a filter or supply other criteria if "
    "appropriate to limit the amount of data retrieved.";

} // namespace

TfrmFSPart::TfrmFSPart(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFSPart"));
    setWindowTitle(QStringLiteral("Partitions"));
    lvParts = new ui::TListView(this);
    lvParts->setObjectName(QStringLiteral("lvParts"));
    lvParts->setViewStyle(ui::ViewStyle::Report);
    lvParts->setGridLines(true);
    lvParts->addColumn(QStringLiteral("Volume"), 90);
    lvParts->addColumn(QStringLiteral("Directory"), 80);
    lvParts->addColumn(QStringLiteral("Size KB"), 90, Qt::AlignRight);
    lvParts->addColumn(QStringLiteral("Free KB"), 90, Qt::AlignRight);
    lvParts->addColumn(QStringLiteral("Update KB"), 90, Qt::AlignRight);
    lvParts->OnColumnClick = [this](int column) { lvPartsColumnClick(column); };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvParts);
    resize(480, 240);
}

void TfrmFSPart::FormShow()
{
    TStorageDialog::FormShow();
    // Key presses go to the focused control first, so the filter is put on the child controls,
    // nested ones included. Children that are windows of their own keep their Escape.
    for (QWidget* control : findChildren<QWidget*>())
        if (!control->isWindow())
            control->installEventFilter(this);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW PARTITION");
    line.operand("FSET", FSET, storage::KeyFilter::ObjectNamesWithDot)
        .value("VSET", "VSET", VSET, storage::KeyFilter::ObjectNamesWithDot, true);
    // Reply makes the same test to choose its reader, so the form asked for and the form read must
    // stay in step.
    if (!olderBuild())
        line.xml();
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kPartitions, *text);
    else
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

bool TfrmFSPart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        setModalResult(ui::ModalResult::Cancel);
        return true;
    }
    return TStorageDialog::eventFilter(watched, event);
}

void TfrmFSPart::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kPartitions)
        return;
    const QPointer<TfrmFSPart> self(this);
    const Pieces pieces = collect(message, s_tooMuch);
    if (!self)
        return;
    // Old rows go at the first piece, not at each one. The two failures clear the list as well, so
    // nothing stale shows behind the message.
    if (ReplyBuffer.firstPiece() || pieces == Pieces::NotFound || pieces == Pieces::Advisory)
        lvParts->clear();
    switch (pieces) {
    case Pieces::Wait:
    case Pieces::TooMuch:
        return;
    case Pieces::NotFound:
    case Pieces::Advisory:
        GenFuncs::ShowErrorBox("No partitions were found for this FSET.");
        // The dialog can go while the message box is open, so it is tested again before it is
        // closed.
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    case Pieces::Parse:
        break;
    }
    ListRows rows;
    if (olderBuild()) {
        // The older build's plain listing: one record per partition.
        rows = plainPartitionRows(ReplyBuffer.text());
        ReplyBuffer.clear();
        requestEnded();
    } else {
        const std::unique_ptr<TXMLData> xml = readDocument("X235");
        if (!self || !xml)
            return;
        rows = partitionRows(*xml);
    }
    // The first cell becomes the item and the others its sub-items, in column order. Each row
    // therefore needs at least one cell.
    for (const std::vector<std::string>& cells : rows) {
        ui::TListItem* row = lvParts->add(QString::fromStdString(cells[0]));
        for (size_t cell = 1; cell < cells.size(); ++cell)
            row->addSubItem(QString::fromStdString(cells[cell]));
    }
}

void TfrmFSPart::lvPartsColumnClick(int column)
{
    // Volume and Directory sort as text, the three size columns as numbers: as text, "1000" would
    // come before "200".
    Sort.click(*lvParts, column, column <= 1 ? CellOrder::Text : CellOrder::Integer);
}

} // namespace arkadmin
