#include "ui/testing/Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace ui::testing {

QString saveScreenshot(QWidget& widget, const QString& name)
{
    const QString configured = qEnvironmentVariable("HELMGATE_TEST_OUTPUT");
    const QDir folder(configured.isEmpty() ? QDir::current().filePath(QStringLiteral("test-output")) : configured);
    if (!folder.mkpath(QStringLiteral(".")))
        return {};
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    return widget.grab().save(path, "PNG") ? path : QString();
}

} // namespace ui::testing
