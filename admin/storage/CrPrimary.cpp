/*
 * Builds the Create Primary dialog, fills its lists from replies, and turns the fields into one
 * CREATE PRIMARY line for a task window. Showing the dialog fetches the groups and sends the VSET
 * request; Reply then routes an answer by its kind to the matching reader, and the VSET reader
 * goes on to ask for the target FSETs. Choosing a directory or a VSET starts the same chain again
 * from that point. Steps that wait or show a message can outlive the dialog, so a QPointer to it
 * is tested before members are used afterwards.
 */
#include "admin/storage/CrPrimary.h"

#include "admin/browser/Base.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/storage/FSETListReply.h"
#include "admin/storage/FileDialogReaders.h"
#include "admin/storage/FileOperationControls.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

namespace {

} // namespace

TfrmCrPrimary::TfrmCrPrimary(QWidget* owner) : TStorageDialog(owner)
{
    // Returns the pointer in its own type, so a widget can be made, named and stored in its typed
    // member in one expression.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    setObjectName(QStringLiteral("frmCrPrimary"));
    setWindowTitle(QStringLiteral("Create Primary"));
    radFName = named(new QRadioButton(QStringLiteral("File name:")), "radFName");
    radFName->setChecked(true);
    radFID = named(new QRadioButton(QStringLiteral("File ID:")), "radFID");
    edtFileName = fileNameField("edtFileName");
    cbxDir = named(new QComboBox, "cbxDir");
    cbxDir->addItems({QStringLiteral("Archive"), QStringLiteral("Backup")});
    cbxDir->setCurrentIndex(1);
    chkGroup = named(new QCheckBox(QStringLiteral("Group:")), "chkGroup");
    cbxGroup = named(new QComboBox, "cbxGroup");
    chkVSET = named(new QCheckBox(QStringLiteral("VSET:")), "chkVSET");
    cbxVSET = named(new QComboBox, "cbxVSET");
    cbxFSET = named(new QComboBox, "cbxFSET");
    chkVersion = named(new QCheckBox(QStringLiteral("Version:")), "chkVersion");
    edtVersion = named(new QLineEdit(QStringLiteral("0")), "edtVersion");
    // Six characters are just enough for the longest version accepted, "-65535".
    edtVersion->setMaxLength(6);
    cbxToVSET = named(new QComboBox, "cbxToVSET");
    cbxToFSET = named(new QComboBox, "cbxToFSET");
    chkWait = named(new QCheckBox(QStringLiteral("Wait for locked files to be available")), "chkWait");
    lblLclStatus = named(new QLabel, "lblLclStatus");
    btnOK = named(new QPushButton(QStringLiteral("Create")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    filterKeys(edtVersion, storage::KeyFilter::DigitsAndWildcards);
    addField("File name", edtFileName);
    addField("Group", cbxGroup);
    addField("VSET", cbxVSET);
    addField("FSET", cbxFSET);
    addField("Version", edtVersion);
    addField("Copy to VSET", cbxToVSET);
    addField("Copy to FSET", cbxToFSET);
    enableOnChange(btnOK, {edtFileName, chkGroup, chkVSET, chkVersion, chkWait});

    auto* grid = new QGridLayout;
    grid->addWidget(radFName, 0, 0);
    grid->addWidget(radFID, 1, 0);
    // Spans the rows of both radio buttons, because the one field takes either the file name or
    // the file ID.
    grid->addWidget(edtFileName, 0, 1, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Directory:")), 2, 0);
    grid->addWidget(cbxDir, 2, 1);
    grid->addWidget(chkGroup, 3, 0);
    grid->addWidget(cbxGroup, 3, 1);
    grid->addWidget(chkVSET, 4, 0);
    grid->addWidget(cbxVSET, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("FSET:")), 4, 2);
    grid->addWidget(cbxFSET, 4, 3);
    grid->addWidget(chkVersion, 5, 0);
    grid->addWidget(edtVersion, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Copy to VSET:")), 6, 0);
    grid->addWidget(cbxToVSET, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Copy to FSET:")), 6, 2);
    grid->addWidget(cbxToFSET, 6, 3);
    grid->addWidget(chkWait, 7, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblLclStatus, 1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // Installing the layout on the dialog makes it the parent of the widgets created above without
    // one, so it deletes them with itself. The common parent is also what makes the two radio
    // buttons exclude each other.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Goes through the button rather than calling btnOKClick, since click() does nothing while
    // btnOK is disabled.
    ui::connect(edtFileName, &QLineEdit::returnPressed, this, [this] { btnOK->click(); });
    // One connection covers both directions: choosing radFName unchecks radFID, which arrives here
    // as false.
    ui::connect(radFID, &QRadioButton::toggled, this, [this](bool on) { byFileID(on); });
    // activated is emitted for a choice by the user, not when code fills a box or sets its index,
    // so refilling the lists from a reply does not send further requests.
    ui::connect(cbxDir, &QComboBox::activated, this, [this] { requestVSETs(); });
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] {
        const std::string vset = cbxVSET->currentText().toStdString();
        // "*" names no single VSET to ask about, so the FSET box is refilled without names and
        // without a request.
        if (vset == "*")
            fillBox(*cbxFSET, {}, true);
        else
            requestFSETs(kFSETs, vset);
    });
    ui::connect(cbxToVSET, &QComboBox::activated, this,
                [this] { requestFSETs(kToFSETs, cbxToVSET->currentText().toStdString()); });
}

void TfrmCrPrimary::progress(const QString& text)
{
    lblLclStatus->setText(text);
}

// GetGroupList waits, and the dialog may be destroyed meanwhile; self is therefore tested before
// the boxes are touched. Without a browser the group list is simply empty. The VSET request goes
// last, and its answer continues the filling in readVSETs.
void TfrmCrPrimary::FormShow()
{
    TStorageDialog::FormShow();
    std::vector<std::string> groups;
    const QPointer<TfrmCrPrimary> self(this);
    if (TfrmBase* browser = browserOf(frmMain))
        browser->GetGroupList(groups); // waits for the browser's reply
    if (!self)
        return;
    fillBox(*cbxGroup, groups, true, frmMain ? sessionDefault(frmMain->DefGroup) : std::string());
    fillBox(*cbxFSET, {}, true);
    requestVSETs();
}

void TfrmCrPrimary::FormActivate()
{
    edtFileName->setFocus();
}

// Group and version do not go with a file ID, so their controls are disabled, but their check
// marks stay; btnOKClick therefore tests isEnabled as well. Going back to a file name puts the
// kCaseSensitive text in the field, selected so that typing replaces it.
void TfrmCrPrimary::byFileID(bool fileID)
{
    for (QWidget* control : std::initializer_list<QWidget*>{chkGroup, cbxGroup, chkVersion, edtVersion})
        control->setEnabled(!fileID);
    if (fileID) {
        edtFileName->clear();
        return;
    }
    edtFileName->setText(QString::fromLatin1(kCaseSensitive));
    edtFileName->selectAll();
    edtFileName->setFocus();
}

// The chosen directory is not part of the request: the list is asked for whole, and readVSETs
// picks the directory out when the answer arrives. An older build is asked without /XML, and its
// answer is parsed as plain text.
void TfrmCrPrimary::requestVSETs()
{
    progress(QStringLiteral("Requesting VSETs ..."));
    sendRequest(kVSETs, olderBuild() ? "SHOW VSET *" : "SHOW VSET * /XML");
}

// The kind says which box the answer is for, so source and target lists share this method. For
// VSET "ABC" the request is "SHOW FSET * /VSET=ABC /XML", or the same without /XML for an older
// build.
void TfrmCrPrimary::requestFSETs(uint8_t kind, const std::string& vset)
{
    if (vset.empty() || storage::checkValue("VSET", vset, storage::ValueUse::Bare))
        return; // nothing chosen, or a name that would change the request
    progress(QStringLiteral("Requesting FSETs for ") + QString::fromStdString(vset) + QStringLiteral(" ..."));
    sendRequest(kind, "SHOW FSET * /VSET=" + vset + (olderBuild() ? "" : " /XML"));
}

void TfrmCrPrimary::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kVSETs)
        readVSETs(message);
    else if (kind == kFSETs || kind == kToFSETs)
        readFSETs(kind, message);
}

// Collects the pieces of the VSET list and, once it is complete, fills the source box from the
// chosen directory and the target box from PRIMARY. While more pieces are due nothing changes; an
// end without a list to parse leaves the source box empty and clears the status.
void TfrmCrPrimary::readVSETs(std::span<const uint8_t> message)
{
    const QPointer<TfrmCrPrimary> self(this);
    const Pieces pieces = collect(message, "X209 - There is too much data to be processed correctly. The was caused "
                                           "by too many VSETs in an XML stream.");
    if (!self || pieces == Pieces::Wait)
        return;
    cbxVSET->clear();
    if (pieces != Pieces::Parse) {
        progress({});
        return;
    }
    progress(QStringLiteral("Processing VSETs ... please wait"));
    // Copied out before the buffer is cleared, because both directory lookups below read the same
    // text. The request is ended here, ahead of the FSET request this method sends last.
    const std::string reply = ReplyBuffer.text();
    ReplyBuffer.clear();
    requestEnded();
    const bool plain = olderBuild();
    // Upper case turns the caption "Backup" into "BACKUP", the same form as the "PRIMARY" passed
    // below.
    std::vector<std::string> sources = vsetsOfDirectory(reply, cbxDir->currentText().toUpper().toStdString(), plain);
    if (!self)
        return;
    // Added before sorting; "*" has a lower character code than letters and digits, so it comes
    // ahead of names that start with those.
    sources.push_back("*");
    std::sort(sources.begin(), sources.end());
    fillBox(*cbxVSET, sources, false);
    progress(QStringLiteral("Processing VSETS ... please wait"));
    const std::vector<std::string> primary = vsetsOfDirectory(reply, "PRIMARY", plain);
    fillBox(*cbxToVSET, primary, false);
    // Without a target VSET no line could be completed, so the dialog cancels itself once the
    // message is closed, provided it still exists by then.
    if (primary.empty()) {
        progress({});
        GenFuncs::ShowErrorBox("There are no VSETs in the Primary directory. You must create a VSET there before you "
                               "can proceed.");
        if (self)
            setModalResult(ui::ModalResult::Cancel);
        return;
    }
    // Filling cbxToVSET from code does not emit activated, so the FSETs of the VSET it now shows
    // have to be requested explicitly.
    requestFSETs(kToFSETs, cbxToVSET->currentText().toStdString());
}

// Serves both FSET boxes, chosen by kind. The box is refilled here only from a whole list; on
// another final result the status is still cleared, so that it does not go on announcing a request
// that is over.
void TfrmCrPrimary::readFSETs(uint8_t kind, std::span<const uint8_t> message)
{
    QComboBox* box = kind == kFSETs ? cbxFSET : cbxToFSET;
    const QPointer<TfrmCrPrimary> self(this);
    std::vector<std::string> names;
    const FSETListStep step = readFSETList(*this, *box, message, names);
    if (!self || step == FSETListStep::Wait)
        return;
    if (step == FSETListStep::Whole) {
        progress(QStringLiteral("Processing FSETs ... please wait"));
        fillBox(*box, names, true);
    }
    progress({});
}

// Checks the fields, builds the line and starts it. Each refusal returns before anything is sent,
// leaving the dialog open with its buttons enabled. The version is checked whether or not its box
// is ticked.
void TfrmCrPrimary::btnOKClick()
{
    if (noFileName(*edtFileName)) {
        refuse(edtFileName, "You must enter a file name or file ID.");
        return;
    }
    // An empty version becomes 0, which passes the range check below and is what goes out if
    // Version is ticked.
    if (edtVersion->text().isEmpty())
        edtVersion->setText(QStringLiteral("0"));
    if (!versionInRange(edtVersion->text().toStdString(), -65535)) {
        refuse(edtVersion, "Valid version range is from 0 to -65535; please re-enter.");
        return;
    }
    storage::CommandLine line("CREATE PRIMARY", release());
    line.quoted("File name", edtFileName->text().toStdString())
        .value("DIRECTORY", "Directory", cbxDir->currentText().toStdString())
        .flag("FID", radFID->isChecked());
    // A box ticked before switching to a file ID stays ticked but is disabled, and must then add
    // nothing to the line.
    if (chkGroup->isChecked() && chkGroup->isEnabled())
        line.value("GROUP", "Group", cbxGroup->currentText().toStdString());
    // The source FSET goes out together with its VSET, under the one check box. byFileID leaves
    // these controls enabled, so no isEnabled test is needed.
    if (chkVSET->isChecked())
        line.value("VSET", "VSET", cbxVSET->currentText().toStdString())
            .value("FSET", "FSET", cbxFSET->currentText().toStdString(), storage::KeyFilter::FSETNames);
    if (chkVersion->isChecked() && chkVersion->isEnabled())
        line.value("VERSION", "Version", edtVersion->text().toStdString(), storage::KeyFilter::DigitsAndWildcards);
    line.value("TO_FSET", "Copy to FSET", cbxToFSET->currentText().toStdString(), storage::KeyFilter::FSETNames)
        .value("TO_VSET", "Copy to VSET", cbxToVSET->currentText().toStdString())
        .flag("WAIT", chkWait->isChecked())
        .report();
    const std::optional<std::string> text = lineOf(line);
    if (!text)
        return;
    // Disabled before the task starts, so a second click cannot run the same line again.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    runInTask(*text);
}

} // namespace arkadmin
