// Pictures of the shell's windows for a person to look at after an unattended run (the demo under a virtual
// display): while a recorder lives, every top-level window that is shown (the frame, dialogs, message boxes) and
// every module's host window is saved as a PNG a short while after it appears, and shot() saves one on request.
// Files are numbered in the order taken: "03-frmAbout.png". hgframe makes one when HELMGATE_SCREENSHOT_DIR names
// a folder.
//
// Threading: GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <set>

class QWidget;

namespace hgframe {

class ScreenshotRecorder : public QObject
{
public:
    //! How long after a window appears it is taken, so that it has laid itself out and painted.
    static constexpr int SettleMilliseconds = 500;

    //! Watches the application's windows and saves into `folder` (created when missing).
    explicit ScreenshotRecorder(const QString& folder, QObject* parent = nullptr);
    ~ScreenshotRecorder() override;

    //! A recorder for the folder that HELMGATE_SCREENSHOT_DIR names; none when it is not set.
    static std::unique_ptr<ScreenshotRecorder> fromEnvironment();

    //! Saves the widget now as "<number>-<name>.png"; the path, empty when it could not be saved.
    QString shot(QWidget& widget, const QString& name);
    const QString& folder() const { return m_folder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_folder;
    int m_taken = 0;
    std::set<const QObject*> m_pictured; // windows taken once already, until they go
};

} // namespace hgframe
