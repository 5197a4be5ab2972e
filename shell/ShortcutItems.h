// The items of one shortcut list: TShortcutItem (an icon and a caption) and the ordered collection
// TShortcutItems that the list owns, with its stored form (writeItems, readItems).
//
// Threading: GUI thread only.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace hgframe {

class TShortcutItems;

class TShortcutItem
{
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption); //!< lays the list out again
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index); //!< lays the list out again

    int Tag = 0;         //!< kept for the owner and stored with the items
    bool Enabled = true; //!< a disabled item is never hot
    intptr_t Data = 0;   //!< the owner's; copied by assignment, not stored

    //! Copies caption, image index, Tag, Enabled and Data (not the position).
    void assign(const TShortcutItem& other);

    // Set by the list's layout, in list coordinates.
    int left = 0;
    int top = 0;
    int height = 0; //!< of the union of image and caption
    QRect imageRect;
    QRect captionRect;
    QRect bounds() const { return imageRect.united(captionRect); }

private:
    friend class TShortcutItems;
    explicit TShortcutItem(TShortcutItems* owner) : m_owner(owner) {}

    TShortcutItems* m_owner;
    QString m_caption;
    int m_imageIndex = -1;
};

class TShortcutItems
{
public:
    //! `changed` runs after every change outside an update bracket, and at the end of the outermost one.
    explicit TShortcutItems(std::function<void()> changed = {});
    TShortcutItems(const TShortcutItems&) = delete;
    TShortcutItems& operator=(const TShortcutItems&) = delete;

    TShortcutItem* add(const QString& caption = {}, int imageIndex = -1);
    //! Inserts before the index (the end for an index at or past it).
    TShortcutItem* insert(int index);
    void remove(int index);
    void clear();
    int count() const { return int(m_items.size()); }
    //! The item at the index, nullptr outside the range.
    TShortcutItem* item(int index) const;
    int indexOf(const TShortcutItem* item) const;
    //! Clears and copies every item of the other collection.
    void assign(const TShortcutItems& other);

    //! Nested: the first begin stops the owner's redrawing, the last end lays out and redraws once.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_updateCount > 0; }

    //! Called by items whose caption or image changed.
    void changed();

private:
    std::vector<std::unique_ptr<TShortcutItem>> m_items;
    std::function<void()> m_changed;
    int m_updateCount = 0;
};

//! The stored form of a collection: list begin, the version text "1.7", the item count, per item its caption,
//! image index, Tag and Enabled, list end. Empty for a collection without items.
QByteArray writeItems(const TShortcutItems& items);
//! Reads a stored form. Version "1.7" as written; "1.13" with caption, image index and Tag (items enabled); any
//! other version text with caption and image index only. False, leaving `items` as it was, when the bytes do not
//! hold one whole stored form.
bool readItems(TShortcutItems& items, const QByteArray& stored);

} // namespace hgframe
