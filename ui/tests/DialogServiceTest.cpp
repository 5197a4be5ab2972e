/*
 * Checks message boxes and input boxes without a user. A ScriptedResponder on the stack holds
 * answers queued in advance, and each ui::messageBox or ui::inputBox call made while it lives
 * takes one of them and leaves a record. Answers therefore have to be queued before the box is
 * asked for. The records then show what the box would have displayed, with caption and default
 * button already filled in. The last test expects the failures that the responder itself reports
 * when script and boxes do not match.
 */
#include "ui/DialogService.h"

#include "ui/testing/ScriptedResponder.h"

#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using ui::MessageKind;
using ui::ModalResult;
using ui::testing::ScriptedResponder;

TEST(DialogService, ScriptedResponderAnswersAConfirmationAndRecordsIt)
{
    ScriptedResponder responder;
    responder.answer(ModalResult::Cancel);
    const ModalResult answer = ui::messageBox(MessageKind::Confirmation, "Delete VSET1?",
                                              {ModalResult::Ok, ModalResult::Cancel}, ModalResult::Cancel);
    EXPECT_EQ(answer, ModalResult::Cancel);
    ASSERT_EQ(responder.records().size(), 1u);
    const auto& record = responder.records()[0];
    EXPECT_EQ(record.kind, MessageKind::Confirmation);
    EXPECT_EQ(record.caption, "Confirm");
    EXPECT_EQ(record.text, "Delete VSET1?");
    EXPECT_EQ(record.buttons, (ui::Buttons{ModalResult::Ok, ModalResult::Cancel}));
    EXPECT_EQ(record.defaultButton, ModalResult::Cancel);
    EXPECT_EQ(record.answer, ModalResult::Cancel);
    EXPECT_FALSE(record.unexpected);
}

TEST(DialogService, CaptionsAndDefaultButtonsAreFilledIn)
{
    struct Case
    {
        MessageKind kind;
        QString caption;
        ui::Buttons buttons;
        ModalResult defaultButton;
        QString expectedCaption;
        ModalResult expectedDefault;
    };
    // An empty caption is filled in from the kind, while a given one wins. ModalResult::None as
    // the default means the first button, so {Yes, No} gives Yes.
    const Case cases[] = {
        {MessageKind::Error, {}, {ModalResult::Ok}, ModalResult::None, "Error", ModalResult::Ok},
        {MessageKind::Warning, {}, {ModalResult::Yes, ModalResult::No}, ModalResult::None, "Warning", ModalResult::Yes},
        {MessageKind::Information,
         "Helmgate Server",
         {ModalResult::Ok},
         ModalResult::None,
         "Helmgate Server",
         ModalResult::Ok},
        // A default that is none of the buttons falls back to the first one.
        {MessageKind::Confirmation,
         {},
         {ModalResult::Ok, ModalResult::Cancel},
         ModalResult::Yes,
         "Confirm",
         ModalResult::Ok},
    };
    ScriptedResponder responder;
    for (const Case& c : cases) {
        // The answer has to be one of the box's buttons, or the responder reports a failure. The
        // expected default is among the buttons in each row.
        responder.answer(c.expectedDefault);
        ui::messageBox(c.kind, "text", c.buttons, c.defaultButton, c.caption);
    }
    ASSERT_EQ(responder.records().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(responder.records()[i].caption, cases[i].expectedCaption) << i;
        EXPECT_EQ(responder.records()[i].defaultButton, cases[i].expectedDefault) << i;
    }
}

TEST(DialogService, InputBoxReturnsTheScriptedTextOrNothing)
{
    ScriptedResponder responder;
    // One entry per inputBox call, in order. std::nullopt plays a cancelled box, which is why the
    // second record's answer is Cancel.
    responder.answerInput("QN01").answerInput(std::nullopt);
    EXPECT_EQ(ui::inputBox("Storage Manager", "Name:", "QN00"), QString("QN01"));
    EXPECT_EQ(ui::inputBox("Storage Manager", "Name:", "QN00"), std::nullopt);
    ASSERT_EQ(responder.records().size(), 2u);
    EXPECT_TRUE(responder.records()[0].inputBox);
    EXPECT_EQ(responder.records()[0].text, "Name:");
    EXPECT_EQ(responder.records()[1].answer, ModalResult::Cancel);
}

TEST(DialogService, PostedEventsRunWhileTheBoxIsShown)
{
    // A notice that arrives while a box is open must see the box open, as in the box's nested loop.
    ScriptedResponder responder;
    int openBoxes = 0;
    // -1 tells a timer that never ran from one that ran with no box open, which would store 0.
    int seenOpen = -1;
    // A zero timer fires only when events are processed, so it waits here until runPendingEvents
    // runs inside messageBox, after openBoxes has become 1.
    QTimer::singleShot(0, [&] { seenOpen = openBoxes; });
    responder.answer(ModalResult::Ok, ui::testing::runPendingEvents);
    ++openBoxes;
    ui::messageBox(MessageKind::Information, "The Helmgate Server is shutting down NOW.");
    --openBoxes;
    EXPECT_EQ(seenOpen, 1);
}

TEST(DialogService, UnexpectedBoxesFailTheTestAndAreCancelled)
{
    ModalResult answer = ModalResult::None;
    // The macro wants exactly one non-fatal failure holding the given text. The responder lives
    // inside the block so that whatever its destructor reports is counted too.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder responder;
            answer = ui::messageBox(MessageKind::Confirmation, "Remove?", {ModalResult::Yes, ModalResult::No});
        },
        "Unexpected message box: Remove?");
    // This box has no Cancel button, so cancelling it comes out as No.
    EXPECT_EQ(answer, ModalResult::No);

    // The scripted Yes is not among Ok and Cancel, so the failure is reported and the box is
    // cancelled.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder responder;
            responder.answer(ModalResult::Yes);
            answer = ui::messageBox(MessageKind::Confirmation, "Proceed?", {ModalResult::Ok, ModalResult::Cancel});
        },
        "no button of the box");
    EXPECT_EQ(answer, ModalResult::Cancel);

    // The temporary dies at the semicolon, still inside the macro's block, with its answer unused.
    EXPECT_NONFATAL_FAILURE({ ScriptedResponder().answer(ModalResult::Ok); }, "never asked for");
}
