// Drives the activity-log report wizard while its modal loop runs: the log folder, all its files (or those
// named), one report, then "Finish".
#pragma once

#include "reports/USelect.h"

#include "shell/testing/WhenShown.h"

#include <QListWidget>
#include <QPushButton>

#include <functional>

namespace arkeo::testing {

//! Selects the files of the folder whose names the filter accepts (every file when it is empty).
inline void selectFiles(TfrmUSelect& wizard, const QString& folder, std::function<bool(const QString&)> accept = {})
{
    wizard.setFolder(folder);
    wizard.lbFiles->clearSelection();
    for (int i = 0; i < wizard.lbFiles->count(); ++i) {
        QListWidgetItem* item = wizard.lbFiles->item(i);
        if (accept && !accept(item->text()))
            continue;
        if (!wizard.lbFiles->currentItem() || !wizard.lbFiles->currentItem()->isSelected())
            wizard.lbFiles->setCurrentItem(item);
        item->setSelected(true);
    }
    wizard.lbFilesClick();
}

inline void chooseReport(TfrmUSelect& wizard, int report)
{
    for (int i = 0; i < wizard.lbRepTypes->count(); ++i)
        if (wizard.lbRepTypes->item(i)->data(Qt::UserRole).toInt() == report)
            wizard.lbRepTypes->setCurrentRow(i);
    wizard.lbRepTypesClick();
}

//! Answers the next wizard: the folder's files, the report, the options `before` sets, then Finish.
inline void finishWizardWhenShown(hgtesting::FormWatch& watch, const QString& folder, int report,
                                  std::function<void(TfrmUSelect&)> before = {})
{
    watch.whenShown<TfrmUSelect>([folder, report, before](TfrmUSelect& wizard) {
        selectFiles(wizard, folder);
        wizard.btnNext->click();
        chooseReport(wizard, report);
        if (before)
            before(wizard);
        wizard.btnNext->click();
        wizard.btnNext->click();
    });
}

} // namespace arkeo::testing
