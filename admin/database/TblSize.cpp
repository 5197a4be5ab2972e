#include "admin/database/TblSize.h"

#include "admin/browser/Base.h"
#include "admin/database/TableSizeTexts.h"
#include "admin/database/TblChart.h"
#include "admin/frame/DatabaseRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/XMLData.h"

#include "ui/ChartWidget.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

using database::SQLPiece;
namespace tablesize = database::tablesize;

} // namespace

TfrmTblSize::TfrmTblSize(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTblSize"));
    setWindowTitle(QStringLiteral("In Progress"));
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(QStringLiteral("Getting storage information..."));
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblText);
    btnCancel = namedButton("btnCancel", "Cancel");
    setCancelButton(btnCancel);
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(260, 90);
}

void TfrmTblSize::FormShow()
{
    TDatabaseDialog::FormShow();
    TableCount = 0;
    TableBytes = 0;
    TotalBytes = 0;
    IndexIds.clear();
    Cancelled = false;
    RunTag = frmMain ? frmMain->NextTag() : 0;
    if (Chart) {
        Chart->chtSize->settings().fontSize[2] = 70; // the bottom labels at 7 points
        Chart->setTitle({QStringLiteral("Database: ") + QString::fromStdString(currentDatabase()), QString()});
        Chart->BarSeries1.Clear();
    }
    screenCursor(ui::Cursor::HourGlass);
    // The run starts in the dialog's modal loop, so that a run that ends at once still closes the dialog.
    QTimer::singleShot(0, this, [self = QPointer<TfrmTblSize>(this)] {
        if (self && !self->Cancelled)
            self->olderBuild() ? self->olderStart() : self->nextTable();
    });
}

void TfrmTblSize::btnCancelClick()
{
    btnCancel->setVisible(false);
    Cancelled = true;
    Tag = 0;
    if (frmMain) {
        // As a cancelled list: no reply timer, and the abort that answers the cancel shows no box.
        frmMain->stopReplyTimer();
        if (TfrmBase* base = browser())
            base->CancelledTag = uint16_t(RunTag & 0xFFFF);
        const Bytes record = buildCancelRecord(uint16_t(RunTag & 0xFFFF));
        if (hgshared::THGInterface* intf = frmMain->Intf(); intf && intf->NetSend)
            intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size()));
        log("\r\n>> User cancelled storage info request");
    }
    screenCursor(ui::Cursor::Default);
    if (TfrmBase* base = browser())
        base->setStatusText(base->statusText() + QStringLiteral(" (operation cancelled)"));
    setModalResult(ui::ModalResult::Cancel);
}

// --- requests and replies ---------------------------------------------------------------------------------------

bool TfrmTblSize::ask(Step step, const std::string& sql)
{
    if (Cancelled || !frmMain)
        return false;
    if (ConnId == 0) {
        log("\r\n>> " + sql + ": no database connection");
        finish();
        return false;
    }
    ReqKind = step;
    Tag = RunTag;
    frmMain->SendSQLRequest(SQL_QUERY, ConnId, RunTag, sql);
    return true;
}

bool TfrmTblSize::takeRecord(std::span<const uint8_t> message)
{
    // A file's size comes as a command reply.
    if (message[0] != MT_COMMAND)
        return false;
    if (Cancelled)
        return true;
    if (ReqKind == kFileSize)
        fileSize(message);
    else if (ReqKind == kSiteId)
        olderSite(message);
    else if (ReqKind == kOlderFiles)
        olderFiles(message);
    return true;
}

void TfrmTblSize::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (Cancelled)
        return;
    const SQLPiece piece = readPiece(message);
    switch (kind) {
    case kTableFiles:
        tableFiles(piece);
        break;
    case kIndexIds:
        indexIds(piece);
        break;
    case kIndexFiles:
        indexFiles(piece);
        break;
    case kGroup:
        olderGroup(piece);
        break;
    case kOlderIndexIds:
        olderIndexIds(piece);
        break;
    default:
        break;
    }
}

// --- the run ----------------------------------------------------------------------------------------------------

void TfrmTblSize::nextTable()
{
    TfrmBase* base = browser();
    while (!Cancelled && base) {
        ui::TListItem* row = base->lvGeneral->selected();
        if (!row)
            break;
        TableName = row->Caption().toStdString();
        TableOwner = row->SubItem(1).toStdString();
        TableId = row->SubItem(3).toStdString();
        TableBytes = 0;
        ++TableCount;
        row->setSelected(false);
        base->setStatusText(QString::fromStdString(" Processing table " + TableName + "."));
        if (olderBuild()) {
            TableSpace = row->SubItem(2).toStdString();
            TableGroup.clear();
            ask(kGroup, tablesize::olderGroupQuery(TableSpace));
            return;
        }
        const std::optional<std::string> sql = tablesize::tableFilesQuery(TableId);
        if (sql) {
            ask(kTableFiles, *sql);
            return;
        }
        // An id that is no whole number ends the table as a database error does.
        log("\r\n>> Table " + TableName + ": its id " + TableId + " is no number");
    }
    finish();
}

void TfrmTblSize::queueFiles(const SQLPiece& piece)
{
    TfrmBase* base = browser();
    if (!base)
        return;
    for (const database::Row& row : piece.rows) {
        ui::TListItem* item = base->lvWork->add(QString::fromStdString(row[0]));
        item->addSubItem(QString::fromStdString(row.size() > 1 ? row[1] : std::string()));
    }
}

