/*
 * Drives the life of a ui::TForm: showing, modal results, close queries, close actions and
 * deletion. TfrmSample lets a test choose its answers to the close events and counts the calls.
 * ShowModal blocks until the form closes, so a test first queues its user actions with whenModal,
 * and they run inside the modal loop. Deletion is deferred, so tests flush the DeferredDelete
 * events by hand and watch a QPointer turn null.
 */
#include "ui/Form.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/testing/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using ui::CloseAction;
using ui::ModalResult;

namespace {

// A dialog as the programs build them: an edit, OK (default, modal result OK) and Cancel (cancel button).
class TfrmSample : public ui::TForm
{
public:
    explicit TfrmSample(QWidget* owner = nullptr) : ui::TForm(owner)
    {
        setWindowTitle("Sample");
        auto* layout = new QVBoxLayout(this);
        edtName = new QLineEdit(this);
        btnOK = new QPushButton("OK", this);
        btnCancel = new QPushButton("Cancel", this);
        layout->addWidget(edtName);
        layout->addWidget(btnOK);
        layout->addWidget(btnCancel);
        // A click on a button with a modal result ends ShowModal with that result. The default and
        // cancel roles set below let Return and Escape click the same buttons.
        setButtonModalResult(btnOK, ModalResult::Ok);
        setButtonModalResult(btnCancel, ModalResult::Cancel);
        setDefaultButton(btnOK);
        setCancelButton(btnCancel);
    }

    void FormShow() override { ++shows; }
    void FormCloseQuery(bool& canClose) override
    {
        // Counted before the answer is given, so refused attempts are included.
        ++closeQueries;
        canClose = allowClose;
    }
    void FormClose(CloseAction& action) override { action = closeAction; }

    QLineEdit* edtName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    int shows = 0;
    int closeQueries = 0;
    bool allowClose = true;
    CloseAction closeAction = CloseAction::Hide;
};

// Runs the action once the next event loop (the modal one) is running.
void whenModal(std::function<void()> action)
{
    // A zero timer cannot fire until an event loop runs, so queueing it just before ShowModal
    // makes the modal loop run it. Actions may capture the test's locals by reference, because
    // ShowModal keeps that stack frame alive.
    QTimer::singleShot(0, std::move(action));
}

} // namespace

TEST(Form, ReleasedInItsOwnHandlerIsFreedAfterTheHandlerReturns)
{
    auto* form = new TfrmSample;
    // A QPointer becomes null when its object is destroyed, so it can be tested after the raw
    // pointer has gone stale.
    QPointer<TfrmSample> watch(form);
    bool aliveAfterRelease = false;
    ui::connect(form->btnOK, &QPushButton::clicked, form, [form, &aliveAfterRelease] {
        form->release();
        form->Hint = "Modified"; // the handler goes on using its form
        aliveAfterRelease = form->edtName != nullptr;
    });

    form->btnOK->click();
    ASSERT_TRUE(watch);
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_EQ(watch->Hint, "Modified");

    // No event loop runs here, so the pending deletion is carried out only when its events are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch);
}

TEST(Form, ShowModalEndsWithTheResultOfTheButtonClicked)
{
    TfrmSample form;
    whenModal([&] {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        QTest::keyClicks(form.edtName, "VSET1");
        form.btnOK->click();
    });
    EXPECT_EQ(form.ShowModal(), ModalResult::Ok);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.edtName->text(), "VSET1");
    EXPECT_EQ(form.shows, 1);
    // One click asks once. A second query would put the user's save question up twice in a form
    // that asks one.
    EXPECT_EQ(form.closeQueries, 1);
}

TEST(Form, ReturnAndEscapeClickTheDefaultAndCancelButtons)
{
    struct Case
    {
        Qt::Key key;
        bool defaultEnabled;
        ModalResult expected;
    };
    const Case cases[] = {
        {Qt::Key_Return, true, ModalResult::Ok},
        {Qt::Key_Enter, true, ModalResult::Ok},
        {Qt::Key_Escape, true, ModalResult::Cancel},
        // A disabled default button is not clicked; the form stays until Escape.
        {Qt::Key_Return, false, ModalResult::Cancel},
    };
    for (const Case& c : cases) {
        TfrmSample form;
        form.btnOK->setEnabled(c.defaultEnabled);
        whenModal([&] {
            form.edtName->setFocus();
            QTest::keyClick(form.edtName, c.key);
            // With OK disabled, Return leaves the result at None, and without this Escape
            // ShowModal would never return. In the other cases the first key has already set a
            // result.
            if (form.modalResult() == ModalResult::None)
                QTest::keyClick(form.edtName, Qt::Key_Escape);
        });
        EXPECT_EQ(form.ShowModal(), c.expected) << "key " << c.key;
    }
}

TEST(Form, RefusedCloseKeepsTheModalFormOpen)
{
    TfrmSample form;
    form.allowClose = false;
    whenModal([&] {
        form.btnOK->click();
        // Queued so that the modal loop deals with the click and its refused close first. Checked
        // directly after click(), the result might not have been reset yet.
        QMetaObject::invokeMethod(
            &form,
            [&] {
                // The close was refused: the result went back to None and the form is still up.
                EXPECT_TRUE(form.isVisible());
                EXPECT_EQ(form.modalResult(), ModalResult::None);
                // The form must agree from here on, or ShowModal would keep the test waiting.
                form.allowClose = true;
                form.close(); // the window's close gives Cancel
            },
            Qt::QueuedConnection);
    });
    EXPECT_EQ(form.ShowModal(), ModalResult::Cancel);
    // One query for the refused OK and one for the close that went through.
    EXPECT_EQ(form.closeQueries, 2);
}

TEST(Form, CloseActionFreeReleasesTheFormAfterShowModal)
{
    QPointer<TfrmSample> form = new TfrmSample;
    form->closeAction = CloseAction::Free;
    whenModal([&] { form->btnOK->click(); });
    // Free only schedules the deletion, so the result comes back while the form still exists.
    EXPECT_EQ(form->ShowModal(), ModalResult::Ok);
    ASSERT_TRUE(form); // the caller may still read it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

TEST(Form, FormDestroyedWhileModalEndsShowModalWithCancel)
{
    QWidget owner;
    auto* form = new TfrmSample(&owner);
    QPointer<TfrmSample> watch(form);
    // The form is deleted while its own ShowModal is still on the stack, so that call has to
    // notice the loss and return Cancel without touching the form again. Deleting a child also
    // takes it off its parent, so owner does not delete it twice.
    whenModal([form] { delete form; });
    EXPECT_EQ(form->ShowModal(), ModalResult::Cancel);
    EXPECT_FALSE(watch);
}

TEST(Form, NonModalCloseFollowsTheCloseAction)
{
    struct Case
    {
        CloseAction action;
        bool visibleAfter;
        bool freed;
    };
    const Case cases[] = {
        {CloseAction::Hide, false, false},
        {CloseAction::None, true, false},
        {CloseAction::Free, false, true},
    };
    for (const Case& c : cases) {
        QPointer<TfrmSample> form = new TfrmSample;
        form->closeAction = c.action;
        form->show();
        form->close();
        // Without this flush the Free case would still find the form alive, since close() only
        // schedules its deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.freed) << static_cast<int>(c.action);
        if (form) {
            EXPECT_EQ(form->isVisible(), c.visibleAfter) << static_cast<int>(c.action);
            // Hide and None leave the form alive, and it has no owner to delete it.
            delete form;
        }
    }
}

TEST(Form, PictureOfADialog)
{
    TfrmSample form;
    form.edtName->setText("VSET1");
    form.resize(240, 120);
    EXPECT_FALSE(ui::testing::saveScreenshot(form, "sample-dialog").isEmpty());
}
