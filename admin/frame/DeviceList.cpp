/*
 * Holds the device rows as a flat, read-only table model and answers questions about them. Rows
 * come in through addRow and leave through clear, both wrapped in the model's begin and end calls
 * so that attached views stay in step. ListDevices and GetLibMedia search the same rows, and
 * SetDeviceState overwrites a status text in place.
 */
#include "admin/frame/DeviceList.h"

#include <algorithm>
#include <array>

namespace arkadmin {

namespace {

// Indexed by column number in headerData, so the order must match the column constants.
constexpr std::array<const char*, DeviceList::ColumnCount> s_captions = {"Device", "Status", "Mode", "Media"};
constexpr int s_goingDown = 3;

} // namespace

DeviceList::DeviceList(QObject* parent) : QAbstractTableModel(parent) {}

void DeviceList::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void DeviceList::addRow(DeviceRow row)
{
    // The new row's index is the old size. beginInsertRows has to announce it before the vector
    // changes.
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

// Appends to list without clearing it. The result says only whether the table has rows: true with
// nothing added means that no device matched.
bool DeviceList::ListDevices(std::string_view letters, int length, std::vector<std::string>& list) const
{
    if (m_rows.empty())
        return false;
    for (const DeviceRow& row : m_rows)
        if (!row.device.empty() && letters.find(row.device.front()) != std::string_view::npos &&
            row.device.size() == size_t(std::max(length, 0)))
            list.push_back(row.device);
    return true;
}

// Collects the distinct media types of a library's drives, appending to what list already holds. A
// row belongs to the library when its name contains the library followed by "D". The result is
// true once such a row exists, even if it adds no type.
bool DeviceList::GetLibMedia(std::string_view library, std::vector<std::string>* list) const
{
    if (library.empty() || list == nullptr)
        return false;
    const std::string drivePrefix = std::string(library) + "D";
    bool found = false;
    for (const DeviceRow& row : m_rows) {
        if (row.device.find(drivePrefix) == std::string::npos)
            continue;
        found = true;
        // The last two characters are left out before splitting; a shorter text becomes empty.
        // "AB:1 CD:2xx" is read as "AB:1 CD:2" and gives AB and CD.
        const std::string_view media =
            std::string_view(row.media).substr(0, row.media.size() >= 2 ? row.media.size() - 2 : 0);
        size_t start = 0;
        while (start < media.size()) {
            size_t end = media.find(' ', start);
            if (end == std::string_view::npos)
                end = media.size();
            const std::string_view piece = media.substr(start, end - start);
            // Pieces without a colon are skipped, which also covers the empty ones between two
            // blanks.
            if (const size_t colon = piece.find(':'); colon != std::string_view::npos) {
                const std::string type(piece.substr(0, colon));
                if (std::find(list->begin(), list->end(), type) == list->end())
                    list->push_back(type);
            }
            start = end + 1;
        }
    }
    return found;
}

// Updates every row with this name and does nothing when there is none. Any state other than 3 is
// shown as coming up.
void DeviceList::SetDeviceState(std::string_view device, int state)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].device != device)
            continue;
        m_rows[i].status = state == s_goingDown ? "GOING_DOWN" : "COMING_UP";
        const QModelIndex changed = index(int(i), StatusColumn);
        // Only the status cell is reported as changed, so views need not redraw the whole table.
        emit dataChanged(changed, changed);
    }
}

int DeviceList::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children. columnCount follows
    // the same rule.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DeviceList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const DeviceRow& row = m_rows[size_t(index.row())];
    switch (index.column()) {
    case DeviceColumn:
        return QString::fromStdString(row.device);
    case StatusColumn:
        return QString::fromStdString(row.status);
    case ModeColumn:
        return QString::fromStdString(row.mode);
    case MediaColumn:
        return QString::fromStdString(row.media);
    default:
        return {};
    }
}

QVariant DeviceList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(s_captions[size_t(section)]);
}

} // namespace arkadmin
