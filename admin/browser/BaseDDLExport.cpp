// The DDL export of the selected tables and the metadata export of the selected catalogue tables.
#include "admin/browser/Base.h"

namespace arkadmin {

void TfrmBase::miExportDDLClick(bool withIndexes)
{
    Q_UNUSED(withIndexes);
    standIn("miExportDDLClick");
}

void TfrmBase::miExportMDataClick()
{
    standIn("miExportMDataClick");
}

} // namespace arkadmin
