// The dialog service: every message box, confirmation and input box of the programs goes through it. In a
// program the boxes are Qt's; a test installs a responder of its own that answers them and records what was
// asked (ui/testing/ScriptedResponder.h), so that logic behind a box can run without a person.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"
#include "ui/ModalResult.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace ui {

//! The look of a box: its icon and its default caption.
enum class MessageKind
{
    Error,        //!< caption "Error"
    Warning,      //!< caption "Warning"
    Information,  //!< caption "Information"
    Confirmation, //!< caption "Confirm", question icon
    Plain,        //!< no icon; caption the application's name
};

//! The buttons a box offers, named by the modal result each one gives.
class HG_UI_EXPORT Buttons
{
public:
    Buttons(std::initializer_list<ModalResult> results);

    bool contains(ModalResult result) const;
    //! The buttons in the order of their numbers (OK, Cancel, Abort, Retry, Ignore, Yes, No).
    std::vector<ModalResult> list() const;
    bool operator==(const Buttons&) const = default;

private:
    unsigned m_bits = 0;
};

struct MessageRequest
{
    MessageKind kind = MessageKind::Information;
    QString caption; //!< empty: the kind's default caption
    QString text;
    Buttons buttons{ModalResult::Ok};
    ModalResult defaultButton = ModalResult::None; //!< None: the first of the buttons
};

struct InputRequest
{
    QString caption;
    QString prompt;
    QString value; //!< the text the edit box starts with
};

//! Answers the boxes. The service hands each request with its caption and default button filled in.
class HG_UI_EXPORT DialogResponder
{
public:
    virtual ~DialogResponder() = default;
    //! The button chosen.
    virtual ModalResult message(const MessageRequest& request) = 0;
    //! The text entered, std::nullopt when the box was cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
};

//! Shows a message box and waits for its answer (a nested event loop runs meanwhile).
HG_UI_EXPORT ModalResult messageBox(MessageRequest request);
HG_UI_EXPORT ModalResult messageBox(MessageKind kind, const QString& text, Buttons buttons = {ModalResult::Ok},
                                    ModalResult defaultButton = ModalResult::None, const QString& caption = {});
//! Shows an input box; std::nullopt when cancelled.
HG_UI_EXPORT std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value);

//! Routes the boxes to the responder (nullptr: Qt's boxes again) and returns the one routed to before.
HG_UI_EXPORT DialogResponder* setDialogResponder(DialogResponder* responder);

} // namespace ui
