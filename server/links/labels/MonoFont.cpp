/*
 * Finds an installed font file through fontconfig, opens it with FreeType and scales it to the
 * described size. create does the matching and works out the cell metrics once; textExtent and
 * draw then load glyph after glyph with the same flags and the same advance rule, so that measured
 * and drawn widths agree. Both overwrite the face's single glyph slot, which is why one object
 * must not be shared between threads even though the methods are const.
 */
#include "server/links/labels/MonoFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <mutex>

namespace hgserver {

using platform::Error;
using platform::Result;

namespace {

// A face's default character height when the description gives none.
constexpr int DefaultCharacterHeight = 12;
// The weight from which a face that has no bold style of its own is drawn heavier.
constexpr int BoldWeight = 600;

// fontconfig's configuration is loaded once, kept for the process and released at its end; its calls are made
// one at a time.
std::mutex& fontconfigLock()
{
    static std::mutex lock;
    return lock;
}

struct ConfigRelease
{
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

//! The configuration; fontconfigLock must be held.
FcConfig* fontConfiguration()
{
    // Loaded on the first call only; a failed load is kept as null too, so each later match then
    // fails as well.
    static const std::unique_ptr<FcConfig, ConfigRelease> config(FcInitLoadConfigAndFonts());
    return config.get();
}

// The weight is on fontconfig's own scale, not the 1 to 1000 scale of FontDescription.
struct MatchedFace
{
    std::string file;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
};

// Holds the lock for the whole match, and copies what it needs out of fontconfig's patterns before
// they are destroyed.
Result<MatchedFace> matchFace(const FontDescription& description)
{
    std::lock_guard guard(fontconfigLock());
    FcConfig* config = fontConfiguration();
    if (config == nullptr)
        return Error{EIO, "no font configuration"};
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return Error{ENOMEM, "no memory for the font pattern"};
    const std::string face = description.face.empty() ? std::string("sans-serif") : description.face;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(description.weight, 1, 1000)));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern with the
    // configuration's rules and the defaults filled in.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return Error{ENOENT, "no installed font matches '" + face + "'"};
    MatchedFace matched;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
        matched.file = reinterpret_cast<const char*>(file);
    // When the match lacks either value, the member keeps its default: face 0 and regular weight.
    FcPatternGetInteger(match, FC_INDEX, 0, &matched.index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matched.weight);
    FcPatternDestroy(match);
    if (matched.file.empty())
        return Error{ENOENT, "the font matched for '" + face + "' has no file"};
    return matched;
}

// FreeType counts in 64ths of a pixel. Adding 32 rounds to the nearest pixel: 96, or 1.5 pixels,
// becomes 128 >> 6 = 2.
int roundedPixels(FT_Pos value26_6)
{
    return static_cast<int>((value26_6 + 32) >> 6);
}

} // namespace

struct MonoFont::Library
{
    FT_Library handle = nullptr;
    ~Library()
    {
        if (handle != nullptr)
            FT_Done_FreeType(handle);
    }
};

// The face must go before its library, as FT_Done_FreeType frees the faces still open. This body
// runs before the members, and so m_library, are destroyed.
MonoFont::~MonoFont()
{
    if (m_face != nullptr)
        FT_Done_Face(static_cast<FT_Face>(m_face));
}

