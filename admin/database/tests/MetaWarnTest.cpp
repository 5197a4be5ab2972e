// The metadata restore warning: its texts as the user reads them, Restore gives OK, Cancel and the window's close
// box give Cancel, and the browser's step beeps first and leaves no form behind.
#include "DatabaseDialogFixture.h"

#include "admin/database/MetaWarn.h"

#include "ui/Beep.h"
#include "ui/testing/Screenshot.h"

#include <QLabel>
#include <QPushButton>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

class MetaWarn : public DatabaseDialogs
{
};

TEST_F(MetaWarn, RestoreGivesOKAndCancelOrTheCloseBoxGiveCancel)
{
    connected();
    enum class Answer
    {
        Restore,
        Cancel,
        CloseBox
    };
    for (const Answer answer : {Answer::Restore, Answer::Cancel, Answer::CloseBox}) {
        const uint64_t beeps = ui::beepCount();
        watch.whenShown<TfrmMetaWarn>([answer](TfrmMetaWarn& warning) {
            EXPECT_EQ(warning.windowTitle(), "Metadata Restore");
            EXPECT_EQ(warning.lblWarning->text(), "WARNING: You are about to overwrite existing database metadata, "
                                                  "which could invalidate data which has already been loaded. ");
            EXPECT_EQ(warning.lblConsult->text(),
                      "Do not continue with  this procedure unless you have con- sulted with Quorvane Customer "
                      "Support, or are extremely know- ledgeable about your system.");
            EXPECT_EQ(warning.lblProceed->text(), "Click Restore only if you wish to proceed, and are certain that no "
                                                  "users are currently using the affected database.");
            EXPECT_EQ(warning.lblWarning->palette().color(QPalette::WindowText), QColor(Qt::red));
            EXPECT_FALSE(warning.imgWarning->pixmap().isNull());
            if (answer == Answer::Restore) {
                ui::testing::saveScreenshot(warning, "metadata-restore");
                warning.btnRestore->click();
            } else if (answer == Answer::Cancel) {
                warning.btnCancel->click();
            } else {
                warning.close();
            }
        });
        EXPECT_EQ(confirmMetadataRestore(*main, main), answer == Answer::Restore);
        EXPECT_GT(ui::beepCount(), beeps);
        // The forms carry no meta-object of their own: told apart by their class.
        const auto forms = main->findChildren<ui::TForm*>();
        EXPECT_TRUE(std::none_of(forms.begin(), forms.end(),
                                 [](ui::TForm* form) { return dynamic_cast<TfrmMetaWarn*>(form) != nullptr; }));
    }
}

} // namespace
