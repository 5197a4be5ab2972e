/*
 * Holds report rows in display order and offers them for sorting, export and charting. Columns has
 * to be filled before addRow, which sizes each row from it. Sorting rearranges Rows itself, so the
 * export and the row numbers given to the accessors follow the latest order, and a row's Selected
 * flag moves with it.
 */
#include "reports/AlogReportList.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace arkeo {

// The returned reference holds only until Rows grows or is sorted, so fill the row before adding
// another.
TReportRow& TReportList::addRow()
{
    TReportRow& row = Rows.emplace_back();
    row.Cells.resize(qsizetype(Columns.size()));
    row.Values.assign(Columns.size(), 0);
    return row;
}

void TReportList::columnClick(int column)
{
    if (column < 0 || size_t(column) >= Columns.size())
        return;
    // Flipped before sorting: the first click on a fresh column sorts descending, and afterwards
    // the flag holds the direction just applied.
    Columns[size_t(column)].SortDesc = !Columns[size_t(column)].SortDesc;
    sortBy(column, Columns[size_t(column)].SortDesc);
}

void TReportList::sortBy(int column, bool descending)
{
    if (column < 0 || size_t(column) >= Columns.size())
        return;
    const size_t c = size_t(column);
    const bool byValue = Columns[c].rightAligned();
    // Keys read once: collation keys for texts, the values for numbers.
    std::vector<QCollatorSortKey> textKeys;
    if (!byValue) {
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        textKeys.reserve(Rows.size());
        for (const TReportRow& row : Rows)
            textKeys.push_back(collator.sortKey(row.Cells.value(qsizetype(c))));
    }
    // The place is compared before the column and ignores the direction: 0 for ordinary rows, 1
    // for an empty first cell, 2 for totals.
    const auto place = [&](size_t r) { return Rows[r].Totals ? 2 : Rows[r].Cells.value(0).isEmpty() ? 1 : 0; };
    std::vector<size_t> order(Rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Indices are sorted instead of rows because textKeys is addressed by the rows' original
    // positions.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int placeA = place(a);
        const int placeB = place(b);
        if (placeA != placeB)
            return placeA < placeB;
        if (placeA != 0)
            return false;
        int result = 0;
        if (byValue) {
            const double x = Rows[a].Values[c];
            const double y = Rows[b].Values[c];
            result = x < y ? -1 : x > y ? 1 : 0;
        } else {
            result = textKeys[a].compare(textKeys[b]);
        }
        // Descending swaps the test rather than reversing the result, so equal rows keep their
        // order in both directions.
        return descending ? result > 0 : result < 0;
    });
    std::vector<TReportRow> sorted;
    sorted.reserve(Rows.size());
    for (const size_t r : order)
        sorted.push_back(std::move(Rows[r]));
    Rows = std::move(sorted);
}

std::string TReportList::exportText(const QString& reportName, const QStringList& definition) const
{
    QString out;
    const auto line = [&](const QString& text) { out += text + QStringLiteral("\r\n"); };
    line(reportName);
    for (const QString& text : definition)
        line(text);
    line(QString());
    QStringList captions;
    for (const TReportColumn& column : Columns)
        captions << column.Caption;
    line(captions.join(QLatin1Char('\t')));
    for (const TReportRow& row : Rows)
        line(row.Cells.join(QLatin1Char('\t')));
    return out.toStdString();
}

int TReportList::selectedCount() const
{
    return int(std::count_if(Rows.begin(), Rows.end(), [](const TReportRow& row) { return row.Selected; }));
}

std::string TReportList::caption(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return Rows[size_t(row)].Cells.value(0).toStdString();
}

// Rows count from 0 but columns from 1, and column 1 is left to caption(): column 2 reads
// Cells[1], and column 1 gives nullopt.
std::optional<std::string> TReportList::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 2 || column > Rows[size_t(row)].Cells.size())
        return std::nullopt;
    return Rows[size_t(row)].Cells[column - 1].toStdString();
}

bool TReportList::selected(int row) const
{
    return row >= 0 && row < rowCount() && Rows[size_t(row)].Selected;
}

// Counts columns from 1 as cell() does, so column 1 is Columns[0].
std::string TReportList::columnCaption(int column) const
{
    if (column < 1 || size_t(column) > Columns.size())
        return {};
    return Columns[size_t(column - 1)].Caption.toStdString();
}

} // namespace arkeo
