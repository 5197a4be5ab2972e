/*
 * Drives the file search dialog: its controls, the rules between them and the two searches it can
 * start. FormShow fills the lists from the browser, then sets defaults or restores the last
 * search, and the click handlers keep apart the criteria that exclude each other. Find checks the
 * criteria, has the lines built, stores them through Result and closes with Ok. With Locked ticked
 * it prepares the browser's list instead, sends a lock query and fills the list from the reply,
 * closing with Cancel. FSET lists and locks both arrive through Reply.
 */
#include "admin/storage/FileWiz1.h"

#include "admin/browser/Base.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/SyncQueries.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FileDialogReaders.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <chrono>

namespace arkadmin {

namespace {

constexpr const char* s_longSearch =
    "You've provided very little search criteria; \r\ntherefore, the search could potentially \r\ntake a very long "
    "time... \r\n\r\nDo you want to proceed anyway?";
constexpr const char* s_tooManyFSETs =
    "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.";
constexpr const char* s_tooManyLocks =
    "There is too much data to be processed correctly. Please use a filter or supply other criteria if "
    "appropriate to limit the amount of data retrieved.";
// Indexed by the position chosen in rgDir or cbxDir, so the order must match the entries of both.
const char* const s_directories[] = {"PRIMARY", "BACKUP", "ARCHIVE"};
//! The browser's picture of file entries.
constexpr int kFileImage = 16;

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Each button's id is its position in the list, which is what lets itemIndex and setItemIndex work
// with plain indexes. The button group belongs to the box and is deleted with it.
TfrmFileWiz1::RadioGroup radioGroup(const char* name, const QString& title, const QStringList& items, int checked)
{
    TfrmFileWiz1::RadioGroup group;
    group.box = new QGroupBox(title);
    group.box->setObjectName(QString::fromLatin1(name));
    group.items = new QButtonGroup(group.box);
    auto* column = new QVBoxLayout(group.box);
    for (int index = 0; index < items.size(); ++index) {
        auto* item = new QRadioButton(items[index]);
        group.items->addButton(item, index);
        column->addWidget(item);
    }
    group.setItemIndex(checked);
    return group;
}

QCheckBox* checkBox(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The day count and time of day of the pickers, as the record keeps them.
DateTime dateOf(const QDate& date)
{
    // Both days are taken as Julian day numbers, so no time zone enters: 2 January 1970 gives one
    // day.
    return DateTime(std::chrono::days(date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()));
}

DateTime timeOf(const QTime& time)
{
    // Fractions of a second are cut off: 07:00:01.900 gives 25201 seconds.
    return DateTime(std::chrono::seconds(time.msecsSinceStartOfDay() / 1000));
}

QDate pickerDate(DateTime value)
{
    // Rounds down to the day, so a value with a time of day still gives its own date, before 1970
    // as well.
    const auto days = std::chrono::floor<std::chrono::days>(value).time_since_epoch().count();
    return QDate(1970, 1, 1).addDays(days);
}

QTime pickerTime(DateTime value)
{
    // The bare count is passed on as seconds, so this depends on DateTime counting in whole
    // seconds.
    const auto seconds = (value - std::chrono::floor<std::chrono::days>(value)).count();
    return QTime(0, 0).addSecs(int(seconds));
}

storage::TriState triState(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return storage::TriState::Checked;
    case Qt::PartiallyChecked:
        return storage::TriState::Not;
    default:
        return storage::TriState::Clear;
    }
}

} // namespace

int TfrmFileWiz1::RadioGroup::itemIndex() const
{
    // Gives -1 when no button is checked.
    return items->checkedId();
}

void TfrmFileWiz1::RadioGroup::setItemIndex(int index) const
{
    // An index with no button leaves the present choice as it is.
    if (QAbstractButton* item = items->button(index))
        item->setChecked(true);
}

TfrmFileWiz1::TfrmFileWiz1(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmFileWiz1"));
    setWindowTitle(QStringLiteral("File Search Criteria"));
    buildControls();
    // Connected after the controls have their starting states, so that setting those states runs
    // no rule. FormShow brings the dependent controls into line.
    connectRules();
}

void TfrmFileWiz1::buildControls()
{
    lblFileName = new QLabel(QStringLiteral("File name:"));
    edtFileName = new QLineEdit(qtext(storage::kCaseSensitiveHint));
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMaxLength(56);
    cbxGroup = new QComboBox;
    cbxGroup->setObjectName(QStringLiteral("cbxGroup"));
    cbxGroup->setEditable(true);
    edtVersion = new QLineEdit(QStringLiteral("0"));
    edtVersion->setObjectName(QStringLiteral("edtVersion"));
    edtVersion->setMaxLength(6);
    chkVSET = checkBox("chkVSET", QStringLiteral("VSET:"));
    cbxVSET = new QComboBox;
    cbxVSET->setObjectName(QStringLiteral("cbxVSET"));
    cbxFSET = new QComboBox;
    cbxFSET->setObjectName(QStringLiteral("cbxFSET"));
    // The VSET box starts clear, so its two lists start disabled; vsetClicked enables them.
    cbxVSET->setEnabled(false);
    cbxFSET->setEnabled(false);
    chkVolume = checkBox("chkVolume", QStringLiteral("Volume:"));
    edtVolume = new QLineEdit;
    edtVolume->setObjectName(QStringLiteral("edtVolume"));
    edtVolume->setMaxLength(15);
    edtVolume->setEnabled(false);
    chkLevel = checkBox("chkLevel", QStringLiteral("Level:"));
    cbxLevel = new QComboBox;
    cbxLevel->setObjectName(QStringLiteral("cbxLevel"));
    cbxLevel->addItems({QStringLiteral("Fixed"), QStringLiteral("Library"), QStringLiteral("Shelf")});
    // No level is chosen at first, which lets checkCriteria notice a ticked Level box without one.
    cbxLevel->setCurrentIndex(-1);
    cbxLevel->setEnabled(false);
    chkDir = checkBox("chkDir", QStringLiteral("Directory"));
    chkDir->setChecked(true);
    // The position of each entry is stored as the choice itself, so this order has to agree with
    // the FileSearchChoice values.
    const QStringList choices = {QStringLiteral("Also in"), QStringLiteral("Not in"), QStringLiteral("Skip")};
    rgDir = radioGroup("rgDir", QStringLiteral("Search in"),
                       {QStringLiteral("Primary"), QStringLiteral("Backup"), QStringLiteral("Archive")}, 0);
    // The older build picks the directory from a list instead.
    cbxDir = new QComboBox;
    cbxDir->setObjectName(QStringLiteral("cbxDir"));
    cbxDir->addItems({QStringLiteral("Primary"), QStringLiteral("Backup"), QStringLiteral("Archive")});
    cbxDir->hide();
    rgPrimary = radioGroup("rgPrimary", QStringLiteral("Primary"), choices, FileSearchChoice::Skip);
    rgBackup = radioGroup("rgBackup", QStringLiteral("Backup"), choices, FileSearchChoice::Skip);
    rgArchive = radioGroup("rgArchive", QStringLiteral("Archive"), choices, FileSearchChoice::Skip);
    chkDamaged = checkBox("chkDamaged", QStringLiteral("Damaged"));
    chkDeleted = checkBox("chkDeleted", QStringLiteral("Deleted"));
    chkLocked = checkBox("chkLocked", QStringLiteral("Locked"));
    chkBuffered = checkBox("chkBuffered", QStringLiteral("Buffered"));
    chkResident = checkBox("chkResident", QStringLiteral("Resident"));
    chkBkAttr = checkBox("chkBkAttr", QStringLiteral("Set for backup"));
    for (QCheckBox* box : {chkBuffered, chkResident, chkBkAttr})
        box->setTristate(true);
    // Makes one date criterion with both pickers disabled, matching its clear box; connectRules
    // ties the two together.
    const auto dateCriterion = [](const char* name, const QString& caption) {
        DateCriterion criterion{checkBox(name, caption), new QDateEdit, new QTimeEdit};
        criterion.date->setCalendarPopup(true);
        criterion.date->setEnabled(false);
        criterion.time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        criterion.time->setEnabled(false);
        return criterion;
    };
    crBefore = dateCriterion("chkCrBefore", QStringLiteral("Created before:"));
    crSince = dateCriterion("chkCrSince", QStringLiteral("Created since:"));
    unused = dateCriterion("chkUnused", QStringLiteral("Unused since:"));
    radNatural = new QRadioButton(QStringLiteral("Natural"));
    radNatural->setObjectName(QStringLiteral("radNatural"));
    radAny = new QRadioButton(QStringLiteral("Any"));
    radAny->setObjectName(QStringLiteral("radAny"));
    radAny->setChecked(true);
    btnFind = new QPushButton(QStringLiteral("&Find"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setDefault(true);
    btnFind->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(lblFileName, row, 0);
    grid->addWidget(edtFileName, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Group:")), row, 0);
    grid->addWidget(cbxGroup, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Version:")), row, 2);
    grid->addWidget(edtVersion, row++, 3);
    grid->addWidget(chkVSET, row, 0);
    grid->addWidget(cbxVSET, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("FSET:")), row, 2);
    grid->addWidget(cbxFSET, row++, 3);
    grid->addWidget(chkVolume, row, 0);
    grid->addWidget(edtVolume, row, 1);
    grid->addWidget(chkLevel, row, 2);
    grid->addWidget(cbxLevel, row++, 3);
    grid->addWidget(chkDir, row, 0);
    grid->addWidget(cbxDir, row++, 1);
    auto* groups = new QHBoxLayout;
    for (const RadioGroup* group : {&rgDir, &rgPrimary, &rgBackup, &rgArchive})
        groups->addWidget(group->box);
    grid->addLayout(groups, row++, 0, 1, 4);
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* box : {chkDamaged, chkDeleted, chkLocked, chkBuffered, chkResident, chkBkAttr})
        boxes->addWidget(box);
    grid->addLayout(boxes, row++, 0, 1, 4);
    for (const DateCriterion* criterion : {&crBefore, &crSince, &unused}) {
        grid->addWidget(criterion->box, row, 0);
        grid->addWidget(criterion->date, row, 1);
        grid->addWidget(criterion->time, row++, 2);
    }
    auto* order = new QHBoxLayout;
    order->addWidget(new QLabel(QStringLiteral("Results display order:")));
    order->addWidget(radNatural);
    order->addWidget(radAny);
    order->addStretch();
    grid->addLayout(order, row++, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFind);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The controls Locked disables: all of the criteria but the name, its label and the box itself.
    m_criteriaControls = {
        cbxGroup,     edtVersion,   chkVSET,     cbxVSET,     cbxFSET,       chkVolume,     edtVolume,     chkLevel,
        cbxLevel,     chkDir,       rgDir.box,   cbxDir,      rgPrimary.box, rgBackup.box,  rgArchive.box, chkDamaged,
        chkDeleted,   chkBuffered,  chkResident, chkBkAttr,   crBefore.box,  crBefore.date, crBefore.time, crSince.box,
        crSince.date, crSince.time, unused.box,  unused.date, unused.time,   radNatural,    radAny};

    filterKeys(edtVersion, storage::KeyFilter::DigitsAndWildcards);
    filterKeys(edtVolume, storage::KeyFilter::VolumeIds);
    addField("File name", edtFileName);
    addField("Group", cbxGroup);
    addField("Version", edtVersion);
    addField("VSET", cbxVSET);
    addField("FSET", cbxFSET);
    addField("Volume", edtVolume);
    addField("Level", cbxLevel);
    // buildFileSearch puts the same limits on the qualifiers, 5.4 for the copy choices and 5.6 for
    // the three-state boxes. A changed limit has to be changed in both places.
    gateControl(rgPrimary.box, "5.4");
    gateControl(rgBackup.box, "5.4");
    gateControl(rgArchive.box, "5.4");
    gateControl(chkBuffered, "5.6");
    gateControl(chkResident, "5.6");
    gateControl(chkBkAttr, "5.6");
}

void TfrmFileWiz1::connectRules()
{
    // The toggled signal also fires when code changes a box. Ticking VSET therefore clears
    // Directory, and that in turn runs directoryClicked, which disables the directory controls.
    ui::connect(chkDir, &QCheckBox::toggled, this, [this](bool on) { directoryClicked(on); });
    ui::connect(chkVSET, &QCheckBox::toggled, this, [this](bool on) { vsetClicked(on); });
    ui::connect(chkVolume, &QCheckBox::toggled, this, [this](bool on) { volumeClicked(on); });
    ui::connect(chkLevel, &QCheckBox::toggled, this, [this](bool on) { levelClicked(on); });
    ui::connect(chkLocked, &QCheckBox::toggled, this, [this](bool on) { lockedClicked(on); });
    // Unlike toggled, idClicked comes from the user's clicks alone. Code that sets rgDir has to
    // call searchInClicked itself, as FormShow and presetFromRecord do.
    ui::connect(rgDir.items, &QButtonGroup::idClicked, this, [this](int) { searchInClicked(); });
    for (const DateCriterion* criterion : {&crBefore, &crSince, &unused}) {
        QDateEdit* date = criterion->date;
        QTimeEdit* time = criterion->time;
        ui::connect(criterion->box, &QCheckBox::toggled, this, [date, time](bool on) {
            date->setEnabled(on);
            time->setEnabled(on);
        });
    }
    const std::pair<QCheckBox*, std::pair<QString, QString>> triStates[] = {
        {chkBuffered, {QStringLiteral("Buffered"), QStringLiteral("Not Buffered")}},
        {chkResident, {QStringLiteral("Resident"), QStringLiteral("Not Resident")}},
        {chkBkAttr, {QStringLiteral("Set for backup"), QStringLiteral("Not set for backup")}},
    };
    for (const auto& [box, labels] : triStates)
        ui::connect(box, &QCheckBox::stateChanged, this,
                    [this, box, labels](int) { triStateClicked(box, labels.first, labels.second); });
    ui::connect(edtFileName, &QLineEdit::textChanged, this, [this] { updateFind(); });
    // textEdited does not fire for setText, so the handler does not call itself. The cursor is put
    // back because setText moves it to the end, which would disturb typing in the middle of an id.
    ui::connect(edtVolume, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edtVolume->cursorPosition();
        edtVolume->setText(text.toUpper());
        edtVolume->setCursorPosition(at);
    });
    // Fires for a choice made by the user, not for one set by code, so FormShow asks for the FSETs
    // of a restored VSET itself.
    ui::connect(cbxVSET, &QComboBox::activated, this, [this](int) { cbxVSETChange(); });
    ui::connect(btnFind, &QPushButton::clicked, this, [this] { btnFindClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Cancel); });
}

TfrmBase* TfrmFileWiz1::browser() const
{
    // Null without a main form or when its browser is gone. The pointer is fetched again after
    // each wait instead of being kept, since the browser may close meanwhile.
    return frmMain ? dynamic_cast<TfrmBase*>(frmMain->frmBase.data()) : nullptr;
}

// --- showing ----------------------------------------------------------------------------------------------------

void TfrmFileWiz1::FormShow()
{
    TStorageDialog::FormShow();
    if (!frmMain)
        return;
    if (frmMain->OlderBuild()) {
        // No locked search (the older build has a dialog of its own for locks), no copy choices and no
        // three-state boxes; the directory comes from a list.
        for (QWidget* control :
             {static_cast<QWidget*>(chkLocked), static_cast<QWidget*>(rgDir.box), static_cast<QWidget*>(rgPrimary.box),
              static_cast<QWidget*>(rgBackup.box), static_cast<QWidget*>(rgArchive.box),
              static_cast<QWidget*>(chkBuffered), static_cast<QWidget*>(chkResident), static_cast<QWidget*>(chkBkAttr)})
            control->hide();
        cbxDir->show();
    }
    // Copied before the waits below, so a change to the main form's record during them does not
    // affect what is restored.
    const TRecFileSearch record = frmMain->FileSearch;
    NewSearch = record.FileName.empty();
    const QPointer<TfrmFileWiz1> self(this);
    std::vector<std::string> groups, vsets;
    if (TfrmBase* base = browser()) {
        base->GetGroupList(groups); // waits for the browser's reply
        // The dialog or the browser can go away during the wait. The dialog's guard comes first,
        // because browser() is itself a member call.
        if (!self || !browser())
            return;
        browser()->GetVSETList(vsets);
        if (!self)
            return;
    }
    cbxGroup->clear();
    cbxGroup->addItem(QStringLiteral("*"));
    for (const std::string& group : groups)
        cbxGroup->addItem(qtext(group));
    cbxVSET->clear();
    for (const std::string& vset : vsets)
        cbxVSET->addItem(qtext(vset));
    // Adding entries to an empty list selects the first one. Taking the selection back keeps a
    // VSET the user never chose out of the search.
    cbxVSET->setCurrentIndex(-1);
    if (NewSearch) {
        // A default group of "none" is shown as "*", which matches all groups.
        const std::string group = frmMain->DefGroup == "none" ? "*" : frmMain->DefGroup;
        cbxGroup->setCurrentText(qtext(group));
        const QDateTime now = QDateTime::currentDateTime();
        // The pickers start at the present moment but count for nothing until their boxes are
        // ticked.
        for (const DateCriterion* criterion : {&crBefore, &crSince, &unused}) {
            criterion->date->setDate(now.date());
            criterion->time->setTime(now.time());
        }
        rgDir.setItemIndex(0);
        searchInClicked();
    } else {
        presetFromRecord(record);
    }
    // Called directly because the text may not have changed, in which case no signal has set the
    // button's state.
    updateFind();
    // A restored VSET needs its FSET list fetched. The FSET itself waits in m_previousFSET until
    // the reply fills the list.
    if (chkVSET->isChecked() && cbxVSET->currentIndex() >= 0)
        cbxVSETChange();
}

// Setting a box here runs its rule just as a click does. The order works because a finished search
// already obeys the exclusions, so no later box clears one that the record has ticked.
void TfrmFileWiz1::presetFromRecord(const TRecFileSearch& record)
{
    edtFileName->setText(qtext(record.FileName));
    edtVersion->setText(qtext(record.Version));
    cbxGroup->setCurrentText(qtext(record.Group));
    chkDir->setChecked(record.UseDirectory);
    if (record.UseDirectory) {
        // Anything other than "PRIMARY" or "BACKUP" is shown as Archive.
        const int index = record.Directory == "PRIMARY" ? 0 : record.Directory == "BACKUP" ? 1 : 2;
        rgDir.setItemIndex(index);
        cbxDir->setCurrentIndex(index);
        searchInClicked();
    }
    rgPrimary.setItemIndex(record.PrimaryChoice);
    rgBackup.setItemIndex(record.BackupChoice);
    rgArchive.setItemIndex(record.ArchiveChoice);
    chkVSET->setChecked(record.UseVSET);
    // A VSET that is no longer listed gives index -1: nothing is selected, and FormShow then
    // requests no FSETs.
    cbxVSET->setCurrentIndex(cbxVSET->findText(qtext(record.VSET)));
    m_previousFSET = record.FSET;
    chkVolume->setChecked(record.UseVolume);
    edtVolume->setText(qtext(record.Volume));
    chkDamaged->setChecked(record.Damaged);
    chkDeleted->setChecked(record.Deleted);
    chkLocked->setChecked(record.Locked);
    chkLevel->setChecked(record.UseLevel);
    cbxLevel->setCurrentIndex(cbxLevel->findText(qtext(record.Level)));
    const auto preset = [](const DateCriterion& criterion, bool use, DateTime date, DateTime time) {
        criterion.box->setChecked(use);
        criterion.date->setDate(pickerDate(date));
        criterion.time->setTime(pickerTime(time));
    };
    preset(crBefore, record.UseCreatedBefore, record.CreatedBeforeDate, record.CreatedBeforeTime);
    preset(crSince, record.UseCreatedSince, record.CreatedSinceDate, record.CreatedSinceTime);
    preset(unused, record.UseUnusedSince, record.UnusedSinceDate, record.UnusedSinceTime);
    (record.AnyOrder ? radAny : radNatural)->setChecked(true);
}

void TfrmFileWiz1::FormActivate()
{
    edtFileName->setFocus();
}

// --- rules between the controls ---------------------------------------------------------------------------------

void TfrmFileWiz1::directoryClicked(bool checked)
{
    // Directory excludes VSET, Volume and Level. Clearing those runs their handlers with false,
    // which disable their fields but change no other box, so the rules cannot chase each other.
    if (checked) {
        chkVSET->setChecked(false);
        chkVolume->setChecked(false);
        chkLevel->setChecked(false);
    }
    rgDir.box->setEnabled(checked);
    cbxDir->setEnabled(checked);
    if (checked) {
        searchInClicked();
    } else {
        // The copy choices refine a directory search and are sent only with one, so they go off
        // together with it.
        for (const RadioGroup* group : {&rgPrimary, &rgBackup, &rgArchive})
            group->box->setEnabled(false);
    }
}

void TfrmFileWiz1::vsetClicked(bool checked)
{
    // Level is left alone here: a VSET or a volume may be combined with a level, but not with each
    // other or with a directory.
    if (checked) {
        chkDir->setChecked(false);
        chkVolume->setChecked(false);
    }
    cbxVSET->setEnabled(checked);
    // The first entry of a loaded FSET list is blank, so it takes two entries to offer a real
    // name.
    cbxFSET->setEnabled(checked && cbxFSET->count() >= 2);
}

void TfrmFileWiz1::volumeClicked(bool checked)
{
    if (checked) {
        chkVSET->setChecked(false);
        chkDir->setChecked(false);
    }
    edtVolume->setEnabled(checked);
}

void TfrmFileWiz1::levelClicked(bool checked)
{
    if (checked)
        chkDir->setChecked(false);
    cbxLevel->setEnabled(checked);
}

void TfrmFileWiz1::searchInClicked()
{
    const int searched = rgDir.itemIndex();
    const RadioGroup* groups[] = {&rgPrimary, &rgBackup, &rgArchive};
    for (int index = 0; index < 3; ++index) {
        // Asking whether a file is also in the directory being searched makes no sense. Searching
        // in Backup disables the Backup group and enables Primary and Archive.
        groups[index]->box->setEnabled(index != searched);
        // Set back to Skip as well as disabled, because criteria() reads a group's choice even
        // when the group is disabled.
        if (index == searched)
            groups[index]->setItemIndex(FileSearchChoice::Skip);
    }
}

void TfrmFileWiz1::lockedClicked(bool checked)
{
    lblFileName->setText(checked ? QStringLiteral("File ID:") : QStringLiteral("File name:"));
    // A blanket switch: on clearing Locked it enables too much, and the lines below take back what
    // the individual boxes do not allow.
    for (QWidget* control : m_criteriaControls)
        control->setEnabled(!checked);
    if (checked) {
        edtFileName->setFocus();
        return;
    }
    // Enabled again as the boxes say: a box's field stays disabled while the box is clear.
    vsetClicked(chkVSET->isChecked());
    edtVolume->setEnabled(chkVolume->isChecked());
    cbxLevel->setEnabled(chkLevel->isChecked());
    rgDir.box->setEnabled(chkDir->isChecked());
    cbxDir->setEnabled(chkDir->isChecked());
    // Either branch corrects the three copy groups, which the loop has just enabled: the first
    // disables the group of the searched directory, the second all three.
    if (chkDir->isChecked())
        searchInClicked();
    else
        directoryClicked(false);
    for (const DateCriterion* criterion : {&crBefore, &crSince, &unused}) {
        criterion->date->setEnabled(criterion->box->isChecked());
        criterion->time->setEnabled(criterion->box->isChecked());
    }
}

void TfrmFileWiz1::triStateClicked(QCheckBox* box, const QString& label, const QString& notLabel)
{
    // The caption tells the third state apart in words: a partly checked Buffered box reads "Not
    // Buffered".
    box->setText(box->checkState() == Qt::PartiallyChecked ? notLabel : label);
}

void TfrmFileWiz1::updateFind()
{
    const QString name = edtFileName->text();
    // The hint text passes this test, since a locked search accepts it as a request for all locks;
    // for an ordinary search checkCriteria turns it down.
    btnFind->setEnabled(!name.isEmpty() && !name.startsWith(' '));
}

void TfrmFileWiz1::cbxVSETChange()
{
    // Emptied and disabled before the request, so an FSET of the previous VSET cannot be picked
    // while the new list is on its way.
    cbxFSET->clear();
    cbxFSET->setEnabled(false);
    storage::CommandLine line("SHOW FSET *", release());
    line.value("VSET", "VSET", cbxVSET->currentText().toStdString(), storage::KeyFilter::ObjectNamesWithDot, true)
        .xml();
    // Without a line nothing is sent, and the FSET list stays empty and disabled.
    if (const std::optional<std::string> text = lineOf(line)) {
        ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
        sendRequest(kFSETList, *text);
    }
}

// --- Find -------------------------------------------------------------------------------------------------------

storage::FileSearchCriteria TfrmFileWiz1::criteria() const
{
    // Fields are read whether or not their boxes are ticked, and the Use flags say which ones
    // count. The record can then bring the dialog back as it was.
    storage::FileSearchCriteria c;
    TRecFileSearch& r = c.record;
    r.FileName = edtFileName->text().toStdString();
    r.Group = cbxGroup->currentText().toStdString();
    r.Version = edtVersion->text().toStdString();
    r.UseVSET = chkVSET->isChecked();
    r.VSET = cbxVSET->currentText().toStdString();
    r.FSET = cbxFSET->currentText().toStdString();
    r.UseVolume = chkVolume->isChecked();
    r.Volume = edtVolume->text().toStdString();
    r.Damaged = chkDamaged->isChecked();
    r.Deleted = chkDeleted->isChecked();
    r.Locked = chkLocked->isChecked();
    r.UseDirectory = chkDir->isChecked();
    // FormShow shows cbxDir for the older build alone, so its visibility tells which of the two
    // controls holds the choice. isVisibleTo answers for the dialog's layout even when the dialog
    // itself is not on screen.
    const int searched = cbxDir->isVisibleTo(this) ? cbxDir->currentIndex() : rgDir.itemIndex();
    // A list without a selection gives -1, which must not be used as an index.
    if (r.UseDirectory && searched >= 0)
        r.Directory = s_directories[searched];
    r.PrimaryChoice = rgPrimary.itemIndex();
    r.BackupChoice = rgBackup.itemIndex();
    r.ArchiveChoice = rgArchive.itemIndex();
    r.UseLevel = chkLevel->isChecked();
    r.Level = cbxLevel->currentText().toStdString();
    const auto read = [](const DateCriterion& criterion, bool& use, DateTime& date, DateTime& time) {
        use = criterion.box->isChecked();
        date = dateOf(criterion.date->date());
        time = timeOf(criterion.time->time());
    };
    read(crBefore, r.UseCreatedBefore, r.CreatedBeforeDate, r.CreatedBeforeTime);
    read(crSince, r.UseCreatedSince, r.CreatedSinceDate, r.CreatedSinceTime);
    read(unused, r.UseUnusedSince, r.UnusedSinceDate, r.UnusedSinceTime);
    r.AnyOrder = radAny->isChecked();
    // Hidden boxes send nothing: before their release they stay out of the search.
    const auto shown = [this](QCheckBox* box) {
        return box->isVisibleTo(this) ? triState(box) : storage::TriState::Clear;
    };
    c.buffered = shown(chkBuffered);
    c.resident = shown(chkResident);
    c.backupAttribute = shown(chkBkAttr);
    c.older = frmMain && frmMain->OlderBuild();
    // rgPrimary stands for all three groups, which share one release limit and are hidden together
    // for the older build.
    if (!rgPrimary.box->isVisibleTo(this))
        r.PrimaryChoice = r.BackupChoice = r.ArchiveChoice = FileSearchChoice::Skip;
    return c;
}

// Returns false once the user has been told or has declined. It also changes a field: an empty
// version is filled in as "0", so it has to run before criteria() reads the controls.
bool TfrmFileWiz1::checkCriteria()
{
    const QString name = edtFileName->text();
    if (chkVSET->isChecked() && cbxVSET->currentText() == "MAGDISK" && cbxFSET->currentText() == "$$BUFFER") {
        GenFuncs::ShowWarningBox("You selected the Performance Buffer VSET and FSET. Arkelon does not return "
                                 "information about files in the Performance Buffer.");
        return false;
    }
    // Group and version do not count as narrowing. Directory does and is ticked for a new search,
    // so the question below comes up only after it has been cleared.
    const bool narrowed = chkVSET->isChecked() || chkVolume->isChecked() || chkDamaged->isChecked() ||
                          chkDeleted->isChecked() || chkDir->isChecked() || chkLevel->isChecked() ||
                          crBefore.box->isChecked() || crSince.box->isChecked() || unused.box->isChecked();
    // "A*" with none of these boxes ticked asks first; "A*" with Directory ticked, or a full name,
    // goes straight on.
    if (name.contains('*') && !narrowed) {
        // The dialog may be destroyed while the question is open, and the guard is tested before
        // the answer is acted on.
        const QPointer<TfrmFileWiz1> self(this);
        const bool proceed = confirm(s_longSearch);
        if (!self)
            return false;
        if (!proceed) {
            edtFileName->setFocus();
            return false;
        }
    }
    // The hint still standing in the box counts as no name.
    if (name.isEmpty() || name.trimmed() == qtext(storage::kCaseSensitiveHint)) {
        GenFuncs::ShowErrorBox("You must provide some part of the file name.");
        return false;
    }
    if (edtVersion->text().isEmpty())
        edtVersion->setText(QStringLiteral("0"));
    // "*" stands for all versions and skips the range test. "0" and "-3" pass; "5", "-32768" and a
    // mix such as "1*" are refused, although the key filter lets digits and wildcards be typed.
    if (edtVersion->text() != "*") {
        bool isNumber = false;
        const int version = edtVersion->text().toInt(&isNumber);
        if (!isNumber || version < -32767 || version > 0)
            return refuse(edtVersion, "Valid version range is from 0 to -32767; please re-enter.");
    }
    if (chkVolume->isChecked() && edtVolume->text().isEmpty())
        return refuse(edtVolume, "Please specify a volume ID or clear the Volume check box.");
    if (chkLevel->isChecked() && cbxLevel->currentIndex() < 0)
        return refuse(cbxLevel, "Please specify a level or clear the Level check box.");
    // Tests the index and not the text, because FormShow leaves the list without a selection until
    // a VSET is picked or restored.
    if (chkVSET->isChecked() && cbxVSET->currentIndex() < 0)
        return refuse(cbxVSET, "Please specify a VSET or clear the VSET check box.");
    return true;
}

void TfrmFileWiz1::btnFindClick()
{
    // An FSET list still to come does not hold Find back: its reply finds a closed dialog, or, after a locked
    // search went out under a new tag, no form at all.
    if (chkLocked->isChecked()) {
        lockedSearch();
        return;
    }
    if (!checkCriteria())
        return;
    const std::variant<storage::FileSearchLines, storage::Refusal> built = buildFileSearch(criteria(), release());
    if (const auto* refusal = std::get_if<storage::Refusal>(&built)) {
        // The dialog stays open after a refusal, so the value can be corrected and Find pressed
        // again.
        refuse(*refusal);
        return;
    }
    const storage::FileSearchLines& lines = std::get<storage::FileSearchLines>(built);
    // Shows the id as sent. criteria() is read once more below, so the record keeps the completed
    // form, and a later search adds no second ":A" to it.
    if (chkVolume->isChecked())
        edtVolume->setText(qtext(lines.volume));
    // Set before the dialog closes, because the opener has the browser list the files right after
    // Ok.
    if (TfrmBase* base = browser())
        base->CurrVSETDir = lines.directory;
    // Filled only when the opener supplied a place for it, and before the dialog ends, since
    // runFileSearch reads it as soon as it sees Ok.
    if (Result)
        *Result = {criteria().record, lines};
    setModalResult(ui::ModalResult::Ok);
}

// --- the locked search ------------------------------------------------------------------------------------------

void TfrmFileWiz1::lockedSearch()
{
    QString id = edtFileName->text().trimmed();
    if (id == qtext(storage::kCaseSensitiveHint))
        id.clear(); // the box's hint is no id: every lock
    // An empty id passes as well, and lockSearchLine then asks for every lock.
    if (!storage::isLockSearchID(id.toStdString())) {
        refuse(edtFileName, "To search for locked files you must enter a File ID (x.y) and/or the wildcard "
                            "character (*).");
        return;
    }
    // The locks are shown in the browser's list, so without a browser there is nothing to search
    // for.
    TfrmBase* base = browser();
    if (!base)
        return;
    // Both buttons stay off while the request is out, so the search can be neither repeated nor
    // cancelled from them.
    btnFind->setEnabled(false);
    btnCancel->setEnabled(false);
    frmMain->SetEditState("DDDDDD");
    base->setTitle(QStringLiteral("  Locked Files"));
    base->lblLegend->clear();
    base->setStatusText(QStringLiteral(" Getting lock information..."));
    // The old rows go and the lock columns are set before the request, so readLocks has nothing to
    // do but add rows.
    base->lvGeneral->clear();
    base->lvGeneral->setViewStyle(ui::ViewStyle::Report);
    base->lvGeneral->setGridLines(true);
    base->SetListColumns(BaseListKind::LockedFiles);
    base->ListKind = BaseListKind::LockedFiles;
    base->bringToFront(base->lvGeneral);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // When the request does not go out no reply will close the dialog, so the buttons come back
    // for another try.
    if (!sendRequest(kLockList, storage::lockSearchLine(id.toStdString()))) {
        btnFind->setEnabled(true);
        btnCancel->setEnabled(true);
    }
}

// --- replies ----------------------------------------------------------------------------------------------------

void TfrmFileWiz1::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kFSETList)
        readFSETs(message);
    else if (kind == kLockList)
        readLocks(message);
}

