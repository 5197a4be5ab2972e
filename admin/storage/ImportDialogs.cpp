/*
 * Lets the user build IMPORT commands for volume sets, either for a VSET named in the form or as a
 * merge into an existing one. Both dialogs take their buttons and layout from TOwnSessionDialog
 * and supply two pieces: buildLine turns the fields into a command, and commandAnswer handles the
 * text that comes back. The first dialog also fills its library and media lists through the main
 * form, and the media follow the chosen library.
 */
#include "admin/storage/ImportDialogs.h"

#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// Sorting makes the preselected first entry independent of the order in which the names arrive:
// LIB2, LIB1 preselects LIB1.
QStringList texts(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    list.sort();
    return list;
}

//! A check box and the list it enables.
QCheckBox* checkedList(QVBoxLayout* content, const QString& caption, const char* checkName, QComboBox* box)
{
    auto* check = new QCheckBox(caption);
    check->setObjectName(QString::fromLatin1(checkName));
    box->setEnabled(false);
    // toggled is also emitted when code changes the check box, so the list follows it in either
    // case. They start out matching, unticked and disabled.
    QObject::connect(check, &QCheckBox::toggled, box, &QWidget::setEnabled);
    auto* row = new QHBoxLayout;
    check->setMinimumWidth(90);
    row->addWidget(check);
    row->addWidget(box, 1);
    content->addLayout(row);
    return check;
}

} // namespace

// --- Import VSET --------------------------------------------------------------------------------------------------

TfrmVSImport::TfrmVSImport(QWidget* owner)
    : TOwnSessionDialog(owner, {"frmVSImport", QStringLiteral("Import VSET"),
                                QStringLiteral("This procedure imports a volume set into Arkelon. Arkelon generates an "
                                               "operator message requesting that volumes be loaded."),
                                "btnOK", QStringLiteral("Import"), "btnCancel", QStringLiteral("Cancel"), false})
{
    // The base dialog owns the buttons; these members are only further names for them.
    btnOK = btnAction;
    btnCancel = TOwnSessionDialog::btnCancel;
    edtVSET = new QLineEdit;
    edtVSET->setObjectName(QStringLiteral("edtVSET"));
    edtVSET->setMaxLength(8);
    upperCase(edtVSET);
    filterKeys(edtVSET, storage::KeyFilter::ObjectNamesWithDot);
    addRow(QStringLiteral("VSET name:"), edtVSET);
    addField("VSET name", edtVSET);
    cbxLibrary = new QComboBox;
    cbxLibrary->setObjectName(QStringLiteral("cbxLibrary"));
    chkLibrary = checkedList(content(), QStringLiteral("Library:"), "chkLibrary", cbxLibrary);
    cbxMedia = new QComboBox;
    cbxMedia->setObjectName(QStringLiteral("cbxMedia"));
    chkMedia = checkedList(content(), QStringLiteral("Media:"), "chkMedia", cbxMedia);
    cbxDirectory = new QComboBox;
    cbxDirectory->setObjectName(QStringLiteral("cbxDirectory"));
    cbxDirectory->addItems({QStringLiteral("Archive"), QStringLiteral("Backup"), QStringLiteral("Primary")});
    chkDirectory = checkedList(content(), QStringLiteral("Directory:"), "chkDirectory", cbxDirectory);
    enableOnChange(btnOK, {edtVSET});
    enableOnChange(btnSchedule, {edtVSET});
    // activated comes from the user's choice and not from setCurrentIndex(), which is why FormShow
    // calls fillMedia itself.
    ui::connect(cbxLibrary, &QComboBox::activated, this, &TfrmVSImport::fillMedia);
}

