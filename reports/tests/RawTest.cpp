/*
 * Exercises the raw data window through the plug-in's main window on a fake shell, with generated
 * performance files as input. A test opens the window, answers its file dialog, then drives the
 * arrows and entry fields and reads back the record position, the texts and the grid. Expected
 * cell values are computed with the generator's own formula from record, measure, library and
 * drive, so they follow the generator. The main window has to exist before the file dialog can be
 * answered.
 */
#include "FakeShell.h"

#include "reports/DataFiles.h"
#include "reports/Open.h"
#include "reports/Raw.h"
#include "reports/tools/PerfGen.h"

#include "ui/Beep.h"
#include "ui/FileChooser.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

namespace arkeo::testing {
namespace {

using perfgen::FormulaValue16;

class RawTest : public MainWindowTest
{
protected:
    // Sets main, which selectFile() needs, so it comes before the other helpers. The result is
    // null if the action opened no window.
    TfrmRaw* openRaw()
    {
        main = open(shell);
        main->aRawData->trigger();
        return main->findChild<TfrmRaw*>();
    }

    //! Runs "Select File ..." with the dialog answered by `answer`.
    void selectFile(TfrmRaw& raw, std::function<void(TfrmOpen&)> answer)
    {
        // Queued ahead of the click because the answer has to run while click() is still inside
        // the dialog's event loop. With the two swapped nothing would answer the dialog.
        QTimer::singleShot(0, main, [this, answer] {
            if (auto* dialog = main->findChild<TfrmOpen*>())
                answer(*dialog);
        });
        raw.btnOpenFiles->click();
    }

    void openDay(TfrmRaw& raw, QDate date)
    {
        selectFile(raw, [date](TfrmOpen& dialog) {
            dialog.dpDate->setDate(date);
            dialog.btnOpen->click();
        });
    }

    // Calls the handler itself instead of clicking the button, so an exception it throws reaches
    // the test without passing through Qt's signal code.
    void jump(TfrmRaw& raw, const QString& day, const QString& hour, const QString& quarter)
    {
        raw.edDay->setText(day);
        raw.edHour->setText(hour);
        raw.edInt->setText(quarter);
        raw.btnDirectClick();
    }

