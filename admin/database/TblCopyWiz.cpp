/*
 * Gathers the choices for copying a table in a two-page wizard and leaves them in its widgets for
 * the opener. FormShow settles the two connections and asks the target database for its
 * tablespaces; their last piece starts a one-second timer, which asks the source database for the
 * table's indexes. Reply hands each answer to its reader, and the readers fill the combo boxes and
 * the grid over one or more pieces. The Next button doubles as Finish and checks the page it
 * leaves, while FormCloseQuery settles the index names and IndexesWanted. ConnId is switched
 * between the two databases around the queries, so its value matters at each send.
 */
#include "admin/database/TblCopyWiz.h"

#include "admin/browser/Base.h"
#include "admin/database/SQLText.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Beep.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

constexpr int kNamesPage = 0;
constexpr int kIndexesPage = 1;
constexpr int kSourceColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kTablespaceColumn = 2;
//! The grid shows this many rows before the indexes arrive; more indexes add rows.
constexpr int kStartingRows = 6;

QTableWidgetItem* cell(const QString& text, bool editable)
{
    // A new item is editable by default in Qt, so the flag has to be taken away explicitly for
    // read-only cells.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    return item;
}

//! The connection of a database node of the browser; `otherwise` for no node or one that is not connected.
int32_t connectionOf(const ui::TTreeNode* database, int32_t otherwise)
{
    // The cast gives null for a node whose data is not a TDBInfo, and a ConnId of 0 counts as not
    // connected; both end in the fallback.
    const auto* info = database ? dynamic_cast<const TDBInfo*>(database->Data()) : nullptr;
    return info && info->ConnId != 0 ? info->ConnId : otherwise;
}

} // namespace

