// Reading labels back for the tests: the printer's recorded bytes turned back into a bitmap, and Code 39 bars
// read from one row of a bitmap.
#pragma once

#include "server/links/labels/Code39.h"
#include "server/links/labels/MonoBitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver::testing {

//! The bands of a printer stream (from after the reset up to the form feed) as a bitmap: each band header
//! 1B 2A 27 nL nH with 3n bytes, CR LF between bands. Nothing when the stream does not parse.
struct DecodedBands
{
    int width = 0;
    int bands = 0;
    std::vector<size_t> dataBytesPerBand;
    MonoBitmap bitmap{0, 0};
};

inline std::optional<DecodedBands> decodeBands(std::string_view stream)
{
    DecodedBands decoded;
    std::vector<std::vector<uint8_t>> bands;
    size_t at = 0;
    while (at < stream.size()) {
        if (!bands.empty()) {
            if (stream.substr(at, 2) != "\r\n")
                break;
            at += 2;
        }
        if (stream.substr(at, 3) != "\x1b\x2a\x27" || at + 5 > stream.size())
            return std::nullopt;
        const int width = static_cast<uint8_t>(stream[at + 3]) | static_cast<uint8_t>(stream[at + 4]) << 8;
        at += 5;
        if (at + 3 * static_cast<size_t>(width) > stream.size())
            return std::nullopt;
        if (!bands.empty() && width != decoded.width)
            return std::nullopt;
        decoded.width = width;
        bands.emplace_back(stream.begin() + at, stream.begin() + at + 3 * width);
        decoded.dataBytesPerBand.push_back(3 * static_cast<size_t>(width));
        at += 3 * static_cast<size_t>(width);
    }
    decoded.bands = static_cast<int>(bands.size());
    decoded.bitmap = MonoBitmap(decoded.width, 24 * decoded.bands);
    for (int band = 0; band < decoded.bands; ++band)
        for (int column = 0; column < decoded.width; ++column)
            for (int dot = 0; dot < 24; ++dot)
                if (bands[band][3 * column + dot / 8] & (0x80u >> (dot % 8)))
                    decoded.bitmap.setPixel(column, 24 * band + dot);
    return decoded;
}

//! Reads the Code 39 characters of one row between the columns [from, to): runs of ink and gaps, a run three
//! times the narrowest one wide. Empty when the runs do not read as Code 39.
inline std::string readCode39Row(const MonoBitmap& bitmap, int row, int from, int to)
{
    std::vector<std::pair<bool, int>> runs; // ink?, width
    for (int x = from; x < to; ++x) {
        const bool ink = bitmap.pixel(x, row);
        if (runs.empty() || runs.back().first != ink)
            runs.emplace_back(ink, 0);
        ++runs.back().second;
    }
    while (!runs.empty() && !runs.front().first)
        runs.erase(runs.begin());
    while (!runs.empty() && !runs.back().first)
        runs.pop_back();
    if (runs.empty())
        return {};
    int narrow = runs.front().second;
    for (const auto& run : runs)
        narrow = std::min(narrow, run.second);
    std::string text;
    size_t at = 0;
    const std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
    while (at + 9 <= runs.size()) {
        std::string elements;
        for (size_t i = at; i < at + 9; ++i)
            elements.push_back(runs[i].second >= 2 * narrow ? 'w' : 'n');
        char found = 0;
        for (const char candidate : alphabet)
            if (code39Pattern(candidate) == elements)
                found = candidate;
        if (found == 0)
            return {};
        text.push_back(found);
        at += 9;
        if (at < runs.size()) {
            if (runs[at].first || runs[at].second != narrow)
                return {};
            ++at; // the gap between characters
        }
    }
    return at == runs.size() ? text : std::string();
}

//! The leftmost column with ink in the rows [top, bottom), or -1.
inline int leftmostInk(const MonoBitmap& bitmap, int top, int bottom, int from = 0)
{
    for (int x = from; x < bitmap.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (bitmap.pixel(x, y))
                return x;
    return -1;
}

} // namespace hgserver::testing
