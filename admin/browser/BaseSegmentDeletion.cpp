// The deletion of a table's load segments below relational-manager release 3.3.
#include "admin/browser/Base.h"

namespace arkadmin {

void TfrmBase::NextSegmentDelete()
{
    standIn("NextSegmentDelete");
}

} // namespace arkadmin
