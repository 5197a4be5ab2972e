/*
 * Builds a parallel tree of actions for a plug-in's menu and ties each copy to its original by a
 * shared number. merge() walks the top level, copyItem() makes one copy, and copyMenuItems()
 * recurses into sub-menus, calling copyItem() for each entry it keeps. Copies for the menu bar are
 * recorded for topLevel() and copyOf(); those placed in the Help menu are not. The lists hold
 * guarded pointers, so a copy deleted elsewhere reads as null.
 */
#include "shell/MenuMerger.h"

#include "shell/shared/THGInterface.h"

#include <QAction>
#include <QWidget>

namespace hgframe {

namespace {

// Identities of copies, unique in the process like the menu command numbers they stand for.
qint64 s_nextIdentity = 1;

QWidget* menuParent(QObject* owner)
{
    return qobject_cast<QWidget*>(owner);
}

} // namespace

int MenuMerger::groupIndex(const QAction* item)
{
    const QVariant group = item->property(hgshared::MenuGroupIndexProperty);
    return group.isValid() ? group.toInt() : 1;
}

void MenuMerger::merge(QMenu* pluginMenu, QMenu* frameHelp)
{
    if (!pluginMenu)
        return;
    for (QAction* item : pluginMenu->actions()) {
        // Without a frame Help menu, or when the item has no sub-menu, "Help" is copied like any
        // other top-level item.
        if (item->text() == QLatin1String("Help") && item->menu() && frameHelp) {
            copyMenuItems(item, frameHelp, false);
            continue;
        }
        QAction* copy = copyItem(item, true);
        copyMenuItems(item, copy->menu(), true);
        m_topLevel.emplace_back(copy);
    }
}

std::vector<QAction*> MenuMerger::topLevel() const
{
    std::vector<QAction*> items;
    for (const QPointer<QAction>& item : m_topLevel)
        if (item)
            items.push_back(item);
    return items;
}

QAction* MenuMerger::copyOf(qint64 identity) const
{
    const auto it = m_copies.find(identity);
    return it == m_copies.end() ? nullptr : it->second.data();
}

QAction* MenuMerger::copyItem(QAction* source, bool inMergedMenu)
{
    QAction* copy = nullptr;
    if (source->menu()) {
        // A sub-menu is represented by the QMenu's own menuAction(), so the properties set below
        // land on the action that the menu bar shows.
        auto* menu = new QMenu(source->text(), menuParent(m_owner));
        menu->setObjectName(source->menu()->objectName());
        copy = menu->menuAction();
    } else {
        copy = new QAction(source->text(), m_owner);
        copy->setSeparator(source->isSeparator());
    }
    copy->setObjectName(source->objectName());
    copy->setCheckable(source->isCheckable());
    copy->setChecked(source->isChecked());
    copy->setEnabled(source->isEnabled());
    copy->setVisible(source->isVisible());
    copy->setShortcut(source->shortcut());
    copy->setProperty(hgshared::MenuGroupIndexProperty, groupIndex(source));

    const qint64 identity = s_nextIdentity++;
    // Both sides get the same number, so the tag read from an original leads through copyOf() to
    // its copy. Merging the same menu again overwrites the original's tag with the newer number.
    copy->setProperty(hgshared::MenuItemTagProperty, identity);
    source->setProperty(hgshared::MenuItemTagProperty, identity);
    if (inMergedMenu)
        m_copies[identity] = copy;

    // Sub-menus and separators are never chosen themselves, so they need no forwarding.
    if (!source->menu() && !source->isSeparator()) {
        // The plug-in's own handlers are connected to the original's triggered signal.
        QPointer<QAction> original(source);
        QObject::connect(copy, &QAction::triggered, copy, [original](bool checked) {
            if (original)
                emit original->triggered(checked);
        });
    }
    return copy;
}

void MenuMerger::copyMenuItems(QAction* source, QMenu* destination, bool inMergedMenu)
{
    if (!source->menu() || !destination)
        return;
    const bool intoHelp = source->text() == QLatin1String("Help");
    const QList<QAction*> items = source->menu()->actions();
    for (qsizetype position = 0; position < items.size(); ++position) {
        QAction* item = items[position];
        // Only Help entries are compared by caption; separators are let through, since they have
        // no telling text.
        if (intoHelp && !item->isSeparator()) {
            bool present = false;
            for (const QAction* existing : destination->actions())
                present = present || existing->text() == item->text();
            if (present)
                continue;
        }
        QAction* copy = copyItem(item, inMergedMenu);
        copyMenuItems(item, copy->menu(), inMergedMenu);
        const QList<QAction*> existing = destination->actions();
        // The source position is reused in the destination. In a new menu this appends; in a Help
        // menu holding X and Y, the items A and B go in at 0 and 1, giving A, B, X, Y.
        destination->insertAction(position < existing.size() ? existing[position] : nullptr, copy);
    }
}

} // namespace hgframe
