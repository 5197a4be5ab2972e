/*
 * Finds or makes the output folder for test pictures and saves a widget's grabbed pixels there;
 * when the folder or the save fails, the caller gets an empty string in place of a path.
 */
#include "ui/testing/Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace ui::testing {

QString outputFolder()
{
    const QString configured = qEnvironmentVariable("HELMGATE_TEST_OUTPUT");
    const QDir folder(configured.isEmpty() ? QDir::current().filePath(QStringLiteral("test-output")) : configured);
    return folder.mkpath(QStringLiteral(".")) ? folder.absolutePath() : QString();
}

QString saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = outputFolder();
    if (folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return widget.grab().save(path, "PNG") ? path : QString();
}

} // namespace ui::testing
