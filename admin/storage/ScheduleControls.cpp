#include "admin/storage/ScheduleControls.h"

#include "admin/frame/MessageBoxes.h"

#include <QDateEdit>
#include <QTimeEdit>

namespace arkadmin::storage {

void setStart(QDateEdit& date, QTimeEdit& time, DateTime start)
{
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

} // namespace arkadmin::storage
