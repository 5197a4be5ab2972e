// The sound player of a real run: pipes the WAV bytes to `aplay -q -`, started directly, never waited for. A
// new sound stops the one still playing. Without aplay the menu is silent.
//
// Threading: GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <cstdint>
#include <span>

namespace docsetup {

class AplayPlayer : public QObject
{
public:
    explicit AplayPlayer(QObject* parent = nullptr);
    ~AplayPlayer() override;

    void play(std::span<const std::uint8_t> wav);

private:
    void stop();

    QString m_aplay;
    QPointer<QProcess> m_playing;
};

} // namespace docsetup
