// The password button and its dialog "Enter Passwords" under the offscreen platform: the two forms of the
// dialog, the character sets and case typed or pasted, the closing questions, and what the button keeps.
#include "admin/frame/PWFlds.h"
#include "admin/frame/PWInp.h"

#include "ui/Beep.h"
#include "ui/Form.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace arkadmin;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

namespace {

// Drives the password dialog the way a user would, through key presses and the clipboard, and
// checks what the button holds afterwards. The fixture tests go through pressWith, which hooks the
// dialog's opening so that a test's function runs inside the modal loop while Press is still
// waiting; the ScriptedResponder answers the questions asked on closing. The character tests fill
// a dialog directly without running it modally, and the placement test calls a static function and
// opens nothing.
const QString kWrongCurrent = QStringLiteral("The Current Password entry is incorrect. Would you like to re-enter it?");
const QString kMismatch =
    QStringLiteral("The Retype Password entry does not match the New entry. Would you like to re-enter it?");

//! Presses the button with the dialog driven by `drive` once it runs modally; restores the hook afterwards.
void pressWith(TPWInput& button, std::function<void(TfrmPWFlds&)> drive, QPoint click = {100, 100})
{
    // Press doesn't return until the dialog closes, so the driving code has to be planted
    // beforehand. The zero timer fires only once the dialog's own event loop runs, and having the
    // dialog as its context drops the call if the dialog goes first. The function is captured by
    // value because it is used after the hook has returned.
    TfrmPWFlds::aboutToShow = [drive](TfrmPWFlds& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog, drive] { drive(dialog); });
    };
    button.Press(click);
    // The hook is static and the tests' functions refer to their local variables; left in place,
    // it would run for a later dialog after those variables are gone.
    TfrmPWFlds::aboutToShow = nullptr;
}

void typeInto(QLineEdit* edit, const QString& text)
{
    // Key clicks add to what is there: without clearing, a second try over "NEX" would give
    // "NEXNEW".
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Gives each test a fresh button on a visible form. The button is a child of the form and is
// destroyed with it, so the plain pointer needs no delete.
class PWInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(200, 100);
        button = new TPWInput(&host);
        host.show();
    }

    ui::TForm host;
    TPWInput* button = nullptr;
};

TEST_F(PWInputTest, TheButtonHasItsSizeAndDefaults)
{
    EXPECT_EQ(button->size(), QSize(25, 25));
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->PWMaxLength, 32);
    EXPECT_EQ(button->PWCharCase, TCharCase::Normal);
    EXPECT_EQ(button->PWValidChars, TValidSets::vcPCStyle);
    EXPECT_TRUE(button->PWCurrent.empty());
    EXPECT_TRUE(button->PWResult.empty());
}

