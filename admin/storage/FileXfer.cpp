/*
 * Copies or moves one file between the storage manager and the PC, driving a transfer engine from
 * the dialog's controls. Start runs the common checks; a download then asks the server for the
 * file's organization and opens the transfer once that answer is in, while an upload checks the PC
 * file and opens at once. From there takeRecord feeds the server's records to the engine, and
 * transferEvent turns each resulting event into progress, an error box or the end. ReqKind decides
 * who gets a record, and m_idle with m_waitingOrganization keeps a second start out. Many steps
 * show boxes that run an event loop, so methods hold a QPointer to themselves and return when the
 * dialog has gone.
 */
#include "admin/storage/FileXfer.h"

#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FileSearchQuery.h"
#include "admin/storage/FileXferListings.h"
#include "admin/storage/WorkstationErrors.h"

#include "platform/WorkstationFiles.h"
#include "shell/shared/THGInterface.h"
#include "ui/FileChooser.h"
#include "ui/Handlers.h"
#include "ui/Timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <limits>

namespace arkadmin {

using storage::XferDirection;
using storage::XferEvent;
using storage::XferOutcome;

namespace {

constexpr int32_t kDefaultRecordLength = 31744;
constexpr int32_t kLargestRecordLength = 32754;
// With 1124 bytes for each kilobyte, the largest file whose estimate still fits the signed 32-bit
// field is 1,910,572 KB; startUpload refuses anything above that.
constexpr uint64_t kEstimateBytesPerKB = 1124; // a kilobyte of data and its share of the file's overhead
// The two captions also serve as state: btnCancelClick compares the button's text with kDone to
// tell a running transfer from a finished one.
constexpr const char* kCancel = "Cancel";
constexpr const char* kDone = "Done";

template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString qtext(std::string_view text)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// The whole text has to be one number. "-5" gives -5, while "", "*", "12a", "+5" and a value
// beyond 64 bits give no value, so callers can treat them alike.
std::optional<int64_t> number(const std::string& value)
{
    int64_t result = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
    if (value.empty() || error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return result;
}

//! "###,###,###,##0".
std::string withThousands(uint64_t value)
{
    std::string digits = std::to_string(value);
    // Works from the right so that the positions still to come do not shift: 1234567 becomes
    // "1234,567" at position 4 and "1,234,567" at position 1. Three digits or fewer never enter
    // the loop.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return digits;
}

//! Kilobytes to the nearest one, at least 1.
int kilobytes(uint64_t bytes)
{
    // Adding half a kilobyte rounds to the nearest: 1535 bytes give 1 and 1536 give 2. An empty
    // file gives 1, so a progress range built from it is never zero wide, and the upper clamp
    // keeps the cast to int in range.
    const uint64_t kb = (bytes + 512) / 1024;
    return int(std::clamp<uint64_t>(kb, 1, uint64_t(std::numeric_limits<int>::max())));
}

std::string withoutCommas(std::string value)
{
    value.erase(std::remove(value.begin(), value.end(), ','), value.end());
    return value;
}

//! A name longer than its field would open another object's file: refused, never cut.
std::optional<std::string> tooLong(std::string_view field, const std::string& value, size_t limit)
{
    // The size counts UTF-8 bytes, whereas an edit's maximum length counts UTF-16 units. A name
    // with accented letters can therefore fit the edit and still be too long here.
    if (value.size() <= limit)
        return std::nullopt;
    return "The " + std::string(field) + " \"" + value + "\" is longer than " + std::to_string(limit) + " characters.";
}

} // namespace

// --- the main session as the engine sees it -----------------------------------------------------------------------

class TfrmFileXfer::Session final : public storage::XferPeer
{
public:
    explicit Session(TfrmFileXfer& dialog) : m_dialog(dialog) {}

    // The dialog's Tag keeps the number as the main form issued it, and the engine gets its low 16
    // bits. Without a main form the tag is 0.
    uint16_t nextTag() override
    {
        m_dialog.Tag = m_dialog.frmMain ? m_dialog.frmMain->NextTag() : 0;
        return uint16_t(m_dialog.Tag);
    }
    bool send(std::span<const uint8_t> record) override
    {
        // A missing main form, interface or send function counts as a failed send, just like a
        // non-zero return from NetSend. The engine thus sees one kind of failure.
        hgshared::THGInterface* intf = m_dialog.frmMain ? m_dialog.frmMain->Intf() : nullptr;
        if (!intf || !intf->NetSend)
            return false;
        return intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size())) == 0;
    }
    void log(std::string_view line) override
    {
        if (m_dialog.frmMain)
            m_dialog.frmMain->LogDebug(line);
    }

private:
    TfrmFileXfer& m_dialog;
};

// --- making -------------------------------------------------------------------------------------------------------

