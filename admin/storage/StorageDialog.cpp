/*
 * Carries a storage dialog from opening to result: it shows controls by release and privilege,
 * refuses bad input, sends command lines and gathers their replies. sendRequest disables the
 * action buttons, takes a new Tag and remembers the request's kind; ProcessMsg passes the answer
 * with that kind to Reply, where the read methods and collect judge it. A request stays
 * outstanding until requestEnded, so a finished answer has to lead there or to the next command.
 * runDialog sets frmMain before the dialog is shown, and the sending methods need it.
 */
#include "admin/storage/StorageDialog.h"

#include "admin/browser/SyncQueries.h"
#include "admin/frame/Advisory.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/Privileges.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/Schedule.h"

#include "ui/Screen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace arkadmin {

namespace {

//! Drops the typed characters of a key outside the filter; keys without text (navigation) and control keys pass.
class KeyFilterObject : public QObject
{
public:
    KeyFilterObject(QLineEdit* edit, storage::KeyFilter filter) : QObject(edit), m_filter(filter) {}

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        // Only key presses are seen: text pasted from the context menu or set by code passes
        // unfiltered, so a value still needs its check when the line is built.
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        for (QChar ch : text) {
            const char16_t code = ch.unicode();
            // Codes from 0x80 up are refused before the cast, which would keep only the low byte:
            // U+0141 would become 0x41 and be judged as the letter A.
            if (code >= 0x80 ? true : !storage::keyPasses(m_filter, char(code)))
                return true;
        }
        return false;
    }

private:
    storage::KeyFilter m_filter;
};

} // namespace

TStorageDialog::TStorageDialog(QWidget* owner) : TPCForm(owner, ui::FormKind::Window) {}

TStorageDialog::~TStorageDialog() = default;

bool TStorageDialog::canSchedule() const
{
    return frmMain && TfrmMain::HasPrivs(frmMain->Privs, Priv::SCHEDULE, int(PrivMode::Any));
}

std::string TStorageDialog::release() const
{
    return frmMain ? frmMain->QNVer.Release : std::string();
}

bool TStorageDialog::releaseAtLeast(std::string_view gate) const
{
    return GenFuncs::ReleaseAtLeast(release(), gate);
}

bool TStorageDialog::olderBuild() const
{
    return frmMain && frmMain->OlderBuild();
}

// The gate is only noted here and applied in FormShow, because frmMain, which knows the release,
// is set by runDialog after the dialog was constructed.
void TStorageDialog::gateControl(QWidget* control, std::string_view gate)
{
    m_gates.push_back({control, std::string(gate)});
}

// FormShow disables the button after the opener's preset, so values filled in beforehand do not
// count as changes. textEdited and activated answer to the user alone, while toggled also comes
// when code changes a check box.
void TStorageDialog::enableOnChange(QAbstractButton* button, std::initializer_list<QWidget*> inputs)
{
    m_startDisabled.emplace_back(button);
    const QPointer<QAbstractButton> target(button);
    const auto enable = [target] {
        if (target)
            target->setEnabled(true);
    };
    for (QWidget* input : inputs) {
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            connect(edit, &QLineEdit::textEdited, button, enable);
        else if (auto* box = qobject_cast<QComboBox*>(input)) {
            connect(box, &QComboBox::activated, button, enable);
            // In an editable list, typing is a change as much as picking an item.
            if (QLineEdit* typed = box->lineEdit())
                connect(typed, &QLineEdit::textEdited, button, enable);
        } else if (auto* check = qobject_cast<QAbstractButton*>(input))
            connect(check, &QAbstractButton::toggled, button, enable);
    }
}

void TStorageDialog::filterKeys(QLineEdit* edit, storage::KeyFilter filter)
{
    edit->installEventFilter(new KeyFilterObject(edit, filter));
}

// The field must be spelled as it is passed to the line builder, since refuse looks it up by that
// text. Adding a field again replaces its control.
void TStorageDialog::addField(std::string_view field, QWidget* control)
{
    m_fields[std::string(field)] = control;
}

