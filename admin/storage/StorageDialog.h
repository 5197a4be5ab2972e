// TStorageDialog: the base of the storage-object dialogs. A dialog collects the operands of one storage-manager
// operation, builds one command line (CommandLine.h) and runs it by one of its routes: on the main session, whose
// reply comes back to ProcessMsg under the dialog's tag (A); in a task window (B); or, by the Schedule button,
// handed to the schedule dialog (E). The result for the opener goes into Hint ("Modified", "Shutdown", "Switch").
//
// The base holds what every dialog shares: the gates shown at FormShow (the Schedule button only with the SCHEDULE
// privilege, controls from a storage-manager release on), the key filters of its edit boxes, the validation path
// (an error box, the focus on the field, nothing sent, the dialog stays), the outstanding request (the action
// buttons disabled and the hourglass until its reply is read), and the readers of single and multi-piece replies.
// A reply reaches only an open dialog: closing clears the tag, so the router drops a later one.
//
// openDialog runs the opener's steps: create with the owner, centre over the main form, set frmMain and presets,
// show modally, read Hint and the modal result, release.
//
// Threading: GUI thread only.
#pragma once

#include "admin/browser/XMLCollector.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/PCForm.h"
#include "admin/storage/CommandLine.h"
#include "admin/storage/KeyFilters.h"

#include <QPointer>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QLineEdit;

namespace arkadmin {

class TXMLData;

//! The results in Hint.
namespace DialogHint {
inline constexpr const char* Modified = "Modified";
inline constexpr const char* Shutdown = "Shutdown";
inline constexpr const char* Switch = "Switch";
} // namespace DialogHint

//! What the opener reads back.
struct DialogResult
{
    QString hint;
    ui::ModalResult result = ui::ModalResult::Cancel;
};

class TStorageDialog : public TPCForm
{
public:
    explicit TStorageDialog(QWidget* owner);
    ~TStorageDialog() override;

    //! The kind of the request whose reply is awaited (each dialog numbers its own from 1).
    uint8_t ReqKind = 0;
    //! The text of a multi-piece reply being collected.
    XMLCollector ReplyBuffer;
    //! Set by the opener where one form serves two purposes.
    int Mode = 0;
    //! The Schedule button, where the dialog has one (its name is "btnSchedule").
    QAbstractButton* btnSchedule = nullptr;
    //! The record type of the replies Reply is given (a command reply; the database dialogs take SQL replies).
    uint8_t ReplyType = MT_COMMAND;

    // Gates.
    //! The signed-on account holds SCHEDULE.
    bool canSchedule() const;
    //! The storage manager's release is at least the gate ("5.3").
    bool releaseAtLeast(std::string_view gate) const;
    //! Whether the plug-in runs in the older configuration (its plain answers, its fewer controls).
    bool olderBuild() const;
    std::string release() const;
    //! The control shows only from the release on (set at FormShow).
    void gateControl(QWidget* control, std::string_view gate);
    //! The button starts disabled at FormShow and is enabled by the first change of any of the inputs.
    void enableOnChange(QAbstractButton* button, std::initializer_list<QWidget*> inputs);
    //! The edit box drops typed characters outside the filter; `field` names it in refusals.
    void filterKeys(QLineEdit* edit, storage::KeyFilter filter);
    //! The control a refusal names by its field.
    void addField(std::string_view field, QWidget* control);

    // Validation.
    //! The error box, the focus on the control; false, so that a check can end with `return refuse(...)`.
    bool refuse(QWidget* control, const GenFuncs::MessageText& text);
    //! A refusal of the line builder: its box, the focus on its field's control.
    bool refuse(const storage::Refusal& refusal);
    //! The question with Cancel as the default button; true to go on.
    bool confirm(const GenFuncs::MessageText& text);
    //! The line to run now (or, for the Schedule button, to hand over); after a refusal its box and std::nullopt.
    std::optional<std::string> lineOf(storage::CommandLine& line, bool forSchedule = false);

    // Running a line.
    //! The buttons disabled while a request is outstanding.
    void setActionButtons(std::initializer_list<QAbstractButton*> buttons);
    //! Whether the click came from the Schedule button.
    static bool isScheduleClick(const QObject* sender);
    //! Route A: the request under a new tag. False when the shell refused it: the buttons are as before the click.
    bool sendRequest(uint8_t kind, std::string_view line);
    bool requestOutstanding() const { return m_outstanding; }
    //! The reply is read: the buttons as before the click, the default cursor.
    void requestEnded();
    //! Route B: the line in a task window of its own; the dialog closes.
    void runInTask(std::string_view line);
    //! Route E: the line to the schedule dialog, its verb selected and the rest in its parameters; the dialog
    //! closes.
    void scheduleLine(std::string_view verb, std::string_view line);
    //! Route E for a dialog that stays open unless the schedule dialog ends with OK (then it closes): the verb
    //! selected and `params` as given; the schedule dialog's result (Cancel when this dialog went with it).
    //! `centreOnMain` shows the schedule dialog centred on the main form.
    ui::ModalResult handOver(std::string_view verb, std::string_view params, bool centreOnMain = false);

