/*
 * Collects the choices for copying files to archive or backup VSETs and turns them into a command
 * line or a script; a Flavour supplies the verb, texts and field names that differ between the
 * two. In file mode btnOKClick() builds one line and runs it in a task or hands it over for
 * scheduling. In segment mode it writes a script, one selected segment after another, and opens it
 * in the player. The boxes are filled by a chain of requests: choosing a VSET reads its
 * properties, then its FSETs, then those of the copy-to VSET.
 */
#include "admin/storage/Archive.h"

#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ScriptFiles.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FSETListReply.h"
#include "admin/storage/FileDialogReaders.h"
#include "admin/storage/FileOperationControls.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace arkadmin {

namespace {

// The initialisers are positional, so their order must stay that of Flavour's fields. ARCVSET and
// ARCFSET name the fields in a VSET's properties from which readVSETProps() takes the copy-to VSET
// and FSET it proposes.
const TfrmArchive::Flavour kArchive{
    false,
    "frmArchive",
    "Archive",
    "ARCHIVE",
    "This procedure backs up primary files to archive volume sets, usually in preparation for export.",
    "This procedure backs up the files in all selected segments to archive volume sets.",
    "Archive",
    "Use incremental archiving",
    "ARCHIVE",
    "There are currently no VSETs assigned to the Archive directory. You cannot continue with this procedure until "
    "appropriate VSETs have been created.",
    "ARCVSET",
    "ARCFSET",
    "X205",
    "A script for the segment file archive operation has been created and will now be executed in a separate task "
    "window.",
};

constexpr const char* kTooManyVSETs = "X206 - There is too much data to be processed correctly. The was caused by too "
                                      "many VSETs in an XML stream.";

QString qtext(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TfrmArchive::TfrmArchive(QWidget* owner) : TfrmArchive(owner, kArchive) {}

TfrmArchive::TfrmArchive(QWidget* owner, const Flavour& flavour) : TStorageDialog(owner), m_flavour(flavour)
{
    build();
}

void TfrmArchive::build()
{
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    setObjectName(QString::fromLatin1(m_flavour.objectName));
    setWindowTitle(QString::fromLatin1(m_flavour.caption));
    lblDesc = named(new QLabel(QString::fromLatin1(m_flavour.fileDescription)), "lblDesc");
    lblDesc->setWordWrap(true);
    edtFileName = fileNameField("edtFileName");
    grpSelectBy = named(new QGroupBox(QStringLiteral(" Select by ")), "grpSelectBy");
    chkGroup = named(new QCheckBox(QStringLiteral("Group:")), "chkGroup");
    cbxGroup = named(new QComboBox, "cbxGroup");
    chkVSET = named(new QCheckBox(QStringLiteral("VSET:")), "chkVSET");
    cbxVSET = named(new QComboBox, "cbxVSET");
    lblFSET = named(new QLabel(QStringLiteral("FSET:")), "lblFSET");
    cbxFSET = named(new QComboBox, "cbxFSET");
    chkVersion = named(new QCheckBox(QStringLiteral("Version:")), "chkVersion");
    edtVersion = named(new QLineEdit(QStringLiteral("*")), "edtVersion");
    // Six characters are just enough for -32767, the lowest version btnOKClick() accepts.
    edtVersion->setMaxLength(6);
    grpProcCtl = named(new QGroupBox(QStringLiteral(" Processing control ")), "grpProcCtl");
    cbxToVSET = named(new QComboBox, "cbxToVSET");
    lblToFSET = named(new QLabel(QStringLiteral("Copy to FSET:")), "lblToFSET");
    cbxToFSET = named(new QComboBox, "cbxToFSET");
    chkRecord = named(new QCheckBox(QStringLiteral("Set archive flag")), "chkRecord");
    chkRecord->setChecked(true);
    // Hidden for a backup but still created, as copyOptions() reads the box in both flavours.
    chkRecord->setVisible(!m_flavour.backup);
    chkIncremental = named(new QCheckBox(QString::fromLatin1(m_flavour.incremental)), "chkIncremental");
    chkIncremental->setChecked(true);
    chkWait = named(new QCheckBox(QStringLiteral("Wait for locked files to be available")), "chkWait");
    lblLclStatus = named(new QLabel, "lblLclStatus");
    btnOK = named(new QPushButton(QString::fromLatin1(m_flavour.action)), "btnOK");
    // The local keeps the QPushButton type for the calls below; btnSchedule itself has to be cast
    // where a QPushButton is needed.
    auto* schedule = named(new QPushButton(QStringLiteral("Schedule")), "btnSchedule");
    btnSchedule = schedule;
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
    enableOnChange(btnOK, {edtFileName, chkGroup, chkVSET, chkVersion, chkRecord, chkIncremental, chkWait});
    enableOnChange(schedule, {edtFileName, chkGroup, chkVSET, chkVersion, chkRecord, chkIncremental, chkWait});

    auto* select = new QGridLayout(grpSelectBy);
    select->addWidget(chkGroup, 0, 0);
    select->addWidget(cbxGroup, 0, 1);
    select->addWidget(chkVSET, 1, 0);
    select->addWidget(cbxVSET, 1, 1);
    select->addWidget(lblFSET, 1, 2);
    select->addWidget(cbxFSET, 1, 3);
    select->addWidget(chkVersion, 2, 0);
    select->addWidget(edtVersion, 2, 1);
    auto* process = new QGridLayout(grpProcCtl);
    process->addWidget(new QLabel(QStringLiteral("Copy to VSET:")), 0, 0);
    process->addWidget(cbxToVSET, 0, 1);
    process->addWidget(lblToFSET, 1, 0);
    process->addWidget(cbxToFSET, 1, 1);
    process->addWidget(chkRecord, 2, 0, 1, 2);
    process->addWidget(chkIncremental, 3, 0, 1, 2);
    process->addWidget(chkWait, 4, 0, 1, 2);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("File name:")));
    name->addWidget(edtFileName, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(grpSelectBy);
    groups->addWidget(grpProcCtl);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblLclStatus, 1);
    buttons->addWidget(btnOK);
    buttons->addWidget(schedule);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDesc);
    layout->addLayout(name);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnOKClick(btnSchedule); });
    // QPushButton::click() does nothing while the button is disabled, so Return cannot start what
    // the button would not.
    ui::connect(edtFileName, &QLineEdit::returnPressed, this, [this] { btnOK->click(); });
    // Qt emits activated for the user's choice, not for setCurrentIndex(). readVSETProps() can
    // therefore select the copy-to VSET without setting off toVSETChosen(), whose request would
    // cut into the chain already running.
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] { vsetChosen(); });
    ui::connect(cbxToVSET, &QComboBox::activated, this, [this] { toVSETChosen(); });
}

