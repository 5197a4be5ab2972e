/*
 * Follows exceptions from throwing event handlers to the handler that ui::setExceptionHandler
 * registered for the nearest object up the parent chain, or else to the default handler. The forms
 * and objects below throw on purpose, from clicks, text changes, form events and a raw event.
 * Handlers made by recordInto write down which scope was reached, with which sender and text. The
 * tests then check that nothing escapes to the caller and that forms and the event loop carry on
 * afterwards.
 */
#include "ui/ExceptionRoute.h"

#include "ui/Form.h"
#include "ui/Handlers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Caught
{
    std::string scope;
    QObject* sender = nullptr;
    std::string text;
};

// The handler keeps a reference to the vector, so the vector must outlive each call of it. The
// scope name is copied, which lets several handlers share one vector and still be told apart.
ui::ExceptionHandler recordInto(std::vector<Caught>& caught, std::string scope)
{
    return [&caught, scope](QObject* sender, std::exception_ptr error) {
        caught.push_back({scope, sender, ui::describeException(error)});
    };
}

class TfrmThrowing : public ui::TForm
{
public:
    explicit TfrmThrowing(QWidget* parent) : ui::TForm(parent, ui::FormKind::Child)
    {
        btnGo = new QPushButton("Go", this);
        // Connected through ui::connect and not QObject::connect, because the former puts the
        // guard around the handler. Qt does not support exceptions passing through its signal
        // delivery.
        ui::connect(btnGo, &QPushButton::clicked, this, &TfrmThrowing::btnGoClick);
    }

    void btnGoClick() { throw std::runtime_error("no such VSET"); }
    void FormShow() override { throw std::logic_error("show failed"); }
    void FormCloseQuery(bool&) override { throw std::runtime_error("sign-off failed"); }

    QPushButton* btnGo = nullptr;
};

class TfrmEdit : public ui::TForm
{
public:
    TfrmEdit() : ui::TForm(nullptr, ui::FormKind::Child)
    {
        edtName = new QLineEdit(this);
        ui::connect(edtName, &QLineEdit::textChanged, this, &TfrmEdit::edtNameChange);
    }

    void edtNameChange(const QString& text)
    {
        if (text.contains('\\'))
            throw std::invalid_argument("a name holds no backslash");
        // Reached only for text without a backslash, so names lists just the changes whose handler
        // ran to its end.
        names.push_back(text);
    }

    QLineEdit* edtName = nullptr;
    std::vector<QString> names;
};

// An object whose event handler lets an exception out without the guard.
class Unguarded : public QObject
{
public:
    // Registering the type at run time yields a number that Qt has not given to another registered
    // event.
    static inline const QEvent::Type Poke = static_cast<QEvent::Type>(QEvent::registerEventType());

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == Poke)
            throw std::runtime_error("unguarded");
        // Other events still need the base class, which handles timers, queued calls and deferred
        // deletion.
        return QObject::event(event);
    }
};

} // namespace

TEST(ExceptionRoute, ThrowingClickHandlerReachesTheModuleHandlerAndTheLoopGoesOn)
{
    std::vector<Caught> caught;
    QWidget host;
    ui::setExceptionHandler(&host, recordInto(caught, "shell"));
    TfrmThrowing form(&host);
    ui::setExceptionHandler(&form, recordInto(caught, "module")); // the nearer scope wins

    QTest::mouseClick(form.btnGo, Qt::LeftButton);
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].scope, "module");
    // The sender is the form, the receiver named in ui::connect, and not the button that was
    // clicked.
    EXPECT_EQ(caught[0].sender, &form);
    EXPECT_EQ(caught[0].text, "std::runtime_error: no such VSET");

    bool later = false;
    // The timer fires only if the event loop still delivers events after the exception. The second
    // click shows that the connection has survived as well.
    QTimer::singleShot(0, &form, [&] { later = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    QTest::mouseClick(form.btnGo, Qt::LeftButton);
    EXPECT_EQ(caught.size(), 2u);
}

TEST(ExceptionRoute, HandlersGetTheSignalArguments)
{
    std::vector<Caught> caught;
    TfrmEdit form;
    ui::setExceptionHandler(&form, recordInto(caught, "module"));
    form.edtName->setText("QN01");
    // The literal holds a single backslash, so the handler throws before it stores the text and
    // names keeps only QN01.
    form.edtName->setText("QN\\01");
    EXPECT_EQ(form.names, std::vector<QString>{"QN01"});
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].text, "std::invalid_argument: a name holds no backslash");

    QPushButton button;
    button.setCheckable(true);
    // The lambda keeps its own vector between calls. The throw on the second toggle comes only if
    // both calls run the same stored copy.
    ui::connect(&button, &QPushButton::toggled, &form, [states = std::vector<bool>()](bool on) mutable {
        states.push_back(on);
        if (states.size() == 2)
            throw std::runtime_error("second toggle");
    });
    button.toggle();
    button.toggle();
    EXPECT_EQ(caught.size(), 2u);
}

