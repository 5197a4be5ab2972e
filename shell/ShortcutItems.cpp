/*
 * Keeps an ordered list of shortcut items that reports its changes through one callback, and
 * converts it to and from a compact byte form. Item setters and list edits meet in changed(),
 * which beginUpdate and endUpdate hold back so that a batch reports once. writeItems puts the
 * values out in a fixed order through ValueWriter; readItems takes them back in the same order
 * through ValueReader, into a temporary list that replaces the target's items only after the whole
 * stream has proved well-formed.
 */
#include "shell/ShortcutItems.h"

#include <QtEndian>

#include <optional>

namespace hgframe {

// --- items ------------------------------------------------------------------------------------------------------

void TShortcutItem::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_owner->changed();
}

void TShortcutItem::setImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    m_owner->changed();
}

// Writes the fields directly instead of through the setters, so the owner hears of one change; it
// reports even when nothing differs. The item keeps its own owner.
void TShortcutItem::assign(const TShortcutItem& other)
{
    m_caption = other.m_caption;
    m_imageIndex = other.m_imageIndex;
    Tag = other.Tag;
    Enabled = other.Enabled;
    Data = other.Data;
    m_owner->changed();
}

TShortcutItems::TShortcutItems(std::function<void()> changed) : m_changed(std::move(changed)) {}

TShortcutItem* TShortcutItems::add(const QString& caption, int imageIndex)
{
    TShortcutItem* item = insert(count());
    beginUpdate();
    item->setCaption(caption);
    item->setImageIndex(imageIndex);
    endUpdate();
    return item;
}

TShortcutItem* TShortcutItems::insert(int index)
{
    // An index out of range appends instead of failing; index == count() is a valid place too.
    if (index < 0 || index > count())
        index = count();
    auto* item = new TShortcutItem(this);
    // The list owns its items: remove(), clear() and assign() free them, and pointers handed out
    // earlier then dangle.
    m_items.insert(m_items.begin() + index, std::unique_ptr<TShortcutItem>(item));
    changed();
    return item;
}

void TShortcutItems::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    m_items.erase(m_items.begin() + index);
    changed();
}

void TShortcutItems::clear()
{
    m_items.clear();
    changed();
}

TShortcutItem* TShortcutItems::item(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)].get() : nullptr;
}