void TfrmArchive::segmentLayout()
{
    // Has to run before the dialog is shown, as FormShow() and FormActivate() branch on Mode. The
    // name field then only displays a fixed text, and btnOKClick() skips the file name and version
    // checks.
    Mode = kSegmentMode;
    lblDesc->setText(QString::fromLatin1(m_flavour.segmentDescription));
    grpSelectBy->hide();
    edtFileName->setReadOnly(true);
    edtFileName->setBackgroundRole(QPalette::Button);
    edtFileName->setAutoFillBackground(true);
    edtFileName->setText(QStringLiteral("All files in selected segments"));
}

void TfrmArchive::FormShow()
{
    TStorageDialog::FormShow();
    // The browser may be missing: the group box is then filled from an empty list, and segment
    // mode stops in nextSegment().
    m_browser = browserOf(frmMain);
    if (m_flavour.backup && olderBuild())
        btnOK->setText(QStringLiteral("Create"));
    if (Mode == kSegmentMode) {
        // The browser's text in the name field counts as the change that enables the action.
        btnSchedule->hide();
        btnOK->setEnabled(true);
    } else {
        std::vector<std::string> groups;
        const QPointer<TfrmArchive> self(this);
        if (m_browser)
            m_browser->GetGroupList(groups); // waits for the browser's reply
        // The dialog may have been destroyed during that wait, so no member is touched before this
        // test.
        if (!self)
            return;
        fillBox(*cbxGroup, groups, true, "*");
        fillBox(*cbxFSET, {}, true);
    }
    // The backup dialog's copy-to FSET waits for a copy-to VSET.
    if (m_flavour.backup) {
        cbxToFSET->clear();
        cbxToFSET->setEnabled(false);
        lblToFSET->setEnabled(false);
    } else {
        fillBox(*cbxToFSET, {}, true);
    }
    requestVSETs();
}

void TfrmArchive::FormActivate()
{
    if (Mode == kSegmentMode)
        cbxToVSET->setFocus();
    else
        edtFileName->setFocus();
}

void TfrmArchive::progress(const QString& text)
{
    // The older build shows no progress.
    lblLclStatus->setText(olderBuild() ? QString() : text);
}

void TfrmArchive::requestVSETs()
{
    progress(QStringLiteral("Requesting VSETs ..."));
    sendRequest(kVSETs, olderBuild() ? "SHOW VSET *" : "SHOW VSET * /XML");
}

void TfrmArchive::requestToFSETs()
{
    const std::string vset = cbxToVSET->currentText().toStdString();
    if (vset.empty())
        return;
    // The name is joined to the line without quotes, hence the check for bare use beforehand.
    if (const auto refusal = storage::checkValue("Copy to VSET", vset, storage::ValueUse::Bare)) {
        refuse(*refusal);
        return;
    }
    progress(QStringLiteral("Requesting FSETs for ") + qtext(vset) + QStringLiteral(" ..."));
    sendRequest(kToFSETs, "SHOW FSET * /VSET=" + vset + (olderBuild() ? "" : " /XML"));
}

void TfrmArchive::vsetChosen()
{
    const std::string vset = cbxVSET->currentText().toStdString();
    // No single VSET is chosen, so there are no properties to read and the chain of requests does
    // not start.
    if (vset.empty() || vset == "*") {
        fillBox(*cbxFSET, {}, true);
        return;
    }
    if (const auto refusal = storage::checkValue("VSET", vset, storage::ValueUse::Bare)) {
        refuse(*refusal);
        return;
    }
    if (!m_flavour.backup)
        progress(QStringLiteral("Requesting VSETs ..."));
    sendRequest(kVSETProps, "SHOW VSET " + vset + " /FULL" + (olderBuild() ? "" : " /XML"));
}

void TfrmArchive::toVSETChosen()
{
    cbxToFSET->setEnabled(true);
    lblToFSET->setEnabled(true);
    requestToFSETs();
}

void TfrmArchive::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kVSETs:
        readVSETs(message);
        break;
    case kVSETProps:
        readVSETProps(message);
        break;
    case kFSETs:
    case kToFSETs:
        readFSETs(kind, message);
        break;
    default:
        break;
    }
}

void TfrmArchive::readVSETs(std::span<const uint8_t> message)
{
    const QPointer<TfrmArchive> self(this);
    const Pieces pieces = collect(message, kTooManyVSETs);
    if (!self)
        return;
    // Parsing waits until the reply is whole. Names from an earlier list are dropped as soon as
    // the first piece arrives.
    if (pieces == Pieces::Wait) {
        if (ReplyBuffer.firstPiece())
            cbxVSET->clear();
        return;
    }
    cbxVSET->clear();
    if (pieces != Pieces::Parse) {
        progress({});
        return;
    }
    progress(QStringLiteral("Processing VSETs ... please wait"));
    // The text is copied before the buffer is cleared, as it is searched twice: for PRIMARY and
    // for the flavour's copy directory.
    const std::string reply = ReplyBuffer.text();
    ReplyBuffer.clear();
    requestEnded();
    const bool plain = olderBuild();
    std::vector<std::string> primary = vsetsOfDirectory(reply, "PRIMARY", plain);
    if (!self)
        return;
    // The asterisk sorts before digits and letters, so it heads the list: B and A become *, A, B.
    primary.push_back("*");
    std::sort(primary.begin(), primary.end());
    fillBox(*cbxVSET, primary, false);
    std::vector<std::string> copies = vsetsOfDirectory(reply, m_flavour.copyDirectory, plain);
    fillBox(*cbxToVSET, copies, false);
    // No copy-to VSET is preselected, not even the first in the list. The choice comes from the
    // user or from the properties of the VSET chosen in the other box.
    cbxToVSET->setCurrentIndex(-1);
    progress({});
    if (copies.empty())
        GenFuncs::ShowWarningBox(QString::fromLatin1(m_flavour.noCopyVSETs));
}

