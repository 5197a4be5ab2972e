// The colour attributes of the text console's cells: the fixed-pitch font description a console writes with
// (TFixedFont), one attribute of the table (TAttr: a font with its colours, metrics and the number of cells that
// use it) and the table itself (TAttrManager). Colours are 0x00BBGGRR values.
//
// No toolkit types: the cell metrics of a face come from a measurer the drawing side installs (FontMeasurer), so
// the console's text model runs, and is tested, without a screen.
//
// Threading: the thread that owns the console.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace arkadmin {

//! Font style bits, in the order the terminal preferences store them.
enum TFontStyle : uint8_t
{
    fsBold = 0x01,
    fsItalic = 0x02,
    fsUnderline = 0x04,
    fsStrikeOut = 0x08,
};

//! The window colour of the workstation, the default of a console's background.
inline constexpr uint32_t clWindow = 0x00FFFFFF;
inline constexpr uint32_t clBlack = 0x00000000;

//! A font with a background colour; the console accepts only fixed-pitch faces for it.
struct TFixedFont
{
    std::string Name = "Courier New";
    int Size = 10;     //!< points
    int Height = 0;    //!< as stored by the preferences (kept, not used for drawing)
    int Pitch = 0;     //!< as stored by the preferences
    uint8_t Style = 0; //!< TFontStyle bits
    uint32_t Color = clBlack;
    uint32_t BkColor = clWindow;

    bool operator==(const TFixedFont&) const = default;
};

//! What a face measures: the character cell and whether every character has the same width.
struct FontMetrics
{
    bool fixedPitch = true;
    int averageWidth = 8;
    int maxWidth = 8;
    int height = 16;         //!< ascent plus descent
    int externalLeading = 0; //!< the space the face asks for between lines
    int ascent = 12;
    int overhang = 0; //!< extra width of bold or italic drawing
};

//! Measures a font; the drawing side installs one that asks the font system.
using FontMeasurer = std::function<FontMetrics(const TFixedFont&)>;

//! The measurer used when none is installed: every face fixed-pitch, 8 by 16 pixels.
FontMetrics defaultFontMetrics(const TFixedFont&);

//! Raised when a console that takes fixed-pitch faces only is given another one.
class EInvalidFont : public std::runtime_error
{
public:
    explicit EInvalidFont(const std::string& face);
};

//! One attribute of the table: a font with its colours, the metrics read from it and its use count.
struct TAttr
{
    TFixedFont Font;
    int AverageWidth = 0;
    int Overhang = 0;
    int UseCount = 0;
};

//! The attribute table. A free slot holds the bitwise complement of the next free slot's index, so the free
//! slots form a chain that ends with the complement of -1; a new attribute takes the first free slot or goes at
//! the end. The attribute found last is remembered, since runs of output mostly keep their attribute.
class TAttrManager
{
public:
    explicit TAttrManager(FontMeasurer measurer = {});

    //! The index of the attribute of that font, created when missing; its use count grows by `cells`.
    int32_t acquire(const TFixedFont& font, int cells);
    //! The use count of the attribute at `index` shrinks by `cells`; at 0 its slot joins the free chain.
    void release(int32_t index, int cells);

    //! The attribute at `index`, null for a free slot or an index outside the table.
    const TAttr* at(int32_t index) const;
    //! The slots of the table, used and free.
    int32_t slotCount() const { return int32_t(m_slots.size()); }
    //! The first free slot, -1 when none.
    int32_t firstFree() const { return ~m_freeHead; }
    //! The index the next free slot is chained to (-1 at the chain's end); only for a free slot.
    int32_t nextFree(int32_t index) const { return ~m_slots[size_t(index)].link; }

    void setMeasurer(FontMeasurer measurer);
    //! Every attribute's font gets that size (the console keeps one cell size for all).
    void resizeAll(int size);
    //! The largest cell of the attributes in use: width (with overhang) and height.
    std::pair<int, int> largestCell() const;

private:
    struct Slot
    {
        std::unique_ptr<TAttr> attr; //!< null: free
        int32_t link = 0;            //!< free slot: the complement of the next free slot's index
    };
    FontMetrics measure(const TFixedFont& font) const;

    FontMeasurer m_measurer;
    std::vector<Slot> m_slots;
    int32_t m_freeHead = ~int32_t(-1); //!< the complement of the first free slot's index
    int32_t m_lastIndex = -1;
};

} // namespace arkadmin
