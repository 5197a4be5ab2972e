/*
 * Watches every event of the application for widgets being shown and schedules one delayed picture
 * for each window or MDI sub-window. The event filter picks the widget and the name, a timer
 * waits, and shot() numbers and saves the file. The application object must exist both when a
 * recorder is made and when it is destroyed.
 */
#include "shell/ScreenshotRecorder.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace hgframe {

namespace {

QString pictureName(const QWidget& widget)
{
    // The first non-empty one of object name, title and class name is used; a title "Open file"
    // becomes "Open-file".
    QString name = widget.objectName();
    if (name.isEmpty())
        name = widget.windowTitle();
    if (name.isEmpty())
        name = QString::fromLatin1(widget.metaObject()->className());
    // A file name of letters, digits and dashes.
    for (QChar& c : name)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    return name;
}

} // namespace

ScreenshotRecorder::ScreenshotRecorder(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
{
    QDir().mkpath(m_folder);
    qApp->installEventFilter(this);
}

ScreenshotRecorder::~ScreenshotRecorder()
{
    qApp->removeEventFilter(this);
}

std::unique_ptr<ScreenshotRecorder> ScreenshotRecorder::fromEnvironment()
{
    const QString folder = qEnvironmentVariable("HELMGATE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return nullptr;
    return std::make_unique<ScreenshotRecorder>(folder);
}

QString ScreenshotRecorder::shot(QWidget& widget, const QString& name)
{
    // The number is padded to two digits, so 3 gives "03" and 100 stays "100". It advances even
    // when saving fails.
    const QString file =
        QDir(m_folder).filePath(QStringLiteral("%1-%2.png").arg(++m_taken, 2, 10, QLatin1Char('0')).arg(name));
    return widget.grab().save(file, "PNG") ? file : QString();
}

bool ScreenshotRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const bool window = widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip;
    if (!window && !qobject_cast<QMdiSubWindow*>(widget))
        return false;
    // A module's host window is taken with the frame around it.
    QPointer<QWidget> shown(window ? widget : widget->window());
    const QString name =
        window ? pictureName(*widget) : pictureName(*widget->window()) + QLatin1Char('-') + pictureName(*widget);
    // Each window once: a window shown again (a host window being maximised) is not taken again.
    if (!m_pictured.insert(widget).second)
        return false;
    // Only the address is remembered, so it must be forgotten when the widget goes, or a new
    // window at the same address would be skipped.
    connect(widget, &QObject::destroyed, this, [this, widget] { m_pictured.erase(widget); });
    QTimer::singleShot(SettleMilliseconds, this, [this, shown, name] {
        if (shown && shown->isVisible())
            shot(*shown, name);
    });
    // Returning false on every path lets the event travel on to its widget.
    return false;
}

} // namespace hgframe
