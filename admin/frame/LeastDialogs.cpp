/*
 * Builds the plain modal forms for the command dialogs. makeLeastDialog picks the class: the
 * volume move and the session defaults have classes of their own, because callers preset or read
 * their members, and the other kinds get a TLeastDialog named from the table. TLeastDialog lays
 * out OK and Cancel at the bottom, and a derived form inserts its controls above them.
 */
#include "admin/frame/LeastDialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin::least {

namespace {

struct DialogName
{
    CommandDialog kind;
    const char* className;
    const char* caption;
};

// One row per kind, searched by kind, so the order is free except for the first row, which nameOf
// returns when it finds no match.
constexpr DialogName s_names[] = {
    {CommandDialog::SendMsg, "frmSendMsg", "Send Message"},
    {CommandDialog::PrnLabel, "frmPrnLabel", "Print Label"},
    {CommandDialog::CurrUser, "frmCurrUser", "Session Defaults"},
    {CommandDialog::Extract, "frmExtract", "Extract Directory"},
    {CommandDialog::RestoreDir, "frmRestoreDir", "Restore Directory"},
    {CommandDialog::Archive, "frmArchive", "Archive"},
    {CommandDialog::FileBkUp, "frmFileBkUp", "Backup"},
    {CommandDialog::FileXfer, "frmFileXfer", "Copy/Move File"},
    {CommandDialog::CrPrimary, "frmCrPrimary", "Create Primary"},
    {CommandDialog::FileRelo, "frmFileRelo", "Relocate"},
    {CommandDialog::Migrate, "frmMigrate", "Migrate"},
    {CommandDialog::FileWrBack, "frmFileWrBack", "Write-back"},
    {CommandDialog::Purge, "frmPurge", "Purge"},
    {CommandDialog::FileRemove, "frmFileRemove", "Remove"},
    {CommandDialog::FileWiz1, "frmFileWiz1", "File Search Criteria"},
    {CommandDialog::FreeExp, "frmFreeExp", "Free Expired Volumes"},
    {CommandDialog::VolMove, "frmVolMove", "Move Volume"},
    {CommandDialog::VolRecov, "frmVolRecov", "Recover Volume"},
    {CommandDialog::Retire, "frmRetire", "Retire Volume"},
    {CommandDialog::VolWiz, "frmVolWiz", "Volume Search Criteria"},
    {CommandDialog::ChkPnt, "frmChkPnt", "Checkpoint"},
    {CommandDialog::NewLog, "frmNewLog", "New Log"},
    {CommandDialog::RsrvSys, "frmRsrvSys", "Reserve System"},
    {CommandDialog::SysParam, "frmSysParam", "System Configuration"},
    {CommandDialog::Schedule, "frmSchedule", "Schedule"},
    {CommandDialog::ShutDown, "frmShutDown", "Shut Down Arkelon"},
};

// Linear search that returns a reference into the constant table, so the result stays valid for
// the whole run. A kind without a row comes back as the "Send Message" row instead of failing, so
// a new kind needs its row here.
const DialogName& nameOf(CommandDialog kind)
{
    for (const DialogName& name : s_names) {
        if (name.kind == kind)
            return name;
    }
    return s_names[0];
}

// Editable, so a name can be typed although the list holds a single entry.
QComboBox* defaultsBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setEditable(true);
    box->addItem(QStringLiteral("(Account Default)"));
    return box;
}

} // namespace

// The className text becomes the object name, by which the form can be found.
TLeastDialog::TLeastDialog(QWidget* owner, const char* className, const char* caption)
    : TPCForm(owner, ui::FormKind::Window)
{
    setObjectName(QString::fromUtf8(className));
    setWindowTitle(QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    setButtonModalResult(ok, ui::ModalResult::Ok);
    setButtonModalResult(cancel, ui::ModalResult::Cancel);
    setDefaultButton(ok);
    setCancelButton(cancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The stretch sits above the button row and keeps it at the bottom edge when the form grows.
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(320, 140);
}

TfrmVolMove::TfrmVolMove(QWidget* owner) : TLeastDialog(owner, "frmVolMove", "Move Volume") {}

TfrmCurrUser::TfrmCurrUser(QWidget* owner) : TLeastDialog(owner, "frmCurrUser", "Session Defaults")
{
    auto* boxes = new QFormLayout;
    cbxGroup = defaultsBox("cbxGroup", this);
    cbxVSET = defaultsBox("cbxVSET", this);
    cbxFSET = defaultsBox("cbxFSET", this);
    boxes->addRow(QStringLiteral("Group:"), cbxGroup);
    boxes->addRow(QStringLiteral("VSET:"), cbxVSET);
    boxes->addRow(QStringLiteral("FSET:"), cbxFSET);
    // The cast relies on the base constructor having installed a QVBoxLayout. Index 0 puts the
    // boxes above its stretch and buttons.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, boxes);
}

const char* dialogCaption(CommandDialog kind)
{
    return nameOf(kind).caption;
}

std::unique_ptr<TLeastDialog> makeLeastDialog(CommandDialog kind, QWidget* owner)
{
    switch (kind) {
    case CommandDialog::VolMove: {
        auto dialog = std::make_unique<TfrmVolMove>(owner);
        // Replaces the member's initial -1, which marks a form whose mode nobody has set.
        dialog->StartMode = 0;
        return dialog;
    }
    case CommandDialog::CurrUser:
        return std::make_unique<TfrmCurrUser>(owner);
    default: {
        const DialogName& name = nameOf(kind);
        return std::make_unique<TLeastDialog>(owner, name.className, name.caption);
    }
    }
}

} // namespace arkadmin::least
