/*
 * Routes pushed records by their type byte to the device list, the monitor display or the operator
 * message lines. Device and monitor documents arrive in pieces, and each kind keeps its own buffer
 * and accepted flag between calls. The first piece decides whether a document is wanted, and the
 * last one uses it only if that flag still stands. Operator messages need no assembly and are
 * split into lines at once. Effects on windows, log and cursor go through the peer.
 */
#include "admin/frame/PushReader.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/XMLData.h"

#include <algorithm>
#include <cctype>

namespace arkadmin {

namespace {

constexpr size_t kPushTextOffset = 5;
constexpr char kBel = '\x07';

constexpr std::string_view kDevTooMuch =
    "There is too much data to be processed correctly. Error occurred accumulating "
    "XML data in ProcessDevMsgs.";
constexpr std::string_view kMonTooMuch = "There is too much data to be processed correctly. Error occurred collecting "
                                         "XML data in ProcessMonMsg.";

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

//! The text of a push record: from byte 5 up to its NUL or the end of what was delivered.
std::string_view pushText(std::span<const uint8_t> message)
{
    if (message.size() <= kPushTextOffset)
        return {};
    const auto* begin = reinterpret_cast<const char*>(message.data()) + kPushTextOffset;
    const std::string_view rest(begin, message.size() - kPushTextOffset);
    // Without a NUL, find gives npos and substr takes all that is left, so reading never passes
    // the delivered bytes.
    return rest.substr(0, rest.find('\0'));
}

// SEQ_ONLY counts as first and as last, so a one-piece document goes through both steps in a
// single call.
bool isFirstPiece(uint8_t sequence)
{
    return sequence == SEQ_FIRST || sequence == SEQ_ONLY;
}

bool isLastPiece(uint8_t sequence)
{
    return sequence == SEQ_LAST || sequence == SEQ_ONLY;
}

//! The part between the first "(" and the next ")" when the text holds both, else the whole text.
std::string_view betweenParentheses(std::string_view text)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return text;
    const size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos)
        return text;
    return text.substr(open + 1, close - open - 1);
}

MessageColour lineColour(std::string_view line)
{
    // Tested before the error marks, so a line holding both is yellow.
    if (contains(line, "'C'-CONTINUE"))
        return MessageColour::Yellow;
    if (contains(line, "(E)") || contains(line, "(F)"))
        return MessageColour::Red;
    return MessageColour::White;
}

} // namespace

PushReader::PushReader(PushPeer& peer, bool& xmlReplies) : m_peer(peer), m_xmlReplies(xmlReplies) {}

void PushReader::ProcessPushMsg(std::span<const uint8_t> message)
{
    // Read before a handler runs, since handlers may change the cursor themselves. A short record
    // or an unknown type still reaches the restore at the end.
    const bool defaultOnEntry = m_peer.cursorIsDefault();
    // This test also guarantees that bytes 1 and 4 exist.
    if (message.size() > kPushTextOffset) {
        const std::string_view text = pushText(message);
        if (m_peer.logsStatusMessages()) {
            m_peer.logDebug(">> Received pushed status msg:");
            m_peer.logDebug(text);
            m_peer.logDebug("");
        }
        const uint8_t sequence = message[1];
        switch (message[4]) {
        case PUSH_DEVSTATUS:
            ProcessDevMsgs(sequence, text);
            break;
        case PUSH_MONITOR:
            ProcessMonMsg(sequence, text);
            break;
        case PUSH_OPERMSG:
            operatorMessage(text, MessageSource::Push, message);
            break;
        default:
            break;
        }
    }
    if (!defaultOnEntry)
        m_peer.restoreDefaultCursor();
}

bool PushReader::collect(std::string& document, uint8_t sequence, std::string_view text, std::string_view boxText)
{
    // A first piece replaces the buffer, so the old length does not count against the limit. With
    // a limit of 100 and 80 kept, 20 more fit and 21 do not; a refused piece leaves the buffer as
    // it was.
    const size_t kept = isFirstPiece(sequence) ? 0 : document.size();
    if (kept + text.size() > m_limit) {
        m_peer.showError(boxText);
        return false;
    }
    if (isFirstPiece(sequence))
        document.assign(text);
    else
        document.append(text);
    return true;
}

