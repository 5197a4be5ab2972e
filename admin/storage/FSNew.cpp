/*
 * Runs the dialog that creates an FSET, empty or filled from an existing one. FormShow loads the
 * VSET list and, when the caption marks a clone, sends a SHOW FSET whose answer Reply passes to
 * readClone. The create button checks the fields, has createLine turn them into one CREATE FSET
 * line and sends it; Reply then reports the result. The base dialog's outstanding-request state
 * ties the steps together: while it is set, edits do not enable Create and a second press does
 * nothing. The caption, VSET and Directory must be set before FormShow, which reads them.
 */
#include "admin/storage/FSNew.h"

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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

//! "BACKUP" as the boxes name it: "Backup".
std::string directoryWord(const std::string& directory)
{
    // Only callers with a non-Primary directory show the word, and primary() counts an empty
    // directory as Primary, so an empty word does not reach a box.
    if (directory.empty())
        return directory;
    const QString text = QString::fromStdString(directory);
    return (text.left(1).toUpper() + text.mid(1).toLower()).toStdString();
}

} // namespace

TfrmFSNew::TfrmFSNew(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFSNew"));
    setWindowTitle(QStringLiteral("Create FSET"));
    edtFSET = new QLineEdit;
    edtFSET->setObjectName(QStringLiteral("edtFSET"));
    edtFSET->setMaxLength(8);
    cbxVSET = new QComboBox;
    cbxVSET->setObjectName(QStringLiteral("cbxVSET"));
    chkContiguous = new QCheckBox(QStringLiteral("Make contiguous"));
    chkContiguous->setObjectName(QStringLiteral("chkContiguous"));
    chkContiguous->setChecked(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("FSET name:")), 0, 0);
    grid->addWidget(edtFSET, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("In VSET:")), 1, 0);
    grid->addWidget(cbxVSET, 1, 1, 1, 2);
    grid->addWidget(chkContiguous, 2, 1, 1, 2);
    // Rows 0 to 2 hold this dialog's own fields, so the shared property controls start at row 3 of
    // the same grid.
    Props = std::make_unique<FSETControls>(*this, *grid, 3, "Automatic");
    btnCreate = new QPushButton(QStringLiteral("C&reate"));
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    filterKeys(edtFSET, storage::KeyFilter::ObjectNamesWithDot);
    addField("FSET name", edtFSET);
    // Lets eventFilter see the key presses of the three number fields before the fields do.
    for (QLineEdit* edit : {Props->edtSize, Props->edtLimit, Props->edtUpdate})
        edit->installEventFilter(this);
    // setText puts the cursor at the end, so its place is saved and restored; otherwise typing in
    // the middle of a name would jump. textEdited is not emitted by setText, so the handler does
    // not call itself.
    ui::connect(edtFSET, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edtFSET->cursorPosition();
        edtFSET->setText(text.toUpper());
        edtFSET->setCursorPosition(at);
        edited();
    });
    // textEdited reports typing only, so the values readClone fills in do not count as edits.
    for (QLineEdit* edit : {Props->edtSize, Props->edtLimit, Props->edtUpdate})
        ui::connect(edit, &QLineEdit::textEdited, this, [this] { edited(); });
    for (QComboBox* box : {cbxVSET, Props->cbxSize, Props->cbxLimit, Props->cbxRplClass})
        ui::connect(box, &QComboBox::activated, this, [this] { edited(); });
    // Unlike activated, this signal also fires when code changes the text, for example when
    // FormShow adds the first class to the empty box. FormShow therefore disables Create after
    // filling the list.
    ui::connect(Props->cbxRplClass, &QComboBox::editTextChanged, this, [this] { edited(); });
    // clicked comes from the user and not from setChecked. The list type is spelled out because
    // the buttons have different classes and need a common pointer type.
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{chkContiguous, Props->chkAutoStage, Props->rbRetenDef,
                                                 Props->rbRetenForever, Props->rbRetenDays, Props->chkRetenForce})
        ui::connect(button, &QAbstractButton::clicked, this, [this] { edited(); });
    ui::connect(Props->spnReten, &QSpinBox::valueChanged, this, [this] { edited(); });
    ui::connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
}

