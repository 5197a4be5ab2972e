// EditMask: the masked editor's notation, read by our own rules. A mask is "<characters>[;<save>[;<blank>]]":
// ">" forces upper case for the positions after it, "9" is an optional digit, "c" an optional character, "a" an
// optional letter or digit and "A" a required letter or digit; every other character is a literal, shown in
// its place. A save field of "0" keeps the literals out of the value the editor hands back. (Qt's input masks
// give some of these letters other meanings, so they are not used.)
//
// Threading: any thread; plain values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

class EditMask
{
public:
    enum class Slot
    {
        OptionalDigit,     //!< "9"
        OptionalCharacter, //!< "c": any character but a control character
        OptionalAlnum,     //!< "a"
        RequiredAlnum,     //!< "A"
        Literal,           //!< any other mask character
    };

    struct Position
    {
        Slot slot = Slot::Literal;
        char32_t literal = 0; //!< for Slot::Literal
        bool upper = false;   //!< a ">" stands before it
    };

    //! Reads a mask; an empty mask takes every text.
    explicit EditMask(std::u32string_view mask = {});

    bool empty() const { return m_positions.empty(); }
    const std::vector<Position>& positions() const { return m_positions; }
    //! False when the save field is "0": the literals are not part of the value.
    bool savesLiterals() const { return m_saveLiterals; }

    //! The editor's text after typing or pasting: each character goes to the next position that takes it, with
    //! the literals put in between; a character no position takes is dropped, and the text ends where the mask
    //! does. Letters at an upper-case position are upper-cased. An empty mask gives the text unchanged.
    std::u32string filter(std::u32string_view typed) const;
    //! The value of an editor text (as filter() gives it): without the literals when they are not saved.
    std::u32string value(std::u32string_view text) const;
    //! True when every required position of an editor text is filled.
    bool complete(std::u32string_view text) const;

private:
    std::vector<Position> m_positions;
    bool m_saveLiterals = true;
};

//! Whether a character may stand at a position (a literal only as itself).
bool takes(const EditMask::Position& position, char32_t character);

} // namespace arkadmin
