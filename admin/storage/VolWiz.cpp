/*
 * Collects volume search criteria and turns them into a SHOW VOLUME or, with a file name given, a
 * SHOW FILE command. The File name box is the switch between the two modes: refresh derives from
 * it and the other boxes which controls are enabled, and every click handler ends there. FormShow
 * fills the lists and then either restores an earlier search or sets a default group. Find builds
 * the query, which may complete the fields, then takes the qualifier text and a record of the
 * controls, and hands all three over through Result.
 */
#include "admin/storage/VolWiz.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace arkadmin {

namespace {

// Stands in the file name field as a hint until the user types over it. It is real text, not a Qt
// placeholder, so fileQuery has to recognise it and refuse it as a name.
constexpr const char* kCaseSensitive = "(case sensitive)";
// Below this release the whole Hold row is hidden, and addQualifiers leaves HOLD out.
constexpr std::string_view kHoldRelease = "5.0";
// From this release on, "F" is offered as a location and as a free pool, unless the server is an
// older build.
constexpr std::string_view kFixedRelease = "5.6";

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string str(const QString& text)
{
    return text.toStdString();
}

QCheckBox* box(const char* name, const char* text)
{
    auto* check = new QCheckBox(QString::fromUtf8(text));
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

// Only an editable list can hold a text that isn't one of its items; select relies on this for
// free pools typed by hand.
QComboBox* dropDown(const char* name, const QStringList& items = {}, bool editable = false)
{
    auto* list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(editable);
    list->addItems(items);
    return list;
}

QLineEdit* edit(const char* name, const QString& text = {})
{
    auto* line = new QLineEdit(text);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

//! The items sorted, each once, the first selected.
void fillSorted(QComboBox& list, std::vector<std::string> items)
{
    // Sorting has to come first, as unique removes only neighbouring duplicates. Refilling drops
    // the previous choice, so a caller that wants a certain item must select it after the fill.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    list.clear();
    for (const std::string& item : items)
        list.addItem(qs(item));
    list.setCurrentIndex(list.count() > 0 ? 0 : -1);
}

// An unknown text leaves the choice of a fixed list as it was, so a restored value that no longer
// exists is passed over silently. An editable list takes the text as typed.
void select(QComboBox& list, const std::string& text)
{
    const int index = list.findText(qs(text));
    if (index >= 0)
        list.setCurrentIndex(index);
    else if (list.isEditable())
        list.setCurrentText(qs(text));
}

//! A version from -32767 to 0.
bool validVersion(const std::string& version)
{
    // from_chars stops at the first character that isn't part of the number, so the end has to be
    // checked too: "-5" and "0" pass, "-5x" stops early and is refused, and "1" and "-32768" are
    // numbers but out of range. An empty text is a parse error.
    int value = 1;
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), value);
    return error == std::errc() && end == version.data() + version.size() && value <= 0 && value >= -32767;
}

} // namespace

