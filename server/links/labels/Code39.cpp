/*
 * Turns a label text into a Code 39 bar code and draws it as filled rectangles. code39Text cleans
 * and frames the text, and code39Width and drawCode39 then walk the result with the same pattern
 * lookup and the same narrow unit. These two must advance alike, since a caller sizes its bitmap
 * by the one and fills it by the other.
 */
#include "server/links/labels/Code39.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace hgserver {

namespace {

struct Code39Symbol
{
    char character;
    std::string_view elements; // bar, space, bar, ... : 'n' narrow, 'w' wide
};

constexpr std::array<Code39Symbol, 44> Symbols{{
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"}, {'4', "nnnwwnnnw"},
    {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"}, {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"},
    {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"}, {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"},
    {'F', "nnwnwwnnn"}, {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"}, {'O', "wnnnwnnwn"},
    {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"}, {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"},
    {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"}, {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"},
    {'Z', "nwwnwnnnn"}, {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'*', "nwnnwnwnn"},
    {'$', "nwnwnwnnn"}, {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"},
}};

constexpr char StartStop = '*';

} // namespace

// Searches the table from the start; the empty view for an unknown character is what the other
// functions test to skip it.
std::string_view code39Pattern(char character)
{
    for (const Code39Symbol& symbol : Symbols)
        if (symbol.character == character)
            return symbol.elements;
    return {};
}

std::string code39Text(std::string_view text, std::string* droppedOut)
{
    std::string encoded(1, StartStop);
    for (const char original : text) {
        // toupper is undefined for negative values other than EOF, so the character goes through
        // unsigned char first.
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(original)));
        // The start and stop character inside the text would end the bar code early.
        if (upper != StartStop && !code39Pattern(upper).empty()) {
            encoded.push_back(upper);
        } else if (droppedOut != nullptr && droppedOut->find(original) == std::string::npos) {
            droppedOut->push_back(original);
        }
    }
    encoded.push_back(StartStop);
    return encoded;
}

// The division rounds down: a width of 34 gives 2 pixels, and a width below 16 still gives 1.
int code39Narrow(int characterWidth)
{
    return std::max(characterWidth / 16, 1);
}

int code39Width(std::string_view encoded, int characterWidth)
{
    const int narrow = code39Narrow(characterWidth);
    int width = 0;
    for (const char character : encoded) {
        const std::string_view elements = code39Pattern(character);
        if (elements.empty())
            continue;
        // The gap goes before each drawn character but the first, so none trails. At a character
        // width of 34, "*A*" takes three times 30 pixels plus two gaps of 2, which is 94.
        if (width > 0)
            width += narrow;
        for (const char element : elements)
            width += element == 'w' ? 3 * narrow : narrow;
    }
    return width;
}

void drawCode39(MonoBitmap& bitmap, int x, int y, std::string_view encoded, int characterWidth, int height)
{
    const int narrow = code39Narrow(characterWidth);
    int left = x;
    bool first = true;
    for (const char character : encoded) {
        const std::string_view elements = code39Pattern(character);
        if (elements.empty())
            continue;
        if (!first)
            left += narrow;
        first = false;
        for (size_t i = 0; i < elements.size(); ++i) {
            const int width = elements[i] == 'w' ? 3 * narrow : narrow;
            // Even elements are bars and odd ones spaces; a space only moves left on.
            if (i % 2 == 0)
                bitmap.fillRect(left, y, width, height);
            left += width;
        }
    }
}

} // namespace hgserver
