// A storage-manager thread for the session tests: a name, a flag word and events, and a disconnect processing
// that only counts its calls and clears QNF_CONNECTED.
#pragma once

#include "server/core/TQNThread.h"

#include <atomic>
#include <memory>
#include <string>

namespace hgserver::testing {

class FakeQNThread final : public TQNThread
{
public:
    explicit FakeQNThread(std::string name, bool connected = true)
    {
        Name = std::move(name);
        DisplayName = Name + " (dns=127.0.0.1)";
        if (connected)
            setFlags(QNF_CONNECTED);
        TimerEvent = std::make_unique<platform::Event>(platform::ResetMode::Auto, false, "QNTimerEvt-fake");
        StopEvent = std::make_unique<platform::Event>(platform::ResetMode::Auto, false, "QNStopThread-fake");
    }

    void ProcQNDisconnect() override
    {
        ++disconnects;
        clearFlags(QNF_CONNECTED);
    }

    std::atomic<int> disconnects{0};
};

} // namespace hgserver::testing
