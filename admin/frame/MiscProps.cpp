/*
 * Builds a read-only text window and shows it modally through showText, which creates, fills,
 * centres, shows and deletes one form per call. Escape ends the modal loop by setting a modal
 * result.
 */
#include "admin/frame/MiscProps.h"

#include "admin/frame/Main.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace arkadmin {

TfrmMiscProps::TfrmMiscProps(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmMiscProps"));
    setWindowTitle(QStringLiteral("Properties"));
    resize(420, 260);
    mmoProps = new QPlainTextEdit(this);
    mmoProps->setObjectName(QStringLiteral("mmoProps"));
    mmoProps->setReadOnly(true);
    mmoProps->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines keep their columns and scroll sideways instead of wrapping.
    mmoProps->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mmoProps);
}

void TfrmMiscProps::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        setModalResult(ui::ModalResult::Cancel);
        return;
    }
    // Other keys keep the base form's handling.
    ui::TForm::keyPressEvent(event);
}

void TfrmMiscProps::showText(TfrmMain* main, const QString& caption, const QString& text)
{
    if (!main || main->Closing())
        return;
    // Owned by the main form: when the instance ends during the modal loop the form goes with it.
    const QPointer<TfrmMiscProps> form = new TfrmMiscProps(main);
    form->setWindowTitle(caption);
    form->mmoProps->setPlainText(text);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame is centred within the available area, which leaves out space reserved by the
        // desktop, such as a taskbar.
        QRect frame = form->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form->move(frame.topLeft());
    }
    if (aboutToShow)
        aboutToShow(*form);
    (void)main->ShowModalForm(*form);
    // If the main form has already destroyed the window, the pointer is null and the delete does
    // nothing; otherwise it is released here.
    delete form.data();
}

} // namespace arkadmin