TEST_F(PWInputTest, TheShortFormTakesTwoMatchingEntries)
{
    ScriptedResponder boxes;
    // Shows that the function really ran; expectations inside it that were never reached would
    // otherwise pass unnoticed.
    bool checked = false;
    pressWith(*button, [&](TfrmPWFlds& dialog) {
        EXPECT_TRUE(dialog.edtCurrent->isHidden());
        EXPECT_TRUE(dialog.lblCurrent->isHidden());
        EXPECT_EQ(dialog.windowTitle(), "Enter Passwords");
        EXPECT_EQ(dialog.edtNew->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.edtNew->maxLength(), 32);
        EXPECT_EQ(dialog.focusWidget(), dialog.edtNew);
        typeInto(dialog.edtNew, "Secret_1");
        typeInto(dialog.edtRetype, "Secret_1");
        checked = true;
        QTest::keyClick(dialog.edtRetype, Qt::Key_Return); // the empty current entry matches
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(button->PWResult.reveal(), "Secret_1");
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(PWInputTest, WithACurrentPasswordTheDialogAsksForItFirst)
{
    // Both values are set before the press, because the dialog takes them over when it opens: a
    // current password that isn't empty brings up the long form, and the length limits its
    // entries.
    button->PWCurrent.assign("OLD");
    button->PWMaxLength = 8;
    ScriptedResponder boxes;
    pressWith(*button, [&](TfrmPWFlds& dialog) {
        EXPECT_EQ(dialog.height(), 102);
        EXPECT_FALSE(dialog.edtCurrent->isHidden());
        // The rows are 24 apart (28 and 52 for the entries, 32 and 56 for the labels), each label
        // 4 below the top of its entry.
        EXPECT_EQ(dialog.lblNew->y(), 32);
        EXPECT_EQ(dialog.edtNew->y(), 28);
        EXPECT_EQ(dialog.lblRetype->y(), 56);
        EXPECT_EQ(dialog.edtRetype->y(), 52);
        EXPECT_EQ(dialog.edtCurrent->maxLength(), 8);
        EXPECT_EQ(dialog.focusWidget(), dialog.edtCurrent);
        EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "password-long").isEmpty());
        typeInto(dialog.edtCurrent, "OLD");
        typeInto(dialog.edtNew, "NEW");
        typeInto(dialog.edtRetype, "NEW");
        QTest::keyClick(dialog.edtRetype, Qt::Key_Enter);
    });
    EXPECT_EQ(button->PWResult.reveal(), "NEW");
}

TEST_F(PWInputTest, TheClosingQuestionsDecideTheResult)
{
    struct Case
    {
        const char* name;
        const char* current;
        const char* retype;
        std::vector<ModalResult> answers;
        std::vector<QString> boxes;
        // What the button holds after the dialog has closed. No after a wrong current password
        // leaves it empty; No after a mismatch still leaves the New entry.
        const char* result;
    };
    const std::vector<Case> cases = {
        {"wrong current, No", "BAD", "NEW", {ModalResult::No}, {kWrongCurrent}, ""},
        {"mismatch, No", "OLD", "NEX", {ModalResult::No}, {kMismatch}, "NEW"},
        // Yes keeps the dialog: the second try (below) mends the entry and closes.
        {"wrong current, Yes", "BAD", "NEW", {ModalResult::Yes}, {kWrongCurrent}, "NEW"},
        {"mismatch, Yes", "OLD", "NEX", {ModalResult::Yes}, {kMismatch}, "NEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->PWCurrent.assign("OLD");
        // An old value in the result makes the empty expectation meaningful: the press itself has
        // to clear it.
        button->PWResult.assign("LEFT OVER");
        // Each case queues one answer, so the second try of the Yes cases must close without
        // asking again.
        ScriptedResponder boxes;
        for (const ModalResult answer : c.answers)
            boxes.answer(answer);
        const uint64_t beeps = ui::beepCount();
        pressWith(*button, [&](TfrmPWFlds& dialog) {
            typeInto(dialog.edtCurrent, c.current);
            typeInto(dialog.edtNew, "NEW");
            typeInto(dialog.edtRetype, c.retype);
            QTest::keyClick(dialog.edtRetype, Qt::Key_Return);
            // After No the dialog closes by itself; only the Yes cases need a second try to get
            // out of the modal loop.
            if (c.answers.back() != ModalResult::Yes)
                return;
            // The closing checks run once control is back in the modal loop; the second try comes after them.
            QTimer::singleShot(0, &dialog, [&dialog] {
                EXPECT_TRUE(dialog.isVisible());
                // Correcting these two entries mends either fault, as the New entry still holds
                // "NEW" from the first try.
                typeInto(dialog.edtCurrent, "OLD");
                typeInto(dialog.edtRetype, "NEW");
                QTest::keyClick(dialog.edtRetype, Qt::Key_Return);
            });
        });
        EXPECT_EQ(boxes.texts(), c.boxes);
        EXPECT_GT(ui::beepCount(), beeps);
        EXPECT_EQ(button->PWResult.reveal(), c.result);
    }
}

TEST(PWFlds, OnlyTheSetsCharactersAreTypedOrPasted)
{
    struct Case
    {
        TValidSets set;
        TCharCase charCase;
        const char* entered;
        // What the entry holds after "entered" has been typed or pasted, with refused characters
        // left out and the case applied.
        const char* kept;
    };
    // The same "a!b" loses its exclamation mark under vcQNStyle and keeps it under vcPCStyle. The
    // PC style in turn drops the blank, # and %, so "$x_ #%9" becomes "$x_9". Changing case leaves
    // digits and the dollar sign alone: "abc$1" gives "ABC$1".
    const Case cases[] = {
        {TValidSets::vcQNStyle, TCharCase::Normal, "a!b", "ab"},
        {TValidSets::vcPCStyle, TCharCase::Normal, "a!b", "a!b"},
        {TValidSets::vcPCStyle, TCharCase::Normal, "$x_ #%9", "$x_9"}, // characters after refused ones count
        {TValidSets::vcQNStyle, TCharCase::Upper, "abc$1", "ABC$1"},
        {TValidSets::vcQNStyle, TCharCase::Upper, "a!b", "AB"},
        {TValidSets::vcPCStyle, TCharCase::Lower, "AbC", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        // A dialog for each case, so that no text, character set or case carries over from the row
        // before.
        TfrmPWFlds dialog(nullptr);
        dialog.SetValidChars(c.set);
        dialog.SetCharCase(c.charCase);
        QTest::keyClicks(dialog.edtNew, QString::fromUtf8(c.entered));
        EXPECT_EQ(dialog.edtNew->text(), QString::fromUtf8(c.kept));
        // Pasted text goes through the same filter.
        QApplication::clipboard()->setText(QString::fromUtf8(c.entered));
        dialog.edtRetype->paste();
        EXPECT_EQ(dialog.edtRetype->text(), QString::fromUtf8(c.kept));
    }
    // Letters outside A to Z are no password characters.
    TfrmPWFlds dialog(nullptr);
    // Only the t in the middle survives, which shows that a paste is filtered character by
    // character and not refused as a whole.
    QApplication::clipboard()->setText(QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    dialog.edtCurrent->paste();
    EXPECT_EQ(dialog.edtCurrent->text(), "t");
    dialog.edtNew->setText("ABC");
    EXPECT_FALSE(ui::testing::saveScreenshot(dialog, "password-short").isEmpty());
}

TEST(PWInp, TheDialogGoesBelowTheClickAndLeftOfTheRightEdge)
{
    // Plain numbers go in and a corner comes out, so the placement can be checked for screens of
    // different widths without having one.
    struct Case
    {
        QPoint click;
        int width;
        int screenRight;
        QPoint corner;
    };
    // The corner lies 10 below the click in every row. Across, it stays at the click as long as
    // click plus width doesn't pass the right edge: 586 + 214 is exactly 800 and still fits. In
    // the last row 1800 + 214 = 2014 passes 1920, and the result is 2 * 1800 - 1920 + 10 = 1690.
    const Case cases[] = {
        {{100, 200}, 214, 800, {100, 210}},
        {{586, 50}, 214, 800, {586, 60}}, // just fits
        {{700, 50}, 214, 800, {610, 60}}, // 2 * 700 - 800 + 10
        {{1800, 50}, 214, 1920, {1690, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPWInput::dialogPosition(c.click, c.width, c.screenRight), c.corner) << c.click.x();
}

} // namespace
