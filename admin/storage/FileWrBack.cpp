/*
 * Turns the drive count and the option box into a BACKUP command and either sends it on the
 * session or passes it to the schedule. Both buttons run through btnYesClick, which asks drives()
 * for the qualifier, builds the line and then branches on the sender. A refused count stops there
 * with the dialog still open. A sent command is answered in Reply, which closes the dialog with Ok
 * after the server's text or the success box has been shown.
 */
#include "admin/storage/FileWrBack.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <charconv>

namespace arkadmin {

TfrmFileWrBack::TfrmFileWrBack(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFileWrBack"));
    setWindowTitle(QStringLiteral("Write-back"));
    auto* description = new QLabel(QStringLiteral(
        "This procedure copies new file extents from the performance buffer to their primary file sets."));
    description->setWordWrap(true);
    edtDrives = new QLineEdit(QStringLiteral("100"));
    edtDrives->setObjectName(QStringLiteral("edtDrives"));
    edtDrives->setMaxLength(3);
    // The pattern lets blanks through as well as digits, so drives() trims the text and still has
    // to check what is left.
    edtDrives->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,3}")), edtDrives));
    radPercent = new QRadioButton(QStringLiteral("Percent"));
    radPercent->setObjectName(QStringLiteral("radPercent"));
    radPercent->setChecked(true);
    radNumber = new QRadioButton(QStringLiteral("Number"));
    radNumber->setObjectName(QStringLiteral("radNumber"));
    chkAll = new QCheckBox(QStringLiteral("Include non-deleted, software-disabled extents"));
    chkAll->setObjectName(QStringLiteral("chkAll"));
    btnYes = new QPushButton(QStringLiteral("&Yes"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    auto* schedule = new QPushButton(QStringLiteral("Schedule"));
    schedule->setObjectName(QStringLiteral("btnSchedule"));
    btnSchedule = schedule;
    btnNo = new QPushButton(QStringLiteral("&No"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    setDefaultButton(btnYes);
    setCancelButton(btnNo);
    setButtonModalResult(btnNo, ui::ModalResult::Cancel);
    setActionButtons({btnYes, schedule, btnNo});
    addField("Drives", edtDrives);
    // The same release, 5.4, gates the ALL flag in btnYesClick; the two have to change together.
    gateControl(chkAll, "5.4");
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Drives to use:")));
    count->addWidget(edtDrives);
    count->addWidget(radPercent);
    count->addWidget(radNumber);
    count->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(schedule);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(count);
    layout->addWidget(chkAll);
    layout->addLayout(buttons);
    ui::connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(btnYes); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnYesClick(btnSchedule); });
}

void TfrmFileWrBack::FormShow()
{
    TStorageDialog::FormShow();
    if (olderBuild()) {
        // The older build's write-back takes no drive count.
        for (QWidget* control : std::initializer_list<QWidget*>{edtDrives, radPercent, radNumber, chkAll})
            control->hide();
    }
}

// Three results must be kept apart: no value means the count was refused and the user has been
// told, an empty string means the older build, which sends BACKUP without a count, and anything
// else is the finished qualifier, such as DRIVES=50P or DRIVES=4.
std::optional<std::string> TfrmFileWrBack::drives()
{
    if (olderBuild())
        return std::string();
    const std::string count = edtDrives->text().trimmed().toStdString();
    if (radPercent->isChecked()) {
        int percent = 0;
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), percent);
        // The parse must consume the whole text: "5 0" stops at the blank and is refused, as are
        // an empty box, 0 and 101.
        if (error != std::errc() || end != count.data() + count.size() || percent < 1 || percent > 100) {
            GenFuncs::ShowInfoBox("The percent of drives to use must be a value between 1 and 100.");
            return std::nullopt;
        }
        return "DRIVES=" + count + "P";
    }
    if (const auto refusal = storage::checkValue("Drives", count, storage::ValueUse::Bare, storage::KeyFilter::Digits);
        refusal || count.empty()) {
        refuse(edtDrives, refusal ? refusal->text : "The number of drives to use must be given.");
        return std::nullopt;
    }
    return "DRIVES=" + count;
}

void TfrmFileWrBack::btnYesClick(QObject* sender)
{
    // A second click while the first command is still unanswered is dropped, so one confirmation
    // queues one write-back.
    if (requestOutstanding())
        return;
    const std::optional<std::string> qualifier = drives();
    if (!qualifier)
        return;
    storage::CommandLine line("BACKUP", release());
    if (!qualifier->empty())
        line.flag(*qualifier);
    if (isScheduleClick(sender)) {
        // The schedule takes the drive qualifier alone.
        const std::optional<std::string> text = lineOf(line, true);
        if (text)
            scheduleLine("BACKUP", *text);
        return;
    }
    // ALL is added after the schedule branch has returned, so a scheduled line does not carry it.
    line.from("5.4").flag("ALL", !olderBuild() && chkAll->isChecked());
    const std::optional<std::string> text = lineOf(line);
    if (!text)
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    sendRequest(kWriteBack, *text);
}

void TfrmFileWrBack::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kWriteBack)
        return;
    requestEnded();
    // The boxes below run their own event loop, in which the dialog can be destroyed; the guarded
    // pointer tells whether it may still be closed. Ok is set after an advisory too.
    const QPointer<TfrmFileWrBack> self(this);
    if (!GenFuncs::ShowAdvisory(replyText(message)))
        GenFuncs::ShowInfoBox("The operation was successfully queued.");
    if (self)
        setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin
