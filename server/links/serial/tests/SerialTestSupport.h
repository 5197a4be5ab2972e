// Shared pieces of the serial console tests: a simulated console on a pseudo-terminal linked into a device folder
// of the test's own, a recorder of what the port thread sends to sessions and viewers, and a thread starter whose
// threads the test joins.
#pragma once

#include "server/core/tests/ServerTestSupport.h"
#include "sim/peers/ConsolePeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hgserver::testing {

using namespace std::chrono_literals;

//! How long a test waits for something that should happen at once.
inline constexpr auto Patience = 10s;

//! A console peer whose slave side is linked as portName into a device folder.
class LinkedConsole
{
public:
    explicit LinkedConsole(std::string portName = "COM1") : m_portName(std::move(portName))
    {
        auto created = simpeers::ConsolePeer::create();
        if (!created) {
            ADD_FAILURE() << created.error().text;
            return;
        }
        m_peer = std::move(created.value());
        std::filesystem::create_symlink(m_peer->slavePath(), m_folder.path() / m_portName);
    }

    simpeers::ConsolePeer& peer() { return *m_peer; }
    std::string folder() const { return m_folder.path().string(); }
    const std::string& portName() const { return m_portName; }

private:
    TempFolder m_folder;
    std::string m_portName;
    std::unique_ptr<simpeers::ConsolePeer> m_peer;
};

//! One record as a send or push function received it.
struct SentRecord
{
    uint16_t netId = 0; //!< 0 for a push to the viewers
    std::vector<std::byte> bytes;

    uint16_t formId() const { return bytes.size() >= 4 ? uint16_t(uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8) : 0; }
    int32_t int32At(size_t offset) const
    {
        int32_t value = 0;
        if (bytes.size() >= offset + 4)
            std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    //! Bytes from offset 12 (the data of a port record).
    std::string data() const
    {
        return bytes.size() > 12 ? std::string(reinterpret_cast<const char*>(bytes.data()) + 12, bytes.size() - 12)
                                 : std::string();
    }
};

class RecordLog
{
public:
    void add(uint16_t netId, std::span<const std::byte> bytes)
    {
        std::lock_guard guard(m_lock);
        m_records.push_back(SentRecord{netId, std::vector<std::byte>(bytes.begin(), bytes.end())});
        m_changed.notify_all();
    }
    std::vector<SentRecord> records() const
    {
        std::lock_guard guard(m_lock);
        return m_records;
    }
    //! Waits until the records satisfy the predicate; false when the patience ran out.
    bool waitFor(const std::function<bool(const std::vector<SentRecord>&)>& done,
                 std::chrono::milliseconds patience = Patience) const
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, patience, [&] { return done(m_records); });
    }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_records.clear();
    }

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<SentRecord> m_records;
};

//! Waits until the condition holds; false when the patience ran out.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds patience = Patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace hgserver::testing
