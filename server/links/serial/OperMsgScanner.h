// The scanner that finds operator messages in a serial console's output. The console announces each message by a
// marker line (five '*', two blanks, "QN OPERATOR MESSAGE", anything, then CR CR LF); the message is the next line,
// up to its CR, of which the first 254 characters are kept. What comes before a marker never hides it: a false
// start is scanned again, and stray bytes in the marker line only delay its end to the next CR CR LF. The state carries
// over from one chunk to the next, so a message may come split over any number of reads.
//
// Threading: none of its own; only the port thread scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace hgserver {

// Scanner states: what the scanner looks for.
inline constexpr int32_t OMS_STARS = 0;   //!< five '*' in a row
inline constexpr int32_t OMS_SPACES = 1;  //!< two blanks right after them
inline constexpr int32_t OMS_MARKER = 2;  //!< the next 19 bytes, compared with "QN OPERATOR MESSAGE"
inline constexpr int32_t OMS_LINEEND = 3; //!< the end of the marker line: two CRs in a row, then LF
inline constexpr int32_t OMS_TEXT = 4;    //!< the message text, up to the next CR

struct TOperMsgState
{
    int32_t Length;     //!< bytes of the chunk being scanned
    int32_t Count;      //!< counter of the current state; the message length while the message is pushed
    int32_t State;      //!< OMS_*
    int32_t Position;   //!< index of the next byte of the chunk; 0 when a new chunk begins
    int32_t TextLength; //!< characters collected in Text in OMS_TEXT
    char Text[255];     //!< the candidate marker, then the message text; always ends with a 0 byte
    uint8_t Terminator; //!< the byte awaited in OMS_LINEEND: CR, or LF after two CRs
};

class OperMsgScanner
{
public:
    //! Called with the text of each complete message, in order, while the chunk is scanned.
    using MessageFound = std::function<void(std::string_view text)>;

    //! Scans one chunk (bit 7 already cleared) from the current state.
    void ScanOperMsg(std::span<const std::byte> chunk, const MessageFound& found);
    const TOperMsgState& state() const { return m_state; }

private:
    void ScanByte(uint8_t byte, const MessageFound& found);
    void ScanStars(uint8_t byte);
    void ScanSpaces(uint8_t byte);
    void ScanMarker(uint8_t byte, const MessageFound& found);
    void ScanLineEnd(uint8_t byte);
    //! True when the byte completed the message.
    bool ScanMessageText(uint8_t byte);

    TOperMsgState m_state{};
};

} // namespace hgserver
