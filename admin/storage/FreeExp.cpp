/*
 * Lets the user choose library, media type and VSET, and turns the expired volumes found there
 * into a script. FormShow fills the boxes, btnStartClick sends a SHOW VOLUME request, and Reply
 * gathers the answer until it is complete and passes it to process. That method marks the surfaces
 * in the browser's work list, writes the log if wanted, writes the script and opens it in the
 * script player. The dialog itself erases nothing. Several steps wait or show a box, so a QPointer
 * tells afterwards whether the dialog still exists.
 */
#include "admin/storage/FreeExp.h"

#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/CodeTables.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/WorkstationFormats.h"
#include "admin/storage/FileOperationControls.h"
#include "admin/storage/FreeExpired.h"
#include "admin/storage/SegmentScript.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"
#include "ui/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace arkadmin {

namespace {

const QString kAll = QStringLiteral("(All)");

std::vector<std::string> sortedUnique(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Index 0 is "(All)" in each box filled here, so the callers take an index above 0 as a real
// choice. Refilling drops the earlier choice.
void fillAll(QComboBox& box, const std::vector<std::string>& names)
{
    box.clear();
    box.addItem(kAll);
    for (const std::string& name : sortedUnique(names))
        box.addItem(QString::fromStdString(name));
    box.setCurrentIndex(0);
}

// The media codes of removable media that expire: not disk ("M"), not the free-pool codes ("N"), not "..Z".
std::vector<std::string> expiringMedia()
{
    std::vector<std::string> codes;
    for (std::string_view row : GenFuncs::kMediaTypes) {
        const std::string code(row.substr(0, 3));
        // Only the first three characters of a table row are the code; the size test guards the
        // look at the third.
        if (code.empty() || code[0] == 'M' || code[0] == 'N' || (code.size() >= 3 && code[2] == 'Z'))
            continue;
        codes.push_back(code);
    }
    return codes;
}

} // namespace

TfrmFreeExp::TfrmFreeExp(QWidget* owner) : TStorageDialog(owner)
{
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    setObjectName(QStringLiteral("frmFreeExp"));
    setWindowTitle(QStringLiteral("Free Expired Volumes"));
    auto* description = new QLabel(QStringLiteral(
        "This procedure uncatalogs and erases the volumes whose surfaces have all expired and returns them to the "
        "free pool."));
    description->setWordWrap(true);
    cbxLib = named(new QComboBox, "cbxLib");
    cbxMedia = named(new QComboBox, "cbxMedia");
    cbxVSET = named(new QComboBox, "cbxVSET");
    chkWait = named(new QCheckBox(QStringLiteral("Wait for locked files to be available ")), "chkWait");
    chkLog = named(new QCheckBox(QStringLiteral("Create volume status log")), "chkLog");
    lblStatus = named(new QLabel, "lblStatus");
    btnStart = named(new QPushButton(QStringLiteral("Start")), "btnStart");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    btnStart->setDefault(true);
    setDefaultButton(btnStart);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    // process calls this when it writes the log, so the log carries that time and not the time the
    // dialog was opened.
    Now = [] { return dateTimeText(localNow()); };
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Library:"), cbxLib);
    fields->addRow(QStringLiteral("Media type:"), cbxMedia);
    fields->addRow(QStringLiteral("VSET:"), cbxVSET);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(fields);
    layout->addWidget(chkWait);
    layout->addWidget(chkLog);
    layout->addLayout(buttons);
    ui::connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    // activated comes only from a choice by the user, not from setCurrentIndex. Filling the boxes
    // in code therefore does not run fillMedia, and FormShow calls it itself.
    ui::connect(cbxLib, &QComboBox::activated, this, [this] { fillMedia(); });
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] { fillMedia(); });
}

