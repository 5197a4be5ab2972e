/*
 * Runs a directory line at once in a task window, or passes it to the schedule dialog and then
 * closes the calling dialog.
 */
#include "admin/storage/DirectoryLines.h"

namespace arkadmin {

void runDirectoryLine(TStorageDialog& dialog, std::string_view verb, const std::string& line, bool schedule)
{
    if (!schedule) {
        dialog.runInTask(line + " /REPORT /NOCONFIRM");
        return;
    }
    // Skips the verb and the blank after it: a 7-character verb makes the rest start at index 8. A
    // bare verb leaves it empty.
    const std::string_view rest =
        line.size() > verb.size() + 1 ? std::string_view(line).substr(verb.size() + 1) : std::string_view();
    const QPointer<TStorageDialog> self(&dialog);
    dialog.handOver(verb, rest, true);
    if (self)
        dialog.setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin
