// A guided run of the frame for the unattended demo, where nobody sits at the display: with HELMGATE_DEMO_TOUR
// set, hgframe shows its frame and shortcut bar, the configuration wizard asking the first server for its storage
// managers, the Data Source Manager, the properties of the first module shortcut and the about box, then opens the
// first module shortcut; the screenshot recorder takes each. Every dialog is cancelled, so the tour writes
// nothing. When HELMGATE_DEMO_ACCOUNT and HELMGATE_DEMO_PASSWORD name an account of the demo site, the module's
// login form is filled with them as a person would type them and confirmed, and the frame is taken once the module
// has registered its first working window (its start-up is done). With the value "exit" the program ends after
// the tour.
//
// Threading: GUI thread only.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace hgframe {

class ScreenshotRecorder;
class TShortcutItem;
class TfrmMain;

class DemoTour : public QObject
{
public:
    enum class AtEnd
    {
        Stay,
        Exit,
    };

    DemoTour(TfrmMain& frame, ScreenshotRecorder* recorder, AtEnd atEnd);

    //! Starts the tour once the frame has been shown and laid out.
    void start();

private:
    void run();
    void tourWizard();
    void tourModule();
    void signOn(QWidget& login);
    void awaitSignedOn();
    //! The first shortcut whose caption starts with the module's name (its data source follows), or none.
    TShortcutItem* shortcutNamed(const QString& module) const;
    //! The report plug-in's shortcut, when there is one: its raw data window on the data source's data.
    void tourReports();
    //! The server administration plug-in's shortcut, when there is one: two of its configuration pages.
    void tourServerAdmin();
    void finish();
    void shot(QWidget& widget, const QString& name);
    //! Runs `steps` in the next modal window once it is up; what they leave open is cancelled.
    void inModal(std::function<void(QWidget& window)> steps);

    TfrmMain& m_frame;
    ScreenshotRecorder* m_recorder;
    AtEnd m_atEnd;
    QString m_account;
    QString m_password; // held only until it is typed
    bool m_finished = false;
    bool m_reportsToured = false;
    bool m_serverAdminToured = false;
};

} // namespace hgframe