int TShortcutItems::indexOf(const TShortcutItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

void TShortcutItems::assign(const TShortcutItems& other)
{
    // Clearing the list would empty the source as well.
    if (&other == this)
        return;
    // The count silences the notices of insert() and of each item's assign(), leaving the one from
    // the outermost endUpdate().
    beginUpdate();
    m_items.clear();
    for (const auto& source : other.m_items)
        insert(count())->assign(*source);
    endUpdate();
}

void TShortcutItems::beginUpdate()
{
    ++m_updateCount;
}

void TShortcutItems::endUpdate()
{
    // Only the outermost call reports, and it does so even if nothing changed; an extra call at
    // zero does nothing.
    if (m_updateCount > 0 && --m_updateCount == 0)
        changed();
}

void TShortcutItems::changed()
{
    if (m_updateCount == 0 && m_changed)
        m_changed();
}

// --- stored form ------------------------------------------------------------------------------------------------
// A small typed value stream: each value is a type byte and its data, integers little-endian.

namespace {

enum ValueType : uint8_t
{
    vaNull = 0, // ends a list
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6, // length byte, then the UTF-8 bytes
    vaFalse = 8,
    vaTrue = 9,
    vaLString = 12, // 32-bit length, then the UTF-8 bytes
};

constexpr const char* StoredVersion = "1.7";

class ValueWriter
{
public:
    void listBegin() { m_bytes.append(char(vaList)); }
    void listEnd() { m_bytes.append(char(vaNull)); }
    void boolean(bool value) { m_bytes.append(char(value ? vaTrue : vaFalse)); }

    void integer(int32_t value)
    {
        // Takes the smallest type that holds the value: 100 is stored as vaInt8 in 2 bytes, 300 as
        // vaInt16 in 3, with data bytes 2C 01.
        if (value >= INT8_MIN && value <= INT8_MAX) {
            m_bytes.append(char(vaInt8));
            m_bytes.append(char(int8_t(value)));
        } else if (value >= INT16_MIN && value <= INT16_MAX) {
            m_bytes.append(char(vaInt16));
            appendLittleEndian<int16_t>(int16_t(value));
        } else {
            m_bytes.append(char(vaInt32));
            appendLittleEndian<int32_t>(value);
        }
    }

    void text(const QString& value)
    {
        const QByteArray bytes = value.toUtf8();
        // The limit counts UTF-8 bytes, not characters, since the short form has one byte for the
        // length.
        if (bytes.size() <= 255) {
            m_bytes.append(char(vaString));
            m_bytes.append(char(uint8_t(bytes.size())));
        } else {
            m_bytes.append(char(vaLString));
            appendLittleEndian<int32_t>(int32_t(bytes.size()));
        }
        m_bytes.append(bytes);
    }

    QByteArray bytes() const { return m_bytes; }

private:
    template <typename T> void appendLittleEndian(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        m_bytes.append(raw, sizeof(T));
    }

    QByteArray m_bytes;
};

// Every read checks the remaining length first; a short or foreign stream gives std::nullopt.
class ValueReader
{
public:
    explicit ValueReader(const QByteArray& bytes) : m_bytes(bytes) {}

    // A type byte is consumed even when it does not match, so a failed read cannot be tried again
    // as another type.
    bool listBegin() { return takeType() == vaList; }
    bool listEnd() { return takeType() == vaNull; }
    bool atEnd() const { return m_position >= m_bytes.size(); }

    std::optional<bool> boolean()
    {
        const std::optional<uint8_t> type = takeType();
        if (type == vaTrue || type == vaFalse)
            return type == vaTrue;
        return std::nullopt;
    }

    std::optional<int32_t> integer()
    {
        // 0xFF is no ValueType, so the end of the data lands in the default branch together with
        // foreign types.
        switch (takeType().value_or(0xFF)) {
        case vaInt8:
            return takeLittleEndian<int8_t>();
        case vaInt16:
            return takeLittleEndian<int16_t>();
        case vaInt32:
            return takeLittleEndian<int32_t>();
        default:
            return std::nullopt;
        }
    }

    std::optional<QString> text()
    {
        // Wide enough for both length types; a vaLString length is signed and may come out
        // negative, which is refused below.
        std::optional<int64_t> length;
        switch (takeType().value_or(0xFF)) {
        case vaString:
            length = takeLittleEndian<uint8_t>();
            break;
        case vaLString:
            length = takeLittleEndian<int32_t>();
            break;
        default:
            return std::nullopt;
        }
        if (!length || *length < 0 || *length > m_bytes.size() - m_position)
            return std::nullopt;
        const QString value = QString::fromUtf8(m_bytes.constData() + m_position, qsizetype(*length));
        m_position += qsizetype(*length);
        return value;
    }

private:
    std::optional<uint8_t> takeType()
    {
        if (atEnd())
            return std::nullopt;
        return uint8_t(m_bytes[m_position++]);
    }

    template <typename T> std::optional<T> takeLittleEndian()
    {
        if (m_bytes.size() - m_position < qsizetype(sizeof(T)))
            return std::nullopt;
        const T value = qFromLittleEndian<T>(m_bytes.constData() + m_position);
        m_position += sizeof(T);
        return value;
    }

    // A reference, not a copy: the bytes must outlive the reader.
    const QByteArray& m_bytes;
    qsizetype m_position = 0;
};

} // namespace

QByteArray writeItems(const TShortcutItems& items)
{
    // An empty list becomes an empty array with no header; readItems returns false for that and
    // leaves its target unchanged.
    if (items.count() == 0)
        return {};
    ValueWriter writer;
    writer.listBegin();
    writer.text(QString::fromLatin1(StoredVersion));
    writer.integer(items.count());
    for (int i = 0; i < items.count(); ++i) {
        const TShortcutItem* item = items.item(i);
        // Order and types must match readItems. An enabled item with caption "A", image 3 and tag
        // 0 takes the bytes 06 01 41, 02 03, 02 00, 09. Data is not stored.
        writer.text(item->caption());
        writer.integer(item->imageIndex());
        writer.integer(item->Tag);
        writer.boolean(item->Enabled);
    }
    writer.listEnd();
    return writer.bytes();
}

bool readItems(TShortcutItems& items, const QByteArray& stored)
{
    ValueReader reader(stored);
    if (!reader.listBegin())
        return false;
    const std::optional<QString> version = reader.text();
    const std::optional<int32_t> count = reader.integer();
    // Each item takes at least 4 bytes, so a count beyond that cannot be true.
    if (!version || !count || *count < 0 || *count > stored.size() / 4)
        return false;
    // The version decides which fields follow each caption and image; with other versions the tag
    // and enabled state keep what add() left.
    const bool withTag = *version == QLatin1String("1.7") || *version == QLatin1String("1.13");
    const bool withEnabled = *version == QLatin1String("1.7");

    TShortcutItems read;
    for (int32_t i = 0; i < *count; ++i) {
        const std::optional<QString> caption = reader.text();
        const std::optional<int32_t> image = reader.integer();
        if (!caption || !image)
            return false;
        TShortcutItem* item = read.add(*caption, *image);
        if (withTag) {
            const std::optional<int32_t> tag = reader.integer();
            if (!tag)
                return false;
            item->Tag = *tag;
        }
        if (withEnabled) {
            const std::optional<bool> enabled = reader.boolean();
            if (!enabled)
                return false;
            item->Enabled = *enabled;
        }
    }
    // A missing end mark or bytes left over refuse the stream, which also catches items with a
    // different set of fields.
    if (!reader.listEnd() || !reader.atEnd())
        return false;
    items.assign(read);
    return true;
}

} // namespace hgframe
