/*
 * Collects one database::Subspace from choice lists and number fields, for a new row or, with
 * PropsMode, for an existing one. An existing row goes through preset before FormShow; its group,
 * VSET and FSET are parked in SubGroup, SubVSET and SubFSET, as their lists are still empty, and
 * are selected once those are filled. FormShow gets groups and VSETs through the browser. The
 * FSETs depend on the VSET: cbxVSETChange requests them, and Reply passes the answer to
 * ReadFSETList, possibly in several messages. btnAddClick checks the numbers and fills *Result.
 */
#include "admin/database/Subspace.h"

#include "admin/browser/Base.h"
#include "admin/browser/SyncQueries.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QComboBox* choiceList(const char* name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    for (const char* item : items)
        box->addItem(QString::fromLatin1(item));
    return box;
}

void selectText(QComboBox* box, const std::string& text)
{
    // A text that is not listed leaves the current selection alone, unlike
    // setCurrentIndex(findText(...)), which clears it with -1.
    const int index = box->findText(q(text));
    if (index >= 0)
        box->setCurrentIndex(index);
}

constexpr const char* kTooManyFSETs =
    "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.";

} // namespace

TfrmSubspace::TfrmSubspace(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmSubspace"));
    setWindowTitle(QStringLiteral("Add Subspace"));
    // LOB is not among these: FormShow adds it from release 3.0 on, and preset for a row that
    // already has it.
    cbxType = choiceList("cbxType", {"All", "Hash", "Value", "Table"});
    cbxGroup = choiceList("cbxGroup", {});
    cbxVSET = choiceList("cbxVSET", {});
    cbxFSET = choiceList("cbxFSET", {});
    cbxFSET->setEnabled(false);
    cbxATF = choiceList("cbxATF", {database::kDefault, "High", "Moderate", "Low"});
    cbxVTF = choiceList("cbxVTF", {database::kDefault, "Direct", "Next", "Now"});
    cbxEDC = choiceList("cbxEDC", {database::kDefault, "Yes", "No"});
    edtExtSize = new QLineEdit;
    edtExtSize->setObjectName(QStringLiteral("edtExtSize"));
    edtHold = new QLineEdit;
    edtHold->setObjectName(QStringLiteral("edtHold"));
    edtHoldSp = new QLineEdit;
    edtHoldSp->setObjectName(QStringLiteral("edtHoldSp"));
    numberField(edtExtSize, 3);
    numberField(edtHold, 5);
    numberField(edtHoldSp, 5);
    lblDefaults = new QLabel;
    lblDefaults->setObjectName(QStringLiteral("lblDefaults"));
    btnAdd = namedButton("btnAdd", "Add");
    btnAdd->setEnabled(false);
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnAdd);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("extent", edtExtSize);
    addField("hold", edtHold);
    addField("holdSpecial", edtHoldSp);

    ui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    // cbxVSET and cbxFSET are connected twice. Qt calls the slots in the order of connection, so
    // their own handler runs before cbxClick.
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] { cbxVSETChange(); });
    ui::connect(cbxFSET, &QComboBox::activated, this, [this] { cbxFSETChange(); });
    for (QComboBox* box : {cbxType, cbxGroup, cbxVSET, cbxFSET, cbxATF, cbxVTF, cbxEDC})
        ui::connect(box, &QComboBox::activated, this, [this] { cbxClick(); });

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char* caption, QWidget* control) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
        grid->addWidget(control, row++, 1);
    };
    addRow("Type:", cbxType);
    addRow("Group:", cbxGroup);
    addRow("VSET:", cbxVSET);
    addRow("FSET:", cbxFSET);
    addRow("ATF:", cbxATF);
    addRow("VTF:", cbxVTF);
    addRow("EDC:", cbxEDC);
    addRow("Maximum extent size, MB: ", edtExtSize);
    addRow("Days to keep data extents in performance buffer:", edtHold);
    addRow("Days to keep DF and map extents in performance buffer:", edtHoldSp);
    layout->addLayout(grid);
    auto* defaults = new QHBoxLayout;
    defaults->addWidget(new QLabel(QStringLiteral("Current System Defaults: ")));
    defaults->addWidget(lblDefaults, 1);
    layout->addLayout(defaults);
    auto* otherDefaults = new QLabel(QStringLiteral("See Context Help regarding other defaults."));
    otherDefaults->setWhatsThis(QStringLiteral(
        "A field left at \"(default)\" takes the storage manager's own value when the tablespace is created: the "
        "preferences those shown above, the extent size and the days in the performance buffer its configured ones."));
    setWhatsThis(otherDefaults->whatsThis());
    layout->addWidget(otherDefaults);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}

