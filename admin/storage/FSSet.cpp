/*
 * Reads an FSET's properties into the fields and sends the user's changes as a chain of SET FSET
 * commands. FormShow requests the values of a single FSET; for several nothing is read. Edits
 * reach raise, which marks them in Flags, and btnSetClick starts a run on a copy, m_working.
 * sendNext takes one mark from the copy, sends its command and returns; Reply calls it again after
 * a good answer, so the chain advances by replies and not by waiting. A run ends in finished,
 * which closes the dialog, or in stopRun, which leaves it open.
 */
#include "admin/storage/FSSet.h"

#include "admin/browser/Base.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FileDialogReaders.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// Takes the error word found in the answer and the name of the running FSET. Reply shows this in
// place of the raw answer, which other failures show as it came.
std::string sizeRefusal(std::string_view error, std::string_view fset)
{
    return "The Arkelon system generated an " + std::string(error) +
           " error, indicating that your request could not be satisfied. This may be because FSET \"" +
           std::string(fset) +
           "\" was created to be CONTIGUOUS and your request was incompatible with that state. Check its "
           "properties to determine its state and see Help or the documentation regarding the CONTIGUOUS state.";
}

} // namespace

TfrmFSSet::TfrmFSSet(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFSSet"));
    setWindowTitle(QStringLiteral("Set FSET"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    // The text is more than a label: severalFSETs() reads the mode from it and a single run takes
    // the FSET name from it, so the user must not change it.
    edtName->setReadOnly(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("FSET:")), 0, 0);
    grid->addWidget(edtName, 0, 1, 1, 3);
    Props = std::make_unique<FSETControls>(*this, *grid, 1, "Stage files automatically");
    chkRelease = new QCheckBox(QStringLiteral("Deallocate FSET free storage"));
    chkRelease->setObjectName(QStringLiteral("chkRelease"));
    // The property controls have added rows of their own, so rowCount() is used to find the next
    // free row. The same holds for the label below.
    grid->addWidget(chkRelease, grid->rowCount(), 1, 1, 3);
    lblNoReten = new QLabel(QStringLiteral("Retention cannot be set for multiple FSETS because the system parameter "
                                           "RETENTION_MODE is set to STRICT."));
    lblNoReten->setObjectName(QStringLiteral("lblNoReten"));
    lblNoReten->setWordWrap(true);
    lblNoReten->hide();
    grid->addWidget(lblNoReten, grid->rowCount(), 0, 1, 4);
    btnSet = new QPushButton(QStringLiteral("&Set"));
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnSet->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSet);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // textEdited and activated report user actions only, so readSizes can fill these fields
    // without raising a flag.
    ui::connect(Props->edtSize, &QLineEdit::textEdited, this, [this] { raise(Size); });
    // A new unit is a change of size even with the same number, because the command carries both.
    ui::connect(Props->cbxSize, &QComboBox::activated, this, [this] { raise(Size); });
    ui::connect(Props->edtLimit, &QLineEdit::textEdited, this, [this] { raise(Limit); });
    ui::connect(Props->cbxLimit, &QComboBox::activated, this, [this] { raise(Limit); });
    ui::connect(Props->edtUpdate, &QLineEdit::textEdited, this, [this] { raise(Update); });
    ui::connect(chkRelease, &QCheckBox::clicked, this, [this] { raise(Release); });
    // Switched on and then off, the box leaves both flags raised. StageOn comes before StageOff in
    // the command order, so the FSET still ends with staging off.
    ui::connect(Props->chkAutoStage, &QCheckBox::clicked, this, [this](bool on) {
        raise(on ? StageOn : StageOff);
        // Off and on again ends on: the later /NOAUTO_STAGE would undo the /AUTO_STAGE.
        if (on)
            Flags[StageOff] = false;
    });
    // The class can be picked or typed, and each way has its own signal.
    ui::connect(Props->cbxRplClass, &QComboBox::activated, this, [this] { raise(RplClass); });
    ui::connect(Props->cbxRplClass->lineEdit(), &QLineEdit::textEdited, this, [this] { raise(RplClass); });
    for (QRadioButton* choice : {Props->rbRetenDef, Props->rbRetenForever, Props->rbRetenDays})
        ui::connect(choice, &QRadioButton::clicked, this, [this] { raise(Retention); });
    // valueChanged also fires when code sets the number, so m_reading keeps the value read from
    // the FSET from counting as an edit.
    ui::connect(Props->spnReten, &QSpinBox::valueChanged, this, [this] {
        if (!m_reading)
            raise(Retention);
    });
    ui::connect(Props->chkRetenForce, &QCheckBox::clicked, this, [this] { raise(ForceRetention); });
    ui::connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
}

