/*
 * Walks the message once, building the header from its first three bytes while hex and text
 * collect the current line. Both are flushed after every sixteenth byte, and the remainder is
 * padded and added after the loop.
 */
#include "admin/frame/MessageDump.h"

#include <cstdio>

namespace arkadmin {

namespace {

// A full line's hex column (16 bytes of three characters) and the gap before the text column.
constexpr size_t s_paddedHexWidth = 51;

std::string hexByte(uint8_t byte)
{
    // Two digits and the terminating null.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    return digits;
}

bool isLetterOrDigit(uint8_t byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

std::string_view pieceName(uint8_t sequence)
{
    // Only the low four bits count: 0x12 gives "LAST", just as 0x02 does.
    switch (sequence & 0x0F) {
    case 0:
        return "ONLY";
    case 1:
        return "FIRST";
    case 2:
        return "LAST";
    case 3:
        return "NEXT";
    default:
        return "?";
    }
}

// The 32-bit column or row count at 12; "?" for a message too short to hold one.
std::string countAt12(std::span<const uint8_t> message)
{
    if (message.size() < 16)
        return "?";
    // The lowest byte comes first, and the result is shown as signed: 05 00 00 00 gives 5, FF FF
    // FF FF gives -1.
    const uint32_t value =
        uint32_t(message[12]) | uint32_t(message[13]) << 8 | uint32_t(message[14]) << 16 | uint32_t(message[15]) << 24;
    return std::to_string(static_cast<int32_t>(value));
}

} // namespace

std::vector<std::string> dumpMessageLines(std::span<const uint8_t> message)
{
    std::vector<std::string> lines;
    std::string header;
    std::string hex;
    std::string text;
    for (size_t i = 0; i < message.size(); ++i) {
        const uint8_t byte = message[i];
        hex += hexByte(byte) + " ";
        text += isLetterOrDigit(byte) ? char(byte) : '.';
        if (i == 0) {
            header = "  Msg Type: " + hexByte(byte);
        } else if (i == 1) {
            header += "  Sequence: " + std::string(pieceName(byte)) + "  Length: " + std::to_string(message.size()) +
                      "  Cols/Row: " + countAt12(message);
        } else if (i == 2) {
            // Also low byte first: 34 12 gives 4660. A message of exactly three bytes uses the
            // third alone.
            const unsigned formId = message.size() > 3 ? unsigned(message[2]) | unsigned(message[3]) << 8 : message[2];
            header += "  Form ID: " + std::to_string(formId);
            // Added at the third byte, so a shorter message gets no header line.
            lines.push_back(header);
        }
        if ((i + 1) % 16 == 0) {
            // Sixteen bytes fill 48 characters, and the three blanks bring the text column to 51,
            // where the padded last line has it too.
            lines.push_back("  " + hex + "   " + text);
            hex.clear();
            text.clear();
        }
    }
    // Five leftover bytes take 15 characters and get 36 blanks. An empty message, or a length
    // divisible by 16, ends with a line of blanks only.
    if (hex.size() < s_paddedHexWidth)
        hex.append(s_paddedHexWidth - hex.size(), ' ');
    lines.push_back("  " + hex + text);
    return lines;
}

} // namespace arkadmin
