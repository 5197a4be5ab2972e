/*
 * Lays out one titled edit field and an OK button; the caller sets the group title, runs the form
 * modally and then reads the text.
 */
#include "filecopy/TfrmAddr.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace eoxfer {

TfrmAddr::TfrmAddr(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("frmAddr"));
    setWindowTitle(QStringLiteral("Arkelon Address"));
    auto* layout = new QVBoxLayout(this);
    grpAddr = new QGroupBox(this);
    auto* inner = new QVBoxLayout(grpAddr);
    edAddr = new QLineEdit(grpAddr);
    edAddr->setMaxLength(64);
    inner->addWidget(edAddr);
    layout->addWidget(grpAddr);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    // TfrmMain::DoLogin takes the typed text only with this result and treats other results as
    // empty text.
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setDefaultButton(btnOK);
    resize(360, sizeHint().height());
}

} // namespace eoxfer
