/*
 * Builds the confirm dialogs for operations on one volume or VSET and the command line each of
 * them sends. The shared base class lays out the name row and handles both buttons: a click calls
 * the virtual line(), which returns the text or nothing after a refusal, and the text then goes to
 * a task window or, with verb(), to the schedule dialog. A derived constructor adds its option
 * boxes and registers those that depend on the release or the configuration; line() later reads
 * the boxes' state. Catalog VSET alone wraps the button handlers.
 */
#include "admin/storage/ConfirmedOperations.h"

#include "admin/frame/Main.h"

#include "ui/Handlers.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr const char* kVolumeField = "Volume ID";
constexpr const char* kVSETField = "VSET name";
constexpr const char* kNoVolume = "You must provide a valid volume ID.";
constexpr const char* kNoVSET = "You must provide a valid VSET name.";
constexpr const char* kWaitText = "Wait for locked files to be available";
constexpr const char* kNoRemoveText = "Do not uncatalog if any files are found";
constexpr const char* kClearArchiveText = "Clear archive flag";
constexpr std::string_view kClearArchiveRelease = "5.4";

QString question(const char* description)
{
    return QString::fromUtf8(description) + QStringLiteral("\n\nBegin the procedure?");
}

std::string text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

// --- the family --------------------------------------------------------------------------------------------------

TConfirmedOperation::TConfirmedOperation(QWidget* owner, const char* name, const QString& caption,
                                         const char* nameField, const QString& label, const QString& description)
    : TSystemOperationDialog(owner, name, caption, description, true)
{
    // btnNo is a second name for the base dialog's cancel button, not a further button.
    btnNo = btnCancel;
    edtName = new QLineEdit;
    edtName->setObjectName(QString::fromLatin1(nameField));
    edtName->setReadOnly(true);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgPicture"));
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* caption_ = new QLabel(label);
    caption_->setBuddy(edtName);
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(caption_);
    row->addWidget(edtName, 1);
    content()->addLayout(row);
    // chopped(1) drops the colon, so "Volume ID:" is registered as "Volume ID". That must equal
    // the field name passed to the command line (kVolumeField, kVSETField), as a refusal names its
    // edit box by this text. A label without a colon would lose its last letter.
    addField(label.chopped(1).toStdString(), edtName);
}

QCheckBox* TConfirmedOperation::addOption(const char* name, const QString& text, bool checked)
{
    auto* option = new QCheckBox(text);
    option->setObjectName(QString::fromLatin1(name));
    option->setChecked(checked);
    content()->addWidget(option);
    return option;
}

// The hiding comes after the base class's FormShow(), so for the older configuration it has the
// last word on these controls. The controls are hidden, not unchecked, which is why line() has to
// ask chosen() and not the check mark alone.
void TConfirmedOperation::FormShow()
{
    TSystemOperationDialog::FormShow();
    if (frmMain && frmMain->OlderBuild())
        for (QWidget* control : m_currentOnly)
            control->hide();
}

// isHidden() reports the box's own state and not that of its parents: a box inside a hidden
// container still counts as shown here. isVisible() would not do, since it is false for every box
// while the dialog itself is not on screen.
bool TConfirmedOperation::chosen(const QCheckBox* option)
{
    return !option->isHidden() && option->isChecked();
}

// When the name is empty, refuse() shows the text for the edit and supplies the return value, so
// callers can leave line() at once.
bool TConfirmedOperation::hasName(const char* text)
{
    return !edtName->text().isEmpty() || refuse(edtName, text);
}

// After a refusal line() returns nothing and no task is started, so the user can correct the entry
// in the open dialog.
void TConfirmedOperation::btnYesClick()
{
    if (const std::optional<std::string> text = line(false))
        runInTask(*text);
}

void TConfirmedOperation::btnScheduleClick()
{
    if (const std::optional<std::string> text = line(true))
        scheduleLine(verb(), *text);
}

// --- Erase Volume ------------------------------------------------------------------------------------------------

TfrmVolErase::TfrmVolErase(QWidget* owner)
    : TConfirmedOperation(owner, "frmVolErase", QStringLiteral("Erase Volume"), "edtName", QStringLiteral("Volume ID:"),
                          question("This procedure erases an erasable optical or magnetic tape volume."))
{
    chkWait = addOption("chkWait", QString::fromUtf8(kWaitText));
    chkWait->hide(); // ERASE VOLUME takes no /WAIT here
}

std::optional<std::string> TfrmVolErase::line(bool forSchedule)
{
    if (!hasName(kNoVolume))
        return std::nullopt;
    storage::CommandLine erase("ERASE VOLUME", release());
    // report(true) puts /REPORT into the line to run now and leaves it out of the scheduled one.
    // Anything else added in this chain appears in both.
    erase.volume(kVolumeField, text(edtName), storage::KeyFilter::VolumeIds).noConfirm().report(true);
    return lineOf(erase, forSchedule);
}

