// The operator's questions on the server's terminal: asked on standard error, answered on standard input.
#include "server/core/OperatorPrompt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace hgserver::testing {
namespace {

//! Standard input replaced by the slave side of a pseudo-terminal (or by /dev/null) for the test's life.
class StandardInput
{
public:
    // Without a terminal m_master stays -1, and type() cannot be used.
    explicit StandardInput(bool terminal)
    {
        // The duplicate keeps the real standard input open while descriptor 0 is replaced, so that
        // the destructor can put it back.
        m_saved = ::dup(STDIN_FILENO);
        int replacement = -1;
        if (terminal) {
            EXPECT_EQ(::openpty(&m_master, &replacement, nullptr, nullptr, nullptr), 0);
        } else {
            replacement = ::open("/dev/null", O_RDONLY);
        }
        ::dup2(replacement, STDIN_FILENO);
        ::close(replacement);
    }
    ~StandardInput()
    {
        ::dup2(m_saved, STDIN_FILENO);
        ::close(m_saved);
        if (m_master >= 0)
            ::close(m_master);
    }
    // Text written to the master side waits in the terminal until the slave side is read, so a
    // test can type its answers before the question is asked.
    void type(const std::string& text) { EXPECT_EQ(::write(m_master, text.data(), text.size()), ssize_t(text.size())); }

private:
    int m_saved = -1;
    int m_master = -1;
};

const auto NeverStop = [] { return false; };

TEST(OperatorPromptTest, WithoutATerminalNobodyIsAsked)
{
    StandardInput input(false);
    // End of input on /dev/null is not taken as an answer: the result is empty, neither Yes nor
    // No.
    EXPECT_FALSE(askOperator("Helmgate Server", "Continue?", PromptButtons::YesNo, NeverStop).has_value());
}

TEST(OperatorPromptTest, TheTerminalsAnswerIsTheFirstLetterOfAnOfferedButton)
{
    // Lines that fit no offered button are passed over, and so are blank ones: "maybe", an empty
    // line and then "  yes" give Yes. With OkCancel "yes" is not on offer, so the following "ok"
    // decides.
    const struct
    {
        PromptButtons buttons;
        const char* typed;
        PromptAnswer answer;
    } cases[] = {
        {PromptButtons::YesNo, "maybe\n\n  yes\n", PromptAnswer::Yes},
        {PromptButtons::YesNo, "N\n", PromptAnswer::No},
        {PromptButtons::OkCancel, "yes\nok\n", PromptAnswer::Ok},
        {PromptButtons::OkCancel, "cancel\n", PromptAnswer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case gets its own terminal, so unread text from one cannot answer the next.
        StandardInput input(true);
        input.type(c.typed);
        EXPECT_EQ(askOperator("Helmgate Server", "Continue?", c.buttons, NeverStop), c.answer);
    }
}

TEST(OperatorPromptTest, AnOpenQuestionGivesUpWhenTheAskerStops)
{
    StandardInput input(true);
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        // The delay gives the question time to open, so that the stop normally arrives while it is
        // waiting for input.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.store(true);
    });
    // Nothing is typed, so only the stop function can end the wait.
    EXPECT_FALSE(askOperator("Helmgate Server", "Continue?", PromptButtons::YesNo, [&] { return stop.load(); }));
    // The thread uses the local stop flag and must be joined before either is destroyed;
    // destroying a joinable thread ends the process.
    stopper.join();
}

TEST(OperatorPromptTest, ATestPromptAnswersInsteadOfTheTerminal)
{
    // With /dev/null as input the terminal path gives no answer, so the Cancel below can only come
    // from the installed function.
    StandardInput input(false);
    std::string asked;
    setOperatorPrompt([&](std::string_view caption, std::string_view text, PromptButtons buttons,
                          const std::function<bool()>&) -> std::optional<PromptAnswer> {
        asked = std::string(caption) + "|" + std::string(text);
        return buttons == PromptButtons::OkCancel ? PromptAnswer::Cancel : PromptAnswer::No;
    });
    EXPECT_EQ(askOperator("Helmgate Server", "Out of tape", PromptButtons::OkCancel, NeverStop), PromptAnswer::Cancel);
    EXPECT_EQ(asked, "Helmgate Server|Out of tape");
    // An empty function brings back the terminal path. Without this the installed one would
    // outlive the test and keep a reference to the local string.
    setOperatorPrompt({});
    EXPECT_FALSE(askOperator("Helmgate Server", "Continue?", PromptButtons::YesNo, NeverStop).has_value());
}

} // namespace
} // namespace hgserver::testing
