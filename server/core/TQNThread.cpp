/*
 * Searches a storage manager's database names and keeps the shared list of its threads. Each list
 * method holds the one non-recursive mutex until it returns, so a callback given to forEach or
 * whileLocked blocks other users of the list while it runs. findByName and snapshot hand out
 * shared pointers instead, which stay valid after the lock is released.
 */
#include "server/core/TQNThread.h"

#include "server/core/ConfigValues.h"

#include <algorithm>

namespace hgserver {

bool TQNThread::isListedDatabase(std::string_view name) const
{
    if (equalsNoCase(name, IncompleteListMarker))
        return false;
    // The returned list is held in a local so that both iterators point into the same vector. No
    // list read yet gives false.
    const auto names = databaseNames();
    return names && std::any_of(names->begin(), names->end(),
                                [name](const std::string& listed) { return equalsNoCase(listed, name); });
}

void TQNThreadList::add(std::shared_ptr<TQNThread> thread)
{
    std::lock_guard guard(m_lock);
    m_threads.push_back(std::move(thread));
}

void TQNThreadList::remove(const TQNThread* thread)
{
    std::lock_guard guard(m_lock);
    // Only addresses are compared, so a pointer that is not listed changes nothing.
    std::erase_if(m_threads, [thread](const auto& listed) { return listed.get() == thread; });
}

std::shared_ptr<TQNThread> TQNThreadList::findByName(std::string_view name) const
{
    std::lock_guard guard(m_lock);
    for (const auto& thread : m_threads) {
        if (equalsNoCase(thread->Name, name))
            return thread;
    }
    return nullptr;
}

void TQNThreadList::forEach(const std::function<void(TQNThread&)>& fn) const
{
    std::lock_guard guard(m_lock);
    for (const auto& thread : m_threads)
        fn(*thread);
}

void TQNThreadList::whileLocked(const std::function<void(const std::vector<std::shared_ptr<TQNThread>>&)>& fn) const
{
    std::lock_guard guard(m_lock);
    fn(m_threads);
}

std::vector<std::shared_ptr<TQNThread>> TQNThreadList::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_threads;
}

size_t TQNThreadList::size() const
{
    std::lock_guard guard(m_lock);
    return m_threads.size();
}

void TQNThreadList::clear()
{
    std::lock_guard guard(m_lock);
    m_threads.clear();
}

} // namespace hgserver
