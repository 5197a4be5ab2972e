/*
 * Builds the form in the constructor with the value labels still empty, and fills the version and
 * memory lines in FormShow through the function it shares with the shell's box. The module path
 * therefore has to be set before the form is shown; with an empty path the version of the running
 * program is read. lblProdName stays empty until the caller sets it. For its whole life the form
 * is an event filter on the application, so eventFilter has to pick its own keys out of the events
 * of the other windows.
 */
#include "shell/shared/About.h"

#include "shell/shared/HGAbout.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hgshared::about {

TfrmAbout::TfrmAbout(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    lblProdName = new QLabel(this);
    lblProdName->setObjectName(QStringLiteral("lblProdName"));
    QFont bold = lblProdName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblProdName->setFont(bold);
    lblVersion = new QLabel(QStringLiteral("Version:"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblPhysMem = new QLabel(this);
    lblPhysMem->setObjectName(QStringLiteral("lblPhysMem"));
    lblFreeRes = new QLabel(this);
    lblFreeRes->setObjectName(QStringLiteral("lblFreeRes"));

    auto* memory = new QGridLayout;
    memory->addWidget(new QLabel(QStringLiteral("Memory, Total:"), this), 0, 0);
    memory->addWidget(lblPhysMem, 0, 1, Qt::AlignRight);
    memory->addWidget(new QLabel(QStringLiteral("Memory, In Use:"), this), 1, 0);
    memory->addWidget(lblFreeRes, 1, 1, Qt::AlignRight);
    auto* heading = new QVBoxLayout;
    heading->addWidget(lblProdName);
    heading->addWidget(lblVersion);
    heading->addLayout(memory);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(heading, 1);

    memLegal = new QPlainTextEdit(legalNotice(), this);
    memLegal->setObjectName(QStringLiteral("memLegal"));
    memLegal->setReadOnly(true);
    memLegal->setFixedHeight(90);
    memLegal->setProperty("HelpContext", LegalNoticeHelpContext);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // No cancel button is set, since eventFilter handles Escape.
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setDefaultButton(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(memLegal);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    resize(420, 300);

    // The form takes the keys before its controls: Escape closes it wherever the focus is.
    qApp->installEventFilter(this);
}

TfrmAbout::~TfrmAbout()
{
    // Taken off before the base destructors delete the child widgets, so their last events no
    // longer reach this partly destroyed form. The application object must still exist at this
    // point.
    qApp->removeEventFilter(this);
}

void TfrmAbout::FormShow()
{
    showVersionAndMemory(m_modulePath, *lblVersion, *lblPhysMem, *lblFreeRes);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false passes the event on unchanged. A hidden form must not swallow keys.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A key press may also be offered to objects that are not widgets, and those are let through.
    // Comparing the top-level window leaves Escape to other windows, including a dialog opened
    // over this one.
    if (!widget || widget->window() != this)
        return false;
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // A modal run is ended through its result, so its caller sees Cancel; a form shown without
        // one is just closed.
        if (isModal())
            setModalResult(ui::ModalResult::Cancel);
        else
            close();
        return true;
    }
    return false;
}

} // namespace hgshared::about