TfrmVolWiz::TfrmVolWiz(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmVolWiz"));
    setWindowTitle(QStringLiteral("Volume Search Criteria"));
    edtVolName = edit("edtVolName", QStringLiteral("*"));
    edtVolName->setMaxLength(15);
    chkDeactivated = box("chkDeactivated", "Deactivated");
    chkDisabled = box("chkDisabled", "Disabled");
    chkEnabled = box("chkEnabled", "Enabled");
    chkExpired = box("chkExpired", "Expired");
    chkClean = box("chkClean", "Needs cleaning");
    chkPLocked = box("chkPLocked", "Permlocked");
    chkRetire = box("chkRetire", "Retired");
    chkWLocked = box("chkWLocked", "Writelocked");
    // One list for the eight state boxes, so that layout, click handlers and refresh treat them
    // alike. Its order is also their order on screen.
    m_states = {chkDeactivated, chkDisabled, chkEnabled, chkExpired, chkClean, chkPLocked, chkRetire, chkWLocked};
    chkHold = box("chkHold", "Hold:");
    cbxHold = dropDown("cbxHold", {"Hold", "No Hold"});
    chkLocn = box("chkLocn", "Location:");
    cbxLocn = dropDown("cbxLocn");
    chkFreePool = box("chkFreePool", "Free pool:");
    cbxFreePool = dropDown("cbxFreePool", {}, true);
    chkDir = box("chkDir", "Directory:");
    cbxDir = dropDown("cbxDir", {"Primary", "Backup", "Archive"});
    chkMemo = box("chkMemo", "Memo:");
    edtMemo = edit("edtMemo");
    chkVSET = box("chkVSET", "VSET:");
    cbxVSET = dropDown("cbxVSET");
    chkFileName = box("chkFileName", "File name:");
    edtFileName = edit("edtFileName", QString::fromLatin1(kCaseSensitive));
    cbxGroup = dropDown("cbxGroup");
    edtVersion = edit("edtVersion", QStringLiteral("0"));
    // Six characters are just enough for the lowest version, "-32767".
    edtVersion->setMaxLength(6);
    btnFind = new QPushButton(QStringLiteral("Find"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Provide as many criteria as possible to shorten search time:")));
    auto* id = new QHBoxLayout;
    id->addWidget(new QLabel(QStringLiteral("Volume ID:")));
    id->addWidget(edtVolName, 1);
    layout->addLayout(id);
    auto* states = new QGridLayout;
    // Four boxes to a row: index 5, Permlocked, lands in row 1, column 1.
    for (size_t index = 0; index < m_states.size(); ++index)
        states->addWidget(m_states[index], int(index / 4), int(index % 4));
    layout->addLayout(states);
    // Each criterion in a row of its own, so that a hidden one leaves no gap.
    const auto row = [layout](QWidget* left, QWidget* right) {
        auto* line = new QWidget;
        auto* inner = new QHBoxLayout(line);
        inner->setContentsMargins(0, 0, 0, 0);
        left->setMinimumWidth(100);
        inner->addWidget(left);
        inner->addWidget(right, 1);
        layout->addWidget(line);
        return line;
    };
    // Only this row is kept, because FormShow hides it by release. The others are always shown.
    m_holdRow = row(chkHold, cbxHold);
    row(chkLocn, cbxLocn);
    row(chkFreePool, cbxFreePool);
    row(chkDir, cbxDir);
    row(chkMemo, edtMemo);
    row(chkVSET, cbxVSET);
    row(chkFileName, edtFileName);
    row(new QLabel(QStringLiteral("Group:")), cbxGroup);
    row(new QLabel(QStringLiteral("Version:")), edtVersion);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnFind);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    filterKeys(edtVolName, storage::KeyFilter::VolumeIds);
    filterKeys(edtVersion, storage::KeyFilter::DigitsAndWildcards);
    // The names are the same labels that the query calls pass along with each value.
    addField("Volume ID", edtVolName);
    addField("File name", edtFileName);
    addField("Version", edtVersion);
    addField("Memo", edtMemo);
    addField("Free pool", cbxFreePool);
    // textEdited comes from typing alone, so the setText inside doesn't trigger the handler again.
    // setText moves the cursor to the end, hence the saved position; without it, typing in the
    // middle of an ID would jump.
    ui::connect(edtVolName, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edtVolName->cursorPosition();
        edtVolName->setText(text.toUpper());
        edtVolName->setCursorPosition(at);
    });
    // The handlers hang on clicked, which setChecked doesn't emit. Boxes can therefore clear each
    // other without loops, but code that sets a box must call the logic itself, as restore does.
    for (QCheckBox* check : m_states)
        ui::connect(check, &QCheckBox::clicked, this, [this] { refresh(); });
    for (QCheckBox* check : {chkHold, chkMemo})
        ui::connect(check, &QCheckBox::clicked, this, [this] { refresh(); });
    ui::connect(chkLocn, &QCheckBox::clicked, this, [this] { locationClicked(); });
    ui::connect(chkFreePool, &QCheckBox::clicked, this, [this] { freePoolClicked(); });
    // In file mode Directory and VSET are both enabled and the newer click wins by clearing the
    // other. In volume mode refresh excludes them by disabling instead, so nothing has to be
    // cleared here.
    ui::connect(chkDir, &QCheckBox::clicked, this, [this] {
        if (chkFileName->isChecked() && chkDir->isChecked())
            chkVSET->setChecked(false);
        refresh();
    });
    ui::connect(chkVSET, &QCheckBox::clicked, this, [this] {
        if (chkFileName->isChecked() && chkVSET->isChecked())
            chkDir->setChecked(false);
        refresh();
    });
    ui::connect(chkFileName, &QCheckBox::clicked, this, [this] { fileNameClicked(); });
    ui::connect(btnFind, &QPushButton::clicked, this, [this] { btnFindClick(); });
    refresh();
}

