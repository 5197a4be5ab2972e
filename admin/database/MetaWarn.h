// TfrmMetaWarn, caption "Metadata Restore": the warning shown before the metadata of the current database is
// restored. It has no behaviour of its own: Restore gives OK, Cancel and the window's close box give Cancel. The
// older build shows the same form.
//
// confirmMetadataRestore is the browser's step: a beep, the warning centred over the main form and shown modally,
// released afterwards; true only for Restore.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PCForm.h"

class QLabel;
class QPushButton;

namespace arkadmin {

class TfrmMetaWarn : public TPCForm
{
public:
    explicit TfrmMetaWarn(QWidget* owner);

    QLabel* imgWarning;
    QLabel* lblWarning;
    QLabel* lblConsult;
    QLabel* lblProceed;
    QPushButton* btnRestore;
    QPushButton* btnCancel;
};

//! The warning for the owner's instance; true when the user chose Restore.
bool confirmMetadataRestore(TfrmMain& main, QWidget* owner);

} // namespace arkadmin
