// The browser's actions on the files of its general list (the file list, a table segment's files and the
// integrity test's files) that open the file dialogs: Properties and Extents of one selected file, Set of one or
// several, after which the list is listed again.
#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/frame/Main.h"

#include "ui/Beep.h"

namespace arkadmin {

namespace {

constexpr const char* kMultiple = "Multiple...";

FileListColumns fileColumns(const TfrmMain* main)
{
    return main ? FileListColumns{main->FileGroupIndex, main->FileVSETIndex} : FileListColumns{};
}

bool segmentList(int kind)
{
    return kind == BaseListKind::SegmentFiles || kind == BaseListKind::SegmentIntegrityTest;
}

//! The selected row's file; the older build's file lines name no VSET, which the listing named, if any.
FileEntry selectedFile(const TfrmBase& browser)
{
    FileEntry entry = fileEntryOf(*browser.lvGeneral->selected(), browser.ListKind, fileColumns(browser.frmMainRef()));
    if (entry.vset.empty())
        entry.vset = browser.OlderListingVSET;
    return entry;
}

//! The file list sent again as it was last sent (a volume's list keeps its volume qualifier and title).
void listFilesAgain(TfrmBase& browser)
{
    std::string last = browser.lvGeneral->Hint.toStdString();
    constexpr std::string_view ext = " /EXT";
    if (last.size() >= ext.size() && last.compare(last.size() - ext.size(), ext.size(), ext) == 0)
        last.resize(last.size() - ext.size());
    const size_t volume = last.find(" /VOLUME=");
    if (volume == std::string::npos)
        browser.ListFiles(last, "", "*", "*");
    else
        browser.ListFiles(last.substr(0, volume), last.substr(volume), "*", "*");
}

} // namespace

void TfrmBase::ShowFileProps()
{
    if (lvGeneral->selCount() != 1) {
        ui::beep();
        return;
    }
    StorageDialogPreset preset{lvGeneral->selected()->Caption()};
    preset.file = selectedFile(*this);
    preset.narrowed = lvGeneral->columnCount() > 0 && lvGeneral->column(0).caption != QLatin1String("File Name");
    runStorageDialog(StorageDialogKind::FileProperties, preset);
}

void TfrmBase::ShowFileExtents()
{
    if (lvGeneral->selCount() != 1) {
        ui::beep();
        return;
    }
    StorageDialogPreset preset{lvGeneral->selected()->Caption()};
    preset.file = selectedFile(*this);
    runStorageDialog(StorageDialogKind::FileExtents, preset);
}

void TfrmBase::SetFiles()
{
    const int selected = lvGeneral->selCount();
    if (selected == 0) {
        ui::beep();
        return;
    }
    StorageDialogPreset preset{QString::fromUtf8(kMultiple)};
    if (selected == 1) {
        preset.name = lvGeneral->selected()->Caption();
        preset.file = selectedFile(*this);
    }
    preset.narrowed = segmentList(ListKind);
    const int kind = ListKind;
    if (!runStorageDialog(StorageDialogKind::FileSettings, preset))
        return;
    if (kind == BaseListKind::Files)
        listFilesAgain(*this);
    else if (kind == BaseListKind::SegmentFiles)
        tvQNObjectsChange(tvQNObjects->Selected()); // the segment's files listed again
}

} // namespace arkadmin
