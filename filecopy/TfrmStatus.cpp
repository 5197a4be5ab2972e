/*
 * Builds a small window around one centred label; the layout and label belong to the form, and
 * lblStatus stays public so callers can replace the text.
 */
#include "filecopy/TfrmStatus.h"

#include <QLabel>
#include <QVBoxLayout>

namespace eoxfer {

TfrmStatus::TfrmStatus(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status"));
    auto* layout = new QVBoxLayout(this);
    lblStatus = new QLabel(QStringLiteral("Connecting to QN ... Please Wait."), this);
    lblStatus->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblStatus);
    resize(320, 90);
}

} // namespace eoxfer
