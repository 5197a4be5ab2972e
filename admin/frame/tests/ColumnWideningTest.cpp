// The column widening's bound: a text it leaves unmeasured is never wider than the width it was asked about, and a
// text it measures gets the width the font's layout gives, in fonts with and without kerning.
#include "admin/frame/ColumnWidening.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>

#include <gtest/gtest.h>

using namespace arkadmin;

namespace {

// The texts are chosen to upset a width added up from single characters: kerning pairs such as
// "AV" and "To", possible ligatures such as "ffi", characters outside ASCII, a tab, and runs of
// narrow and wide letters.
const QStringList s_texts = {"",
                             "A",
                             "AVAVAVAVAV",
                             "To Ta Te Yo",
                             "WAVE wave",
                             "ffi fl fj",
                             "r, r. y, y.",
                             "LT'V\"A\"",
                             "value 12.3",
                             "1111111111",
                             "    blanks ",
                             "~!@#$%^&*()",
                             "Zürich",
                             "漢字 mixed",
                             "tab\there",
                             "x",
                             "ll",
                             "mmmmmmmmmm",
                             "iiiiiiiiii",
                             "P.O. Box 4, \"A\"",
                             "Kerning: AWAY, LTA"};

// Letter spacing and a size in pixels are included because both change the advance of a text
// without changing its characters.
std::vector<QFont> fonts()
{
    std::vector<QFont> list = {QApplication::font(), QFontDatabase::systemFont(QFontDatabase::FixedFont)};
    QFont serif(QStringLiteral("Serif"));
    serif.setStyleHint(QFont::Serif);
    serif.setPointSize(14);
    list.push_back(serif);
    QFont spaced = QApplication::font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    list.push_back(spaced);
    QFont small = QApplication::font();
    small.setPixelSize(9);
    list.push_back(small);
    return list;
}

TEST(ColumnWidening, AnUnmeasuredTextIsNeverWiderThanTheWidthAndAMeasuredOneIsExact)
{
    for (const QFont& font : fonts()) {
        ColumnWidening widening(font);
        const QFontMetrics metrics(font);
        EXPECT_TRUE(widening.measures(font));
        for (const QString& text : s_texts) {
            const int exact = metrics.horizontalAdvance(text);
            // Widths run from 3 below the exact advance to 40 above it. For an advance of 50, an
            // empty result at width 49 fails, as 50 is not at most 49; at 50 or more either result
            // is allowed, provided a measured one is exact.
            for (int width = exact - 3; width <= exact + 40; ++width) {
                const std::optional<int> measured = widening.widthBeyond(text, width);
                if (measured) {
                    EXPECT_EQ(*measured, exact) << text.toStdString() << " in " << font.toString().toStdString();
                } else {
                    EXPECT_LE(exact, width) << text.toStdString() << " in " << font.toString().toStdString();
                }
            }
            // Wider than the text by a margin, an ASCII text is left unmeasured.
            const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= ' ' && c <= '~'; });
            if (ascii) {
                // Without this check, code that measured every text would pass. The margin is
                // generous: 10 characters in a font with a maximum width of 20 are asked about at
                // 402 above their advance. Other characters are exempt, since they may be measured
                // at any width.
                EXPECT_FALSE(widening.widthBeyond(text, exact + 2 * metrics.maxWidth() * int(text.size()) + 2))
                    << text.toStdString();
            }
        }
    }
}

} // namespace
