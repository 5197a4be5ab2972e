#include "admin/storage/FileDel.h"

#include "ui/Handlers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

TfrmFileDel::TfrmFileDel(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFileDel"));
    setWindowTitle(QStringLiteral("Delete"));
    auto* prompt = new QLabel(QStringLiteral("Delete the selected files?"));
    btnYes = new QPushButton(QStringLiteral("&Yes"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo = new QPushButton(QStringLiteral("&No"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnNo->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(buttons);
    // The least form deletes nothing itself: both buttons close it without a result.
    ui::connect(btnYes, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
    ui::connect(btnNo, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
}

} // namespace arkadmin
