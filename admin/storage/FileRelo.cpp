/*
 * Runs a four-page wizard that builds a RELOCATE command and either starts it or hands it to the
 * scheduler. FormShow loads groups and VSETs from the browser, and goTo moves between the pages.
 * Reaching the last page calls arriveAtDest, which narrows the destination VSETs to the directory
 * of the chosen source; for a volume that directory comes later, through Reply and readVolume. The
 * caption of btnOK is shared state: while it reads kNext a click turns the page, otherwise
 * btnOKClick checks the fields, builds the line and submits it.
 */
#include "admin/storage/FileRelo.h"

#include "admin/browser/Base.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FSETListReply.h"
#include "admin/storage/FileOperationControls.h"
#include "admin/storage/FileSearchQuery.h"

#include "ui/Handlers.h"
#include "ui/ListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr const char* kNext = "Next  >";
constexpr const char* kFinish = "Finish";

// The picked wall-clock time is read as UTC, so no time zone shift is applied: midnight on 2
// January 1970 gives 86400 seconds on any machine.
DateTime picked(const QDateEdit& date, const QTimeEdit& time)
{
    const QDateTime at(date.date(), time.time(), QTimeZone::utc());
    return DateTime(std::chrono::seconds(at.toSecsSinceEpoch()));
}

QWidget* page(QLayout* layout)
{
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

} // namespace

