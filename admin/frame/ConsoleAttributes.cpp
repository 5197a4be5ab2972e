/*
 * Keeps a table of distinct fonts, each with cached metrics and a count of the cells that use it,
 * so that a cell can store a small index instead of a font. Acquiring adds cells to a matching
 * entry or creates one; releasing subtracts them and frees the entry at zero. Freed slots are
 * chained for reuse and the table never shrinks, so live indices stay valid.
 */
#include "admin/frame/ConsoleAttributes.h"

#include <algorithm>
#include <cassert>

namespace arkadmin {

FontMetrics defaultFontMetrics(const TFixedFont&)
{
    return {};
}

EInvalidFont::EInvalidFont(const std::string& face) : std::runtime_error("TConsole: " + face + " is not fixed-pitch") {}

TAttrManager::TAttrManager(FontMeasurer measurer) : m_measurer(std::move(measurer)) {}

void TAttrManager::setMeasurer(FontMeasurer measurer)
{
    m_measurer = std::move(measurer);
    for (Slot& slot : m_slots) {
        if (slot.attr) {
            const FontMetrics metrics = measure(slot.attr->Font);
            slot.attr->AverageWidth = metrics.averageWidth;
            slot.attr->Overhang = metrics.overhang;
        }
    }
}

FontMetrics TAttrManager::measure(const TFixedFont& font) const
{
    return m_measurer ? m_measurer(font) : defaultFontMetrics(font);
}

int32_t TAttrManager::acquire(const TFixedFont& font, int cells)
{
    // The last index is tried before the linear search, so repeated requests for one font skip the
    // scan.
    if (m_lastIndex >= 0 && m_slots[size_t(m_lastIndex)].attr && m_slots[size_t(m_lastIndex)].attr->Font == font) {
        m_slots[size_t(m_lastIndex)].attr->UseCount += cells;
        return m_lastIndex;
    }
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].attr && m_slots[i].attr->Font == font) {
            m_slots[i].attr->UseCount += cells;
            m_lastIndex = int32_t(i);
            return m_lastIndex;
        }
    }
    auto attr = std::make_unique<TAttr>();
    attr->Font = font;
    const FontMetrics metrics = measure(font);
    attr->AverageWidth = metrics.averageWidth;
    attr->Overhang = metrics.overhang;
    attr->UseCount = cells;
    // The free list holds complemented indices: freeing slot 2 stores ~2 = -3, and ~(-3) gives 2
    // back. A head of zero or more complements to a negative number, meaning no slot is free.
    int32_t index = ~m_freeHead;
    if (index >= 0) {
        // The link must be read first, because the assignment below overwrites it with 0.
        m_freeHead = m_slots[size_t(index)].link;
        m_slots[size_t(index)] = Slot{std::move(attr), 0};
    } else {
        index = int32_t(m_slots.size());
        m_slots.push_back(Slot{std::move(attr), 0});
    }
    m_lastIndex = index;
    return index;
}

void TAttrManager::release(int32_t index, int cells)
{
    if (index < 0 || size_t(index) >= m_slots.size() || !m_slots[size_t(index)].attr)
        return;
    Slot& slot = m_slots[size_t(index)];
    assert(slot.attr->UseCount >= cells);
    slot.attr->UseCount -= cells;
    if (slot.attr->UseCount > 0)
        return;
    slot.attr.reset();
    slot.link = m_freeHead;
    m_freeHead = ~index;
    if (m_lastIndex == index)
        m_lastIndex = -1;
}

// Null for a free slot or an index out of range. The entry is held by pointer, so its address
// survives growth of the table but not its release.
const TAttr* TAttrManager::at(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_slots.size())
        return nullptr;
    return m_slots[size_t(index)].attr.get();
}

void TAttrManager::resizeAll(int size)
{
    // Sizes change in place, so indices and use counts stay as they are.
    for (Slot& slot : m_slots) {
        if (slot.attr && slot.attr->Font.Size != size) {
            slot.attr->Font.Size = size;
            const FontMetrics metrics = measure(slot.attr->Font);
            slot.attr->AverageWidth = metrics.averageWidth;
            slot.attr->Overhang = metrics.overhang;
        }
    }
}

std::pair<int, int> TAttrManager::largestCell() const
{
    int width = 0;
    int height = 0;
    for (const Slot& slot : m_slots) {
        if (!slot.attr || slot.attr->UseCount == 0)
            continue;
        const FontMetrics metrics = measure(slot.attr->Font);
        // The wider of average plus overhang and the maximum width: average 8, overhang 1 and
        // maximum 10 give 8 + max(1, 2) = 10.
        width =
            std::max(width, metrics.averageWidth + std::max(metrics.overhang, metrics.maxWidth - metrics.averageWidth));
        height = std::max(height, metrics.height + metrics.externalLeading);
    }
    return {width, height};
}

} // namespace arkadmin
