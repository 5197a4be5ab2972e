// A dialog responder for tests: answers message and input boxes from a script, in order, and records every box
// with its caption, text, buttons and answer. While it lives it answers every box of the process (the shell's
// and every plug-in's). A box the script did not expect, or an answer that is not one of the box's buttons,
// fails the running test and is answered with Cancel (No, or the default button, when there is no Cancel);
// answers left over when the responder goes fail it too.
//
// A real box runs a nested event loop, in which posted messages and timers are handled; an answer's
// `whileShown` action runs in its place before the answer is given (runPendingEvents() gives that loop).
//
// Threading: GUI thread only.
#pragma once

#include "ui/DialogService.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace ui::testing {

//! Handles the posted events and timers that are due, as a box's nested loop would.
void runPendingEvents();

class ScriptedResponder final : public DialogResponder
{
public:
    struct Record
    {
        bool inputBox = false;
        MessageKind kind = MessageKind::Plain; //!< Plain for input boxes
        QString caption;
        QString text; //!< the message, or the input box's prompt
        Buttons buttons{ModalResult::Ok};
        ModalResult defaultButton = ModalResult::None;
        ModalResult answer = ModalResult::None; //!< Ok or Cancel for input boxes
        std::optional<QString> input;           //!< what an input box returned
        bool unexpected = false;
    };

    ScriptedResponder();           //!< installs itself
    ~ScriptedResponder() override; //!< puts back the responder it replaced

    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    //! The next message box is answered with this button.
    ScriptedResponder& answer(ModalResult result, std::function<void()> whileShown = {});
    //! The next input box returns this text (std::nullopt: cancelled).
    ScriptedResponder& answerInput(std::optional<QString> text, std::function<void()> whileShown = {});

    const std::vector<Record>& records() const { return m_records; }
    //! The texts of the boxes in the order they were shown.
    std::vector<QString> texts() const;
    size_t pendingAnswers() const { return m_script.size(); }

    ModalResult message(const MessageRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;

private:
    struct Step
    {
        bool inputBox = false;
        ModalResult result = ModalResult::None;
        std::optional<QString> text;
        std::function<void()> whileShown;
    };

    std::optional<Step> nextStep(bool inputBox);

    std::deque<Step> m_script;
    std::vector<Record> m_records;
    DialogResponder* m_previous = nullptr;
};

} // namespace ui::testing