// Without a main window the answer is false, and the dialog behaves as for a current build.
bool TfrmVolWiz::older() const
{
    return frmMain && frmMain->OlderBuild();
}

// --- the control logic -------------------------------------------------------------------------------------------

void TfrmVolWiz::refresh()
{
    // The enabled states are worked out afresh from the checks on each call and no check is
    // changed, so calling it repeatedly does no harm.
    const bool fileMode = chkFileName->isChecked();
    for (QCheckBox* check : m_states)
        check->setEnabled(!fileMode);
    // Disabled and Enabled exclude each other: checking one greys the other until it is cleared
    // again. An older build has no such limit, and both stay free.
    if (!fileMode && !older()) {
        chkDisabled->setEnabled(!chkEnabled->isChecked());
        chkEnabled->setEnabled(!chkDisabled->isChecked());
    }
    for (QCheckBox* check : {chkHold, chkLocn, chkMemo})
        check->setEnabled(!fileMode);
    if (fileMode) {
        chkFreePool->setEnabled(false);
        chkDir->setEnabled(true);
        chkVSET->setEnabled(true);
    } else {
        // At most one of Directory, Free pool and VSET can be picked in volume mode, as each is
        // enabled only while the other two are clear. With Directory checked, Free pool and VSET
        // are grey and Directory itself stays enabled, so it can be undone.
        chkDir->setEnabled(!chkFreePool->isChecked() && !chkVSET->isChecked());
        chkFreePool->setEnabled(!chkDir->isChecked() && !chkVSET->isChecked());
        chkVSET->setEnabled(!chkDir->isChecked() && !chkFreePool->isChecked());
    }
    // Must run after the boxes have their final state, because an input needs its box both enabled
    // and checked. A checked Memo box greyed by file mode thus greys its text as well.
    const auto follow = [](QWidget* control, const QCheckBox* check) {
        control->setEnabled(check->isEnabled() && check->isChecked());
    };
    follow(cbxHold, chkHold);
    follow(cbxLocn, chkLocn);
    follow(cbxFreePool, chkFreePool);
    follow(cbxDir, chkDir);
    follow(edtMemo, chkMemo);
    follow(cbxVSET, chkVSET);
    for (QWidget* control : std::initializer_list<QWidget*>{edtFileName, cbxGroup, edtVersion})
        control->setEnabled(fileMode);
    btnFind->setEnabled(true);
}

void TfrmVolWiz::fileNameClicked()
{
    // VSET is preset and Directory cleared on entering file mode. refresh has to come before
    // setFocus, since the name field is disabled until then and couldn't take the focus. Selecting
    // all lets the first key replace the hint.
    if (chkFileName->isChecked()) {
        chkVSET->setChecked(true);
        chkDir->setChecked(false);
        refresh();
        edtFileName->selectAll();
        edtFileName->setFocus();
        return;
    }
    // Back to volume mode: VSET and Directory as the user would find them anew.
    chkVSET->setChecked(false);
    chkDir->setChecked(false);
    refresh();
}

void TfrmVolWiz::locationClicked()
{
    // The list is built when the box is checked, so it reflects the devices known at that moment.
    // Clearing the box leaves the list alone.
    if (chkLocn->isChecked()) {
        std::vector<std::string> places = {"L", "S"};
        if (releaseAtLeast(kFixedRelease) && !older())
            places.emplace_back("F");
        // Only short names count as locations: "L01" is taken, "L01D02" is too long. The test for
        // an empty name must stay first, because front() needs at least one character.
        if (frmMain)
            for (const DeviceRow& device : frmMain->Devices.rows())
                if (!device.device.empty() && device.device.size() <= 3 &&
                    (device.device.front() == 'L' || device.device.front() == 'S'))
                    places.push_back(device.device);
        fillSorted(*cbxLocn, places);
    }
    refresh();
}

