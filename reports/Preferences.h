// TfrmPreferences: the preferences dialog of the report plug-in. This far: its caption, the data source it
// shows (the first one), the "Data path:" and "File prefix:" texts that its callers take after OK, and OK and
// Cancel.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

class QLineEdit;
class QPushButton;

namespace arkeo {

class TfrmMain;

class TfrmPreferences : public ui::TForm
{
public:
    explicit TfrmPreferences(TfrmMain* main);

    QLineEdit* edtDataPath;
    QLineEdit* edtPrefix;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

} // namespace arkeo