    FakeShell shell;
    TfrmMain* main = nullptr;
};

TEST_F(RawTest, TheDataSourceAndThe17thShowTheDayAtMidnight)
{
    TfrmRaw* raw = openRaw();
    ASSERT_NE(raw, nullptr);
    EXPECT_FALSE(raw->btnDirect->isEnabled());
    openDay(*raw, QDate(2025, 3, 17));
    EXPECT_TRUE(m_boxes.texts().empty());
    EXPECT_EQ(raw->edDay->text(), "17");
    EXPECT_EQ(raw->edHour->text(), "0");
    EXPECT_EQ(raw->edInt->text(), "0");
    // Records count quarter hours from the first of the month, starting at zero: the 17th at
    // midnight is 16 days of 96, so 1536.
    EXPECT_EQ(raw->RawPosition, 16 * 96);
    // The name built "...2503.pdf" finds the file copy's "qn2503.PDF".
    EXPECT_EQ(raw->edSource->text(), QString::fromStdString((m_folder.path() / "data" / "qn2503.PDF").string()));
    EXPECT_EQ(raw->edCurInt->text(), "Mon Mar 17, 2025  00:00");
    EXPECT_EQ(raw->edTZ->text(), "00");
    EXPECT_EQ(raw->MeasureBoxes.at(1)->text(), QString::number(FormulaValue16(16 * 96, 1, 0, 0)));
    EXPECT_EQ(raw->MeasureBoxes.at(12)->text(), QString::number(perfgen::FormulaValue32(16 * 96, 12)));
    // Version 1: six libraries of six drives, four library and two drive measures.
    EXPECT_EQ(raw->grdLib->columnCount(), 7);
    // One heading row, four library rows and two drive measures of six drives: 1 + 4 + 12 = 17.
    // The second drive measure starts at row 5 + 6 = 11, so row 12 is its drive 1.
    EXPECT_EQ(raw->grdLib->rowCount(), 17);
    EXPECT_EQ(raw->grdLib->item(0, 3)->text(), "L02");
    EXPECT_EQ(raw->grdLib->item(4, 0)->text(), "Library Accessor Requests");
    EXPECT_EQ(raw->grdLib->item(11, 0)->text(), "D00: Drive Hard Errors");
    EXPECT_EQ(raw->grdLib->item(12, 2)->text(), QString::number(FormulaValue16(16 * 96, 34, 1, 1)));
    EXPECT_TRUE(raw->btnDirect->isEnabled());
}

TEST_F(RawTest, SteppingPastEitherEndBeeps)
{
    TfrmRaw* raw = openRaw();
    openDay(*raw, QDate(2025, 3, 1));
    EXPECT_EQ(raw->RawPosition, 0);
    EXPECT_EQ(raw->edDay->text(), "1");
    const uint64_t beeps = ui::beepCount();
    // Up goes to the earlier record and down to the later one, so at record 0 up has nowhere to
    // go.
    raw->spnInt.up->click();
    EXPECT_EQ(ui::beepCount(), beeps + 1);
    raw->spnInt.down->click();
    EXPECT_EQ(raw->RawPosition, 1);
    EXPECT_EQ(raw->edInt->text(), "1");

    jump(*raw, "2", "13", "3");
    // (2 - 1) * 96 + 13 * 4 + 3 = 151.
    EXPECT_EQ(raw->RawPosition, 151);
    jump(*raw, "31", "23", "3");
    // The month's last record: 30 * 96 + 23 * 4 + 3 = 2975.
    EXPECT_EQ(raw->RawPosition, 2975);
    raw->spnInt.down->click();
    EXPECT_EQ(ui::beepCount(), beeps + 2);
    EXPECT_EQ(raw->RawPosition, 2975);
    EXPECT_EQ(raw->edCurInt->text(), "Mon Mar 31, 2025  23:45");
    // An empty day is day 1; a jump past the end keeps the record shown.
    jump(*raw, "", "", "");
    EXPECT_EQ(raw->RawPosition, 0);
    raw->spnInt.down->click();
    EXPECT_EQ(raw->RawPosition, 1);
}

TEST_F(RawTest, FieldsOutOfRangeOrNotNumbers)
{
    TfrmRaw* raw = openRaw();
    openDay(*raw, QDate(2025, 4, 1));
    jump(*raw, "3", "4", "2");
    ASSERT_EQ(raw->RawPosition, 2 * 96 + 18);
    struct Case
    {
        QString day, hour, quarter, text;
    };
    // Each case breaks one field just past its range. The refusal must leave record 2 * 96 + 4 * 4
    // + 2 = 210 in place.
    for (const Case& c :
         {Case{"32", "0", "0", "Invalid day entered."}, Case{"0", "0", "0", "Invalid day entered."},
          Case{"1", "24", "0", "Invalid hour entered."}, Case{"1", "0", "4", "Quarter must be 0, 1, 2, or 3."}}) {
        m_boxes.answer(ui::ModalResult::Ok);
        jump(*raw, c.day, c.hour, c.quarter);
        EXPECT_EQ(m_boxes.texts().back(), c.text);
        EXPECT_EQ(raw->RawPosition, 2 * 96 + 18);
    }
    raw->edDay->setText("x1");
    // Text that is no number gets no box: the exception leaves the handler before the position
    // changes.
    EXPECT_THROW(raw->btnDirectClick(), std::invalid_argument);
    EXPECT_EQ(raw->RawPosition, 2 * 96 + 18);
}

TEST_F(RawTest, ZoneArrowsWrap)
{
    TfrmRaw* raw = openRaw();
    openDay(*raw, QDate(2025, 3, 1));
    // The arrow starts from the text in the field, so typing 12 sets up the wrap: one step further
    // is -12.
    raw->edTZ->setText("12");
    raw->spnTZ.down->click();
    EXPECT_EQ(raw->RawZoneHours, -12);
    EXPECT_EQ(raw->edTZ->text(), "-12");
    EXPECT_EQ(raw->edCurInt->text(), "Fri Feb 28, 2025  12:00");
    raw->spnTZ.up->click();
    EXPECT_EQ(raw->RawZoneHours, 12);
    raw->spnTZ.down->click();
    raw->spnTZ.down->click();
    EXPECT_EQ(raw->edTZ->text(), "-11");
    raw->edTZ->setText("4");
    raw->spnTZ.down->click();
    EXPECT_EQ(raw->edTZ->text(), "05");
    EXPECT_EQ(raw->edCurInt->text(), "Sat Mar 1, 2025  05:00");
}

TEST_F(RawTest, BrowsingAVersionThreeFileAndFilesThatDoNotOpen)
{
    perfgen::Options o;
    o.Folder = m_folder.path() / "v3";
    o.Version = 3;
    o.Libraries = 2;
    o.Devices = 4;
    o.LastQuarters = 10;
    ASSERT_TRUE(perfgen::generate(o));
    const QString v3 = QString::fromStdString((o.Folder / perfFileName("qn", 2001, 3)).string());
    std::optional<QString> answer = v3;
    std::vector<ui::FileRequest> requests;
    // The lambda reads answer by reference, so a later assignment decides what the next browse
    // returns; an empty one stands for a cancelled dialog.
    const ui::FileChooser previous = ui::setFileChooser([&](QWidget*, const ui::FileRequest& request) {
        requests.push_back(request);
        return answer ? std::optional<QStringList>(QStringList{*answer}) : std::nullopt;
    });
    TfrmRaw* raw = openRaw();
    selectFile(*raw, [](TfrmOpen& dialog) { dialog.btnBrowse->click(); });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "PDF File Selection");
    EXPECT_EQ(ui::qtFileFilter(requests[0].filter), "PDF Files (*.pdf *.PDF)");
    EXPECT_EQ(raw->grdLib->columnCount(), 3);
    // The drive rows begin at 17 in this version: 17 + 5 measures * 4 drives = 37. Row 17 + 2 * 4
    // + 3 is the third drive measure of drive 3.
    EXPECT_EQ(raw->grdLib->rowCount(), 37);
    EXPECT_EQ(raw->RawPosition, 0);
    EXPECT_EQ(raw->grdLib->item(17 + 2 * 4 + 3, 2)->text(), QString::number(FormulaValue16(0, 35, 1, 3)));

