// The sorting of the browser's lists by a column: the sort code of a column (its index, plus 100 for dates, 200
// for whole numbers, 300 for decimals, by the column's caption) and the comparison of two rows by that code.
#pragma once

#include "admin/frame/WorkstationFormats.h"

#include "ui/ListView.h"

#include <QString>

namespace arkadmin {

//! The sort code of the column at the index with the caption. Captions are compared exactly, so a filtered first
//! caption ("Account ID: A*") sorts as text.
int sortCode(int column, const QString& caption);

//! Negative, zero or positive when the first row comes before, with or after the second in ascending order:
//! codes below 100 compare texts by the workstation's locale, 100 to 199 dates ("never" first; a text that cannot
//! be read counts as 1 January 1970, without a box), 200 to 299 whole numbers with grouping commas, 300 to 399
//! decimals with a comma as the point; a number that cannot be read, and codes from 400, make the pair equal.
int CompareListItems(const ui::TListItem& first, const ui::TListItem& second, int code);

//! A row's value at a sort code, read once: its text, its date ("never" before every date), its whole or decimal
//! number, or nothing (a number that cannot be read, or a code from 400), which is equal to every key.
struct SortKey
{
    enum class Kind
    {
        None,
        Text,
        Date,
        Whole,
        Decimal,
    };
    Kind kind = Kind::None;
    QString text;
    bool never = false;
    DateTime date{};
    long long whole = 0;
    double decimal = 0;
};

SortKey sortKey(const ui::TListItem& item, int code);
//! The order of two keys of the same sort code, as CompareListItems orders their rows.
int compareKeys(const SortKey& a, const SortKey& b);

//! Sorts the list's rows by the code, each row's key read once; equal rows keep their order.
void sortList(ui::TListView& list, int code, bool ascending);

//! The value of the row's text at the sort code: the caption for 0, else sub-item (code mod 100) - 1.
QString sortText(const ui::TListItem& item, int code);

} // namespace arkadmin