void TfrmArchive::readVSETProps(std::span<const uint8_t> message)
{
    const QPointer<TfrmArchive> self(this);
    std::string copyVSET;
    // Both branches fill the same two values. copyVSET is used at once, while m_copyFSET has to
    // wait for the reply to the kToFSETs request, which brings the list it is looked up in.
    if (olderBuild()) {
        const std::optional<std::string> listing = readPlainObject(message);
        if (!self || !listing)
            return;
        const PlainRecord record(*listing, "VSET");
        copyVSET = record.text(m_flavour.copyVSETField);
        m_copyFSET = record.text(m_flavour.copyFSETField);
    } else {
        const std::unique_ptr<TXMLData> xml = readObject(message, m_flavour.propsError);
        if (!self || !xml)
            return;
        if (xml->OpenList("VSETINFO") > 0 && xml->AtElement()) {
            copyVSET = xml->GetText(m_flavour.copyVSETField);
            m_copyFSET = xml->GetText(m_flavour.copyFSETField);
        }
    }
    // When no copy VSET is named, or the box does not list it, the index is -1 and the current
    // copy-to choice stays.
    if (const int at = copyVSET.empty() ? -1 : cbxToVSET->findText(qtext(copyVSET)); at >= 0) {
        cbxToVSET->setCurrentIndex(at);
        cbxToFSET->setEnabled(true);
        lblToFSET->setEnabled(true);
    }
    if (m_flavour.backup)
        cbxToFSET->clear();
    else
        fillBox(*cbxToFSET, {}, true);
    const std::string vset = cbxVSET->currentText().toStdString();
    progress(QStringLiteral("Requesting FSETs for ") + qtext(vset) + QStringLiteral(" ..."));
    sendRequest(kFSETs, "SHOW FSET * /VSET=" + vset + (olderBuild() ? "" : " /XML"));
}

