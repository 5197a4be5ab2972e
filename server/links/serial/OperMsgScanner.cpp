#include "server/links/serial/OperMsgScanner.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace hgserver {

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr std::string_view Marker = "QN OPERATOR MESSAGE";
// Characters of a message that are kept; Text keeps its final 0 byte.
constexpr int32_t MaxTextLength = 254;

} // namespace

void OperMsgScanner::ScanOperMsg(std::span<const std::byte> chunk, const MessageFound& found)
{
    m_state.Length = int32_t(chunk.size());
    for (; m_state.Position < m_state.Length; ++m_state.Position)
        ScanByte(std::to_integer<uint8_t>(chunk[size_t(m_state.Position)]), found);
    m_state.Position = 0;
}

void OperMsgScanner::ScanByte(uint8_t byte, const MessageFound& found)
{
    switch (m_state.State) {
    case OMS_STARS:
        ScanStars(byte);
        break;
    case OMS_SPACES:
        ScanSpaces(byte);
        break;
    case OMS_MARKER:
        ScanMarker(byte, found);
        break;
    case OMS_LINEEND:
        ScanLineEnd(byte);
        break;
    case OMS_TEXT:
        if (ScanMessageText(byte)) {
            m_state.Count = int32_t(::strnlen(m_state.Text, sizeof m_state.Text));
            if (found)
                found(std::string_view(m_state.Text, size_t(m_state.Count)));
            m_state.Count = 0;
            m_state.TextLength = 0;
            m_state.State = OMS_STARS;
        }
        break;
    }
}

void OperMsgScanner::ScanStars(uint8_t byte)
{
    if (byte != '*') {
        m_state.Count = 0;
        return;
    }
    if (++m_state.Count == 5) {
        m_state.Count = 0;
        m_state.State = OMS_SPACES;
    }
}

void OperMsgScanner::ScanSpaces(uint8_t byte)
{
    if (byte != ' ') {
        m_state.Count = 0;
        m_state.State = OMS_STARS;
        return;
    }
    if (++m_state.Count == 2) {
        m_state.Count = 0;
        m_state.State = OMS_MARKER;
    }
}

void OperMsgScanner::ScanMarker(uint8_t byte, const MessageFound& found)
{
    m_state.Text[m_state.Count++] = char(byte);
    if (m_state.Count < int32_t(Marker.size()))
        return;
    const bool isMarker = std::string_view(m_state.Text, Marker.size()) == Marker;
    m_state.Count = 0;
    if (isMarker) {
        m_state.Terminator = CR;
        m_state.State = OMS_LINEEND;
        return;
    }
    // The bytes taken for a marker may hold the start of the real one ("*****  " printed just before it), so they
    // are scanned again from the start.
    const std::string candidate(m_state.Text, Marker.size());
    std::memset(m_state.Text, 0, sizeof m_state.Text);
    m_state.State = OMS_STARS;
    for (const char taken : candidate)
        ScanByte(uint8_t(taken), found);
}

void OperMsgScanner::ScanLineEnd(uint8_t byte)
{
    // The marker line ends at its first CR CR LF, whatever came before: a CR adds to the run of CRs (two are all
    // that count), an LF after two CRs ends the line, and any other byte starts the search again.
    if (byte == CR) {
        m_state.Count = std::min(m_state.Count + 1, 2);
        m_state.Terminator = m_state.Count == 2 ? LF : CR;
        return;
    }
    if (byte == LF && m_state.Count == 2) {
        std::memset(m_state.Text, 0, sizeof m_state.Text);
        m_state.Count = 0;
        m_state.State = OMS_TEXT;
        return;
    }
    m_state.Count = 0;
    m_state.Terminator = CR;
}

bool OperMsgScanner::ScanMessageText(uint8_t byte)
{
    if (byte == CR)
        return true;
    if (m_state.TextLength < MaxTextLength)
        m_state.Text[m_state.TextLength++] = char(byte);
    return false;
}

} // namespace hgserver
