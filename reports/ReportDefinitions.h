// TfrmReportDefinitions: the window "Report Definitions", which lists every predefined report with its
// description, how its values are summarised and the report styles it offers.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

class QTableWidget;

namespace arkeo {

class TfrmReportDefinitions : public ui::TForm
{
public:
    explicit TfrmReportDefinitions(QWidget* owner);

    QTableWidget* tblReports;
};

//! The styles a report offers, by name, separated by ", ".
QString offeredStyles(int32_t noStyles);

} // namespace arkeo