void TfrmTblSize::tableFiles(const SQLPiece& piece)
{
    TfrmBase* base = browser();
    if (!base)
        return;
    if (piece.outcome == SQLPiece::Outcome::Error) {
        nextTable();
        return;
    }
    if (piece.outcome == SQLPiece::Outcome::NoRows) {
        // A table without files: its bar of 0 on an axis that no longer scales.
        if (Chart) {
            Chart->LeftAxisAutomatic = false;
            Chart->setLeftAxisMaximum(500);
        }
        addBar();
        nextTable();
        return;
    }
    if (piece.first) {
        base->lvWork->clear();
        base->lvWork->clearColumns();
        base->lvWork->addColumn(QString(), 100);
        base->lvWork->addColumn(QString(), 50);
    }
    queueFiles(piece);
    if (!piece.last)
        return;
    if (base->lvWork->count() > 0)
        ask(kIndexIds, tablesize::indexIdsQuery(TableOwner, TableName));
    else
        nextFile();
}

void TfrmTblSize::indexIds(const SQLPiece& piece)
{
    if (piece.outcome != SQLPiece::Outcome::Rows) {
        nextFile();
        return;
    }
    if (piece.first)
        IndexIds.clear();
    for (const database::Row& row : piece.rows)
        IndexIds.insert(IndexIds.end(), row.begin(), row.end());
    if (piece.last)
        nextIndex();
}

void TfrmTblSize::nextIndex()
{
    while (!IndexIds.empty()) {
        const std::string id = IndexIds.front();
        IndexIds.pop_front();
        if (const std::optional<std::string> sql = tablesize::indexFilesQuery(id)) {
            ask(kIndexFiles, *sql);
            return;
        }
        log("\r\n>> Table " + TableName + ": the index id " + id + " is no number");
    }
    nextFile();
}

void TfrmTblSize::indexFiles(const SQLPiece& piece)
{
    queueFiles(piece);
    if (piece.last)
        nextIndex();
}

void TfrmTblSize::nextFile()
{
    TfrmBase* base = browser();
    while (!Cancelled && base && base->lvWork->count() > 0) {
        ui::TListItem* row = base->lvWork->item(0);
        const std::string file = row->Caption().toStdString();
        const std::string group = row->SubItem(0).toStdString();
        base->lvWork->deleteItem(row);
        const std::optional<std::string> line = tablesize::fileSizeLine(file, group);
        if (!line) {
            log("\r\n>> Size of file " + file + " not asked: its name or group cannot be used in a command");
            continue;
        }
        ReplyBuffer.clear();
        ReqKind = kFileSize;
        Tag = RunTag;
        if (!frmMain->SendCLRequest(true, 0, RunTag, *line))
            finish();
        return;
    }
    if (Cancelled)
        return;
    addBar();
    nextTable();
}

bool TfrmTblSize::wholeFileReply(std::span<const uint8_t> message, void (TfrmTblSize::*skip)())
{
    const QPointer<TfrmTblSize> self(this);
    const XMLCollector::Step step = ReplyBuffer.add(message);
    if (step == XMLCollector::Step::Dropped)
        return false;
    if (step == XMLCollector::Step::TooMuch) {
        ReplyBuffer.clear();
        (this->*skip)();
        return false;
    }
    if (ReplyBuffer.firstPiece()) {
        const std::string& text = ReplyBuffer.text();
        if (text.find("XTNOFIND") != std::string::npos || text.find("XTBADFN") != std::string::npos) {
            ReplyBuffer.clear();
            (this->*skip)();
            return false;
        }
        if (GenFuncs::ShowAdvisory(text)) {
            if (!self || Cancelled)
                return false;
            ReplyBuffer.clear();
            browserStatus(" Arkelon error occurred.");
            (this->*skip)();
            return false;
        }
    }
    return step == XMLCollector::Step::Complete;
}

void TfrmTblSize::fileSize(std::span<const uint8_t> message)
{
    if (!wholeFileReply(message, &TfrmTblSize::nextFile))
        return;
    TXMLData xml(ReplyBuffer.text());
    ReplyBuffer.clear();
    if (!xml.Valid()) {
        screenCursor(ui::Cursor::Default);
        Tag = 0; // the run stops here; Cancel shows the bars so far
        GenFuncs::ShowErrorBox(xml.ErrorText() + " (X233)");
        return;
    }
    int64_t bytes = 0;
    if (xml.OpenList("FILEINFO") > 0 && xml.AtElement())
        bytes = tablesize::fileBytes(xml.GetText("SIZE"));
    TableBytes += bytes;
    TotalBytes += bytes;
    nextFile();
}

void TfrmTblSize::addBar()
{
    if (Chart)
        Chart->addBar(tablesize::megabytes(TableBytes), QString::fromStdString(TableName));
}

void TfrmTblSize::finish()
{
    browserStatus(tablesize::statusText(TableCount, TotalBytes));
    if (Chart)
        Chart->setFoot(
            {QString(), QString::fromStdString(tablesize::footLine(TotalBytes, QDateTime::currentDateTime()))});
    screenCursor(ui::Cursor::Default);
    Tag = 0;
    setModalResult(ui::ModalResult::Ok);
}

void TfrmTblSize::browserStatus(const std::string& text)
{
    if (TfrmBase* base = browser())
        base->setStatusText(QString::fromStdString(text));
}

void TfrmTblSize::log(const std::string& text)
{
    if (frmMain)
        frmMain->LogDebug(text);
}

} // namespace arkadmin