Result<std::unique_ptr<MonoFont>> MonoFont::create(const FontDescription& description)
{
    auto matched = matchFace(description);
    if (!matched)
        return matched.error();
    // From here on the font object owns the library and then the face, so each error return below
    // releases what was opened.
    std::unique_ptr<MonoFont> font(new MonoFont());
    font->m_library = std::make_shared<Library>();
    if (FT_Init_FreeType(&font->m_library->handle) != 0)
        return Error{EIO, "the font renderer could not be started"};
    FT_Face face = nullptr;
    if (FT_New_Face(font->m_library->handle, matched.value().file.c_str(), matched.value().index, &face) != 0)
        return Error{EIO, "the font file " + matched.value().file + " could not be loaded"};
    font->m_face = face;
    font->m_file = matched.value().file;
    // Heavier drawing is used only when bold was asked for and the matched face is lighter than
    // that; the limit is converted to fontconfig's scale for the comparison.
    font->m_embolden = description.weight >= BoldWeight && matched.value().weight < FcWeightFromOpenType(BoldWeight);

    // The cell as the face's Windows metrics give it; faces without them fall back to the general ones.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const double cellAscent = os2 && os2->usWinAscent > 0 ? os2->usWinAscent : face->ascender;
    // The general descender is negative below the baseline, while usWinDescent is a positive
    // distance, hence the sign change.
    const double cellDescent = os2 && os2->usWinDescent > 0 ? os2->usWinDescent : -face->descender;
    const double cellUnits = std::max(cellAscent + cellDescent, 1.0);

    // A positive height covers ascent and descent, so it is scaled down to the em: with 1000 units
    // to the em and a cell of 1250, a height of 50 gives 40 pixels.
    double emPixels = DefaultCharacterHeight;
    if (description.height < 0)
        emPixels = -description.height;
    else if (description.height > 0)
        emPixels = description.height * unitsPerEm / cellUnits;
    double widthScale = 1.0;
    if (description.width > 0) {
        // Without an average width in the face, half an em is assumed. At 64 pixels that is 32, so
        // a width of 38 stretches the glyphs by 1.1875.
        const double averageUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : unitsPerEm / 2;
        widthScale = description.width / (averageUnits * emPixels / unitsPerEm);
    }
    const auto height26_6 = static_cast<FT_F26Dot6>(std::lround(emPixels * 64));
    const auto width26_6 = static_cast<FT_F26Dot6>(std::lround(emPixels * widthScale * 64));
    // At 72 dots per inch a point is one pixel, so the sizes pass as pixels in 64ths. The lower
    // bound of 64 keeps each at one pixel or more.
    if (FT_Set_Char_Size(face, std::max<FT_F26Dot6>(width26_6, 64), std::max<FT_F26Dot6>(height26_6, 64), 72, 72) != 0)
        return Error{EIO, "the font " + font->m_file + " cannot be set to the size asked"};

    font->m_ascent = static_cast<int>(std::lround(cellAscent * emPixels / unitsPerEm));
    font->m_descent = static_cast<int>(std::lround(cellDescent * emPixels / unitsPerEm));
    // cellHeight adds the ascent and descent, so both must be set before this line.
    font->m_internalLeading = std::max(font->cellHeight() - static_cast<int>(std::lround(emPixels)), 0);
    if (hhea != nullptr) {
        // The line gap is reduced by what the cell already exceeds the hhea height: a gap of 150
        // with a cell of 1200 against 1100 leaves 50 units.
        const double lineUnits = hhea->Line_Gap - (cellUnits - (hhea->Ascender - hhea->Descender));
        font->m_externalLeading = std::max(static_cast<int>(std::lround(lineUnits * emPixels / unitsPerEm)), 0);
    }
    return font;
}

TextExtent MonoFont::textExtent(std::string_view text) const
{
    auto face = static_cast<FT_Face>(m_face);
    FT_Pos advance = 0;
    for (const char character : text) {
        // Characters are taken as single byte values, so each byte of a multi-byte sequence is
        // looked up as a character of its own. A glyph that fails to load adds no width, and draw
        // skips it likewise.
        if (FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
            continue;
        advance += face->glyph->advance.x + (m_embolden ? 64 : 0);
    }
    return TextExtent{roundedPixels(advance), cellHeight()};
}

void MonoFont::draw(MonoBitmap& bitmap, int x, int y, std::string_view text) const
{
    auto face = static_cast<FT_Face>(m_face);
    // The pen stays in 64ths so that fractions of advances add up instead of being rounded at each
    // glyph.
    FT_Pos pen = static_cast<FT_Pos>(x) * 64;
    const int baseline = y + m_ascent;
    for (const char character : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
            continue;
        FT_GlyphSlot glyph = face->glyph;
        // Bitmap glyphs have no outline to thicken. The strength of 64 is one pixel, matched by
        // the extra pixel of advance below, since emboldening the outline leaves the advance
        // unchanged.
        if (m_embolden && glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&glyph->outline, 64);
        if (FT_Render_Glyph(glyph, FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& image = glyph->bitmap;
            const int left = roundedPixels(pen) + glyph->bitmap_left;
            const int top = baseline - glyph->bitmap_top;
            for (unsigned row = 0; row < image.rows; ++row) {
                // The pitch is the byte distance between rows and may exceed the width in bytes
                // because of padding.
                const unsigned char* bits = image.buffer + static_cast<ptrdiff_t>(row) * image.pitch;
                for (unsigned column = 0; column < image.width; ++column)
                    if (bits[column / 8] & (0x80u >> (column % 8)))
                        bitmap.setPixel(left + static_cast<int>(column), top + static_cast<int>(row));
            }
        }
        pen += glyph->advance.x + (m_embolden ? 64 : 0);
    }
}

} // namespace hgserver