TfrmFileRelo::TfrmFileRelo(QWidget* owner) : TStorageDialog(owner)
{
    // Returns the widget it was given with its type kept, so that creating, naming and storing
    // take one expression.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    setObjectName(QStringLiteral("frmFileRelo"));
    setWindowTitle(QStringLiteral("Relocate"));
    edtFileName = fileNameField("edtFileName");
    chkGroup = named(new QCheckBox(QStringLiteral("Select files only from this group:")), "chkGroup");
    cbxGroup = named(new QComboBox, "cbxGroup");
    chkVersion = named(new QCheckBox(QStringLiteral("Select files only of this version:")), "chkVersion");
    edtVersion = named(new QLineEdit(QStringLiteral("0")), "edtVersion");
    // Six characters are just enough for the longest limits, "-32767" and "-65535".
    edtVersion->setMaxLength(6);
    // The four radio buttons end up with the same page as parent, and Qt then keeps them
    // exclusive. The line therefore gets at most one of directory, volume and VSET.
    radNone = named(new QRadioButton(QStringLiteral("Don't use any other selection criteria")), "radNone");
    radNone->setChecked(true);
    radDir = named(new QRadioButton(QStringLiteral("Select based on this directory:")), "radDir");
    cbxDir = named(new QComboBox, "cbxDir");
    cbxDir->addItems({QStringLiteral("Archive"), QStringLiteral("Backup"), QStringLiteral("Primary")});
    radVol = named(new QRadioButton(QStringLiteral("Select based on this volume: ")), "radVol");
    edtVol = named(new QLineEdit, "edtVol");
    radVSET = named(new QRadioButton(QStringLiteral("Select based on this VSET:")), "radVSET");
    cbxVSET = named(new QComboBox, "cbxVSET");
    cbxFSET = named(new QComboBox, "cbxFSET");
    // The sense is inverted: checked means no dates. While it is checked, line ignores the two
    // boxes below it.
    chkDates = named(new QCheckBox(QStringLiteral("Don't use any date range criteria")), "chkDates");
    chkDates->setChecked(true);
    chkCrBefore = named(new QCheckBox(QStringLiteral("Created before:")), "chkCrBefore");
    dtpBeforeDate = named(new QDateEdit, "dtpBeforeDate");
    dtpBeforeTime = named(new QTimeEdit, "dtpBeforeTime");
    chkCrSince = named(new QCheckBox(QStringLiteral("Created since:")), "chkCrSince");
    dtpSinceDate = named(new QDateEdit, "dtpSinceDate");
    dtpSinceTime = named(new QTimeEdit, "dtpSinceTime");
    cbxToVSET = named(new QComboBox, "cbxToVSET");
    cbxToFSET = named(new QComboBox, "cbxToFSET");
    chkWait = named(new QCheckBox(QStringLiteral("Wait for any locked files to become available.")), "chkWait");
    btnPrev = named(new QPushButton(QStringLiteral("<  Prev")), "btnPrev");
    btnPrev->setEnabled(false);
    btnOK = named(new QPushButton(QString::fromLatin1(kNext)), "btnOK");
    auto* schedule = named(new QPushButton(QStringLiteral("Schedule")), "btnSchedule");
    btnSchedule = schedule;
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    filterKeys(edtVersion, storage::KeyFilter::DigitsAndWildcards);
    filterKeys(edtVol, storage::KeyFilter::VolumeIds);
    addField("File name", edtFileName);
    addField("Group", cbxGroup);
    addField("Version", edtVersion);
    addField("Volume", edtVol);
    addField("VSET", cbxVSET);
    addField("FSET", cbxFSET);
    addField("Copy to VSET", cbxToVSET);
    addField("Copy to FSET", cbxToFSET);
    enableOnChange(btnOK, {edtFileName, chkGroup, chkVersion, chkDates, chkCrBefore, chkCrSince, chkWait});
    enableOnChange(schedule, {chkGroup, chkVersion, chkDates, chkCrBefore, chkCrSince, chkWait});

    auto* name = new QGridLayout;
    name->addWidget(new QLabel(QStringLiteral("File name:")), 0, 0);
    name->addWidget(edtFileName, 0, 1);
    name->addWidget(chkGroup, 1, 0);
    name->addWidget(cbxGroup, 1, 1);
    name->addWidget(chkVersion, 2, 0);
    name->addWidget(edtVersion, 2, 1);
    auto* choice = new QGridLayout;
    choice->addWidget(new QLabel(QStringLiteral(" What other file selection criteria should be used?")), 0, 0, 1, 4);
    choice->addWidget(radNone, 1, 0, 1, 4);
    choice->addWidget(radDir, 2, 0);
    choice->addWidget(cbxDir, 2, 1);
    choice->addWidget(radVol, 3, 0);
    choice->addWidget(edtVol, 3, 1);
    choice->addWidget(radVSET, 4, 0);
    choice->addWidget(cbxVSET, 4, 1);
    choice->addWidget(new QLabel(QStringLiteral("and FSET:")), 4, 2);
    choice->addWidget(cbxFSET, 4, 3);
    auto* dates = new QGridLayout;
    dates->addWidget(chkDates, 0, 0, 1, 3);
    dates->addWidget(chkCrBefore, 1, 0);
    dates->addWidget(dtpBeforeDate, 1, 1);
    dates->addWidget(dtpBeforeTime, 1, 2);
    dates->addWidget(chkCrSince, 2, 0);
    dates->addWidget(dtpSinceDate, 2, 1);
    dates->addWidget(dtpSinceTime, 2, 2);
    auto* dest = new QGridLayout;
    dest->addWidget(new QLabel(QStringLiteral("Choose the destination for the selected files:")), 0, 0, 1, 2);
    dest->addWidget(new QLabel(QStringLiteral("Copy to VSET:")), 1, 0);
    dest->addWidget(cbxToVSET, 1, 1);
    dest->addWidget(new QLabel(QStringLiteral("Copy to FSET:")), 2, 0);
    dest->addWidget(cbxToFSET, 2, 1);
    dest->addWidget(chkWait, 3, 0, 1, 2);
    // goTo uses a Page value directly as the stack index, so the pages must be added in the order
    // of that enumeration.
    pages = named(new QStackedWidget, "pages");
    pages->addWidget(page(name));
    pages->addWidget(page(choice));
    pages->addWidget(page(dates));
    pages->addWidget(page(dest));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnOK);
    buttons->addWidget(schedule);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnOKClick(btnSchedule); });
    ui::connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    ui::connect(edtFileName, &QLineEdit::returnPressed, this, [this] { btnOK->click(); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so refilling
    // the box in code starts no request. For "*" there is no single VSET to ask about, and the
    // FSET box gets "*" alone.
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] {
        const std::string vset = cbxVSET->currentText().toStdString();
        if (vset == "*")
            fillBox(*cbxFSET, {}, true);
        else
            requestFSETs(kFSETs, vset);
    });
    ui::connect(cbxToVSET, &QComboBox::activated, this,
                [this] { requestFSETs(kToFSETs, cbxToVSET->currentText().toStdString()); });
}