void TfrmSubspace::numberField(QLineEdit* edit, int digits)
{
    // Room for the default text and the first digit typed after it, which replaces it; the range checks of Add
    // bound the number itself.
    edit->setMaxLength(std::max(digits, int(std::string_view(database::kDefault).size()) + 1));
    // setText does not emit textEdited, so neither this call nor the one inside the handler below
    // sets the handler off.
    edit->setText(QString::fromLatin1(database::kDefault));
    keyFilter(
        edit, [](char ch) { return (ch >= '0' && ch <= '9') || ch == ','; },
        [] { GenFuncs::ShowInfoBox("Only numeric data may be entered. Enter 0 to use the system default."); });
    ui::connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
        // Typing 5 behind the default text gives that text followed by "5", and the removal leaves
        // "5". remove changes its string, so it works on a copy of the const text.
        if (text.contains(QLatin1String(database::kDefault)))
            edit->setText(QString(text).remove(QLatin1String(database::kDefault)));
        if (PropsMode)
            btnAdd->setText(QStringLiteral("Update"));
    });
}

void TfrmSubspace::preset(const database::Subspace& row)
{
    // The row is preset before FormShow can add the LOB type, so it is added here, giving All,
    // Hash, LOB, Value, Table. Without it selectText would find nothing and leave "All" selected.
    // The findText test here and in FormShow keeps the entry from appearing twice.
    if (row.type == "LOB" && cbxType->findText(QStringLiteral("LOB")) < 0)
        cbxType->insertItem(2, QStringLiteral("LOB"));
    selectText(cbxType, row.type);
    selectText(cbxATF, row.atf);
    selectText(cbxVTF, row.vtf);
    selectText(cbxEDC, row.edc);
    SubGroup = row.group;
    SubVSET = row.vset;
    SubFSET = row.fset;
    edtExtSize->setText(q(row.extentSize));
    edtHold->setText(q(row.hold));
    edtHoldSp->setText(q(row.holdSpecial));
}

void TfrmSubspace::FormShow()
{
    TDatabaseDialog::FormShow();
    if (qdAtLeast("3.0") && cbxType->findText(QStringLiteral("LOB")) < 0)
        cbxType->insertItem(2, QStringLiteral("LOB"));
    // The dialog may be gone when one of the list calls returns; self is null then, and no member
    // may be touched. For the same reason the lists go into locals first, and browser() is asked
    // again before the second call.
    const QPointer<TfrmSubspace> self(this);
    std::vector<std::string> groups;
    std::vector<std::string> vsets;
    if (TfrmBase* base = browser())
        base->GetGroupList(groups);
    if (!self)
        return;
    if (TfrmBase* base = browser())
        base->GetVSETList(vsets);
    if (!self)
        return;
    cbxGroup->clear();
    for (const std::string& each : groups)
        cbxGroup->addItem(q(each));
    cbxVSET->clear();
    for (const std::string& each : vsets)
        cbxVSET->addItem(q(each));
    if (PropsMode) {
        btnAdd->setEnabled(true);
        selectText(cbxGroup, SubGroup);
        // A name that is not listed gives -1, an empty selection, rather than another group or
        // VSET in its place. With no VSET selected, cbxVSETChange returns without sending a
        // request.
        cbxGroup->setCurrentIndex(cbxGroup->findText(q(SubGroup)));
        cbxVSET->setCurrentIndex(cbxVSET->findText(q(SubVSET)));
        cbxVSETChange();
        return;
    }
    cbxType->setCurrentIndex(0);
    cbxGroup->setCurrentIndex(cbxGroup->findText(QStringLiteral("ARK")));
    // Adding items to an empty combo box selects the first one, so the selection is cleared by
    // hand: the user has to pick a VSET, and that pick starts the request for its FSETs.
    cbxVSET->setCurrentIndex(-1);
    for (QComboBox* box : {cbxATF, cbxVTF, cbxEDC})
        box->setCurrentIndex(0);
}

