// The questions the server asks the person at its console, and waits for (the label printer's questions). The
// server has no window: run in the foreground with a terminal on its standard input, it asks there; with no
// terminal nobody can be asked. Tests answer through their own prompt.
//
// Threading: askOperator may be called from any thread; several questions are asked one after the other. Replace
// the prompt only while no question is open.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace hgserver {

enum class PromptButtons
{
    OkCancel,
    YesNo,
};

enum class PromptAnswer
{
    Ok,
    Cancel,
    Yes,
    No,
};

//! Asks and returns the answer; std::nullopt when nobody can be asked, or when stopRequested turned true while
//! the question was open.
using OperatorPrompt =
    std::function<std::optional<PromptAnswer>(std::string_view caption, std::string_view text, PromptButtons buttons,
                                              const std::function<bool()>& stopRequested)>;

std::optional<PromptAnswer> askOperator(std::string_view caption, std::string_view text, PromptButtons buttons,
                                        const std::function<bool()>& stopRequested);

//! Replaces the prompt (an empty function restores the terminal's). For tests.
void setOperatorPrompt(OperatorPrompt prompt);

} // namespace hgserver