void TfrmFileWiz1::readFSETs(std::span<const uint8_t> message)
{
    // Tested after both collect and collectedFSETNames, since the dialog may be gone when either
    // returns.
    const QPointer<TfrmFileWiz1> self(this);
    const Pieces pieces = collect(message, s_tooManyFSETs, true);
    if (!self)
        return;
    // Names of an earlier list are removed at the first piece, or when the VSET has no FSETs at
    // all.
    if (ReplyBuffer.firstPiece() || pieces == Pieces::NotFound)
        cbxFSET->clear();
    // The names are read once the answer is complete; until then the list stays empty.
    if (pieces != Pieces::Parse)
        return;
    const std::vector<std::string> names = collectedFSETNames();
    if (!self)
        return;
    cbxFSET->clear();
    // The blank entry means no particular FSET. With one name the list holds two entries, the
    // least that enables it.
    cbxFSET->addItem(QString());
    for (const std::string& name : names)
        cbxFSET->addItem(qtext(name));
    if (!NewSearch && !m_previousFSET.empty())
        cbxFSET->setCurrentIndex(std::max(0, cbxFSET->findText(qtext(m_previousFSET))));
    // Used once: when the user then picks another VSET, its list starts at the blank entry instead
    // of the old name.
    m_previousFSET.clear();
    // The VSET box may have been cleared while the request was running, so its state is looked at
    // again here.
    cbxFSET->setEnabled(chkVSET->isChecked() && cbxFSET->count() >= 2);
    requestEnded();
}

