/*
 * Edits a tablespace's subspaces in a list view and turns them into a create or alter statement.
 * On opening, a newer build first asks for the system defaults and then, for an existing
 * tablespace, its subspaces; an older build shows OlderTablespacePanel instead. On a newer build
 * the list is the only store of the rows: addRow and writeRow put a Subspace into cells, and
 * subspaces() reads them back for editing and for the statement. Column order, cell order and row
 * numbers therefore have to agree. The dialog can be destroyed during a modal step, so a QPointer
 * is checked before members are used again.
 */
#include "admin/database/TSCreate.h"

#include "admin/browser/Base.h"
#include "admin/database/SQLText.h"
#include "admin/database/OlderTablespacePanel.h"
#include "admin/database/Subspace.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ClientPanel.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/QRptLV.h"
#include "admin/frame/XMLData.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The position is the meaning: cell 0 is a row's caption and cell n its sub-item n-1. The count,
// 11, is also passed to SetupReport in btnPrintClick, so a new column changes both.
constexpr const char* kColumns[] = {"#",   "Type", "Group", "VSET",    "FSET",   "ATF",
                                    "VTF", "EDC",  "Ext, MB", "Hold", "Hold Sp"};
constexpr const char* kTooMuchDefaults =
    "There is too much data to be processed correctly. Error occurred collecting XML data in FillSysParams().";

} // namespace

TfrmTSCreate::TfrmTSCreate(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmTSCreate"));
    setWindowTitle(QStringLiteral("Create Tablespace"));
    edtTSName = new QLineEdit;
    edtTSName->setObjectName(QStringLiteral("edtTSName"));
    nameField(edtTSName);
    lvSubspaces = new ui::TListView;
    lvSubspaces->setObjectName(QStringLiteral("lvSubspaces"));
    for (const char* caption : kColumns)
        lvSubspaces->addColumn(QString::fromLatin1(caption), caption[0] == '#' ? 30 : 70);
    btnAdd = namedButton("btnAdd", "Add...");
    btnProps = namedButton("btnProps", "Properties...");
    btnProps->setEnabled(false);
    btnRemove = namedButton("btnRemove", "Remove");
    btnRemove->setEnabled(false);
    btnPrint = namedButton("btnPrint", "Print");
    btnPrint->setToolTip(QStringLiteral("Print list"));
    btnCreate = namedButton("btnCreate", "Create");
    btnCreate->setEnabled(false);
    btnOK = btnCreate;
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnCreate);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    pnlOlderStorage = new OlderTablespacePanel;
    pnlOlderStorage->setVisible(false);
    addField("name", edtTSName);
    addField("list", lvSubspaces);

    ui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    ui::connect(btnProps, &QPushButton::clicked, this, [this] { btnPropsClick(); });
    ui::connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    ui::connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    ui::connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    // textEdited fires for the user's edits only, not for setText, so a name put in by code
    // doesn't enable Create.
    ui::connect(edtTSName, &QLineEdit::textEdited, this, [this] { edtTSNameChange(); });
    lvSubspaces->OnSelectItem = [this] { lvSubspacesSelectItem(); };
    lvSubspaces->OnDblClick = [this] {
        if (btnProps->isEnabled())
            btnPropsClick();
    };

    auto* layout = new QVBoxLayout(this);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("Tablespace name:")));
    name->addWidget(edtTSName, 1);
    layout->addLayout(name);
    layout->addWidget(new QLabel(QStringLiteral("Subspaces:")));
    auto* list = new QHBoxLayout;
    list->addWidget(lvSubspaces, 1);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* each : {btnAdd, btnProps, btnRemove, btnPrint})
        listButtons->addWidget(each);
    listButtons->addStretch(1);
    list->addLayout(listButtons);
    layout->addLayout(list, 1);
    layout->addWidget(pnlOlderStorage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(860, 320);
}

// --- opening ----------------------------------------------------------------------------------------------------