void TfrmFileRelo::FormShow()
{
    TStorageDialog::FormShow();
    // Lets the next activation start the wizard at its first page again.
    m_activatedSinceShown = false;
    cbxDir->setCurrentText(QStringLiteral("Primary"));
    std::vector<std::string> groups;
    const QPointer<TfrmFileRelo> self(this);
    if (TfrmBase* browser = browserOf(frmMain)) {
        browser->GetGroupList(groups); // each waits for the browser's reply
        // The wait can see both the dialog and the browser go away, so both are looked up afresh
        // before the second call.
        if (!self || !browserOf(frmMain))
            return;
        std::vector<std::string> vsets;
        browserOf(frmMain)->GetVSETList(vsets);
        if (!self)
            return;
        // The directory is stored with each VSET now, so that later filtering needs no further
        // look at the browser's list. For a name not yet in m_vsets, directoryOf reads that list.
        for (const std::string& vset : vsets)
            m_vsets.emplace_back(vset, directoryOf(vset));
    }
    fillBox(*cbxGroup, groups, true, frmMain ? sessionDefault(frmMain->DefGroup) : std::string());
    std::vector<std::string> names;
    for (const auto& [vset, directory] : m_vsets)
        names.push_back(vset);
    // The source boxes start at "*", meaning no restriction, and a request for FSETs waits until a
    // VSET is chosen.
    fillBox(*cbxVSET, names, true, "*");
    fillBox(*cbxFSET, {}, true);
    // Before release 5.4, and with the older build, the date page is passed over in both
    // directions and line adds no dates.
    SkipDates = !releaseAtLeast("5.4") || olderBuild();
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateEdit* date : {dtpBeforeDate, dtpSinceDate})
        date->setDate(now.date());
    for (QTimeEdit* time : {dtpBeforeTime, dtpSinceTime})
        time->setTime(now.time());
    // The first page is not DEST, so this call preselects a destination just where the session has
    // a default VSET.
    fillDestination({});
}

void TfrmFileRelo::FormActivate()
{
    // Each refusal shows a box and moves to the page of the field it names; the wizard comes to the front again
    // when the box closes, and starting over then would lose that page.
    if (m_activatedSinceShown)
        return;
    m_activatedSinceShown = true;
    goTo(NAME);
    edtFileName->setFocus();
}

// Looks in m_vsets first and then in the browser's list, whose first sub-item is taken as the
// directory. The result is empty for an unknown VSET or without a browser, and fillDestination
// reads that as no filter.
std::string TfrmFileRelo::directoryOf(const std::string& vset) const
{
    const TfrmBase* browser = browserOf(frmMain);
    if (!browser)
        return {};
    for (const auto& [name, directory] : m_vsets)
        if (name == vset && !directory.empty())
            return directory;
    const ui::TListView& list = *browser->lvVSETs;
    for (int index = 0; index < list.count(); ++index)
        if (list.item(index)->Caption().toStdString() == vset)
            return list.item(index)->SubItem(0).toStdString();
    return {};
}

void TfrmFileRelo::goTo(Page target)
{
    pages->setCurrentIndex(target);
    btnPrev->setEnabled(target != NAME);
}

// Offers the VSETs of one directory, or those of each directory when it is empty. Case is ignored,
// so "Archive" from the directory box matches a stored "ARCHIVE". The session default is selected
// if it is among them, otherwise the first.
void TfrmFileRelo::fillDestination(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& [vset, its] : m_vsets)
        if (directory.empty() ||
            QString::fromStdString(its).compare(QString::fromStdString(directory), Qt::CaseInsensitive) == 0)
            names.push_back(vset);
    const std::string preferred = frmMain ? sessionDefault(frmMain->DefVSET) : std::string();
    fillBox(*cbxToVSET, names, false, preferred);
    // The page index is tested here, so arriveAtDest must call goTo first; otherwise a user
    // without a default would find no VSET chosen on the last page.
    if (pages->currentIndex() != DEST && preferred.empty())
        cbxToVSET->setCurrentIndex(-1); // at the start only the session default is chosen
    // Setting the index in code does not raise activated, so the FSETs are requested by hand. With
    // no VSET chosen the text is empty and requestFSETs sends nothing.
    requestFSETs(kToFSETs, cbxToVSET->currentText().toStdString());
}

