#include "admin/frame/SWCompat.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QRadioButton* choice(const char* name, const QString& text)
{
    auto* button = new QRadioButton(text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TfrmSWCompat::TfrmSWCompat(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmSWCompat"));
    setWindowTitle(QStringLiteral("Incompatible Software"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* label = new QLabel(QStringLiteral("Incompatible Arkelon/QD and Arkelon/Admin versions have been detected. "
                                            "Select one of the following options:"));
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    radChange = choice("radChange", QStringLiteral("End this program and automatically change my Helmgate shortcut "
                                                   "to use the correct Arkelon/Admin version. Then I'll restart the "
                                                   "program."));
    radContinue = choice("radContinue",
                         QStringLiteral("Continue working - database administration features will not be available."));
    radEnd = choice("radEnd", QStringLiteral("End this program."));
    radChange->setChecked(true);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    setDefaultButton(btnOK);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    for (QRadioButton* button : {radChange, radContinue, radEnd}) {
        // Long choices wrap onto a label beneath their button.
        layout->addWidget(button);
    }
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    resize(460, 200);
}

} // namespace arkadmin
