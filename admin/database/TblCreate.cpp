/*
 * Builds a new table's column list in an editor and creates the table, either from scratch or, in
 * CloneMode, starting from another table's columns. The rows of lvDDL are the only store of the
 * columns: rowOf and writeRow convert between a list row and a ColumnRow, and the editor, the move
 * buttons, cloning and Create all go through them. FormShow asks for the tablespaces, and in
 * CloneMode their last piece leads on to the source columns. Create checks the input locally, asks
 * twice whether the name is taken, waiting each time, and then sends the statement. m_lobTypes and
 * m_older, set in FormShow, decide the shape of the rows and the queries, so they must be set
 * before a row is written.
 */
#include "admin/database/TblCreate.h"

#include "admin/browser/Base.h"
#include "admin/database/SQLText.h"
#include "admin/database/StorOpts.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Beep.h"
#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

//! Enter in a field clicks Add.
class EnterAdds : public QObject
{
public:
    // The filter is a child of the field it watches, so it is destroyed with the field and needs
    // no other owner.
    EnterAdds(QWidget* field, std::function<void()> add) : QObject(field), m_add(std::move(add)) {}
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter; both
        // have to be tested.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_add();
        // Reporting the key as handled keeps it from the field and from the dialog's own handling
        // of Enter.
        return true;
    }

private:
    std::function<void()> m_add;
};

constexpr const char* kTablesExist =
    "Duplicate name not allowed: the name chosen for the new table is the same as an existing table or view name "
    "owned by this account. These names must be unique across the database for this owner. Please choose another "
    "name for the new table.";
constexpr const char* kSynonymsExist =
    "Duplicate name not allowed: the name chosen for the new table is the same as an existing synonym name owned by "
    "this account. These names must be unique across the database for this owner. Please choose another name for "
    "the new table.";

} // namespace