void TfrmArchive::readFSETs(uint8_t kind, std::span<const uint8_t> message)
{
    QComboBox* box = kind == kFSETs ? cbxFSET : cbxToFSET;
    const QPointer<TfrmArchive> self(this);
    std::vector<std::string> names;
    const FSETListStep step = readFSETList(*this, *box, message, names);
    if (!self || step == FSETListStep::Wait)
        return;
    if (step == FSETListStep::Stopped) {
        progress({});
        return;
    }
    progress(QStringLiteral("Processing FSETs ... please wait"));
    fillBox(*box, names, true);
    // After the source FSETs the chain goes on to those of the copy-to VSET, if one is selected,
    // and ends with that reply. There the remembered FSET is selected if it is listed and
    // forgotten either way, so that a copy-to VSET chosen by hand later does not bring it back.
    if (kind == kFSETs) {
        if (!cbxToVSET->currentText().isEmpty()) {
            requestToFSETs();
            return;
        }
    } else if (!m_copyFSET.empty()) {
        if (const int at = box->findText(qtext(m_copyFSET)); at >= 0)
            box->setCurrentIndex(at);
        m_copyFSET.clear();
    }
    progress({});
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

storage::SegmentCopyOptions TfrmArchive::copyOptions() const
{
    // Read from the controls for fileLine() and again for each segment in AddSegmentFiles(), so
    // both modes interpret the controls in the same way.
    storage::SegmentCopyOptions options;
    options.backup = m_flavour.backup;
    options.withVersion = !olderBuild();
    options.toFSET = cbxToFSET->currentText().toStdString();
    options.toVSET = cbxToVSET->currentText().toStdString();
    options.record = chkRecord->isChecked();
    options.incremental = chkIncremental->isChecked();
    options.wait = chkWait->isChecked();
    return options;
}

std::optional<std::string> TfrmArchive::fileLine(bool forSchedule)
{
    const storage::SegmentCopyOptions options = copyOptions();
    storage::CommandLine line(m_flavour.verb, release());
    line.quoted("File name", edtFileName->text().toStdString());
    // An unticked criterion is left out of the line instead of being sent as a wildcard. The FSET
    // has no tick of its own and goes along with the VSET.
    if (chkGroup->isChecked())
        line.value("GROUP", "Group", cbxGroup->currentText().toStdString());
    if (chkVSET->isChecked())
        line.value("VSET", "VSET", cbxVSET->currentText().toStdString())
            .value("FSET", "FSET", cbxFSET->currentText().toStdString(), storage::KeyFilter::FSETNames);
    if (chkVersion->isChecked())
        line.value("VERSION", "Version", edtVersion->text().toStdString(), storage::KeyFilter::DigitsAndWildcards);
    // The two NO flags stand for cleared boxes: with both boxes ticked neither is sent; with both
    // cleared an archive gets NORECORD and NOINCREMENTAL, a backup only NOINCREMENTAL.
    line.value("TO_FSET", "Copy to FSET", options.toFSET, storage::KeyFilter::FSETNames)
        .value("TO_VSET", "Copy to VSET", options.toVSET)
        .flag("NORECORD", !options.backup && !options.record)
        .flag("NOINCREMENTAL", !options.incremental)
        .flag("WAIT", options.wait)
        .report(true);
    return lineOf(line, forSchedule);
}

void TfrmArchive::restoreButtons()
{
    for (QPushButton* button : {btnOK, static_cast<QPushButton*>(btnSchedule), btnCancel})
        button->setEnabled(true);
}

void TfrmArchive::btnOKClick(QObject* sender)
{
    if (Mode != kSegmentMode) {
        if (noFileName(*edtFileName)) {
            refuse(edtFileName, "You must enter a file name or mask.");
            return;
        }
        // An empty version counts as the wildcard. It is written into the field itself, so that
        // the range check and fileLine() see the same text.
        if (edtVersion->text().isEmpty())
            edtVersion->setText(QStringLiteral("*"));
        if (!versionInRange(edtVersion->text().toStdString(), -32767)) {
            refuse(edtVersion, "Valid version range is from 0 to -32767; please re-enter.");
            return;
        }
    }
    const bool schedule = isScheduleClick(sender);
    // Switched off before any work starts, so that a second click cannot begin another run. A
    // refused line, a stopped script or a handover that does not end with Ok switches them on
    // again.
    for (QPushButton* button : {btnOK, static_cast<QPushButton*>(btnSchedule), btnCancel})
        button->setEnabled(false);
    if (Mode == kSegmentMode) {
        startSegments();
        return;
    }
    const std::optional<std::string> text = fileLine(schedule);
    if (!text) {
        restoreButtons();
        return;
    }
    if (!schedule) {
        runInTask(*text);
        return;
    }
    // Archive passes what follows "ARCHIVE "; backup what follows "CREATE BACKUP", its leading blank kept.
    const std::string_view verb = m_flavour.verb;
    // "ARCHIVE" has 7 characters and the cut is at 8, so ARCHIVE X /WAIT leaves X /WAIT. "CREATE
    // BACKUP" has 13 and is cut at 13, which leaves the blank in front. min() keeps the start
    // within the text, as substr() throws beyond its end.
    const std::string rest = text->substr(std::min(text->size(), verb.size() + (m_flavour.backup ? 0 : 1)));
    const QPointer<TfrmArchive> self(this);
    const ui::ModalResult result = handOver(verb, rest);
    if (self && result != ui::ModalResult::Ok)
        restoreButtons();
}

// --- segment mode -----------------------------------------------------------------------------------------------

void TfrmArchive::startSegments()
{
    const std::filesystem::path installation = frmMain ? frmMain->environment().installationFolder : "";
    ScriptPath = storage::fileInFolder(AdminPrefs.ScriptDir, defaultScriptFolder(installation), "segbkup.scr");
    // The script is started with no lines, because AddSegmentFiles() appends to it from here on. A
    // failure stops the run before the browser is asked for files.
    if (!writeScriptLines(ScriptPath, {})) {
        stopSegments(QString::fromStdString(std::generic_category().message(errno)) + ": " +
                     QString::fromStdString(ScriptPath.string()));
        return;
    }
    nextSegment();
}

void TfrmArchive::nextSegment()
{
    if (!m_browser) {
        stopSegments({});
        return;
    }
    // The selection serves as the work list: a segment is deselected once its files are in the
    // script, so no selection means that the script is complete.
    if (!m_browser->lvSegments->selected()) {
        segmentsDone();
        return;
    }
    const QPointer<TfrmArchive> self(this);
    // Set before GetSegmentFiles() is called, so that the callback is in place when the files
    // arrive. It holds a QPointer, as the browser keeps it and the dialog may be gone by then.
    m_browser->SegmentScriptDone = [self](int) {
        if (self)
            self->AddSegmentFiles();
    };
    m_browser->GetSegmentFiles(false);
}

void TfrmArchive::AddSegmentFiles()
{
    if (!m_browser)
        return;
    const storage::SegmentCopyOptions options = copyOptions();
    const ui::TListView& files = *m_browser->lvGeneral;
    for (int index = 0; index < files.count(); ++index) {
        const ui::TListItem* row = files.item(index);
        const auto lines =
            storage::segmentFileLines(row->Caption().toStdString(), row->SubItem(0).toStdString(), options);
        // segmentFileLines() gives either a refusal or the lines for one file. A refusal stops the
        // whole run, not just this file.
        if (const auto* refusal = std::get_if<storage::Refusal>(&lines)) {
            stopSegments(QString::fromStdString(refusal->text));
            return;
        }
        for (const std::string& line : std::get<std::vector<std::string>>(lines))
            if (!appendScriptLine(ScriptPath, line)) {
                stopSegments(QString::fromStdString(std::generic_category().message(errno)) + ": " +
                             QString::fromStdString(ScriptPath.string()));
                return;
            }
    }
    // Done only after all files of the segment are written. nextSegment() depends on it: a segment
    // left selected would be read again.
    if (ui::TListItem* segment = m_browser->lvSegments->selected())
        segment->setSelected(false);
    nextSegment();
}

void TfrmArchive::segmentsDone()
{
    // Called from nextSegment() once the browser is known to exist. Detaching the callback keeps a
    // later reading of segment files from adding to the finished script.
    m_browser->SegmentScriptDone = nullptr;
    m_browser->setStatusText(QStringLiteral("Script ready"));
    const QPointer<TfrmArchive> self(this);
    GenFuncs::ShowInfoBox(QString::fromLatin1(m_flavour.scriptInfo));
    if (!self)
        return;
    // Both are copied to locals first, as setModalResult() ends the dialog and nothing of it
    // should be used after that.
    TfrmMain* main = frmMain;
    const std::string script = ScriptPath.string();
    setModalResult(ui::ModalResult::Ok);
    main->OpenScrPlayer(script);
}

void TfrmArchive::stopSegments(const QString& error)
{
    // Detached before the box is shown, so that files arriving while it is open are not appended
    // to the stopped script.
    if (m_browser)
        m_browser->SegmentScriptDone = nullptr;
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    const QPointer<TfrmArchive> self(this);
    // An empty text, as passed when the browser is gone, means no box; the buttons come back in
    // either case.
    if (!error.isEmpty())
        GenFuncs::ShowErrorBox(error);
    if (self)
        restoreButtons();
}

} // namespace arkadmin
