// TfrmOpen ("Open PDF File"): chooses the performance data file the raw data window shows, by data source and
// date or by browsing.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <QPointer>

#include <cstdint>
#include <string>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace arkeo {

class TfrmMain;

class TfrmOpen : public ui::TForm
{
public:
    explicit TfrmOpen(TfrmMain& main);

    QComboBox* cbSystems;
    QDateEdit* dpDate;
    QPushButton* btnOpen;
    QPushButton* btnCancel;
    QPushButton* btnBrowse;

    bool Browsed = false;
    int16_t RawDay = 1;      //!< the day of month the raw window jumps to
    std::string RawFileName; //!< the dialog's result

    void FormCreate();
    void cbSystemsChange();
    void btnBrowseClick();
    void btnOpenClick();
    void BuildFileName();
    void FormCloseQuery(bool& canClose) override;

private:
    QPointer<TfrmMain> m_main;
};

} // namespace arkeo
