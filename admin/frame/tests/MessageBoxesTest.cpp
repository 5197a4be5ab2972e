// GenFuncs boxes through the dialog service, and the routines that show one.
#include "admin/frame/GenFuncs.h"
#include "admin/frame/XMLData.h"

#include "ui/Beep.h"
#include "ui/Screen.h"
#include "ui/testing/ScriptedResponder.h"

#include "TempFolder.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace arkadmin;
using ui::MessageKind;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

namespace {

// Runs the message boxes without a user: a ScriptedResponder local to the test gives the queued
// answers and records what each box showed, and the test compares those records afterwards.
// Answers have to be queued before the call that opens the box. The later tests cover routines
// that open a box only for certain input, so they check the return value together with the number
// of boxes. The export test needs no responder, as it works on a model and a temporary folder.
TEST(MessageBoxes, KindsTextsAndCursor)
{
    ScriptedResponder responder;
    responder.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);
    // Starts from the hourglass, so that finding the default cursor after the box proves that the
    // box changed it.
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // The counter runs on across boxes and tests, so only the difference from this value means
    // anything.
    const uint64_t beeps = ui::beepCount();
    GenFuncs::ShowErrorBox("E1 failed");
    EXPECT_EQ(ui::beepCount(), beeps + 2) << "an error box beeps twice, through the counted beep";
    EXPECT_EQ(ui::Screen::instance().cursor(), ui::Cursor::Default) << "a box sets the default cursor first";
    GenFuncs::ShowWarningBox(std::string("W1 ") + "warned");
    GenFuncs::ShowInfoBox(QStringLiteral("I1 told"));
    GenFuncs::ShowPrivilegeBox("SYSTEM, OPERATOR");

    const auto& records = responder.records();
    // The indexing below needs four records; the assertion ends the test before a missing one is
    // read.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, MessageKind::Error);
    EXPECT_EQ(records[0].text, "E1 failed");
    EXPECT_EQ(records[1].kind, MessageKind::Warning);
    EXPECT_EQ(records[1].text, "W1 warned");
    EXPECT_EQ(records[2].kind, MessageKind::Information);
    EXPECT_EQ(records[3].kind, MessageKind::Warning);
    EXPECT_EQ(records[3].text, "Your account has insufficient privileges for this operation. These are the required "
                               "privilege(s): SYSTEM, OPERATOR.");
    for (const auto& record : records)
        EXPECT_EQ(record.buttons, ui::Buttons{ModalResult::Ok});
}

TEST(MessageBoxes, ConfirmBox)
{
    ScriptedResponder responder;
    responder.answer(ModalResult::Ok).answer(ModalResult::Cancel);
    EXPECT_TRUE(GenFuncs::ConfirmBox("Delete VSET PRIMARY1?"));
    // The second argument moves the default button to Cancel; the call above, without it, gets Ok.
    // The answer alone decides the return value: Ok gives true, Cancel false.
    EXPECT_FALSE(GenFuncs::ConfirmBox("Delete VSET BACKUP1?", ModalResult::Cancel));
    const auto& records = responder.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(records[0].caption, "Confirm");
    EXPECT_EQ(records[0].buttons, (ui::Buttons{ModalResult::Ok, ModalResult::Cancel}));
    EXPECT_EQ(records[0].defaultButton, ModalResult::Ok);
    EXPECT_EQ(records[1].defaultButton, ModalResult::Cancel);
}

TEST(MessageBoxes, ShowAdvisory)
{
    struct Case
    {
        const char* reply;
        bool shown;
        // Compared only where shown is true; in the rows without a box the value is a filler.
        MessageKind kind;
    } cases[] = {
        {"VSET PRIMARY1 Modified", false, MessageKind::Error},
        {"%QN-W-XTNOFIND, no matching object found", true, MessageKind::Warning},
        {"%QN-I-DONE, nothing to do", true, MessageKind::Information},
        {"%QN-E-XCCUNDEF, unknown command", true, MessageKind::Error},
        {"100% -Z- of nothing", false, MessageKind::Error},
    };
    for (const Case& c : cases) {
        // A new responder for each case keeps the records apart, so records()[0] is the box of
        // this reply.
        ScriptedResponder responder;
        // An answer is queued only where a box is expected.
        if (c.shown)
            responder.answer(ModalResult::Ok);
        // The letter between the hyphens picks the kind: "%QN-W-" gives a warning, "%QN-I-"
        // information and "%QN-E-" an error. "100% -Z- of nothing" has a percent sign and a letter
        // between hyphens too, but opens no box and returns false.
        EXPECT_EQ(GenFuncs::ShowAdvisory(c.reply), c.shown) << c.reply;
        ASSERT_EQ(responder.records().size(), c.shown ? 1u : 0u) << c.reply;
        if (c.shown) {
            EXPECT_EQ(responder.records()[0].kind, c.kind) << c.reply;
            EXPECT_EQ(responder.records()[0].text,
                      "Arkelon returned the following advisory message:\r\n\r\n" + QString::fromUtf8(c.reply));
        }
    }
}

