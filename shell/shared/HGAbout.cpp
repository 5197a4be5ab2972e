/*
 * Supplies the version, memory and legal texts for about boxes and builds the shell's own box from
 * them. showVersionAndMemory does the joint work: it reads the version record of a file and the
 * system's memory figures, formats both and writes them into labels that the caller owns. A value
 * that cannot be read leaves its label as it was, so a form should give its labels a sensible text
 * beforehand. TfrmAbout calls it in FormShow, so the figures are those of the moment of showing.
 */
#include "shell/shared/HGAbout.h"

#include "shell/shared/VersionInfo.h"

#include "ui/Handlers.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace hgshared {

namespace {

constexpr const char* LegalNotice =
    "Copyright (c) Quorvane. All rights reserved.\n\n"
    "This program is protected by copyright law and international treaties. Unauthorized reproduction or "
    "distribution of this program, or any portion of it, may result in civil and criminal penalties.";

// For the line "MemTotal:   16384 kB" the part behind the colon is reduced to "16384 kB" and its
// first field gives 16384. A line whose field is no number is passed over and the search goes on.
std::optional<uint64_t> meminfoKilobytes(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& line : text.split('\n')) {
        // The colon makes the name match as a whole, not as the start of a longer one.
        if (!line.startsWith(name + ':'))
            continue;
        const QList<QByteArray> fields = line.mid(name.size() + 1).simplified().split(' ');
        bool ok = false;
        const qulonglong value = fields.value(0).toULongLong(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<MemoryStatus> readMemoryStatus()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Files under /proc report a size of 0, so a fixed upper limit is read instead of relying on
    // the size.
    const QByteArray text = file.read(64 * 1024);
    const std::optional<uint64_t> total = meminfoKilobytes(text, "MemTotal");
    const std::optional<uint64_t> available = meminfoKilobytes(text, "MemAvailable");
    if (!total || !available)
        return std::nullopt;
    // The kernel's kB are units of 1024 bytes.
    return MemoryStatus{*total * 1024, *available * 1024};
}

QString formatKilobytes(uint64_t bytes)
{
    QString separator = QLocale().groupSeparator();
    // Falls back to a comma so that the digits are grouped even when the locale has no separator.
    if (separator.isEmpty())
        separator = QStringLiteral(",");
    const QString plain = QString::number(qulonglong(bytes / 1024));
    QString digits;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: in "1234567" before
        // index 1 (six left) and index 4 (three left), giving "1,234,567". The test for i > 0
        // prevents a leading separator in "123456".
        if (i > 0 && (plain.size() - i) % 3 == 0)
            digits += separator;
        digits += plain[i];
    }
    return digits + QStringLiteral(" KB");
}

QString versionLine(const TrecVersionInfo& info)
{
    return QStringLiteral("Version: ") + QString::fromStdString(info.FileVersion) + QStringLiteral("   ") +
           QString::fromStdString(info.Flags) + QStringLiteral("    ") + QString::fromStdString(info.FileDate);
}

void showVersionAndMemory(const std::string& file, QLabel& version, QLabel& total, QLabel& inUse)
{
    // Without a file the running program describes itself.
    const std::string path = file.empty() ? QApplication::applicationFilePath().toStdString() : file;
    TrecVersionInfo info;
    if (GetVersionInfo(path, info))
        version.setText(versionLine(info));
    if (const std::optional<MemoryStatus> memory = readMemoryStatus()) {
        total.setText(formatKilobytes(memory->totalBytes));
        // Both values are unsigned; limiting the available memory to the total gives 0 in use
        // instead of a huge wrapped number.
        inUse.setText(formatKilobytes(memory->totalBytes - std::min(memory->availableBytes, memory->totalBytes)));
    }
}

QString legalNotice()
{
    // The conversion takes each byte as one character, so the notice must stay within Latin-1.
    return QString::fromLatin1(LegalNotice);
}

TfrmAbout::TfrmAbout(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Helmgate"));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlAbout"));
    // A plain child widget does not paint its palette's background unless this is set.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    // The text colour is fixed together with the background, otherwise a dark desktop theme could
    // put light text on white.
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);

    auto* icon = new QLabel(panel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    lblProduct = new QLabel(QStringLiteral("Helmgate Framework"), panel);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont bold = lblProduct->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblProduct->setFont(bold);
    lblVersion = new QLabel(QStringLiteral("Version:"), panel);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    auto* memory = new QGridLayout;
    lblPhysMem = new QLabel(panel);
    lblPhysMem->setObjectName(QStringLiteral("lblPhysMem"));
    lblFreeRes = new QLabel(panel);
    lblFreeRes->setObjectName(QStringLiteral("lblFreeRes"));
    memory->addWidget(new QLabel(QStringLiteral("Memory, Total:"), panel), 0, 0);
    memory->addWidget(lblPhysMem, 0, 1, Qt::AlignRight);
    memory->addWidget(new QLabel(QStringLiteral("Memory, In Use:"), panel), 1, 0);
    memory->addWidget(lblFreeRes, 1, 1, Qt::AlignRight);

    auto* heading = new QVBoxLayout;
    heading->addWidget(lblProduct);
    heading->addWidget(lblVersion);
    heading->addLayout(memory);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(icon, 0, Qt::AlignTop);
    panelLayout->addLayout(heading, 1);

    memLegal = new QPlainTextEdit(legalNotice(), this);
    memLegal->setObjectName(QStringLiteral("memLegal"));
    memLegal->setReadOnly(true);
    memLegal->setFixedHeight(90);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setDefaultButton(btnOK);
    // One button serves as default and cancel button, so the form needs no key handling of its
    // own.
    setCancelButton(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(memLegal);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    resize(420, 300);
}

void TfrmAbout::FormShow()
{
    showVersionAndMemory(m_versionFile, *lblVersion, *lblPhysMem, *lblFreeRes);
    // Centres the form using its size at this moment, so it is done on showing and not in the
    // constructor. On a 1920 x 1080 screen at the origin, a 420 x 300 form goes to 959 - 209 = 750
    // and 539 - 149 = 390.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

} // namespace hgshared