// Switches the buttons to their final state, then fills the destination by the chosen criterion.
// Directory and VSET are answered at once from data at hand; a volume needs a query first.
void TfrmFileRelo::arriveAtDest()
{
    goTo(DEST);
    btnOK->setText(QString::fromLatin1(kFinish));
    btnSchedule->setEnabled(true);
    if (radDir->isChecked()) {
        fillDestination(cbxDir->currentText().toStdString());
    } else if (radVol->isChecked()) {
        const std::string volume = edtVol->text().trimmed().toStdString();
        // One volume must be named, because its directory decides which destinations are offered;
        // "*" names none.
        if (volume.empty() || volume == "*") {
            back(CHOICE, edtVol, "You must provide a valid volume ID.");
            return;
        }
        if (const auto refusal =
                storage::checkValue("Volume", volume, storage::ValueUse::Bare, storage::KeyFilter::VolumeIds)) {
            // This refusal shows its own message, so back gets a null text and just returns to the
            // field.
            refuse(*refusal);
            back(CHOICE, edtVol, nullptr);
            return;
        }
        // The line is put together by hand and does not pass through CommandLine, which is why the
        // volume was checked above. The destination is filled when the reply reaches readVolume.
        sendRequest(kVolume, "SHOW VOL " + GenFuncs::QuoteVolID(volume) + " /FULL /XML");
    } else if (radVSET->isChecked()) {
        fillDestination(directoryOf(cbxVSET->currentText().toStdString()));
    } else {
        fillDestination({});
    }
}

// Undoes what arriveAtDest did to the buttons and returns to the page of the faulty field. The
// page is switched first, so that the field is visible when it gets the focus. The result is false
// in each case, which lets checksPass return the call directly.
bool TfrmFileRelo::back(Page target, QWidget* field, const char* text)
{
    btnOK->setText(QString::fromLatin1(kNext));
    btnSchedule->setEnabled(false);
    goTo(target);
    if (text)
        refuse(field, text);
    else if (field)
        field->setFocus();
    return false;
}

void TfrmFileRelo::btnPrevClick()
{
    btnOK->setText(QString::fromLatin1(kNext));
    btnSchedule->setEnabled(false);
    const int at = pages->currentIndex();
    if (at == NAME)
        return;
    // Mirrors the step forward: from DEST the way back leads to CHOICE when dates are skipped,
    // otherwise to the date page.
    goTo(at == DEST && SkipDates ? CHOICE : Page(at - 1));
}

void TfrmFileRelo::btnOKClick(QObject* sender)
{
    // A click on Schedule does not turn the page, even while the caption still reads kNext; it
    // goes on to the checks.
    if (btnOK->text() == QLatin1String(kNext) && !isScheduleClick(sender)) {
        const int at = pages->currentIndex();
        btnPrev->setEnabled(true);
        // The date page is left out here. Both branches to the last page go through arriveAtDest
        // and not goTo, since the destination lists depend on the criterion just chosen.
        if (at == CHOICE && SkipDates)
            arriveAtDest();
        else if (at + 1 == DEST)
            arriveAtDest();
        else
            goTo(Page(at + 1));
        return;
    }
    // The checks and the building of the line come before the buttons are disabled, so a refusal
    // leaves them usable for another try.
    if (!checksPass())
        return;
    const bool schedule = isScheduleClick(sender);
    const std::optional<std::string> text = line(schedule);
    if (!text)
        return;
    // Keeps a second click from submitting the same command again while it is being handed over.
    for (QPushButton* button : {btnOK, static_cast<QPushButton*>(btnSchedule), btnCancel})
        button->setEnabled(false);
    if (schedule) {
        scheduleLine("RELOCATE", *text);
        return;
    }
    const QPointer<TfrmFileRelo> self(this);
    GenFuncs::ShowInfoBox("This can be a lengthy process. If a lot of files and/or large files are involved, you may "
                          "care to periodically check on progress by changing to the Resources window and drilling "
                          "down through the destination VSET and FSET to view the file list.");
    // The dialog may be gone by the time the information box closes, and the task is then not
    // started.
    if (self)
        runInTask(*text);
}

// Stops at the first failure, and back has by then moved the wizard to the page of that field. An
// empty version is rewritten to "0" before its range is tested, so the value shown is the value
// sent.
bool TfrmFileRelo::checksPass()
{
    if (noFileName(*edtFileName))
        return back(NAME, edtFileName, "You must enter a file name or mask.");
    if (edtVersion->text().isEmpty())
        edtVersion->setText(QStringLiteral("0"));
    const std::string version = edtVersion->text().toStdString();
    // The directory box decides the range whichever selection is chosen.
    if (cbxDir->currentText() == QLatin1String("Primary")) {
        // The same version can pass or fail by directory: -40000 is refused for Primary but
        // accepted for Archive and Backup. "*" passes for each.
        if (!versionInRange(version, -32767))
            return back(NAME, edtVersion,
                        "When using files from the Primary directory, the valid version range is from 0 to -32767, "
                        "inclusive. Please enter a valid version number.");
    } else if (!versionInRange(version, -65535)) {
        return back(NAME, edtVersion,
                    "When using files from the Archive or Backup directory, the valid version range is from 0 to "
                    "-65535, inclusive. Please enter a valid version number.");
    }
    // Both names must match for a refusal, so moving files between two FSETs of one VSET is
    // allowed.
    if (cbxVSET->currentText() == cbxToVSET->currentText() && cbxFSET->currentText() == cbxToFSET->currentText())
        return back(CHOICE, cbxVSET, "The source and destination VSETs and FSETs cannot be the same.");
    return true;
}