TfrmFileXfer::TfrmFileXfer(QWidget* owner)
    : TStorageDialog(owner), m_session(std::make_unique<Session>(*this)), m_pc(storage::workstationFiles()),
      m_engine(std::make_unique<storage::FileXferEngine>(*m_session, *m_pc))
{
    setObjectName(QStringLiteral("frmFileXfer"));
    setWindowTitle(QStringLiteral("Copy/Move File"));

    pcPages = named(new QTabWidget, "pcPages");
    tabGeneral = named(new QWidget, "tabGeneral");
    tabAttributes = named(new QWidget, "tabAttributes");
    pcPages->addTab(tabGeneral, QStringLiteral("General"));
    pcPages->addTab(tabAttributes, QStringLiteral("Advanced"));

    // The hint is real text in the field, not a placeholder, so commonChecks has to treat it as a
    // missing name.
    edtSMFile = named(new QLineEdit(qtext(storage::kCaseSensitiveHint)), "edtSMFile");
    edtSMFile->setMaxLength(int(kXferNameMax));
    edtPCFile = named(new QLineEdit, "edtPCFile");
    edtPCFile->setMaxLength(256);
    btnBrowse = named(new QPushButton(QStringLiteral("...")), "btnBrowse");
    cbxGroup = named(new QComboBox, "cbxGroup");
    cbxVSET = named(new QComboBox, "cbxVSET");
    cbxFSET = named(new QComboBox, "cbxFSET");
    cbxFSET->setEnabled(false);
    for (QComboBox* names : {cbxGroup, cbxVSET, cbxFSET})
        names->setMinimumContentsLength(int(kXferShortNameMax)); // a whole name shows
    lblVersion = new QLabel(QStringLiteral("Version:"));
    edtVersion = named(new QLineEdit, "edtVersion");
    edtVersion->setMaxLength(6);
    rbFromSM = named(new QRadioButton(QStringLiteral("From Arkelon file to PC file")), "rbFromSM");
    rbToSM = named(new QRadioButton(QStringLiteral("From PC file to Arkelon file")), "rbToSM");
    rbFromSM->setChecked(true);
    rbCopy = named(new QRadioButton(QStringLiteral("Copy")), "rbCopy");
    rbMove = named(new QRadioButton(QStringLiteral("Move")), "rbMove");
    rbCopy->setChecked(true);

    radSeq = named(new QRadioButton(QStringLiteral("Sequential")), "radSeq");
    radVRAM = named(new QRadioButton(QStringLiteral("VRAM")), "radVRAM");
    radSeq->setChecked(true);
    chkLock = named(new QCheckBox(QStringLiteral("File is to remain explicitly locked after creation")), "chkLock");
    chkNew =
        named(new QCheckBox(QStringLiteral("Create only if no previous version exists in this file group")), "chkNew");
    radTrans = named(new QRadioButton(QStringLiteral("Use transportable format usable by dissimilar host systems")),
                     "radTrans");
    radASCII = named(new QRadioButton(QStringLiteral("Use ASCII format")), "radASCII");
    radTrans->setChecked(true);
    radANSI =
        named(new QRadioButton(QStringLiteral("Use ANSI (or FORTRAN) print carriage control characters")), "radANSI");
    radMachine =
        named(new QRadioButton(QStringLiteral("Use machine-specific print carriage control characters")), "radMachine");
    radANSI->setChecked(true);
    chkFixLen = named(new QCheckBox(QStringLiteral("Use fixed-length records")), "chkFixLen");
    edtMaxRL = named(new QLineEdit(QString::number(kDefaultRecordLength)), "edtMaxRL");
    edtMaxRL->setMaxLength(5);

    pnlStatus = named(new QLabel, "pnlStatus");
    pbStatus = named(new QProgressBar, "pbStatus");
    pbStatus->setVisible(false);
    btnStart = named(new QPushButton(QStringLiteral("Start")), "btnStart");
    btnCancel = named(new QPushButton(QString::fromLatin1(kCancel)), "btnCancel");
    setDefaultButton(btnStart);
    tmrOrganization = new ui::TTimer(this);
    // The timer runs only while a download waits for the file's organization; startDownload turns
    // it on when a timeout is set.
    tmrOrganization->setEnabled(false);

    filterKeys(edtVersion, storage::KeyFilter::DigitsAndWildcards);
    filterKeys(edtMaxRL, storage::KeyFilter::Digits);
    // These names are the ones the command-line calls below pass for the same values; keep both
    // spellings equal when one changes.
    addField("Arkelon file", edtSMFile);
    addField("Group", cbxGroup);
    addField("VSET", cbxVSET);
    addField("FSET", cbxFSET);
    addField("Version", edtVersion);

    ui::connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    ui::connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    // The radio buttons are connected by clicked and the VSET list by activated, which Qt emits
    // for user actions alone. The code can therefore preset buttons and selections without running
    // the handlers again or sending a list request.
    ui::connect(rbFromSM, &QRadioButton::clicked, this, [this] { directionChanged(); });
    ui::connect(rbToSM, &QRadioButton::clicked, this, [this] { directionChanged(); });
    ui::connect(radSeq, &QRadioButton::clicked, this, [this] { fileTypeChanged(); });
    ui::connect(radVRAM, &QRadioButton::clicked, this, [this] { fileTypeChanged(); });
    ui::connect(cbxVSET, &QComboBox::activated, this, [this](int) { cbxVSETChange(); });
    ui::connect(tmrOrganization, &ui::TTimer::fired, this, [this] { endOrganizationWait(); });

    auto* general = new QGridLayout(tabGeneral);
    general->addWidget(new QLabel(QStringLiteral("Arkelon file:")), 0, 0);
    general->addWidget(edtSMFile, 0, 1, 1, 3);
    general->addWidget(new QLabel(QStringLiteral("PC file:")), 1, 0);
    auto* pcFile = new QHBoxLayout;
    pcFile->addWidget(edtPCFile, 1);
    pcFile->addWidget(btnBrowse);
    btnBrowse->setFixedWidth(btnBrowse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    general->addLayout(pcFile, 1, 1, 1, 3);
    general->addWidget(new QLabel(QStringLiteral("Group:")), 2, 0);
    general->addWidget(cbxGroup, 2, 1);
    general->addWidget(lblVersion, 2, 2);
    general->addWidget(edtVersion, 2, 3);
    general->addWidget(new QLabel(QStringLiteral("VSET:")), 3, 0);
    general->addWidget(cbxVSET, 3, 1);
    general->addWidget(new QLabel(QStringLiteral("FSET:")), 3, 2);
    general->addWidget(cbxFSET, 3, 3);
    // Radio buttons exclude each other within one parent, so each pair needs its own group box.
    // Put into the page directly, Direction and Operation would form a single set, and choosing
    // Move would clear the direction.
    auto* direction = new QGroupBox(QStringLiteral("Direction"));
    auto* directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(rbFromSM);
    directionLayout->addWidget(rbToSM);
    auto* operation = new QGroupBox(QStringLiteral("Operation"));
    auto* operationLayout = new QVBoxLayout(operation);
    operationLayout->addWidget(rbCopy);
    operationLayout->addWidget(rbMove);
    general->addWidget(direction, 4, 0, 1, 3);
    general->addWidget(operation, 4, 3);

    auto* advanced = new QVBoxLayout(tabAttributes);
    auto* type = new QGroupBox(QStringLiteral("File type"));
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(radSeq);
    typeLayout->addWidget(radVRAM);
    auto* format = new QGroupBox(QStringLiteral("Format"));
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(radTrans);
    formatLayout->addWidget(radASCII);
    auto* control = new QGroupBox(QStringLiteral("Carriage control"));
    auto* controlLayout = new QVBoxLayout(control);
    controlLayout->addWidget(radANSI);
    controlLayout->addWidget(radMachine);
    auto* length = new QHBoxLayout;
    length->addWidget(chkFixLen);
    length->addStretch(1);
    length->addWidget(new QLabel(QStringLiteral("Maximum record length:")));
    length->addWidget(edtMaxRL);
    advanced->addWidget(type);
    advanced->addWidget(chkLock);
    advanced->addWidget(chkNew);
    advanced->addWidget(format);
    advanced->addWidget(control);
    advanced->addLayout(length);

    auto* status = new QHBoxLayout;
    status->addWidget(pnlStatus, 1);
    status->addWidget(pbStatus, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages);
    layout->addLayout(status);
    layout->addLayout(buttons);
}

TfrmFileXfer::~TfrmFileXfer()
{
    // The engine may still hold the PC file; it goes before the side that owns it.
    m_engine.reset();
}

// Swaps the PC side and the engine together, since an engine keeps working on the side it was
// built with. The old engine goes first, while its side still exists, and the old side follows.
// Moving the pointer does not move the object, so the new engine's reference stays good. A
// transfer in the old engine does not carry over.
void TfrmFileXfer::setPCSide(std::unique_ptr<storage::XferPCSide> pc)
{
    m_engine = std::make_unique<storage::FileXferEngine>(*m_session, *pc);
    m_pc = std::move(pc);
}

// --- showing ------------------------------------------------------------------------------------------------------

void TfrmFileXfer::FormShow()
{
    TStorageDialog::FormShow();
    if (!frmMain)
        return;
    // The opener's hint is the preset, not a result.
    m_presetHint = Hint.toStdString();
    Hint.clear();
    if (preset()) {
        m_presetVersion = GenFuncs::GetKeywordValue("VERS", m_presetHint);
        m_presetGroup = GenFuncs::GetKeywordValue("GROUP", m_presetHint);
        m_presetVSET = GenFuncs::GetKeywordValue("VSET", m_presetHint);
        // The listed size may carry commas, so "1,234" is read as 1234. A missing, unreadable or
        // non-positive size becomes 0, which showProgress takes as unknown and answers with a byte
        // count in place of the bar.
        const std::optional<int64_t> size = number(withoutCommas(GenFuncs::GetKeywordValue("SIZE", m_presetHint)));
        m_presetSizeKB = size && *size > 0 ? uint64_t(*size) : 0;
        // With a preset, the two lists hold just the file's own group and VSET, so nothing has to
        // be fetched from the server.
        cbxGroup->clear();
        cbxGroup->addItem(qtext(m_presetGroup));
        cbxGroup->setCurrentIndex(0);
        cbxVSET->clear();
        cbxVSET->addItem(qtext(m_presetVSET));
        cbxVSET->setCurrentIndex(0);
        edtVersion->setText(qtext(m_presetVersion));
    } else {
        const QPointer<TfrmFileXfer> self(this);
        std::vector<std::string> groups, vsets;
        if (auto* browser = dynamic_cast<TfrmBase*>(frmMain->frmBase.data())) {
            browser->GetGroupList(groups); // waits for the browser's reply
            if (!self)
                return;
            // The browser is looked up a second time because it may have been closed while the
            // group list was awaited; the first pointer must not be used after that wait.
            if (auto* again = dynamic_cast<TfrmBase*>(frmMain->frmBase.data()))
                again->GetVSETList(vsets);
            if (!self)
                return;
        }
        cbxGroup->clear();
        for (const std::string& group : groups)
            cbxGroup->addItem(qtext(group));
        // A default group that is not in the list gives index -1, which leaves the box without a
        // selection.
        cbxGroup->setCurrentIndex(cbxGroup->findText(qtext(frmMain->DefGroup)));
        cbxVSET->clear();
        for (const std::string& vset : vsets)
            cbxVSET->addItem(qtext(vset));
        // No VSET is chosen for the user, and commonChecks refuses to start until one is.
        cbxVSET->setCurrentIndex(-1);
        cbxFSET->clear();
        edtVersion->clear();
    }
    edtPCFile->setText(qtext(AdminPrefs.XferDest));
    m_idle = true;
    pcPages->setCurrentWidget(tabGeneral);
    edtMaxRL->setText(QString::number(kDefaultRecordLength));
    // Comes last because it sets which controls are enabled from the preset and from the lists
    // filled above.
    directionChanged();
}

void TfrmFileXfer::FormClose(ui::CloseAction& action)
{
    // A transfer still running ends on the server too; a partial download stays as it came.
    m_engine->cancel();
    tmrOrganization->setEnabled(false);
    TStorageDialog::FormClose(action);
}

// --- controls -----------------------------------------------------------------------------------------------------

void TfrmFileXfer::directionChanged()
{
    const bool fromSM = rbFromSM->isChecked();
    // Each change of direction falls back to sequential. A download learns its file type from the
    // server, and for an upload this matches the attribute controls enabled at the end of this
    // method.
    radSeq->setChecked(true);
    if (fromSM) {
        edtPCFile->setText(qtext(AdminPrefs.XferDest));
        // A preset fixes the name, version, group and VSET, so that the transfer stays on the file
        // the dialog was opened for.
        cbxVSET->setEnabled(!preset());
        cbxFSET->setEnabled(false);
        lblVersion->setVisible(true);
        edtVersion->setVisible(true);
        if (preset()) {
            edtSMFile->setReadOnly(true);
            edtSMFile->setEnabled(false);
            edtVersion->setText(qtext(m_presetVersion));
            edtVersion->setEnabled(false);
            cbxGroup->setEnabled(false);
        } else {
            edtSMFile->setReadOnly(false);
            edtSMFile->setEnabled(true);
            edtSMFile->clear();
            edtVersion->clear();
            edtVersion->setEnabled(true);
            cbxGroup->setEnabled(true);
            cbxVSET->setCurrentIndex(-1);
            cbxFSET->setCurrentIndex(-1);
        }
    } else {
        edtSMFile->setReadOnly(false);
        edtSMFile->setEnabled(true);
        lblVersion->setVisible(false);
        edtVersion->setVisible(false);
        cbxGroup->setEnabled(true);
        cbxVSET->setEnabled(true);
        // The FSET matters for a file to be created, and the box opens up only once a VSET's list
        // has filled it.
        cbxFSET->setEnabled(cbxFSET->count() > 0);
    }
    // These attributes describe a new storage-manager file, so a download leaves them disabled.
    for (QWidget* attribute : std::initializer_list<QWidget*>{chkNew, chkLock, chkFixLen, edtMaxRL})
        attribute->setEnabled(!fromSM);
    for (QWidget* format : std::initializer_list<QWidget*>{radTrans, radASCII, radANSI, radMachine})
        format->setEnabled(true);
}

void TfrmFileXfer::fileTypeChanged()
{
    if (!rbToSM->isChecked())
        return;
    const bool sequential = radSeq->isChecked();
    chkNew->setEnabled(true);
    radTrans->setEnabled(true);
    radASCII->setEnabled(true);
    // For a VRAM file the lock, fixed-length, carriage-control and record-length controls are
    // disabled; the format choice and chkNew stay open to both types.
    for (QWidget* control : std::initializer_list<QWidget*>{chkLock, chkFixLen, radANSI, radMachine, edtMaxRL})
        control->setEnabled(sequential);
}

void TfrmFileXfer::cbxVSETChange()
{
    const std::string vset = cbxVSET->currentText().toStdString();
    if (vset.empty() || !frmMain)
        return;
    // Asks for the FSETs of the chosen VSET; the answer comes back through Reply to readFSETs.
    // When the line cannot be built, nothing is sent and the old list stays.
    storage::CommandLine line("SHOW FSET *", release());
    line.value("VSET", "VSET", vset);
    if (!frmMain->OlderBuild())
        line.xml(); // the older build reads the plain listing
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kFSETList, *text);
}

