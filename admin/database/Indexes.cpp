/*
 * Lets the user choose and order a table's columns in two lists and turns them into a create-index
 * statement. The opener has to set IdxTblOwner, IdxTable and Deferred before the dialog is shown.
 * FormShow asks for the tablespaces, whose last piece triggers the request for the columns; the
 * older build starts with the columns at once. Answers arrive in Reply, which sorts them by
 * request kind. A successful create sets the modal result to Ok, while an error leaves the dialog
 * open with its buttons usable again.
 */
#include "admin/database/Indexes.h"

#include "admin/database/IndexDefinition.h"
#include "admin/database/QDObjs.h"
#include "admin/frame/DatabaseError.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Beep.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

//! A list whose drops go to the dialog's handler instead of Qt's own move.
class DropList : public QListWidget
{
public:
    explicit DropList(std::function<void(QListWidget* source, int row, int at)> onDrop) : m_onDrop(std::move(onDrop))
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    void dropEvent(QDropEvent* event) override
    {
        // The source is null for a drag from another application and fails the cast when it is not
        // a list widget; both are ignored, as is a list without a current entry.
        auto* source = qobject_cast<QListWidget*>(event->source());
        if (!source || !source->currentItem()) {
            event->ignore();
            return;
        }
        // A drop on the empty area below the entries has no item under it and is passed on as -1.
        const QListWidgetItem* under = itemAt(event->position().toPoint());
        m_onDrop(source, source->currentRow(), under ? row(under) : -1);
        // Were the action left as a move, the source view would remove its selected rows when the
        // drag ends, on top of the entry the handler has already taken out.
        event->setDropAction(Qt::IgnoreAction); // the handler moved the entry
        event->accept();
    }

private:
    std::function<void(QListWidget*, int, int)> m_onDrop;
};

// Reads from top to bottom, so the order on screen becomes the column order of the index.
std::vector<std::string> entries(const QListWidget& list)
{
    std::vector<std::string> texts;
    for (int index = 0; index < list.count(); ++index)
        texts.push_back(list.item(index)->text().toStdString());
    return texts;
}

} // namespace

TfrmIndexes::TfrmIndexes(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmIndexes"));
    setWindowTitle(QStringLiteral("Create Index"));
    // Each list passes itself as the drop target. The lambda reads the member when a drop happens,
    // by which time it has been assigned.
    lstAvail = new DropList([this](QListWidget* source, int row, int at) { lstDragDrop(source, row, lstAvail, at); });
    lstAvail->setObjectName(QStringLiteral("lstAvail"));
    lstAssigned =
        new DropList([this](QListWidget* source, int row, int at) { lstDragDrop(source, row, lstAssigned, at); });
    lstAssigned->setObjectName(QStringLiteral("lstAssigned"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    nameField(edtName);
    cbxType = new QComboBox;
    cbxType->setObjectName(QStringLiteral("cbxType"));
    for (const std::string& type : database::indexTypes())
        cbxType->addItem(QString::fromStdString(type));
    cbxTSpace = new QComboBox;
    cbxTSpace->setObjectName(QStringLiteral("cbxTSpace"));
    btnCreate = namedButton("btnCreate", "Create");
    // Starts disabled because no column is assigned yet; a double click or a drag that assigns one
    // enables it.
    btnCreate->setEnabled(false);
    btnCancel = namedButton("btnCancel", "Cancel");
    btnReset = namedButton("btnReset", "Reset");
    btnIdxNames = namedButton("btnIdxNames", "Index Names...");
    btnIdxNames->setToolTip(QStringLiteral("Index Names"));
    btnMoveUp = namedButton("btnMoveUp", "Up");
    btnMoveUp->setToolTip(QStringLiteral("Move up"));
    btnMoveUp->setEnabled(false);
    btnMoveDn = namedButton("btnMoveDn", "Down");
    btnMoveDn->setToolTip(QStringLiteral("Move down"));
    btnMoveDn->setEnabled(false);
    setDefaultButton(btnCreate);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    // These names have to match the field names in the refusals of checkIndex, since refuse finds
    // the control to focus by them.
    addField("name", edtName);
    addField("type", cbxType);
    addField("columns", lstAssigned);
    addField("tablespace", cbxTSpace);

    ui::connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    ui::connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    ui::connect(btnIdxNames, &QPushButton::clicked, this, [this] { btnIdxNamesClick(); });
    // Both move buttons share one handler, which tells them apart by object name, so renaming
    // btnMoveUp would turn it into a second Down.
    ui::connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveClick(btnMoveUp); });
    ui::connect(btnMoveDn, &QPushButton::clicked, this, [this] { btnMoveClick(btnMoveDn); });
    ui::connect(lstAvail, &QListWidget::itemDoubleClicked, this, [this] { lstAvailDblClick(); });
    ui::connect(lstAssigned, &QListWidget::itemSelectionChanged, this, [this] { lstAssignedMouseUp(); });

    // The controls were made without a parent; being placed in the dialog's layout makes the
    // dialog their parent, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Index name:")), 0, 0);
    fields->addWidget(edtName, 0, 1);
    fields->addWidget(btnIdxNames, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Index type:")), 1, 0);
    fields->addWidget(cbxType, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Tablespace:")), 2, 0);
    fields->addWidget(cbxTSpace, 2, 1);
    layout->addLayout(fields);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Available columns:")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Index columns:")), 0, 1);
    lists->addWidget(lstAvail, 1, 0);
    lists->addWidget(lstAssigned, 1, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(btnMoveUp);
    moves->addWidget(btnMoveDn);
    moves->addStretch(1);
    lists->addLayout(moves, 1, 2);
    layout->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(460, 400);
}

