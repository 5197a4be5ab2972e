// TfrmFSPart, "Partitions": the partitions of one FSET (FSET and VSET, set by the opener), one row per volume with
// its directory and sizes, sorted by a clicked column.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/ColumnSort.h"
#include "admin/storage/StorageDialog.h"

#include "ui/ListView.h"

#include <string>

namespace arkadmin {

class TfrmFSPart : public TStorageDialog
{
public:
    static constexpr uint8_t kPartitions = 1;

    explicit TfrmFSPart(QWidget* owner);

    ui::TListView* lvParts;
    std::string FSET;
    std::string VSET;
    ColumnSort Sort;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void lvPartsColumnClick(int column);

protected:
    //! Escape closes the dialog wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace arkadmin
