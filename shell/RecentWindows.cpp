/*
 * Keeps window indices in order of use, each at most once, because every insertion first erases
 * the old entry.
 */
#include "shell/RecentWindows.h"

#include <algorithm>

namespace hgframe {

void RecentWindows::bringToFront(int index)
{
    std::erase(m_indices, index);
    m_indices.insert(m_indices.begin(), index);
}

void RecentWindows::remove(int index)
{
    std::erase(m_indices, index);
    // Removing 1 from {3, 1, 2} leaves {3, 2}, which becomes {2, 1}; the order of use is
    // untouched.
    for (int& entry : m_indices)
        if (entry > index)
            --entry;
}

std::optional<int> RecentWindows::mostRecent() const
{
    if (m_indices.empty())
        return std::nullopt;
    return m_indices.front();
}

} // namespace hgframe
