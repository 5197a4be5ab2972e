/*
 * Runs the search dialog and passes its result to the main form and the browser. The dialog writes
 * into a local record through a pointer set before it opens, and that record is used only when the
 * dialog ended with Ok.
 */
#include "admin/storage/FileSearchOpener.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"
#include "admin/storage/FileWiz1.h"

#include <QPointer>

namespace arkadmin {

namespace {

constexpr const char* s_browserCaption = "Arkelon Resources";

} // namespace

void runFileSearch(TfrmMain& main)
{
    const QPointer<TfrmMain> alive(&main);
    TfrmFileWiz1::Found found;
    const DialogResult result =
        openDialog<TfrmFileWiz1>(main, &main, [&found](TfrmFileWiz1& dialog) { dialog.Result = &found; });
    if (!alive || main.Closing() || result.result != ui::ModalResult::Ok)
        return;
    main.FileSearch = found.record;
    auto* browser = dynamic_cast<TfrmBase*>(main.frmBase.data());
    if (!browser)
        return;
    browser->FileQualifiers = found.lines.qualifiers;
    const QPointer<TfrmBase> browserAlive(browser);
    browser->ListFiles(found.lines.query, found.lines.qualifiers, "*", "*");
    // Listing may outlast the form or the browser, and main is a plain reference, so both guards
    // are tested before it is used again.
    if (!alive || !browserAlive)
        return;
    if (hgshared::THGInterface* intf = main.Intf(); intf && intf->SelectWorkingWindow)
        intf->SelectWorkingWindow(QString::fromLatin1(s_browserCaption));
}

void installFileSearch()
{
    setFileSearchOpener(&runFileSearch);
}

} // namespace arkadmin
