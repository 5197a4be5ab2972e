/*
 * Turns the check boxes and fields into one restore command line, then runs it or hands it on for
 * scheduling. FormShow fills the group box from the browser's reply, and both action buttons end
 * in btnOKClick, which tells a run from a schedule by its sender. Entries are checked before the
 * line is built, and the buttons are disabled only once a line exists, so a refused entry leaves
 * the dialog usable.
 */
#include "admin/storage/RestoreDir.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/storage/DirectoryLines.h"
#include "admin/storage/FileOperationControls.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

namespace {

// Serves both as the start of the command line and as the verb given to runDirectoryLine(), so the
// two cannot differ.
constexpr std::string_view kVerb = "RESTORE DIRECTORY";

} // namespace

TfrmRestoreDir::TfrmRestoreDir(QWidget* owner) : TStorageDialog(owner)
{
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    setObjectName(QStringLiteral("frmRestoreDir"));
    setWindowTitle(QStringLiteral("Restore Directory"));
    auto* description = new QLabel(QStringLiteral("This procedure restores directory information extracted earlier."));
    description->setWordWrap(true);
    chkGroup = named(new QCheckBox(QStringLiteral("Extraction files from group:")), "chkGroup");
    cbxGroup = named(new QComboBox, "cbxGroup");
    chkID = named(new QCheckBox(QStringLiteral("Use explicit extraction file ID:")), "chkID");
    edtID = named(new QLineEdit, "edtID");
    // Four year digits and five pairs for month, day, hour, minute and second make 4 + 10 = 14
    // characters.
    edtID->setMaxLength(14);
    chkPreview = named(new QCheckBox(QStringLiteral("Preview activity")), "chkPreview");
    btnOK = named(new QPushButton(QStringLiteral("Restore")), "btnOK");
    auto* schedule = named(new QPushButton(QStringLiteral("Schedule")), "btnSchedule");
    btnSchedule = schedule;
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    filterKeys(edtID, storage::KeyFilter::Numbers);
    addField("Extraction file ID", edtID);
    addField("Group", cbxGroup);
    enableOnChange(btnOK, {chkGroup, chkID, chkPreview});
    enableOnChange(schedule, {chkGroup, chkID, chkPreview});
    auto* grid = new QGridLayout;
    grid->addWidget(chkGroup, 0, 0);
    grid->addWidget(cbxGroup, 0, 1);
    grid->addWidget(chkID, 1, 0);
    grid->addWidget(edtID, 1, 1);
    grid->addWidget(chkPreview, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(schedule);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    // Both buttons share one handler; the sender passed here is what isScheduleClick() decides on.
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnOKClick(btnSchedule); });
}

void TfrmRestoreDir::FormShow()
{
    TStorageDialog::FormShow();
    std::vector<std::string> groups;
    // The dialog can be destroyed while GetGroupList() waits, so no member may be used afterwards
    // until this guard has been tested.
    const QPointer<TfrmRestoreDir> self(this);
    if (TfrmBase* browser = browserOf(frmMain))
        browser->GetGroupList(groups); // waits for the browser's reply
    if (!self)
        return;
    // Without a browser the list is empty, and without a main form the preselected group is an
    // empty string.
    fillBox(*cbxGroup, groups, false, frmMain ? sessionDefault(frmMain->DefGroup) : std::string());
}

void TfrmRestoreDir::btnOKClick(QObject* sender)
{
    const std::string id = edtID->text().toStdString();
    if (chkID->isChecked()) {
        // The empty case needs its own test, because all_of() is true for an empty range.
        if (id.empty()) {
            refuse(edtID, "You must provide an extraction file ID.");
            return;
        }
        // One character outside 0 to 9 is enough to refuse the ID: 12-5 fails on its hyphen.
        if (!std::all_of(id.begin(), id.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            refuse(edtID, "Invalid extraction file ID. A valid ID uses all numeric values in the format: "
                          "\r\n\r\n\tyyyymmddhhmmss\r\n\r\nPlease provide a valid ID.");
            return;
        }
    }
    storage::CommandLine line(kVerb, release());
    // An unticked box leaves its qualifier out, whatever its field still holds.
    if (chkGroup->isChecked())
        line.value("GROUP", "Group", cbxGroup->currentText().toStdString());
    if (chkID->isChecked())
        line.value("ID", "Extraction file ID", id, storage::KeyFilter::Digits);
    line.flag("PREVIEW", chkPreview->isChecked());
    const std::optional<std::string> text = lineOf(line);
    if (!text)
        return;
    // Disabled before the line is run, so that a second click cannot start the same restore again.
    for (QPushButton* button : {btnOK, static_cast<QPushButton*>(btnSchedule), btnCancel})
        button->setEnabled(false);
    runDirectoryLine(*this, kVerb, *text, isScheduleClick(sender));
}

} // namespace arkadmin
