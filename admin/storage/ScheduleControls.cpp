/*
 * Converts a start time to and from a pair of Qt pickers, and drives an EventChange through a
 * dialog one request at a time. startChange fills the caller's optional change and sends its first
 * line; continueChange takes each answer, then sends the following line or resets the change and
 * returns what the caller does next. Both may show a box during which the dialog is destroyed, so
 * they hold it in a QPointer and test that before touching the dialog or the change again.
 */
#include "admin/storage/ScheduleControls.h"

#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/storage/StorageDialog.h"

#include <QDateEdit>
#include <QPointer>
#include <QTimeEdit>

#include <algorithm>

namespace arkadmin::storage {

void setStart(QDateEdit& date, QTimeEdit& time, DateTime start)
{
    // floor rounds towards the earlier day, so the remainder is a time of day from 00:00:00 to
    // 23:59:59 even for a start before 1970.
    const auto day = std::chrono::floor<std::chrono::days>(start);
    const std::chrono::year_month_day ymd{std::chrono::sys_days(day)};
    const std::chrono::hh_mm_ss<std::chrono::seconds> clock{start - day};
    date.setDate(QDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))));
    time.setTime(QTime(int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count())));
}

std::optional<DateTime> pickedStart(const QDateEdit& date, const QTimeEdit& time)
{
    const QDate day = date.date();
    const QTime clock = time.time();
    return makeDateTime(day.year(), day.month(), day.day(), clock.hour(), clock.minute(), clock.second());
}

bool showScheduleRefusal(std::string_view answer)
{
    // This answer gets its own text, so it is tested before the general advisory, whose result
    // decides for any other answer.
    if (answer.find("\\SCHEDULED COMMAND ERROR\\") != std::string_view::npos) {
        GenFuncs::ShowErrorBox("Parameters for the selected command are missing or incorrect.");
        return true;
    }
    return GenFuncs::ShowAdvisory(answer);
}

bool eventVanished(std::string_view answer)
{
    return answer.find("XTNOFIND") != std::string_view::npos;
}

bool startChange(TStorageDialog& dialog, std::optional<EventChange>& change, uint8_t kind,
                 const std::vector<ScheduledEvent>& events, std::string_view id, const std::string& scheduleLine)
{
    const auto old =
        std::find_if(events.begin(), events.end(), [id](const ScheduledEvent& event) { return event.id == id; });
    if (old == events.end())
        return false;
    // Built before the confirmation, so the user is not asked about a removal that cannot be sent.
    const LineOrRefusal remove = removeLine(old->id);
    if (const auto* refusal = std::get_if<Refusal>(&remove)) {
        dialog.refuse(*refusal);
        return false;
    }
    const ScheduledEvent event = *old; // the box below may outlive the dialog and its list
    const QPointer<TStorageDialog> self(&dialog);
    if (AdminPrefs.ConfirmDel && !dialog.confirm("Change event ID #" + event.id + "?"))
        return false;
    if (!self)
        return false;
    // The change belongs to the caller, so it is filled only after the QPointer test, and before
    // the send because next() is read from it.
    change.emplace(event, std::get<std::string>(remove), scheduleLine);
    return dialog.sendRequest(kind, change->next());
}

ChangeNext continueChange(TStorageDialog& dialog, std::optional<EventChange>& change, uint8_t kind,
                          std::span<const uint8_t> message)
{
    if (!change)
        return ChangeNext::Kept;
    const QPointer<TStorageDialog> self(&dialog);
    const std::string answer = replyText(message);
    const bool refused = showScheduleRefusal(answer);
    if (!self)
        return ChangeNext::Gone;
    // The answered request is closed before the Pending case below opens another one under the
    // same kind.
    dialog.requestEnded();
    switch (change->answered(refused)) {
    case EventChange::Outcome::Pending:
        dialog.sendRequest(kind, change->next());
        return ChangeNext::Waiting;
    case EventChange::Outcome::Kept:
        change.reset();
        // Removed meanwhile by another console: the list as it now is.
        return eventVanished(answer) ? ChangeNext::Refresh : ChangeNext::Kept;
    case EventChange::Outcome::Lost:
        // lostText() reads the old event held by the change, so the reset has to come after this
        // box.
        GenFuncs::ShowErrorBox(change->lostText());
        if (!self)
            return ChangeNext::Gone;
        break;
    case EventChange::Outcome::Changed:
    case EventChange::Outcome::Restored:
        break;
    }
    change.reset();
    return ChangeNext::Refresh;
}

} // namespace arkadmin::storage