void TfrmFileXfer::readFSETs(std::span<const uint8_t> message)
{
    const QPointer<TfrmFileXfer> self(this);
    const Pieces pieces = collect(message,
                                  "There is too much data to be processed correctly. The FSET list has been "
                                  "truncated at 1000 entries.",
                                  true);
    if (!self)
        return;
    // Without a usable answer the list is emptied, so that FSETs of the VSET chosen before cannot
    // be picked for the new one.
    if (pieces == Pieces::NotFound || pieces == Pieces::Advisory)
        cbxFSET->clear();
    // While more pieces are expected the method leaves here too, and the list is filled once the
    // reply is complete.
    if (pieces != Pieces::Parse)
        return;
    std::vector<std::string> names;
    if (frmMain && frmMain->OlderBuild()) {
        names = storage::plainFSETNames(ReplyBuffer.text());
        ReplyBuffer.clear();
    } else {
        names = collectedFSETNames();
    }
    if (!self)
        return;
    requestEnded();
    cbxFSET->clear();
    for (const std::string& name : names)
        cbxFSET->addItem(qtext(name));
    const std::string vset = cbxVSET->currentText().toStdString();
    const int defaultFSET = cbxFSET->findText(qtext(frmMain ? frmMain->DefFSET : std::string()));
    // The session's default FSET is selected only under the session's default VSET and only if the
    // list has it. Otherwise a sole entry is selected, and among several, or with none, the choice
    // stays empty.
    if (frmMain && vset == frmMain->DefVSET && defaultFSET >= 0)
        cbxFSET->setCurrentIndex(defaultFSET);
    else
        cbxFSET->setCurrentIndex(cbxFSET->count() == 1 ? 0 : -1);
    cbxFSET->setEnabled(rbToSM->isChecked() && cbxFSET->count() > 0);
}

