// The file-operation dialogs opened from the main menu on the fake shell: the line a task window was given, the
// verb and parameters the schedule dialog came up with, a list choice as the user makes it.
#pragma once

#include "admin/frame/QNTask.h"
#include "admin/storage/Schedule.h"

#include "ObjectDialogFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace arkadmin::testing {

class FileOperations : public ObjectDialogs
{
protected:
    //! The line of the last task window; empty when none opened.
    std::string taskLine() const { return main->LastTask ? main->LastTask->Hint.toStdString() : std::string(); }

    //! The verb and parameters the schedule dialog shows when the dialog's Schedule hands over; it is cancelled.
    std::pair<QString, QString> handedOver(TStorageDialog& dialog)
    {
        std::pair<QString, QString> handed;
        watch.whenShown<TfrmSchedule>([&handed](TfrmSchedule& schedule) {
            handed = {schedule.cbxCmd->currentText(), schedule.edtParams->text()};
            schedule.btnCancel->click();
        });
        static_cast<QPushButton*>(dialog.btnSchedule)->click();
        return handed;
    }

    //! The entry chosen as a click in the list does.
    static void choose(QComboBox& box, const QString& entry)
    {
        const int at = box.findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        box.setCurrentIndex(at);
        emit box.activated(at);
    }

    //! Opens the command's dialog and runs the body on it once it shows.
    template <typename Dialog> void run(CommandDialog kind, std::function<void(Dialog&)> body)
    {
        whileShown<Dialog>(std::move(body));
        openCommandDialog(*main, kind);
    }
};

} // namespace arkadmin::testing
