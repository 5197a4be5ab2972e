/*
 * Lets the user compose a view's query, by typing or from pick lists, and creates or alters the
 * view. Opening starts a chain of queries in which each last reply sends the next: the existing
 * text when altering, then the tables, then the synonyms. Altering is a DROP followed by a CREATE,
 * and if the CREATE is refused the kept text is sent to restore the view. Reply routes each answer
 * by the kind given with its request. CreateMode and m_dropped decide whether a DROP is needed and
 * what a refusal leads to.
 */
#include "admin/database/VuCreate.h"

#include "admin/browser/Base.h"
#include "admin/database/SQLText.h"
#include "admin/database/ViewText.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Beep.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace arkadmin {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return text;
}

constexpr const char* kDuplicate =
    "Duplicate name not allowed: the name chosen for the new view is the same as that of an existing table, view, or "
    "synonym owned by this account. These names must be unique across the database for this owner. Please choose "
    "another name for the new view.";

//! A typed key in the memo enables Create; an entry of a pick list dropped onto it goes in at the caret.
class MemoEvents : public QObject
{
public:
    MemoEvents(QObject* parent, std::function<void()> typed, std::function<void(QListWidget*)> dropped)
        : QObject(parent), m_typed(std::move(typed)), m_dropped(std::move(dropped))
    {
    }

    // Returns true only for drags and drops that come from a list widget, which keeps the watched
    // widget from handling them as well. Keys are only observed and go on to the memo.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Keys that yield no text, such as the arrows or Shift alone, change nothing and do
            // not enable the button.
            if (!static_cast<QKeyEvent*>(event)->text().isEmpty())
                m_typed();
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!qobject_cast<QListWidget*>(drag->source()))
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            auto* list = qobject_cast<QListWidget*>(drop->source());
            if (!list)
                return false;
            drop->acceptProposedAction();
            m_dropped(list);
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::function<void()> m_typed;
    std::function<void(QListWidget*)> m_dropped;
};

QListWidget* pickList(const char* name)
{
    auto* list = new QListWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setDragEnabled(true);
    // Entries can be dragged out, but the list takes no drops of its own.
    list->setDragDropMode(QAbstractItemView::DragOnly);
    return list;
}

} // namespace

TfrmVuCreate::TfrmVuCreate(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmVuCreate"));
    setWindowTitle(QStringLiteral("Create View"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    nameField(edtName);
    cbxOwner = new QComboBox;
    cbxOwner->setObjectName(QStringLiteral("cbxOwner"));
    edtOwner = new QLineEdit;
    edtOwner->setObjectName(QStringLiteral("edtOwner"));
    edtOwner->setReadOnly(true);
    // Hidden until FormShow, which shows either this field or the owner list according to the
    // mode.
    edtOwner->setVisible(false);
    mmoQuery = new QPlainTextEdit;
    mmoQuery->setObjectName(QStringLiteral("mmoQuery"));
    lstSymbols = pickList("lstSymbols");
    lstSymbols->setFlow(QListView::TopToBottom);
    lstSymbols->setWrapping(true); // in columns
    lstTables = pickList("lstTables");
    lstTables->setSortingEnabled(true);
    lstColumns = pickList("lstColumns");
    pgParts = new QTabWidget;
    pgParts->setObjectName(QStringLiteral("pgParts"));
    pgParts->addTab(lstSymbols, QStringLiteral("Syntax"));
    pgParts->addTab(lstTables, QStringLiteral("Tables/Views"));
    pgParts->addTab(lstColumns, QStringLiteral("Columns"));
    btnCreate = namedButton("btnCreate", "Create");
    btnCreate->setEnabled(false);
    // The same button under a second name, not another widget.
    btnOK = btnCreate;
    btnReset = namedButton("btnReset", "Reset");
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnCreate);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("name", edtName);
    addField("text", mmoQuery);

    ui::connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    ui::connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    ui::connect(cbxOwner, &QComboBox::activated, this, [this] { cbxOwnerChange(); });
    // textEdited fires for the user's typing only, so filling the field from code leaves Create
    // disabled.
    ui::connect(edtName, &QLineEdit::textEdited, this, [this] { btnCreate->setEnabled(true); });
    ui::connect(pgParts, &QTabWidget::currentChanged, this, [this] { pgPartsChange(); });
    for (QListWidget* list : {lstSymbols, lstTables, lstColumns})
        ui::connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { lstDblClick(list); });
    // A drop ends in the same method as a double click, so both insert an entry by the same rules.
    auto* events = new MemoEvents(
        this, [this] { btnCreate->setEnabled(true); }, [this](QListWidget* list) { lstDblClick(list); });
    // Keys arrive at the memo itself, drags and drops at its viewport, so the filter has to watch
    // both.
    mmoQuery->installEventFilter(events);
    mmoQuery->viewport()->installEventFilter(events);
    mmoQuery->viewport()->setAcceptDrops(true);
    // pickList switched drops off for this list, so they are switched on again here. With the
    // filter on its viewport, an entry dropped on the column list also goes into the view text.
    lstColumns->setAcceptDrops(true);
    lstColumns->viewport()->installEventFilter(events);

    auto* layout = new QVBoxLayout(this);
    auto* names = new QGridLayout;
    names->addWidget(new QLabel(QStringLiteral("View name:")), 0, 0);
    names->addWidget(edtName, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("Owner:")), 0, 2);
    auto* ownerPlace = new QHBoxLayout; // the list in create mode, the read-only field in alter mode
    ownerPlace->addWidget(cbxOwner);
    ownerPlace->addWidget(edtOwner);
    names->addLayout(ownerPlace, 0, 3);
    layout->addLayout(names);
    auto* body = new QHBoxLayout;
    auto* query = new QVBoxLayout;
    query->addWidget(new QLabel(QStringLiteral("View definition:")));
    query->addWidget(mmoQuery, 1);
    body->addLayout(query, 3);
    body->addWidget(pgParts, 2);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnReset);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(640, 380);
}

