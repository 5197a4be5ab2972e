// Shared pieces of the server core's tests: a temporary installation folder, a logger that records what the
// server logs, and a fixture that gives each test its own folder, registry and flag word.
#pragma once

#include "platform/Registry.h"
#include "platform/tests/TempFolder.h"
#include "server/core/MessageBox.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace hgserver::testing {

//! Polls the condition until it holds or the time is up; true when it held.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

//! A folder under the system's temporary folder, removed with everything in it at the end (the one all units'
//! tests share).
using ::TempFolder;

struct LoggedLine
{
    uint32_t colour;
    std::string text;
};

//! Records every line and event, in order, as the server's parts log them.
class RecordingLog final : public ServerLog
{
public:
    void LogColorMsg(uint32_t colour, std::string_view text) override
    {
        std::lock_guard guard(m_lock);
        m_lines.push_back(LoggedLine{colour, std::string(text)});
    }
    void LogEvent(uint32_t eventId, std::string_view text) override
    {
        std::lock_guard guard(m_lock);
        m_events.emplace_back(eventId, std::string(text));
    }
    void HexDisplay(const void*, int32_t length) override
    {
        LogColorMsg(LogColor::Plain, "hex dump of " + std::to_string(length) + " bytes");
    }

    std::vector<LoggedLine> lines() const
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    std::vector<std::pair<uint32_t, std::string>> events() const
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    //! The texts of the lines of one colour.
    std::vector<std::string> texts(uint32_t colour) const
    {
        std::vector<std::string> result;
        for (const LoggedLine& line : lines()) {
            if (line.colour == colour)
                result.push_back(line.text);
        }
        return result;
    }
    bool has(uint32_t colour, std::string_view text) const
    {
        const auto all = texts(colour);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    bool hasText(std::string_view text) const
    {
        const auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const LoggedLine& line) { return line.text == text; });
    }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_lines.clear();
        m_events.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<LoggedLine> m_lines;
    std::vector<std::pair<uint32_t, std::string>> m_events;
};

//! Every value below a key, by "subkey path|value name" (names upper-cased, so that the comparison is case-blind).
inline std::map<std::string, platform::RegistryValue> snapshotTree(platform::Registry& registry, const std::string& key)
{
    std::map<std::string, platform::RegistryValue> values;
    auto walk = [&](auto& self, const std::string& path) -> void {
        for (const std::string& name : registry.valueNames(path))
            values[path + "|" + name] = registry.readValue(path, name).value_or(platform::RegistryValue{});
        for (const std::string& child : registry.subkeyNames(path)) {
            values[path + "\\" + child + "|"] = platform::RegistryValue{};
            self(self, path + "\\" + child);
        }
    };
    walk(walk, key);
    return values;
}

//! Each test gets its own installation folder (HELMGATE_HOME), registry database, recorded log and a clear flag word.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("HELMGATE_HOME", m_home.path().c_str(), 1);
        m_previousLogger = installLogger(&log);
        ServerFlags.store(0);
        registry = std::make_unique<platform::Registry>(m_home.path() / "registry.db");
        setMessageBoxSink([this](std::string_view caption, std::string_view text) {
            std::lock_guard guard(m_boxLock);
            m_messageBoxes.push_back(std::string(caption) + ": " + std::string(text));
        });
    }
    void TearDown() override
    {
        registry.reset();
        setMessageBoxSink({});
        installLogger(m_previousLogger);
        ServerFlags.store(0);
    }

    const std::filesystem::path& home() const { return m_home.path(); }
    std::vector<std::string> messageBoxes() const
    {
        std::lock_guard guard(m_boxLock);
        return m_messageBoxes;
    }

    RecordingLog log;
    std::unique_ptr<platform::Registry> registry;

private:
    TempFolder m_home;
    mutable std::mutex m_boxLock;
    std::vector<std::string> m_messageBoxes;
    ServerLog* m_previousLogger = nullptr;
};

//! Starts threads and joins them when it goes, so that every worker a test started has ended before it ends.
class JoiningThreads
{
public:
    ~JoiningThreads() { joinAll(); }
    bool start(std::function<void()> body)
    {
        std::lock_guard guard(m_lock);
        m_threads.emplace_back(std::move(body));
        return true;
    }
    void joinAll()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard guard(m_lock);
            threads.swap(m_threads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    std::mutex m_lock;
    std::vector<std::thread> m_threads;
};

} // namespace hgserver::testing