void TStorageDialog::FormShow()
{
    if (btnSchedule)
        btnSchedule->setVisible(canSchedule());
    for (const Gate& gate : m_gates)
        if (gate.control)
            gate.control->setVisible(releaseAtLeast(gate.release));
    for (const QPointer<QAbstractButton>& button : m_startDisabled)
        if (button)
            button->setEnabled(false);
}

void TStorageDialog::FormClose(ui::CloseAction& /*action*/)
{
    // A reply that comes after the dialog closed finds no form with its tag.
    Tag = 0;
    m_outstanding = false;
}

// --- validation -------------------------------------------------------------------------------------------------

bool TStorageDialog::refuse(QWidget* control, const GenFuncs::MessageText& text)
{
    GenFuncs::ShowErrorBox(text);
    if (control)
        control->setFocus();
    return false;
}

bool TStorageDialog::refuse(const storage::Refusal& refusal)
{
    const auto found = m_fields.find(refusal.field);
    if (frmMain)
        frmMain->LogDebug("\r\n>> " + objectName().toStdString() + ": line refused: " + refusal.text);
    return refuse(found != m_fields.end() ? found->second.data() : nullptr, refusal.text);
}

bool TStorageDialog::confirm(const GenFuncs::MessageText& text)
{
    return GenFuncs::ConfirmBox(text, ui::ModalResult::Cancel);
}

// On std::nullopt a refusal has already been shown here, so callers just return.
std::optional<std::string> TStorageDialog::lineOf(storage::CommandLine& line, bool forSchedule)
{
    std::optional<std::string> text = forSchedule ? line.buildForSchedule() : line.build();
    if (!text && line.refusal())
        refuse(*line.refusal());
    return text;
}

// --- running ----------------------------------------------------------------------------------------------------

void TStorageDialog::setActionButtons(std::initializer_list<QAbstractButton*> buttons)
{
    m_actionButtons.assign(buttons.begin(), buttons.end());
}

bool TStorageDialog::isScheduleClick(const QObject* sender)
{
    return sender && sender->objectName() == QLatin1String("btnSchedule");
}

bool TStorageDialog::sendRequest(uint8_t kind, std::string_view line)
{
    // In a chain the next command is sent while the request still counts as outstanding. The
    // buttons are disabled by then, and noting them again would turn {true, true} into {false,
    // false}, which requestEnded would then restore.
    if (!m_outstanding) {
        m_enabledBefore.clear();
        for (const QPointer<QAbstractButton>& button : m_actionButtons)
            m_enabledBefore.push_back(button && button->isEnabled());
    }
    for (const QPointer<QAbstractButton>& button : m_actionButtons)
        if (button)
            button->setEnabled(false);
    m_outstanding = true;
    ReqKind = kind;
    Tag = frmMain->NextTag();
    // SendCLRequest may show a box during which the dialog is destroyed, so members are touched
    // afterwards only if self still stands.
    const QPointer<TStorageDialog> self(this);
    const bool sent = frmMain->SendCLRequest(true, CMD_TEXT, int32_t(Tag), line);
    if (!self)
        return false; // the refusal's box outlived the dialog
    if (!sent)
        requestEnded();
    return sent;
}

