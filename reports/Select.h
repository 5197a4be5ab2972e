// TfrmSelect: the report selection dialog ("Report Setup"). This far: the check that a data source exists, the
// settings it starts from (the defaults, or the main window's LastReport after a first report), and "Create"
// with the point count, which leaves the settings in ChartDef and in the main window's LastReport.
//
// Threading: GUI thread only.
#pragma once

#include "reports/ChartDef.h"

#include "ui/Form.h"

#include <QPointer>

#include <string>
#include <vector>

class QPushButton;

namespace arkeo {

class TfrmMain;

//! The most points the chart draws for a Correlation or a Trend.
inline constexpr int32_t MaxPoints = 3000;

class TfrmSelect : public ui::TForm
{
public:
    explicit TfrmSelect(TfrmMain* main);

    TChartDef ChartDef;
    bool SetupFailed = false;
    std::vector<std::string> DataSources; //!< the data-source list, "(none)" first
    std::string SelectedSource;
    QPushButton* btnCreate;
    QPushButton* btnCancel;

    void Setup(TfrmMain& main);
    void btnCreateClick();
    void btnCancelClick();

private:
    void startFromDefaults();
    QPointer<TfrmMain> m_main;
};

} // namespace arkeo
