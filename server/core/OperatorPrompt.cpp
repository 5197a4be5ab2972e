/*
 * Puts a question to the operator and blocks until it is answered or given up. askOperator copies
 * the installed prompt under one mutex, then holds a second one for the whole question, so that
 * questions from several threads queue up. Without an installed prompt the terminal is used: the
 * question goes to standard error, one line is gathered from standard input, and its first
 * non-blank character picks the answer or makes the question appear again.
 */
#include "server/core/OperatorPrompt.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace hgserver {

namespace {

// How often an open question on the terminal looks whether it is to give up.
constexpr int StopPollMs = 200;

// There are two mutexes because a question can stay open for long: lock is held just to copy or
// replace the function, so setOperatorPrompt does not have to wait for an answer.
struct PromptState
{
    std::mutex lock;     // guards prompt
    std::mutex question; // one question at a time
    OperatorPrompt prompt;
};

PromptState& promptState()
{
    static PromptState state;
    return state;
}

// Only the letters of the buttons shown count: 'Y' answers a YesNo question, but for OkCancel it
// gives std::nullopt and the question is repeated. The cast to unsigned char is needed because
// tolower is undefined for most negative values.
std::optional<PromptAnswer> answerOf(char typed, PromptButtons buttons)
{
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
    if (buttons == PromptButtons::OkCancel) {
        if (letter == 'o')
            return PromptAnswer::Ok;
        if (letter == 'c')
            return PromptAnswer::Cancel;
    } else {
        if (letter == 'y')
            return PromptAnswer::Yes;
        if (letter == 'n')
            return PromptAnswer::No;
    }
    return std::nullopt;
}

//! Reads one line from the terminal, giving up when asked to stop; std::nullopt when it gave up or input ended.
std::optional<std::string> readTerminalLine(const std::function<bool()>& stopRequested)
{
    std::string line;
    for (;;) {
        // Checked before each wait and so before each byte; an empty function means that no stop
        // can be requested.
        if (stopRequested && stopRequested())
            return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, StopPollMs);
        if (ready < 0)
            return std::nullopt;
        if (ready == 0)
            continue;
        char typed = 0;
        // Reads the descriptor directly, since poll would not see bytes already held in a stdio
        // buffer. At the end of input, a line begun without a newline is dropped.
        if (::read(STDIN_FILENO, &typed, 1) != 1)
            return std::nullopt;
        if (typed == '\n')
            return line;
        line.push_back(typed);
    }
}

std::optional<PromptAnswer> askOnTerminal(std::string_view caption, std::string_view text, PromptButtons buttons,
                                          const std::function<bool()>& stopRequested)
{
    if (::isatty(STDIN_FILENO) != 1)
        return std::nullopt;
    const char* choices = buttons == PromptButtons::OkCancel ? "[O]K or [C]ancel? " : "[Y]es or [N]o? ";
    for (;;) {
        const std::string question = std::string(caption) + ":\n" + std::string(text) + "\n" + choices;
        std::fputs(question.c_str(), stderr);
        std::fflush(stderr);
        const auto line = readTerminalLine(stopRequested);
        if (!line)
            return std::nullopt;
        // A blank line asks again; "  yes" is judged by its 'y'.
        const size_t first = line->find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        if (const auto answer = answerOf((*line)[first], buttons))
            return answer;
    }
}

} // namespace

std::optional<PromptAnswer> askOperator(std::string_view caption, std::string_view text, PromptButtons buttons,
                                        const std::function<bool()>& stopRequested)
{
    PromptState& state = promptState();
    OperatorPrompt prompt;
    {
        std::lock_guard guard(state.lock);
        prompt = state.prompt;
    }
    // The mutex is not recursive, so an installed prompt must not call askOperator itself.
    std::lock_guard oneAtATime(state.question);
    if (prompt)
        return prompt(caption, text, buttons, stopRequested);
    return askOnTerminal(caption, text, buttons, stopRequested);
}

void setOperatorPrompt(OperatorPrompt prompt)
{
    PromptState& state = promptState();
    std::lock_guard guard(state.lock);
    state.prompt = std::move(prompt);
}

} // namespace hgserver
