#include "admin/browser/SegFilter.h"

#include "admin/frame/Main.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace arkadmin {

TfrmSegFilter::TfrmSegFilter(QWidget* owner) : TPCForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmSegFilter"));
    setWindowTitle(QStringLiteral(" Filter List"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Filter segments display based on the following criteria. "), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmSegFilter::btnOKClick()
{
    Hint = QStringLiteral("ALL");
    setModalResult(ui::ModalResult::Ok);
}

void TfrmSegFilter::btnCancelClick()
{
    Hint = QStringLiteral("CANCEL");
    setModalResult(ui::ModalResult::Cancel);
}

std::string TfrmSegFilter::ask(TfrmMain* main)
{
    // A window of its own, not owned by the main form: it cannot go while its modal loop runs.
    auto filter = std::make_unique<TfrmSegFilter>(nullptr);
    filter->frmMain = main;
    filter->ShowModal();
    return filter->Hint.toStdString();
}

} // namespace arkadmin
