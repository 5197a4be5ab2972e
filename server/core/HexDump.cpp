/*
 * Renders bytes as text lines and folds repeats. Each line's body is built without its offset, so
 * that equal bytes give equal bodies; formatHexDump compares each body with the last one printed
 * and holds a run back until a different line or the end of the data closes it.
 */
#include "server/core/HexDump.h"

#include <cstdio>

namespace hgserver {

namespace {

constexpr size_t BytesPerLine = 16;
constexpr size_t BytesPerGroup = 4;
// Four groups of eight digits and a space each: 4 * 9 = 36 characters.
constexpr size_t HexPartWidth = (BytesPerLine / BytesPerGroup) * (2 * BytesPerGroup + 1);

// The line without its offset field: hex groups padded to full width, then the characters between bars.
std::string lineBody(std::span<const std::uint8_t> line)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string body;
    body.reserve(HexPartWidth + BytesPerLine + 2);
    for (size_t i = 0; i < line.size(); ++i) {
        body += digits[line[i] >> 4];
        body += digits[line[i] & 0x0F];
        if (i % BytesPerGroup == BytesPerGroup - 1)
            body += ' ';
    }
    // Padding keeps the bars aligned on a short last line: 5 bytes give 11 characters, filled up
    // to 36.
    body.resize(HexPartWidth, ' ');
    body += '|';
    for (std::uint8_t byte : line)
        body += (byte >= 32 && byte <= 126) ? static_cast<char>(byte) : '.';
    body += '|';
    return body;
}

std::string offsetField(size_t offset)
{
    char field[32]; // room for any size_t
    // Four digits is a minimum width, so offsets from 10000 on widen the field.
    std::snprintf(field, sizeof field, "(%04zu) ", offset);
    return field;
}

std::string foldLine(size_t first, size_t last)
{
    char text[64];
    std::snprintf(text, sizeof text, "  -- offset %04zu to %04zu same as above --  ", first, last);
    return text;
}

} // namespace

int32_t hexDumpCount(int32_t length, int16_t maxDisplayLength)
{
    // With length 100, a limit of 16 gives 16, while a limit of 200 or 0 gives 100.
    if (maxDisplayLength > 0 && maxDisplayLength <= length)
        return maxDisplayLength;
    return length;
}

void formatHexDump(std::span<const std::uint8_t> bytes, const std::function<bool(std::string_view)>& emit)
{
    std::string lastBody;
    bool haveLast = false;
    size_t runStart = 0;
    size_t runEnd = 0;
    bool inRun = false;

    for (size_t offset = 0; offset < bytes.size(); offset += BytesPerLine) {
        const auto line = bytes.subspan(offset, std::min(BytesPerLine, bytes.size() - offset));
        std::string body = lineBody(line);
        // The text between the bars has one character per byte, so a shorter last line never
        // equals a full one. For 48 equal bytes, the line at 0 is printed and the rest becomes one
        // fold from 0016 to 0047.
        if (haveLast && body == lastBody) {
            if (!inRun)
                runStart = offset;
            inRun = true;
            runEnd = offset + line.size() - 1;
            continue;
        }
        if (inRun) {
            if (!emit(foldLine(runStart, runEnd)))
                return;
            inRun = false;
        }
        if (!emit(offsetField(offset) + body))
            return;
        lastBody = std::move(body);
        haveLast = true;
    }
    // A run that reaches the end of the data has no later line to close it.
    if (inRun)
        emit(foldLine(runStart, runEnd));
}

} // namespace hgserver