// XML passes unless showAdvisory takes the text. Text without an XML declaration is refused in
// either case, and while m_xmlReplies is set it also ends the plug-in.
bool PushReader::firstPieceAccepted(std::string_view text, bool& xmlFound)
{
    xmlFound = contains(text, "<?xml");
    if (xmlFound)
        return !m_peer.showAdvisory(text);
    if (m_xmlReplies) {
        // Cleared first: a second such push while the box is up must not show it again.
        m_xmlReplies = false;
        m_peer.showError(kMismatchedText);
        m_peer.closePlugin();
    }
    return false;
}

void PushReader::ProcessDevMsgs(uint8_t sequence, std::string_view text)
{
    // Tested before collecting, so the buffer and the accepted flag stay untouched as well.
    if (isFirstPiece(sequence) && trimmed(text) == kUnavailableText) {
        // The server holds no device status yet: the last list stays.
        m_peer.logDebug("Device status unavailable at the server; the device list is kept");
        return;
    }
    if (!collect(m_devDocument, sequence, text, kDevTooMuch)) {
        // A later, shorter piece could still fit and be appended, so dropping the flag is what
        // keeps a document with a gap from being read.
        m_devAccepted = false;
        return;
    }
    if (isFirstPiece(sequence)) {
        m_devAccepted = false;
        if (contains(text, "XTDIDBAD") || contains(text, "XTNOFIND"))
            return;
        bool xmlFound = false;
        if (!firstPieceAccepted(text, xmlFound))
            return;
        m_devAccepted = true;
        // The list is emptied at the first accepted piece and refilled only after the last one, so
        // the old rows are gone even if the new document does not parse.
        m_peer.clearDevices();
    }
    if (isLastPiece(sequence) && m_devAccepted) {
        // Cleared before reading, so a repeated last piece does not read the same document again.
        m_devAccepted = false;
        readDeviceDocument();
    }
}

void PushReader::readDeviceDocument()
{
    TXMLData xml(m_devDocument);
    if (!xml.Valid()) {
        m_peer.showError(xml.ErrorText() + "(XM100)");
        return;
    }
    // The loop reads before it advances, so it needs a current element to start with. A valid
    // document without devices skips it and still reports the change, leaving an empty list.
    if (xml.OpenList("HGSDEV") > 0 && xml.AtElement()) {
        do {
            const std::string device = xml.GetText("DEVID");
            m_peer.addDevice(DeviceRow{device, xml.GetText("DEVSTAT"), normaliseMode(device, xml.GetText("DEVMODE")),
                                       normaliseMedia(xml.GetText("DEVMEDIA"))});
        } while (xml.Next());
    }
    m_peer.devicesChanged();
}

void PushReader::ProcessMonMsg(uint8_t sequence, std::string_view text)
{
    if (isFirstPiece(sequence) && trimmed(text) == kUnavailableText) {
        // Kept: the status window goes on showing the last statistics.
        m_peer.logDebug("Monitor data unavailable at the server; the last monitor document is kept");
        return;
    }
    if (!collect(m_monDocument, sequence, text, kMonTooMuch)) {
        m_monAccepted = false;
        return;
    }
    // A SEQ_ONLY document starts out refused and only the tests below can admit it, because the
    // last-piece step follows in this same call.
    if (isFirstPiece(sequence)) {
        // A first piece that is no monitor document is kept untested; a later last piece still reads it.
        m_monAccepted = sequence == SEQ_FIRST;
        if (contains(text, "<MONITOR")) {
            bool xmlFound = false;
            m_monAccepted = firstPieceAccepted(text, xmlFound);
        } else if (m_plainMonitor && !contains(text, "<?xml")) {
            // The older build reads the plain output as it comes, unless it is an advisory.
            m_monAccepted = !m_peer.showAdvisory(text);
        }
    }
    // The notice carries no text; the document stays in m_monDocument. Without a status window the
    // flag is spent all the same.
    if (isLastPiece(sequence) && m_monAccepted) {
        m_monAccepted = false;
        if (m_peer.statusWindowExists())
            m_peer.monitorArrived();
    }
}

