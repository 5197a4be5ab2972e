// The property grid under the offscreen platform: a host form with a "CellItemDesc" label and the rows of a
// parameter dialog (a masked number with a range, a choice list, a spin number, a read-only value and a ranged
// text without a mask), entered and left as a user would.
#include "admin/frame/GridInsp.h"

#include "ui/Beep.h"
#include "ui/Form.h"
#include "ui/testing/Screenshot.h"
#include "ui/testing/ScriptedResponder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace arkadmin;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

namespace {

// Runs the grid in a real host form and checks what entering and leaving a cell does. SelectCell
// opens the editor that fits the row's TEditParams, filled from the cell, and shows the row's
// description in the host's label. Leaving, whether by SelectCell, Enter or loss of focus, takes
// the editor's text into the cell and sets modified if it differs; a masked number out of range is
// refused with a box and the cell is entered again. Rows count from 1 because row 0 holds the
// titles.
enum Row
{
    kAdminLog = 1,
    kChoice,
    kSpin,
    kReadOnly,
    kFreeText,
    // Counts the title row too: the last row is 5, so there are 6. It is a fixed number and has to
    // be raised by hand when a row is added.
    kRows = 6,
};

// Leaves kind alone, so the row gets the default, MaskedText. An empty mask lets letters through,
// and the range is then checked on leaving.
std::unique_ptr<TEditParams> masked(QString mask, int minimum, int maximum, int length, QString description)
{
    auto params = std::make_unique<TEditParams>();
    params->editMask = std::move(mask);
    params->minimum = minimum;
    params->maximum = maximum;
    params->maxLength = length;
    params->description = std::move(description);
    return params;
}

class GridInspTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&m_host);
        // The host owns the grid, the label and the button as their parent, so the fixture keeps
        // plain pointers and deletes nothing.
        grid = new TGridInsp(&m_host);
        description = new QLabel(&m_host);
        // The grid is handed no pointer to the label; this object name in the host is what
        // connects them.
        description->setObjectName(QStringLiteral("CellItemDesc"));
        other = new QPushButton(QStringLiteral("OK"), &m_host);
        layout->addWidget(grid);
        layout->addWidget(description);
        layout->addWidget(other);
        grid->SetRowCount(kRows);
        grid->SetTitle(0, QStringLiteral(" Parameter"));
        grid->SetTitle(1, QStringLiteral("Value"));

        row(kAdminLog, "ADMINLOG", "24", masked("999;0;", 1, 128, 3, "Days of administration log kept."));
        auto choice = std::make_unique<TEditParams>();
        choice->kind = TEditParams::ChoiceList;
        choice->choices[0] = "TRUE";
        // The slot number is not the list index: slots 0 and 3 become items 0 and 1.
        choice->choices[3] = "FALSE"; // empty entries between are skipped
        choice->description = "Whether operators get messages.";
        row(kChoice, "OPERATOR", "FALSE", std::move(choice));
        auto spin = std::make_unique<TEditParams>();
        spin->kind = TEditParams::SpinNumber;
        spin->minimum = 0;
        spin->maximum = 25;
        spin->maxLength = 2;
        spin->defaultValue = 5;
        spin->description = "Backup load limit.";
        row(kSpin, "BKUP_MAX_LOAD", "7", std::move(spin));
        auto readOnly = std::make_unique<TEditParams>();
        readOnly->readOnly = true;
        readOnly->description = "The storage manager's release.";
        row(kReadOnly, "RELEASE", "5.6", std::move(readOnly));
        row(kFreeText, "TMD_HOLD_HIGH", "60", masked("", 0, 3600, 4, "Seconds a drive is held."));
        m_host.resize(260, 220);
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    }

    // The grid takes ownership of the parameters; tests reach them afterwards through EditParams.
    void row(int number, const char* name, const char* value, std::unique_ptr<TEditParams> params)
    {
        grid->SetCell(0, number, QString::fromUtf8(name));
        grid->SetCell(1, number, QString::fromUtf8(value));
        grid->SetEditParams(number, std::move(params));
    }

    //! Replaces the masked editor's text as typing would (each key through the mask).
    void retype(const QString& keys)
    {
        // Emptying by key and not by setText keeps the editor's own key handling in play. With no
        // keys given, the entry is left empty.
        grid->edtMask->selectAll();
        QTest::keyClick(grid->edtMask, Qt::Key_Backspace);
        QTest::keyClicks(grid->edtMask, keys);
    }

    // The widget must be the one that receives the keys: for the spin box that is the line edit
    // inside it.
    void pressEnter(QWidget* editor) { QTest::keyClick(editor, Qt::Key_Return); }

    ui::TForm m_host;
    TGridInsp* grid = nullptr;
    QLabel* description = nullptr;
    QPushButton* other = nullptr;
};

