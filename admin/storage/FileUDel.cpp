/*
 * Undeletes the selected rows of the browser's file list, using the selection itself as the work
 * queue. btnYesClick chooses between one file and several and sends the first request; Reply then
 * closes the dialog or calls sendNext for the following row. An advisory or a refused name ends
 * the run through stop, and the rows not yet reached stay selected.
 */
#include "admin/storage/FileUDel.h"

#include "admin/browser/Base.h"
#include "admin/browser/FileEntries.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/TextRoutines.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmFileUDel::TfrmFileUDel(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFileUDel"));
    setWindowTitle(QStringLiteral("Undelete"));
    auto* prompt = new QLabel(QStringLiteral("Undelete the selected files?"));
    btnYes = new QPushButton(QStringLiteral("&Yes"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo = new QPushButton(QStringLiteral("&No"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnNo->setDefault(true);
    setDefaultButton(btnNo);
    setCancelButton(btnNo);
    setButtonModalResult(btnNo, ui::ModalResult::Cancel);
    setActionButtons({btnYes, btnNo});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(buttons);
    ui::connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
}

void TfrmFileUDel::btnYesClick()
{
    ui::TListView* list = Browser ? Browser->lvGeneral : nullptr;
    // A second run must not start while a request is out: a reply carries just its kind, so it
    // could not be matched to its file.
    if (!list || requestOutstanding())
        return;
    const std::vector<ui::TListItem*> selected = list->selectedItems();
    if (selected.empty())
        return;
    btnYes->setEnabled(false);
    btnNo->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    Mode = selected.size() == 1 ? kOneFile : kSeveralFiles;
    if (Mode == kOneFile)
        sendFor(*selected.front());
    else
        sendNext();
}

bool TfrmFileUDel::sendFor(const ui::TListItem& row)
{
    // The positions of the group and VSET columns come from the main form; without it the default
    // positions are used.
    const FileListColumns columns =
        frmMain ? FileListColumns{frmMain->FileGroupIndex, frmMain->FileVSETIndex} : FileListColumns{};
    const FileEntry entry = fileEntryOf(row, BaseListKind::Files, columns);
    const std::string directory = Browser ? GenFuncs::GetKeywordValue("/DIRECTORY", Browser->FileQualifiers) : "";
    storage::CommandLine line("UNDELETE", release());
    line.quoted("file name \"" + entry.name + "\"", entry.name)
        .report()
        .value("DIRECTORY", "Directory", directory)
        .value("GROUP", "Group of " + entry.name, entry.group);
    const std::optional<std::string> text = line.build();
    if (!text) {
        // The dialog can be destroyed while the box is open, so the guard decides whether stop may
        // still be called.
        const QPointer<TfrmFileUDel> self(this);
        if (line.refusal())
            GenFuncs::ShowErrorBox(QString::fromStdString(line.refusal()->text));
        if (self)
            stop();
        // Nothing was sent, so no reply will come to carry the run on; that is why stop was needed
        // here.
        return false;
    }
    return sendRequest(kUndelete, *text);
}

void TfrmFileUDel::sendNext()
{
    ui::TListView* list = Browser ? Browser->lvGeneral : nullptr;
    const std::vector<ui::TListItem*> selected = list ? list->selectedItems() : std::vector<ui::TListItem*>{};
    // Nothing left in the selection means each row has been answered. A browser that has gone away
    // ends the run in the same way.
    if (selected.empty()) {
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        Hint = QString::fromLatin1(DialogHint::Modified);
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    ui::TListItem* row = selected.front();
    // Deselected before it is sent, or the next call would pick the same row again. With three
    // rows selected, three calls send a request and the fourth closes the dialog.
    row->setSelected(false);
    sendFor(*row);
}

void TfrmFileUDel::stop()
{
    // The run ends here; the buttons stay disabled and the dialog is closed from its title bar.
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmFileUDel::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kUndelete)
        return;
    const QPointer<TfrmFileUDel> self(this);
    // The guard is tested before any member is touched, because the dialog may be gone once the
    // advisory has been shown.
    const bool advisory = GenFuncs::ShowAdvisory(replyText(message));
    if (!self)
        return;
    if (advisory) {
        stop();
        return;
    }
    // A single row was never deselected, so going on to sendNext here would send the same file
    // again.
    if (Mode == kOneFile) {
        Hint = QString::fromLatin1(DialogHint::Modified);
        ui::Screen::instance().setCursor(ui::Cursor::Default);
        setModalResult(ui::ModalResult::Ok);
        return;
    }
    sendNext();
}

} // namespace arkadmin
