/*
 * Builds a small dialog around a single-choice list and reads the choice back. OK and Cancel carry
 * modal results, so the buttons need no handlers here. The list starts empty, and the caller has
 * to fill it before showing the form.
 */
#include "reports/QNSelect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkeo {

TfrmQNSelect::TfrmQNSelect(QWidget* owner) : ui::TForm(owner)
{
    setObjectName(QStringLiteral("frmQNSelect"));
    setWindowTitle(QStringLiteral("Select Data Source"));
    lbSMs = new QListWidget(this);
    lbSMs->setSelectionMode(QAbstractItemView::SingleSelection);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available data sources"), this));
    layout->addWidget(lbSMs, 1);
    layout->addLayout(buttons);
    resize(260, 240);
}

QString TfrmQNSelect::selectedName() const
{
    // Goes by the selection and not the current row, since in Qt a row can be current without
    // being selected.
    const QList<QListWidgetItem*> selected = lbSMs->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

} // namespace arkeo
