/*
 * Turns the selected rows of the browser's list into DELETE commands and sends them one at a time,
 * the next only after the reply to the last. A click on Yes either sends a single entry directly
 * or fills and sorts Queue and starts a chain: sendNext sends the head, and Reply calls sendNext
 * again. An empty queue, an advisory or a refused name leads to finish, which leaves the hint and
 * sets the modal result. Mode tells Reply whether more files may follow.
 */
#include "admin/storage/FileDel.h"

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

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace arkadmin {

namespace {

// A version as the list shows it ("0", "-12"); one that reads as no number sorts with the current version.
long versionNumber(const std::string& version)
{
    // The whole text must be consumed: "-12" gives -12, while "12a", an empty text or a number too
    // large for long gives 0.
    long value = 0;
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), value);
    return error == std::errc() && end == version.data() + version.size() ? value : 0;
}

} // namespace

void orderDeletions(std::vector<QueuedDeletion>& queue)
{
    // Versions are compared as numbers, since as text "-12" would come before "-1234". Example: A
    // at 0, A at -12 and B at -12 are sent as B -12, A -12, A 0.
    std::stable_sort(queue.begin(), queue.end(), [](const QueuedDeletion& a, const QueuedDeletion& b) {
        const long va = versionNumber(a.second.Version);
        const long vb = versionNumber(b.second.Version);
        if (va != vb)
            return va < vb;
        return a.first > b.first;
    });
}

TfrmFileDel::TfrmFileDel(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFileDel"));
    setWindowTitle(QStringLiteral("Delete"));
    auto* prompt = new QLabel(QStringLiteral("Delete the selected files?"));
    chkWait = new QCheckBox(QStringLiteral("Wait for locked files to be available "));
    chkWait->setObjectName(QStringLiteral("chkWait"));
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
    layout->addWidget(chkWait);
    layout->addLayout(buttons);
    ui::connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
}

std::string TfrmFileDel::directory() const
{
    if (!Browser)
        return {};
    // The older build takes the directory of the last file search, as Undelete does.
    if (olderBuild())
        return GenFuncs::GetKeywordValue("/DIRECTORY", Browser->FileQualifiers);
    return Browser->CurrVSETDir;
}

bool TfrmFileDel::sendDeletion(const std::string& name, const TFileInfo& info)
{
    storage::CommandLine line("DELETE", release());
    line.quoted("file name \"" + name + "\"", name)
        .report()
        .value("DIRECTORY", "Directory", directory())
        .value("VERSION", "Version of " + name, info.Version, storage::KeyFilter::DigitsAndWildcards)
        .value("GROUP", "Group of " + name, info.Group)
        .flag("WAIT", chkWait->isChecked());
    const std::optional<std::string> text = line.build();
    if (!text) {
        // The error box may run its own event loop, in which the dialog can be destroyed, so the
        // pointer is tested before finish touches any member.
        const QPointer<TfrmFileDel> self(this);
        if (line.refusal())
            GenFuncs::ShowErrorBox(QString::fromStdString(line.refusal()->text));
        if (self)
            finish("Multi");
        return false;
    }
    // The call does not wait for the outcome; Reply carries the run on when the answer arrives.
    return sendRequest(kDelete, *text);
}

void TfrmFileDel::btnYesClick()
{
    ui::TListView* list = Browser ? Browser->lvGeneral : nullptr;
    if (!list || requestOutstanding())
        return;
    const std::vector<ui::TListItem*> selected = list->selectedItems();
    if (selected.empty())
        return;
    const int listKind = IntegrityTest ? BaseListKind::SegmentIntegrityTest : BaseListKind::Files;
    const FileListColumns columns =
        frmMain ? FileListColumns{frmMain->FileGroupIndex, frmMain->FileVSETIndex} : FileListColumns{};
    // Both buttons go off before the first request, so that neither a second Yes nor a No cuts
    // into the run.
    btnYes->setEnabled(false);
    btnNo->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // A single row stays in the list here; the browser removes it when it gets the hint "Single".
    if (selected.size() == 1) {
        Mode = kOneFile;
        const ui::TListItem* row = selected.front();
        if (row->ImageIndex() == kHeadingRowImage) {
            // A heading or message row names no file.
            finish("Multi");
            return;
        }
        const FileEntry entry = fileEntryOf(*row, listKind, columns);
        sendDeletion(entry.name, TFileInfo{entry.version, entry.group});
        return;
    }
    Mode = kSeveralFiles;
    Queue.clear();
    // Walking from the end keeps the indexes still to be visited valid while rows are deleted.
    // Each entry is read before its row goes, and the pointers in selected must not be used after
    // this loop.
    for (int index = list->count() - 1; index >= 0; --index) {
        ui::TListItem* row = list->item(index);
        if (!row->isSelected() || row->ImageIndex() == kHeadingRowImage)
            continue;
        const FileEntry entry = fileEntryOf(*row, listKind, columns);
        Queue.emplace_back(entry.name, TFileInfo{entry.version, entry.group});
        list->deleteItem(row);
    }
    orderDeletions(Queue);
    // When only heading rows were selected the queue is empty here, and sendNext finishes at once
    // with "Multi".
    sendNext();
}

void TfrmFileDel::sendNext()
{
    if (Queue.empty()) {
        finish("Multi");
        return;
    }
    // Copied out because erasing the head would leave a reference to it dangling. Queue then holds
    // just the deletions not yet sent.
    const QueuedDeletion next = Queue.front();
    Queue.erase(Queue.begin());
    sendDeletion(next.first, next.second);
}

void TfrmFileDel::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kDelete)
        return;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    const QPointer<TfrmFileDel> self(this);
    const bool advisory = GenFuncs::ShowAdvisory(replyText(message));
    if (!self)
        return;
    // "Single" needs both one-file mode and a reply without an advisory; an advisory gives "Multi"
    // in either mode, so the browser lists again.
    if (advisory || Mode == kOneFile) {
        finish(advisory ? "Multi" : "Single");
        return;
    }
    sendNext();
}

void TfrmFileDel::finish(const char* hint)
{
    // The modal result is Ok even for a run that stopped early; the hint carries the difference to
    // the opener.
    Hint = QString::fromLatin1(hint);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    setModalResult(ui::ModalResult::Ok);
}

void TfrmFileDel::FormClose(ui::CloseAction& action)
{
    // With the queue emptied, a sendNext after closing would find nothing left to send.
    Queue.clear();
    TStorageDialog::FormClose(action);
}

} // namespace arkadmin