void TfrmFileXfer::btnBrowseClick()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::OpenFile;
    request.title = QStringLiteral("PC File Name");
    request.folder = qtext(AdminPrefs.XferDest);
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    const QPointer<TfrmFileXfer> self(this);
    const std::optional<QString> chosen = ui::chooseFile(this, request);
    if (self && chosen)
        edtPCFile->setText(*chosen);
}

// --- starting -----------------------------------------------------------------------------------------------------

void TfrmFileXfer::stopOnPage(QWidget* page, QWidget* focus)
{
    // The page is switched before the focus is tried, because a control on a hidden page is not
    // visible and would be passed over. A null page leaves the current one, and Start is enabled
    // again in every case, undoing what btnStartClick did.
    if (page)
        pcPages->setCurrentWidget(page);
    if (focus && focus->isVisible())
        focus->setFocus();
    btnStart->setEnabled(true);
}

// Runs the checks that both directions need and normalizes two fields on the way: an empty version
// becomes 0, and quotes are removed from the file name. It returns at the first refusal, before
// Start has been disabled. The caption goes back to Cancel here, so that the button can stop the
// coming transfer after an earlier one left it at Done.
bool TfrmFileXfer::commonChecks()
{
    pnlStatus->clear();
    btnCancel->setText(QString::fromLatin1(kCancel));
    if (edtVersion->text().isEmpty())
        edtVersion->setText(QStringLiteral("0"));
    const std::string version = text(edtVersion);
    if (version != "*") {
        // The accepted range runs downwards from zero: 0 and -5 pass, while 1 and -32768 are
        // refused.
        const std::optional<int64_t> value = number(version);
        if (!value || *value < -32767 || *value > 0)
            return refuse(edtVersion, "Valid version range is from 0 to -32767; please re-enter.");
    }
    const std::string smFile = text(edtSMFile);
    if (smFile.empty() || smFile == storage::kCaseSensitiveHint) {
        pcPages->setCurrentWidget(tabGeneral);
        return refuse(edtSMFile, "Please specify a Arkelon file name.");
    }
    if (edtPCFile->text().isEmpty()) {
        pcPages->setCurrentWidget(tabGeneral);
        return refuse(edtPCFile, "PC file name not specified");
    }
    if (cbxVSET->currentText().isEmpty()) {
        pcPages->setCurrentWidget(tabGeneral);
        return refuse(edtSMFile, "Please specify a Arkelon VSET name.");
    }
    std::string unquoted = smFile;
    // The command builder puts its own quotes around the name. The cleaned name goes back into the
    // field because the listing, the open request and a later DELETE all read it from there.
    unquoted.erase(std::remove(unquoted.begin(), unquoted.end(), '"'), unquoted.end());
    edtSMFile->setText(qtext(unquoted));
    // All four refusals are worked out first and then reported in this order, one at a time; an
    // empty group or FSET passes.
    const std::pair<QWidget*, std::optional<std::string>> lengths[] = {
        {edtSMFile, tooLong("Arkelon file name", unquoted, kXferNameMax)},
        {cbxGroup, tooLong("group name", cbxGroup->currentText().toStdString(), kXferShortNameMax)},
        {cbxVSET, tooLong("VSET name", cbxVSET->currentText().toStdString(), kXferShortNameMax)},
        {cbxFSET, tooLong("FSET name", cbxFSET->currentText().toStdString(), kXferShortNameMax)},
    };
    for (const auto& [control, refusal] : lengths)
        if (refusal) {
            pcPages->setCurrentWidget(tabGeneral);
            return refuse(control, *refusal);
        }
    return true;
}

