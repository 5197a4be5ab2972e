/*
 * Builds a small form with a server field, a port field and OK and Cancel buttons. The constructor
 * does all the work: it creates the widgets as children of the form, ties each button to a modal
 * result and lays them out. Nothing here checks or stores what is typed, so the caller reads
 * edServer and edPort once the form has closed.
 */
#include "shell/TfrmHGServerDef.h"

#include "shell/DataSourceRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hgframe {

TfrmHGServerDef::TfrmHGServerDef(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmHGServerDef"));
    setWindowTitle(QStringLiteral("Define HG Server"));

    auto* explanation = new QLabel(QStringLiteral("A HG server definition consists of a name and IP port address. "
                                                  "The name must be defined in the DNS or HOSTS file.  "),
                                   this);
    explanation->setWordWrap(true);
    edServer = new QLineEdit(this);
    edServer->setObjectName(QStringLiteral("edServer"));
    // The length goes along with the pointer, so the conversion does not depend on a terminating
    // zero.
    edPort = new QLineEdit(QString::fromLatin1(DefaultServerPort.data(), qsizetype(DefaultServerPort.size())), this);
    edPort->setObjectName(QStringLiteral("edPort"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The modal results sit on the buttons themselves, so the form needs no click handlers.
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("HG server:"), edServer);
    fields->addRow(QStringLiteral("Port:"), edPort);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(360, 170);
}

} // namespace hgframe
