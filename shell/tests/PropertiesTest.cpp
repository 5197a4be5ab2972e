// The shortcut properties dialog opened from the selection bar's pop-up menu: renaming a module shortcut moves its
// key tree, the path goes to the module or stays with the shortcut, and the other kinds of entries.
#include "shell/tests/FrameFixture.h"
#include "shell/tests/ModalDriver.h"

#include "shell/ShortcutBar.h"
#include "shell/ShortcutList.h"
#include "shell/TfrmProperties.h"

#include "ui/testing/Screenshot.h"

#include "platform/Registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hgframe::test {
namespace {

using ui::ModalResult;

//! Replaces the field's text as typing would.
void retype(QLineEdit* field, const QString& text)
{
    field->selectAll();
    // Delete is needed for an empty text: with no keys to type, the selected old text would
    // otherwise stay.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Fixture for tests that fill the registry, open the frame, edit one entry in the dialog and then
// compare the registry with what should have been saved. The registry, the frame and the message
// box responder come from FrameTest.
class PropertiesTest : public FrameTest
{
protected:
    //! Runs the properties of the entry with this caption through the pop-up menu, with `steps` in the dialog.
    void properties(TShortcutList* list, const QString& caption, std::function<void(TfrmProperties&)> steps)
    {
        TShortcutItem* item = nullptr;
        for (int i = 0; i < list->items().count(); ++i)
            if (list->items().item(i)->caption() == caption)
                item = list->items().item(i);
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_NE(item, nullptr) << caption.toStdString();
        frame->sbLauncher->setActiveSheet(qobject_cast<TShortcutSheet*>(list->parentWidget()));
        // The hot item is what ties the menu to this entry, so it is set before the popup handler
        // prepares the menu and Properties1 is checked.
        list->setHotItem(item);
        frame->tvPopUpPopup(list);
        ASSERT_TRUE(frame->Properties1->isEnabled());
        bool shown = false;
        // Must be queued before trigger(), which stays in the dialog's modal loop until the dialog
        // closes. The lambda may therefore refer to the locals of this function.
        whenModal<TfrmProperties>([&](TfrmProperties& dialog) {
            shown = true;
            steps(dialog);
        });
        frame->Properties1->trigger();
        // Catches a menu entry that opens no dialog; the checks inside `steps` would then be
        // skipped silently.
        EXPECT_TRUE(shown);
    }

    std::string text(const std::string& path, const std::string& name)
    {
        return registry.readString(consolesKey(path), name).valueOr("<none>");
    }
};

TEST_F(PropertiesTest, RenamingAShortcutMovesItsKeyTreeWhole)
{
    // A nested key, to show that a rename takes along what lies below the shortcut and not just
    // its own values.
    registry.writeString(consolesKey("HG Test\\Quiet\\Layout"), "Columns", "4");
    TfrmMain& main = openFrame();
    registry.writeString(consolesKey(), "DefaultShortcut", "HG Test");
    registry.writeString(consolesKey(), "DefaultSource", "Quiet");
    // The defaults were written behind the open frame's back, so it has to read its shortcuts
    // again.
    main.ReloadShortcuts();

    properties(main.slHG, "HG Test - Quiet", [&](TfrmProperties& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Properties");
        EXPECT_EQ(dialog.lblConsole->text(), "HG Test");
        EXPECT_EQ(dialog.edPath->text(), QString::fromStdString(modulePath("shell_module_good")));
        EXPECT_NE(dialog.lblModDate->text(), "File Not Found");
        EXPECT_TRUE(dialog.ckDefault->isChecked());
        EXPECT_TRUE(dialog.edShortcutName->isEnabled());
        EXPECT_EQ(dialog.cbSystem->currentText(), "Site A");
        EXPECT_FALSE(dialog.edSubParams->isEnabled());
        // OK stays disabled until something changes; the retyped name enables it below.
        EXPECT_FALSE(dialog.btnSave->isEnabled());
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "properties-module").isEmpty());
        retype(dialog.edShortcutName, "Calm");
        EXPECT_TRUE(dialog.btnSave->isEnabled());
        dialog.btnSave->click();
    });
    EXPECT_FALSE(registry.keyExists(consolesKey("HG Test\\Quiet")));
    EXPECT_EQ(text("HG Test\\Calm", "System"), "Site A");
    EXPECT_EQ(text("HG Test\\Calm\\Layout", "Columns"), "4");
    // Quiet was the default source, so the default has to follow the new name or it would point to
    // a deleted key.
    EXPECT_EQ(text("", "DefaultSource"), "Calm");
    // A negative index means that there is no such entry. The test does not reload here: saving
    // must refresh the list itself.
    EXPECT_GE(main.moduleEntryIndex("HG Test - Calm"), 0);
    EXPECT_LT(main.moduleEntryIndex("HG Test - Quiet"), 0);
    EXPECT_TRUE(responder.records().empty());
}