// Fills in the names both directions share. The version of a download and the sizes and attributes
// of an upload are added by the caller.
XferOpenFields TfrmFileXfer::openFields() const
{
    XferOpenFields fields;
    fields.fileName = text(edtSMFile);
    fields.group = cbxGroup->currentText().toStdString();
    fields.vset = cbxVSET->currentText().toStdString();
    fields.fset = cbxFSET->currentText().toStdString();
    return fields;
}

void TfrmFileXfer::btnStartClick()
{
    if (!m_idle || m_waitingOrganization || !frmMain)
        return;
    if (!commonChecks())
        return;
    // From here on each path that stops before the transfer has to enable Start again, through
    // stopOnPage, endOrganizationWait or directly.
    btnStart->setEnabled(false);
    if (rbFromSM->isChecked())
        startDownload();
    else
        startUpload();
}

void TfrmFileXfer::startDownload()
{
    // The names go through the line builder, which refuses what would change the command.
    storage::CommandLine line("SHOW FILE", release());
    // The listing is requested for the file's organization, which decides whether the download
    // opens it as VRAM or as sequential. The transfer itself starts from organizationAnswer.
    line.quoted("Arkelon file", text(edtSMFile), true)
        .value("GROUP", "Group", cbxGroup->currentText().toStdString())
        .value("VERSION", "Version", text(edtVersion), storage::KeyFilter::DigitsAndWildcards)
        .value("VSET", "VSET", cbxVSET->currentText().toStdString())
        .flag("FULL");
    if (!frmMain->OlderBuild())
        line.xml(); // the older build reads the plain listing
    const std::optional<std::string> request = lineOf(line);
    if (!request) {
        btnStart->setEnabled(true);
        return;
    }
    // Set before the request goes out, since organizationAnswer drops whatever arrives while the
    // flag is off.
    m_waitingOrganization = true;
    ReplyBuffer.clear();
    const QPointer<TfrmFileXfer> self(this);
    if (!sendRequest(kOrganization, *request)) {
        if (self)
            endOrganizationWait();
        return;
    }
    if (AdminPrefs.TimeOutSecs > 0) {
        // The timeout is capped at one day: 86400 seconds make 86,400,000 milliseconds, which fits
        // an int. At zero or below no timer runs, and the wait lasts until an answer or Cancel.
        tmrOrganization->setInterval(int(std::min<int64_t>(AdminPrefs.TimeOutSecs, 86400) * 1000));
        tmrOrganization->setEnabled(true);
    }
}

// The common way out of the wait, for an answer, a timeout, a failed send and Cancel alike. It
// drops any partly collected reply, so that the next listing starts with an empty buffer.
void TfrmFileXfer::endOrganizationWait()
{
    tmrOrganization->setEnabled(false);
    m_waitingOrganization = false;
    ReplyBuffer.clear();
    requestEnded();
    ReqKind = kIgnore;
    btnStart->setEnabled(true);
}

