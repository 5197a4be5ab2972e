// TWorkingWindow: the base of the report plug-in's working windows (chart, raw data, combination, activity
// monitor, activity-log browser and reports). Each is a child of the main window's work area, registered with
// the shell as a working window; the main window creates it, runs its set-up and frees it when the set-up fails.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <QPointer>

class QPrinter;

namespace arkeo {

class TfrmMain;

class TWorkingWindow : public ui::TForm
{
public:
    //! A child of `workArea` (the main window's Panel1).
    explicit TWorkingWindow(QWidget* workArea);

    //! Prepares the window for the main window; false: the set-up failed (the box has been shown) and the main
    //! window frees it.
    virtual bool Setup(TfrmMain& main);
    //! The main window's Print on this window. By default the window's image on one page.
    virtual void PrintWindow(QPrinter& printer);

    //! The main window, none once it has gone.
    TfrmMain* main() const;

    void FormClose(ui::CloseAction& action) override;

protected:
    //! Prints the window's picture, scaled to fit the page and centred on it.
    void printImage(QPrinter& printer);

private:
    QPointer<TfrmMain> m_main;
};

} // namespace arkeo