void TfrmTSCreate::FormShow()
{
    TDatabaseDialog::FormShow();
    // The text in the name field at show time picks the mode: kPlaceholder means a new tablespace,
    // any other text names an existing one. It has to be in place before the dialog is shown.
    AlterMode = edtTSName->text() != QLatin1String(database::kPlaceholder);
    if (AlterMode)
        SetAlterMode();
    m_older = olderBuild();
    if (m_older) {
        for (QWidget* subspaceControl : std::initializer_list<QWidget*>{lvSubspaces, btnAdd, btnProps, btnRemove, btnPrint})
            subspaceControl->setVisible(false);
        pnlOlderStorage->setVisible(true);
        // The subspace list is hidden here, so its edits can't enable the button: altering starts
        // with it enabled, while creating waits for a typed name.
        btnCreate->setEnabled(AlterMode);
        const QPointer<TfrmTSCreate> self(this);
        if (TfrmBase* base = browser())
            pnlOlderStorage->fill(*base, [self] { return !self.isNull(); });
        return;
    }
    // The defaults are asked with a command, not SQL, so the reply type is switched for this
    // request; defaultsRead sets the one the subspace query needs.
    ReplyType = MT_COMMAND;
    ReplyBuffer.clear();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // A request that can't be sent goes straight to the next step, so an existing tablespace still
    // gets its subspaces listed.
    if (!sendRequest(kSystemDefaults, "SHOW SYSTEM * /XML"))
        defaultsRead();
}

// Altering can change existing rows only: the name is fixed, and Add and Remove are hidden, not
// just disabled, so lvSubspacesSelectItem can't bring Remove back.
void TfrmTSCreate::SetAlterMode()
{
    setWindowTitle(QStringLiteral("Alter Tablespace"));
    edtTSName->setReadOnly(true);
    edtTSName->setStyleSheet(QStringLiteral("background-color: palette(window);"));
    btnAdd->setVisible(false);
    btnRemove->setVisible(false);
    btnCreate->setText(QStringLiteral("Alter"));
}

void TfrmTSCreate::FormActivate()
{
    if (!AlterMode)
        edtTSName->setFocus();
}

void TfrmTSCreate::FillSysParams(std::span<const uint8_t> message)
{
    const QPointer<TfrmTSCreate> self(this);
    const Pieces step = collect(message, kTooMuchDefaults);
    // Nothing is parsed until collect stops asking to wait. The dialog can be gone after collect
    // or readDocument, so self is tested before a member is used again.
    if (!self || step == Pieces::Wait)
        return;
    if (step == Pieces::Parse) {
        const std::unique_ptr<TXMLData> xml = readDocument("X244");
        if (!self)
            return;
        if (xml && xml->OpenList("SYSINFO") > 0 && xml->AtElement()) {
            bool any = false;
            // An element with another name takes the continue, which in a do-while jumps to the
            // condition, so Next() still advances and the loop can end.
            do {
                const std::string name = xml->GetText("SYSNAME");
                const std::string value = xml->GetText("SYSVAL");
                if (name == "ATF")
                    DefaultATF = value;
                else if (name == "VTF")
                    DefaultVTF = value;
                else if (name == "EDC")
                    DefaultEDC = value;
                else
                    continue;
                any = true;
            } while (xml->Next());
            if (any)
                SysDefaults = database::systemDefaultsText(DefaultATF, DefaultVTF, DefaultEDC);
        }
    }
    // Whatever the defaults gave, an existing tablespace's subspaces are listed.
    defaultsRead();
}

// Both the answered and the unsent defaults request end here. The reply type has to change before
// RequestSubspaces sends its SQL; for a new tablespace nothing more is requested.
void TfrmTSCreate::defaultsRead()
{
    requestEnded();
    ReplyType = MT_QDREQUEST;
    if (AlterMode)
        RequestSubspaces();
}