void TfrmFileXfer::organizationAnswer(std::span<const uint8_t> message)
{
    // An answer that comes after the timeout or Cancel is ignored here; otherwise it would start a
    // download the user has given up.
    if (!m_waitingOrganization)
        return;
    const QPointer<TfrmFileXfer> self(this);
    const Pieces pieces = collect(message, "There is too much data to be processed correctly.");
    if (!self)
        return;
    // More pieces are to come. The timer is not restarted, so the timeout covers the complete
    // answer.
    if (pieces == Pieces::Wait)
        return;
    if (pieces == Pieces::NotFound) {
        GenFuncs::ShowAdvisory(replyText(message));
        if (self)
            endOrganizationWait();
        return;
    }
    if (pieces != Pieces::Parse) {
        endOrganizationWait();
        return;
    }
    // Stopped before the document is read, so that the timeout cannot end the wait while a
    // complete answer is being worked on.
    tmrOrganization->setEnabled(false);
    std::string organization;
    if (frmMain->OlderBuild()) {
        organization = storage::plainOrganization(ReplyBuffer.text());
    } else {
        const std::unique_ptr<TXMLData> xml = readDocument("X227");
        if (!self)
            return;
        if (!xml) {
            endOrganizationWait();
            return;
        }
        // When the listing has no FILEINFO element, the organization stays empty and the file is
        // read as sequential.
        if (xml->OpenList("FILEINFO") > 0 && xml->AtElement())
            organization = xml->GetText("ORGANIZATION");
    }
    // Ending the wait also enables Start, which suits the refusal just below; the line before
    // continueDownload disables it again for the transfer.
    endOrganizationWait();
    if (!frmMain->OlderBuild() && organization == "ARKELON") {
        GenFuncs::ShowErrorBox("Sorry, QD segment files cannot be copied or moved.");
        return;
    }
    btnStart->setEnabled(false);
    continueDownload(organization == "RECORD");
}

void TfrmFileXfer::continueDownload(bool vram)
{
    // A "*" passes commonChecks and can be listed, but the open request carries one number, so it
    // is refused at this point.
    const std::optional<int64_t> version = number(text(edtVersion));
    if (!version) {
        stopOnPage(nullptr, nullptr);
        refuse(edtVersion, "Invalid version number.");
        return;
    }
    const std::filesystem::path pcFile = edtPCFile->text().toStdString();
    bool exists = false;
    // A failed query differs from a file that is not there: it stops the download with the
    // system's error, while a missing file is the normal case and needs no question.
    if (const platform::FileStatus status = platform::fileExists(pcFile, exists); !status) {
        const storage::WorkstationError error = storage::workstationError(status.err);
        btnStart->setEnabled(true);
        GenFuncs::ShowErrorBox("PC file \"" + pcFile.string() + "\" Error: " + error.text);
        return;
    }
    if (exists) {
        const QPointer<TfrmFileXfer> self(this);
        const bool overwrite = confirm("The PC file already exists. Overwrite it?");
        if (!self)
            return;
        if (!overwrite) {
            pnlStatus->clear();
            stopOnPage(tabGeneral, edtPCFile);
            return;
        }
    }
    // Only the listed file's size is known before a download; an earlier upload's size is not this file's.
    m_sizeKB = preset() ? m_presetSizeKB : 0;
    storage::XferJob job;
    job.direction = XferDirection::FromStorageManager;
    job.vram = vram;
    job.move = rbMove->isChecked();
    job.pcFile = pcFile;
    job.open = openFields();
    job.open.version = int32_t(*version);
    openTransfer(std::move(job));
}

void TfrmFileXfer::startUpload()
{
    const std::filesystem::path pcFile = edtPCFile->text().toStdString();
    uint64_t bytes = 0;
    const bool sized = bool(platform::fileSize(pcFile, bytes));
    // A file whose size cannot be read counts as 10 KB for now; if it does not exist, the check
    // further down refuses it.
    m_sizeKB = sized ? uint64_t(kilobytes(bytes)) : 10;
    pbStatus->setRange(0, int(std::min<uint64_t>(m_sizeKB, uint64_t(std::numeric_limits<int>::max()))));
    pbStatus->setValue(0);
    pbStatus->setVisible(true);

    // An emptied field means the largest length, 32754, and not the 31744 the dialog starts with.
    if (edtMaxRL->text().isEmpty())
        edtMaxRL->setText(QString::number(kLargestRecordLength));
    const std::optional<int64_t> maxRecord = number(text(edtMaxRL));
    if (!maxRecord || *maxRecord == 0) {
        stopOnPage(tabAttributes, nullptr);
        refuse(edtMaxRL, "Record length must be specified for a new Arkelon file.");
        return;
    }
    // The field is set to the limit before the refusal, so a second Start goes through with the
    // corrected value.
    if (*maxRecord > kLargestRecordLength) {
        stopOnPage(tabAttributes, nullptr);
        edtMaxRL->setText(QString::number(kLargestRecordLength));
        refuse(edtMaxRL, "Maximum record length cannot exceed 32754");
        return;
    }
    bool exists = false;
    if (!platform::fileExists(pcFile, exists) || !exists) {
        stopOnPage(tabGeneral, nullptr);
        refuse(edtPCFile, "The PC file \"" + pcFile.string() + "\" cannot be found.");
        return;
    }
    const uint64_t estimate = m_sizeKB * kEstimateBytesPerKB;
    // The estimate goes into a signed 32-bit field, so it is checked before the cast. A 10 KB file
    // gives 11,240 bytes, and 1,910,573 KB is the first size to be refused.
    if (estimate > uint64_t(std::numeric_limits<int32_t>::max())) {
        stopOnPage(tabGeneral, nullptr);
        refuse(edtPCFile, "The PC file \"" + pcFile.string() + "\" is too large for a transfer to Arkelon.");
        return;
    }
    storage::XferJob job;
    job.direction = XferDirection::ToStorageManager;
    job.vram = radVRAM->isChecked();
    job.move = rbMove->isChecked();
    job.pcFile = pcFile;
    job.maxRecordLength = int32_t(*maxRecord);
    job.open = openFields();
    job.open.sizeEstimate = int32_t(estimate);
    job.open.maxRecordLength = int32_t(*maxRecord);
    job.open.transportable = radTrans->isChecked();
    job.open.ascii = radASCII->isChecked();
    job.open.fixedLength = chkFixLen->isChecked();
    job.open.ansiControl = radANSI->isChecked();
    job.open.machineControl = radMachine->isChecked();
    job.open.keepLocked = chkLock->isChecked();
    job.open.createOnlyNew = chkNew->isChecked();
    openTransfer(std::move(job));
}

void TfrmFileXfer::openTransfer(storage::XferJob job)
{
    if (m_sizeKB > 0) {
        pbStatus->setRange(0, int(std::min<uint64_t>(m_sizeKB, uint64_t(std::numeric_limits<int>::max()))));
        pbStatus->setValue(0);
        pbStatus->setVisible(true);
    }
    // Both are set before the engine starts, so that takeRecord already passes the first answer on
    // and a second Start is turned away. If the start fails, both are put back.
    ReqKind = kTransfer;
    m_idle = false;
    if (!m_engine->start(job)) {
        m_idle = true;
        ReqKind = kIgnore;
        pbStatus->setVisible(false);
        btnStart->setEnabled(true);
        GenFuncs::ShowErrorBox("The transfer could not be started: the console server did not take its request.");
    }
}

// --- the transfer -------------------------------------------------------------------------------------------------

bool TfrmFileXfer::takeRecord(std::span<const uint8_t> message)
{
    // The result tells the caller whether the record was used up. It is true while a transfer runs
    // or nothing is awaited; for the other request kinds it is false, and their answers are
    // handled in Reply.
    if (ReqKind == kIgnore) {
        // Only a late answer to an open that was cancelled still matters: the engine aborts that transfer.
        (void)m_engine->receive(message);
        return true;
    }
    if (ReqKind != kTransfer && ReqKind != kWrite && ReqKind != kClose)
        return false;
    const QPointer<TfrmFileXfer> self(this);
    const XferEvent event = m_engine->receive(message);
    // The dialog may have been destroyed while the engine worked on the record, so the event is
    // passed on only if it is still there.
    if (self)
        transferEvent(event);
    return true;
}

void TfrmFileXfer::showProgress()
{
    if (m_sizeKB == 0) {
        pnlStatus->setText(qtext(" " + std::to_string(m_engine->bytes()) + " bytes..."));
        return;
    }
    // A file can turn out larger than its listed size, and QProgressBar ignores a value above its
    // maximum. The cap makes the bar stop at full rather than somewhere short of it.
    pbStatus->setValue(std::min(kilobytes(m_engine->bytes()), pbStatus->maximum()));
}

void TfrmFileXfer::transferEvent(const XferEvent& event)
{
    switch (event.outcome) {
    case XferOutcome::Nothing:
        // An upload moves on to kClose as soon as the engine is closing, and a download keeps
        // kTransfer to its end. takeRecord accepts all three kinds.
        if (m_engine->state() == storage::XferState::Closing && rbToSM->isChecked())
            ReqKind = kClose;
        return;
    case XferOutcome::Progress:
        if (rbToSM->isChecked())
            ReqKind = m_engine->state() == storage::XferState::Closing ? kClose : kWrite;
        showProgress();
        return;
    case XferOutcome::Ended:
        pbStatus->setVisible(false);
        // For a move from the storage manager the source is deleted after the copy has ended, by a
        // separate command. The closing message then waits for deleteAnswer. If the command cannot
        // be built or sent, the transfer ends here as a plain copy.
        if (event.deleteSource) {
            storage::CommandLine line("DELETE", release());
            line.quoted("Arkelon file", text(edtSMFile), true)
                .value("VERSION", "Version", text(edtVersion), storage::KeyFilter::DigitsAndWildcards)
                .value("GROUP", "Group", cbxGroup->currentText().toStdString());
            const std::optional<std::string> request = lineOf(line);
            if (request && sendRequest(kDelete, *request))
                return;
        }
        transferEnded();
        return;
    case XferOutcome::ServerFailure:
        serverFailure(event.code, event.text);
        return;
    case XferOutcome::PCOpenFailed:
        workstationFailure("Error opening PC file", event.err, true);
        return;
    case XferOutcome::PCWriteFailed:
        workstationFailure("Error writing PC file", event.err, true);
        return;
    case XferOutcome::PCReadFailed:
        workstationFailure("Error reading PC file", event.err, true);
        return;
    // The data has arrived and only the PC source could not be removed, so the user sees the error
    // first and then the normal end with its byte count.
    case XferOutcome::PCDeleteFailed: {
        const QPointer<TfrmFileXfer> self(this);
        workstationFailure("Error deleting PC file", event.err, true);
        if (self)
            transferEnded();
        return;
    }
    case XferOutcome::BadRecord:
        // The state is put in order before the box opens, because the box lets further records and
        // clicks in.
        setDone();
        GenFuncs::ShowErrorBox("Transfer error: the console server sent a record that cannot be read.");
        return;
    case XferOutcome::SendFailed:
        setDone();
        GenFuncs::ShowErrorBox("Transfer error: the console server did not take the transfer's next request.");
        return;
    }
}

// Returns the dialog to rest after a failure. Unlike transferEnded it leaves the status text
// alone. Done becomes the default button, so Enter closes the dialog instead of starting over.
void TfrmFileXfer::setDone()
{
    m_idle = true;
    ReqKind = kIgnore;
    pbStatus->setVisible(false);
    btnCancel->setText(QString::fromLatin1(kDone));
    setDefaultButton(btnCancel);
    btnStart->setEnabled(true);
}

// Leaves the button's caption alone, unlike setDone, and puts the user back on the PC file field
// to try again. The file name and the system's text are added only for a non-zero code.
void TfrmFileXfer::workstationFailure(std::string_view what, int err, bool namesFile)
{
    m_idle = true;
    ReqKind = kIgnore;
    pbStatus->setVisible(false);
    const storage::WorkstationError error = storage::workstationError(err);
    std::string box = std::string(what) + ", Code = " + std::to_string(error.code);
    if (namesFile && error.code != 0)
        box += "\n\"" + edtPCFile->text().toStdString() + "\": " + error.text;
    stopOnPage(tabGeneral, nullptr);
    refuse(edtPCFile, box);
}