// --- Uncatalog Volume ---------------------------------------------------------------------------------------------

TfrmVolUncat::TfrmVolUncat(QWidget* owner)
    : TConfirmedOperation(owner, "frmVolUncat", QStringLiteral("Uncatalog Volume"), "edtName",
                          QStringLiteral("Volume ID:"),
                          question("This procedure removes directory information for files on the specified Volume, "
                                   "and reduces the size of its file sets."))
{
    chkWait = addOption("chkWait", QString::fromUtf8(kWaitText));
    chkNoRemove = addOption("chkNoRemove", QString::fromUtf8(kNoRemoveText), true);
    // The box starts checked but hidden, so chosen() is false and /NOREMOVE stays out of the line.
    // Once the opener shows the box, the option is on unless the user clears it.
    chkNoRemove->hide();
    chkClrArch = addOption("chkClrArch", QString::fromUtf8(kClearArchiveText));
    // Two separate conditions apply to this box: the storage manager's release must be at least
    // 5.4, and the configuration must not be the older one, which FormShow() tests.
    gateControl(chkClrArch, kClearArchiveRelease);
    currentOnly(chkClrArch);
}

std::optional<std::string> TfrmVolUncat::line(bool forSchedule)
{
    if (!hasName(kNoVolume))
        return std::nullopt;
    storage::CommandLine uncatalog("UNCATALOG VOLUME", release());
    uncatalog.volume(kVolumeField, text(edtName), storage::KeyFilter::VolumeIds)
        .noConfirm()
        .flag("WAIT", chkWait->isChecked())
        .flag("NOREMOVE", chosen(chkNoRemove))
        .flag("NOARCHIVED", chosen(chkClrArch))
        .report(true);
    return lineOf(uncatalog, forSchedule);
}

// --- Validate Volume ----------------------------------------------------------------------------------------------

TfrmVolValid::TfrmVolValid(QWidget* owner)
    : TConfirmedOperation(owner, "frmVolValid", QStringLiteral("Validate Volume"), "edtName",
                          QStringLiteral("Volume ID:"),
                          question("This procedure verifies that all file extents on the volume can be read."))
{
    chkErrors = new QCheckBox(QStringLiteral("Max errors:"));
    chkErrors->setObjectName(QStringLiteral("chkErrors"));
    edtErrors = new QLineEdit(QStringLiteral("1"));
    edtErrors->setObjectName(QStringLiteral("edtErrors"));
    edtErrors->setMaxLength(9);
    // toggled fires on a change only, so the disabled state that matches the unchecked box has to
    // be set here by hand. From then on the connection keeps the edit in step with the box.
    edtErrors->setEnabled(false);
    filterKeys(edtErrors, storage::KeyFilter::Numbers);
    addField("Max errors", edtErrors);
    // Box and edit share one container, so the release gate and the configuration test hide both
    // by acting on a single widget.
    auto* errors = new QWidget;
    auto* row = new QHBoxLayout(errors);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(chkErrors);
    row->addWidget(edtErrors);
    row->addStretch(1);
    content()->addWidget(errors);
    gateControl(errors, kClearArchiveRelease);
    currentOnly(errors);
    ui::connect(chkErrors, &QCheckBox::toggled, edtErrors, &QLineEdit::setEnabled);
}

std::optional<std::string> TfrmVolValid::line(bool forSchedule)
{
    // The id comes from the browser's row in Hint; the edit only shows it.
    storage::CommandLine validate("VALIDATE VOLUME", release());
    validate.operand(kVolumeField, Hint.toStdString(), storage::KeyFilter::VolumeIds);
    // The container is what gets hidden, and chosen() does not notice that, so the parent is
    // tested as well. With the box checked and the edit empty, value() writes nothing; with 5 it
    // writes /MAX_ERRORS=5.
    if (chosen(chkErrors) && !chkErrors->parentWidget()->isHidden())
        validate.value("MAX_ERRORS", "Max errors", text(edtErrors), storage::KeyFilter::Numbers);
    validate.report(); // the scheduled line keeps it too
    return lineOf(validate, forSchedule);
}

// --- Catalog VSET -------------------------------------------------------------------------------------------------

TfrmVSCat::TfrmVSCat(QWidget* owner)
    : TConfirmedOperation(owner, "frmVSCat", QStringLiteral("Catalog VSET"), "edtVSET", QStringLiteral("VSET name:"),
                          question("This procedure adds file and file set information from volumes in the selected "
                                   "volume set to the Arkelon directory."))
{
    edtVSET = edtName;
    chkWait = addOption("chkWait", QString::fromUtf8(kWaitText));
}

std::optional<std::string> TfrmVSCat::line(bool forSchedule)
{
    storage::CommandLine catalog("CATALOG VSET", release());
    // The name is written bare here, while the erase and uncatalog operations on a VSET put it in
    // quotes. A name holding a blank, a slash or an exclamation mark is therefore refused in this
    // dialog and accepted in those.
    catalog.operand(kVSETField, text(edtVSET)).flag("WAIT", chkWait->isChecked());
    // report() without an argument and noConfirm() add to both lines, so the test on forSchedule
    // is what keeps these two qualifiers out of the scheduled one.
    if (!forSchedule)
        catalog.report().noConfirm();
    return lineOf(catalog, forSchedule);
}

// Disabling the buttons first prevents a second click from starting the operation again while the
// base handler is still at work.
void TfrmVSCat::withButtonsDisabled(bool forSchedule)
{
    const std::initializer_list<QAbstractButton*> buttons = {btnYes, btnNo, btnSchedule};
    for (QAbstractButton* button : buttons)
        button->setEnabled(false);
    // The base handler may end with the dialog destroyed. The QPointer then turns null, and
    // neither the result nor the buttons are touched.
    const QPointer<TfrmVSCat> self(this);
    // The qualified names call the base versions directly. A plain btnYesClick() would dispatch to
    // the override below, which calls this method again without end.
    if (forSchedule)
        TConfirmedOperation::btnScheduleClick();
    else
        TConfirmedOperation::btnYesClick();
    if (self && modalResult() == ui::ModalResult::None) // refused: the dialog stays and can be used again
        for (QAbstractButton* button : buttons)
            button->setEnabled(true);
}

void TfrmVSCat::btnYesClick()
{
    withButtonsDisabled(false);
}

void TfrmVSCat::btnScheduleClick()
{
    withButtonsDisabled(true);
}

// --- Erase VSET ---------------------------------------------------------------------------------------------------

TfrmVSErase::TfrmVSErase(QWidget* owner)
    : TConfirmedOperation(owner, "frmVSErase", QStringLiteral("Erase VSET"), "edtName", QStringLiteral("VSET name:"),
                          question("This procedure erases erasable optical or magnetic tape volumes in the selected "
                                   "volume set."))
{
    // The edit takes the button colour as its background, which marks the read-only name as
    // something that cannot be typed into.
    QPalette face = edtName->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    edtName->setPalette(face);
}

std::optional<std::string> TfrmVSErase::line(bool forSchedule)
{
    if (!hasName(kNoVSET))
        return std::nullopt;
    storage::CommandLine erase("ERASE VSET", release());
    // For the name A1 the line to run is ERASE VSET "A1" /NOCONFIRM /REPORT, and the scheduled one
    // stops after /NOCONFIRM. A double quote inside the name is refused, not removed, because
    // quoted() is called without removeQuotes.
    erase.quoted(kVSETField, text(edtName)).noConfirm().report(true);
    return lineOf(erase, forSchedule);
}

// --- Uncatalog VSET -----------------------------------------------------------------------------------------------

TfrmVSUncat::TfrmVSUncat(QWidget* owner)
    : TConfirmedOperation(owner, "frmVSUncat", QStringLiteral("Uncatalog VSET"), "edtName",
                          QStringLiteral("VSET name:"),
                          question("This procedure removes directory information for files and file sets on the "
                                   "selected volume set."))
{
    chkWait = addOption("chkWait", QString::fromUtf8(kWaitText));
    chkWait->hide(); // UNCATALOG VSET takes no /WAIT here
    // Checked and hidden as in Uncatalog Volume: the check mark has no effect on the line until
    // the opener shows the box.
    chkNoRemove = addOption("chkNoRemove", QString::fromUtf8(kNoRemoveText), true);
    chkNoRemove->hide();
    chkClrArch = addOption("chkClrArch", QString::fromUtf8(kClearArchiveText));
    gateControl(chkClrArch, kClearArchiveRelease);
    currentOnly(chkClrArch);
}

std::optional<std::string> TfrmVSUncat::line(bool forSchedule)
{
    if (!hasName(kNoVSET))
        return std::nullopt;
    storage::CommandLine uncatalog("UNCATALOG VSET", release());
    // The order of the calls is the order in the line. With both options shown and checked, the
    // name is followed by /NOCONFIRM /NOREMOVE /NOARCHIVED, and by /REPORT when run at once.
    uncatalog.quoted(kVSETField, text(edtName))
        .noConfirm()
        .flag("NOREMOVE", chosen(chkNoRemove))
        .flag("NOARCHIVED", chosen(chkClrArch))
        .report(true);
    return lineOf(uncatalog, forSchedule);
}

} // namespace arkadmin
