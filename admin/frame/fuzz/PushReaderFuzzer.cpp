// A run of arbitrary push records through the push reader: the input is cut into records at every 0xFF byte, so
// that pieces of one document (first, next, last) follow each other with kinds, piece codes and texts of any
// kind. The reader stays within each record, and what it keeps stays consistent: the device list changes only
// between a first and a last piece, and every message line is free of line separators and bells.
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/PushReader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CheckingPeer : public arkadmin::PushPeer
{
public:
    bool logsStatusMessages() const override { return true; }
    void logDebug(std::string_view) override {}
    bool cursorIsDefault() const override { return false; }
    void restoreDefaultCursor() override {}
    bool showAdvisory(std::string_view text) override { return text.find("%QN-W-") != std::string_view::npos; }
    void showError(std::string_view) override {}
    void closePlugin() override {}
    void beep() override {}
    bool statusWindowExists() const override { return true; }
    bool browserExists() const override { return true; }
    bool mayReadOperatorMessages() const override { return true; }
    arkadmin::LoadWindowLink* loadWindow() override { return nullptr; }
    void clearDevices() override { devices.clear(); }
    void addDevice(arkadmin::DeviceRow row) override { devices.push_back(std::move(row)); }
    void devicesChanged() override {}
    void monitorArrived() override {}
    void addMessageLine(std::string_view line, arkadmin::MessageColour) override
    {
        if (line.empty() || line.find('\\') != std::string_view::npos || line.find('\x07') != std::string_view::npos)
            std::abort();
        // The reply prompt ends the text where it stands whole; one with a bell inside it is shown as a line.
        if (!bellInText && line.find("Reply=<") != std::string_view::npos)
            std::abort();
    }
    void selectStatusWindow() override {}

    std::vector<arkadmin::DeviceRow> devices;
    bool bellInText = false; //!< the operator message being read holds a bell
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckingPeer peer;
    bool xmlReplies = true;
    arkadmin::PushReader reader(peer, xmlReplies);
    reader.setDocumentLimit(4096);
    // The older build also keeps plain monitor output.
    reader.acceptPlainMonitorText(size > 0 && (data[0] & 0x80) != 0);
    size_t start = 0;
    while (start <= size) {
        size_t end = start;
        while (end < size && data[end] != 0xFF)
            ++end;
        // A copy of exactly the record's length, so that a read past its end is one past the allocation.
        std::vector<uint8_t> record(1 + (end - start));
        record[0] = arkadmin::MT_PUSH;
        std::copy(data + start, data + end, record.begin() + 1);
        // Set before the push too: the record's own text is read as an operator message there.
        const std::string text(data + start, data + end);
        peer.bellInText = text.find('\x07') != std::string::npos;
        reader.ProcessPushMsg(record);
        reader.operatorMessage(text, arkadmin::MessageSource::ConsoleAll);
        if (reader.deviceDocument().size() > 4096 || reader.monitorDocument().size() > 4096)
            std::abort();
        start = end + 1;
    }
    return 0;
}