void TfrmSubspace::cbxClick()
{
    // activated also fires when the same entry is picked again, so "Update" tells that a list was
    // used, not that a value differs.
    if (PropsMode)
        btnAdd->setText(QStringLiteral("Update"));
}

void TfrmSubspace::cbxVSETChange()
{
    const std::string vset = cbxVSET->currentText().toStdString();
    if (vset.empty())
        return;
    // The FSETs of the previous VSET go before the request is sent, so that they are not offered
    // for the new one while the reply is awaited.
    cbxFSET->clear();
    const std::optional<std::string> command = sync::fsetNamesCommand(vset);
    if (!command) {
        cbxFSET->setEnabled(true); // a VSET name that cannot be asked for has no FSETs to offer
        return;
    }
    ReplyType = MT_COMMAND;
    ReplyBuffer.clear();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendRequest(kFSETs, *command);
}

void TfrmSubspace::ReadFSETList(std::span<const uint8_t> message)
{
    const QPointer<TfrmSubspace> self(this);
    const Pieces step = collect(message, kTooManyFSETs, true);
    if (!self)
        return;
    switch (step) {
    case Pieces::Wait:
        return;
    // These endings leave the list empty, as cbxVSETChange made it, but still finish the request
    // and enable the box. Wait does neither, because more of the reply is to come.
    case Pieces::NotFound:
    case Pieces::Advisory:
    case Pieces::TooMuch:
        fsetsRead();
        return;
    case Pieces::Parse:
        break;
    }
    const std::vector<std::string> names = collectedFSETNames();
    if (!self)
        return;
    cbxFSET->clear();
    for (const std::string& name : names)
        cbxFSET->addItem(q(name));
    // PropsMode preselects the row's own FSET. Otherwise nothing is selected, since the user's
    // pick is what enables btnAdd, through cbxFSETChange.
    cbxFSET->setCurrentIndex(PropsMode ? cbxFSET->findText(q(SubFSET)) : -1);
    fsetsRead();
}

void TfrmSubspace::fsetsRead()
{
    // Common end of a reply, with or without names; a path that skipped it would leave cbxFSET
    // disabled after the first request.
    requestEnded();
    cbxFSET->setEnabled(true);
}

void TfrmSubspace::cbxFSETChange()
{
    if (cbxFSET->currentIndex() >= 0)
        btnAdd->setEnabled(true);
}

void TfrmSubspace::btnAddClick()
{
    const std::string extent = edtExtSize->text().toStdString();
    const std::string hold = edtHold->text().toStdString();
    const std::string holdSpecial = edtHoldSp->text().toStdString();
    if (const auto refusal = database::checkSubspaceNumbers(extent, hold, holdSpecial)) {
        // The refusal does not name its field, so the field is worked out again from the limits.
        // An extent of 50 is below 100 and gives edtExtSize; 200 with a hold of 70000 passes the
        // first test and gives edtHold; what remains is edtHoldSp. An extent of 0 is not out of
        // range here. If the limits in checkSubspaceNumbers change, these must follow, or the
        // message lands on the wrong field.
        const long size = database::numberOf(extent);
        QLineEdit* field = size != 0 && (size < 100 || size > 800) ? edtExtSize
                           : database::numberOf(hold) >= 65536     ? edtHold
                                                                   : edtHoldSp;
        refuse(field, *refusal);
        return;
    }
    // Written only after the checks, so a refusal leaves the opener's row untouched. Without
    // Result the dialog still closes with OK.
    if (Result) {
        Result->type = cbxType->currentText().toStdString();
        Result->group = cbxGroup->currentText().toStdString();
        Result->vset = cbxVSET->currentText().toStdString();
        Result->fset = cbxFSET->currentText().toStdString();
        Result->atf = cbxATF->currentText().toStdString();
        Result->vtf = cbxVTF->currentText().toStdString();
        Result->edc = cbxEDC->currentText().toStdString();
        Result->extentSize = database::numberCell(extent);
        Result->hold = database::numberCell(hold);
        Result->holdSpecial = database::numberCell(holdSpecial);
    }
    setModalResult(ui::ModalResult::Ok);
}

void TfrmSubspace::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kFSETs)
        ReadFSETList(message);
}

} // namespace arkadmin
