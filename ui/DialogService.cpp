/*
 * Fills the gaps in each message request before a responder sees it, so the responder gets a
 * caption, at least one button and a default that is among the buttons. Both messageBox() and
 * inputBox() go through s_responder, which points at the built-in Qt responder until
 * setDialogResponder() swaps it. A Buttons set is a bit mask, and list() turns it back into
 * results. The Qt responder uses that list twice, to build the box and to translate the click
 * back.
 */
#include "ui/DialogService.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <cassert>
#include <utility>

namespace ui {

namespace {

// list() walks this table, so a result missing here is not offered even if its bit is set. The
// caller's order does not count: {No, Yes} comes back as Yes, No.
constexpr ModalResult s_buttonOrder[] = {ModalResult::Ok,    ModalResult::Cancel, ModalResult::Abort,
                                         ModalResult::Retry, ModalResult::Ignore, ModalResult::Yes,
                                         ModalResult::No};

constexpr unsigned bitOf(ModalResult result)
{
    return 1u << static_cast<int>(result);
}

QMessageBox::StandardButton standardButton(ModalResult result)
{
    switch (result) {
    case ModalResult::Ok:
        return QMessageBox::Ok;
    case ModalResult::Cancel:
        return QMessageBox::Cancel;
    case ModalResult::Abort:
        return QMessageBox::Abort;
    case ModalResult::Retry:
        return QMessageBox::Retry;
    case ModalResult::Ignore:
        return QMessageBox::Ignore;
    case ModalResult::Yes:
        return QMessageBox::Yes;
    case ModalResult::No:
        return QMessageBox::No;
    case ModalResult::None:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

QString defaultCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("Error");
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirm");
    case MessageKind::Plain:
        break;
    }
    return QCoreApplication::applicationName();
}

// A modal dialog comes first, so that a box opened from it stands over that dialog. With no active
// window the result is null and the box has no parent.
QWidget* boxParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The boxes of a running program.
class QtResponder final : public DialogResponder
{
public:
    ModalResult message(const MessageRequest& request) override
    {
        QMessageBox box(iconOf(request.kind), request.caption, request.text, QMessageBox::NoButton, boxParent());
        for (ModalResult result : request.buttons.list())
            box.addButton(standardButton(result));
        // Qt looks the default up among the buttons already added, so this must follow the loop.
        box.setDefaultButton(standardButton(request.defaultButton));
        const int chosen = box.exec();
        for (ModalResult result : request.buttons.list()) {
            if (chosen == standardButton(result))
                return result;
        }
        // Reached when the box ended without one of the offered buttons: Cancel if it was offered,
        // otherwise the default.
        return request.buttons.contains(ModalResult::Cancel) ? ModalResult::Cancel : request.defaultButton;
    }

    std::optional<QString> input(const InputRequest& request) override
    {
        QInputDialog box(boxParent());
        box.setWindowTitle(request.caption);
        box.setLabelText(request.prompt);
        box.setTextValue(request.value);
        // Accepting an empty text still returns a string; only a box that was not accepted gives
        // std::nullopt.
        if (box.exec() != QDialog::Accepted)
            return std::nullopt;
        return box.textValue();
    }
};

QtResponder s_qtResponder;
// Not owned: an installed responder must stay alive until another one replaces it.
DialogResponder* s_responder = &s_qtResponder;

} // namespace

Buttons::Buttons(std::initializer_list<ModalResult> results)
{
    for (ModalResult result : results) {
        assert(result != ModalResult::None);
        m_bits |= bitOf(result);
    }
}

bool Buttons::contains(ModalResult result) const
{
    return result != ModalResult::None && (m_bits & bitOf(result)) != 0;
}

std::vector<ModalResult> Buttons::list() const
{
    std::vector<ModalResult> results;
    for (ModalResult result : s_buttonOrder) {
        if (contains(result))
            results.push_back(result);
    }
    return results;
}

ModalResult messageBox(MessageRequest request)
{
    if (request.caption.isEmpty())
        request.caption = defaultCaption(request.kind);
    if (request.buttons.list().empty())
        request.buttons = {ModalResult::Ok};
    // None is never contained, so it ends here too: {No, Yes} with None gets Yes. The empty set
    // must be filled first, because front() needs an element.
    if (!request.buttons.contains(request.defaultButton))
        request.defaultButton = request.buttons.list().front();
    return s_responder->message(request);
}

ModalResult messageBox(MessageKind kind, const QString& text, Buttons buttons, ModalResult defaultButton,
                       const QString& caption)
{
    return messageBox(MessageRequest{kind, caption, text, std::move(buttons), defaultButton});
}

std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value)
{
    return s_responder->input(InputRequest{caption, prompt, value});
}

DialogResponder* setDialogResponder(DialogResponder* responder)
{
    // Qt's own responder is reported as nullptr, so a caller can restore the earlier state by
    // passing the returned value back in.
    DialogResponder* previous = s_responder == &s_qtResponder ? nullptr : s_responder;
    s_responder = responder ? responder : &s_qtResponder;
    return previous;
}

} // namespace ui