TfrmTblCopyWiz::TfrmTblCopyWiz(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTblCopyWiz"));
    setWindowTitle(QStringLiteral("Copy Table Wizard"));
    lblDesc = new QLabel(QStringLiteral("Enter a name and tablespace assignment for the new table (which will be "
                                        "created using the schema of the table you dragged):"));
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(int(database::kMaxNameLength));
    keyFilter(edtName, database::nameKey);
    cbxOwner = new QComboBox;
    cbxOwner->setObjectName(QStringLiteral("cbxOwner"));
    cbxOwner->setEditable(true);
    cbxTSpc = new QComboBox;
    cbxTSpc->setObjectName(QStringLiteral("cbxTSpc"));
    edtDBName = new QLineEdit;
    edtDBName->setObjectName(QStringLiteral("edtDBName"));
    edtDBName->setReadOnly(true);
    lblIndexes =
        new QLabel(QStringLiteral("If desired, provide a name and tablespace assigment for each index to be "
                                  "created for the new table (index names must be unique within a database)."));
    lblIndexes->setObjectName(QStringLiteral("lblIndexes"));
    lblIndexes->setWordWrap(true);
    // The grid starts without rows; FormShow empties it and adds the starting rows, so showing the
    // wizard again begins afresh.
    grdIndexes = new QTableWidget(0, 3);
    grdIndexes->setObjectName(QStringLiteral("grdIndexes"));
    grdIndexes->setHorizontalHeaderLabels(
        {QStringLiteral("Based on index"), QStringLiteral("Create new index"), QStringLiteral("Using tablespace")});
    grdIndexes->horizontalHeader()->setStretchLastSection(true);
    grdIndexes->setColumnWidth(kSourceColumn, 160);
    grdIndexes->setColumnWidth(kNameColumn, 160);
    grdIndexes->setSelectionMode(QAbstractItemView::SingleSelection);
    grdIndexes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cbxIdxTSpace = new QComboBox(grdIndexes->viewport()); // placed over the tablespace cell being edited
    cbxIdxTSpace->setObjectName(QStringLiteral("cbxIdxTSpace"));
    cbxIdxTSpace->hide();
    btnPrev = namedButton("btnPrev", "< Prev");
    btnPrev->setEnabled(false);
    btnNext = namedButton("btnNext", "Next >");
    btnNext->setEnabled(false);
    btnOK = btnNext;
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnNext);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("name", edtName);
    addField("tablespace", cbxTSpc);
    addField("indexes", grdIndexes);
    // Single shot, because each start stands for one index request; FormClose stops it if it is
    // still pending.
    m_indexTimer = new QTimer(this);
    m_indexTimer->setSingleShot(true);
    m_indexTimer->setInterval(1000);

    ui::connect(m_indexTimer, &QTimer::timeout, this, [this] { RequestIndexes(); });
    ui::connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    ui::connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    // textEdited fires for typing but not for setText, so Next stays disabled until the user has
    // entered something. It is not disabled again when the field is emptied; btnNextClick checks
    // the name.
    ui::connect(edtName, &QLineEdit::textEdited, this, [this] { btnNext->setEnabled(true); });
    ui::connect(cbxOwner, &QComboBox::activated, this, [this] { cbxOwnerChange(); });
    ui::connect(cbxIdxTSpace, &QComboBox::activated, this, [this] { cbxIdxTSpaceChange(); });
    // Both signals are needed: moving by keyboard changes the current cell without a click, and
    // clicking the cell that is already current changes nothing but still reports a click. An
    // ordinary click on another cell runs the handler twice, which is harmless as it only sets
    // state.
    ui::connect(grdIndexes, &QTableWidget::cellClicked, this,
                [this](int row, int column) { grdIndexesSelectCell(row, column); });
    ui::connect(grdIndexes, &QTableWidget::currentCellChanged, this,
                [this](int row, int column) { grdIndexesSelectCell(row, column); });

    nbClone = new QStackedWidget;
    nbClone->setObjectName(QStringLiteral("nbClone"));
    auto* names = new QWidget;
    auto* namesLayout = new QVBoxLayout(names);
    namesLayout->addWidget(lblDesc);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Table name:")), 0, 0);
    fields->addWidget(edtName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Owner:")), 1, 0);
    fields->addWidget(cbxOwner, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Tablespace:")), 2, 0);
    fields->addWidget(cbxTSpc, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Database:")), 3, 0);
    fields->addWidget(edtDBName, 3, 1);
    namesLayout->addLayout(fields);
    namesLayout->addStretch(1);
    nbClone->addWidget(names);
    auto* indexes = new QWidget;
    auto* indexesLayout = new QVBoxLayout(indexes);
    indexesLayout->addWidget(lblIndexes);
    indexesLayout->addWidget(grdIndexes, 1);
    nbClone->addWidget(indexes);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nbClone, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(520, 340);
}

// --- opening ----------------------------------------------------------------------------------------------------

void TfrmTblCopyWiz::FormShow()
{
    TDatabaseDialog::FormShow(); // ConnId: the current database's unless the opener gave one
    m_older = olderBuild();
    // The browser names the copy's databases (the same one for a copy from its menu, the table's and the one it
    // was dropped on for a drag and drop); without them both are the current database.
    const TfrmBase* base = browser();
    const ui::TTreeNode* target = base && base->tnCopyDestDB ? base->tnCopyDestDB : base ? base->tnCurrDB : nullptr;
    // Unlike the target, the source does not fall back to the browser's current node; without a
    // node of its own it takes ConnId through connectionOf.
    const ui::TTreeNode* source = base && base->tnCopySrcDB ? base->tnCopySrcDB : nullptr;
    // Both fallbacks use ConnId, so they have to be settled before ConnId is overwritten with the
    // target's connection further down. A connection the opener has set is kept.
    if (TargetConnId == 0)
        TargetConnId = connectionOf(target, ConnId);
    if (SourceConnId == 0)
        SourceConnId = connectionOf(source, ConnId);
    if (TargetDBName.empty() && target)
        TargetDBName = target->Text().toStdString();
    showPage(kNamesPage);
    IndexesWanted = false;
    edtDBName->setText(q(TargetDBName));
    fillOwners(cbxOwner);
    grdIndexes->setRowCount(0);
    // Goes back to 0 together with the emptied grid; a leftover value would place the first index
    // below the top row.
    m_nextRow = 0;
    if (!m_older)
        addEmptyRows(kStartingRows);
    // In the older build the grid starts with no rows and gains one per index, and the tablespace
    // column is hidden but still filled by ReadIndexes.
    if (m_older) {
        lblIndexes->setText(QStringLiteral("If desired, select indexes to be created for the new table and provide new "
                                           "names for them (index names must be unique within a database)."));
        grdIndexes->setHorizontalHeaderLabels({QStringLiteral("Using Index Definition"),
                                               QStringLiteral("New Index Name"), QStringLiteral("Using tablespace")});
        grdIndexes->setColumnHidden(kTablespaceColumn, true);
    }
    // From here on the wizard works on the target's connection; RequestIndexes leaves it only for
    // its own query.
    ConnId = TargetConnId;
    // If the query cannot be sent there is no reply to wait for, so the wait cursor is taken back
    // at once.
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    if (!sendQuery(kTablespaces, "SELECT TSNAME FROM SYSADM.SYSTBLSPACES ORDER BY TSNAME"))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmTblCopyWiz::FormActivate()
{
    // Coming back to the window while the Indexes page is open must not send the focus to a field
    // on the hidden page.
    if (nbClone->currentIndex() == kNamesPage)
        edtName->setFocus();
}

void TfrmTblCopyWiz::ReadTablespaces(const database::SQLPiece& piece)
{
    if (piece.outcome == database::SQLPiece::Outcome::Error)
        return; // shown
    // The pieces of one answer add to the same list, so nothing is judged or selected until the
    // last one is in.
    for (const database::Row& row : piece.rows)
        if (!row.empty() && row[0] != "TEMP")
            cbxTSpc->addItem(q(row[0]));
    if (!piece.last)
        return;
    // TEMP was left out above, so a database whose only tablespace is TEMP ends here as well.
    if (cbxTSpc->count() == 0) {
        // The message box runs an event loop in which the wizard can be destroyed; the result is
        // set only if it is still there.
        const QPointer<TfrmTblCopyWiz> self(this);
        GenFuncs::ShowErrorBox("You must create a tablespace in the target database before you can copy a table.");
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    }
    const int source = cbxTSpc->findText(q(SrcTablespace));
    // Prefers the tablespace with the source table's name, then a sole entry, then nothing. With A
    // and B in the target and a source in C nothing is selected, and Finish refuses until the user
    // picks one; with A alone, A is selected.
    cbxTSpc->setCurrentIndex(source >= 0 ? source : cbxTSpc->count() == 1 ? 0 : -1);
    // The grid's combo box offers the same names as the table's, so it can only be filled once
    // that list is complete.
    cbxIdxTSpace->clear();
    for (int index = 0; index < cbxTSpc->count(); ++index)
        cbxIdxTSpace->addItem(cbxTSpc->itemText(index));
    cbxIdxTSpace->setCurrentIndex(cbxTSpc->currentIndex());
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    m_indexTimer->start(); // the indexes a second later, as the target's list settles first
}

void TfrmTblCopyWiz::RequestIndexes()
{
    // The source connection is set just for this send and the target's put back whether or not it
    // succeeded, so that later queries do not go to the source database.
    ConnId = SourceConnId;
    const bool sent =
        sendQuery(kIndexes, "SELECT DISTINCT IDXNAME FROM SYSADM.SYSINDEXES WHERE TBL =" + database::literal(SrcTable) +
                                " AND TBLOWNER=" + database::literal(SrcOwner) + " ORDER BY IDXNAME");
    ConnId = TargetConnId;
    if (!sent)
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmTblCopyWiz::ReadIndexes(const database::SQLPiece& piece)
{
    if (piece.outcome == database::SQLPiece::Outcome::Error)
        return; // shown; the copy can go on without indexes
    // Disabling the grid does not block Finish: rows without a source index are skipped by
    // indexesAcceptable.
    if (piece.outcome == database::SQLPiece::Outcome::NoRows) {
        lblIndexes->setText(QStringLiteral("The table being copied has no indexes."));
        grdIndexes->setEnabled(false);
        edtName->setFocus();
        return;
    }
    for (const database::Row& row : piece.rows) {
        if (row.empty())
            continue;
        // m_nextRow carries on from one piece to the next. If a first piece brings four indexes
        // they fill rows 0 to 3; four more fill rows 4 and 5 and add rows 6 and 7 to the six
        // starting ones.
        const int at = m_nextRow++;
        if (at >= grdIndexes->rowCount())
            addEmptyRows(1); // the grid grows with the indexes
        auto* source = cell(q(row[0]), false);
        // Only the older build has check boxes, and they start unchecked, so an index is copied
        // there only after the user ticks it.
        if (m_older) {
            source->setFlags(source->flags() | Qt::ItemIsUserCheckable);
            source->setCheckState(Qt::Unchecked);
        }
        // The table widget takes ownership of each item and deletes the empty one it replaces.
        grdIndexes->setItem(at, kSourceColumn, source);
        grdIndexes->setItem(at, kNameColumn, cell(QString::fromLatin1(kNewName), true));
        grdIndexes->setItem(at, kTablespaceColumn, cell(q(SrcTablespace), false));
    }
    if (piece.last)
        edtName->setFocus();
}

// --- the grid ---------------------------------------------------------------------------------------------------

void TfrmTblCopyWiz::addEmptyRows(int count)
{
    // A row without a source index has nothing to copy: none of its cells can be edited.
    const int first = grdIndexes->rowCount();
    grdIndexes->setRowCount(first + count);
    for (int row = first; row < first + count; ++row)
        for (int column = kSourceColumn; column <= kTablespaceColumn; ++column)
            grdIndexes->setItem(row, column, cell(QString(), false));
}

bool TfrmTblCopyWiz::rowHoldsIndex(int row) const
{
    const QTableWidgetItem* source = grdIndexes->item(row, kSourceColumn);
    return source && !source->text().isEmpty();
}

void TfrmTblCopyWiz::grdIndexesSelectCell(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    // Outside a filled tablespace cell the combo box is hidden. The edit triggers belong to the
    // whole grid, so they are turned on for the name column only; cells of an empty row stay
    // closed even then, as they lack the editable flag.
    if (column != kTablespaceColumn || !rowHoldsIndex(row)) {
        cbxIdxTSpace->hide();
        grdIndexes->setEditTriggers(column == kNameColumn ? QAbstractItemView::AllEditTriggers
                                                          : QAbstractItemView::NoEditTriggers);
        return;
    }
    grdIndexes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QTableWidgetItem* item = grdIndexes->item(row, column);
    const QRect rect = item ? grdIndexes->visualItemRect(item) : QRect();
    // The combo box is a child of the grid's viewport, and visualItemRect answers in viewport
    // coordinates, so the rectangle fits without conversion.
    cbxIdxTSpace->setGeometry(rect.left() + 2, rect.top() + 2, rect.width(), rect.height());
    // A tablespace that is not in the target's list gives -1, which shows the combo box with
    // nothing selected; the cell keeps its text until the user chooses.
    cbxIdxTSpace->setCurrentIndex(cbxIdxTSpace->findText(item ? item->text() : QString()));
    cbxIdxTSpace->show();
    cbxIdxTSpace->raise();
}

void TfrmTblCopyWiz::cbxIdxTSpaceChange()
{
    // Writes the choice into the cell, which is where the opener reads it. The column test keeps
    // the text out of another column if the current cell has moved on.
    QTableWidgetItem* item = grdIndexes->currentItem();
    if (item && grdIndexes->currentColumn() == kTablespaceColumn)
        item->setText(cbxIdxTSpace->currentText());
}

// --- pages ------------------------------------------------------------------------------------------------------

void TfrmTblCopyWiz::showPage(int page)
{
    // Keeps the page and the buttons in step: the same button reads "Next >" or "Finish", and
    // btnNextClick decides by the page, not by the caption.
    nbClone->setCurrentIndex(page);
    btnPrev->setEnabled(page == kIndexesPage);
    btnNext->setText(page == kIndexesPage ? QStringLiteral("Finish") : QStringLiteral("Next >"));
    if (page == kNamesPage)
        cbxIdxTSpace->hide();
}

bool TfrmTblCopyWiz::rowChecked(int row) const
{
    const QTableWidgetItem* source = grdIndexes->item(row, kSourceColumn);
    // Without check boxes every row counts as checked, and the new name alone decides whether the
    // index is copied.
    return !m_older || (source && source->checkState() == Qt::Checked);
}

bool TfrmTblCopyWiz::indexesAcceptable()
{
    // Next looks at the table name only, so a missing tablespace comes to light here, at Finish.
    if (cbxTSpc->currentIndex() < 0)
        return refuse(cbxTSpc, "Please select a tablespace for the new table.");
    for (int row = 0; row < grdIndexes->rowCount(); ++row) {
        if (!rowHoldsIndex(row) || !rowChecked(row))
            continue;
        const QTableWidgetItem* name = grdIndexes->item(row, kNameColumn);
        const std::string text = name ? name->text().trimmed().toStdString() : std::string();
        // rowHoldsIndex has shown that this item exists, so it is used without a null test.
        const std::string source = grdIndexes->item(row, kSourceColumn)->text().toStdString();
        // A row for IX_A still reading "<new name>" is refused in the older build, where its tick
        // asks for a copy, but skipped in the newer one, where it means the index is left out.
        if (m_older && (text.empty() || text == kNewName))
            return refuse(grdIndexes, "You selected an index for duplication but didn't provide a new name for it. "
                                      "Index names are unique across the database, so the original name can't be "
                                      "reused. You must provide a new index name or unselect the index.");
        if (text.empty() || text == kNewName)
            continue;
        // Rows are counted from 1 in the message, so grid row 0 is reported as row 1.
        if (!database::validName(text))
            return refuse(grdIndexes, "The new name of index " + source + " (row " + std::to_string(row + 1) +
                                          ") must be 1 to 32 letters, digits or underscores.");
    }
    return true;
}

void TfrmTblCopyWiz::btnNextClick()
{
    if (nbClone->currentIndex() == kNamesPage) {
        if (!database::validName(edtName->text().toStdString())) {
            refuse(edtName, "The Table Name must be 1 to 32 letters, digits or underscores.");
            return;
        }
        showPage(kIndexesPage);
        return;
    }
    if (indexesAcceptable())
        setModalResult(ui::ModalResult::Ok);
}

void TfrmTblCopyWiz::btnPrevClick()
{
    showPage(kNamesPage);
}

void TfrmTblCopyWiz::cbxOwnerChange()
{
    ownerChanged(cbxOwner, "Your account does not have the DBA privilege required to create a table for a different "
                           "owner.");
}

// --- closing ----------------------------------------------------------------------------------------------------

void TfrmTblCopyWiz::FormCloseQuery(bool& canClose)
{
    // IndexesWanted is worked out again at every close request, so a result from an earlier
    // attempt does not linger.
    TDatabaseDialog::FormCloseQuery(canClose);
    IndexesWanted = false;
    for (int row = 0; row < grdIndexes->rowCount(); ++row) {
        QTableWidgetItem* name = grdIndexes->item(row, kNameColumn);
        if (!name)
            continue;
        // In the older build a name typed into a row that is not ticked is overwritten here, so
        // the opener need not look at the check boxes: IX_B typed but unticked reads "<new name>"
        // and does not set IndexesWanted.
        if (!rowChecked(row))
            name->setText(QString::fromLatin1(kNewName)); // an unchecked row is not copied
        const QString text = name->text().trimmed();
        if (!text.isEmpty() && text != QLatin1String(kNewName))
            IndexesWanted = true;
    }
}

void TfrmTblCopyWiz::FormClose(ui::CloseAction& action)
{
    // A timer still running would otherwise send the index query after the wizard has closed.
    m_indexTimer->stop();
    TDatabaseDialog::FormClose(action);
}

void TfrmTblCopyWiz::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // Reading the piece can show an error, and the wizard can be destroyed meanwhile; piece is a
    // local, but the readers use members, so the pointer is tested first.
    const QPointer<TfrmTblCopyWiz> self(this);
    const database::SQLPiece piece = readPiece(message);
    if (!self)
        return;
    if (kind == kTablespaces)
        ReadTablespaces(piece);
    else if (kind == kIndexes)
        ReadIndexes(piece);
}

} // namespace arkadmin