void TfrmTSCreate::RequestSubspaces()
{
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    const std::string query = "SELECT * FROM SYSADM.SYSTBLSPACES, SYSADM.SYSARKSPACES WHERE TSNAME=" +
                              database::literal(edtTSName->text().toStdString()) +
                              " AND SYSADM.SYSARKSPACES.TSID = SYSADM.SYSTBLSPACES.ID";
    if (!sendQuery(kSubspaces, query))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Appends the rows of each piece and waits for the last before selecting, so the first row is
// selected once and the list is complete by then.
void TfrmTSCreate::ReadSubspaces(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    for (const database::Row& row : piece.rows)
        addRow(database::subspaceFromCatalogue(row));
    if (!piece.last || piece.outcome != database::SQLPiece::Outcome::Rows || lvSubspaces->count() == 0)
        return;
    lvSubspaces->clearSelection();
    lvSubspaces->item(0)->setSelected(true);
    btnProps->setEnabled(true);
    lvSubspaces->setFocus();
}

// --- the list ---------------------------------------------------------------------------------------------------

std::vector<database::Subspace> TfrmTSCreate::subspaces() const
{
    std::vector<database::Subspace> rows;
    for (int index = 0; index < lvSubspaces->count(); ++index) {
        const ui::TListItem* item = lvSubspaces->item(index);
        std::vector<std::string> cells{item->Caption().toStdString()};
        for (const QString& cell : item->SubItems())
            cells.push_back(cell.toStdString());
        rows.push_back(database::Subspace::fromCells(cells));
    }
    return rows;
}

// Works for a fresh row and a filled one: missing sub-items are added, present ones overwritten.
// cells[3], for example, becomes sub-item 2 and shows under VSET.
void TfrmTSCreate::writeRow(int index, const database::Subspace& row)
{
    ui::TListItem* item = lvSubspaces->item(index);
    const std::vector<std::string> cells = row.cells();
    item->setCaption(q(cells[0]));
    for (size_t cell = 1; cell < cells.size(); ++cell) {
        if (int(cell - 1) < item->SubItems().size())
            item->setSubItem(int(cell - 1), q(cells[cell]));
        else
            item->addSubItem(q(cells[cell]));
    }
}

void TfrmTSCreate::addRow(const database::Subspace& row)
{
    lvSubspaces->add();
    writeRow(lvSubspaces->count() - 1, row);
}

// Runs the subspace dialog on a copy, so a cancelled edit leaves row as it was. False can also
// mean that this dialog is gone, so callers must return at once without touching members.
bool TfrmTSCreate::editSubspace(database::Subspace& row, bool properties)
{
    if (!frmMain)
        return false;
    const QPointer<TfrmTSCreate> self(this);
    database::Subspace chosen = row;
    const std::string defaults = SysDefaults;
    const int32_t connection = ConnId;
    const DialogResult result = openDialog<TfrmSubspace>(*frmMain, this, [&](TfrmSubspace& dialog) {
        dialog.ConnId = connection;
        dialog.PropsMode = properties;
        dialog.lblDefaults->setText(q(defaults));
        dialog.Result = &chosen;
        if (properties) {
            dialog.setWindowTitle(QStringLiteral("Properties"));
            dialog.btnAdd->setText(QStringLiteral("OK"));
            dialog.preset(row);
        }
    });
    if (!self || result.result != ui::ModalResult::Ok)
        return false;
    // The subspace dialog has no field for the number, so the row's own is put back over whatever
    // the result carries.
    const std::string number = row.number;
    row = chosen;
    row.number = number;
    return true;
}

void TfrmTSCreate::btnAddClick()
{
    database::Subspace row;
    // Numbers start at 0, so the count is the next free one: with rows 0 and 1 the new row is 2.
    // btnRemoveClick renumbers to keep this true.
    row.number = std::to_string(lvSubspaces->count());
    if (!editSubspace(row, false))
        return;
    addRow(row);
    if (!edtTSName->text().trimmed().isEmpty())
        btnCreate->setEnabled(true);
}

void TfrmTSCreate::btnPropsClick()
{
    const ui::TListItem* selected = lvSubspaces->selected();
    if (!selected)
        return;
    // The position is kept for use after the edit rather than the item pointer, as the list may
    // change while the modal dialog is open. The search ends because the selected item is in the
    // list.
    int index = 0;
    while (lvSubspaces->item(index) != selected)
        ++index;
    database::Subspace row = subspaces()[size_t(index)];
    if (!editSubspace(row, true))
        return;
    if (index < lvSubspaces->count()) // the row is still there
        writeRow(index, row);
    // In alter mode on a newer build this is what first enables the button, so a tablespace with
    // no confirmed edit can't be sent.
    btnCreate->setEnabled(true);
}

void TfrmTSCreate::btnRemoveClick()
{
    ui::TListItem* selected = lvSubspaces->selected();
    if (!selected)
        return;
    if (AdminPrefs.ConfirmDel) {
        const QPointer<TfrmTSCreate> self(this);
        const bool remove = confirm("Remove subspace #" + selected->Caption().toStdString() + "?");
        if (!self || !remove)
            return;
        // The pointer from before the question may be stale, so the selection is read again.
        selected = lvSubspaces->selected();
        if (!selected)
            return;
    }
    lvSubspaces->deleteItem(selected);
    // After removing row 1 of 0, 1, 2 the old row 2 becomes 1, so the numbers stay without gaps.
    for (int index = 0; index < lvSubspaces->count(); ++index)
        lvSubspaces->item(index)->setCaption(QString::number(index));
    if (lvSubspaces->count() == 0) {
        btnProps->setEnabled(false);
        btnRemove->setEnabled(false);
        btnCreate->setEnabled(false);
    }
}

void TfrmTSCreate::lvSubspacesSelectItem()
{
    const bool one = lvSubspaces->selCount() == 1;
    btnRemove->setEnabled(one);
    btnProps->setEnabled(one);
}

// A typed name alone is enough on an older build; otherwise at least one subspace has to be
// listed.
void TfrmTSCreate::edtTSNameChange()
{
    if (m_older || lvSubspaces->count() > 0)
        btnCreate->setEnabled(true);
}

// --- print, create ----------------------------------------------------------------------------------------------

void TfrmTSCreate::btnPrintClick()
{
    if (lvSubspaces->count() == 0) {
        GenFuncs::ShowErrorBox("There are no items in the list to print.");
        return;
    }
    if (!frmMain)
        return;
    const QString database = QString::fromStdString(currentDatabase());
    const QString source = q(frmMain->Intf() ? frmMain->Intf()->SystemName : std::string());
    auto* report = new TfrmQRptLV(frmMain->pnlClient); // released by previewAndRelease
    report->frmMain = frmMain;
    report->TotalCaption = QStringLiteral("Subspaces");
    report->Orientation = QPageLayout::Landscape;
    const QScreen* screen = QGuiApplication::primaryScreen();
    report->PixelsPerInch = screen ? screen->logicalDotsPerInch() : 96.0;
    if (!report->SetupReport(database, edtTSName->text() + " Subspaces", 11, lvSubspaces))
        return; // the coding error closed the report form
    previewAndRelease(report, "Arkelon " + source + " Subspaces");
}

void TfrmTSCreate::btnCreateClick()
{
    const std::string name = edtTSName->text().toStdString();
    const database::TablespaceStatement built = m_older ? pnlOlderStorage->statement(name, AlterMode)
                                                        : database::tablespaceStatement(name, subspaces(), AlterMode);
    // A refusal is shown at the name field if it concerns the name, else at the panel or the list,
    // whichever the build uses.
    if (!built.refusal.empty()) {
        refuse(built.aboutName ? edtTSName : m_older ? static_cast<QWidget*>(pnlOlderStorage) : lvSubspaces,
               built.refusal);
        return;
    }
    // The button stays off until the reply, so the statement isn't sent twice; a failed send gets
    // no reply, so both changes are undone below.
    btnCreate->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    if (!sendStatement(kStatement, built.statement)) {
        btnCreate->setEnabled(true);
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    }
}

void TfrmTSCreate::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kStatement:
        // Enabled before the outcome is read, so after a database error the user can correct the
        // values and try again.
        btnCreate->setEnabled(true);
        if (readPiece(message).outcome == database::SQLPiece::Outcome::Error)
            return; // shown; the dialog stays open
        Hint = DialogHint::Modified;
        setModalResult(ui::ModalResult::Ok);
        break;
    case kSystemDefaults:
        FillSysParams(message);
        break;
    case kSubspaces:
        ReadSubspaces(message);
        break;
    default:
        break;
    }
}

} // namespace arkadmin