void TfrmFileXfer::serverFailure(int32_t code, const std::string& serverText)
{
    // Comes first, so that the dialog is already at rest when a box opens or the HELP request goes
    // out.
    setDone();
    const std::string file = text(edtSMFile);
    const std::string version = text(edtVersion);
    struct Row
    {
        int32_t code;
        std::string message;
        QWidget* page;
        QWidget* focus;
    };
    const Row rows[] = {
        {775, "Arkelon file \"" + file + "\" (version " + version + ") could not be found.", tabGeneral, edtSMFile},
        {2188, "Arkelon file \"" + file + "\": max record length is too large.  Records were truncated.", tabGeneral,
         edtSMFile},
        {2208, "Arkelon file \"" + file + "\": size specification is too small.", tabAttributes, nullptr},
        {4458, "Arkelon file \"" + file + "\": size estimate for write was too small.", tabAttributes, nullptr},
        {4495, "Insufficient space in VSET to create \"" + file + "\".  Try again with a smaller space allocation.",
         nullptr, nullptr},
        {4943, "\"" + file + "\" is not a VRAM-format file and it must be read sequentially.", nullptr, nullptr},
        {4945, "\"" + file + "\" is a VRAM-format file and it cannot be read sequentially.", nullptr, nullptr},
        {99998, "Server thread terminated while processing Arkelon file \"" + file + "\".", tabGeneral, edtSMFile},
        {99999, "Arkelon file \"" + file + "\" could not be processed due to a memory allocation failure.", tabGeneral,
         edtSMFile},
    };
    // The explanation is looked for in three places: this table, then the text the server sent
    // along, and last a HELP request for the code. Rows with a focus control go through refuse and
    // the others through a plain box.
    for (const Row& row : rows)
        if (row.code == code) {
            stopOnPage(row.page, nullptr);
            if (row.focus)
                refuse(row.focus, row.message);
            else
                GenFuncs::ShowErrorBox(row.message);
            return;
        }
    if (!serverText.empty()) {
        GenFuncs::ShowErrorBox("Transfer error " + std::to_string(code) + " occurred: \n\n" + serverText);
        return;
    }
    storage::CommandLine line("HELP", release());
    // A code without a row or server text, say 1234, is looked up with the operands return_code
    // and 1234; returnCodeAnswer shows what comes back.
    line.operand("Code", "return_code").operand("Code", std::to_string(code), storage::KeyFilter::DigitsAndWildcards);
    if (const std::optional<std::string> request = lineOf(line))
        sendRequest(kReturnCode, *request);
}

void TfrmFileXfer::returnCodeAnswer(std::span<const uint8_t> message)
{
    requestEnded();
    ReqKind = kIgnore;
    std::string help = replyText(message);
    // The first 13 characters of the answer are cut off. An answer of 13 or fewer leaves nothing,
    // and the box then shows its heading alone.
    help = help.size() > 13 ? help.substr(13) : std::string();
    help.erase(std::remove(help.begin(), help.end(), '\\'), help.end());
    GenFuncs::ShowErrorBox("Transfer error: \n\n" + help);
}

void TfrmFileXfer::deleteAnswer(std::span<const uint8_t> message)
{
    requestEnded();
    const QPointer<TfrmFileXfer> self(this);
    // An advisory means that the server did not delete the source. The copy itself is complete, so
    // the transfer ends normally either way.
    const bool refused = GenFuncs::ShowAdvisory(replyText(message));
    if (!self)
        return;
    // FormShow cleared the hint, so a value in it now is a result for the opener: the listed file
    // has been deleted by the move. It is not set when the delete was refused or the dialog had no
    // preset.
    if (!refused && preset())
        Hint = QString::fromLatin1(DialogHint::Modified);
    transferEnded();
}

// The normal end, reached directly or after the delete answer. The count comes from the engine, so
// 1234567 bytes show as "1,234,567 bytes transferred".
void TfrmFileXfer::transferEnded()
{
    pnlStatus->setText(qtext(" " + withThousands(m_engine->bytes()) + " bytes transferred"));
    m_idle = true;
    pbStatus->setVisible(false);
    btnStart->setEnabled(true);
    btnCancel->setText(QString::fromLatin1(kDone));
    setDefaultButton(btnCancel);
    ReqKind = kIgnore;
    m_engine->log("Transfer ended");
}

void TfrmFileXfer::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    // Answers to ordinary requests are sorted here by kind; the records of a running transfer go
    // through takeRecord instead.
    switch (kind) {
    case kOrganization:
        organizationAnswer(message);
        return;
    case kFSETList:
        readFSETs(message);
        return;
    case kDelete:
        deleteAnswer(message);
        return;
    case kReturnCode:
        returnCodeAnswer(message);
        return;
    default:
        return;
    }
}

// The button has three meanings. During the organization wait it ends the wait, during a transfer
// it cancels that transfer, and in both cases the dialog stays open. Otherwise it closes the
// dialog.
void TfrmFileXfer::btnCancelClick()
{
    if (m_waitingOrganization) {
        endOrganizationWait();
        return;
    }
    if (!m_idle && btnCancel->text() != QLatin1String(kDone)) {
        // Set before the engine cancels, so that a late answer to the open still reaches the
        // engine through takeRecord but no longer produces an event in the dialog.
        ReqKind = kIgnore;
        m_engine->cancel();
        pbStatus->setVisible(false);
        pnlStatus->setText(QStringLiteral(" Operation cancelled"));
        btnCancel->setText(QString::fromLatin1(kDone));
        setDefaultButton(btnCancel);
        btnStart->setEnabled(true);
        m_idle = true;
        return;
    }
    setModalResult(ui::ModalResult::Cancel);
}

DialogResult openFileXfer(TfrmMain& main, QWidget* owner, const QString& fileName, const QString& hint)
{
    // Name and hint are set before the dialog shows, because FormShow reads the hint and clears
    // it. Upload is disabled, as the dialog is opened here for a file to be fetched.
    return openDialog<TfrmFileXfer>(main, owner, [&](TfrmFileXfer& dialog) {
        dialog.edtSMFile->setText(fileName);
        dialog.Hint = hint;
        dialog.rbToSM->setEnabled(false);
    });
}

} // namespace arkadmin
