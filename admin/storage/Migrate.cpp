/*
 * Builds one of two MIGRATE commands from the dialog's controls and either executes it or passes
 * it to the scheduler. The by-VSET form is assembled and checked in its own method and runs in a
 * task, whereas the performance-buffer form is sent as a request whose answer arrives in Reply.
 * The storage manager's release decides which controls are shown and which qualifiers are written,
 * and both places must apply the same limits. One routine derives the enabled state of the
 * dependent controls from the radio buttons and check boxes.
 */
#include "admin/storage/Migrate.h"

#include "admin/browser/Base.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Privileges.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>

namespace arkadmin {

namespace {

// Hands back the same pointer with its concrete type, so a control can be created, named and
// assigned to its member in one expression.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The first letter of each entry goes into the command as the unit suffix, so the entries must
// keep distinct and meaningful initials: "GB" yields G and "Side(s)" yields S.
QComboBox* units(const char* name)
{
    auto* box = named(new QComboBox, name);
    box->addItems({QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"), QStringLiteral("Side(s)")});
    box->setCurrentIndex(0);
    return box;
}

// A plain whole number: digits only.
std::optional<unsigned long long> wholeNumber(const std::string& text)
{
    // The end pointer must reach the end of the text, so "12a" is refused although its start
    // parses. A minus sign fails for an unsigned type, and a number too large for it reports an
    // error, so both also give no value.
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

TfrmMigrate::TfrmMigrate(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmMigrate"));
    setWindowTitle(QStringLiteral("Migrate"));
    auto* description = new QLabel(
        QStringLiteral("This procedure migrates files from the performance buffer or from one VSET to another. "));
    description->setWordWrap(true);
    radPerfBuf = named(new QRadioButton(QStringLiteral("Migrate performance buffer extents")), "radPerfBuf");
    radPerfBuf->setChecked(true);
    chkAll = named(new QCheckBox(QStringLiteral("Include extents from reserved performance buffer space")), "chkAll");
    radByVSET = named(new QRadioButton(QStringLiteral("Migrate by VSET")), "radByVSET");
    grpByVSET = named(new QGroupBox, "grpByVSET");
    cbxSource = named(new QComboBox, "cbxSource");
    cbxTarget = named(new QComboBox, "cbxTarget");
    chkDeactivated = named(new QCheckBox(QStringLiteral("Always migrate if deactivated")), "chkDeactivated");
    chkExpired = named(new QCheckBox(QStringLiteral("Always migrate if expired")), "chkExpired");
    chkWait = named(new QCheckBox(QStringLiteral("Wait for locked files to be available")), "chkWait");
    chkSortOn = named(new QCheckBox(QStringLiteral("Sort by timestamp type:")), "chkSortOn");
    cbxTimeStamps = named(new QComboBox, "cbxTimeStamps");
    cbxTimeStamps->addItems({QStringLiteral("FIRST"), QStringLiteral("LAST"), QStringLiteral("MODIFIED")});
    chkMinMax = named(new QCheckBox(QStringLiteral("Resulting available volumes:")), "chkMinMax");
    edtMin = named(new QLineEdit(QStringLiteral("0")), "edtMin");
    edtMax = named(new QLineEdit(QStringLiteral("1")), "edtMax");
    lblMax = new QLabel(QStringLiteral("Max:"));
    cbxMin = units("cbxMin");
    cbxMax = units("cbxMax");
    btnMigrate = named(new QPushButton(QStringLiteral("Migrate")), "btnMigrate");
    auto* schedule = named(new QPushButton(QStringLiteral("Schedule")), "btnSchedule");
    btnSchedule = schedule;
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    setDefaultButton(btnMigrate);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    filterKeys(edtMin, storage::KeyFilter::Numbers);
    filterKeys(edtMax, storage::KeyFilter::Numbers);
    // These field names are the ones byVSETLine passes along with the matching values and
    // operands, so a name changed here must be changed there too.
    addField("Min", edtMin);
    addField("Max", edtMax);
    addField("From VSET", cbxSource);
    addField("To VSET", cbxTarget);
    // The same limits apply when the command is built: ALL is added from 5.4 and WAIT from 5.0.
    gateControl(chkAll, "5.4");
    gateControl(chkWait, "5.0");
    setActionButtons({btnMigrate, btnSchedule});

    // Both buttons share one handler, which tells them apart by the sender it is given.
    ui::connect(btnMigrate, &QPushButton::clicked, this, [this] { btnMigrateClick(btnMigrate); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnMigrateClick(btnSchedule); });
    for (QAbstractButton* choice : std::initializer_list<QAbstractButton*>{radPerfBuf, radByVSET, chkSortOn, chkMinMax})
        ui::connect(choice, &QAbstractButton::toggled, this, [this] { updateControls(); });
    // Both units follow the minimum's.
    for (QComboBox* unit : {cbxMin, cbxMax})
        ui::connect(unit, &QComboBox::activated, this, [this] { cbxMax->setCurrentIndex(cbxMin->currentIndex()); });

    auto* group = new QGridLayout(grpByVSET);
    group->addWidget(new QLabel(QStringLiteral("From VSET:")), 0, 0);
    group->addWidget(cbxSource, 0, 1);
    group->addWidget(new QLabel(QStringLiteral("To VSET:")), 0, 2);
    group->addWidget(cbxTarget, 0, 3);
    group->addWidget(chkDeactivated, 1, 0, 1, 2);
    group->addWidget(chkExpired, 1, 2, 1, 2);
    group->addWidget(chkWait, 2, 0, 1, 4);
    group->addWidget(chkSortOn, 3, 0, 1, 2);
    group->addWidget(cbxTimeStamps, 3, 2);
    group->addWidget(chkMinMax, 4, 0, 1, 4);
    group->addWidget(new QLabel(QStringLiteral("Min:")), 5, 0);
    group->addWidget(edtMin, 5, 1);
    group->addWidget(cbxMin, 5, 2);
    group->addWidget(lblMax, 6, 0);
    group->addWidget(edtMax, 6, 1);
    group->addWidget(cbxMax, 6, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnMigrate);
    buttons->addWidget(schedule);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addWidget(radPerfBuf);
    layout->addWidget(chkAll);
    layout->addWidget(radByVSET);
    layout->addWidget(grpByVSET);
    layout->addLayout(buttons);
    // The performance-buffer button was checked before its toggled signal was connected, so the
    // initial enabled states have to be set explicitly.
    updateControls();
}

void TfrmMigrate::FormShow()
{
    TStorageDialog::FormShow();
    if (olderBuild())
        chkAll->hide(); // the older build has no reserved performance-buffer space to migrate
    // byVSETLine repeats this release test before it reads these controls. The two must agree, or
    // a hidden control could still influence the command.
    const bool from50 = releaseAtLeast("5.0");
    chkDeactivated->setVisible(!from50);
    chkExpired->setVisible(!from50);
    for (QWidget* maximum : std::initializer_list<QWidget*>{lblMax, edtMax, cbxMax})
        maximum->setVisible(!from50);
    if (!from50)
        cbxTimeStamps->insertItem(1, QStringLiteral("DISMOUNT"));
    // The entry is looked up by text because its position varies: LAST is at index 2 once DISMOUNT
    // has been inserted, and at index 1 without it.
    cbxTimeStamps->setCurrentIndex(cbxTimeStamps->findText(QStringLiteral("LAST")));
    // Without a main form this is false, so migration by VSET stays disabled and the lists are
    // left empty.
    m_canByVSET = frmMain && TfrmMain::HasPrivs(frmMain->Privs, Priv::COPY | Priv::ALLOCATION, int(PrivMode::All));
    radByVSET->setEnabled(m_canByVSET);
    auto* browser = frmMain ? dynamic_cast<TfrmBase*>(frmMain->frmBase.data()) : nullptr;
    if (m_canByVSET && browser) {
        // The dialog can be destroyed while the list is awaited, so no member may be touched after
        // the call until this pointer has been tested.
        const QPointer<TfrmMigrate> self(this);
        std::vector<std::string> vsets;
        browser->GetVSETList(vsets); // waits for the browser's reply
        if (!self)
            return;
        for (const std::string& vset : vsets) {
            cbxSource->addItem(QString::fromStdString(vset));
            cbxTarget->addItem(QString::fromStdString(vset));
        }
    }
    updateControls();
}

// Runs after each toggle and when the dialog is shown, and recomputes everything from the current
// checks, so the order of the toggles does not matter. The limits need both the by-VSET choice and
// their own check box; clearing either disables them but keeps their text.
void TfrmMigrate::updateControls()
{
    const bool byVSET = radByVSET->isChecked();
    chkAll->setEnabled(!byVSET);
    grpByVSET->setEnabled(byVSET);
    cbxTimeStamps->setEnabled(byVSET && chkSortOn->isChecked());
    for (QWidget* limit : std::initializer_list<QWidget*>{edtMin, edtMax, cbxMin, cbxMax})
        limit->setEnabled(byVSET && chkMinMax->isChecked());
}

std::optional<std::string> TfrmMigrate::byVSETLine(bool forSchedule)
{
    const std::string source = cbxSource->currentText().toStdString();
    const std::string target = cbxTarget->currentText().toStdString();
    // An empty selection is refused with the same box as two equal ones, which also covers lists
    // that were never filled.
    if (source.empty() || target.empty() || source == target) {
        refuse(cbxSource, "Source and target VSET selections cannot be the same.");
        return std::nullopt;
    }
    const bool before50 = !releaseAtLeast("5.0");
    storage::CommandLine line("MIGRATE", release());
    // The source operand goes in here and the target only after the qualifiers, so the source
    // precedes the target in the command.
    line.flag("BY_VSET").operand("From VSET", source);
    // With both boxes checked the value is DEACTIVATED,EXPIRED; with one it is that word alone,
    // and with none it is empty.
    if (before50) {
        std::string mandatory;
        if (chkDeactivated->isChecked())
            mandatory = chkExpired->isChecked() ? "DEACTIVATED,EXPIRED" : "DEACTIVATED";
        else if (chkExpired->isChecked())
            mandatory = "EXPIRED";
        line.value("MANDATORY", "Mandatory", mandatory);
    } else {
        line.flag("WAIT", chkWait->isChecked());
    }
    if (chkSortOn->isChecked())
        line.value("ORDER_BY", "Timestamp", cbxTimeStamps->currentText().toStdString());
    if (chkMinMax->isChecked()) {
        // One unit serves both limits, which is why the plain numbers can be compared without
        // conversion. A minimum of 5 and a maximum of 10 with GB selected become 5G and 10G.
        const std::string unit = cbxMin->currentText().left(1).toStdString();
        const std::string minText = edtMin->text().toStdString();
        const std::string maxText = edtMax->text().toStdString();
        const auto minimum = wholeNumber(minText);
        if (!minimum) {
            refuse(edtMin, "The Min must be a whole number.");
            return std::nullopt;
        }
        if (before50) {
            // Only these releases take a maximum; from 5.0 its box is hidden and is not compared.
            const auto maximum = wholeNumber(maxText);
            if (!maximum) {
                refuse(edtMax, "The Max must be a whole number.");
                return std::nullopt;
            }
            // Equal limits are accepted; only a maximum below the minimum is refused.
            if (*maximum < *minimum) {
                refuse(edtMax, "Maximum value cannot be less than minimum value.");
                return std::nullopt;
            }
            line.value("MAXIMUM", "Max", maxText + unit);
        }
        line.value("MINIMUM", "Min", minText + unit);
    }
    line.operand("To VSET", target);
    return lineOf(line, forSchedule);
}

void TfrmMigrate::btnMigrateClick(QObject* sender)
{
    const bool schedule = isScheduleClick(sender);
    // An empty result means that no command could be built, so the dialog stays open for a
    // correction and nothing is run or scheduled.
    if (radByVSET->isChecked()) {
        const std::optional<std::string> text = byVSETLine(schedule);
        if (!text)
            return;
        if (schedule)
            scheduleLine("MIGRATE", *text);
        else
            runInTask(*text);
        return;
    }
    storage::CommandLine line("MIGRATE", release());
    // On the older build the check box is merely hidden and could still be checked, so the build
    // is tested here as well.
    line.from("5.4").flag("ALL", !olderBuild() && chkAll->isChecked());
    const std::optional<std::string> text = lineOf(line, schedule);
    if (!text)
        return;
    if (schedule)
        scheduleLine("MIGRATE", *text);
    else
        sendRequest(kMigrate, *text);
}

void TfrmMigrate::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kMigrate)
        return;
    // The request is closed before any box opens, and the answer is turned into a string of its
    // own first.
    requestEnded();
    const std::string answer = replyText(message);
    const QPointer<TfrmMigrate> self(this);
    // The answer is searched for its message code, so text around the code does not matter. An
    // answer with neither code is shown as it came.
    if (answer.find("XWOK") != std::string::npos)
        GenFuncs::ShowInfoBox("Your migration request has been successfully queued.");
    else if (answer.find("XRMIGNOTREQ") != std::string::npos)
        GenFuncs::ShowInfoBox("Migration is not required at this time; your request has not been executed.");
    else
        GenFuncs::ShowAdvisory(answer);
    // The box may outlive the dialog, so the pointer is tested first. The dialog closes with Ok
    // after all three outcomes, including an advisory.
    if (self)
        setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin
