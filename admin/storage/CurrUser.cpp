/*
 * Shows the session's default group, VSET and FSET and sends the changes as one SET USER line.
 * Showing the dialog records the current defaults, fills groups and VSETs from the browser, then
 * requests the FSETs of the VSET shown; choosing another VSET repeats that last step. The recorded
 * defaults serve twice: to preselect entries and, when Set is clicked, to find which boxes differ.
 * Reply handles both kinds of answer, the FSET list and the result of the change.
 */
#include "admin/storage/CurrUser.h"

#include "admin/browser/Base.h"
#include "admin/browser/SyncQueries.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"

#include "ui/Handlers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// An empty text counts as the account's default too, which covers a box that has no entry
// selected.
bool isAccountDefault(const QString& text)
{
    return text.isEmpty() || text == QLatin1String(TfrmCurrUser::kAccountDefault);
}

} // namespace

TfrmCurrUser::TfrmCurrUser(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmCurrUser"));
    setWindowTitle(QStringLiteral("Session Defaults"));
    cbxGroup = named(new QComboBox, "cbxGroup");
    cbxVSET = named(new QComboBox, "cbxVSET");
    cbxFSET = named(new QComboBox, "cbxFSET");
    edtName = named(new QLineEdit, "edtName");
    edtName->setReadOnly(true);
    edtLogin = named(new QLineEdit, "edtLogin");
    edtLogin->setReadOnly(true);
    btnOK = named(new QPushButton(QStringLiteral("Set")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setActionButtons({btnOK});
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] { cbxVSETChange(); });
    // Set becomes available once the user picks an entry. Filling the boxes from code does not
    // emit activated and so leaves it disabled.
    for (QComboBox* box : {cbxGroup, cbxFSET})
        ui::connect(box, &QComboBox::activated, this, [this] { btnOK->setEnabled(true); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("User:"), edtName);
    fields->addRow(QStringLiteral("Logged in:"), edtLogin);
    fields->addRow(QStringLiteral("Group:"), cbxGroup);
    fields->addRow(QStringLiteral("VSET:"), cbxVSET);
    fields->addRow(QStringLiteral("FSET:"), cbxFSET);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

// Browser is a QPointer and turns null when that browser is destroyed; the main form's is then
// used. The result can be null, either without a main form or when its frmBase is not a TfrmBase,
// so callers must test it.
TfrmBase* TfrmCurrUser::browser() const
{
    if (Browser)
        return Browser.data();
    return frmMain ? dynamic_cast<TfrmBase*>(frmMain->frmBase.data()) : nullptr;
}

namespace {

// What the box chose for the session: its text, or empty for the account's default.
std::string chosenDefault(const QComboBox& box)
{
    return isAccountDefault(box.currentText()) ? std::string() : box.currentText().toStdString();
}

} // namespace

SessionChoice TfrmCurrUser::choice() const
{
    return {chosenDefault(*cbxGroup), chosenDefault(*cbxVSET), chosenDefault(*cbxFSET)};
}

// The account default is always entry 0, so it is also the fallback when current is not in the
// list. With names A and B, a current of B selects index 2, while an unknown name selects 0.
void TfrmCurrUser::fill(QComboBox& box, const std::vector<std::string>& names, const std::string& current)
{
    box.clear();
    box.addItem(QLatin1String(kAccountDefault));
    for (const std::string& name : names)
        box.addItem(qs(name));
    const int found = box.findText(qs(current));
    box.setCurrentIndex(found < 0 ? 0 : found);
}

void TfrmCurrUser::FormShow()
{
    TStorageDialog::FormShow();
    btnOK->setEnabled(false);
    if (!frmMain)
        return;
    m_group = frmMain->DefGroup;
    m_vset = frmMain->DefVSET;
    m_fset = frmMain->DefFSET;
    edtName->setText(qs(frmMain->Account + " - " + frmMain->UserID));
    edtLogin->setText(qs(frmMain->LoginTime));
    std::vector<std::string> groups, vsets;
    if (TfrmBase* list = browser()) {
        const QPointer<TfrmCurrUser> self(this);
        // Both calls wait for replies, and either the dialog or the browser may go away meanwhile.
        // The VSET list is requested only if both survived; the boxes are filled if the dialog
        // did, even when a list stayed empty.
        const QPointer<TfrmBase> alive(list);
        list->GetGroupList(groups); // waits for the browser's reply
        if (self && alive)
            list->GetVSETList(vsets);
        if (!self)
            return;
    }
    fill(*cbxGroup, groups, m_group);
    fill(*cbxVSET, vsets, m_vset);
    requestFSETs();
}

// With the account default chosen, the FSETs asked for are those of the account's own VSET,
// because the entry's caption is not a VSET name.
void TfrmCurrUser::requestFSETs()
{
    const std::string vset = isAccountDefault(cbxVSET->currentText()) && frmMain ? frmMain->AccountVSET
                                                                                 : cbxVSET->currentText().toStdString();
    const std::optional<std::string> line = sync::fsetNamesCommand(vset);
    if (!line)
        return; // no VSET to ask for (the account has no default)
    // The user may pick another VSET while a list is still arriving; pieces already collected must
    // not end up in front of the new list.
    ReplyBuffer.clear();
    sendRequest(kFSETs, *line);
}

void TfrmCurrUser::cbxVSETChange()
{
    btnOK->setEnabled(true);
    requestFSETs();
}

void TfrmCurrUser::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kFSETs) {
        readFSETs(message);
        return;
    }
    if (kind != kSet)
        return;
    // After an advisory the dialog stays for another attempt.
    if (readChangeAdvisoryFirst(message) != Change::Success)
        return;
    // Stored before changeDone closes the dialog, since choice() reads the boxes.
    if (Chosen)
        *Chosen = choice();
    changeDone(true);
}

// Rebuilds the FSET box once the list can be parsed; until then, and after any other result, the
// box keeps its entries.
void TfrmCurrUser::readFSETs(std::span<const uint8_t> message)
{
    switch (collect(message, kTooMuch, true)) {
    case Pieces::Wait:
    case Pieces::Advisory:
    case Pieces::TooMuch:
    case Pieces::NotFound:
        return;
    case Pieces::Parse:
        break;
    }
    // A cut list stands for the whole, up to its last whole FSET.
    const std::string document =
        ReplyCut ? sync::closeAtLastRecord(ReplyBuffer.text(), "FSETINFO") : ReplyBuffer.text();
    ReplyBuffer.clear();
    requestEnded();
    std::vector<std::string> names;
    GenFuncs::ParseFSETList(document, names);
    cbxFSET->clear();
    // The account's default FSET is offered only along with the account's default VSET; under a
    // named VSET an FSET of that VSET has to be chosen.
    if (isAccountDefault(cbxVSET->currentText()))
        cbxFSET->addItem(QLatin1String(kAccountDefault));
    for (const std::string& name : names)
        cbxFSET->addItem(qs(name));
    // The FSET in force at showing is selected again if the list has it. Otherwise the first entry
    // is taken: the account default where offered, else the first FSET.
    const int found = cbxFSET->findText(qs(m_fset));
    cbxFSET->setCurrentIndex(found < 0 ? 0 : found);
}

// Set is disabled first so that the change cannot be sent twice, and enabled again if no line
// could be built.
void TfrmCurrUser::btnOKClick()
{
    btnOK->setEnabled(false);
    storage::CommandLine line("SET USER", release());
    const struct
    {
        const char* qualifier;
        const char* field;
        const QComboBox* box;
        const std::string& atShowing;
    } boxes[] = {
        {"GROUP", "Group", cbxGroup, m_group}, {"VSET", "VSET", cbxVSET, m_vset}, {"FSET", "FSET", cbxFSET, m_fset}};
    for (const auto& each : boxes) {
        // A box still showing the recorded default adds nothing. If VSET was PROD and now reads
        // TEST, VSET goes out with the value TEST; if it now reads "(Account Default)", the
        // qualifier goes out without a value.
        if (each.box->currentText().toStdString() == each.atShowing)
            continue;
        const std::string chosen = chosenDefault(*each.box);
        if (chosen.empty())
            line.flag(each.qualifier);
        else
            line.value(each.qualifier, each.field, chosen);
    }
    const std::optional<std::string> text = lineOf(line);
    if (!text) {
        btnOK->setEnabled(true);
        return;
    }
    sendRequest(kSet, *text);
}

} // namespace arkadmin
