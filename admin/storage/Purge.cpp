/*
 * Collects what a PURGE command needs and either runs it as a task or hands it over for
 * scheduling. Both buttons call btnPurgeClick, which tells them apart by the sender and otherwise
 * takes one path: the name is checked, keepValue checks the count against the chosen directory,
 * and a CommandLine is built from the fields. A failed check ends the click with nothing sent.
 * FormShow fills the group list beforehand and may wait on the browser for it.
 */
#include "admin/storage/Purge.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/storage/FileOperationControls.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

namespace arkadmin {

namespace {

// The keep field takes five characters, up to 99999, so both limits can be exceeded by typing:
// 40000 is too many for Primary and accepted for the other two directories.
constexpr long kPrimaryMost = 32768;
constexpr long kCopiesMost = 65536;

// The number the keep text reads as; 0 when it reads as none ("1,000" among them).
long readKeep(const std::string& text)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over after the digits counts as no number, so 12a gives 0 and not 12; a number too
    // large for long also gives 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

TfrmPurge::TfrmPurge(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmPurge"));
    setWindowTitle(QStringLiteral("Purge"));
    auto* description = new QLabel(QStringLiteral(
        "This procedure deletes older versions of the files matching a name or mask, keeping the given number of "
        "most recent versions."));
    description->setWordWrap(true);
    edtFileName = fileNameField("edtFileName");
    cbxGroup = new QComboBox;
    cbxGroup->setObjectName(QStringLiteral("cbxGroup"));
    cbxDir = new QComboBox;
    cbxDir->setObjectName(QStringLiteral("cbxDir"));
    cbxDir->addItems({QStringLiteral("Archive"), QStringLiteral("Backup"), QStringLiteral("Primary")});
    edtKeep = new QLineEdit(QStringLiteral("0"));
    edtKeep->setObjectName(QStringLiteral("edtKeep"));
    edtKeep->setMaxLength(5);
    chkWait = new QCheckBox(QStringLiteral("Wait for locked files to be available"));
    chkWait->setObjectName(QStringLiteral("chkWait"));
    btnPurge = new QPushButton(QStringLiteral("Purge"));
    btnPurge->setObjectName(QStringLiteral("btnPurge"));
    auto* schedule = new QPushButton(QStringLiteral("Schedule"));
    schedule->setObjectName(QStringLiteral("btnSchedule"));
    btnSchedule = schedule;
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setDefaultButton(btnPurge);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    filterKeys(edtKeep, storage::KeyFilter::Numbers);
    addField("File name", edtFileName);
    addField("Group", cbxGroup);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("File name:"), edtFileName);
    fields->addRow(QStringLiteral("Group:"), cbxGroup);
    fields->addRow(QStringLiteral("Directory:"), cbxDir);
    fields->addRow(QStringLiteral("Versions to keep:"), edtKeep);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPurge);
    buttons->addWidget(schedule);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(fields);
    layout->addWidget(chkWait);
    layout->addLayout(buttons);
    ui::connect(btnPurge, &QPushButton::clicked, this, [this] { btnPurgeClick(btnPurge); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnPurgeClick(btnSchedule); });
    ui::connect(edtFileName, &QLineEdit::returnPressed, this, [this] { btnPurge->click(); });
}

void TfrmPurge::FormShow()
{
    TStorageDialog::FormShow();
    // Archive is first in the box, so Primary has to be chosen by name, and it is chosen again at
    // each showing.
    cbxDir->setCurrentText(QStringLiteral("Primary"));
    std::vector<std::string> groups;
    // The dialog may be destroyed while GetGroupList waits, so no member is used after it until
    // self has been tested.
    const QPointer<TfrmPurge> self(this);
    if (TfrmBase* browser = browserOf(frmMain))
        browser->GetGroupList(groups); // waits for the browser's reply
    if (!self)
        return;
    fillBox(*cbxGroup, groups, true, frmMain ? sessionDefault(frmMain->DefGroup) : std::string());
}

void TfrmPurge::FormActivate()
{
    edtFileName->setFocus();
}

// Returns the count, or nothing once the user has been told why. An empty field becomes 0, and 0
// also stands for unreadable text, so both end in the same refusal: the range message for Primary,
// the warning for Archive and Backup.
std::optional<long> TfrmPurge::keepValue()
{
    if (edtKeep->text().isEmpty())
        edtKeep->setText(QStringLiteral("0"));
    const long keep = readKeep(edtKeep->text().toStdString());
    const bool primary = cbxDir->currentText() == QLatin1String("Primary");
    if (primary && (keep <= 0 || keep > kPrimaryMost)) {
        refuse(edtKeep, "When the Primary directory is selected, the \"keep\" value must be a number between 1 and "
                        "32768, inclusive. Please enter a valid number.");
        return std::nullopt;
    }
    if (!primary && keep == 0) {
        GenFuncs::ShowWarningBox("File copies from the Archive or Backup directories do not have a LIMIT attribute. "
                                 "Therefore, you must enter the number of most recent versions to keep.");
        edtKeep->setFocus();
        return std::nullopt;
    }
    // Zero has been dealt with above, so what is caught here is a negative number or one over the
    // limit, such as 70000.
    if (!primary && (keep < 0 || keep > kCopiesMost)) {
        refuse(edtKeep, "When the Archive or Backup directory is selected, the \"keep\" value must be a number "
                        "between 1 and 65536, inclusive. Please enter a valid number.");
        return std::nullopt;
    }
    return keep;
}

void TfrmPurge::btnPurgeClick(QObject* sender)
{
    // The prompt counts as a name here: the storage manager answers a mask that matches nothing.
    if (edtFileName->text().trimmed().isEmpty()) {
        refuse(edtFileName, "You must enter a file name or mask.");
        return;
    }
    const std::optional<long> keep = keepValue();
    if (!keep)
        return;
    storage::CommandLine line("PURGE", release());
    line.quoted("File name", edtFileName->text().toStdString())
        .report()
        .value("GROUP", "Group", cbxGroup->currentText().toStdString())
        .value("DIRECTORY", "Directory", cbxDir->currentText().toStdString())
        .value("KEEP", "Versions to keep", *keep == 0 ? std::string() : std::to_string(*keep))
        .flag("WAIT", chkWait->isChecked());
    const bool schedule = isScheduleClick(sender);
    // Without a line the click ends here, before the button is disabled, so the user can change
    // the fields and try again.
    const std::optional<std::string> text = lineOf(line, schedule);
    if (!text)
        return;
    // Off before either way out starts, so a further click on Purge sends nothing.
    btnPurge->setEnabled(false);
    // For a schedule the verb is cut from the built line and written again with a blank of its
    // own, so two blanks stand before the quoted name.
    if (schedule)
        // The parameters start with the blank before the quoted name.
        scheduleLine("PURGE", "PURGE " + text->substr(std::string_view("PURGE").size()));
    else
        runInTask(*text);
}

} // namespace arkadmin