void TfrmFreeExp::FormShow()
{
    TStorageDialog::FormShow();
    lblStatus->clear();
    std::vector<std::string> libraries, vsets;
    if (frmMain)
        frmMain->ListDevices("L", 3, libraries);
    fillAll(*cbxLib, libraries);
    const QPointer<TfrmFreeExp> self(this);
    if (TfrmBase* browser = browserOf(frmMain))
        browser->GetVSETList(vsets); // waits for the browser's reply
    // The dialog may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!self)
        return;
    fillAll(*cbxVSET, vsets);
    // The library box stands at "(All)" here, so the first media list comes from the fixed table.
    fillMedia();
    // The warning comes once the dialog stands on the screen, as at its first activation.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmFreeExp::FormActivate()
{
    // The flag limits the warning to once for each dialog object, even if FormShow runs again.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // Only where a relational manager keeps segment files on this storage manager.
    if (frmMain && !frmMain->QDVer.Release.empty())
        GenFuncs::ShowWarningBox(
            "This procedure can erase database segment files that may have not been deleted first, creating metadata "
            "inconsistencies. Before proceeding verify that no active database segments are stored on the volumes "
            "you are selecting for erasure in this procedure.");
}

// A chosen library offers the media it reports; with "(All)", or without a main form, the expiring
// codes of the table are offered. The media box goes back to "(All)" each time, also after a
// choice of VSET.
void TfrmFreeExp::fillMedia()
{
    const std::string library = cbxLib->currentText().toStdString();
    std::vector<std::string> media;
    if (cbxLib->currentIndex() > 0 && frmMain)
        frmMain->GetLibMedia(library, &media);
    else
        media = expiringMedia();
    fillAll(*cbxMedia, media);
}

// Marks the dialog as busy or ready. Enabling also clears the status text and the hourglass, so a
// path that ends early needs just this one call. Disabling leaves the text for the caller to set.
void TfrmFreeExp::setControlsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{btnStart, btnCancel, cbxLib, cbxMedia, cbxVSET})
        control->setEnabled(enabled);
    if (enabled)
        lblStatus->clear();
    ui::Screen::instance().setCursor(enabled ? ui::Cursor::Default : ui::Cursor::HourGlass);
}

void TfrmFreeExp::btnStartClick()
{
    // An index of -1, a box without a choice, counts as all media too.
    const bool allMedia = cbxMedia->currentIndex() <= 0;
    storage::CommandLine line("SHOW VOLUME", release());
    // The code is sent as a mask with "*" behind it, and "(All)" becomes "*" alone.
    line.operand("Media type", allMedia ? "*" : cbxMedia->currentText().toStdString() + "*",
                 storage::KeyFilter::VolumeMasks)
        .xml();
    if (cbxVSET->currentIndex() > 0)
        line.value("VSET", "VSET", cbxVSET->currentText().toStdString());
    if (cbxLib->currentIndex() > 0)
        line.value("LOCATION", "Library", cbxLib->currentText().toStdString());
    line.flag("EXPIRED").flag("BRIEF");
    const std::optional<std::string> text = lineOf(line);
    // Nothing has been disabled yet, so the user can correct the entries and press Start again.
    if (!text)
        return;
    setControlsEnabled(false);
    lblStatus->setText(QStringLiteral("Getting expired volume list..."));
    // Without a request no reply will come to enable the controls, so it is done here.
    if (!sendRequest(kExpired, *text))
        setControlsEnabled(true);
}

void TfrmFreeExp::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kExpired)
        return;
    const QPointer<TfrmFreeExp> self(this);
    const Pieces pieces = collect(message, "There is too much XML data to be processed correctly. Please use a "
                                           "filter or supply other criteria if appropriate to limit the amount of "
                                           "data retrieved.");
    // The test of self comes first, because the code below uses members. Wait means that more of
    // the answer is still to come, and the controls stay disabled until then.
    if (!self || pieces == Pieces::Wait)
        return;
    switch (pieces) {
    case Pieces::Advisory:
        setControlsEnabled(true);
        return;
    case Pieces::NotFound:
        GenFuncs::ShowInfoBox("No expired volumes matching the selection criteria were found.");
        if (self)
            setControlsEnabled(true);
        return;
    case Pieces::TooMuch:
        return; // the controls stay disabled: the dialog is closed from its title bar
    default:
        break;
    }
    // Copied out before the buffer is cleared, since process works on the whole document.
    const std::string document = ReplyBuffer.text();
    ReplyBuffer.clear();
    requestEnded();
    setControlsEnabled(false);
    // An answer can be complete and still hold no volume; it is treated like Pieces::NotFound.
    if (document.find("VOLINFO") == std::string::npos) {
        GenFuncs::ShowInfoBox("No expired volumes matching the selection criteria were found.");
        if (self)
            setControlsEnabled(true);
        return;
    }
    process(document);
}