TfrmTblCreate::TfrmTblCreate(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTblCreate"));
    setWindowTitle(QStringLiteral("Create Table"));
    edtTblName = new QLineEdit;
    edtTblName->setObjectName(QStringLiteral("edtTblName"));
    nameField(edtTblName);
    cbxOwner = new QComboBox;
    cbxOwner->setObjectName(QStringLiteral("cbxOwner"));
    cbxTSpace = new QComboBox;
    cbxTSpace->setObjectName(QStringLiteral("cbxTSpace"));
    lvDDL = new ui::TListView;
    lvDDL->setObjectName(QStringLiteral("lvDDL"));
    // Five columns at first; FormShow adds the two LOB columns where the server has those types.
    for (const char* caption : {"Name", "Data Type", "Length", "Null OK", "Default Value"})
        lvDDL->addColumn(QString::fromLatin1(caption), 90);
    edtColName = new QLineEdit;
    edtColName->setObjectName(QStringLiteral("edtColName"));
    nameField(edtColName);
    cbxColType = new QComboBox;
    cbxColType->setObjectName(QStringLiteral("cbxColType"));
    lblLength = new QLabel(QStringLiteral("Length:"));
    edtColLength = new QLineEdit;
    edtColLength->setObjectName(QStringLiteral("edtColLength"));
    edtColLength->setMaxLength(5);
    // Digits and commas only, five characters at most: "10,2" can be typed, "10.2" cannot.
    keyFilter(edtColLength, [](char ch) { return (ch >= '0' && ch <= '9') || ch == ','; });
    btnStorOpts = namedButton("btnStorOpts", "Storage");
    btnStorOpts->setToolTip(QStringLiteral("Storage options"));
    btnStorOpts->setVisible(false);
    chkColNullOK = new QCheckBox(QStringLiteral("Null OK"));
    chkColNullOK->setObjectName(QStringLiteral("chkColNullOK"));
    edtColDefault = new QLineEdit;
    edtColDefault->setObjectName(QStringLiteral("edtColDefault"));
    edtColDefault->setMaxLength(int(database::kMaxDefaultLength));
    keyFilter(edtColDefault, [](char ch) { return ch != '\'' && ch != '"'; });
    btnAdd = namedButton("btnAdd", "Add");
    btnReplace = namedButton("btnReplace", "Replace");
    btnClear = namedButton("btnClear", "Clear");
    btnEdit = namedButton("btnEdit", "Edit");
    btnMoveUp = namedButton("btnMoveUp", "Move Up");
    btnMoveDn = namedButton("btnMoveDn", "Move Down");
    btnDelete = namedButton("btnDelete", "Delete");
    btnCreate = namedButton("btnCreate", "Create");
    btnCreate->setEnabled(false);
    // Named btnOK but captioned Cancel, and its modal result is Cancel. Its caption turns to
    // "Done" when Create is sent, while the result stays the same.
    btnOK = namedButton("btnOK", "Cancel");
    // These buttons need something to work on: Add waits for a typed column name, Replace for
    // Edit, and the others for a selected row.
    for (QPushButton* each : {btnAdd, btnReplace, btnEdit, btnMoveUp, btnMoveDn, btnDelete})
        each->setEnabled(false);
    setCancelButton(btnOK);
    setButtonModalResult(btnOK, ui::ModalResult::Cancel);
    addField("table", edtTblName);
    addField("name", edtColName);
    addField("type", cbxColType);
    addField("length", edtColLength);
    addField("default", edtColDefault);
    addField("lob", btnStorOpts);

    ui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    ui::connect(btnReplace, &QPushButton::clicked, this, [this] { btnReplaceClick(); });
    ui::connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    ui::connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    ui::connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveClick(btnMoveUp); });
    ui::connect(btnMoveDn, &QPushButton::clicked, this, [this] { btnMoveClick(btnMoveDn); });
    ui::connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    ui::connect(btnStorOpts, &QPushButton::clicked, this, [this] { btnStorOptsClick(); });
    ui::connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    // activated is emitted for a choice by the user, not for one made in code, so btnEditClick has
    // to set up the length field itself.
    ui::connect(cbxColType, &QComboBox::activated, this, [this] { cbxColTypeChange(); });
    ui::connect(cbxOwner, &QComboBox::activated, this, [this] { cbxOwnerChange(); });
    ui::connect(chkColNullOK, &QCheckBox::clicked, this, [this] { chkColNullOKClick(); });
    ui::connect(edtColName, &QLineEdit::textEdited, this, [this] { btnAdd->setEnabled(true); });
    // Cloned columns are in the list without Add or Replace having been clicked, so in CloneMode
    // typing the table name is what enables Create.
    ui::connect(edtTblName, &QLineEdit::textEdited, this, [this] {
        if (CloneMode && lvDDL->count() > 0)
            btnCreate->setEnabled(true);
    });
    lvDDL->OnSelectItem = [this] { lvDDLClick(); };
    // Enter calls btnAddClick directly and so works even while the Add button is disabled;
    // checkColumn still judges the entry.
    for (QWidget* field : std::initializer_list<QWidget*>{edtColName, chkColNullOK, edtColDefault})
        field->installEventFilter(new EnterAdds(field, [this] { btnAddClick(); }));

    auto* layout = new QVBoxLayout(this);
    auto* table = new QGridLayout;
    table->addWidget(new QLabel(QStringLiteral("Table name:")), 0, 0);
    table->addWidget(edtTblName, 0, 1);
    table->addWidget(new QLabel(QStringLiteral("Owner:")), 0, 2);
    table->addWidget(cbxOwner, 0, 3);
    table->addWidget(new QLabel(QStringLiteral("Tablespace:")), 1, 2);
    table->addWidget(cbxTSpace, 1, 3);
    layout->addLayout(table);
    auto* list = new QHBoxLayout;
    list->addWidget(lvDDL, 1);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* each : {btnEdit, btnMoveUp, btnMoveDn, btnDelete})
        listButtons->addWidget(each);
    listButtons->addStretch(1);
    list->addLayout(listButtons);
    layout->addLayout(list, 1);
    auto* editor = new QGridLayout;
    editor->addWidget(new QLabel(QStringLiteral("Column name:")), 0, 0);
    editor->addWidget(edtColName, 0, 1);
    editor->addWidget(new QLabel(QStringLiteral("Data type:")), 0, 2);
    editor->addWidget(cbxColType, 0, 3);
    editor->addWidget(lblLength, 0, 4);
    // The Storage button takes the length field's place for LOB types.
    auto* lengthPlace = new QHBoxLayout;
    lengthPlace->addWidget(edtColLength);
    lengthPlace->addWidget(btnStorOpts);
    editor->addLayout(lengthPlace, 0, 5);
    editor->addWidget(chkColNullOK, 1, 1);
    editor->addWidget(new QLabel(QStringLiteral("Default value:")), 1, 2);
    editor->addWidget(edtColDefault, 1, 3);
    auto* editorButtons = new QHBoxLayout;
    for (QPushButton* each : {btnAdd, btnReplace, btnClear})
        editorButtons->addWidget(each);
    editor->addLayout(editorButtons, 1, 5);
    layout->addLayout(editor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    resize(840, 440);
}

