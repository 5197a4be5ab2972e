// The base of the two generic report forms (list and memo report): a hidden child of the main form's client panel,
// caption "Generic Report", that holds a report's settings until its preview is shown and is freed when it closes.
// The preview is the report's only window; from it the user prints on the main form's printer.
//
// Every caller follows one order: create the form in the client panel and give it the main form; set the form's
// options; SetupReport; then previewAndRelease, which sets the report title (the preview's caption), shows the
// preview, lets pending messages run and releases the form.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"
#include "ui/Report.h"

#include <QString>

namespace arkadmin {

class TfrmMain;

class TReportForm : public ui::TForm
{
public:
    //! `parent` is the main form's client panel.
    explicit TReportForm(QWidget* parent);

    TfrmMain* frmMain = nullptr;

    //! The report title: the preview window's caption.
    void setReportTitle(const QString& title) { m_reportTitle = title; }
    const QString& reportTitle() const { return m_reportTitle; }

    //! The laid-out pages (none when there is nothing to print or the form has closed).
    ui::report::Document document();
    //! Shows the preview of the pages; nothing when there are none. Modal: the form may be gone when it returns.
    void Preview();

    //! Set once the form has closed (a coding error in SetupReport closes it); a closed form prints nothing.
    bool closed() const { return m_closed; }

    void FormClose(ui::CloseAction& action) override;

protected:
    //! The report with the form's settings; called only while the form is open.
    virtual ui::report::Report buildReport() = 0;
    //! The system's name for the data-source line.
    QString dataSource() const;
    //! The date and time of printing, in the workstation's short format.
    static QString printedAt();

private:
    QString m_reportTitle;
    bool m_closed = false;
};

//! The last steps of every caller: the report title, the preview, pending messages, the release. The form is
//! released only when it is still alive after the modal preview.
void previewAndRelease(TReportForm* form, const QString& reportTitle);

} // namespace arkadmin