// The caption is the only mark of a clone; no field holds the mode. Whoever changes the caption
// changes what FormShow does.
bool TfrmFSNew::cloning() const
{
    return windowTitle().startsWith(QLatin1String(kClonePrefix));
}

std::string TfrmFSNew::clonedFSET() const
{
    // 11 is the length of kClonePrefix, so the two must change together: "Clone FSET PAYROLL"
    // gives "PAYROLL". The 8 matches the length limit of the name field.
    return windowTitle().mid(11, 8).toStdString();
}

// No directory counts as Primary, so a dialog opened without a selected VSET node offers retention
// and passes the Primary-only checks. The comparison is case-sensitive.
bool TfrmFSNew::primary() const
{
    return Directory.empty() || Directory == "PRIMARY";
}

// The older build has neither automatic staging nor retention and replication classes.
bool TfrmFSNew::staging() const
{
    return releaseAtLeast("5.3") && !olderBuild();
}

// Asks about release and build only. The directory is a separate condition, so callers combine
// this with primary().
bool TfrmFSNew::retention() const
{
    return releaseAtLeast("5.6") && !olderBuild();
}

void TfrmFSNew::FormShow()
{
    TStorageDialog::FormShow();
    Props->cbxSize->setCurrentIndex(0);
    Props->cbxLimit->setCurrentIndex(0);
    std::vector<std::string> vsets;
    if (auto* browser = frmMain ? dynamic_cast<TfrmBase*>(frmMain->frmBase.data()) : nullptr) {
        // The dialog can be destroyed while the call below waits, so its members may be touched
        // afterwards only if this pointer is still set.
        const QPointer<TfrmFSNew> self(this);
        browser->GetVSETList(vsets); // waits for the browser's reply
        if (!self)
            return;
    }
    cbxVSET->clear();
    for (const std::string& vset : vsets)
        cbxVSET->addItem(QString::fromStdString(vset));
    // findText gives -1 for a VSET that is not in the list, which leaves the box without a
    // selection instead of preselecting another VSET.
    cbxVSET->setCurrentIndex(cbxVSET->findText(QString::fromStdString(VSET)));
    Props->lblStaging->setVisible(staging());
    Props->chkAutoStage->setVisible(staging());
    // The class list is filled only while it is empty, so showing the dialog again does not add
    // the names twice.
    if (!retention() || !primary()) {
        Props->cutRetention(*this);
    } else if (Props->cbxRplClass->count() == 0) {
        Props->cbxRplClass->addItem(QString::fromLatin1(kNoRplClass));
        for (const std::string& rplClass : frmMain ? frmMain->RplClasses : std::vector<std::string>{})
            Props->cbxRplClass->addItem(QString::fromStdString(rplClass));
    }
    edtFSET->setFocus();
    // Must follow the filling above, whose signals can reach edited() and enable the button. The
    // user has to change something before Create is available.
    btnCreate->setEnabled(false);
    if (!cloning())
        return;
    // Cancel stays off while the clone's values are fetched; readClone turns it on again when the
    // request has ended.
    btnCancel->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW FSET");
    line.operand("FSET", clonedFSET(), storage::KeyFilter::ObjectNamesWithDot)
        .value("VSET", "VSET", VSET, storage::KeyFilter::ObjectNamesWithDot, true)
        .flag("FULL");
    // readClone picks its parser by the same olderBuild() test, so the format asked for here and
    // the one read there must stay in step.
    if (!olderBuild())
        line.xml();
    if (const std::optional<std::string> text = lineOf(line); text && sendRequest(kClone, *text))
        return;
    // Reached when the line was refused or could not be sent. No reply will come to undo the
    // waiting state, so it is undone here, and the dialog stays usable with empty fields.
    btnCancel->setEnabled(true);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

bool TfrmFSNew::eventFilter(QObject* watched, QEvent* event)
{
    // With "75" in the field the first backspace leaves "7" and the next does nothing. A selected
    // digit can still be removed, as can one deleted with another key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace)
        if (auto* edit = qobject_cast<QLineEdit*>(watched);
            edit && edit->text().size() == 1 && !edit->hasSelectedText())
            return true;
    return TStorageDialog::eventFilter(watched, event);
}

// Each user change ends up here. During a request it does nothing, since enabling Create would
// invite a second command. After a success the button reads "Done", and the first new edit makes
// it "Cancel" again.
void TfrmFSNew::edited()
{
    if (requestOutstanding())
        return;
    btnCreate->setEnabled(true);
    btnCancel->setText(QStringLiteral("Cancel"));
}

// --- the clone --------------------------------------------------------------------------------------------------

void TfrmFSNew::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kClone) {
        readClone(message);
        return;
    }
    if (kind != kCreate)
        return;
    // The boxes below can outlive the dialog, so each one is followed by a check of this pointer
    // before members are used.
    const QPointer<TfrmFSNew> self(this);
    const std::string text = replyText(message);
    if (text.find("Created") != std::string::npos) {
        requestEnded();
        // The "Done" button still closes with the Cancel result, so it is Hint, not the result,
        // that records the creation.
        Hint = QString::fromLatin1(DialogHint::Modified);
        btnCreate->setEnabled(false);
        GenFuncs::ShowInfoBox("The new file set was successfully created.");
        if (!self)
            return;
        btnCancel->setEnabled(true);
        btnCancel->setText(QStringLiteral("Done"));
        return;
    }
    const bool advisory = GenFuncs::ShowAdvisory(text);
    if (!self)
        return;
    // Ended only after the box, so until then edited() still sees a request outstanding and leaves
    // Create alone.
    requestEnded();
    btnCreate->setEnabled(false); // until the next edit
    btnCancel->setEnabled(advisory);
}

