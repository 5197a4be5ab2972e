/*
 * Lists the objects a synonym can stand for and creates the synonym for the one chosen. FormShow
 * sends the first query; from then on the replies drive the dialog: Reply hands a message to its
 * reader, which appends rows and, at the final piece, sends the next query. The list view is the
 * only store of the candidates, and btnCreateClick rebuilds them from its rows for checkSynonym.
 * The columns set in the constructor therefore have to match what addRow writes and btnCreateClick
 * reads.
 */
#include "admin/database/SynCreate.h"

#include "admin/browser/Base.h"
#include "admin/database/SQLText.h"
#include "admin/database/SynonymDefinition.h"
#include "admin/frame/Main.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// Indexes into the browser's imgSmall list, which FormShow attaches to the list view; a change of
// that image list has to be followed here.
constexpr int kImageTable = 3;
constexpr int kImageSynonym = 5;
constexpr int kImageView = 6;

} // namespace

TfrmSynCreate::TfrmSynCreate(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmSynCreate"));
    setWindowTitle(QStringLiteral("Create Synonym"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    nameField(edtName);
    radPrivate = new QRadioButton(QStringLiteral("Private - for your exclusive use"));
    radPrivate->setObjectName(QStringLiteral("radPrivate"));
    radPrivate->setChecked(true);
    radPublic = new QRadioButton(QStringLiteral("Public - for use by all accounts"));
    radPublic->setObjectName(QStringLiteral("radPublic"));
    edtOwner = new QLineEdit;
    edtOwner->setObjectName(QStringLiteral("edtOwner"));
    edtOwner->setReadOnly(true);
    lvEquates = new ui::TListView;
    lvEquates->setObjectName(QStringLiteral("lvEquates"));
    lvEquates->addColumn(QStringLiteral("Name"), 120);
    lvEquates->addColumn(QStringLiteral("Owner"), 100);
    lvEquates->addColumn(QStringLiteral("Type"), 80);
    btnCreate = namedButton("btnCreate", "Create");
    btnCreate->setEnabled(false);
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnCreate);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("name", edtName);
    addField("list", lvEquates);

    ui::connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });

    auto* layout = new QVBoxLayout(this);
    auto* names = new QHBoxLayout;
    names->addWidget(new QLabel(QStringLiteral("Synonym name:")));
    names->addWidget(edtName, 1);
    names->addWidget(new QLabel(QStringLiteral("Owner:")));
    names->addWidget(edtOwner);
    layout->addLayout(names);
    auto* scope = new QGroupBox(QStringLiteral("Scope"));
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(radPrivate);
    scopeLayout->addWidget(radPublic);
    layout->addWidget(scope);
    layout->addWidget(new QLabel(QStringLiteral("Represents:")));
    layout->addWidget(lvEquates, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(420, 380);
}