// The load window gets the whole record, whatever the state of the other windows; the status
// window gets the text split at backslashes and edited line by line.
void PushReader::operatorMessage(std::string_view text, MessageSource source, std::span<const uint8_t> record)
{
    const bool consoleAll = source == MessageSource::ConsoleAll;
    if (!consoleAll) {
        if (LoadWindowLink* load = m_peer.loadWindow()) {
            const std::string library = load->libraryName();
            // An empty name would match any blank, hence the first test. The leading blank keeps
            // LIB from matching inside MYLIB.
            if (!library.empty() && contains(text, " " + library))
                load->ProcessMsg(record);
        }
    }
    const bool windowsReady = m_peer.statusWindowExists() && (consoleAll || m_peer.browserExists());
    if (windowsReady && m_peer.mayReadOperatorMessages() && trimmed(text) != "APICMDEND") {
        std::string_view rest = text;
        while (!rest.empty()) {
            const size_t cut = rest.find('\\');
            std::string_view piece = rest.substr(0, cut);
            rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
            while (!piece.empty() && piece.front() == ' ')
                piece.remove_prefix(1);
            std::string line(piece);
            // A BEL in a later piece marks this line too. With three console lines and a BEL in
            // the third, each line beeps three times, nine in all.
            if (consoleAll &&
                (contains(line, std::string_view(&kBel, 1)) || contains(rest, std::string_view(&kBel, 1))))
                line.push_back(kBel);
            if (consoleAll && line.starts_with("From"))
                line.insert(0, "(I) ");
            if (contains(line, "Reply=<")) {
                // The rest of the text is the storage manager's prompt, not a message. The window stays where it
                // is, but the cursor comes back so that the next request is not held up.
                m_peer.restoreDefaultCursor();
                return;
            }
            // Text ahead of the mark is dropped: "ABC (W) low" becomes "---- (W) low". A BEL
            // appended above sits at the end and survives the cut.
            if (const size_t warning = line.find("(W)"); warning != std::string::npos)
                line = "---- " + line.substr(warning);
            if (contains(line, std::string_view(&kBel, 1))) {
                for (int i = 0; i < (consoleAll ? 3 : 1); ++i)
                    m_peer.beep();
                // Removed before the empty test, so a line holding only a BEL sounds but is not
                // listed.
                std::erase(line, kBel);
            }
            if (line.empty())
                continue; // a separator at the end of the text, or an empty line
            m_peer.addMessageLine(line, lineColour(line));
        }
    }
    // Also done when the window or privilege tests let no line through.
    if (consoleAll) {
        m_peer.selectStatusWindow();
        m_peer.restoreDefaultCursor();
    }
}

// An empty mode is derived from the device name; otherwise "X (READ_ONLY)" becomes "Read only".
std::string PushReader::normaliseMode(std::string_view device, std::string_view mode)
{
    if (mode.empty()) {
        const bool fileOrDrive = device.starts_with('F') || contains(device, "D");
        return fileOrDrive ? "Read / Write" : "";
    }
    std::string text(betweenParentheses(mode));
    std::replace(text.begin(), text.end(), '_', ' ');
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters because toupper and tolower are undefined for negative values, which a
        // plain char may hold.
        const auto c = static_cast<unsigned char>(text[i]);
        text[i] = char(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return text;
}

// Letter case is kept here, unlike for the mode: "A (bC)" gives "bC".
std::string PushReader::normaliseMedia(std::string_view media)
{
    return std::string(betweenParentheses(media));
}

} // namespace arkadmin