// Works through the document in a fixed order: read the surfaces, reduce them to volumes, show,
// log, write the script, run it. Each failure ends the method before the next step, so the script
// player opens only after the script file was written.
void TfrmFreeExp::process(const std::string& document)
{
    const QPointer<TfrmFreeExp> self(this);
    const auto read = storage::readExpiredSurfaces(document);
    if (const auto* error = std::get_if<std::string>(&read)) {
        GenFuncs::ShowErrorBox(*error + " (X218)");
        return; // the controls stay disabled
    }
    const std::vector<storage::ExpiredEntry>& surfaces = std::get<std::vector<storage::ExpiredEntry>>(read);
    lblStatus->setText(QStringLiteral("Perfecting volume list..."));
    const storage::PerfectedVolumes volumes = storage::perfectVolumes(surfaces);
    // The work list shows every surface, the ones not processed cut.
    if (TfrmBase* browser = browserOf(frmMain)) {
        ui::TListView& work = *browser->lvWork;
        work.clear();
        work.clearColumns();
        work.addColumn("Volume", 100);
        work.addColumn("VSET", 100);
        for (const storage::ExpiredEntry& surface : surfaces) {
            ui::TListItem* row = work.add(QString::fromStdString(surface.volume));
            row->addSubItem(QString::fromStdString(surface.vset));
            // A surface's name is its volume's name and two more characters, so ABC01-1 belongs to
            // ABC01. The processed entries hold the short form and are compared with that. A name
            // of fewer than two characters gives an empty volume.
            const std::string volume =
                surface.volume.substr(0, surface.volume.size() >= 2 ? surface.volume.size() - 2 : 0);
            const bool processed =
                std::any_of(volumes.processed.begin(), volumes.processed.end(),
                            [&](const storage::ExpiredEntry& entry) { return entry.volume == volume; });
            row->setCut(!processed);
        }
    }
    const std::filesystem::path installation = frmMain ? frmMain->environment().installationFolder : "";
    // Written before the test for an empty result, so the log also exists when no volume
    // qualified. If it cannot be written, no script is made.
    if (chkLog->isChecked()) {
        const auto logPath =
            storage::fileInFolder(AdminPrefs.LogDir, defaultLogFolder(installation), "FreeExpired.log");
        if (const auto error = storage::replaceFile(logPath, storage::freeExpiredLog(volumes, Now()))) {
            GenFuncs::ShowErrorBox(*error);
            if (self)
                setControlsEnabled(true);
            return;
        }
    }
    if (volumes.processed.empty()) {
        GenFuncs::ShowInfoBox(
            "No volumes that matched the selection criteria and had all surfaces expired were found.");
        if (self)
            setControlsEnabled(true);
        return;
    }
    lblStatus->setText(QStringLiteral("Sorting by VSET..."));
    lblStatus->setText(QStringLiteral("Building script..."));
    const auto script = storage::freeExpiredScript(volumes.processed, chkWait->isChecked());
    // The result is either the script's lines or a refusal with its text; after a refusal the
    // script file from an earlier run stays as it was.
    if (const auto* refusal = std::get_if<storage::Refusal>(&script)) {
        GenFuncs::ShowErrorBox(refusal->text);
        if (self)
            setControlsEnabled(true);
        return;
    }
    const auto scriptPath =
        storage::fileInFolder(AdminPrefs.ScriptDir, defaultScriptFolder(installation), "FreeExpired.scr");
    if (const auto error = storage::replaceFile(scriptPath, std::get<std::vector<std::string>>(script))) {
        GenFuncs::ShowErrorBox(*error);
        if (self)
            setControlsEnabled(true);
        return;
    }
    lblStatus->setText(QStringLiteral("Executing script..."));
    // Only the cursor is set back. The controls stay disabled, so Start cannot be pressed a second
    // time before the dialog closes.
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    GenFuncs::ShowInfoBox(
        "A script for this operation has been created and will now be executed in a separate task window.");
    if (!self)
        return;
    // Taken into a local, as the script path is, so that nothing of the dialog is used after its
    // modal result is set.
    TfrmMain* main = frmMain;
    setModalResult(ui::ModalResult::Ok);
    main->OpenScrPlayer(scriptPath.string());
}

} // namespace arkadmin