// Asked again throughout a run to choose the request kind and the way the run ends, so the name
// field must keep its text until then.
bool TfrmFSSet::severalFSETs() const
{
    return edtName->text() == QLatin1String(kMultiple);
}

// A flag stays up even if the user restores the old value; its command is then sent all the same.
void TfrmFSSet::raise(Change change)
{
    Flags[change] = true;
    btnSet->setEnabled(true);
}

void TfrmFSSet::FormShow()
{
    TStorageDialog::FormShow();
    Props->cbxSize->setCurrentIndex(0);
    Props->cbxLimit->setCurrentIndex(0);
    // The older build has neither automatic staging nor retention and replication classes.
    Props->lblStaging->setVisible(releaseAtLeast("5.3") && !olderBuild());
    Props->chkAutoStage->setVisible(releaseAtLeast("5.3") && !olderBuild());
    if (releaseAtLeast("5.6") && frmMain && !olderBuild()) {
        // The list is rebuilt on each show, so the old entries go first. Without frmMain there are
        // no classes to offer and the part is cut instead.
        Props->cbxRplClass->clear();
        Props->cbxRplClass->addItem(QString::fromLatin1(kNoRplClass));
        for (const std::string& rplClass : frmMain->RplClasses)
            Props->cbxRplClass->addItem(QString::fromStdString(rplClass));
    } else {
        Props->cutRetention(*this);
    }
    // For several FSETs nothing is read, so Set is available at once. For a single one readEnded
    // disables it again when the values are in.
    btnSet->setEnabled(true);
    Flags = {};
    if (severalFSETs()) {
        // Under strict retention a common change for several FSETs is not offered: the group is
        // hidden and the label gives the reason.
        if (releaseAtLeast("5.6") && frmMain && frmMain->StrictRetention && !olderBuild()) {
            Props->grpRetention->hide();
            lblNoReten->show();
        }
        return;
    }
    // Cancel comes back in the read methods when the whole answer has arrived, or below if nothing
    // was sent.
    btnCancel->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW FSET");
    line.operand("FSET", edtName->text().toStdString(), storage::KeyFilter::ObjectNamesWithDot)
        .value("VSET", "VSET", VSET, storage::KeyFilter::ObjectNamesWithDot, true)
        .flag("FULL");
    // readFSET chooses between the XML and the plain reader by the same test, so both places must
    // agree.
    if (!olderBuild())
        line.xml();
    if (const std::optional<std::string> text = lineOf(line); text && sendRequest(kRead, *text))
        return;
    btnCancel->setEnabled(true);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmFSSet::readSizes(const std::string& size, const std::string& limit, const std::string& update)
{
    // The numbers read are shown as KB, so a unit left from an earlier choice must not stay beside
    // them.
    Props->cbxSize->setCurrentText(QStringLiteral("KB"));
    Props->cbxLimit->setCurrentText(QStringLiteral("KB"));
    Props->edtSize->setText(QString::fromStdString(size));
    Props->edtLimit->setText(QString::fromStdString(limit));
    Props->edtUpdate->setText(QString::fromStdString(update));
}

void TfrmFSSet::readEnded()
{
    // From here on a new number of days counts as an edit again.
    m_reading = false;
    btnSet->setEnabled(false);
    Flags = {};
}

void TfrmFSSet::readFSET(std::span<const uint8_t> message)
{
    if (olderBuild()) {
        readPlainFSET(message);
        return;
    }
    const QPointer<TfrmFSSet> self(this);
    const std::unique_ptr<TXMLData> xml = readObject(message, "X242");
    if (!self || requestOutstanding())
        return; // more pieces to come
    btnCancel->setEnabled(true);
    // Without an FSETINFO element the fields keep what they had.
    if (!xml || xml->OpenList("FSETINFO") <= 0 || !xml->AtElement())
        return;
    // Covers the filling below up to readEnded, which has to be reached on each path from here;
    // otherwise later edits of the days would be ignored.
    m_reading = true;
    readSizes(xml->GetNumberOrText("SIZE"), xml->GetNumberOrText("LIMIT"), xml->GetText("UPDATE_PERCENT"));
    const std::string state = xml->GetText("STATE");
    const std::string directory = xml->GetText("DIRECTORY");
    if (!state.empty() && releaseAtLeast("5.3")) {
        // Staging applies to the Primary directory only, so elsewhere the box is shown but cannot
        // be used.
        if (directory != "PRIMARY")
            Props->chkAutoStage->setEnabled(false);
        else
            Props->chkAutoStage->setChecked(state.find("AUTO_STAGE") != std::string::npos);
    }
    if (releaseAtLeast("5.6") && directory == "PRIMARY") {
        const std::string retention = xml->GetText("RETENTION");
        Props->readRetention(retention, state, xml->GetText("RPL_CLASS"));
        const bool strict = frmMain && frmMain->StrictRetention;
        // Strict mode does not let retention be shortened. FOREVER has nothing longer, so the
        // other choices are disabled.
        if (strict && retention == "FOREVER") {
            Props->rbRetenDef->setEnabled(false);
            Props->rbRetenDays->setEnabled(false);
            Props->spnReten->setEnabled(false);
        } else if (strict && Props->rbRetenDays->isChecked()) {
            // Days may only grow: with 30 read from the FSET, the box accepts 30 or more, and
            // forever stays selectable. readRetention must have set the value before it becomes
            // the minimum.
            Props->rbRetenDef->setEnabled(false);
            Props->spnReten->setMinimum(Props->spnReten->value());
        }
    } else {
        Props->cutRetention(*this);
    }
    readEnded();
}

//! The older build's plain listing: the sizes and update percent of its first FSET record.
void TfrmFSSet::readPlainFSET(std::span<const uint8_t> message)
{
    const QPointer<TfrmFSSet> self(this);
    const std::optional<std::string> listing = readPlainObject(message);
    if (!self || requestOutstanding())
        return; // more pieces to come
    btnCancel->setEnabled(true);
    // A missing listing is read as empty text, so the one test below covers it together with a
    // listing that has no FSET record.
    const PlainRecord record(listing ? *listing : std::string(), "FSET");
    if (record.empty())
        return;
    m_reading = true;
    readSizes(record.number("SIZE"), record.number("LIMIT"), record.text("UPDATE_PERCENT"));
    readEnded();
}

// --- the run ----------------------------------------------------------------------------------------------------

std::optional<std::string> TfrmFSSet::commandFor(Change change, const std::string& fset, const std::string& vset)
{
    storage::CommandLine line("SET FSET", release());
    // This part is the same for each change; the switch then adds the one qualifier that differs.
    line.operand("FSET", fset, storage::KeyFilter::ObjectNamesWithDot)
        .value("VSET", "VSET", vset, storage::KeyFilter::ObjectNamesWithDot, true)
        .report();
    // Size and limit go without their commas, also in the field.
    const auto withoutCommas = [](QLineEdit* edit) {
        // "1,024" becomes "1024" in the field and in the command. The unit is added afterwards.
        edit->setText(QString::fromStdString(GenFuncs::RemoveChar(',', edit->text().toStdString())));
        return edit->text();
    };
    switch (change) {
    case Size:
        line.value("SIZE", "Size", FSETControls::withUnit(withoutCommas(Props->edtSize), *Props->cbxSize),
                   storage::KeyFilter::None, true);
        break;
    case Limit:
        line.value("LIMIT", "Limit", FSETControls::withUnit(withoutCommas(Props->edtLimit), *Props->cbxLimit),
                   storage::KeyFilter::None, true);
        break;
    case Update:
        line.value("UPDATE", "Update", Props->edtUpdate->text().toStdString(), storage::KeyFilter::Numbers, true);
        break;
    case Release:
        line.flag("RELEASE");
        break;
    case StageOn:
        line.flag("AUTO_STAGE");
        break;
    case StageOff:
        line.flag("NOAUTO_STAGE");
        break;
    case RplClass:
        // An empty class is a real change, the removal of the class, and needs its own qualifier.
        if (const std::string rplClass = Props->rplClass(); rplClass.empty())
            line.flag("NORPL_CLASS");
        else
            line.value("RPL_CLASS", "Replication class", rplClass, storage::KeyFilter::ObjectNames);
        break;
    case Retention:
        line.flag("RETENTION=" + Props->retentionValue());
        break;
    case ForceRetention:
        // Clearing the box is a change too, so the qualifier goes in either form, unlike in the
        // create dialog, which only adds it when checked.
        line.negatable("FORCE_RETENTION", Props->chkRetenForce->isChecked());
        break;
    // Not a change but the size of the flag array; the loop in sendNext stops before it.
    case ChangeCount:
        break;
    }
    return lineOf(line);
}

void TfrmFSSet::btnSetClick()
{
    if (requestOutstanding())
        return;
    // The typed numbers as the commands will take them, before anything is sent.
    for (const auto& [field, edit] :
         {std::pair{"Size", Props->edtSize}, {"Limit", Props->edtLimit}, {"Update", Props->edtUpdate}})
        if (const std::optional<storage::Refusal> refusal = storage::checkValue(
                field, edit->text().toStdString(), storage::ValueUse::Bare, storage::KeyFilter::Numbers)) {
            // Size, Limit and Update are checked whether or not their flags are raised, and the
            // first refusal ends the attempt.
            refuse(*refusal);
            return;
        }
    // Both buttons stay off for the whole run. If it stops, stopRun returns Cancel, and Set comes
    // back with the next edit.
    btnSet->setEnabled(false);
    btnCancel->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    if (severalFSETs()) {
        // With no row selected nextFSET has already closed the dialog through finished, so nothing
        // is left to do.
        if (!nextFSET())
            return;
    } else {
        m_fset = edtName->text().toStdString();
        m_vset = VSET;
        // The run uses up a copy, so after a stop Flags still holds the marks for the next press.
        m_working = Flags;
    }
    sendNext();
}

bool TfrmFSSet::nextFSET()
{
    // Also ends the run when the browser has gone, since its pointer is then null.
    ui::TListItem* row = Browser ? Browser->lvGeneral->selected() : nullptr;
    if (!row) {
        finished();
        return false;
    }
    // The selection serves as the queue. Taking a row off it before its commands go lets the next
    // call find another one; after a stop, the rows not yet started are still selected.
    row->setSelected(false);
    m_fset = row->Caption().toStdString();
    m_vset = row->SubItem(0).toStdString();
    // Each FSET starts with the full set of changes, as the one before has used up its copy.
    m_working = Flags;
    return true;
}

// With Size and Release raised for two FSETs, successive calls send SIZE and RELEASE for the
// first, then SIZE and RELEASE for the second, then close the dialog.
void TfrmFSSet::sendNext()
{
    for (;;) {
        for (int change = 0; change < ChangeCount; ++change) {
            if (!m_working[size_t(change)])
                continue;
            // Lowered before sending, so the call made after the reply goes on with the following
            // change and does not repeat this one.
            m_working[size_t(change)] = false;
            const std::optional<std::string> text = commandFor(Change(change), m_fset, m_vset);
            if (!text) {
                stopRun();
                return;
            }
            ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
            if (!sendRequest(severalFSETs() ? kSetSeveral : kSetOne, *text))
                stopRun();
            // One command per call; the next waits for Reply.
            return;
        }
        // nextFSET calls finished itself when no row is left, so only the single case calls it
        // here. When there is another row, the outer loop starts over with its flags.
        if (!severalFSETs() || !nextFSET()) {
            if (!severalFSETs())
                finished();
            return;
        }
    }
}

void TfrmFSSet::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kRead) {
        readFSET(message);
        return;
    }
    if (kind != kSetOne && kind != kSetSeveral)
        return;
    const std::string text = replyText(message);
    const QPointer<TfrmFSSet> self(this);
    // Tested before "Updated", so an answer with one of these words stops the run whatever else it
    // says.
    for (const char* error : {"XRSSIZELIMIT", "XRSSIZEALLOC"})
        if (text.find(error) != std::string::npos) {
            requestEnded();
            GenFuncs::ShowInfoBox(sizeRefusal(error, m_fset));
            if (self)
                stopRun();
            return;
        }
    if (text.find("Updated") == std::string::npos) {
        requestEnded();
        GenFuncs::ShowAdvisory(text);
        if (self)
            stopRun();
        return;
    }
    // Set at the first success and kept if a later command fails, as something has changed by
    // then.
    Hint = QString::fromLatin1(DialogHint::Modified);
    // The finished request must be closed before sendNext opens the next one.
    requestEnded();
    sendNext();
}

void TfrmFSSet::stopRun()
{
    // Reply may have ended the request already; the paths from sendNext have not.
    requestEnded();
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    btnCancel->setEnabled(true);
}

// Reached with work done or with nothing selected; both close with Ok.
void TfrmFSSet::finished()
{
    requestEnded();
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin
