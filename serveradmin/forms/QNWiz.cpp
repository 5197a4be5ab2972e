#include "serveradmin/forms/QNWiz.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hgadmin {

TfrmQNWiz::TfrmQNWiz(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setWindowTitle(QStringLiteral("Add new Arkelon"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setCancelButton(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("New Arkelon definitions cannot be made here yet."), this));
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
}

} // namespace hgadmin
