// The widening of a list's columns to the widest text they show, without measuring every text: a text of
// printable ASCII characters is bounded from above by the sum of its characters' widths and of the extra room
// (positive kerning) each pair of neighbours takes, each laid out once per font and kept; only a text whose bound
// could pass the column's width is laid out whole. The bound holds for fonts whose spacing is per glyph and per
// pair (which kerning and letter spacing are); ligatures only narrow a text. Other texts are always measured.
//
// Threading: GUI thread only.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <optional>

namespace arkadmin {

class ColumnWidening
{
public:
    explicit ColumnWidening(const QFont& font);

    //! The text's width as QFontMetrics::horizontalAdvance gives it when it may be wider than `width`; nothing
    //! when it is certainly no wider.
    std::optional<int> widthBeyond(const QString& text, int width);
    //! Whether this gauge measures with the font.
    bool measures(const QFont& font) const { return font == m_font; }

private:
    static constexpr int s_first = 0x20; // the printable ASCII characters, blank to "~"
    static constexpr int s_count = 0x7F - s_first;

    double pairRoom(int left, int right);

    QFont m_font;
    QFontMetrics m_metrics;
    QFontMetricsF m_exact;
    std::array<double, s_count> m_advances{};
    std::array<float, s_count * s_count> m_pairs; // the positive kerning of a pair; negative: not measured yet
};

} // namespace arkadmin
