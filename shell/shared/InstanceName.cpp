#include "shell/shared/InstanceName.h"

#include <QCryptographicHash>

namespace hgshared {

QString frameInstanceName(const QString& installationFolder)
{
    // A hashed name: socket paths are short, installation folders need not be.
    const QByteArray hash =
        QCryptographicHash::hash(installationFolder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("helmgate-frame-") + QString::fromLatin1(hash);
}

} // namespace hgshared