TEST_F(PropertiesTest, ARenameToAUsedOrUnusableNameSavesNothing)
{
    struct Case
    {
        QString name;
        QString message;
    };
    const Case cases[] = {
        {"site a", "The shortcut name specified already exists."}, // names match without regard to case
        {"Inner\\Quiet", "Unable to rename shortcut."},
        {"", "Unable to rename shortcut."},
    };
    // One frame serves the three cases, which works because a refused rename leaves the registry
    // as it was for the next one.
    TfrmMain& main = openFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The records pile up over the cases, so the count before tells whether exactly one box
        // was added.
        const size_t boxes = responder.records().size();
        // The answer is set beforehand, since the box comes up inside the click on btnSave.
        responder.answer(ModalResult::Ok);
        properties(main.slHG, "HG Test - Quiet", [&](TfrmProperties& dialog) {
            retype(dialog.edShortcutName, c.name);
            // A second, valid change beside the bad name: System must still be "Site A"
            // afterwards, so nothing may be written before the name is accepted.
            dialog.cbSystem->setEditText("Elsewhere");
            dialog.btnSave->click();
            // After the refusal the dialog is still open with the old name back in the field;
            // whenModal() then cancels it.
            EXPECT_EQ(dialog.edShortcutName->text(), "Quiet");
        });
        ASSERT_EQ(responder.records().size(), boxes + 1);
        EXPECT_EQ(responder.records().back().text, c.message);
        EXPECT_EQ(text("HG Test\\Quiet", "System"), "Site A");
    }
    // No half-made key may remain, such as "Inner" from the name with the backslash.
    EXPECT_EQ(registry.subkeyNames(consolesKey("HG Test")), (std::vector<std::string>{"Quiet", "Site A"}));
}

TEST_F(PropertiesTest, APathChangedOnTheModulesPathMovesTheModuleAndOneOnAnOverrideOnlyTheShortcut)
{
    const std::string own = modulePath("shell_module_good");
    const std::string other = modulePath("shell_module_other");
    TfrmMain& main = openFrame();
    properties(main.slHG, "HG Test - Quiet", [&](TfrmProperties& dialog) {
        // Quiet has no path of its own, so the new path is written to the module's key and none
        // appears under Quiet.
        retype(dialog.edPath, QString::fromStdString(other));
        dialog.btnSave->click();
    });
    EXPECT_EQ(text("HG Test", "ExePath"), other);
    EXPECT_EQ(text("HG Test\\Quiet", "ExePath"), "<none>");

    // Sets up the other case: the module has its first path again and Site A overrides it. There
    // is no reload, so the path shown next has to come from the registry as it is now.
    registry.writeString(consolesKey("HG Test"), "ExePath", own);
    registry.writeString(consolesKey("HG Test\\Site A"), "ExePath", other);
    properties(main.slHG, "HG Test - Site A", [&](TfrmProperties& dialog) {
        EXPECT_EQ(dialog.edPath->text(), QString::fromStdString(other));
        // The blank at the end is deliberate; the saved path must come without it.
        retype(dialog.edPath, "/opt/third/libthird.so ");
        dialog.btnSave->click();
    });
    EXPECT_EQ(text("HG Test", "ExePath"), own);
    EXPECT_EQ(text("HG Test\\Site A", "ExePath"), "/opt/third/libthird.so");
    EXPECT_EQ(text("HG Test\\Quiet", "ExePath"), "<none>");

    // Back to the module's own path: the override goes.
    properties(main.slHG, "HG Test - Site A", [&](TfrmProperties& dialog) {
        EXPECT_EQ(dialog.lblModDate->text(), "File Not Found");
        retype(dialog.edPath, QString::fromStdString(own));
        dialog.btnSave->click();
    });
    // The value is removed, not stored as a copy of the module's path, so Site A follows the
    // module again.
    EXPECT_EQ(text("HG Test\\Site A", "ExePath"), "<none>");
}

TEST_F(PropertiesTest, ProgramsKeepTheirParametersAndDocumentsShowNoModulePanel)
{
    registry.writeString(consolesKey("Recorder"), "Params", "--quiet");
    TfrmMain& main = openFrame();
    properties(main.slUserApps, "Recorder", [&](TfrmProperties& dialog) {
        EXPECT_TRUE(dialog.edSubParams->isEnabled());
        EXPECT_EQ(dialog.edSubParams->text(), "--quiet");
        EXPECT_FALSE(dialog.hgPanel->isVisible());
        EXPECT_FALSE(dialog.edShortcutName->isEnabled());
        dialog.ckDefault->click(); // any change enables OK; the parameters stay as they were
        dialog.btnSave->click();
    });
    EXPECT_EQ(text("Recorder", "Params"), "--quiet");
    EXPECT_EQ(text("", "DefaultShortcut"), "Recorder");
    EXPECT_EQ(text("", "DefaultSource"), "");

    properties(main.slDocs, "Guide", [&](TfrmProperties& dialog) {
        EXPECT_TRUE(dialog.edSubParams->isEnabled()); // the viewer is a program: its parameters name the document
        EXPECT_FALSE(dialog.hgPanel->isVisible());
        EXPECT_EQ(dialog.lblModDate->text(), "File Not Found");
    });
    // A document that is no program, put on the documents sheet by Sheet 1. It has no use for
    // parameters, so their field and browse button are disabled.
    registry.writeString(consolesKey("Manual"), "ExePath", "/opt/docs/manual.pdf");
    registry.writeDword(consolesKey("Manual"), "Sheet", 1);
    // Without the reload, properties() would find no entry with this caption.
    main.ReloadShortcuts();
    properties(main.slDocs, "Manual", [&](TfrmProperties& dialog) {
        EXPECT_FALSE(dialog.edSubParams->isEnabled());
        EXPECT_FALSE(dialog.btnParamBrowse->isEnabled());
        EXPECT_FALSE(dialog.hgPanel->isVisible());
    });
}

} // namespace
} // namespace hgframe::test
