#include "admin/frame/EditMask.h"

namespace arkadmin {

namespace {

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}
bool isLetter(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}
bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7f;
}
char32_t upper(char32_t c)
{
    return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c;
}

EditMask::Slot slotOf(char32_t c)
{
    switch (c) {
    case U'9':
        return EditMask::Slot::OptionalDigit;
    case U'c':
        return EditMask::Slot::OptionalCharacter;
    case U'a':
        return EditMask::Slot::OptionalAlnum;
    case U'A':
        return EditMask::Slot::RequiredAlnum;
    default:
        return EditMask::Slot::Literal;
    }
}

} // namespace

bool takes(const EditMask::Position& position, char32_t character)
{
    switch (position.slot) {
    case EditMask::Slot::OptionalDigit:
        return isDigit(character);
    case EditMask::Slot::OptionalCharacter:
        return !isControl(character);
    case EditMask::Slot::OptionalAlnum:
    case EditMask::Slot::RequiredAlnum:
        return isDigit(character) || isLetter(character);
    case EditMask::Slot::Literal:
        return character == position.literal;
    }
    return false;
}

EditMask::EditMask(std::u32string_view mask)
{
    // The fields after the characters: ";<save>;<blank>". Only a save field of "0" changes anything here; the
    // blank character is how an unfilled position is drawn, which our editor leaves empty.
    const size_t fields = mask.find(U';');
    if (fields != std::u32string_view::npos) {
        const std::u32string_view rest = mask.substr(fields + 1);
        m_saveLiterals = !(rest.substr(0, 1) == U"0");
        mask = mask.substr(0, fields);
    }
    bool upperCase = false;
    for (const char32_t c : mask) {
        if (c == U'>') {
            upperCase = true;
            continue;
        }
        const Slot slot = slotOf(c);
        m_positions.push_back({slot, slot == Slot::Literal ? c : char32_t{0}, upperCase});
    }
}

std::u32string EditMask::filter(std::u32string_view typed) const
{
    if (m_positions.empty())
        return std::u32string(typed);
    std::u32string text;
    size_t next = 0; // the position the next character goes to; text holds one character per position before it
    for (char32_t c : typed) {
        // Literals come by themselves: one typed as such fills its place, any other character goes past them.
        if (next >= m_positions.size())
            break;
        size_t at = next;
        while (at < m_positions.size() && m_positions[at].slot == Slot::Literal && m_positions[at].literal != c)
            ++at;
        if (at >= m_positions.size())
            continue;
        if (m_positions[at].upper)
            c = upper(c);
        if (!takes(m_positions[at], c))
            continue; // dropped, and the literals before it wait for the next character
        for (; next < at; ++next)
            text.push_back(m_positions[next].literal);
        text.push_back(c);
        ++next;
    }
    return text;
}

std::u32string EditMask::value(std::u32string_view text) const
{
    if (m_saveLiterals || m_positions.empty())
        return std::u32string(text);
    std::u32string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i < m_positions.size() && m_positions[i].slot == Slot::Literal)
            continue;
        result.push_back(text[i]);
    }
    return result;
}

bool EditMask::complete(std::u32string_view text) const
{
    for (size_t i = 0; i < m_positions.size(); ++i) {
        if (m_positions[i].slot == Slot::RequiredAlnum && (i >= text.size() || !takes(m_positions[i], text[i])))
            return false;
    }
    return true;
}

} // namespace arkadmin
