// The whole server with a simulated label printer: the fixture that links the printer's pseudo-terminal into the
// test's device folder, answers the operator's questions, and reads the printer's recorded output back as labels.
#pragma once

#include "ServerHarness.h"
#include "server/core/LabelRecords.h"
#include "server/core/OperatorPrompt.h"
#include "server/links/labels/tests/LabelTestSupport.h"
#include "sim/peers/LabelPrinterPeer.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>

namespace hgserver::testing {

using Kind = simpeers::LabelPrinterPeer::Kind;

//! One label as the printer received it.
struct PrintedLabel
{
    std::vector<Kind> reset;  //!< the commands before the first band
    std::string bandStream;   //!< the bands with the CR LF between them
    std::vector<Kind> ending; //!< what came after the last band: FF, ESC @
};

//! The labels of the printer's commands: each ends at its form feed (and the ESC @ after it).
inline std::vector<PrintedLabel> printedLabels(const std::vector<simpeers::LabelPrinterPeer::Command>& commands)
{
    std::vector<PrintedLabel> labels;
    PrintedLabel current;
    bool ended = false;
    for (const auto& command : commands) {
        if (ended && command.kind == Kind::Initialise && current.ending.size() == 1) {
            current.ending.push_back(command.kind);
            continue;
        }
        if (ended) {
            labels.push_back(std::move(current));
            current = PrintedLabel{};
            ended = false;
        }
        switch (command.kind) {
        case Kind::Band:
        case Kind::LineFeed:
            current.bandStream += command.bytes;
            break;
        case Kind::FormFeed:
            current.ending.push_back(command.kind);
            ended = true;
            break;
        default:
            if (current.bandStream.empty())
                current.reset.push_back(command.kind);
            break;
        }
    }
    if (ended)
        labels.push_back(std::move(current));
    return labels;
}

//! The job's answer record.
struct LabelAnswer
{
    size_t length = 0;
    uint16_t formId = 0;
    uint8_t errorInfo1 = 0;
    uint8_t errorInfo2 = 0;
    uint8_t jobResult = 0;
};

class LabelPrinterTest : public ServerHarness
{
protected:
    static constexpr auto Quiet = std::chrono::milliseconds(400);

    void SetUp() override
    {
        ServerHarness::SetUp();
        auto created = simpeers::LabelPrinterPeer::create();
        ASSERT_TRUE(created.ok()) << created.error().text;
        printer = std::move(created.value());
        std::filesystem::create_symlink(printer->slavePath(), devices.path() / "COM7");
        registry->writeString(serverKey(), "PortDeviceDir", devices.path().string());
        setLabelValue("PrintLabels", "Yes");
        setLabelValue("LabelPrinterPort", "COM7");
        setLabelValue("BarCodeFont", "Code39");
        setLabelValue("LabelFont", "Arial");
        setOperatorPrompt([this](std::string_view, std::string_view text, PromptButtons,
                                 const std::function<bool()>& stopRequested) { return prompt(text, stopRequested); });
    }
    void TearDown() override
    {
        if (server)
            stopServer();
        setOperatorPrompt({});
        ServerHarness::TearDown();
        printer.reset();
    }

    static Timing labelTiming()
    {
        Timing timing = fastTiming();
        timing.labelReadWait = std::chrono::milliseconds(200);
        timing.labelStartPause = std::chrono::milliseconds(0);
        // More than the printer port's read interval (1 s), after which a status block is read.
        timing.labelResponseWait = std::chrono::milliseconds(3000);
        timing.labelQuestionPause = std::chrono::milliseconds(0);
        timing.labelBusyPoll = std::chrono::milliseconds(10);
        timing.labelRowPausePercent = 0;
        return timing;
    }

    void start() { startListening(labelTiming(), qn); }

    void setLabelValue(const std::string& name, const std::string& value)
    {
        registry->writeString(serverKey("LabelPrinter"), name, value);
    }

    //! The next label answer the client gets (other records are skipped), or nothing within the time-out.
    std::optional<LabelAnswer> labelAnswer(hgconsole::ConsoleTestClient& client,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            auto record = client.receiveRecord(std::max(left, std::chrono::milliseconds(1)));
            if (!record)
                return std::nullopt;
            if (record->empty() || std::to_integer<uint8_t>((*record)[0]) != MT_PRNLABEL)
                continue;
            LabelAnswer answer;
            answer.length = record->size();
            answer.formId = readHeader(*record).FormId;
            auto at = [&](size_t offset) {
                return offset < record->size() ? std::to_integer<uint8_t>((*record)[offset]) : 0;
            };
            answer.errorInfo1 = at(LABEL_ERRORINFO1_AT);
            answer.errorInfo2 = at(LABEL_ERRORINFO2_AT);
            answer.jobResult = at(LABEL_JOBRESULT_AT);
            return answer;
        }
        return std::nullopt;
    }

    //! Prints one label and returns its answer.
    std::optional<LabelAnswer> printOne(hgconsole::ConsoleTestClient& client, uint16_t formId, std::string_view text)
    {
        client.sendLabelRequest(formId, text);
        return labelAnswer(client);
    }

    //! The labels printed, once at least count have come (the answer may overtake the printer's last bytes).
    std::vector<PrintedLabel> labelsPrinted(size_t count) const
    {
        EXPECT_TRUE(printer->waitForLabels(count)) << count << " labels expected";
        return printedLabels(printer->commands());
    }

    size_t jobsEnded() const
    {
        size_t count = 0;
        for (const auto& line : log.texts(LogColor::Grey))
            count += line.rfind("Label Printing thread ended on port ", 0) == 0 ? 1 : 0;
        return count;
    }

    // The operator: answers queued by the test, questions recorded.
    void answerNext(PromptAnswer answer)
    {
        std::lock_guard guard(m_promptLock);
        m_answers.push_back(answer);
        m_promptChanged.notify_all();
    }
    std::vector<std::string> questions() const
    {
        std::lock_guard guard(m_promptLock);
        return m_questions;
    }
    bool waitForQuestions(size_t count)
    {
        std::unique_lock guard(m_promptLock);
        return m_promptChanged.wait_for(guard, std::chrono::seconds(20), [&] { return m_questions.size() >= count; });
    }

    TempFolder devices;
    std::unique_ptr<simpeers::LabelPrinterPeer> printer;

private:
    std::optional<PromptAnswer> prompt(std::string_view text, const std::function<bool()>& stopRequested)
    {
        std::unique_lock guard(m_promptLock);
        m_questions.emplace_back(text);
        m_promptChanged.notify_all();
        while (m_answers.empty()) {
            if (stopRequested())
                return std::nullopt;
            m_promptChanged.wait_for(guard, std::chrono::milliseconds(10));
        }
        const PromptAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    mutable std::mutex m_promptLock;
    std::condition_variable m_promptChanged;
    std::vector<std::string> m_questions;
    std::deque<PromptAnswer> m_answers;
};

} // namespace hgserver::testing