// Takes the pieces of the lock list and, once they are complete, adds one row per lock to the
// browser. Apart from Wait, each outcome closes the dialog with Cancel.
void TfrmFileWiz1::readLocks(std::span<const uint8_t> message)
{
    TfrmBase* base = browser();
    const QPointer<TfrmFileWiz1> self(this);
    const Pieces pieces = collect(message, s_tooManyLocks);
    if (!self)
        return;
    switch (pieces) {
    case Pieces::Wait:
        return;
    case Pieces::NotFound:
    case Pieces::Advisory:
        // Fetched anew, because the browser may have closed while the reply was being collected.
        if ((base = browser()))
            base->setStatusText(QStringLiteral(" 0 locked files found"));
        setModalResult(ui::ModalResult::Cancel);
        return;
    // No count is written to the status line here, as the list was not read.
    case Pieces::TooMuch:
        setModalResult(ui::ModalResult::Cancel);
        return;
    case Pieces::Parse:
        break;
    }
    const std::unique_ptr<TXMLData> xml = readDocument("X234");
    if (!self)
        return;
    base = browser();
    // An unreadable document or a closed browser ends the search without adding rows.
    if (!xml || !base) {
        setModalResult(ui::ModalResult::Cancel);
        return;
    }
    const ListRows locks = lockRows(*xml);
    for (const std::vector<std::string>& cells : locks) {
        // The first cell makes the row and the rest become its sub-items, so lockRows must give
        // each row at least one cell.
        ui::TListItem* row = base->lvGeneral->add(qtext(cells[0]));
        for (size_t cell = 1; cell < cells.size(); ++cell)
            row->addSubItem(qtext(cells[cell]));
        row->setImageIndex(kFileImage);
    }
    const size_t found = locks.size();
    // One lock gets the singular; zero and larger counts share the plural with a grouped number.
    base->setStatusText(found == 1
                            ? QStringLiteral(" 1 locked file found")
                            : " " + qtext(GenFuncs::groupedNumberText(std::to_string(found))) + " locked files found");
    base->lvGeneral->setFocus();
    // With no rows the edit state set by lockedSearch stays in force.
    if (found > 0)
        frmMain->SetEditState("DDDDEE");
    // Cancel although the search succeeded: the rows are already in the browser, and Ok would make
    // runFileSearch store the record and list files over them.
    setModalResult(ui::ModalResult::Cancel);
}

} // namespace arkadmin
