/*
 * Builds a window whose bar follows a file being read: showFile sets the scale that showPosition
 * then divides by, and the Cancel button only sets a flag that the reading code must poll.
 */
#include "reports/AlogProgress.h"

#include "ui/Handlers.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>

namespace arkeo {

TfrmProgress::TfrmProgress(QWidget* owner) : ui::TForm(owner)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Activity Log Report Generator"));
    // CustomizeWindowHint drops the default title-bar controls and only the title is asked for
    // again, so no close button appears.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Processing"), this));
    lblProgFile = new QLabel(this);
    lblProgFile->setObjectName(QStringLiteral("lblProgFile"));
    layout->addWidget(lblProgFile);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    layout->addWidget(pbProgress);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { Cancelled = true; });
    resize(360, 130);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmProgress::showFile(const QString& name, int64_t size)
{
    lblProgFile->setText(name + QStringLiteral(" ..."));
    // 5,000,000,000 bytes give 1 + 2 = 3 and a range of 1,666,666,666, which fits an int; the
    // leading 1 keeps the divisor above zero for small files.
    m_scale = 1 + size / std::numeric_limits<int>::max();
    pbProgress->setRange(0, int(size / m_scale));
    pbProgress->setValue(0);
}

void TfrmProgress::showPosition(int64_t position)
{
    // QProgressBar ignores values beyond its maximum, so a position past the announced size is
    // capped to fill the bar.
    pbProgress->setValue(int(std::min<int64_t>(position / m_scale, pbProgress->maximum())));
}

} // namespace arkeo