void TfrmVSImport::FormShow()
{
    if (m_prepared)
        return;
    // Set before the filling starts, so a later show returns at once and keeps the user's choices.
    m_prepared = true;
    TOwnSessionDialog::FormShow();
    cbxDirectory->setCurrentText(QStringLiteral("Primary"));
    std::vector<std::string> libraries;
    if (frmMain)
        (void)frmMain->ListDevices("L", 3, libraries);
    cbxLibrary->clear();
    cbxLibrary->addItems(texts(libraries));
    // An empty list has no entry 0; -1 is QComboBox's index for no choice, and fillMedia tests for
    // it.
    cbxLibrary->setCurrentIndex(cbxLibrary->count() > 0 ? 0 : -1);
    // Must come after the library is selected, since the media are looked up by its text.
    fillMedia();
}

void TfrmVSImport::fillMedia()
{
    // Cleared before the early return, so that an earlier library's media do not remain when no
    // library is chosen.
    cbxMedia->clear();
    if (cbxLibrary->currentIndex() < 0 || !frmMain)
        return;
    std::vector<std::string> media;
    (void)frmMain->GetLibMedia(cbxLibrary->currentText().toStdString(), &media);
    cbxMedia->addItems(texts(media));
    cbxMedia->setCurrentIndex(cbxMedia->count() > 0 ? 0 : -1);
}

void TfrmVSImport::FormActivate()
{
    edtVSET->setFocus();
}

std::optional<std::string> TfrmVSImport::buildLine(bool forRun)
{
    // A list counts only while its box is ticked. With VS01 typed and Directory alone ticked, the
    // line gets VS01 and DIRECTORY with Primary, although a library may be selected too. report()
    // and noConfirm() are added for a run only.
    storage::CommandLine line("IMPORT", release());
    line.operand("VSET name", edtVSET->text().toStdString(), storage::KeyFilter::ObjectNamesWithDot);
    if (chkLibrary->isChecked())
        line.value("LIBRARY", "Library", cbxLibrary->currentText().toStdString());
    if (chkDirectory->isChecked())
        line.value("DIRECTORY", "Directory", cbxDirectory->currentText().toStdString());
    if (chkMedia->isChecked())
        line.value("MEDIA", "Media", cbxMedia->currentText().toStdString());
    if (forRun)
        line.report().noConfirm();
    return lineOf(line);
}

void TfrmVSImport::commandAnswer(const std::string& answer)
{
    // The cursor and the session log are dealt with before the advisory, because the dialog may no
    // longer exist when that returns; self guards the buttons for the same reason.
    defaultCursor();
    logSession(answer);
    const QPointer<TfrmVSImport> self(this);
    (void)GenFuncs::ShowAdvisory(answer);
    if (self)
        enableButtons(true); // open for another import
}

// --- Import Into VSET ---------------------------------------------------------------------------------------------

TfrmVSMerge::TfrmVSMerge(QWidget* owner)
    : TOwnSessionDialog(owner, {"frmVSMerge", QStringLiteral("Import Into VSET"),
                                QStringLiteral("This procedure imports a volume or volumes into an existing volume "
                                               "set. Arkelon generates an operator message requesting that volumes "
                                               "be loaded."),
                                "btnYes", QStringLiteral("Yes"), "btnNo", QStringLiteral("No"), true})
{
    btnYes = btnAction;
    btnNo = btnCancel;
    edtVSET = new QLineEdit;
    edtVSET->setObjectName(QStringLiteral("edtVSET"));
    // Read-only stops typing but not setText(), so the target has to come from code. That is why
    // this field has no upper-casing or key filter, unlike the VSET name in the other dialog.
    edtVSET->setReadOnly(true);
    addRow(QStringLiteral("Target VSET:"), edtVSET);
    addField("Target VSET", edtVSET);
}

std::optional<std::string> TfrmVSMerge::buildLine(bool forRun)
{
    storage::CommandLine line("IMPORT", release());
    // MERGE is set whether or not the line is for a run, as it is what sets this command apart
    // from the plain import.
    line.operand("Target VSET", edtVSET->text().toStdString()).flag("MERGE");
    if (forRun)
        line.report().noConfirm();
    return lineOf(line);
}

void TfrmVSMerge::commandAnswer(const std::string& answer)
{
    // Nothing in the dialog is used after this call, so no QPointer is needed here.
    advisoryAndReady(answer);
}

} // namespace arkadmin