// --- opening ----------------------------------------------------------------------------------------------------

void TfrmTblCreate::FormShow()
{
    TDatabaseDialog::FormShow();
    if (CloneMode)
        setWindowTitle(QStringLiteral("Clone Table"));
    m_older = olderBuild();
    m_lobTypes = !m_older && qdAtLeast("3.0");
    // Emptied first, so that showing the dialog again does not list each type twice.
    cbxColType->clear();
    for (const std::string& type : database::typeList(m_lobTypes, m_older))
        cbxColType->addItem(q(type));
    // No type is selected at the start; the length field keeps its general form until the user
    // chooses one.
    cbxColType->setCurrentIndex(-1);
    LOBSize.clear();
    LOBStrategy.clear();
    LOBStorage.clear();
    // The column count tells whether the LOB columns are already there: the first show takes it
    // from 5 to 7, and a second show leaves it alone.
    if (m_lobTypes && lvDDL->columnCount() == 5) {
        lvDDL->addColumn(QStringLiteral("LOB Strategy"), 100);
        lvDDL->addColumn(QStringLiteral("LOB Storage"), 150);
    }
    // The owner list stays enabled for every account: the DBA check on a change decides.
    fillOwners(cbxOwner);
    // Without a sent query no reply follows, so the cursor is reset here.
    if (!sendQuery(kTablespaces, m_older ? database::olderTablespacesQuery() : database::tablespacesQuery()))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmTblCreate::FormActivate()
{
    edtTblName->setFocus();
}

void TfrmTblCreate::ReadTablespaces(const database::SQLPiece& piece)
{
    if (piece.outcome == database::SQLPiece::Outcome::Error)
        return; // shown
    if (piece.outcome == database::SQLPiece::Outcome::NoRows) {
        // The dialog can be destroyed while the message box is open, so the result is set only
        // after this pointer has been tested.
        const QPointer<TfrmTblCreate> self(this);
        GenFuncs::ShowWarningBox("No tablespaces exist for this database. You must create a tablespace before you can "
                                 "create a table. Please retry this procedure after creating a tablespace.");
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    }
    for (const database::Row& row : piece.rows)
        if (m_older || row[0] != "TEMP") // the older build's tablespace table lists TEMP for tables too
            cbxTSpace->addItem(q(row[0]));
    // The answer may come in several pieces; selecting and cloning wait for the last.
    if (!piece.last)
        return;
    // A tablespace has to be selected before the cloning starts, because ReadSourceColumns passes
    // the selected name to cloneRow.
    if (cbxTSpace->count() > 0)
        cbxTSpace->setCurrentIndex(0);
    if (CloneMode)
        requestClone();
}

void TfrmTblCreate::requestClone()
{
    // The browser's requests can run events while they wait, and the dialog or the browser may be
    // gone afterwards. That is why this pointer is tested and browser() asked again after a
    // request.
    const QPointer<TfrmTblCreate> self(this);
    if (m_lobTypes) {
        if (TfrmBase* base = browser()) {
            // The browser's own waits: its lists hold the names the LOB columns refer to by id.
            base->WaitingReply = true;
            base->GetColumnNames(SrcOwner, SrcTable);
            if (!self)
                return;
            if ((base = browser())) {
                base->WaitingReply = true;
                base->GetTablespaceNames();
            }
            if (!self)
                return;
        }
    }
    const std::string query = m_older ? database::olderCloneColumnsQuery(SrcOwner, SrcTable)
                                      : database::cloneColumnsQuery(SrcOwner, SrcTable);
    // Sent after the name lists have been requested, so that they can serve when the columns
    // arrive. If there is no browser the query still goes out.
    if (!sendQuery(kSourceColumns, query))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmTblCreate::ReadSourceColumns(const database::SQLPiece& piece)
{
    if (piece.outcome != database::SQLPiece::Outcome::Rows)
        return; // an error was shown; no rows: nothing to clone
    // The note collects remarks over all pieces of one answer: it is emptied at the first piece
    // and logged once at the last.
    if (piece.first)
        m_cloneNote.clear();
    const TfrmBase* base = browser();
    // An empty set of names for when the browser is gone; cloneRow is then called with nothing to
    // look up.
    static const CatalogueNames none;
    for (const database::Row& values : piece.rows)
        addRow(m_older ? database::olderCloneRow(values)
                       : database::cloneRow(values, m_lobTypes, cbxTSpace->currentText().toStdString(),
                                            base ? base->TablespaceNames : none, base ? base->ColumnNames : none,
                                            m_cloneNote));
    if (piece.last && !m_cloneNote.empty() && frmMain)
        frmMain->LogDebug("\r\n>> Clone Table: " + m_cloneNote);
}

// --- the column list --------------------------------------------------------------------------------------------

database::ColumnRow TfrmTblCreate::rowOf(const ui::TListItem& item)
{
    // The caption is the first column, so SubItem(n) belongs to list column n + 1: SubItem(0) is
    // the data type and SubItem(3) the default value.
    database::ColumnRow row;
    row.name = item.Caption().toStdString();
    row.type = item.SubItem(0).toStdString();
    row.length = item.SubItem(1).toStdString();
    // Only the exact text "No" means that nulls are refused; any other text, even an empty one,
    // reads as Null OK.
    row.nullOK = item.SubItem(2) != QLatin1String("No");
    row.defaultValue = item.SubItem(3).toStdString();
    row.lobStrategy = item.SubItem(4).toStdString();
    row.lobStorage = item.SubItem(5).toStdString();
    return row;
}

void TfrmTblCreate::writeRow(ui::TListItem& item, const database::ColumnRow& row) const
{
    item.setCaption(q(row.name));
    const QStringList cells{
        q(row.type),         q(row.length),      row.nullOK ? QStringLiteral("Yes") : QStringLiteral("No"),
        q(row.defaultValue), q(row.lobStrategy), q(row.lobStorage)};
    // The number of list columns without the caption: 7 - 1 with LOB types, 5 - 1 without.
    const int count = m_lobTypes ? 6 : 4;
    for (int index = 0; index < count; ++index) {
        // Cells that exist are overwritten and missing ones appended, so the same code fills a new
        // row, replaces an edited one and swaps two rows.
        if (index < item.SubItems().size())
            item.setSubItem(index, cells[index]);
        else
            item.addSubItem(cells[index]);
    }
}

void TfrmTblCreate::addRow(const database::ColumnRow& row)
{
    ui::TListItem* item = lvDDL->add();
    writeRow(*item, row);
}

std::vector<database::ColumnRow> TfrmTblCreate::rows() const
{
    // The list's order becomes the order of the columns handed to createTableStatement, which is
    // what the move buttons are for.
    std::vector<database::ColumnRow> list;
    for (int index = 0; index < lvDDL->count(); ++index)
        list.push_back(rowOf(*lvDDL->item(index)));
    return list;
}

std::vector<std::string> TfrmTblCreate::tablespaces() const
{
    std::vector<std::string> names;
    for (int index = 0; index < cbxTSpace->count(); ++index)
        names.push_back(cbxTSpace->itemText(index).toStdString());
    return names;
}

ui::TListItem* TfrmTblCreate::selectedRow() const
{
    return lvDDL->selected();
}

void TfrmTblCreate::lvDDLClick()
{
    // Every row button needs exactly one selected row, and moving also needs a second row to
    // change places with. At the first or last row both move buttons stay enabled, and
    // btnMoveClick beeps instead.
    const bool one = lvDDL->selCount() == 1;
    btnEdit->setEnabled(one);
    btnDelete->setEnabled(one);
    btnMoveUp->setEnabled(one && lvDDL->count() >= 2);
    btnMoveDn->setEnabled(one && lvDDL->count() >= 2);
}

// --- the editor -------------------------------------------------------------------------------------------------

void TfrmTblCreate::setLengthField(bool editable, const QString& text)
{
    // The old text is replaced in both states, so a length typed for the previous type is not
    // carried over to a new one.
    edtColLength->setText(text);
    edtColLength->setReadOnly(!editable);
    edtColLength->setEnabled(editable);
    edtColLength->setStyleSheet(editable ? QString() : QStringLiteral("background: lightgray"));
}

void TfrmTblCreate::cbxColTypeChange()
{
    const database::DataType type = database::dataType(cbxColType->currentText().toStdString());
    btnStorOpts->setEnabled(type.kind == database::TypeClass::Lob);
    switch (type.kind) {
    case database::TypeClass::Lob:
        btnStorOpts->setVisible(true);
        edtColLength->setVisible(false);
        // A hidden length would still be read by editorEntry, so it is emptied along with hiding
        // the field.
        edtColLength->clear();
        lblLength->setText(QString());
        btnStorOpts->setFocus();
        break;
    case database::TypeClass::Fixed:
        // The word is real field text, not just a display: editorEntry passes "Fixed" on as the
        // column's length.
        setLengthField(false, QStringLiteral("Fixed"));
        edtColLength->setVisible(true);
        btnStorOpts->setVisible(false);
        lblLength->setText(QStringLiteral("Length:"));
        chkColNullOK->setFocus();
        break;
    default:
        setLengthField(true, QString());
        edtColLength->setVisible(true);
        btnStorOpts->setVisible(false);
        lblLength->setText(QStringLiteral("Length:"));
        edtColLength->setFocus();
        break;
    }
}

void TfrmTblCreate::chkColNullOKClick()
{
    // A change in either direction drops the default value, and a ticked box locks the field: an
    // entry made here allows nulls or has a default, not both.
    edtColDefault->clear();
    const bool checked = chkColNullOK->isChecked();
    edtColDefault->setEnabled(!checked);
    edtColDefault->setStyleSheet(checked ? QStringLiteral("background: lightgray") : QString());
    if (!checked)
        edtColDefault->setFocus();
}

void TfrmTblCreate::cbxOwnerChange()
{
    ownerChanged(cbxOwner, "Your account does not have the DBA privilege required to create a table for a different "
                           "owner.");
}

database::ColumnEntry TfrmTblCreate::editorEntry() const
{
    database::ColumnEntry entry;
    entry.name = fieldText(edtColName);
    entry.type = cbxColType->currentText().toStdString();
    entry.length = edtColLength->text().toStdString();
    entry.nullOK = chkColNullOK->isChecked();
    entry.defaultValue = edtColDefault->text().toStdString();
    // These come from the last Storage dialog rather than from a widget. ClearEditor empties them,
    // so one column's options do not pass to the next.
    entry.lobSize = LOBSize;
    entry.lobStrategy = LOBStrategy;
    entry.lobStorage = LOBStorage;
    return entry;
}

void TfrmTblCreate::ClearEditor()
{
    // setText does not emit textEdited, so putting the placeholder in leaves Add disabled until
    // the user types a name.
    edtColName->setText(QString::fromLatin1(database::kPlaceholder));
    cbxColType->setCurrentIndex(-1);
    btnStorOpts->setVisible(false);
    btnStorOpts->setEnabled(false);
    edtColLength->setVisible(true);
    setLengthField(true, QString());
    lblLength->setText(QStringLiteral("Length:"));
    LOBSize.clear();
    LOBStrategy.clear();
    LOBStorage.clear();
    chkColNullOK->setChecked(false);
    // btnEditClick may have locked the box for a column with a default value, so it is unlocked
    // here.
    chkColNullOK->setEnabled(true);
    edtColDefault->clear();
    edtColDefault->setEnabled(true);
    edtColDefault->setStyleSheet(QString());
    btnAdd->setEnabled(false);
    btnReplace->setEnabled(false);
    edtColName->setFocus();
}

void TfrmTblCreate::btnClearClick()
{
    ClearEditor();
}

void TfrmTblCreate::btnAddClick()
{
    // The flag set by Edit ends here; until then btnStorOptsClick hands it on to the options
    // dialog.
    EditMode = false;
    const database::ColumnEntry entry = editorEntry();
    // The entry is compared with the rows already in the list before it is added, and a refusal
    // leaves both the list and the editor as they were.
    if (const auto refusal = database::checkColumn(entry, rows(), m_lobTypes, m_older)) {
        refuse(*refusal);
        return;
    }
    ui::TListItem* item = lvDDL->add();
    writeRow(*item, database::rowOf(entry, m_lobTypes));
    // Clears the earlier selection first, so that the new row is the only one selected and the row
    // buttons apply to it.
    lvDDL->clearSelection();
    item->setSelected(true);
    ClearEditor();
    btnCreate->setEnabled(true);
    // Selects the placeholder that ClearEditor has just put in, so that the next name typed
    // replaces it.
    edtColName->selectAll();
    edtColName->setFocus();
}

void TfrmTblCreate::btnReplaceClick()
{
    ui::TListItem* item = selectedRow();
    if (!item)
        return;
    // As the Part has it, without Add's checks; Create checks every row before anything is sent.
    writeRow(*item, database::rowOf(editorEntry(), m_lobTypes));
    ClearEditor();
    btnCreate->setEnabled(true);
    edtColName->setFocus();
}

void TfrmTblCreate::btnEditClick()
{
    const ui::TListItem* item = selectedRow();
    if (!item)
        return;
    // Stays set until the next Add, even if the editor is cleared in between.
    EditMode = true;
    const database::ColumnRow row = rowOf(*item);
    edtColName->setText(q(row.name));
    cbxColType->setCurrentText(q(row.type));
    // Choosing the type in code does not run cbxColTypeChange, so the three cases are set up here.
    // This also lets the row's own length be kept instead of an empty field.
    const database::DataType type = database::dataType(row.type);
    if (type.kind == database::TypeClass::Lob) {
        btnStorOpts->setVisible(true);
        btnStorOpts->setEnabled(true);
        edtColLength->setVisible(false);
        edtColLength->clear();
        lblLength->setText(QString());
    } else if (type.kind == database::TypeClass::Fixed) {
        edtColLength->setVisible(true);
        btnStorOpts->setVisible(false);
        setLengthField(false, QStringLiteral("Fixed"));
    } else {
        edtColLength->setVisible(true);
        btnStorOpts->setVisible(false);
        setLengthField(true, q(row.length).trimmed());
    }
    chkColNullOK->setChecked(row.nullOK);
    chkColNullOK->setEnabled(true);
    // setChecked does not emit clicked, so chkColNullOKClick does not run and the default field
    // has to follow the box here.
    if (row.nullOK) {
        edtColDefault->clear();
        edtColDefault->setEnabled(false);
        edtColDefault->setStyleSheet(QStringLiteral("background: lightgray"));
    } else {
        edtColDefault->setText(q(row.defaultValue));
        edtColDefault->setEnabled(true);
        edtColDefault->setStyleSheet(QString());
    }
    // A default value outweighs Null OK. For a row reading "Yes" with default 0, the branch above
    // has just emptied and locked the field; here the 0 returns, the box is unticked and it stays
    // locked until the editor is cleared.
    if (!row.defaultValue.empty()) {
        chkColNullOK->setChecked(false);
        chkColNullOK->setEnabled(false);
        edtColDefault->setText(q(row.defaultValue));
        edtColDefault->setEnabled(true);
    }
    edtColName->setFocus();
    // Both are open after Edit: Replace overwrites the selected row, and Add takes the edited
    // entry as a further column if checkColumn accepts it.
    btnAdd->setEnabled(true);
    btnReplace->setEnabled(true);
}

void TfrmTblCreate::btnDeleteClick()
{
    ui::TListItem* item = selectedRow();
    if (!item)
        return;
    // Read before the row is deleted, since the item cannot be asked afterwards.
    const int index = item->Index();
    lvDDL->deleteItem(item);
    // With no row left there is nothing to select, so the row buttons are turned off here
    // directly.
    if (lvDDL->count() == 0) {
        for (QPushButton* each : {btnEdit, btnMoveUp, btnMoveDn, btnDelete})
            each->setEnabled(false);
        return;
    }
    lvDDL->clearSelection();
    // Selects the row that has moved into the gap, or the new last one: of five rows, deleting
    // index 1 selects index 1 again, and deleting index 4 selects index 3.
    lvDDL->item(std::min(index, lvDDL->count() - 1))->setSelected(true);
}

void TfrmTblCreate::btnMoveClick(QObject* sender)
{
    ui::TListItem* item = selectedRow();
    if (!item)
        return;
    // The direction comes from the sender's object name; any other sender, or none, means down.
    const bool up = sender && sender->objectName() == QLatin1String("btnMoveUp");
    const int index = item->Index();
    const int to = up ? index - 1 : index + 1;
    // With three rows, moving index 0 up gives -1 and moving index 2 down gives 3; both only beep.
    if (to < 0 || to >= lvDDL->count()) {
        ui::beep();
        return;
    }
    ui::TListItem* other = lvDDL->item(to);
    // The two items stay where they are and exchange their contents. The first row is copied
    // before it is overwritten, or its values would be lost.
    const database::ColumnRow moved = rowOf(*item);
    writeRow(*item, rowOf(*other));
    writeRow(*other, moved);
    lvDDL->clearSelection();
    // The selection follows the moved column, so repeated clicks carry the same column further.
    other->setSelected(true);
}

void TfrmTblCreate::btnStorOptsClick()
{
    // Emptied before the dialog opens, so cancelling it leaves the column without options rather
    // than with the previous ones.
    LOBSize.clear();
    LOBStrategy.clear();
    LOBStorage.clear();
    if (!frmMain)
        return;
    const QPointer<TfrmTblCreate> self(this);
    // The options dialog writes its choice into this local through Result, so the result can be
    // read after it has closed.
    std::optional<database::LobOptions> chosen;
    const DialogResult result = openDialog<TfrmStorOpts>(*frmMain, this, [&](TfrmStorOpts& options) {
        options.EditMode = EditMode;
        options.Creator = this;
        options.Result = &chosen;
    });
    if (!self)
        return;
    // An OK without stored options changes nothing, so both conditions are needed before the texts
    // are made.
    if (result.result == ui::ModalResult::Ok && chosen) {
        LOBSize = database::lobSizeText(*chosen);
        LOBStrategy = database::lobStrategyText(*chosen);
        LOBStorage = database::lobStorageText(*chosen);
    }
    chkColNullOK->setFocus();
}

// --- Create -----------------------------------------------------------------------------------------------------

bool TfrmTblCreate::nameInUse(const std::string& sql, bool& exists)
{
    // Returns true only if an answer came, and only then writes exists; on a failed send, a broken
    // wait or a timeout the caller's value is left as it was.
    const QPointer<TfrmTblCreate> self(this);
    // Both flags are set before the query goes out, because ReadNameCheck sets them from the reply
    // while this method waits.
    NameExists = false;
    WaitingReply = true;
    if (!sendQuery(kNameCheck, sql))
        return false;
    // If the dialog is gone after the wait, its members must not be read; the caller tests its own
    // pointer for the same reason.
    if (!waitForReply() || !self)
        return false;
    if (WaitTimedOut) {
        GenFuncs::ShowErrorBox(kNameCheckTimedOut);
        return false;
    }
    exists = NameExists;
    return true;
}

void TfrmTblCreate::btnCreateClick()
{
    // Checks that need no server come first, so a bad name, an empty list or a bad row is refused
    // before any query is sent.
    const std::string table = fieldText(edtTblName);
    if (const auto refusal = database::checkTableName(table)) {
        refuse(*refusal);
        return;
    }
    // The list, the name and the owner are read once, before the waits, and the statement is built
    // from these copies. The tablespace is read only when the statement is sent.
    const std::vector<database::ColumnRow> list = rows();
    if (list.empty()) {
        refuse(nullptr, "You must first define columns.");
        return;
    }
    // Needed although Add checks its entries: replaced and cloned rows reach the list without
    // checkColumn. The first bad row ends the attempt.
    for (const database::ColumnRow& row : list) {
        if (const auto refusal = database::checkRow(row)) {
            refuse(nullptr, refusal->text);
            return;
        }
    }
    const std::string owner = cbxOwner->currentText().toStdString();
    const QPointer<TfrmTblCreate> self(this);
    // Create stays disabled while a check waits, so that a second click cannot send a second check.
    btnCreate->setEnabled(false);
    bool exists = false;
    const bool answered = nameInUse(database::tableNameQuery(table, owner), exists);
    if (!self)
        return;
    // Without an answer exists is still false, so Create is enabled again but the duplicate name
    // message is left out.
    if (!answered || exists) {
        btnCreate->setEnabled(true);
        if (exists)
            refuse(edtTblName, kTablesExist);
        return;
    }
    // Tables and views are asked about first, synonyms second. exists is false at this point, so a
    // failed second check cannot show a leftover result.
    const bool answeredSynonyms = nameInUse(database::synonymNameQuery(table, owner), exists);
    if (!self)
        return;
    if (!answeredSynonyms || exists) {
        btnCreate->setEnabled(true);
        if (exists)
            refuse(edtTblName, kSynonymsExist);
        return;
    }
    btnOK->setText(QStringLiteral("Done"));
    // Once the statement is on its way Create stays disabled, so it cannot be sent twice while the
    // reply is pending.
    if (!sendStatement(kCreate, database::createTableStatement(owner, table, cbxTSpace->currentText().toStdString(),
                                                               list, m_lobTypes, m_older)))
        btnCreate->setEnabled(true);
}

void TfrmTblCreate::ReadNameCheck(const database::SQLPiece& piece)
{
    if (!piece.first)
        return; // the rows of an answer already judged
    // A failed check counts as a name not in use.
    NameExists = piece.outcome == database::SQLPiece::Outcome::Rows;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // Dropped last, after NameExists has been set, because nameInUse reads NameExists as soon as
    // its wait is over.
    WaitingReply = false;
}

void TfrmTblCreate::ReadCreateReply(const database::SQLPiece& piece)
{
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (piece.outcome == database::SQLPiece::Outcome::Error)
        return; // shown; Add, Replace or a key in the table name enables Create again
    // Any outcome but an error counts as created, since such a statement returns no rows. Setting
    // the modal result closes the dialog.
    Hint = DialogHint::Modified;
    setModalResult(ui::ModalResult::Ok);
}

void TfrmTblCreate::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // The kind sent with a query comes back with its reply and picks the reader; replies of other
    // kinds are dropped.
    switch (kind) {
    case kTablespaces:
        ReadTablespaces(readPiece(message));
        break;
    case kSourceColumns:
        ReadSourceColumns(readPiece(message));
        break;
    case kNameCheck:
        ReadNameCheck(readPiece(message, false));
        break;
    case kCreate:
        ReadCreateReply(readPiece(message));
        break;
    default:
        break;
    }
}

} // namespace arkadmin
