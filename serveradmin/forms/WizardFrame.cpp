/*
 * Adds the buttons and layout around a notebook the wizard has already made; clicks are not
 * handled here, so the wizard must connect the returned buttons itself.
 */
#include "serveradmin/forms/WizardFrame.h"

#include "ui/Form.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hgadmin {

WizardButtons layOutWizard(ui::TForm& wizard, QStackedWidget* pages, const QString& prevCaption)
{
    WizardButtons buttons{new QPushButton(prevCaption, &wizard), new QPushButton(kWizardNext, &wizard),
                          new QPushButton(QStringLiteral("Cancel"), &wizard)};
    buttons.prev->setEnabled(false);
    buttons.next->setEnabled(false);
    wizard.setCancelButton(buttons.cancel);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons.prev);
    row->addWidget(buttons.next);
    row->addWidget(buttons.cancel);
    // This becomes the form's own layout, so the form must not have one yet.
    auto* layout = new QVBoxLayout(&wizard);
    wizard.setMinimumWidth(460);
    layout->addWidget(pages, 1);
    layout->addLayout(row);
    return buttons;
}

} // namespace hgadmin