void TfrmVolWiz::freePoolClicked()
{
    if (chkFreePool->isChecked()) {
        std::vector<std::string> pools;
        if (frmMain) {
            std::vector<std::string> libraries;
            // Each library gives up to three levels of pool: library "L01" with medium "AB1"
            // yields "L01", "L01AB" and "L01AB1". A medium of two characters yields the same name
            // twice, and media with the same first two characters share the middle one; fillSorted
            // drops the repeats.
            frmMain->ListDevices("L", 3, libraries);
            for (const std::string& library : libraries) {
                pools.push_back(library);
                std::vector<std::string> media;
                frmMain->GetLibMedia(library, &media);
                for (const std::string& medium : media) {
                    pools.push_back(library + medium.substr(0, 2));
                    pools.push_back(library + medium);
                }
            }
        }
        pools.emplace_back("L");
        if (releaseAtLeast(kFixedRelease) && !older())
            pools.emplace_back("F");
        fillSorted(*cbxFreePool, pools);
    }
    refresh();
}

// --- showing -----------------------------------------------------------------------------------------------------

void TfrmVolWiz::FormShow()
{
    TStorageDialog::FormShow();
    m_holdRow->setVisible(releaseAtLeast(kHoldRelease));
    std::vector<std::string> groups;
    std::vector<std::string> vsets;
    if (auto* browser = frmMain ? dynamic_cast<TfrmBase*>(frmMain->frmBase.data()) : nullptr) {
        // The dialog can be destroyed while a list call waits, so the guard is tested after each
        // one before any member is used. The results go into local vectors for the same reason.
        const QPointer<TfrmVolWiz> self(this);
        browser->GetGroupList(groups); // each waits for the browser's reply
        if (!self)
            return;
        browser->GetVSETList(vsets);
        if (!self)
            return;
    }
    cbxGroup->clear();
    for (const std::string& group : groups)
        cbxGroup->addItem(qs(group));
    // Added last, so the list is never empty and index 0 below is valid even without a browser.
    cbxGroup->addItem(QStringLiteral("*"));
    cbxVSET->clear();
    for (const std::string& vset : vsets)
        cbxVSET->addItem(qs(vset));
    cbxVSET->setCurrentIndex(-1);
    // A non-empty volume ID marks an earlier search. The lists must already be filled here,
    // because restore can only select items that exist.
    if (!Earlier.VolumeID.empty()) {
        restore(Earlier);
    } else {
        const std::string group = frmMain ? frmMain->DefGroup : std::string("none");
        // A default group of "none", or one that isn't in the list, ends at the first entry.
        const int index = group == "none" ? -1 : cbxGroup->findText(qs(group));
        cbxGroup->setCurrentIndex(index >= 0 ? index : 0);
    }
    edtVolName->setFocus();
}

// The order counts: a box's click logic may refill its list, so the saved value is selected after
// the click, and file mode changes Directory and VSET, so these need a second look at the end.
void TfrmVolWiz::restore(const TRecVolSearch& earlier)
{
    // In the record's order, each box with its click logic.
    const auto click = [](QCheckBox* check, bool on, const std::function<void()>& logic) {
        check->setChecked(on);
        logic();
    };
    const auto plain = [this] { refresh(); };
    edtVolName->setText(qs(earlier.VolumeID));
    click(chkDeactivated, earlier.Deactivated, plain);
    click(chkDir, earlier.UseDirectory, plain);
    select(*cbxDir, earlier.Directory);
    click(chkDisabled, earlier.Disabled, plain);
    click(chkEnabled, earlier.Enabled, plain);
    click(chkExpired, earlier.Expired, plain);
    // fileNameClicked can't be used here: with the box off it would clear the Directory choice
    // restored just above, and with it on it would move the focus.
    click(chkFileName, earlier.UseFileName, [this] {
        if (chkFileName->isChecked()) { // entering file-name mode, as a click does, before the VSET is restored
            chkVSET->setChecked(true);
            chkDir->setChecked(false);
        }
        refresh();
    });
    edtFileName->setText(qs(earlier.FileName));
    select(*cbxGroup, earlier.Group);
    edtVersion->setText(qs(earlier.Version));
    click(chkFreePool, earlier.UseFreePool, [this] { freePoolClicked(); });
    select(*cbxFreePool, earlier.FreePool);
    click(chkHold, earlier.UseHold, plain);
    select(*cbxHold, earlier.Hold);
    click(chkLocn, earlier.UseLocation, [this] { locationClicked(); });
    select(*cbxLocn, earlier.Location);
    click(chkMemo, earlier.UseMemo, plain);
    edtMemo->setText(qs(earlier.Memo));
    click(chkClean, earlier.NeedsCleaning, plain);
    click(chkPLocked, earlier.Permlocked, plain);
    click(chkRetire, earlier.Retired, plain);
    click(chkWLocked, earlier.Writelocked, plain);
    click(chkVSET, earlier.UseVSET, plain);
    select(*cbxVSET, earlier.VSET);
    // Entering file mode cleared Directory after it had been restored. For a record with file name
    // and Directory on, Directory goes on, then off with VSET on, then VSET off, and only this
    // step brings Directory back.
    if (earlier.UseFileName) { // file-name mode keeps the VSET and Directory choices as they were
        chkDir->setChecked(earlier.UseDirectory);
        chkVSET->setChecked(earlier.UseVSET);
        refresh();
    }
}

