#include "admin/frame/ColumnWidening.h"

#include <algorithm>
#include <cmath>

namespace arkadmin {

ColumnWidening::ColumnWidening(const QFont& font) : m_font(font), m_metrics(font), m_exact(font)
{
    for (int index = 0; index < s_count; ++index)
        m_advances[size_t(index)] = m_exact.horizontalAdvance(QString(QChar(char16_t(s_first + index))));
    m_pairs.fill(-1.0F);
}

double ColumnWidening::pairRoom(int left, int right)
{
    float& room = m_pairs[size_t(left * s_count + right)];
    if (room < 0.0F) {
        const QString pair = QString(QChar(char16_t(s_first + left))) + QChar(char16_t(s_first + right));
        const double extra = m_exact.horizontalAdvance(pair) - m_advances[size_t(left)] - m_advances[size_t(right)];
        room = float(std::max(0.0, extra));
    }
    return room;
}

std::optional<int> ColumnWidening::widthBeyond(const QString& text, int width)
{
    double bound = 0;
    int previous = -1;
    for (const QChar c : text) {
        const int index = int(c.unicode()) - s_first;
        if (index < 0 || index >= s_count)
            return m_metrics.horizontalAdvance(text); // no bound: measured
        bound += m_advances[size_t(index)];
        if (previous >= 0)
            bound += pairRoom(previous, index);
        previous = index;
    }
    // The layout adds its advances in 64ths of a pixel, which a double holds exactly, and rounds the total to the
    // nearest pixel, half up: a text whose bound rounds to the width or less fits.
    if (std::floor(bound + 0.5) <= double(width))
        return std::nullopt;
    return m_metrics.horizontalAdvance(text);
}

} // namespace arkadmin
