/*
 * Requests the extents of one file and shows them as rows that sort by a clicked column. FormShow
 * builds the SHOW FILE line and sends it; Reply gathers the answer until collect reports that it
 * can be parsed, then turns it into rows for fillRows. Both methods test for the older build in
 * the same way, because the request decides whether a document or a plain listing comes back. The
 * opener must set FileName and the other public strings before the form is shown.
 */
#include "admin/storage/FileExtent.h"

#include "admin/browser/FileRows.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FileProp.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr const char* s_tooMuch =
    "There is too much XML data to be processed correctly. Please use a filter or supply other criteria if "
    "appropriate to limit the amount of data retrieved.";
constexpr int kStatusColumn = 5;

// The case numbers follow the order of the addColumn calls in the constructor, so a column moved
// there must move here and in kStatusColumn too. As integers 9 sorts before 10; as text 10 would
// come first.
CellOrder orderOf(int column)
{
    switch (column) {
    case 0: // Number
    case 2: // Rev.
    case 3: // Size KB
        return CellOrder::Integer;
    case 1: // Created
        return CellOrder::DateTime;
    default:
        return CellOrder::Text;
    }
}

QString qtext(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TfrmExtent::TfrmExtent(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmExtent"));
    setWindowTitle(QStringLiteral("Extents"));
    lvExtents = new ui::TListView(this);
    lvExtents->setObjectName(QStringLiteral("lvExtents"));
    lvExtents->setViewStyle(ui::ViewStyle::Report);
    lvExtents->setGridLines(true);
    lvExtents->addColumn(QStringLiteral("Number"), 60, Qt::AlignRight);
    lvExtents->addColumn(QStringLiteral("Created"), 150);
    lvExtents->addColumn(QStringLiteral("Rev."), 40, Qt::AlignRight);
    lvExtents->addColumn(QStringLiteral("Size KB"), 80, Qt::AlignRight);
    lvExtents->addColumn(QStringLiteral("Location"), 80);
    lvExtents->addColumn(QStringLiteral("Status"), 60);
    lvExtents->OnColumnClick = [this](int column) { lvExtentsColumnClick(column); };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvExtents);
    resize(520, 260);
}

void TfrmExtent::FormShow()
{
    TStorageDialog::FormShow();
    // m_moved limits the shift to the first show: a form at x 200 goes to 230, and a second show
    // adds no further 30.
    if (!m_moved) {
        m_moved = true;
        move(pos() + QPoint(30, 0));
    }
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW FILE");
    line.quoted("File name", FileName).flag("BRIEF").flag("EXTENT");
    if (!frmMain || !frmMain->OlderBuild())
        line.xml();
    line.value("VERSION", "Version", Version, storage::KeyFilter::DigitsAndWildcards, true)
        .value("VSET", "VSET", VSET.empty() ? "*" : VSET, storage::KeyFilter::None, true)
        .value("GROUP", "Group", Group, storage::KeyFilter::None, true);
    // Without a line nothing is sent and no reply will come, so the cursor is put back here.
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kExtents, *text);
    else
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmExtent::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kExtents)
        return;
    // Becomes null if the dialog is destroyed while collect or a message box runs; no member may
    // be touched after that.
    const QPointer<TfrmExtent> self(this);
    const Pieces pieces = collect(message, s_tooMuch);
    if (!self)
        return;
    switch (pieces) {
    case Pieces::Wait:
        return;
    case Pieces::NotFound:
    case Pieces::Advisory:
        GenFuncs::ShowWarningBox("This file has no extents.");
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    case Pieces::TooMuch:
        setModalResult(ui::ModalResult::Cancel);
        return;
    case Pieces::Parse:
        break;
    }
    if (frmMain && frmMain->OlderBuild()) {
        // The older build's plain listing.
        const std::string listing = ReplyBuffer.text();
        // The listing already holds its own copy of the text, so clearing the buffer loses
        // nothing.
        ReplyBuffer.clear();
        requestEnded();
        fillRows(plainExtentRows(listing, FileName, BrowserStatus));
        return;
    }
    const std::unique_ptr<TXMLData> xml = readDocument("X223");
    if (!self)
        return;
    if (!xml) {
        setModalResult(ui::ModalResult::Cancel);
        return;
    }
    fillRows(extentRows(*xml, FileName, BrowserStatus));
}

// Each row needs at least six cells, since the first and the Status cell are read by index without
// a check. An empty set of rows leaves the list cleared.
void TfrmExtent::fillRows(const ListRows& rows)
{
    lvExtents->clear();
    const QFontMetrics metrics(lvExtents->font());
    for (const std::vector<std::string>& cells : rows) {
        ui::TListItem* row = lvExtents->add(qtext(cells[0]));
        for (size_t cell = 1; cell < cells.size(); ++cell)
            row->addSubItem(qtext(cells[cell]));
        const int width =
            std::max(lvExtents->column(kStatusColumn).width, metrics.horizontalAdvance(qtext(cells[kStatusColumn]))) +
            20;
        lvExtents->setColumnWidth(kStatusColumn, width);
    }
}

void TfrmExtent::lvExtentsColumnClick(int column)
{
    Sort.click(*lvExtents, column, orderOf(column));
}

} // namespace arkadmin
