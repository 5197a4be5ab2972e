// TReportList: the rows of an activity-log report as the report window shows, sorts, exports and graphs them.
// Each cell keeps its text and, for numbers and time spans, the value behind it, so that sorting orders numbers
// as numbers whatever their padding and group separators.
//
// Threading: GUI thread only once the window shows it; the generation fills it on the same thread.
#pragma once

#include "reports/ChartStyles.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace arkeo {

inline constexpr const char* ReportTotalsText = "Report Totals ...";

struct TReportColumn
{
    QString Caption;
    uint8_t Kind = 2;      //!< 1 number, 2 text, 3 time span
    int Width = 0;         //!< the widest text of the column plus 25 pixels
    bool SortDesc = false; //!< the next click sorts descending
    bool rightAligned() const { return Kind == 1 || Kind == 3; }
};

struct TReportRow
{
    QStringList Cells;          //!< one per column, the first cell first
    std::vector<double> Values; //!< per column: the number behind a number or span cell
    bool Totals = false;        //!< the summary's "Report Totals ..." row
    bool Selected = false;
};

class TReportList final : public TChartRows
{
public:
    std::vector<TReportColumn> Columns;
    std::vector<TReportRow> Rows; //!< in the order shown

    //! Adds a row of empty cells and returns it.
    TReportRow& addRow();
    //! Toggles the column's direction and sorts by it: numbers and spans by their values, texts by the locale's
    //! comparison without regard to case. Rows with an empty first cell follow every other row; the totals row
    //! stays last. Rows that compare equal keep their order.
    void columnClick(int column);
    void sortBy(int column, bool descending);

    //! The report as its export file: the report name, the definition, an empty line, the captions and the
    //! rows, each cell ended by a TAB but the last, each line by CR LF.
    std::string exportText(const QString& reportName, const QStringList& definition) const;

    int selectedCount() const;

    // TChartRows
    int rowCount() const override { return int(Rows.size()); }
    std::string caption(int row) const override;
    std::optional<std::string> cell(int row, int column) const override;
    bool selected(int row) const override;
    std::string columnCaption(int column) const override;
};

} // namespace arkeo
