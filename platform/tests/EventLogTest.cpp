/*
 * Records events through a replaceable sink and compares the whole list, then removes the sink and
 * checks that a later event no longer reaches it.
 */
#include "platform/EventLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

struct Reported
{
    std::string source;
    EventType type;
    uint32_t eventId;
    std::string text;
    bool operator==(const Reported&) const = default;
};

} // namespace

TEST(EventLog, SinkSeesEveryEventAndEmptySinkRestoresSyslog)
{
    std::vector<Reported> reported;
    // The views are copied into strings because the list is compared after the reporting calls
    // have returned.
    setEventSink([&](std::string_view source, EventType type, uint32_t eventId, std::string_view text) {
        reported.push_back({std::string(source), type, eventId, std::string(text)});
    });
    // The %s must arrive as it stands: the text is data, not a format.
    reportEvent("Helmgate Server", EventType::Error, 0xC000232Cu, "Could not open log file %s");
    reportEvent("Helmgate Server", EventType::Information, 0x4000232Bu, "started");
    setEventSink({});
    reportEvent("helmgate-test", EventType::Warning, 1, "a test event with a %n in it"); // to syslog, not the sink

    const std::vector<Reported> expected{
        {"Helmgate Server", EventType::Error, 0xC000232Cu, "Could not open log file %s"},
        {"Helmgate Server", EventType::Information, 0x4000232Bu, "started"},
    };
    EXPECT_EQ(reported, expected);
}
