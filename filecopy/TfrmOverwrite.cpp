/*
 * Builds the prompt that asks whether to overwrite a file and turns each way of answering it, four
 * buttons or Escape, into its own modal result for the caller to tell apart.
 */
#include "filecopy/TfrmOverwrite.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace eoxfer {

TfrmOverwrite::TfrmOverwrite(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("frmOverwrite"));
    setWindowTitle(QStringLiteral("Zelmon Copy"));
    auto* layout = new QVBoxLayout(this);
    lblFileToOverwrite = new QLabel(this);
    // A long file name wraps onto further lines instead of forcing the window wider.
    lblFileToOverwrite->setWordWrap(true);
    layout->addWidget(lblFileToOverwrite);
    auto* buttons = new QHBoxLayout;
    btnYes = new QPushButton(QStringLiteral("Yes"), this);
    btnYesToAll = new QPushButton(QStringLiteral("Yes To All"), this);
    btnNo = new QPushButton(QStringLiteral("No"), this);
    btnNoToAll = new QPushButton(QStringLiteral("No To All"), this);
    for (QPushButton* button : {btnYes, btnYesToAll, btnNo, btnNoToAll})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    setButtonModalResult(btnYes, ui::ModalResult::Yes);
    // The two "all" answers borrow Ok and Ignore, so a caller must not read Ok as a plain Yes, nor
    // Ignore as Cancel.
    setButtonModalResult(btnYesToAll, ui::ModalResult::Ok);
    setButtonModalResult(btnNo, ui::ModalResult::No);
    setButtonModalResult(btnNoToAll, ui::ModalResult::Ignore);
    setDefaultButton(btnYes);
    resize(420, 120);
}

void TfrmOverwrite::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the prompt as its title bar does: an answer of no button.
    if (event->key() == Qt::Key_Escape) {
        setModalResult(ui::ModalResult::Cancel);
        event->accept();
        return;
    }
    // Other keys still need the base form's handling, which would be lost without this call.
    TForm::keyPressEvent(event);
}

} // namespace eoxfer
