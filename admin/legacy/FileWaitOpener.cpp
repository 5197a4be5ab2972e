/*
 * Prepares the browser's general list and runs a modal listing dialog over it. Each listing ends
 * up in ShowFileWait, whether it comes from ListFSETFiles, which first builds and checks the
 * command, or from the runner that installOlderListings registers. The list must be cleared and
 * given its columns before the dialog shows, because the reply's rows are appended to it.
 */
#include "admin/legacy/FileWaitOpener.h"

#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/OlderListings.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/legacy/FileWait.h"

#include <QPointer>

#include <algorithm>

namespace arkadmin::legacy {

namespace {

struct Column
{
    const char* caption;
    int width;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The lines' columns as the listing's mode writes them (the caption first).
constexpr Column s_fileColumns[] = {
    {"File Name", 184}, {"Vers", 36, Qt::AlignRight}, {"Group", 65}, {"Created", 122}, {"Size KB", 85, Qt::AlignRight}};
// The three empty, zero-width columns keep places 7 to 9, so FID lands at index 10, which is
// kFIDColumn.
constexpr Column s_segmentColumns[] = {
    {"File Name", 250}, {"Vers", 36, Qt::AlignRight},    {"Group", 65}, {"VSET", 65}, {"FSET", 65},
    {"Created", 122},   {"Size KB", 86, Qt::AlignRight}, {"", 0},       {"", 0},      {"", 0},
    {"FID", 90}};

} // namespace

void SetListingColumns(TfrmBase& browser, ListingMode mode)
{
    ui::TListView& list = *browser.lvGeneral;
    list.clearColumns();
    const bool files = mode == ListingMode::Files;
    // Widths are given for 96 pixels per inch; at 144 a width of 184 becomes 184 * 144 / 96 = 276.
    const auto add = [&](const auto& columns) {
        for (const Column& column : columns)
            list.addColumn(QString::fromLatin1(column.caption), column.width * browser.PixelsPerInch / 96,
                           column.alignment);
    };
    if (files)
        add(s_fileColumns);
    else
        add(s_segmentColumns);
    list.setViewStyle(ui::ViewStyle::Report);
    browser.ListKind = files ? BaseListKind::Files : BaseListKind::SegmentFiles;
    list.Tag = browser.ListKind;
}

void ShowFileWait(TfrmBase& browser, ListingMode mode, const std::string& command)
{
    TfrmMain* main = browser.frmMainRef();
    if (!main || main->Closing())
        return;
    browser.lvGeneral->clear();
    SetListingColumns(browser, mode);
    browser.bringToFront(browser.lvGeneral);
    // An index-segment run leaves both values alone, since its totals go on from those of the
    // table segments.
    if (mode == ListingMode::TableSegments) {
        browser.LastCount = 0;
        browser.LastSizeKB = 0;
    }
    // Owned by the browser, which stays until the modal call has returned.
    const QPointer<TfrmFileWait> form = new TfrmFileWait(&browser);
    form->frmMain = main;
    form->Mode = mode;
    form->Hint = QString::fromStdString(command);
    main->CentreForm(form);
    (void)main->ShowModalForm(*form);
    // The QPointer is null if the form has already been destroyed, and deleting null does nothing.
    delete form.data();
}

void ListFSETFiles(TfrmBase& browser, std::string_view vset, std::string_view fset)
{
    const std::optional<std::string> command = olderFSETFilesCommand(vset, fset);
    if (!command) {
        GenFuncs::ShowErrorBox("The VSET or FSET name cannot be listed: it holds a blank, \"/\" or \"~\".");
        return;
    }
    ShowFileWait(browser, ListingMode::Files, *command);
}

void installOlderListings()
{
    // The mode crosses over by its number, so both enums must keep the same values.
    setOlderListingRunner([](TfrmBase& browser, OlderListingMode mode, const std::string& command) {
        ShowFileWait(browser, ListingMode(int(mode)), command);
    });
}

} // namespace arkadmin::legacy
