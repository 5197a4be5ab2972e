// TForm: the base of every form (Tfrm<Name>). Beyond a QWidget it gives what the programs expect of a form: the
// free `Tag` and the result text `Hint`, a modal result and `ShowModal`, the close protocol (FormCloseQuery,
// FormClose with a close action), release from inside its own handlers, default and cancel buttons, and the
// form events as virtual handlers that run through the exception guard. Every live form is listed by the
// screen object in the order of creation.
//
// A form is either a window of its own (dialogs; the owner keeps it alive and it stands over the owner) or a
// child embedded in its parent (main forms in host windows, working windows in a panel).
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"
#include "ui/ModalResult.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QAbstractButton;
class QEventLoop;

namespace ui {

enum class FormKind
{
    Window, //!< a top-level window owned by its owner
    Child,  //!< embedded in its parent widget
};

//! What closing does with the form; FormClose may change it.
enum class CloseAction
{
    None,     //!< the form stays
    Hide,     //!< the form is hidden (the default)
    Free,     //!< the form is hidden and released
    Minimize, //!< the form is minimised
};

class HG_UI_EXPORT TForm : public QWidget
{
    Q_OBJECT

public:
    explicit TForm(QWidget* owner = nullptr, FormKind kind = FormKind::Window);
    ~TForm() override;

    intptr_t Tag = 0; //!< free for the program (request tags)
    QString Hint;     //!< the text a dialog leaves for its opener ("Modified", "Shutdown", "Switch")

    //! Shows the form as an application-modal window and runs a nested event loop until its modal result is set
    //! and it may close (FormCloseQuery, FormClose). Returns the result; Cancel when the form was destroyed
    //! meanwhile (then the caller must not touch it). The form must be hidden when this is called.
    ModalResult ShowModal();

    ModalResult modalResult() const { return m_modalResult; }
    //! While the form is modal, a result other than None ends ShowModal when control is back in the modal loop
    //! (events already due in the same pass of the loop are still handled) and the form may close; a refused
    //! close sets the result back to None. Outside ShowModal it is only stored.
    void setModalResult(ModalResult result);

    //! Frees the form when control returns to the event loop, so that the running handler may finish.
    void release();

    //! A click on the button sets this modal result (the button's own click handler runs as well).
    void setButtonModalResult(QAbstractButton* button, ModalResult result);
    //! Return and Enter that no control takes click this button while it is enabled.
    void setDefaultButton(QAbstractButton* button);
    //! Escape that no control takes clicks this button while it is enabled.
    void setCancelButton(QAbstractButton* button);

    // Form events. Each runs through the exception guard; an exception in FormCloseQuery or FormClose refuses
    // the close.
    virtual void FormShow() {}
    virtual void FormHide() {}
    virtual void FormActivate() {}
    virtual void FormDeactivate() {}
    virtual void FormResize() {}
    virtual void FormCloseQuery(bool& /*canClose*/) {}
    virtual void FormClose(CloseAction& /*action*/) {}

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    //! Runs the close protocol; the action it settled on, None when the form stays.
    CloseAction closeQuery();

    ModalResult m_modalResult = ModalResult::None;
    QEventLoop* m_modalLoop = nullptr; // set while ShowModal runs
    bool m_releaseAfterModal = false;
    bool m_active = false; // the last activation state FormActivate or FormDeactivate reported
    QPointer<QAbstractButton> m_defaultButton;
    QPointer<QAbstractButton> m_cancelButton;
};

} // namespace ui
