// The exported session requests against a simulated storage manager: the simulator listens on the loopback
// address (port 0) and an installation folder holds the QUORVANE.INI whose [QNList] entry SIM names it. What the
// simulator received is in its log, with passwords and secret answers already hidden there.
#pragma once

#include "qn/Lqn.h"

#include "platform/tests/TempFolder.h"
#include "sim/qnsim/Server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sessiontest {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds LogWait = 5s;

//! One call of LQNSCI.
struct Line
{
    int32_t status = 0;
    std::string text;
    LQNSCIREPLY reply{};

    int32_t slot(int index) const { return reply.Slots[index]; }
};

//! A message as the simulator logged it: its number and fields.
struct Seen
{
    uint16_t number;
    std::vector<std::string> fields;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    out << seen.number;
    for (const std::string& field : seen.fields)
        out << " \"" << field << '"';
    return out;
}

class SessionTest : public testing::Test
{
protected:
    SessionTest() { ::unsetenv("QNCONFIG"); }
    ~SessionTest() override
    {
        if (m_server)
            m_server->stop();
    }

    //! Starts the simulator on the site; extraConfiguration follows the port in the [QNList] entry (configuration
    //! keywords the client reads with it, such as trace_file_name=...).
    void startServer(const std::string& siteText, const std::string& extraConfiguration = {})
    {
        auto site = qnsim::parseSite(siteText);
        ASSERT_TRUE(site) << "site line " << site.error().code << ": " << site.error().text;
        startServer(std::move(*site), extraConfiguration);
    }
    void startServer(qnsim::Site site, const std::string& extraConfiguration = {})
    {
        m_server = std::make_unique<qnsim::Server>(std::move(site));
        ASSERT_TRUE(m_server->start());
        std::string value = "127.0.0.1," + std::to_string(m_server->port());
        if (!extraConfiguration.empty())
            value += " " + extraConfiguration;
        std::ofstream(m_folder / "QUORVANE.INI") << "[QNList]\nSIM=" << value << "\n";
        m_home.emplace(m_folder.path());
    }
    //! The trace of the sessions, written to a file of the installation folder.
    static std::string traceConfiguration(const std::filesystem::path& file)
    {
        return "trace_table_length=200 trace_file_name=\"" + file.string() + "\"";
    }

    static int32_t signOn(LQNHANDLE& handle, int32_t keep = 0, const char* account = "oper",
                          const char* password = "secret")
    {
        return LQNCON(&handle, keep, account, password, "sim");
    }

    static Line command(LQNHANDLE& handle, const char* text, int32_t size = 400)
    {
        Line line;
        line.reply.Slots[LQNSCI_SLOTS] = 6;
        std::vector<char> buffer(size_t(size) + 1, '#');
        buffer.back() = '\0';
        line.status = LQNSCI(&handle, text, buffer.data(), size, &line.reply);
        if (line.status == 0 || line.status == LQNRC_LINE_TRUNCATED)
            line.text = buffer.data();
        return line;
    }

    //! Every line of a command's output, its first with the command text, until the end flag (at most 50 calls).
    static std::vector<Line> output(LQNHANDLE& handle, const char* text, int32_t size = 400)
    {
        std::vector<Line> lines{command(handle, text, size)};
        while (lines.size() < 50 && (lines.back().status == 0 || lines.back().status == LQNRC_LINE_TRUNCATED) &&
               lines.back().slot(LQNSCI_END) == 0 && lines.back().slot(LQNSCI_PROMPT) == 0)
            lines.push_back(command(handle, "", size));
        return lines;
    }
    static std::vector<std::string> textsOf(const std::vector<Line>& lines)
    {
        std::vector<std::string> texts;
        for (const Line& line : lines)
            texts.push_back(line.text);
        return texts;
    }

    //! The block's message texts until LQNMSG has none left (its last result in last).
    static std::vector<std::string> messages(LQNHANDLE& handle, int32_t* last = nullptr)
    {
        std::vector<std::string> texts;
        for (int count = 0; count < 50; ++count) {
            char buffer[256] = {};
            int32_t length = -1;
            const int32_t status = LQNMSG(&handle, buffer, sizeof buffer, &length);
            if (status != 0) {
                if (last != nullptr)
                    *last = status;
                break;
            }
            texts.emplace_back(buffer, size_t(length));
        }
        return texts;
    }

    //! What the simulator received, once the client has closed every connection it opened.
    std::vector<Seen> seen(int closedSessions = 1)
    {
        EXPECT_TRUE(m_server->log().waitForClosedSessions(closedSessions, LogWait));
        return seenNow();
    }
    std::vector<Seen> seenNow()
    {
        std::vector<Seen> result;
        for (const qnsim::ReceivedMessage& message : m_server->log().messages())
            result.push_back(Seen{message.number, message.fields});
        return result;
    }
    std::vector<uint16_t> numbersSeen()
    {
        std::vector<uint16_t> numbers;
        for (const Seen& message : seenNow())
            numbers.push_back(message.number);
        return numbers;
    }

    static std::string readFile(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempFolder m_folder;
    std::optional<ScopedInstallationFolder> m_home;
    std::unique_ptr<qnsim::Server> m_server;
};

//! The sign-on the client sends for OPER, as the simulator logs it.
inline const Seen OperSignOn{2033, {"222", "250", "OPER", "suppressed", "0", "1", "0", "4", "DEFAULT"}};
inline const Seen Continue{2040, {}};

} // namespace sessiontest
