// What PrintList prints for each list kind: the total caption, the sub-title, whether the current database's name
// is printed, the title suffix, the orientation, how many columns and whether they are spread across the page.
#pragma once

#include <QPageLayout>
#include <QString>

#include <optional>

namespace arkadmin {

//! The names a print entry's texts may hold.
struct PrintNames
{
    QString title;      //!< the list's trimmed title
    QString database;   //!< the current database
    QString table;      //!< the current table
    QString view;       //!< the current view
    QString volumeFile; //!< the file a volume search named (empty: none)
};

struct PrintEntry
{
    QString totalCaption;
    QString subTitle;
    bool database = false; //!< the database line is printed
    QString titleSuffix;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int leftOut = 0;        //!< columns not printed at the end (the last one of 18, 25, 35)
    int columns = 0;        //!< the columns printed when fixed (0: the list's count less leftOut)
    bool keepSpread = true; //!< false: the columns are not spread, the last one wraps and stretches
};

//! The entry of the list kind; std::nullopt for a kind that prints nothing.
std::optional<PrintEntry> printEntry(int kind, const PrintNames& names);

} // namespace arkadmin
