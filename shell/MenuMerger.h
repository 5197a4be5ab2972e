// The copies of one plug-in's menu in the shell's menus. Every top-level item of the plug-in's MainMenu gets a
// copy of its own (with copies of all its sub-items) for the frame's menu bar, except an item captioned exactly
// "Help", whose sub-items go into the frame's own Help menu (an entry whose caption the Help menu already holds is
// skipped, so that a second instance of a module adds no duplicates). Each copy's identity is written into the
// original's "Tag" property; choosing a copy emits the original's `triggered`.
//
// The copies are owned by the owner object (the host window) and vanish with it, also those in the frame's Help
// menu. Threading: GUI thread only.
#pragma once

#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <map>
#include <vector>

class QAction;

namespace hgframe {

class MenuMerger
{
public:
    explicit MenuMerger(QObject* owner) : m_owner(owner) {}

    //! Copies the plug-in's menu; nothing for a null menu. Help sub-items go into `frameHelp`.
    void merge(QMenu* pluginMenu, QMenu* frameHelp);

    //! The top-level copies for the frame's menu bar, in order.
    std::vector<QAction*> topLevel() const;
    //! The copy (top level or below, not in the Help menu) with that identity, or null.
    QAction* copyOf(qint64 identity) const;
    bool empty() const { return m_topLevel.empty(); }

    //! The group index of a menu item (property "GroupIndex"; 1 when absent).
    static int groupIndex(const QAction* item);

private:
    QAction* copyItem(QAction* source, bool inMergedMenu);
    void copyMenuItems(QAction* source, QMenu* destination, bool inMergedMenu);

    QObject* m_owner;
    std::vector<QPointer<QAction>> m_topLevel;
    std::map<qint64, QPointer<QAction>> m_copies;
};

} // namespace hgframe
