// The recent-window list of one host: indices into its module's working-window list, most recent first. Closing
// a window removes its index and lowers every larger index, so that the entries keep naming the same windows.
#pragma once

#include <optional>
#include <vector>

namespace hgframe {

class RecentWindows
{
public:
    //! Puts the index at the front (taking it out where it stood before).
    void bringToFront(int index);
    //! Removes the index and lowers every larger index by one.
    void remove(int index);
    std::optional<int> mostRecent() const;
    const std::vector<int>& indices() const { return m_indices; }
    void clear() { m_indices.clear(); }

private:
    std::vector<int> m_indices;
};

} // namespace hgframe