void TfrmSynCreate::FormShow()
{
    TDatabaseDialog::FormShow();
    TfrmBase* base = browser();
    if (base)
        lvEquates->setSmallImages(&base->imgSmall);
    // Without a browser the privilege can't be asked, so the public choice is hidden as for an
    // account without it; radPrivate, checked in the constructor, then stands.
    radPublic->setVisible(base && base->HasDBPriv(TDBInfo::kDBA));
    edtOwner->setText(QString::fromStdString(account()));
    ui::Screen::instance().setCursor(ui::Cursor::SQLWait);
    if (!sendQuery(kTables, database::synonymTablesQuery(olderBuild())))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmSynCreate::FormActivate()
{
    edtName->setFocus();
}

// addRow calls this for each row, so one row is enough to enable Create even with nothing
// selected; checkSynonym refuses a missing selection later.
void TfrmSynCreate::lvEquatesChange()
{
    btnCreate->setEnabled(true);
}

void TfrmSynCreate::addRow(const std::string& name, const std::string& owner, const QString& type, int image)
{
    ui::TListItem* row = lvEquates->add(QString::fromStdString(name));
    row->addSubItem(QString::fromStdString(owner));
    row->addSubItem(type);
    row->setImageIndex(image);
    lvEquatesChange();
}

// The rows come from three separate queries, and the synonym query has no ORDER BY, so only a sort
// over the whole list mixes them by name. The comparison is case-sensitive: "Z1" comes before
// "a1".
void TfrmSynCreate::sortByName()
{
    lvEquates->customSort(
        [](const ui::TListItem& a, const ui::TListItem& b) { return QString::compare(a.Caption(), b.Caption()); });
}

void TfrmSynCreate::RequestSynonyms()
{
    sendQuery(kSynonyms, database::synonymSynonymsQuery());
}

void TfrmSynCreate::RequestViews()
{
    if (!sendQuery(kViews, database::synonymViewsQuery(olderBuild())))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

// Serves both the table and the view replies, which can come in several pieces: rows are appended
// as they arrive, and among pieces with rows only the one marked last moves on.
void TfrmSynCreate::ReadObjects(uint8_t kind, std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    if (piece.outcome != database::SQLPiece::Outcome::Rows) {
        // An error (shown) or no rows: the next list all the same.
        if (piece.outcome == database::SQLPiece::Outcome::NoRows)
            ui::Screen::instance().setCursor(ui::Cursor::Default);
        if (kind == kTables)
            RequestSynonyms();
        return;
    }
    for (const database::Row& row : piece.rows) {
        // The third column exists only in the table query. The size test keeps a shorter row from
        // being read past its end, and view rows, with two columns, fall through to "View".
        const bool table = kind == kTables && row.size() > 2 && row[2] == "T";
        addRow(row[0], row.size() > 1 ? row[1] : std::string(),
               table ? QStringLiteral("Table") : QStringLiteral("View"), table ? kImageTable : kImageView);
    }
    if (!piece.last)
        return;
    if (kind == kTables) {
        RequestSynonyms();
    } else {
        sortByName();
        ui::Screen::instance().setCursor(ui::Cursor::Default);
    }
}

void TfrmSynCreate::ReadSynonyms(std::span<const uint8_t> message)
{
    const database::SQLPiece piece = readPiece(message);
    for (const database::Row& row : piece.rows)
        addRow(row[0], row.size() > 1 ? row[1] : std::string(), QStringLiteral("Synonym"), kImageSynonym);
    // An error or an empty answer also leads on to the views, so a missing synonym list doesn't
    // cost the user the view list.
    if (piece.last || piece.outcome != database::SQLPiece::Outcome::Rows)
        RequestViews();
}

void TfrmSynCreate::btnCreateClick()
{
    std::vector<database::SynonymTarget> targets;
    const database::SynonymTarget* chosen = nullptr;
    database::SynonymTarget selectedTarget;
    for (int index = 0; index < lvEquates->count(); ++index) {
        const ui::TListItem* row = lvEquates->item(index);
        targets.push_back({row->Caption().toStdString(), row->SubItem(0).toStdString(), row->SubItem(1).toStdString()});
        // The first selected row is copied, because a pointer into targets would dangle once
        // push_back reallocates the vector.
        if (row->Selected() && !chosen) {
            selectedTarget = targets.back();
            chosen = &selectedTarget;
        }
    }
    const std::string name = fieldText(edtName);
    if (const auto refusal = database::checkSynonym(name, account(), targets, chosen)) {
        refuse(*refusal);
        return;
    }
    // isHidden tells whether the button itself was hidden, so a public choice withheld in FormShow
    // can't count even if it were checked.
    const bool isPublic = !radPublic->isHidden() && radPublic->isChecked();
    // Both buttons stay off while the statement runs, so it can't be sent twice or cancelled with
    // the button; the kCreate reply or a failed send turns them on again.
    btnCreate->setEnabled(false);
    btnCancel->setEnabled(false);
    if (!sendStatement(kCreate, database::createSynonymStatement(isPublic, name, selectedTarget))) {
        btnCreate->setEnabled(true);
        btnCancel->setEnabled(true);
    }
}

void TfrmSynCreate::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kCreate: {
        const database::SQLPiece piece = readPiece(message);
        btnCreate->setEnabled(true);
        btnCancel->setEnabled(true);
        if (piece.outcome == database::SQLPiece::Outcome::Error)
            return;
        Hint = DialogHint::Modified;
        setModalResult(ui::ModalResult::Ok);
        break;
    }
    case kTables:
    case kViews:
        ReadObjects(kind, message);
        break;
    case kSynonyms:
        ReadSynonyms(message);
        break;
    default:
        break;
    }
}

} // namespace arkadmin
