// The copy of a user table's schema into a database.
#include "admin/browser/Base.h"

namespace arkadmin {

void TfrmBase::miCopyTblClick()
{
    standIn("miCopyTblClick");
}

} // namespace arkadmin