// --- opening ----------------------------------------------------------------------------------------------------

void TfrmVuCreate::FormShow()
{
    TDatabaseDialog::FormShow();
    // Read once per showing; lstDblClick relies on it later, so picked entries follow the same
    // build as the symbols listed here.
    m_older = olderBuild();
    lstSymbols->clear();
    for (const std::string& symbol : database::viewSymbols(m_older))
        lstSymbols->addItem(q(symbol));
    pgParts->setCurrentIndex(0);
    fillOwners(cbxOwner);
    // The caller chooses the mode through the name field: the placeholder means a new view, and
    // other text is the name of the view to alter.
    CreateMode = edtName->text() == QLatin1String(database::kPlaceholder);
    cbxOwner->setVisible(CreateMode);
    edtOwner->setVisible(!CreateMode);
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    if (CreateMode) {
        // In create mode there is no text to fetch, so the memo starts with "SELECT " and the
        // chain begins at the tables.
        btnResetClick();
        RequestTables();
        return;
    }
    setWindowTitle(QStringLiteral("Alter View"));
    btnCreate->setText(QStringLiteral("Alter"));
    edtName->setReadOnly(true);
    edtName->setStyleSheet(QStringLiteral("background-color: palette(window);"));
    // The text of a view may be spread over several rows, and SEQ puts them in the order in which
    // ReadViewText joins them. The name and owner go in as literals.
    const std::string query = "SELECT CREATOR, OWNER, VIEWTEXT FROM SYSADM.SYSVIEWS WHERE VIEWNAME=" +
                              database::literal(edtName->text().toStdString()) +
                              " AND OWNER=" + database::literal(edtOwner->text().toStdString()) + " ORDER BY SEQ";
    // When the query cannot be sent no reply will come to end the wait, so the cursor is put back
    // here. The other list requests do the same.
    if (!sendQuery(kViewText, query))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVuCreate::FormActivate()
{
    if (CreateMode)
        edtName->setFocus();
}

void TfrmVuCreate::RequestTables()
{
    if (!sendQuery(kTables, "SELECT TBL, OWNER FROM SYSADM.SYSTABLES ORDER BY OWNER"))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVuCreate::ReadViewText(const database::SQLPiece& piece)
{
    if (piece.outcome == database::SQLPiece::Outcome::NoRows)
        return; // nothing further
    // Clears the memo for the first piece only; later pieces add to what the earlier ones left
    // there.
    if (piece.first)
        mmoQuery->clear();
    // Every row's piece of the text in order (one piece of the reply may hold several rows).
    std::string text = mmoQuery->toPlainText().toStdString();
    for (const database::Row& row : piece.rows) {
        // The owner field takes the value from the catalogue. The DROP and CREATE of an alter read
        // it from there.
        if (row.size() > 1)
            edtOwner->setText(q(row[1]));
        if (row.size() > 2)
            text += row[2];
    }
    mmoQuery->setPlainText(q(text));
    if (!piece.last)
        return;
    // Kept only once the last piece is in, so that a restore has the complete definition. Later
    // edits and Reset leave it untouched.
    m_keptText = text;
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    RequestTables();
}

void TfrmVuCreate::ReadTables(const database::SQLPiece& piece)
{
    for (const database::Row& row : piece.rows) {
        if (row.size() < 2)
            continue;
        // The query returns the name before the owner, so the two are swapped: the row ORDERS,
        // SALES becomes SALES.ORDERS. The entry goes to the visible list and also to lstNames,
        // which the duplicate check searches.
        const std::string entry = row[1] + "." + row[0];
        lstTables->addItem(q(entry));
        lstNames.push_back(entry);
    }
    // The synonyms are asked for after the last piece of the tables, so the two answers do not
    // overlap.
    if (piece.last && !sendQuery(kSynonyms, "SELECT SNAME, SOWNER FROM SYSADM.SYSSYNONYMS"))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVuCreate::ReadSynonyms(const database::SQLPiece& piece)
{
    // Synonyms go to lstNames alone: they are not offered for picking, but a new view may not take
    // their names.
    for (const database::Row& row : piece.rows)
        if (row.size() >= 2)
            lstNames.push_back(row[1] + "." + row[0]);
    if (!piece.last)
        return;
    // A current row is needed before the Columns page can ask for anything, so the first table is
    // chosen.
    if (lstTables->count() > 0)
        lstTables->setCurrentRow(0);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVuCreate::pgPartsChange()
{
    const QListWidgetItem* table = lstTables->currentItem();
    // Page 2 is Columns, by the order in which the constructor adds the tabs. Without a current
    // table there is nothing to ask.
    if (pgParts->currentIndex() != 2 || !table)
        return;
    const std::string entry = table->text().toStdString();
    // The entry was joined as owner, dot and name, and is split at its first dot. SALES.ORDERS
    // asks for the columns of ORDERS owned by SALES.
    const size_t dot = entry.find('.');
    const std::string tableOwner = entry.substr(0, dot);
    const std::string tableName = dot == std::string::npos ? std::string() : entry.substr(dot + 1);
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    if (!sendQuery(kColumns, "SELECT COL FROM SYSADM.SYSCOLUMNS WHERE OWNER=" + database::literal(tableOwner) +
                                 " AND TBL=" + database::literal(tableName) + " ORDER BY ID"))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVuCreate::ReadColumns(const database::SQLPiece& piece)
{
    // Replaces the columns of the table shown before; the further pieces of the same answer add to
    // the list.
    if (piece.first)
        lstColumns->clear();
    for (const database::Row& row : piece.rows)
        if (!row.empty() && !row[0].empty())
            lstColumns->addItem(q(row[0]));
}

// --- composing --------------------------------------------------------------------------------------------------

void TfrmVuCreate::lstDblClick(QListWidget* list)
{
    const QListWidgetItem* entry = list->currentItem();
    // A current entry that is not selected is ignored, so nothing goes in without a visible
    // choice.
    if (!entry || !entry->isSelected())
        return;
    const std::string part = database::pickedPart(entry->text().toStdString(), m_older);
    const QString text = mmoQuery->toPlainText();
    // The cursor position counts UTF-16 units, but insertAtCaret works on UTF-8 bytes, so the text
    // before the caret is converted and measured. With one é before it, position 1 becomes offset
    // 2; used unconverted, it would split the character.
    const size_t caret = size_t(text.left(mmoQuery->textCursor().position()).toUtf8().size());
    mmoQuery->setPlainText(q(database::insertAtCaret(text.toStdString(), caret, part)));
    mmoQuery->setFocus();
    // setPlainText puts the caret back at the start, so it is moved behind the blank added at the
    // end, where the next part can follow.
    mmoQuery->moveCursor(QTextCursor::End);
    btnCreate->setEnabled(true);
}

// Also serves alter mode, where it leaves "SELECT " and not the view's stored text. Create stays
// disabled until the user types or picks something.
void TfrmVuCreate::btnResetClick()
{
    mmoQuery->setPlainText(QStringLiteral("SELECT "));
    mmoQuery->moveCursor(QTextCursor::End);
    btnCreate->setEnabled(false);
}

void TfrmVuCreate::cbxOwnerChange()
{
    if (CreateMode)
        ownerChanged(cbxOwner, "Your account lacks the DBA privilege required to create a view for a different owner.");
}

std::string TfrmVuCreate::owner() const
{
    // Every statement and check takes the owner from here, so they agree with the field that is
    // visible in the current mode.
    return (CreateMode ? cbxOwner->currentText() : edtOwner->text()).toStdString();
}

std::string TfrmVuCreate::viewText() const
{
    return mmoQuery->toPlainText().toStdString();
}

// --- create and alter -------------------------------------------------------------------------------------------

void TfrmVuCreate::btnCreateClick()
{
    const std::string name = fieldText(edtName);
    if (name.empty()) {
        refuse(edtName, "You must enter a view name...");
        return;
    }
    if (!database::validName(name)) {
        refuse(edtName, "The View Name must be 1 to 32 letters, digits or underscores.");
        return;
    }
    if (CreateMode) {
        // Both sides are put in capitals, so sales.orders is refused when SALES.ORDERS exists. In
        // alter mode the view's own name is in the list and would always match, so the check is
        // left out.
        const std::string wanted = upper(owner() + "." + name);
        if (std::any_of(lstNames.begin(), lstNames.end(),
                        [&wanted](const std::string& each) { return upper(each) == wanted; })) {
            refuse(edtName, kDuplicate);
            return;
        }
    }
    // Both buttons stay off while a statement is under way, so no second one can start;
    // statementEnded turns them on again.
    btnCreate->setEnabled(false);
    btnCancel->setEnabled(false);
    // After a failed restore the view no longer exists and a DROP would be refused, so Alter goes
    // straight to the CREATE.
    if (CreateMode || m_dropped) {
        SendCreate(viewText());
        return;
    }
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    // The CREATE is not sent here but from Reply, once the DROP has been answered without an
    // error.
    if (!sendStatement(kDrop, "DROP VIEW " + database::qualified(owner(), name)))
        statementEnded();
}

// Serves the user's text and the restore alike. The kind makes the difference: it comes back with
// the reply and selects ReadCreated or ReadRestored.
void TfrmVuCreate::SendCreate(const std::string& text, uint8_t kind)
{
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    if (!sendStatement(kind, "CREATE VIEW " + database::qualified(owner(), fieldText(edtName)) + " AS " + text))
        statementEnded();
}

void TfrmVuCreate::statementEnded()
{
    btnCreate->setEnabled(true);
    btnCancel->setEnabled(true);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVuCreate::ReadCreated(std::span<const uint8_t> message)
{
    // Taken before readPiece, which may show an error box during which the dialog can be
    // destroyed. No member may be touched until it has been tested.
    const QPointer<TfrmVuCreate> self(this);
    const database::SQLPiece piece = readPiece(message);
    if (!self)
        return; // the error box outlived the dialog
    // Success closes the dialog, so the buttons need not be enabled again.
    if (piece.outcome != database::SQLPiece::Outcome::Error) {
        Hint = DialogHint::Modified;
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    // Here no view was dropped by this attempt, so there is nothing to restore. The dialog stays
    // open with the text for another try.
    if (CreateMode || m_dropped) {
        statementEnded();
        return;
    }
    // The view was dropped and the new text refused: its previous definition goes back.
    Hint = DialogHint::Modified;
    // Sent with its own kind, so a refusal of the old text ends in ReadRestored and does not start
    // another restore.
    SendCreate(m_keptText, kRestore);
}

void TfrmVuCreate::ReadRestored(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message, false);
    const QPointer<TfrmVuCreate> self(this);
    if (piece.outcome == database::SQLPiece::Outcome::Error) {
        // Remembered so that the next Alter skips the DROP. After a successful restore it stays
        // false, because the view exists again and has to be dropped first.
        m_dropped = true;
        GenFuncs::ShowErrorBox("The view " + owner() + "." + fieldText(edtName) +
                               " no longer exists. Your text is kept; Alter creates it.");
    } else {
        GenFuncs::ShowInfoBox("The view could not be altered; its previous definition was restored.");
    }
    // The message box lets other events run, so the dialog may be gone by now.
    if (self)
        statementEnded();
}

void TfrmVuCreate::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    // These two are handled before the shared reading below, because an error in them has its own
    // consequences: a restore, or the note that the view is gone.
    case kCreate:
        ReadCreated(message);
        return;
    case kRestore:
        ReadRestored(message);
        return;
    default:
        break;
    }
    const QPointer<TfrmVuCreate> self(this);
    const database::SQLPiece piece = readPiece(message);
    if (!self)
        return;
    // A failed DROP also ends here, with the view still in place and no CREATE sent.
    if (piece.outcome == database::SQLPiece::Outcome::Error) {
        // Shown; the chain of list requests ends here, the statement may be tried again.
        statementEnded();
        return;
    }
    switch (kind) {
    case kDrop:
        // Set as soon as the DROP has succeeded, since the database has changed from then on, even
        // if the CREATE fails and the user cancels.
        Hint = DialogHint::Modified;
        // The text is read from the memo now, not at the click, so it includes anything typed
        // while the DROP was under way.
        SendCreate(viewText());
        break;
    case kTables:
        ReadTables(piece);
        break;
    case kColumns:
        ReadColumns(piece);
        break;
    case kViewText:
        ReadViewText(piece);
        break;
    case kSynonyms:
        ReadSynonyms(piece);
        break;
    default:
        break;
    }
}

} // namespace arkadmin