void TfrmIndexes::FormShow()
{
    // The base has to run first: it takes the connection that the requests below are sent on.
    TDatabaseDialog::FormShow();
    cbxType->setCurrentText(QStringLiteral("Value"));
    // The older build has no tablespace list: its indexes go where the manager puts them.
    if (olderBuild()) {
        cbxTSpace->setVisible(false);
        RequestColumns();
        return;
    }
    // When nothing could be sent, no last piece will arrive to restore the cursor, so it is
    // restored here.
    if (!sendQuery(kTablespaces, database::tablespacesQuery()))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmIndexes::FormActivate()
{
    edtName->setFocus();
}

void TfrmIndexes::RequestColumns()
{
    if (!sendQuery(kColumns, database::indexColumnsQuery(IdxTblOwner, IdxTable)))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmIndexes::ReadTablespaces(const database::SQLPiece& piece)
{
    // The TEMP tablespace is left out and so cannot be chosen for an index.
    for (const database::Row& row : piece.rows)
        if (row[0] != "TEMP")
            cbxTSpace->addItem(QString::fromStdString(row[0]));
    // A reply can come in several pieces; waiting for the last one means the columns are requested
    // once, after the tablespace list is complete.
    if (piece.last) {
        if (cbxTSpace->count() > 0)
            cbxTSpace->setCurrentIndex(0);
        RequestColumns();
    }
}

void TfrmIndexes::ReadColumns(const database::SQLPiece& piece)
{
    // Clearing only at the first piece lets later pieces append, and keeps a repeated request
    // after Reset from listing columns twice.
    if (piece.first && piece.outcome == database::SQLPiece::Outcome::Rows)
        lstAvail->clear();
    for (const database::Row& row : piece.rows)
        lstAvail->addItem(QString::fromStdString(row[0]));
}

void TfrmIndexes::lstAvailDblClick()
{
    const int row = lstAvail->currentRow();
    if (row < 0)
        return;
    // Tested before adding: with 15 columns assigned a sixteenth is accepted, with 16 the next is
    // refused and stays in the available list.
    if (lstAssigned->count() >= database::kMaxIndexColumns) {
        GenFuncs::ShowErrorBox(kTooManyColumns);
        return;
    }
    // takeItem detaches the entry and gives up its ownership, which addItem passes to the other
    // list; a column is thus moved and not copied.
    lstAssigned->addItem(lstAvail->takeItem(row));
    btnCreate->setEnabled(true);
}

bool TfrmIndexes::lstDragOver(QObject* source, QListWidget* target) const
{
    return target && (source == lstAvail || source == lstAssigned);
}

// Moves one entry between the lists or within the assigned list. Only a reorder within the
// assigned list honours the drop position; other drops append at the end, so a column handed back
// does not return to its catalogue place.
void TfrmIndexes::lstDragDrop(QListWidget* source, int row, QListWidget* target, int at)
{
    if (!lstDragOver(source, target) || row < 0 || row >= source->count())
        return;
    // Reordering within a full list stays possible, because it does not raise the count.
    if (target == lstAssigned && source != lstAssigned && lstAssigned->count() >= database::kMaxIndexColumns) {
        GenFuncs::ShowErrorBox(kTooManyColumns);
        lstEndDrag();
        return;
    }
    QListWidgetItem* entry = source->takeItem(row);
    if (target == lstAssigned && source == lstAssigned && at >= 0) {
        // Inserted before the entry under the drop point, as it stood before the drag.
        target->insertItem(at > row ? at - 1 : at, entry);
    } else {
        target->addItem(entry);
    }
    target->setCurrentItem(entry);
    lstEndDrag();
}

void TfrmIndexes::lstEndDrag()
{
    // Worked out afresh after a drag, since dragging the last column away must disable Create
    // again.
    btnCreate->setEnabled(lstAssigned->count() > 0);
}

void TfrmIndexes::lstAssignedMouseUp()
{
    // An entry can be current without being selected, so both are tested before the move buttons
    // are enabled.
    const bool chosen = lstAssigned->currentItem() && lstAssigned->currentItem()->isSelected();
    btnMoveUp->setEnabled(chosen);
    btnMoveDn->setEnabled(chosen);
}

void TfrmIndexes::btnMoveClick(QObject* sender)
{
    const int row = lstAssigned->currentRow();
    if (row < 0)
        return;
    const bool up = sender && sender->objectName() == QLatin1String("btnMoveUp");
    // Up on row 0 gives -1 and Down on the last row gives the count; both are out of range and
    // only beep.
    const int to = up ? row - 1 : row + 1;
    if (to < 0 || to >= lstAssigned->count()) {
        ui::beep();
        return;
    }
    QListWidgetItem* entry = lstAssigned->takeItem(row);
    lstAssigned->insertItem(to, entry);
    // Keeps the moved entry current, so that repeated clicks carry the same column further.
    lstAssigned->setCurrentItem(entry);
}

void TfrmIndexes::btnResetClick()
{
    // Deletes the assigned entries instead of moving them back; the new column query refills the
    // available list in catalogue order.
    lstAssigned->clear();
    btnCreate->setEnabled(false);
    RequestColumns();
}

void TfrmIndexes::btnIdxNamesClick()
{
    if (!frmMain)
        return;
    // Nothing of this dialog is touched after the report's modal run.
    const int kind = database::kindOfReport(database::ReportKind::IndexNames, olderBuild());
    // The report kind is worked out beforehand and captured by value, so the lambda does not need
    // this dialog.
    openDialog<TfrmQDObjs>(*frmMain, this, [kind](TfrmQDObjs& report) { report.Tag = kind; });
}

void TfrmIndexes::btnCreateClick()
{
    database::IndexDefinition index;
    index.type = cbxType->currentText().toStdString();
    // An untouched placeholder comes back empty and is refused as a missing name.
    index.name = fieldText(edtName);
    index.owner = IdxTblOwner;
    index.table = IdxTable;
    index.columns = entries(*lstAssigned);
    index.tablespace = cbxTSpace->currentText().toStdString();
    index.deferred = Deferred && !olderBuild();
    index.olderBuild = olderBuild();
    if (index.olderBuild)
        index.tablespace.clear();
    if (const auto refusal = database::checkIndex(index)) {
        refuse(*refusal);
        return;
    }
    // Keeps a second click from sending the statement again before the reply is in.
    btnCreate->setEnabled(false);
    btnCancel->setEnabled(olderBuild()); // the older build leaves Cancel enabled while the statement runs
    // Without a sent statement no reply will come, so the buttons are restored at once.
    if (!sendStatement(kCreate, database::createIndexStatement(index)))
        requestEnd();
}

void TfrmIndexes::requestEnd()
{
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    btnCreate->setEnabled(true);
    btnCancel->setEnabled(true);
}

void TfrmIndexes::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // The base's error box is held back because one particular error gets a clearer message below.
    const database::SQLPiece piece = readPiece(message, false);
    if (piece.outcome == database::SQLPiece::Outcome::Error) {
        const std::optional<DatabaseError> error = readDatabaseError(message);
        if (!olderBuild() && error && error->text.find("not implemented yet") != std::string::npos)
            GenFuncs::ShowErrorBox("Index creation failed: you may be trying to create an index for a table that's "
                                   "already had data loaded into it, which is not allowed.");
        else if (frmMain)
            frmMain->CheckDBError(message);
        requestEnd();
        return;
    }
    switch (kind) {
    case kCreate: {
        // The information box runs its own event loop, in which this dialog can be destroyed; the
        // guarded pointer shows that before any member is touched.
        const QPointer<TfrmIndexes> self(this);
        if (Deferred && !olderBuild())
            GenFuncs::ShowInfoBox("Your new \"deferred\" index was created and can now be loaded. To do so, display "
                                  "the Segments list for your table, select and right-click those to be indexed, and "
                                  "choose Load Index...");
        if (!self)
            return;
        // The opener copies Hint once the modal run is over, so it is set before the modal result.
        Hint = DialogHint::Modified;
        setModalResult(ui::ModalResult::Ok);
        break;
    }
    case kColumns:
        ReadColumns(piece);
        break;
    case kTablespaces:
        ReadTablespaces(piece);
        break;
    default:
        break;
    }
}

} // namespace arkadmin