TEST(MessageBoxes, RoutinesThatReportInABox)
{
    ScriptedResponder responder;
    // Three answers for the three calls that fail below: one date and two lists. The calls that
    // succeed open no box.
    responder.answer(ModalResult::Ok).answer(ModalResult::Ok).answer(ModalResult::Ok);

    // The month comes first: "12/05/2026" is the 5th of December, not the 12th of May.
    EXPECT_EQ(GenFuncs::ConvertToTDateTime("12/05/2026 14:30:00"), makeDateTime(2026, 12, 5, 14, 30));
    // An unreadable date still returns a value, the start of 1970, so the box is what tells the
    // failure from a real date.
    EXPECT_EQ(GenFuncs::ConvertToTDateTime("not a date"), makeDateTime(1970, 1, 1));

    std::vector<std::string> list{"KEPT"};
    // A reply that can't be parsed returns 0 and leaves the caller's list as it was, which the
    // "KEPT" entry shows.
    EXPECT_EQ(GenFuncs::ParseFSETList("<FSETS><FSETINFO>", list), 0);
    EXPECT_EQ(GenFuncs::ParseVSETList("APICMDEND", "*", list), 0);
    EXPECT_EQ(list, std::vector<std::string>{"KEPT"});
    // Names are appended, not replaced, and the return value counts this reply alone: 1, although
    // the list now holds two entries.
    EXPECT_EQ(GenFuncs::ParseFSETList("<FSETS><FSETINFO><FSET>DATA</FSET></FSETINFO></FSETS>", list), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"KEPT", "DATA"}));

    const auto texts = responder.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "ConvertToTDateTime was unable to convert invalid PC date: not a date");
    // Both list readers show the same error text; the code in brackets tells them apart, X104 for
    // the FSET list and X107 for the VSET list.
    EXPECT_EQ(texts[1], QString::fromUtf8(TXMLData::kParseErrorText.data()) + " (X104)");
    EXPECT_EQ(texts[2], QString::fromUtf8(TXMLData::kParseErrorText.data()) + " (X107)");
}

TEST(MessageBoxes, ExportListViewFromAModel)
{
    QStandardItemModel model(2, 2);
    // The space after "VSET" is deliberate: the exported header is expected without it.
    model.setHorizontalHeaderLabels({QStringLiteral("VSET "), QStringLiteral("Memo")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("ARCHIVE1")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("Shelf \"archive\"")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("PRIMARY1")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("Prim\u00e4r")));

    TempFolder folder;
    EXPECT_TRUE(GenFuncs::ExportListView(GenFuncs::kExportCSV, folder / "vsets.csv", model));
    // Headers and cells are quoted, a quote inside a cell is doubled, and every row, the last one
    // included, ends in CR LF.
    EXPECT_EQ(readFile(folder / "vsets.csv"),
              "\"VSET\",\"Memo\"\r\n\"ARCHIVE1\",\"Shelf \"\"archive\"\"\"\r\n\"PRIMARY1\",\"Prim\u00e4r\"\r\n");
    // Two ways to fail that a caller has to tell apart: a format that isn't supported returns
    // false, while a file that can't be created throws std::system_error.
    EXPECT_FALSE(GenFuncs::ExportListView("DOC - Document", folder / "vsets", model));
    EXPECT_THROW(GenFuncs::ExportListView(GenFuncs::kExportCSV, folder / "no" / "such", model), std::system_error);
}

} // namespace
