/*
 * Queues scripted answers as steps and takes one from the front for each box of the matching type,
 * keeping a record per box. message() and input() both go through nextStep(), store the record,
 * run the step's whileShown action and return the recorded result. The constructor installs the
 * responder and the destructor puts the former one back, so nested instances must go in the
 * reverse order of their creation.
 */
#include "ui/testing/ScriptedResponder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ui::testing {

void runPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

ScriptedResponder::ScriptedResponder() : m_previous(setDialogResponder(this)) {}

ScriptedResponder::~ScriptedResponder()
{
    setDialogResponder(m_previous);
    if (!m_script.empty())
        ADD_FAILURE() << m_script.size() << " scripted dialog answer(s) were never asked for";
}

ScriptedResponder& ScriptedResponder::answer(ModalResult result, std::function<void()> whileShown)
{
    m_script.push_back(Step{false, result, std::nullopt, std::move(whileShown)});
    return *this;
}

ScriptedResponder& ScriptedResponder::answerInput(std::optional<QString> text, std::function<void()> whileShown)
{
    const ModalResult result = text ? ModalResult::Ok : ModalResult::Cancel;
    m_script.push_back(Step{true, result, std::move(text), std::move(whileShown)});
    return *this;
}

std::vector<QString> ScriptedResponder::texts() const
{
    std::vector<QString> texts;
    for (const Record& record : m_records)
        texts.push_back(record.text);
    return texts;
}

std::optional<ScriptedResponder::Step> ScriptedResponder::nextStep(bool inputBox)
{
    // A step for the other type of box stays at the front: the box that came counts as unexpected,
    // and the step can still serve a later one.
    if (m_script.empty() || m_script.front().inputBox != inputBox)
        return std::nullopt;
    Step step = std::move(m_script.front());
    m_script.pop_front();
    return step;
}

ModalResult ScriptedResponder::message(const MessageRequest& request)
{
    Record record{false, request.kind, request.caption, request.text, request.buttons, request.defaultButton};
    std::optional<Step> step = nextStep(false);
    // A step whose button the box lacks has already left the script, so it is not tried again on
    // the next box.
    if (step && request.buttons.contains(step->result)) {
        record.answer = step->result;
    } else {
        record.unexpected = true;
        record.answer = request.buttons.contains(ModalResult::Cancel) ? ModalResult::Cancel
                        : request.buttons.contains(ModalResult::No)   ? ModalResult::No
                                                                      : request.defaultButton;
        ADD_FAILURE() << (step ? "Scripted answer is no button of the box: " : "Unexpected message box: ")
                      << request.text.toStdString();
    }
    // Stored before whileShown runs, because that action may open further boxes, whose records
    // then follow this one. The return value comes from the local record, which a growing vector
    // cannot move.
    m_records.push_back(record);
    if (step && step->whileShown)
        step->whileShown();
    return record.answer;
}

std::optional<QString> ScriptedResponder::input(const InputRequest& request)
{
    Record record{
        true,           MessageKind::Plain, request.caption, request.prompt, {ModalResult::Ok, ModalResult::Cancel},
        ModalResult::Ok};
    std::optional<Step> step = nextStep(true);
    if (step) {
        record.answer = step->result;
        record.input = step->text;
    } else {
        record.unexpected = true;
        record.answer = ModalResult::Cancel;
        ADD_FAILURE() << "Unexpected input box: " << request.prompt.toStdString();
    }
    m_records.push_back(record);
    if (step && step->whileShown)
        step->whileShown();
    return record.input;
}

} // namespace ui::testing
