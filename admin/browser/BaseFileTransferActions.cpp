// The browser's Copy/Move on the file list: a file copied or moved between the workstation and the storage manager.
#include "admin/browser/Base.h"

namespace arkadmin {

void TfrmBase::CopyMoveFile()
{
    standIn("CopyMoveFile");
}

} // namespace arkadmin
