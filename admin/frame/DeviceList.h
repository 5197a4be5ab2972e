// The main form's device list (`glvDevices`): one row per storage device of the storage manager, rebuilt from every
// pushed device-status document, with the columns "Device", "Status", "Mode" and "Media". The status window, the
// browser and several dialogs read it through the main form's helpers below. A table model, shown by a hidden view
// on the main form.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/DeviceRow.h"

#include <QAbstractTableModel>

#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

class DeviceList : public QAbstractTableModel
{
public:
    enum Column
    {
        DeviceColumn,
        StatusColumn,
        ModeColumn,
        MediaColumn,
        ColumnCount,
    };

    explicit DeviceList(QObject* parent = nullptr);

    const std::vector<DeviceRow>& rows() const { return m_rows; }
    bool empty() const { return m_rows.empty(); }
    void clear();
    void addRow(DeviceRow row);

    //! Adds every device whose id begins with one of the letters and is exactly `length` characters long; false
    //! when the list is empty.
    bool ListDevices(std::string_view letters, int length, std::vector<std::string>& list) const;
    //! Adds the media types of the library's drives (devices whose id holds the library id followed by "D"): the
    //! media text without its last two characters, and of each blank-separated piece the text before its ":", when
    //! the list does not hold it yet. True when a drive was found; false for an empty library id or no list.
    bool GetLibMedia(std::string_view library, std::vector<std::string>* list) const;
    //! The device's status becomes "GOING_DOWN" for state 3 and "COMING_UP" for any other state.
    void SetDeviceState(std::string_view device, int state);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<DeviceRow> m_rows;
};

} // namespace arkadmin
