// Text for the labels: a font chosen from a font description, in the manner of the label layouts (a negative
// height is the character height, a positive one the cell height; the average character width; the weight; the
// face), matched by fontconfig to the nearest installed face and rendered by FreeType without grey levels.
//
// Threading: an object belongs to one thread; objects on different threads may be used at once.
#pragma once

#include "platform/Result.h"
#include "server/links/labels/MonoBitmap.h"

#include <memory>
#include <string>
#include <string_view>

namespace hgserver {

struct FontDescription
{
    int height = 0; //!< negative: character height; positive: cell height; 0: the face's default of 12 pixels
    int width = 0;  //!< average character width; 0: the face's own proportions
    int weight = 400;
    std::string face;
};

struct TextExtent
{
    int width = 0;
    int height = 0;
};

class MonoFont
{
public:
    //! The installed face nearest to the description, at its size. Fails when no face can be loaded.
    static platform::Result<std::unique_ptr<MonoFont>> create(const FontDescription& description);
    ~MonoFont();
    MonoFont(const MonoFont&) = delete;
    MonoFont& operator=(const MonoFont&) = delete;

    //! The font file the description was matched to.
    const std::string& file() const { return m_file; }
    //! Cell height minus character height.
    int internalLeading() const { return m_internalLeading; }
    //! The room the face asks for between lines beyond its cell.
    int externalLeading() const { return m_externalLeading; }
    int ascent() const { return m_ascent; }
    int cellHeight() const { return m_ascent + m_descent; }

    //! The text's width (its advances) and the cell height.
    TextExtent textExtent(std::string_view text) const;
    //! Draws the text in ink with the top of its cell at (x, y), clipped to the bitmap.
    void draw(MonoBitmap& bitmap, int x, int y, std::string_view text) const;

private:
    struct Library;
    MonoFont() = default;

    std::shared_ptr<Library> m_library;
    void* m_face = nullptr; // FT_Face
    std::string m_file;
    int m_ascent = 0;
    int m_descent = 0;
    int m_internalLeading = 0;
    int m_externalLeading = 0;
    bool m_embolden = false;
};

} // namespace hgserver