void TStorageDialog::requestEnded()
{
    // Each button returns to its state before the first command, so one that was disabled then
    // stays disabled. Before any request no state has been noted, and the buttons are enabled.
    for (size_t index = 0; index < m_actionButtons.size(); ++index)
        if (m_actionButtons[index])
            m_actionButtons[index]->setEnabled(index < m_enabledBefore.size() ? bool(m_enabledBefore[index]) : true);
    m_outstanding = false;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TStorageDialog::runInTask(std::string_view line)
{
    frmMain->OpenQNTask(line);
    setModalResult(ui::ModalResult::Ok);
}

void TStorageDialog::scheduleLine(std::string_view verb, std::string_view line)
{
    // The verb and its blank, then the rest as the schedule dialog's parameters.
    std::string_view rest;
    // The line has to begin with the verb and one blank: for STAGE, 5 characters, the rest starts
    // at 6. A line of the verb alone gives empty parameters.
    if (line.size() > verb.size() + 1)
        rest = line.substr(verb.size() + 1);
    const QPointer<TStorageDialog> self(this);
    handOver(verb, rest);
    // Closes with Ok even when the schedule dialog was cancelled, while handOver alone does so
    // only on Ok.
    if (self)
        setModalResult(ui::ModalResult::Ok);
}

ui::ModalResult TStorageDialog::handOver(std::string_view verb, std::string_view params, bool centreOnMain)
{
    TfrmMain* main = frmMain;
    const QPointer<TStorageDialog> self(this);
    const QPointer<TfrmSchedule> schedule(new TfrmSchedule(this)); // owned by this dialog
    schedule->selectCommand(verb);
    schedule->edtParams->setText(QString::fromStdString(std::string(params)));
    schedule->frmMain = main;
    if (centreOnMain)
        main->CentreForm(schedule.data());
    const ui::ModalResult result = main->ShowModalForm(*schedule);
    if (!self)
        return ui::ModalResult::Cancel; // the schedule dialog went with this one
    // As a child it would otherwise live until this dialog ends, one more for each use.
    delete schedule.data();
    if (result == ui::ModalResult::Ok)
        setModalResult(ui::ModalResult::Ok);
    return result;
}

// --- replies ----------------------------------------------------------------------------------------------------

void TStorageDialog::ProcessMsg(std::span<const uint8_t> message)
{
    // The order matters: takeRecord has the first claim on a message, then a status ends the
    // request, and only a message of ReplyType goes to Reply. Other types are dropped. The empty
    // test also guards message[0].
    if (!isVisible() || message.empty())
        return;
    if (takeRecord(message))
        return;
    if (message[0] == MT_STATUS) {
        // A status under the tag ends the request; the router has told what it needs to.
        requestEnded();
        return;
    }
    if (message[0] == ReplyType)
        Reply(ReqKind, message);
}

bool TStorageDialog::takeRecord(std::span<const uint8_t>)
{
    return false;
}

TStorageDialog::Change TStorageDialog::readChange(std::span<const uint8_t> message,
                                                  std::initializer_list<std::string_view> markers)
{
    const std::string text = replyText(message);
    // A marker outweighs an advisory: ShowAdvisory gets the text only when it holds none of the
    // markers. After Success the request is left outstanding, for the caller to send the next
    // command or call changeDone; the other outcomes end it here.
    Change outcome = Change::Other;
    for (std::string_view marker : markers)
        if (text.find(marker) != std::string::npos)
            outcome = Change::Success;
    if (outcome != Change::Success && GenFuncs::ShowAdvisory(text))
        outcome = Change::Advisory;
    if (outcome != Change::Success)
        requestEnded();
    return outcome;
}

TStorageDialog::Change TStorageDialog::readChangeAdvisoryFirst(std::span<const uint8_t> message)
{
    // Unlike in readChange no marker is needed: a text that ShowAdvisory does not take counts as
    // success.
    if (GenFuncs::ShowAdvisory(replyText(message))) {
        requestEnded();
        return Change::Advisory;
    }
    return Change::Success;
}

void TStorageDialog::changeDone(bool modified)
{
    if (modified)
        Hint = DialogHint::Modified;
    requestEnded();
    setModalResult(ui::ModalResult::Ok);
}

TStorageDialog::Pieces TStorageDialog::collect(std::span<const uint8_t> message, std::string_view tooMuch,
                                               bool usePartial)
{
    ReplyBuffer.setKeepPartial(usePartial);
    ReplyCut = false;
    const XMLCollector::Step step = ReplyBuffer.add(message);
    switch (step) {
    case XMLCollector::Step::Dropped:
        return Pieces::Wait;
    case XMLCollector::Step::TooMuch:
        GenFuncs::ShowErrorBox(tooMuch);
        // With usePartial the text gathered so far is still parsed, and ReplyCut tells
        // collectedFSETNames that its end may be broken off. Parse leaves the request outstanding,
        // so ending it is up to the caller.
        if (usePartial) {
            ReplyCut = true;
            return Pieces::Parse;
        }
        requestEnded();
        return Pieces::TooMuch;
    default:
        break;
    }
    // Only the first piece is searched, so the same words inside later data are not taken for an
    // error. XTNOFIND is tested before ShowAdvisory, which leaves it to the caller how to report a
    // missing object.
    if (ReplyBuffer.firstPiece()) {
        const std::string& text = ReplyBuffer.text();
        if (text.find("XTNOFIND") != std::string::npos) {
            ReplyBuffer.clear();
            requestEnded();
            return Pieces::NotFound;
        }
        if (GenFuncs::ShowAdvisory(text)) {
            ReplyBuffer.clear();
            requestEnded();
            return Pieces::Advisory;
        }
    }
    return step == XMLCollector::Step::Complete ? Pieces::Parse : Pieces::Wait;
}

std::vector<std::string> TStorageDialog::collectedFSETNames()
{
    // The text is copied because the buffer is cleared before ParseFSETList reads it. The request
    // stays outstanding.
    const std::string reply =
        ReplyCut ? sync::closeAtLastRecord(ReplyBuffer.text(), "FSETINFO") : std::string(ReplyBuffer.text());
    ReplyBuffer.clear();
    std::vector<std::string> names;
    if (!reply.empty())
        GenFuncs::ParseFSETList(reply, names);
    return names;
}

std::unique_ptr<TXMLData> TStorageDialog::readDocument(std::string_view id)
{
    auto xml = std::make_unique<TXMLData>(ReplyBuffer.text());
    ReplyBuffer.clear();
    requestEnded();
    if (xml->Valid())
        return xml;
    GenFuncs::ShowErrorBox(xml->ErrorText() + " (" + std::string(id) + ")");
    return nullptr;
}

std::unique_ptr<TXMLData> TStorageDialog::readObject(std::span<const uint8_t> message, std::string_view id)
{
    // A null result also stands for a reply with more pieces to come, so callers must not take it
    // for a failure; failures have shown their box already.
    switch (collect(message, "There is too much data to be processed correctly.")) {
    case Pieces::Parse:
        return readDocument(id);
    case Pieces::NotFound:
        // The storage manager's not-found line is its answer for the object.
        GenFuncs::ShowAdvisory(replyText(message));
        return nullptr;
    default:
        return nullptr;
    }
}

std::optional<std::string> TStorageDialog::readPlainObject(std::span<const uint8_t> message)
{
    // The outcomes are those of readObject, but the text is returned as it came, without parsing.
    switch (collect(message, "There is too much data to be processed correctly.")) {
    case Pieces::Parse: {
        std::string text(ReplyBuffer.text());
        ReplyBuffer.clear();
        requestEnded();
        return text;
    }
    case Pieces::NotFound:
        GenFuncs::ShowAdvisory(replyText(message));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// --- opening ----------------------------------------------------------------------------------------------------

DialogResult runDialog(TfrmMain& main, TStorageDialog& dialog, const std::function<void(TStorageDialog&)>& preset)
{
    // The dialog must be on the heap, since it is deleted below. frmMain is set before the preset
    // and FormShow, which may use it, and Hint is read before the delete.
    const QPointer<TStorageDialog> guard(&dialog);
    main.CentreForm(&dialog);
    dialog.frmMain = &main;
    if (preset)
        preset(dialog);
    const ui::ModalResult result = main.ShowModalForm(dialog);
    if (!guard)
        return {}; // released with its owner meanwhile
    DialogResult outcome{guard->Hint, result};
    delete guard.data();
    return outcome;
}

} // namespace arkadmin