// Takes values even where their box is off, so an unused input comes back too. The matching Use
// flag tells whether the value counts.
TRecVolSearch TfrmVolWiz::record() const
{
    TRecVolSearch r;
    r.VolumeID = str(edtVolName->text());
    r.Deactivated = chkDeactivated->isChecked();
    r.UseDirectory = chkDir->isChecked();
    r.Directory = str(cbxDir->currentText());
    r.Disabled = chkDisabled->isChecked();
    r.Enabled = chkEnabled->isChecked();
    r.Expired = chkExpired->isChecked();
    r.UseFileName = chkFileName->isChecked();
    r.FileName = str(edtFileName->text());
    r.Group = str(cbxGroup->currentText());
    r.Version = str(edtVersion->text());
    r.UseFreePool = chkFreePool->isChecked();
    r.FreePool = str(cbxFreePool->currentText());
    r.UseHold = chkHold->isChecked();
    r.Hold = str(cbxHold->currentText());
    r.UseLocation = chkLocn->isChecked();
    r.Location = str(cbxLocn->currentText());
    r.UseMemo = chkMemo->isChecked();
    r.Memo = str(edtMemo->text());
    r.NeedsCleaning = chkClean->isChecked();
    r.Permlocked = chkPLocked->isChecked();
    r.Retired = chkRetire->isChecked();
    r.Writelocked = chkWLocked->isChecked();
    r.UseVSET = chkVSET->isChecked();
    r.VSET = str(cbxVSET->currentText());
    return r;
}

// --- Find --------------------------------------------------------------------------------------------------------

void TfrmVolWiz::addQualifiers(storage::CommandLine& line) const
{
    // Tests hidden and checked, not enabled. A box greyed by file mode but still checked therefore
    // counts; fileQuery leaves these qualifiers out of its own command, and they travel only in
    // the separate qualifier text.
    const auto on = [](const QCheckBox* check) { return !check->isHidden() && check->isChecked(); };
    line.flag("DEACTIVATED", on(chkDeactivated))
        .flag("DISABLED", on(chkDisabled))
        .flag("ENABLED", on(chkEnabled))
        .flag("EXPIRED", on(chkExpired))
        .flag("NEEDS_CLEANING", on(chkClean));
    // The row needs its own test: hiding a parent doesn't make isHidden true for the box inside
    // it.
    if (on(chkHold) && !m_holdRow->isHidden())
        line.negatable("HOLD", cbxHold->currentText() == QLatin1String("Hold"));
    line.flag("PERM_LOCKED", on(chkPLocked)).flag("RETIRE", on(chkRetire)).flag("WRITELOCKED", on(chkWLocked));
    if (on(chkLocn))
        line.value("LOCATION", "Location", str(cbxLocn->currentText()), storage::KeyFilter::ObjectNamesWithDot);
    if (on(chkFreePool))
        line.value("FREE_POOL", "Free pool", str(cbxFreePool->currentText()), storage::KeyFilter::ObjectNamesWithDot);
    if (on(chkMemo))
        line.quotedValue("MEMO", "Memo", str(edtMemo->text()), true);
    if (on(chkDir))
        line.value("DIRECTORY", "Directory", str(cbxDir->currentText().toUpper()));
    if (on(chkVSET))
        line.value("VSET", "VSET", str(cbxVSET->currentText()), storage::KeyFilter::ObjectNamesWithDot);
}