// The rows rely on these defaults, because they set just the fields they need.
TEST(EditParams, AFreshDescriptionIsPlainMaskedText)
{
    const TEditParams fresh;
    EXPECT_EQ(fresh.kind, TEditParams::MaskedText);
    EXPECT_FALSE(fresh.readOnly);
    EXPECT_FALSE(fresh.modified);
    EXPECT_FALSE(fresh.selectFirst);
    EXPECT_EQ(fresh.maxLength, 0);
    EXPECT_EQ(fresh.defaultValue, -1);
    EXPECT_EQ(fresh.minimum, 0);
    EXPECT_EQ(fresh.maximum, 0);
    EXPECT_TRUE(fresh.editMask.isEmpty());
    EXPECT_TRUE(fresh.description.isEmpty());
    EXPECT_EQ(fresh.choices.size(), 21u);
    for (const QString& choice : fresh.choices)
        EXPECT_TRUE(choice.isEmpty());
}

TEST_F(GridInspTest, TheGridIsSetUpAsTheDialogsExpect)
{
    TGridInsp fresh(nullptr);
    EXPECT_EQ(fresh.RowCount(), 15);
    EXPECT_EQ(fresh.columnCount(), 2);
    EXPECT_EQ(fresh.columnWidth(0), 85);
    EXPECT_EQ(fresh.rowHeight(0), 18);
    EXPECT_EQ(fresh.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(fresh.activeEditor(), nullptr);
    // Row 0 is the titles, read and written by column.
    EXPECT_EQ(grid->Title(0), " Parameter");
    EXPECT_EQ(grid->Cell(1, 0), "Value");
    EXPECT_EQ(grid->Cell(0, kAdminLog), "ADMINLOG");
}

TEST_F(GridInspTest, EachKindOpensItsEditorSetUpFromTheCell)
{
    // The column comes first, then the row; column 1 holds the values.
    grid->SelectCell(1, kAdminLog);
    ASSERT_EQ(grid->activeEditor(), grid->edtMask);
    EXPECT_EQ(grid->edtMask->text(), "24");
    EXPECT_EQ(grid->edtMask->maxLength(), 3);
    EXPECT_EQ(description->text(), "Days of administration log kept.");
    // The text on entry is kept in the row's parameters.
    EXPECT_EQ(grid->EditParams(kAdminLog)->oldValue, "24");

    grid->SelectCell(1, kChoice);
    ASSERT_EQ(grid->activeEditor(), grid->cbxChoice);
    ASSERT_EQ(grid->cbxChoice->count(), 2);
    EXPECT_EQ(grid->cbxChoice->itemText(1), "FALSE");
    EXPECT_EQ(grid->cbxChoice->currentText(), "FALSE");
    EXPECT_EQ(grid->cbxChoice->maxVisibleItems(), 2);
    // Dropped, the list is a cell's height for each choice.
    grid->cbxChoice->showPopup();
    // Two choices at 18 pixels a row make 36.
    EXPECT_EQ(grid->cbxChoice->view()->window()->height(), 2 * 18);
    grid->cbxChoice->hidePopup();

    grid->SelectCell(1, kSpin);
    ASSERT_EQ(grid->activeEditor(), grid->spnValue);
    EXPECT_EQ(grid->spnValue->value(), 7);
    EXPECT_EQ(grid->spnValue->minimum(), 0);
    EXPECT_EQ(grid->spnValue->maximum(), 25);
    EXPECT_EQ(grid->spnValue->maxLength(), 2);
    EXPECT_EQ(description->text(), "Backup load limit.");
}

TEST_F(GridInspTest, EmptyCellsStartOnTheDefaultOrTheFirstChoice)
{
    grid->SetCell(1, kSpin, QString());
    grid->SelectCell(1, kSpin);
    // The default applies because the cell is empty; with "7" in it the editor started on 7.
    EXPECT_EQ(grid->spnValue->value(), 5);

    // A text among no choices selects none; an empty one selects the first only with select-first.
    grid->SetCell(1, kChoice, QStringLiteral("MAYBE"));
    grid->SelectCell(1, kChoice);
    EXPECT_EQ(grid->cbxChoice->currentIndex(), -1);
    grid->SelectCell(0, kChoice);
    // Done after the cell is left, since leaving takes the editor's value and could overwrite it.
    // Entering again then sets the editor up from the new text.
    grid->SetCell(1, kChoice, QString());
    grid->SelectCell(1, kChoice);
    EXPECT_EQ(grid->cbxChoice->currentIndex(), -1);
    grid->SelectCell(0, kChoice);
    grid->EditParams(kChoice)->selectFirst = true;
    grid->SelectCell(1, kChoice);
    EXPECT_EQ(grid->cbxChoice->currentText(), "TRUE");
}

TEST_F(GridInspTest, AReadOnlyValueShowsNoEditorButItsDescription)
{
    grid->SelectCell(1, kReadOnly);
    EXPECT_EQ(grid->activeEditor(), nullptr);
    EXPECT_EQ(description->text(), "The storage manager's release.");
    // The name column shows no editor either, and the row's description stays.
    grid->SelectCell(0, kAdminLog);
    EXPECT_EQ(grid->activeEditor(), nullptr);
    EXPECT_EQ(description->text(), "Days of administration log kept.");
}

// Each SelectCell here both leaves one cell, which is when its value is taken, and enters the
// next. The comparison is by text: typing 24 over 24 is an edit but no change.
TEST_F(GridInspTest, LeavingTakesTheValueAndMarksOnlyAChange)
{
    // The old value typed again changes nothing.
    grid->SelectCell(1, kAdminLog);
    retype("24");
    grid->SelectCell(1, kChoice);
    EXPECT_EQ(grid->Cell(1, kAdminLog), "24");
    EXPECT_FALSE(grid->EditParams(kAdminLog)->modified);

    // A choice picked and a number spun are taken as text and marked.
    grid->cbxChoice->setCurrentIndex(0);
    grid->SelectCell(1, kSpin);
    EXPECT_EQ(grid->Cell(1, kChoice), "TRUE");
    EXPECT_TRUE(grid->EditParams(kChoice)->modified);
    grid->spnValue->setValue(12);
    grid->SelectCell(1, kAdminLog);
    EXPECT_EQ(grid->Cell(1, kSpin), "12");
    EXPECT_TRUE(grid->EditParams(kSpin)->modified);

    // A masked number in range; the letter typed with it never reaches the editor.
    retype("12a");
    EXPECT_EQ(grid->edtMask->text(), "12");
    // Nothing else is selected in the grid here, so losing the focus alone must take the value.
    other->setFocus(Qt::MouseFocusReason); // leaving the grid leaves the editor too
    EXPECT_EQ(grid->Cell(1, kAdminLog), "12");
    EXPECT_TRUE(grid->EditParams(kAdminLog)->modified);
}

// Leaving with a bad value must give one box and one beep or more, keep the old text and return to
// the cell. 129 and 0 lie just outside 1 to 128. "12a" keeps its letter because that row has no
// mask, and is refused as no number.
TEST_F(GridInspTest, AMaskedNumberOutOfRangeIsRefusedWithOneBox)
{
    const QString rangeBox = QStringLiteral("Invalid Entry!\r\nValue must be within the range of 1 to 128");
    struct Case
    {
        Row row;
        const char* typed;
        QString box;
    };
    const Case cases[] = {
        {kAdminLog, "129", rangeBox},
        {kAdminLog, "0", rangeBox},
        {kAdminLog, "", rangeBox}, // an empty entry holds no number
        {kFreeText, "12a", QStringLiteral("Invalid Entry!\r\nValue must be within the range of 0 to 3600")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new responder for each case, so that the count of boxes starts at none.
        ScriptedResponder boxes;
        const QString old = grid->Cell(1, c.row);
        grid->SelectCell(1, c.row);
        retype(QString::fromUtf8(c.typed));
        // The count runs on through the program, so it is read just before leaving and compared,
        // not tested for a fixed number.
        const uint64_t beeps = ui::beepCount();
        // The box takes the focus from the editor: that must not start a second check.
        boxes.answer(ModalResult::Ok, [this] { other->setFocus(Qt::OtherFocusReason); });
        // Tries to move to another row, which starts the range check; the checks below expect the
        // move not to happen.
        grid->SelectCell(1, kChoice);
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_EQ(boxes.texts().front(), c.box);
        EXPECT_GT(ui::beepCount(), beeps);
        // The old value is still in the cell, so the next case can start from a valid entry and
        // leave it without a box.
        EXPECT_EQ(grid->Cell(1, c.row), old);
        EXPECT_FALSE(grid->EditParams(c.row)->modified);
        // The cell is entered again with its old value.
        EXPECT_EQ(grid->CurrentRow(), int(c.row));
        EXPECT_EQ(grid->activeEditor(), grid->edtMask);
        EXPECT_EQ(grid->edtMask->text(), old);
    }
}

TEST_F(GridInspTest, EnterGoesToTheNextValueAndFromTheLastToRowOne)
{
    grid->SelectCell(1, kAdminLog);
    retype("30");
    pressEnter(grid->edtMask);
    EXPECT_EQ(grid->CurrentRow(), int(kChoice));
    EXPECT_EQ(grid->CurrentColumn(), 1);
    EXPECT_EQ(grid->Cell(1, kAdminLog), "30");
    EXPECT_EQ(grid->activeEditor(), grid->cbxChoice);
    pressEnter(grid->cbxChoice);
    EXPECT_EQ(grid->CurrentRow(), int(kSpin));
    pressEnter(grid->spnValue->findChild<QLineEdit*>());
    // Enter does not skip a read-only row: it becomes the current one although no editor opens
    // there.
    EXPECT_EQ(grid->CurrentRow(), int(kReadOnly));

    // The read-only row has no editor to press Enter in, so the last row is selected directly.
    grid->SelectCell(1, kFreeText);
    pressEnter(grid->edtMask);
    // Row 5 is the last, and the next one is 1, not the title row 0.
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(grid->activeEditor(), grid->edtMask);
}

TEST_F(GridInspTest, ScrollingHidesTheEditor)
{
    // 40 rows of 18 pixels need 720, far more than the host's height of 220, so the scroll bar has
    // somewhere to go. Without that, setting its maximum would change nothing.
    grid->SetRowCount(40);
    for (int extra = kRows; extra < 40; ++extra)
        grid->SetCell(0, extra, QStringLiteral("P%1").arg(extra));
    grid->SelectCell(1, kAdminLog);
    ASSERT_NE(grid->activeEditor(), nullptr);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_EQ(grid->activeEditor(), nullptr);
}

TEST_F(GridInspTest, TheFrameMovesWithTheRowAndTheOldOneIsErased)
{
    // Puts the frame on another row first, so that there is an old one to erase. Column 0 is used
    // because it opens no editor that would cover the picture.
    grid->SelectCell(0, kChoice);
    grid->SelectCell(0, kAdminLog);
    const QImage picture = grid->viewport()->grab().toImage();
    // The model does not count the title row, so grid row 1 is model row 0.
    const QRect name = grid->visualRect(grid->model()->index(kAdminLog - 1, 0));
    const QRect value = grid->visualRect(grid->model()->index(kAdminLog - 1, 1));
    const QRect frame = name.united(value);
    // The frame runs around both cells, black at the top and left, white at the bottom and right.
    // Probing 5 pixels along an edge stays clear of the corners, where the two colours meet.
    EXPECT_EQ(picture.pixelColor(frame.left() + 5, frame.top()), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(frame.left(), frame.top() + 5), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(frame.left() + 5, frame.bottom()), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(frame.right(), frame.top() + 5), QColor(Qt::white));
    const QRect old = grid->visualRect(grid->model()->index(kChoice - 1, 0));
    // A white pixel here would be the lower edge of the old frame, left behind when it moved up.
    EXPECT_NE(picture.pixelColor(old.left() + 5, old.bottom()), QColor(Qt::white));
    EXPECT_EQ(grid->FrameRow(), int(kAdminLog));
}

// The pictures are saved but not compared; the checks only ask that saving returned something.
TEST_F(GridInspTest, Screenshots)
{
    grid->SelectCell(1, kAdminLog);
    EXPECT_FALSE(ui::testing::saveScreenshot(m_host, "grid-masked").isEmpty());
    grid->SelectCell(1, kChoice);
    EXPECT_EQ(grid->CurrentRow(), int(kChoice));
    EXPECT_EQ(grid->CurrentColumn(), 1);
    EXPECT_FALSE(ui::testing::saveScreenshot(m_host, "grid-choice").isEmpty());
    grid->SelectCell(1, kSpin);
    EXPECT_FALSE(ui::testing::saveScreenshot(m_host, "grid-spin").isEmpty());
}

} // namespace
