/*
 * Runs a form's modal loop, close protocol and event handlers. A close request takes one of two
 * paths through closeQuery(): a modal form turns it into a modal result and ShowModal() asks,
 * otherwise closeEvent() asks and acts on the answer. m_modalLoop tells the two apart; it points
 * at a loop on ShowModal()'s stack and must be null once that call has ended.
 */
#include "ui/Form.h"

#include "ui/ExceptionRoute.h"
#include "ui/Screen.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>

#include <cassert>

namespace ui {

TForm::TForm(QWidget* owner, FormKind kind) : QWidget(owner, kind == FormKind::Window ? Qt::Dialog : Qt::Widget)
{
    Screen::instance().addForm(this);
}

TForm::~TForm()
{
    Screen::instance().removeForm(this);
    if (m_modalLoop)
        m_modalLoop->exit(); // ShowModal sees the form gone and returns Cancel
}

ModalResult TForm::ShowModal()
{
    assert(!m_modalLoop && !isVisible() && "ShowModal needs a hidden form that is not modal already");
    // Cleared when the form is destroyed, so the loop below can tell without touching a member.
    QPointer<TForm> self(this);
    const Qt::WindowModality previousModality = windowModality();
    m_modalResult = ModalResult::None;
    m_releaseAfterModal = false;
    // Qt applies a changed modality only when the window is next shown, so this comes before
    // show().
    setWindowModality(Qt::ApplicationModal);
    show();

    QEventLoop loop;
    m_modalLoop = &loop;
    for (;;) {
        loop.exec(QEventLoop::DialogExec);
        if (!self)
            return ModalResult::Cancel;
        // The other ways out of exec() set a result or destroy the form. Quitting skips
        // closeQuery(), so the form cannot refuse it.
        if (m_modalResult == ModalResult::None) {
            m_modalResult = ModalResult::Cancel; // the application is quitting
            break;
        }
        if (closeQuery() != CloseAction::None)
            break;
        // Without this reset, a later quit would look like a repeat of the refused result.
        m_modalResult = ModalResult::None;
    }
    m_modalLoop = nullptr;
    hide();
    setWindowModality(previousModality);
    // Deletion is only scheduled here, so the result can still be read below.
    if (m_releaseAfterModal)
        release();
    return m_modalResult;
}

void TForm::setModalResult(ModalResult result)
{
    m_modalResult = result;
    // exit() only asks the loop to stop. If several results are set before it does, the last one
    // counts.
    if (m_modalLoop && result != ModalResult::None)
        m_modalLoop->exit();
}

void TForm::release()
{
    deleteLater();
}

void TForm::setButtonModalResult(QAbstractButton* button, ModalResult result)
{
    connect(button, &QAbstractButton::clicked, this, [this, result] { setModalResult(result); });
}

void TForm::setDefaultButton(QAbstractButton* button)
{
    m_defaultButton = button;
}

void TForm::setCancelButton(QAbstractButton* button)
{
    m_cancelButton = button;
}

CloseAction TForm::closeQuery()
{
    bool canClose = true;
    if (!guarded(this, [&] { FormCloseQuery(canClose); }) || !canClose)
        return CloseAction::None;
    CloseAction action = CloseAction::Hide;
    if (!guarded(this, [&] { FormClose(action); }))
        return CloseAction::None;
    // A modal form is still needed by ShowModal(), so the release is noted and done after hiding.
    if (m_modalLoop && action == CloseAction::Free)
        m_releaseAfterModal = true;
    return action;
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window, and do not count as FormShow.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

void TForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        guarded(this, [this] { FormHide(); });
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded(this, [this] { FormResize(); });
}

void TForm::closeEvent(QCloseEvent* event)
{
    // Refusing first means that only Hide and Free, which accept the event, let Qt hide the
    // window.
    event->ignore();
    if (m_modalLoop) {
        setModalResult(ModalResult::Cancel); // ShowModal runs the close protocol
        return;
    }
    switch (closeQuery()) {
    case CloseAction::None:
        break;
    case CloseAction::Hide:
        event->accept();
        break;
    case CloseAction::Free:
        event->accept();
        release();
        break;
    case CloseAction::Minimize:
        showMinimized();
        break;
    }
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    const auto clickIfEnabled = [event](QAbstractButton* button) {
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        event->accept();
        button->click();
        return true;
    };
    // Enter on the numeric keypad arrives with KeypadModifier; Ctrl+Return and the like are left
    // alone.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && clickIfEnabled(m_defaultButton))
            return;
        if (event->key() == Qt::Key_Escape && clickIfEnabled(m_cancelButton))
            return;
    }
    // The base class ignores the key, so from an embedded form it travels on to the parent.
    QWidget::keyPressEvent(event);
}

void TForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() == m_active)
        return;
    // Stored before the handler runs: if FormActivate opens a box, the nested deactivation is
    // compared with the new state and reported.
    m_active = isActiveWindow();
    guarded(this, [this] { m_active ? FormActivate() : FormDeactivate(); });
}

} // namespace ui
