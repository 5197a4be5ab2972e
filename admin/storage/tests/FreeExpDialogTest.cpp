// Free Expired Volumes from the main menu on the fake shell: the lists with "(All)", the database warning once
// per opening only with a relational manager, the request, the script and the log written in a temporary folder
// and the script played, no log without its box, and a reply whose volume id would change a line played not at
// all.
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ScriptFiles.h"
#include "admin/storage/FreeExp.h"

#include "ui/testing/Screenshot.h"

#include "ObjectDialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// One entry stands for one surface of a volume, named by the letter after the colon.
std::string volinfo(std::string_view volume, std::string_view vset)
{
    return "<VOLINFO><VOLID>" + std::string(volume) + "</VOLID><VSET>" + std::string(vset) + "</VSET></VOLINFO>";
}

// OEB002, OEB003 and OEB005 come with both surfaces, OEB004 with A alone. That gap is what the
// tests use to see a volume left out.
const std::string kExpired = "<QNXML>" + volinfo("OEB002:A", "V1") + volinfo("OEB002:B", "V1") +
                             volinfo("OEB003:A", "V1") + volinfo("OEB003:B", "V1") + volinfo("OEB004:A", "V2") +
                             volinfo("OEB005:A", "V2") + volinfo("OEB005:B", "V2") + "</QNXML>";

class FreeExpired : public ObjectDialogs
{
protected:
    void SetUp() override
    {
        ObjectDialogs::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // The preferences are global to the program, so they are saved here and put back in
        // TearDown. The folders point to the temporary one to keep the script and log out of the
        // user's own.
        m_saved = AdminPrefs;
        AdminPrefs.ScriptDir = m_folder.path().toStdString();
        AdminPrefs.LogDir = m_folder.path().toStdString();
    }

    void TearDown() override
    {
        AdminPrefs = m_saved;
        // The player is closed while the main window that refers to it is still there, before the
        // base class tears down.
        if (main->LastScrPlayer)
            main->LastScrPlayer->close();
        ObjectDialogs::TearDown();
    }

    // A file that cannot be read gives an empty list, so an empty result also stands for a script
    // that was not written.
    std::vector<std::string> file(const char* name) const
    {
        return readScriptLines(m_folder.filePath(name).toStdString()).value_or(std::vector<std::string>{});
    }

    //! Opens the dialog (its warning answered when a relational manager runs), runs the body on it.
    void run(std::function<void(TfrmFreeExp&)> body)
    {
        // The body has to be registered before the dialog is opened below, as it runs while the
        // dialog is showing. The fixed clock makes the log's heading predictable.
        whileShown<TfrmFreeExp>([this, body](TfrmFreeExp& dialog) {
            dialog.Now = [] { return std::string("12/28/2026 01:00:00"); };
            body(dialog);
        });
        openCommandDialog(*main, CommandDialog::FreeExp);
    }

    QTemporaryDir m_folder;
    TrecPrefs m_saved;
};

