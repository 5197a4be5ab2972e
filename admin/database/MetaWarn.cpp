/*
 * Puts up a fixed warning with two answers and reduces the user's choice to one bool. The
 * constructor creates the widgets without a parent and then adds them to layouts, which is what
 * makes the form own them. confirmMetadataRestore takes the form through its whole life: create,
 * link to the main form, centre, run modally, delete, compare the result.
 */
#include "admin/database/MetaWarn.h"

#include "admin/frame/Main.h"

#include "ui/Beep.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// The label comes back without a parent, so the caller must put it in a layout or it leaks. Red
// replaces only the text colour in a copy of the label's palette; the other colours stay as they
// were.
QLabel* warningText(const char* name, const char* text, bool red)
{
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    if (red) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(palette);
    }
    return label;
}

} // namespace

TfrmMetaWarn::TfrmMetaWarn(QWidget* owner) : TPCForm(owner)
{
    setObjectName(QStringLiteral("frmMetaWarn"));
    setWindowTitle(QStringLiteral("Metadata Restore"));
    imgWarning = new QLabel;
    imgWarning->setObjectName(QStringLiteral("imgWarning"));
    imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    imgWarning->setAlignment(Qt::AlignTop);
    lblWarning = warningText("lblWarning",
                             "WARNING: You are about to overwrite existing database metadata, which could invalidate "
                             "data which has already been loaded. ",
                             true);
    lblConsult = warningText("lblConsult",
                             "Do not continue with  this procedure unless you have con- sulted with Quorvane Customer "
                             "Support, or are extremely know- ledgeable about your system.",
                             true);
    lblProceed = warningText("lblProceed",
                             "Click Restore only if you wish to proceed, and are certain that no users are currently "
                             "using the affected database.",
                             false);
    btnRestore = new QPushButton(QStringLiteral("Restore"));
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setButtonModalResult(btnRestore, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setCancelButton(btnCancel);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(imgWarning);
    auto* texts = new QVBoxLayout;
    texts->addWidget(lblWarning);
    texts->addWidget(lblConsult);
    texts->addWidget(lblProceed);
    // The stretch of 1 gives spare width to the wrapped texts, while the icon stays at its own
    // size.
    body->addLayout(texts, 1);
    layout->addLayout(body);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(420, 230);
}

bool confirmMetadataRestore(TfrmMain& main, QWidget* owner)
{
    ui::beep();
    const QPointer<TfrmMetaWarn> warning(new TfrmMetaWarn(owner)); // the owner's child until released
    warning->frmMain = &main;
    main.CentreForm(warning);
    // The result is kept in a local because the form may be gone when the call returns, and is
    // deleted next in any case.
    const ui::ModalResult result = main.ShowModalForm(*warning);
    delete warning.data(); // the modal loop has ended; null when the form went with its owner
    // Restoring is destructive, so the test is for Ok alone: Cancel or any other result counts as
    // a refusal.
    return result == ui::ModalResult::Ok;
}

} // namespace arkadmin