// Adds a qualifier just for a criterion that is switched on; what stands in the other fields is
// left out. The version is an example: checksPass tests it in any case, but it is sent only with
// chkVersion checked. A refused value gives nullopt, and btnOKClick then stops.
std::optional<std::string> TfrmFileRelo::line(bool forSchedule)
{
    storage::CommandLine relocate("RELOCATE", release());
    relocate.quoted("File name", edtFileName->text().toStdString());
    if (radDir->isChecked())
        relocate.value("DIRECTORY", "Directory", cbxDir->currentText().toStdString());
    if (chkGroup->isChecked())
        relocate.value("GROUP", "Group", cbxGroup->currentText().toStdString());
    if (radVol->isChecked())
        relocate.quotedValue("VOLUME", "Volume", edtVol->text().trimmed().toStdString());
    if (radVSET->isChecked() && !cbxVSET->currentText().isEmpty())
        relocate.value("VSET", "VSET", cbxVSET->currentText().toStdString())
            .value("FSET", "FSET", cbxFSET->currentText().toStdString(), storage::KeyFilter::FSETNames);
    if (chkVersion->isChecked())
        relocate.value("VERSION", "Version", edtVersion->text().toStdString(), storage::KeyFilter::DigitsAndWildcards);
    // Three conditions must hold for a date to be sent: the release supports it, chkDates is
    // cleared, and the date's own box is checked. Before and since may both apply, which gives a
    // range.
    if (!SkipDates && !chkDates->isChecked()) {
        if (chkCrBefore->isChecked())
            relocate.value(
                "BEFORE", "Created before",
                storage::searchTime(picked(*dtpBeforeDate, *dtpBeforeTime), picked(*dtpBeforeDate, *dtpBeforeTime)));
        if (chkCrSince->isChecked())
            relocate.value(
                "SINCE", "Created since",
                storage::searchTime(picked(*dtpSinceDate, *dtpSinceTime), picked(*dtpSinceDate, *dtpSinceTime)));
    }
    relocate.value("TO_FSET", "Copy to FSET", cbxToFSET->currentText().toStdString(), storage::KeyFilter::FSETNames)
        .value("TO_VSET", "Copy to VSET", cbxToVSET->currentText().toStdString())
        .flag("WAIT", chkWait->isChecked())
        .report(true);
    return lineOf(relocate, forSchedule);
}

// The kind comes back with the reply and tells readFSETs which box to fill. A VSET that fails the
// check is dropped without a message, and the FSET box keeps its entries.
void TfrmFileRelo::requestFSETs(uint8_t kind, const std::string& vset)
{
    // No request names an empty VSET, nor one that would change the request.
    if (vset.empty() || storage::checkValue("VSET", vset, storage::ValueUse::Bare))
        return;
    sendRequest(kind, "SHOW FSET * /VSET=" + vset + " /XML");
}

void TfrmFileRelo::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kVolume)
        readVolume(message);
    else if (kind == kFSETs || kind == kToFSETs)
        readFSETs(kind, message);
}

void TfrmFileRelo::readFSETs(uint8_t kind, std::span<const uint8_t> message)
{
    QComboBox* box = kind == kFSETs ? cbxFSET : cbxToFSET;
    const QPointer<TfrmFileRelo> self(this);
    std::vector<std::string> names;
    // The reading runs first and self is tested after it, because the dialog may close meanwhile.
    // Until the list is whole the box is not refilled here; then "*" is put first and selected.
    if (readFSETList(*this, *box, message, names) == FSETListStep::Whole && self)
        fillBox(*box, names, true);
}

void TfrmFileRelo::readVolume(std::span<const uint8_t> message)
{
    const QPointer<TfrmFileRelo> self(this);
    const std::unique_ptr<TXMLData> xml = readObject(message, "X224");
    if (!self)
        return;
    std::string directory;
    // Without a VOLINFO element the directory stays empty, and fillDestination then offers the
    // VSETs of each directory.
    if (xml && xml->OpenList("VOLINFO") > 0 && xml->AtElement())
        directory = xml->GetText("DIRECTORY");
    fillDestination(directory);
}

} // namespace arkadmin
