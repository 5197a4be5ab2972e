// TfrmFileBkUp, caption "Backup": creates copies of primary files in backup FSETs, in file mode or for the files
// of the selected table segments; the archive dialog's twin (Archive.h), with its own texts, verb and choices.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/Archive.h"

namespace arkadmin {

class TfrmFileBkUp : public TfrmArchive
{
public:
    explicit TfrmFileBkUp(QWidget* owner);
};

} // namespace arkadmin
