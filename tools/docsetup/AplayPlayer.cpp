/*
 * Feeds the sound to a child process through its standard input and keeps that process in
 * m_playing. A finished process deletes itself, which turns the guarded pointer null, so stop()
 * has nothing to kill then.
 */
#include "tools/docsetup/AplayPlayer.h"

#include <QStandardPaths>

namespace docsetup {

AplayPlayer::AplayPlayer(QObject* parent)
    : QObject(parent), m_aplay(QStandardPaths::findExecutable(QStringLiteral("aplay")))
{
}

AplayPlayer::~AplayPlayer()
{
    stop();
}

void AplayPlayer::stop()
{
    if (!m_playing)
        return;
    QProcess* process = m_playing;
    m_playing = nullptr;
    process->disconnect(this);
    process->kill();
    process->waitForFinished(1000);
    delete process;
}

void AplayPlayer::play(std::span<const std::uint8_t> wav)
{
    if (m_aplay.isEmpty())
        return;
    stop();
    auto* process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(m_aplay, {QStringLiteral("-q"), QStringLiteral("-")});
    // A process that failed to start emits no finished signal, so it is deleted here by hand.
    if (!process->waitForStarted(1000)) {
        delete process;
        return;
    }
    process->write(reinterpret_cast<const char*>(wav.data()), static_cast<qint64>(wav.size()));
    // The channel closes once the buffered bytes are written, which gives aplay its end of input.
    process->closeWriteChannel();
    m_playing = process;
}

} // namespace docsetup
