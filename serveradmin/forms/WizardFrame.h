// The frame both wizards share: the notebook of pages above a row of "<  Prev"-style, "Next  >" and "Cancel"
// buttons, the first two disabled until the wizard's rules enable them.
#pragma once

#include <QString>

class QPushButton;
class QStackedWidget;

namespace ui {
class TForm;
}

namespace hgadmin {

inline const QString kWizardNext = QStringLiteral("Next  >");
inline const QString kWizardFinish = QStringLiteral("Finish");

struct WizardButtons
{
    QPushButton* prev;
    QPushButton* next;
    QPushButton* cancel;
};

//! Lays the wizard out and makes its buttons; Cancel is the form's cancel button.
WizardButtons layOutWizard(ui::TForm& wizard, QStackedWidget* pages, const QString& prevCaption);

} // namespace hgadmin