    // A file that does not open: the box, and the window has no file any more.
    answer = QString::fromStdString((m_folder.path() / "none.PDF").string());
    m_boxes.answer(ui::ModalResult::Ok);
    selectFile(*raw, [](TfrmOpen& dialog) { dialog.btnBrowse->click(); });
    EXPECT_EQ(m_boxes.texts().back(), "Unable to open PDF file " + *answer);
    EXPECT_FALSE(raw->hasFile());
    const uint64_t beeps = ui::beepCount();
    raw->spnInt.down->click();
    EXPECT_EQ(ui::beepCount(), beeps);

    // A cancelled browse leaves no name: closing with OK is refused until Cancel.
    answer.reset();
    m_boxes.answer(ui::ModalResult::Ok);
    selectFile(*raw, [](TfrmOpen& dialog) {
        dialog.btnBrowse->click();
        // Queued so that it runs after the Browse handler has returned; the dialog is still open
        // then, and selectFile() returns once it closes.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.btnCancel->click(); });
    });
    EXPECT_TRUE(m_boxes.texts().back().startsWith("No PDF File has been selected."));
    ui::setFileChooser(previous);
}

TEST_F(RawTest, WithoutDataSourcesOpenIsDisabled)
{
    m_registry.deleteTree("Software\\Quorvane\\HG\\Systems");
    main = open(shell);
    TfrmOpen dialog(*main);
    EXPECT_EQ(dialog.cbSystems->count(), 0);
    EXPECT_FALSE(dialog.btnOpen->isEnabled());
    EXPECT_FALSE(dialog.dpDate->isEnabled());
}

} // namespace
} // namespace arkeo::testing