    // Replies.
    void ProcessMsg(std::span<const uint8_t> message) final;
    //! A record the dialog reads itself, before the reply readers (records of a file transfer); true when taken.
    virtual bool takeRecord(std::span<const uint8_t> message);
    //! A reply for the kind; a dialog ignores kinds it does not expect.
    virtual void Reply(uint8_t kind, std::span<const uint8_t> message) = 0;

    enum class Change
    {
        Success,  //!< a success marker, or no advisory where the advisory is read first
        Advisory, //!< the advisory box was shown
        Other,    //!< neither marker nor advisory
    };
    //! A single-piece answer to a change: a marker first, otherwise the advisory.
    Change readChange(std::span<const uint8_t> message, std::initializer_list<std::string_view> markers);
    //! A single-piece answer to a change: the advisory first; none is success.
    Change readChangeAdvisoryFirst(std::span<const uint8_t> message);
    //! After a change the storage manager accepted: Hint "Modified" when the opener must refresh, the default
    //! cursor, and the dialog closes.
    void changeDone(bool modified);

    enum class Pieces
    {
        Wait,     //!< more pieces to come
        NotFound, //!< "XTNOFIND" on the first piece: the dialog empties its list and shows its zero count
        Advisory, //!< an advisory on the first piece, shown
        Parse,    //!< the reply is whole (or, for a dialog that can use a partial list, cut at the limit)
        TooMuch,  //!< the reply passed the limit; the dialog's text shown
    };
    //! The reply collect() gave as Parse was cut at the limit (a dialog that can use a partial list asked for it).
    bool ReplyCut = false;
    //! One piece of a multi-piece XML answer into ReplyBuffer. `tooMuch` is the dialog's text starting "There is
    //! too much data to be processed correctly."; with `usePartial` the collected part is parsed after it.
    Pieces collect(std::span<const uint8_t> message, std::string_view tooMuch, bool usePartial = false);
    //! The FSET names of the collected SHOW FSET reply (one cut at the limit read up to its last whole FSET);
    //! ReplyBuffer emptied. The error box of a reply that is no document may outlive the dialog: check it after.
    std::vector<std::string> collectedFSETNames();
    //! ReplyBuffer read as a document; null after the error box with the parser's text and " (<id>)".
    std::unique_ptr<TXMLData> readDocument(std::string_view id);
    //! One piece of the answer to a SHOW of one object: the whole answer as a document once its last piece came;
    //! null while pieces are to come, and after the advisory or error box of an answer that is no document.
    std::unique_ptr<TXMLData> readObject(std::span<const uint8_t> message, std::string_view id);
    //! The same for the older build's plain listing: its whole text once its last piece came; std::nullopt while
    //! pieces are to come and after the advisory of an answer that found nothing.
    std::optional<std::string> readPlainObject(std::span<const uint8_t> message);

    void FormShow() override;
    void FormClose(ui::CloseAction& action) override;

private:
    struct Gate
    {
        QPointer<QWidget> control;
        std::string release;
    };
    std::vector<Gate> m_gates;
    std::vector<QPointer<QAbstractButton>> m_actionButtons;
    std::vector<bool> m_enabledBefore;
    std::vector<QPointer<QAbstractButton>> m_startDisabled;
    std::map<std::string, QPointer<QWidget>, std::less<>> m_fields;
    bool m_outstanding = false;
};

//! The opener's steps 2 to 6 for a dialog made with its owner: centred, frmMain set, the preset run, shown
//! modally, read back and released. An instance that closed meanwhile gives Cancel and no hint.
DialogResult runDialog(TfrmMain& main, TStorageDialog& dialog, const std::function<void(TStorageDialog&)>& preset);

//! Opens a dialog of that class (made with its owner) and returns what it handed back.
template <typename Dialog>
DialogResult openDialog(TfrmMain& main, QWidget* owner, const std::function<void(Dialog&)>& preset = {})
{
    auto* dialog = new Dialog(owner); // the owner's child until runDialog releases it
    return runDialog(main, *dialog, [&preset](TStorageDialog& base) {
        if (preset)
            preset(static_cast<Dialog&>(base));
    });
}

} // namespace arkadmin