TEST_F(FreeExpired, TheFixtureGivesTheScriptInVSETOrderAndTheLogOfWhatWasIgnored)
{
    m_boxes.answer(ModalResult::Ok); // the database warning
    run([&](TfrmFreeExp& dialog) {
        // The warning follows the showing: wait for it with a generous limit.
        QDeadlineTimer limit(30000);
        // Events must be processed here, or the warning would not get its turn to appear.
        while (m_boxes.texts().empty() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(m_boxes.texts().empty());
        EXPECT_TRUE(m_boxes.texts().front().startsWith("This procedure can erase database segment files"));
        EXPECT_EQ(dialog.cbxLib->itemText(0), "(All)");
        EXPECT_TRUE(comboItems(*dialog.cbxLib).contains("L00"));
        EXPECT_FALSE(comboItems(*dialog.cbxLib).contains("L00D01"));
        const QStringList media = comboItems(*dialog.cbxMedia);
        EXPECT_EQ(media.front(), "(All)");
        EXPECT_TRUE(media.contains("OEB"));
        // Skips "(All)", then checks that no code starting with M or N, or with Z as its third
        // letter, is offered.
        for (const QString& code : media.mid(1))
            EXPECT_FALSE(code.startsWith('M') || code.startsWith('N') || code.at(2) == 'Z') << code.toStdString();
        EXPECT_EQ(dialog.cbxVSET->currentText(), "(All)");
        dialog.cbxMedia->setCurrentText("OEB");
        dialog.chkLog->setChecked(true);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "free-expired").isEmpty());
        dialog.btnStart->click();
        // The media code becomes the pattern OEB*, and "(All)" as the VSET adds no /VSET to the
        // request.
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME OEB* /XML /EXPIRED /BRIEF"});
        EXPECT_FALSE(dialog.btnStart->isEnabled());
        // The answer is queued before the reply is delivered, since handling the reply is what
        // brings up the box.
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, kExpired);
        EXPECT_EQ(m_boxes.texts().back(),
                  "A script for this operation has been created and will now be executed in a separate task window.");
        EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
        EXPECT_NE(main->LastScrPlayer, nullptr);
        const ui::TListView& work = *browser->lvWork;
        // One row per surface in the reply, kept or not; the rows left out are marked as cut.
        ASSERT_EQ(work.count(), 7);
        int cut = 0;
        for (int row = 0; row < work.count(); ++row)
            cut += work.item(row)->Cut() ? 1 : 0;
        EXPECT_EQ(cut, 1) << "only OEB004's one surface is left out";
    });
    // Each volume is uncatalogued before it is erased, and each VSET is released once, after all
    // the volumes. V2 is released for OEB005 although OEB004 was left out.
    EXPECT_EQ(file("FreeExpired.scr"),
              (std::vector<std::string>{
                  "UNCATALOG VOLUME OEB002 /NOCONFIRM /REPORT", "ERASE VOLUME OEB002 /NOCONFIRM /REPORT",
                  "UNCATALOG VOLUME OEB003 /NOCONFIRM /REPORT", "ERASE VOLUME OEB003 /NOCONFIRM /REPORT",
                  "UNCATALOG VOLUME OEB005 /NOCONFIRM /REPORT", "ERASE VOLUME OEB005 /NOCONFIRM /REPORT",
                  "SET VSET V1 /RELEASE /REPORT", "SET VSET V2 /RELEASE /REPORT"}));
    const std::vector<std::string> log = file("FreeExpired.log");
    ASSERT_GT(log.size(), 6u);
    EXPECT_EQ(log[1], "Free Expired Volumes Log   12/28/2026 01:00:00");
    EXPECT_EQ(log[5], "   OEB004");
}

TEST_F(FreeExpired, WithoutTheLogBoxNoLogIsWrittenAndNoRelationalManagerMeansNoWarning)
{
    // An empty release stands for no relational manager, and must be set before the dialog opens,
    // when the warning is decided.
    main->QDVer.Release.clear();
    run([&](TfrmFreeExp& dialog) {
        EXPECT_TRUE(m_boxes.texts().empty()) << "no warning without a relational manager";
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        dialog.btnStart->click();
        // With all media the pattern is a bare star, and the chosen VSET is now named in the
        // request.
        EXPECT_EQ(commands(), std::vector<std::string>{"SHOW VOLUME * /XML /VSET=PRIMARY1 /EXPIRED /BRIEF"});
        m_boxes.answer(ModalResult::Ok);
        answer(dialog, kExpired);
    });
    // The script proves that the operation went through, so the missing log is due to the unticked
    // box.
    EXPECT_FALSE(file("FreeExpired.scr").empty());
    EXPECT_FALSE(std::filesystem::exists(m_folder.filePath("FreeExpired.log").toStdString()));
}

TEST_F(FreeExpired, NothingFoundOrAnIdThatWouldChangeALineLeavesTheDialogOpenAndPlaysNothing)
{
    main->QDVer.Release.clear();
    struct Case
    {
        std::string reply;
        const char* box;
    };
    // The replies are a message instead of XML, a volume with one surface only, and an id with a
    // space. The last has both surfaces, so it is not left out as incomplete and the id itself
    // must stop it.
    for (const Case& c :
         {Case{"%QN-W-XTNOFIND, no volumes", "No expired volumes matching the selection criteria"},
          Case{"<QNXML>" + volinfo("OEB004:A", "V2") + "</QNXML>", "No volumes that matched"},
          Case{"<QNXML>" + volinfo("OEB 07:A", "V1") + volinfo("OEB 07:B", "V1") + "</QNXML>", "OEB 07"}}) {
        run([&](TfrmFreeExp& dialog) {
            dialog.btnStart->click();
            commands();
            m_boxes.answer(ModalResult::Ok);
            answer(dialog, c.reply);
            ASSERT_FALSE(m_boxes.texts().empty());
            EXPECT_TRUE(m_boxes.texts().back().contains(c.box)) << m_boxes.texts().back().toStdString();
            EXPECT_EQ(dialog.modalResult(), ModalResult::None);
            // The button works again, so the user can change the selection and retry in the same
            // dialog.
            EXPECT_TRUE(dialog.btnStart->isEnabled());
            EXPECT_EQ(main->LastScrPlayer, nullptr);
        });
    }
    // Checked after all three cases, so none of them may have left a script behind.
    EXPECT_TRUE(file("FreeExpired.scr").empty());
}

} // namespace