void TfrmFSNew::readClone(std::span<const uint8_t> message)
{
    if (olderBuild()) {
        readPlainClone(message);
        return;
    }
    const QPointer<TfrmFSNew> self(this);
    const std::unique_ptr<TXMLData> xml = readObject(message, "X240");
    if (!self)
        return;
    // A long answer can arrive in several pieces. Until the last one the request stays outstanding
    // and Cancel stays off.
    if (!requestOutstanding())
        btnCancel->setEnabled(true);
    if (!xml || xml->OpenList("FSETINFO") <= 0 || !xml->AtElement())
        return;
    // The size is not taken over from the cloned FSET; if its field is left empty, createLine
    // sends no SIZE.
    Props->edtLimit->setText(QString::fromStdString(xml->GetText("LIMIT")));
    Props->edtUpdate->setText(QString::fromStdString(xml->GetText("UPDATE_PERCENT")));
    const std::string state = xml->GetText("STATE");
    // An empty state says nothing about staging, so the box then keeps its setting.
    if (releaseAtLeast("5.3") && !state.empty())
        Props->chkAutoStage->setChecked(state.find("AUTO_STAGE") != std::string::npos);
    if (releaseAtLeast("5.6"))
        Props->readRetention(xml->GetText("RETENTION"), state, xml->GetText("RPL_CLASS"));
}

//! The older build's plain listing: the limit and update percent of its first FSET record.
void TfrmFSNew::readPlainClone(std::span<const uint8_t> message)
{
    const QPointer<TfrmFSNew> self(this);
    const std::optional<std::string> listing = readPlainObject(message);
    if (!self)
        return;
    if (!requestOutstanding())
        btnCancel->setEnabled(true);
    if (!listing)
        return;
    const PlainRecord record(*listing, "FSET");
    if (record.empty())
        return;
    Props->edtLimit->setText(QString::fromStdString(record.text("LIMIT")));
    Props->edtUpdate->setText(QString::fromStdString(record.text("UPDATE_PERCENT")));
}

