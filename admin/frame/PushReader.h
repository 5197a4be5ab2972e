// PushReader: what the main form does with the console server's pushes on its main session. The server pushes the
// device-status document and the storage manager's monitor document once a minute (and on request), both in
// pieces, and every operator message the storage manager raises. The reader collects the pieces, turns the
// device-status document into the device list (glvDevices), keeps the last monitor document for the status window,
// and splits operator-message text into coloured lines of the status window's message list. The reply of
// "CONSOLE /ALL" goes through the same line rules.
//
// A plain class: everything it shows, asks or fills goes through PushPeer, so that tests drive it without widgets
// and a fuzz target without Qt.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/DeviceRow.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace arkadmin {

// Kinds of a push record (byte 4).
inline constexpr uint8_t PUSH_DEVSTATUS = 1;
inline constexpr uint8_t PUSH_MONITOR = 2;
inline constexpr uint8_t PUSH_OPERMSG = 3;

//! The colour of an operator-message line in the status window's list.
enum class MessageColour
{
    White,
    Yellow, //!< waits for a "C" reply
    Red,    //!< an error or fatal message
};

//! Where the operator-message text comes from: a pushed message, or a piece of the "CONSOLE /ALL" reply.
enum class MessageSource
{
    Push,
    ConsoleAll,
};

//! The load-blank-volumes window as the push reader sees it: it takes the pushes that name its library.
class LoadWindowLink
{
public:
    virtual ~LoadWindowLink() = default;
    virtual std::string libraryName() const = 0;
    //! The whole push record, valid only during the call.
    virtual void ProcessMsg(std::span<const uint8_t> message) = 0;
};

//! What the reader shows and asks; the main form implements it, tests record it.
class PushPeer
{
public:
    virtual ~PushPeer() = default;

    //! The diagnostics window is open and its option "Include Status messages" is checked.
    virtual bool logsStatusMessages() const = 0;
    virtual void logDebug(std::string_view text) = 0;
    //! The screen cursor is the default one.
    virtual bool cursorIsDefault() const = 0;
    //! Sets the screen cursor back to the default one.
    virtual void restoreDefaultCursor() = 0;
    //! Shows the storage-manager advisory the text carries; false, and nothing shown, when it carries none.
    virtual bool showAdvisory(std::string_view text) = 0;
    virtual void showError(std::string_view text) = 0;
    virtual void closePlugin() = 0;
    virtual void beep() = 0;

    virtual bool statusWindowExists() const = 0;
    virtual bool browserExists() const = 0;
    //! The account holds OPERATOR or CONSOLE.
    virtual bool mayReadOperatorMessages() const = 0;
    //! The load-blank-volumes window, null when it is not open.
    virtual LoadWindowLink* loadWindow() = 0;

    //! The device list (glvDevices): emptied at the first piece of a device document, filled at its last.
    virtual void clearDevices() = 0;
    virtual void addDevice(DeviceRow row) = 0;
    //! The device list changed: the status window and the browser rebuild theirs (each when it exists).
    virtual void devicesChanged() = 0;
    //! A monitor document is complete: the status window renders its category, "As of" and its chart.
    virtual void monitorArrived() = 0;
    //! Appends a line to the status window's message list.
    virtual void addMessageLine(std::string_view line, MessageColour colour) = 0;
    //! Brings the status window to the front.
    virtual void selectStatusWindow() = 0;
};

class PushReader
{
public:
    //! The text the console server pushes in place of a document it does not hold.
    static constexpr std::string_view kUnavailableText = "Requested information is unavailable at this time.";
    static constexpr std::string_view kMismatchedText =
        "MISMATCHED SOFTWARE VERSIONS:\r\n\r\nThis version of Arkelon/Admin uses XML data streams and only works "
        "with HG Server v2.1.0.0 or later. The current HG Server software does not support XML; contact Quorvane "
        "Customer Support for upgrades. This program will now terminate.";
    //! The most a collected document may grow to.
    static constexpr size_t kDefaultDocumentLimit = size_t(64) << 20;

    //! The reader keeps its documents; `xmlReplies` is the main form's XML-capable flag.
    PushReader(PushPeer& peer, bool& xmlReplies);

    //! A push record on the main session (type 13), as delivered.
    void ProcessPushMsg(std::span<const uint8_t> message);
    //! One device-status piece.
    void ProcessDevMsgs(uint8_t sequence, std::string_view text);
    //! One monitor piece.
    void ProcessMonMsg(uint8_t sequence, std::string_view text);
    //! Operator-message text: a pushed message (the whole record, for the load window) or a "CONSOLE /ALL" piece.
    void operatorMessage(std::string_view text, MessageSource source, std::span<const uint8_t> record = {});

    const std::string& deviceDocument() const { return m_devDocument; }
    //! The last monitor document (or the one being collected); the status window parses it when it renders.
    const std::string& monitorDocument() const { return m_monDocument; }
    void setDocumentLimit(size_t bytes) { m_limit = bytes; }
    //! The older build: a monitor push may be the storage manager's plain-text output instead of a document.
    void acceptPlainMonitorText(bool accept) { m_plainMonitor = accept; }

    //! The mode text glvDevices keeps for a device: the part between "(" and ")", "_" as blanks, first letter
    //! upper-case and the rest lower-case; when empty "Read / Write" for a file device or a drive, else empty.
    static std::string normaliseMode(std::string_view device, std::string_view mode);
    //! The media text between "(" and ")" when it holds both, else the whole text.
    static std::string normaliseMedia(std::string_view media);

private:
    //! Collects a piece into `document`; false, after the box, when it would grow past the limit.
    bool collect(std::string& document, uint8_t sequence, std::string_view text, std::string_view boxText);
    //! The checks of a first piece that both documents share; false when the document is not to be read.
    bool firstPieceAccepted(std::string_view text, bool& xmlFound);
    void readDeviceDocument();

    PushPeer& m_peer;
    bool& m_xmlReplies;
    std::string m_devDocument;
    std::string m_monDocument;
    bool m_devAccepted = false; // the first piece of the device document passed its checks
    bool m_monAccepted = false;
    size_t m_limit = kDefaultDocumentLimit;
    bool m_plainMonitor = false;
};

} // namespace arkadmin
