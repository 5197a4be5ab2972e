// The session and file components against the simulated storage manager, in-process: the simulator listens on the
// loopback address and a temporary installation folder holds the QUORVANE.INI whose [QNList] entry ARK1 names it.
// An EventLog records every event the components raise, in order, on whatever thread raised it.
#pragma once

#include "filecopy/Arkelon.h"
#include "filecopy/ArkelonFile.h"

#include "platform/tests/TempFolder.h"
#include "sim/qnsim/Server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace eoxfertest {

using namespace std::chrono_literals;

//! The bytes of a store file declared with "records COUNT LENGTH": each record its number in 8 digits, then A to Z
//! repeated.
inline std::string generatedRecords(int count, size_t length)
{
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%08d", n);
        std::string record = number;
        while (record.size() < length)
            record += char('A' + (record.size() - 8) % 26);
        record.resize(length);
        bytes += record;
    }
    return bytes;
}

//! One raised event, in a form that compares.
struct Event
{
    std::string kind; //!< receive, error, status, fileinfo, read, file-error, file-status
    intptr_t cmdObj = 0;
    int code = 0;     //!< status, return code, CmdEnd (1/0) or read length
    std::string text; //!< response, document or read bytes
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& event)
{
    return out << event.kind << "(" << event.cmdObj << ", " << event.code << ", \"" << event.text << "\")";
}

class EventLog
{
public:
    void add(Event event)
    {
        std::lock_guard guard(m_lock);
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    }
    std::vector<Event> events() const
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    //! Waits until an event satisfies the predicate; false after the time-out.
    bool waitFor(const std::function<bool(const Event&)>& match, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, limit, [&] {
            for (const Event& event : m_events)
                if (match(event))
                    return true;
            return false;
        });
    }
    bool waitForKind(const std::string& kind, int code, std::chrono::milliseconds limit = 10s)
    {
        return waitFor([&](const Event& e) { return e.kind == kind && e.code == code; }, limit);
    }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_events.clear();
    }
    std::vector<Event> ofKind(const std::string& kind) const
    {
        std::vector<Event> result;
        for (const Event& event : events())
            if (event.kind == kind)
                result.push_back(event);
        return result;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

class ComponentTest : public testing::Test
{
protected:
    ComponentTest() { ::unsetenv("QNCONFIG"); }
    ~ComponentTest() override
    {
        m_file.reset();
        m_arkelon.reset();
        if (m_server)
            m_server->stop();
    }

    //! The simulator on the site; the engine (not owned) must outlive the server.
    void startServer(const std::string& siteText, qnsim::CommandEngine* engine = nullptr)
    {
        auto site = qnsim::parseSite(siteText);
        ASSERT_TRUE(site) << "site line " << site.error().code << ": " << site.error().text;
        m_server = std::make_unique<qnsim::Server>(std::move(*site), qnsim::ServerOptions{0, "127.0.0.1", engine});
        ASSERT_TRUE(m_server->start());
        std::ofstream(m_folder / "QUORVANE.INI") << "[QNList]\nARK1=127.0.0.1," << m_server->port() << "\n";
        m_home.emplace(m_folder.path());
    }

    //! A session component whose events all go to the log.
    void makeComponents()
    {
        m_arkelon = std::make_unique<eoxfer::TArkelon>();
        attachSessionEvents(*m_arkelon);
        m_file = std::make_unique<eoxfer::TArkelonFile>(m_arkelon.get());
        m_file->SetOnRead([this](eoxfer::TArkelonThread*, intptr_t cmdObj, const void* buffer, int32_t length) {
            m_bytes.append(static_cast<const char*>(buffer), size_t(length));
            m_log.add({"read", cmdObj, length, {}});
        });
        m_file->SetOnFileError([this](eoxfer::TArkelonThread*, intptr_t cmdObj, int32_t code, const std::string& text) {
            m_log.add({"file-error", cmdObj, code, text});
        });
        m_file->SetOnFileStatus([this](eoxfer::TArkelonThread*, intptr_t cmdObj, int status) {
            m_log.add({"file-status", cmdObj, status, {}});
        });
    }
    void attachSessionEvents(eoxfer::TArkelon& arkelon)
    {
        arkelon.SetOnReceive([this](eoxfer::TArkelonThread*, intptr_t cmdObj, const std::string& text, bool end) {
            m_log.add({"receive", cmdObj, end ? 1 : 0, text});
        });
        arkelon.SetOnError([this](eoxfer::TArkelonThread*, intptr_t cmdObj, int32_t code, const std::string& text) {
            m_log.add({"error", cmdObj, code, text});
        });
        arkelon.SetOnStatus([this](eoxfer::TArkelonThread*, intptr_t cmdObj, int status) {
            m_log.add({"status", cmdObj, status, {}});
        });
        arkelon.SetOnFileInfo([this](eoxfer::TArkelonThread*, intptr_t cmdObj, const std::string& document) {
            m_log.add({"fileinfo", cmdObj, 0, document});
        });
    }

    void signOn(const char* account = "ADMIN", const char* password = "ADMIN1")
    {
        ASSERT_EQ(m_arkelon->Connect("ARK1", account, password, 0, true), 1);
        m_log.clear();
    }

    //! The lines of command events raised under the tag, with their CmdEnd marks ("*" after a last line).
    std::vector<std::string> linesOf(intptr_t cmdObj) const
    {
        std::vector<std::string> lines;
        for (const Event& event : m_log.events())
            if (event.kind == "receive" && event.cmdObj == cmdObj)
                lines.push_back(event.text + (event.code != 0 ? "*" : ""));
        return lines;
    }
    bool waitForEnd(intptr_t cmdObj)
    {
        return m_log.waitFor([&](const Event& e) { return e.kind == "receive" && e.cmdObj == cmdObj && e.code == 1; });
    }

    TempFolder m_folder;
    std::optional<ScopedInstallationFolder> m_home;
    std::unique_ptr<qnsim::Server> m_server;
    EventLog m_log;
    std::string m_bytes; // what OnRead delivered
    std::unique_ptr<eoxfer::TArkelon> m_arkelon;
    std::unique_ptr<eoxfer::TArkelonFile> m_file;
};

} // namespace eoxfertest