// --- Create -----------------------------------------------------------------------------------------------------

std::optional<std::string> TfrmFSNew::createLine()
{
    const auto number = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    storage::CommandLine line("CREATE FSET", release());
    // Only the exception is sent: NONCONTIGUOUS goes when the box is cleared, and a checked box
    // adds nothing to the line.
    line.operand("FSET name", edtFSET->text().toStdString(), storage::KeyFilter::ObjectNamesWithDot)
        .report()
        .value("VSET", "VSET", cbxVSET->currentText().toStdString(), storage::KeyFilter::ObjectNamesWithDot, true)
        .flag("NONCONTIGUOUS", !chkContiguous->isChecked());
    // An empty field or exactly "0" means no SIZE at all. Otherwise the number goes with the unit
    // chosen beside it. Limit follows the same rule.
    if (const std::string size = number(Props->edtSize); !size.empty() && size != "0")
        line.value("SIZE", "Size", FSETControls::withUnit(Props->edtSize->text(), *Props->cbxSize));
    if (const std::string limit = number(Props->edtLimit); !limit.empty() && limit != "0")
        line.value("LIMIT", "Limit", FSETControls::withUnit(Props->edtLimit->text(), *Props->cbxLimit));
    line.value("UPDATE", "Update", number(Props->edtUpdate), storage::KeyFilter::Numbers);
    // The box may be hidden and still checked, so staging() is asked again before the flag is
    // added.
    line.flag("AUTO_STAGE", staging() && Props->chkAutoStage->isChecked());
    // The same condition under which FormShow keeps the retention controls; they are read only
    // then.
    if (primary() && retention()) {
        line.flag("RETENTION=" + Props->retentionValue());
        line.flag("FORCE_RETENTION", Props->chkRetenForce->isChecked());
        line.value("RPL_CLASS", "Replication class", Props->rplClass(), storage::KeyFilter::ObjectNames);
    }
    return lineOf(line);
}

void TfrmFSNew::btnCreateClick()
{
    // The buttons are disabled during a request, but this method is public and can be called
    // without them.
    if (requestOutstanding())
        return;
    if (edtFSET->text().isEmpty()) {
        refuse(edtFSET, "You must provide a valid FSET name.");
        return;
    }
    const std::string word = directoryWord(Directory);
    // The staging box is hidden by release and not by directory, so a checked box with a directory
    // such as "BACKUP" has to be caught here.
    if (staging() && !primary() && Props->chkAutoStage->isChecked()) {
        refuse(Props->chkAutoStage,
               "Sorry - Automatic file staging is only available for FSETs being created in the Primary directory. "
               "You are attempting to create this FSET in a VSET that is in the " +
                   word + " directory.");
        return;
    }
    // The default choice passes for other directories, since it asks for no retention of its own.
    if (retention() && !primary() && !Props->rbRetenDef->isChecked()) {
        refuse(Props->rbRetenDef, "Sorry - Retention can only be set for FSETs being created in the Primary "
                                  "directory. You are attempting to create this FSET in a VSET that is in the " +
                                      word + " directory.");
        return;
    }
    // The numbers as typed or pasted, before the units are added.
    for (const auto& [field, edit] : {std::pair{"Size", Props->edtSize}, {"Limit", Props->edtLimit}})
        if (const std::optional<storage::Refusal> refusal = storage::checkValue(
                field, edit->text().toStdString(), storage::ValueUse::Bare, storage::KeyFilter::Numbers)) {
            refuse(*refusal);
            return;
        }
    // Built before the buttons are disabled, so a refused line leaves the dialog as it was, ready
    // for a correction.
    const std::optional<std::string> text = createLine();
    if (!text)
        return;
    btnCreate->setEnabled(false);
    btnCancel->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // On success the buttons stay off and Reply decides their state; on failure no reply follows,
    // so both return here.
    if (!sendRequest(kCreate, *text)) {
        btnCreate->setEnabled(true);
        btnCancel->setEnabled(true);
    }
}

} // namespace arkadmin