TEST(ExceptionRoute, FormEventsAreGuardedAndAFailedCloseQueryKeepsTheForm)
{
    std::vector<Caught> caught;
    QWidget host;
    ui::setExceptionHandler(&host, recordInto(caught, "module"));
    TfrmThrowing form(&host);
    // Showing the host shows its child form too, which runs FormShow. The handler sits on the
    // host, so the lookup has to climb from the form to its parent.
    host.show();
    ASSERT_EQ(caught.size(), 1u); // FormShow
    EXPECT_EQ(caught[0].text, "std::logic_error: show failed");
    EXPECT_TRUE(form.isVisible());

    // FormCloseQuery threw before it could agree, and that counts as a refusal: close() returns
    // false and the form stays up.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[1].text, "std::runtime_error: sign-off failed");
}

TEST(ExceptionRoute, SendersOutsideEveryScopeReachTheDefaultHandler)
{
    std::vector<Caught> caught;
    ui::setDefaultExceptionHandler(recordInto(caught, "default"));
    QObject orphan;
    // An int carries no message, so the description is the bare type name. guarded returns false
    // when the function threw and true when it finished.
    EXPECT_FALSE(ui::guarded(&orphan, [] { throw 42; }));
    EXPECT_TRUE(ui::guarded(&orphan, [] {}));
    // The default handler is shared by the whole process and refers to this test's local vector,
    // so it has to be taken out before the test ends.
    ui::setDefaultExceptionHandler({});
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].scope, "default");
    EXPECT_EQ(caught[0].text, "int");
}

TEST(ExceptionRoute, RemovedOrThrowingHandlersDoNotLetTheExceptionOut)
{
    std::vector<Caught> caught;
    QObject outer;
    QObject inner(&outer);
    ui::setExceptionHandler(&outer, recordInto(caught, "outer"));
    ui::setExceptionHandler(&inner, [](QObject*, std::exception_ptr) { throw std::runtime_error("handler broke"); });
    EXPECT_FALSE(ui::guarded(&inner, [] { throw std::runtime_error("first"); })); // logged, not rethrown
    // A handler that throws is not followed by the next scope: outer hears nothing of either
    // exception.
    EXPECT_TRUE(caught.empty());

    // An empty handler removes the scope, so the next lookup passes inner and ends at its parent,
    // outer.
    ui::setExceptionHandler(&inner, {});
    ui::guarded(&inner, [] { throw std::runtime_error("second"); });
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].scope, "outer");
}

TEST(ExceptionRoute, ApplicationCatchesWhatAnUnguardedEventHandlerLetsOut)
{
    std::vector<Caught> caught;
    Unguarded object;
    ui::setExceptionHandler(&object, recordInto(caught, "module"));
    // The queue owns the posted event and deletes it after delivery. No ui::connect or ui::guarded
    // lies on this path, so the catch has to happen where the application delivers the event.
    QCoreApplication::postEvent(&object, new QEvent(Unguarded::Poke));
    QCoreApplication::sendPostedEvents(&object);
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].text, "std::runtime_error: unguarded");
}