std::optional<TfrmVolWiz::Found> TfrmVolWiz::fileQuery()
{
    const std::string name = str(edtFileName->text());
    if (name.empty() || edtFileName->text().trimmed() == QLatin1String(kCaseSensitive)) {
        refuse(edtFileName, "You must provide a file name or uncheck the File name checkbox.");
        return std::nullopt;
    }
    // The default is written back to the field, so the record taken later holds "0" and not an
    // empty version.
    if (edtVersion->text().isEmpty())
        edtVersion->setText(QStringLiteral("0"));
    const std::string version = str(edtVersion->text());
    // A lone "*" is the one wildcard accepted. Something like "-1*" gets through the key filter
    // but fails here.
    if (version != "*" && !validVersion(version)) {
        refuse(edtVersion, "Valid version range is from 0 to -32767; please re-enter.");
        return std::nullopt;
    }
    storage::CommandLine query("SHOW FILE", release());
    query.quoted("File name", name).flag("EXTENT");
    if (!older())
        query.xml();
    // "*" means any volume and adds no qualifier. An ID without a side gets side A, also in the
    // field: "ABC001" becomes "ABC001:A".
    if (const std::string volume = str(edtVolName->text()); volume != "*") {
        if (volume.find(':') == std::string::npos)
            edtVolName->setText(qs(volume + ":A"));
        const std::string id = str(edtVolName->text());
        // Checked by hand because the quotedValue call below passes no key filter, unlike the
        // GROUP and VERSION calls.
        if (const auto refusal =
                storage::checkValue("Volume ID", id, storage::ValueUse::Bare, storage::KeyFilter::VolumeIds)) {
            refuse(*refusal);
            return std::nullopt;
        }
        query.quotedValue("VOLUME", "Volume ID", id);
    }
    query.value("GROUP", "Group", str(cbxGroup->currentText()), storage::KeyFilter::ObjectNamesWithDot)
        .value("VERSION", "Version", version, storage::KeyFilter::DigitsAndWildcards);
    const std::optional<std::string> text = lineOf(query);
    if (!text)
        return std::nullopt;
    // The qualifiers and the record stay empty until btnFindClick fills them, for both kinds of
    // query.
    return Found{*text, {}, {}};
}

std::optional<TfrmVolWiz::Found> TfrmVolWiz::volumeQuery()
{
    std::string volume = str(edtVolName->text());
    // An empty ID searches everything, a mask or an ID with a side stays as typed, and a plain
    // "ABC001" becomes "ABC001:A". The result goes back to the field before the record is taken.
    if (volume.empty())
        volume = "*";
    else if (volume.find('*') == std::string::npos && volume.find(':') == std::string::npos)
        volume += ":A";
    edtVolName->setText(qs(volume));
    storage::CommandLine query("SHOW VOLUME", release());
    query.volume("Volume ID", volume, storage::KeyFilter::VolumeIds).flag("FULL");
    if (!older())
        query.xml();
    addQualifiers(query);
    const std::optional<std::string> text = lineOf(query);
    if (!text)
        return std::nullopt;
    return Found{*text, {}, {}};
}

// A refusal anywhere returns early, which leaves the dialog open and Result untouched.
void TfrmVolWiz::btnFindClick()
{
    std::optional<Found> found = chkFileName->isChecked() ? fileQuery() : volumeQuery();
    if (!found)
        return;
    // The qualifier text alone: the same criteria after a placeholder verb, which is cut off again.
    storage::CommandLine criteria("Q", release());
    addQualifiers(criteria);
    const std::optional<std::string> qualifiers = lineOf(criteria);
    if (!qualifiers)
        return;
    // Cuts exactly one character, the length of the verb "Q"; a longer placeholder would need a
    // larger offset.
    found->qualifiers = qualifiers->substr(1);
    // Must follow the query, which may have completed the volume ID or the version in the fields.
    found->record = record();
    // The opener may leave Result unset; the dialog then still closes with Ok but hands nothing
    // over.
    if (Result)
        *Result = std::move(*found);
    setModalResult(ui::ModalResult::Ok);
}

} // namespace arkadmin
