// TfrmExtent, "Extents": the extents of one file version, read from its SHOW FILE /EXTENT reply, in a list of six
// columns that sorts by a clicked column (numbers as integers, Created as a date and time, the others as text).
// The opener gives the file's name, version, VSET and group, and the browser's status text, which tells whether
// the list shows a table segment's files (an index segment's last extent is its index map).
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/ColumnSort.h"
#include "admin/storage/FileDialogReaders.h"
#include "admin/storage/StorageDialog.h"

#include "ui/ListView.h"

#include <string>

namespace arkadmin {

class TXMLData;

class TfrmExtent : public TStorageDialog
{
public:
    static constexpr uint8_t kExtents = 1;

    explicit TfrmExtent(QWidget* owner);

    ui::TListView* lvExtents;

    // Set by the opener.
    std::string FileName;
    std::string Version;
    std::string VSET; //!< empty: every VSET
    std::string Group;
    std::string BrowserStatus;

    ColumnSort Sort;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void lvExtentsColumnClick(int column);

private:
    void fillRows(const ListRows& rows);
    bool m_moved = false;
};

} // namespace arkadmin
