/*
 * Collects the properties of a new volume set and sends them as one CREATE VSET command. Showing
 * the dialog starts a chain of requests, each sent after the answer to the one before: archive
 * VSETs, backup VSETs and, when the title says Clone, the properties of the VSET to copy;
 * prepared() ends it. Reply gathers the pieces of an answer and passes the whole to the reader for
 * its kind. A new request displaces one still outstanding. While Preparing is set or a create is
 * outstanding, edits do not enable the Create button.
 */
#include "admin/storage/VSNew.h"

#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"
#include "admin/storage/FileDialogReaders.h"
#include "admin/storage/PlainReplies.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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

constexpr const char* kTooManyVSETs =
    "X214 - There is too much data to be processed correctly. The was caused by too many VSETs in an XML stream.";
constexpr const char* kFSETsCut =
    "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.";
constexpr const char* kFixedRelease = "5.6";

// The order and wording matter: FormShow selects index 0, Bytes, and createLine uses the first
// letter of the others as the unit, so "MB" becomes M.
const QStringList s_units = {"Bytes", "KB", "MB", "GB"};
const QStringList s_startMedia = {"OAB", "OAD", "OEA", "OEB", "OEC", "OED", "TAA"};

QString qs(std::string_view text)
{
    // A string_view need not end in a null character, so the length is passed along.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string str(const QString& text)
{
    return text.toStdString();
}

QLineEdit* numberEdit(const char* name)
{
    auto* edit = new QLineEdit(QStringLiteral("0"));
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QComboBox* list(const char* name, const QStringList& items = {}, bool editable = false)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

//! The whole number of the text, at most `maximum`; std::nullopt for anything else.
std::optional<unsigned> numberUpTo(const QString& text, unsigned maximum)
{
    const std::string digits = str(text);
    unsigned value = 0;
    // For an unsigned number from_chars takes no sign, blank or separator, and it reports
    // overflow; the whole text must also be used up. With a maximum of 20000, "20000" gives 20000,
    // while "20001", "20,000", "-1" and an empty text give std::nullopt.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > maximum)
        return std::nullopt;
    return value;
}

//! "BACKUP" as the list names it: "Backup".
QString directoryWord(const std::string& directory)
{
    // findText compares case as well, so without this a reply's "BACKUP" would match no entry of
    // cbxDirectory.
    const QString text = qs(directory);
    return text.left(1).toUpper() + text.mid(1).toLower();
}

//! The VSET texts of the document's DEVINFO records that name a free pool (".F", at least seven characters).
std::vector<std::string> freePoolVSETs(TXMLData& devices)
{
    std::vector<std::string> vsets;
    if (devices.OpenList("DEVINFO") > 0 && devices.AtElement())
        do {
            std::string vset = devices.GetText("VSET");
            if (vset.size() >= 7 && vset.find(".F") != std::string::npos) // shorter names hold no pool
                vsets.push_back(std::move(vset));
        } while (devices.Next());
    return vsets;
}

void addOnce(std::vector<std::string>& items, std::string item)
{
    // The linear search keeps the order of first appearance. readFreePools shows the media in that
    // order but sorts the pools.
    if (std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(std::move(item));
}

//! The names of the older build's plain listing: the value of the key in each record that has it, each once, in
//! the order listed. The last record of an answer cut at the size limit may be cut too, and is left out.
std::vector<std::string> plainNames(std::string_view listing, std::string_view key, bool cut)
{
    std::vector<storage::PlainRecord> records = storage::readPlainRecords(listing, key);
    if (cut && !records.empty())
        records.pop_back();
    std::vector<std::string> names;
    for (const storage::PlainRecord& record : records)
        if (const auto name = record.find(key); name != record.end() && !name->second.empty())
            addOnce(names, name->second);
    return names;
}

} // namespace

TfrmVSNew::TfrmVSNew(QWidget* owner) : TStorageDialog(owner)
{
    setObjectName(QStringLiteral("frmVSNew"));
    setWindowTitle(QStringLiteral("Create VSET"));
    edtVSETName = new QLineEdit;
    edtVSETName->setObjectName(QStringLiteral("edtVSETName"));
    // Eight characters is also the width that clonedVSET cuts from the title.
    edtVSETName->setMaxLength(8);
    edtCycle = numberEdit("edtCycle");
    edtDeactivate = numberEdit("edtDeactivate");
    edtExpire = numberEdit("edtExpire");
    cbxDirectory = list("cbxDirectory", {"Primary", "Backup", "Archive"});
    edtSize = numberEdit("edtSize");
    cbxSize = list("cbxSize", s_units);
    edtLimit = numberEdit("edtLimit");
    cbxLimit = list("cbxLimit", s_units);
    cbxHold = list("cbxHold", {"Hold", "No Hold", "System Default"});
    cbxHold->setCurrentIndex(-1); // nothing chosen sends no hold qualifier
    lblLib = new QLabel(QStringLiteral("Library:"));
    lblLib->setObjectName(QStringLiteral("lblLib"));
    cbxLibrary = list("cbxLibrary");
    cbxMedia = list("cbxMedia", s_startMedia);
    cbxMedia->setCurrentIndex(-1);
    chkFixed = new QCheckBox(QStringLiteral("Use fixed storage"));
    chkFixed->setObjectName(QStringLiteral("chkFixed"));
    // These four boxes are editable, so a name can be typed that the list does not hold. fillClone
    // relies on this too: it shows the FSETs of the cloned VSET although no FSET list has been
    // requested.
    cbxArcVSET = list("cbxArcVSET", {}, true);
    cbxArcFSET = list("cbxArcFSET", {}, true);
    cbxBkVSET = list("cbxBkVSET", {}, true);
    cbxBkFSET = list("cbxBkFSET", {}, true);
    lblLclStatus = new QLabel;
    lblLclStatus->setObjectName(QStringLiteral("lblLclStatus"));
    QPalette red = lblLclStatus->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblLclStatus->setPalette(red);
    btnOK = new QPushButton(QStringLiteral("Create"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Done"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);

    auto* grid = new QGridLayout;
    int row = 0;
    // Takes the row counter by reference, so the calls must come in display order. The label is
    // returned for the rows whose label is later enabled and disabled.
    const auto addRow = [&](const char* text, QWidget* control, QWidget* after = nullptr) {
        auto* label = new QLabel(QString::fromUtf8(text));
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        if (after)
            grid->addWidget(after, row, 2);
        ++row;
        return label;
    };
    addRow("VSET name:", edtVSETName);
    addRow("Cycle:", edtCycle, new QLabel(QStringLiteral("days")));
    addRow("Deactivate:", edtDeactivate, new QLabel(QStringLiteral("days")));
    addRow("Expire:", edtExpire, new QLabel(QStringLiteral("days")));
    addRow("Directory:", cbxDirectory);
    addRow("Size:", edtSize, cbxSize);
    addRow("Limit:", edtLimit, cbxLimit);
    addRow("Hold:", cbxHold);
    auto* storage = new QGroupBox(QStringLiteral("Storage"));
    auto* storageGrid = new QGridLayout(storage);
    storageGrid->addWidget(lblLib, 0, 0);
    storageGrid->addWidget(cbxLibrary, 0, 1);
    storageGrid->addWidget(new QLabel(QStringLiteral("Media:")), 1, 0);
    storageGrid->addWidget(cbxMedia, 1, 1);
    storageGrid->addWidget(chkFixed, 2, 1);
    grid->addWidget(storage, row++, 0, 1, 3);
    // A braced list is evaluated from left to right, so the four rows appear in this order.
    // directoryChanged enables and disables the kept labels together with their boxes.
    m_archiveLabels = {addRow(" Archive VSET:", cbxArcVSET), addRow(" Archive FSET:", cbxArcFSET),
                       addRow("Backup VSET:", cbxBkVSET), addRow("Backup FSET:", cbxBkFSET)};
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblLclStatus, 1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Create the new VSET with these properties:")));
    layout->addLayout(grid);
    layout->addLayout(buttons);

    filterKeys(edtVSETName, storage::KeyFilter::ObjectNamesWithDot);
    addField("VSET name", edtVSETName);
    for (const auto& [field, edit] :
         {std::pair{"Cycle", edtCycle}, std::pair{"Deactivate", edtDeactivate}, std::pair{"Expire", edtExpire},
          std::pair{"Size", edtSize}, std::pair{"Limit", edtLimit}}) {
        filterKeys(edit, storage::KeyFilter::Numbers);
        addField(field, edit);
        // textEdited is sent for the user's typing but not for setText, so filling the form from
        // code does not count as an edit.
        ui::connect(edit, &QLineEdit::textEdited, this, [this] { edited(); });
    }
    for (const auto& [field, box, filter] :
         {std::tuple{"Archive VSET", cbxArcVSET, storage::KeyFilter::ObjectNamesWithDot},
          std::tuple{"Archive FSET", cbxArcFSET, storage::KeyFilter::FSETNames},
          std::tuple{"Backup VSET", cbxBkVSET, storage::KeyFilter::ObjectNamesWithDot},
          std::tuple{"Backup FSET", cbxBkFSET, storage::KeyFilter::FSETNames}}) {
        filterKeys(box->lineEdit(), filter);
        addField(field, box);
        ui::connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { edited(); });
    }
    ui::connect(edtVSETName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its place is restored; otherwise a letter typed
        // in the middle would throw the user to the end of the name. As setText sends no
        // textEdited, the handler does not call itself.
        const int at = edtVSETName->cursorPosition();
        edtVSETName->setText(text.toUpper());
        edtVSETName->setCursorPosition(at);
        edited();
    });
    // activated is sent for the user's choice and not for a selection made by code, so setItems
    // and fillClone set off none of these handlers.
    for (QComboBox* box : {cbxSize, cbxLimit, cbxHold, cbxMedia, cbxArcFSET, cbxBkFSET})
        ui::connect(box, &QComboBox::activated, this, [this] { edited(); });
    ui::connect(cbxDirectory, &QComboBox::activated, this, [this] { directoryChanged(); });
    ui::connect(cbxLibrary, &QComboBox::activated, this, [this] { libraryChosen(); });
    ui::connect(chkFixed, &QCheckBox::clicked, this, [this] { fixedClicked(); });
    // Choosing a VSET from the list fetches its FSETs for the box below; typing by itself only
    // counts as an edit.
    ui::connect(cbxArcVSET, &QComboBox::activated, this, [this] { listFSETs(kArchiveFSETs, *cbxArcVSET); });
    ui::connect(cbxBkVSET, &QComboBox::activated, this, [this] { listFSETs(kBackupFSETs, *cbxBkVSET); });
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

// The mode is kept in the window title alone, so the title must be set before afterBackupVSETs
// asks for it.
bool TfrmVSNew::cloning() const
{
    return windowTitle().contains(QLatin1String("Clone"));
}

std::string TfrmVSNew::clonedVSET() const
{
    // Skips the 11 characters of "Clone VSET " and takes at most eight: "Clone VSET PAY01" gives
    // "PAY01". A change to the title's wording must be matched here, or the wrong name is
    // requested.
    return str(windowTitle().mid(11, 8).trimmed());
}

void TfrmVSNew::setItems(QComboBox& box, const std::vector<std::string>& items)
{
    box.clear();
    for (const std::string& item : items)
        box.addItem(qs(item));
}

void TfrmVSNew::status(const char* text)
{
    lblLclStatus->setText(QString::fromUtf8(text));
}

// Enables Create after a change by the user. It does nothing during the preparation, when the
// controls are filled from code, or while a create is outstanding, so that the same command cannot
// be sent twice.
void TfrmVSNew::edited()
{
    if (Preparing || (requestOutstanding() && ReqKind == kCreate))
        return;
    btnOK->setEnabled(true);
    btnCancel->setText(QStringLiteral("Cancel"));
}

// The preparation and btnOKClick take false to mean that no answer will come, and release the
// buttons themselves.
bool TfrmVSNew::send(Kind kind, const std::string& line)
{
    if (requestOutstanding())
        requestEnded(); // only the answer to the latest request is read
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    return sendRequest(kind, line);
}

// --- showing and the preparation ---------------------------------------------------------------------------------

void TfrmVSNew::FormShow()
{
    TStorageDialog::FormShow();
    // Set before the controls are filled: directoryChanged ends in edited(), which would otherwise
    // enable Create in the middle of the preparation.
    Preparing = true;
    cbxSize->setCurrentIndex(0);
    cbxLimit->setCurrentIndex(0);
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // A clipboard that holds a "VSET=" assignment keeps just its value; any other text stays as the user copied it.
    QClipboard* clipboard = QApplication::clipboard();
    if (const std::string copied = str(clipboard->text()); copied.find("VSET=") != std::string::npos)
        clipboard->setText(qs(GenFuncs::GetKeywordValue("VSET", copied)));
    cbxDirectory->setCurrentIndex(0);
    directoryChanged();
    fillLibraries();
    // fixedClicked asks in XML form only, so the box is hidden for the older build as well as
    // before release 5.6.
    chkFixed->setVisible(releaseAtLeast(kFixedRelease) && !(frmMain && frmMain->OlderBuild()));
    edtVSETName->setFocus();
    status("Requesting VSETs ...");
    requestVSETs(kArchiveVSETs, "ARCHIVE");
}

void TfrmVSNew::requestVSETs(Kind kind, const char* directory)
{
    storage::CommandLine list("SHOW VSET");
    list.operand("VSET", "*").value("DIRECTORY", "Directory", directory);
    if (!olderBuild())
        list.xml();
    // If the line is refused or cannot be sent, no Reply will carry the chain on. The preparation
    // must end here, or both buttons would stay disabled.
    if (const std::optional<std::string> text = lineOf(list); !text || !send(kind, *text))
        prepared();
}

void TfrmVSNew::fillLibraries()
{
    std::vector<std::string> libraries;
    if (frmMain) {
        if (releaseAtLeast("5.1")) {
            frmMain->ListDevices("L", 3, libraries);
        } else {
            // Before release 5.1 the devices are asked for with "FL", and F00 is not offered as a
            // library.
            frmMain->ListDevices("FL", 3, libraries);
            std::erase(libraries, "F00");
        }
    }
    std::sort(libraries.begin(), libraries.end());
    setItems(*cbxLibrary, libraries);
    cbxLibrary->setCurrentIndex(-1);
}

// Ends the preparation at whichever step it stops, complete or not. Create stays disabled until
// the user's first edit, even when a clone has filled the form.
void TfrmVSNew::prepared()
{
    Preparing = false;
    btnOK->setEnabled(false);
    btnCancel->setEnabled(true);
    status("");
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVSNew::afterArchiveVSETs()
{
    status("Requesting backup VSETs ...");
    requestVSETs(kBackupVSETs, "BACKUP");
}

void TfrmVSNew::afterBackupVSETs()
{
    // A plain create needs only the two lists; a clone goes on with a third request, whose answer
    // readClone takes.
    if (!cloning()) {
        prepared();
        return;
    }
    status("Requesting VSET properties ...");
    storage::CommandLine properties("SHOW VSET");
    properties.operand("VSET", clonedVSET(), storage::KeyFilter::ObjectNamesWithDot).flag("FULL");
    if (!olderBuild())
        properties.xml();
    if (const std::optional<std::string> text = lineOf(properties); !text || !send(kClone, *text))
        prepared();
}

void TfrmVSNew::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind == kCreate) {
        readCreate(message);
        return;
    }
    const QPointer<TfrmVSNew> self(this);
    const bool vsetList = kind == kArchiveVSETs || kind == kBackupVSETs;
    const bool fsetList = kind == kArchiveFSETs || kind == kBackupFSETs;
    // An empty buffer marks the first piece of a new list, so the box is cleared once and not
    // again for each further piece.
    if (vsetList && ReplyBuffer.text().empty())
        (kind == kArchiveVSETs ? cbxArcVSET : cbxBkVSET)->clear();
    const Pieces pieces = collect(message, vsetList ? kTooManyVSETs : kFSETsCut, !vsetList && kind != kClone);
    if (!self)
        return; // a box outlived the dialog
    // In each finished case a preparation step must lead to the next one or to prepared(). Only
    // Wait leaves the chain standing, since more of the answer is still to come.
    switch (pieces) {
    case Pieces::Wait:
        return;
    case Pieces::NotFound:
    case Pieces::Advisory:
        status("");
        if (fsetList) {
            (kind == kArchiveFSETs ? cbxArcFSET : cbxBkFSET)->clear();
            edited();
        }
        // An empty archive or backup list does not stop the preparation.
        if (kind == kArchiveVSETs)
            afterArchiveVSETs();
        else if (kind == kBackupVSETs)
            afterBackupVSETs();
        else if (kind == kClone)
            prepared();
        return;
    case Pieces::TooMuch:
        // An oversized answer ends the preparation at once: later steps, a clone's properties
        // included, are not requested.
        if (vsetList || kind == kClone)
            prepared();
        return;
    case Pieces::Parse:
        break;
    }
    switch (kind) {
    case kArchiveVSETs:
    case kBackupVSETs:
        readVSETs(Kind(kind));
        break;
    case kArchiveFSETs:
    case kBackupFSETs:
        readFSETs(Kind(kind));
        break;
    case kClone:
        readClone();
        break;
    case kFreePools:
    case kFreePoolMedia:
        readFreePools(Kind(kind));
        break;
    default:
        break;
    }
}

void TfrmVSNew::readVSETs(Kind kind)
{
    status("Processing VSETs ...");
    std::vector<std::string> names;
    const std::string reply = ReplyBuffer.text();
    // The buffer is emptied and the request ended before the names are read, because the next
    // request of the chain goes out at the end of this method. Reply would otherwise take that
    // list's first piece for a continuation.
    ReplyBuffer.clear();
    requestEnded();
    const QPointer<TfrmVSNew> self(this);
    if (olderBuild())
        names = plainNames(reply, "VSET", false);
    else
        GenFuncs::ParseVSETList(reply, "*", names);
    if (!self)
        return;
    QComboBox* box = kind == kArchiveVSETs ? cbxArcVSET : cbxBkVSET;
    setItems(*box, names);
    box->setCurrentIndex(-1);
    if (kind == kArchiveVSETs)
        afterArchiveVSETs();
    else
        afterBackupVSETs();
}

void TfrmVSNew::readFSETs(Kind kind)
{
    status("Processing FSETs ...");
    requestEnded();
    const QPointer<TfrmVSNew> self(this);
    std::vector<std::string> names;
    if (olderBuild()) {
        names = plainNames(ReplyBuffer.text(), "FSET", ReplyCut);
        ReplyBuffer.clear();
    } else {
        names = collectedFSETNames();
    }
    if (!self)
        return;
    // "*" goes in front as a choice of its own: the names A and B give the list *, A, B. Nothing
    // is selected, so no FSET is sent unless the user picks or types one.
    names.insert(names.begin(), "*");
    QComboBox* box = kind == kArchiveFSETs ? cbxArcFSET : cbxBkFSET;
    setItems(*box, names);
    box->setCurrentIndex(-1);
    status("");
    edited();
}

void TfrmVSNew::readClone()
{
    status("Processing VSETs ...");
    const QPointer<TfrmVSNew> self(this);
    if (olderBuild()) {
        // The older build's plain listing of the VSET.
        const PlainRecord record(ReplyBuffer.text(), "VSET");
        ReplyBuffer.clear();
        requestEnded();
        if (!record.empty())
            fillClone(record);
        prepared();
        return;
    }
    const std::unique_ptr<TXMLData> xml = readDocument("X215");
    if (!self)
        return;
    // Only the first VSETINFO record is used. Without a document or a record the form keeps what
    // it holds, and the preparation ends all the same.
    if (xml && xml->OpenList("VSETINFO") > 0 && xml->AtElement())
        fillClone(XMLFields(*xml));
    prepared();
}

// Runs while Preparing is still set, so none of its changes enable Create. Going through
// RecordFields lets the plain and the XML listing fill the form alike.
void TfrmVSNew::fillClone(const RecordFields& vset)
{
    edtCycle->setText(qs(vset.number("CYCLE")));
    edtDeactivate->setText(qs(vset.number("DEACTIVATE")));
    edtExpire->setText(qs(vset.number("EXPIRE")));
    cbxLibrary->setCurrentIndex(cbxLibrary->findText(qs(vset.text("LIBRARY"))));
    std::vector<std::string> media;
    if (frmMain)
        frmMain->GetLibMedia(vset.text("LIBRARY"), &media);
    // The library's media must be listed before the medium is looked up, or findText would search
    // the old entries. A library or medium that is not listed gives -1, which leaves nothing
    // selected.
    setItems(*cbxMedia, media);
    cbxMedia->setCurrentIndex(cbxMedia->findText(qs(vset.text("MEDIA"))));
    edtSize->setText(qs(vset.number("SIZE")));
    edtLimit->setText(qs(vset.number("LIMIT")));
    // The record's sizes are taken as KB, so a size of 2048 goes out from createLine as 2048K.
    cbxSize->setCurrentText(QStringLiteral("KB"));
    cbxLimit->setCurrentText(QStringLiteral("KB"));
    cbxDirectory->setCurrentIndex(cbxDirectory->findText(directoryWord(vset.text("DIRECTORY"))));
    // A selection made by code sends no activated, so the archive and backup boxes have to be
    // brought into line with the directory here.
    directoryChanged();
    const std::string hold = vset.text("HOLD");
    // Any other text, an empty one included, shows as System Default, for which createLine adds no
    // hold flag.
    cbxHold->setCurrentText(hold == "NOHOLD" ? QStringLiteral("No Hold")
                            : hold == "HOLD" ? QStringLiteral("Hold")
                                             : QStringLiteral("System Default"));
    cbxArcVSET->setCurrentText(qs(vset.text("ARCVSET")));
    cbxArcFSET->setCurrentText(qs(vset.text("ARCFSET")));
    cbxBkVSET->setCurrentText(qs(vset.text("BKPVSET")));
    cbxBkFSET->setCurrentText(qs(vset.text("BKPFSET")));
}

// --- the user's choices ------------------------------------------------------------------------------------------

void TfrmVSNew::directoryChanged()
{
    const bool primary = cbxDirectory->currentText() == QLatin1String("Primary");
    // Disabling a box does not clear it, so a user who switches to Backup and back to Primary
    // finds the names still there.
    for (QComboBox* box : {cbxArcVSET, cbxArcFSET, cbxBkVSET, cbxBkFSET})
        box->setEnabled(primary);
    for (QWidget* label : m_archiveLabels)
        label->setEnabled(primary);
    edited();
}

void TfrmVSNew::libraryChosen()
{
    cbxMedia->clear();
    const std::string library = str(cbxLibrary->currentText());
    // The older build has no disk free pools: an "F" library of a release before 5.1 is a library like the others.
    if (!library.empty() && library.front() == 'F' && !olderBuild()) {
        status("Requesting disk free pool media...");
        // The answer does not say which pool was asked for; readFreePools takes it from cbxLibrary
        // when the answer arrives.
        send(kFreePoolMedia, "SHOW DEV F* /FULL /XML");
    } else {
        std::vector<std::string> media;
        if (frmMain)
            frmMain->GetLibMedia(library, &media);
        setItems(*cbxMedia, media);
        // A single medium is selected for the user; with none or several the choice is left open.
        cbxMedia->setCurrentIndex(media.size() == 1 ? 0 : -1);
    }
    edited();
}

void TfrmVSNew::fixedClicked()
{
    // The library list holds either libraries or free pools, depending on the tick, so the old
    // entries go before the new ones are requested.
    cbxLibrary->clear();
    cbxMedia->clear();
    if (chkFixed->isChecked()) {
        status("Requesting disk free pool ...");
        send(kFreePools, "SHOW DEV F* /FULL /XML");
    } else {
        // Back to the library wording at once, since fillLibraries needs no request of this
        // dialog. In the other direction readFreePools changes the label only when the answer has
        // been read.
        lblLib->setText(QStringLiteral("Library:"));
        fillLibraries();
    }
    edited();
}

void TfrmVSNew::listFSETs(Kind kind, const QComboBox& vsets)
{
    const std::string vset = str(vsets.currentText());
    // With no VSET name nothing is requested and the FSET list stays as it was.
    if (!vset.empty()) {
        storage::CommandLine line("SHOW FSET");
        line.operand("FSET", "*").value("VSET", "VSET", vset, storage::KeyFilter::ObjectNamesWithDot);
        if (!olderBuild())
            line.xml();
        if (const std::optional<std::string> text = lineOf(line))
            send(kind, *text);
    }
    edited();
}

// --- the disk free pools -----------------------------------------------------------------------------------------

std::vector<std::string> TfrmVSNew::freePools(TXMLData& devices)
{
    std::vector<std::string> pools;
    for (const std::string& vset : freePoolVSETs(devices)) {
        // The pool name runs from behind the first dot to the next M, or to the end if there is
        // none. In ".F01MAG" the dot is at 0 and the M at 4, which gives "F01".
        const size_t dot = vset.find('.');
        const size_t m = vset.find('M', dot + 1);
        addOnce(pools, vset.substr(dot + 1, m == std::string::npos ? std::string::npos : m - dot - 1));
    }
    return pools;
}

std::vector<std::string> TfrmVSNew::freePoolMedia(TXMLData& devices, const std::string& pool)
{
    std::vector<std::string> media;
    // Works by position: ".F01MAG" has the pool "F01" at 1 to 3 and the medium "MAG" at 4 to 6, so
    // it adds "MAG" for pool "F01" and is passed over for "F02". The minimum of seven characters
    // in freePoolVSETs keeps both substr calls in range.
    for (const std::string& vset : freePoolVSETs(devices))
        if (vset.substr(1, 3) == pool)
            addOnce(media, vset.substr(4, 3));
    return media;
}

void TfrmVSNew::readFreePools(Kind kind)
{
    status("");
    const QPointer<TfrmVSNew> self(this);
    const std::unique_ptr<TXMLData> xml = readDocument("XM100");
    // Without a readable document the lists and the label stay as they are.
    if (!self || !xml)
        return;
    if (kind == kFreePools) {
        std::vector<std::string> pools = freePools(*xml);
        std::sort(pools.begin(), pools.end());
        setItems(*cbxLibrary, pools);
        cbxLibrary->setCurrentIndex(-1);
    } else {
        const std::vector<std::string> media = freePoolMedia(*xml, str(cbxLibrary->currentText()));
        setItems(*cbxMedia, media);
        cbxMedia->setCurrentIndex(media.size() == 1 ? 0 : -1);
    }
    lblLib->setText(QStringLiteral("FreePool:"));
    edited();
}

// --- Create ------------------------------------------------------------------------------------------------------

std::optional<std::string> TfrmVSNew::createLine()
{
    // Joins number and unit without the separators: "1,024" with KB gives "1024K", and with Bytes
    // or no unit "1024".
    const auto sized = [](const QLineEdit* edit, const QComboBox* unit) {
        std::string number = str(edit->text());
        std::erase(number, ',');
        const QString chosen = unit->currentText();
        return number + (chosen == QLatin1String("Bytes") || chosen.isEmpty() ? "" : str(chosen.left(1)));
    };
    // Only the exact text "0" becomes an empty value; "00" goes on as typed.
    const auto unlessZero = [](const QLineEdit* edit) {
        return edit->text() == QLatin1String("0") ? std::string() : str(edit->text());
    };
    const QString directory = cbxDirectory->currentText();
    storage::CommandLine line("CREATE VSET", release());
    line.operand("VSET name", str(edtVSETName->text()), storage::KeyFilter::ObjectNamesWithDot)
        .report()
        .value("CYCLE", "Cycle", unlessZero(edtCycle), storage::KeyFilter::Numbers)
        .value("DEACTIVATE", "Deactivate", unlessZero(edtDeactivate), storage::KeyFilter::Numbers);
    // Primary is the one directory that is not named in the command.
    if (directory != QLatin1String("Primary"))
        line.value("DIRECTORY", "Directory", str(directory.toUpper()));
    line.value("EXPIRE", "Expire", unlessZero(edtExpire), storage::KeyFilter::Numbers);
    if (cbxHold->currentText() == QLatin1String("Hold"))
        line.flag("HOLD");
    else if (cbxHold->currentText() == QLatin1String("No Hold"))
        line.flag("NOHOLD");
    line.value("LIBRARY", "Library", str(cbxLibrary->currentText()), storage::KeyFilter::ObjectNamesWithDot);
    if (edtSize->text() != QLatin1String("0"))
        line.value("SIZE", "Size", sized(edtSize, cbxSize));
    if (edtLimit->text() != QLatin1String("0"))
        line.value("LIMIT", "Limit", sized(edtLimit, cbxLimit));
    line.value("MEDIA", "Media", str(cbxMedia->currentText()), storage::KeyFilter::ObjectNames);
    // The directory decides, not the contents of the boxes: disabled ones may still hold names
    // from before the directory was changed or from a clone.
    if (directory == QLatin1String("Primary")) {
        const auto unlessNone = [](const QComboBox* box) {
            return box->currentText() == QLatin1String("none") ? std::string() : str(box->currentText());
        };
        line.value("ARCVSET", "Archive VSET", unlessNone(cbxArcVSET), storage::KeyFilter::ObjectNamesWithDot)
            .value("ARCFSET", "Archive FSET", str(cbxArcFSET->currentText()), storage::KeyFilter::FSETNames)
            .value("BKPVSET", "Backup VSET", unlessNone(cbxBkVSET), storage::KeyFilter::ObjectNamesWithDot)
            .value("BKPFSET", "Backup FSET", str(cbxBkFSET->currentText()), storage::KeyFilter::FSETNames);
    }
    return lineOf(line);
}

void TfrmVSNew::btnOKClick()
{
    if (Preparing || (requestOutstanding() && ReqKind == kCreate))
        return;
    // The checks run one after another and the first that fails is shown on its own control, so
    // the user gets one message per click and nothing has been sent.
    if (edtVSETName->text().isEmpty()) {
        refuse(edtVSETName, "You must provide a valid VSET name.");
        return;
    }
    // The limits are inclusive, so 20000 passes and 20001 does not. An empty field is refused too;
    // a period that is not wanted has to read 0, which createLine turns into an empty value.
    if (!numberUpTo(edtExpire->text(), 20000)) {
        refuse(edtExpire, "Maximum \"Expire\" value is 20,000. Please re-enter.");
        return;
    }
    if (!numberUpTo(edtCycle->text(), 10000)) {
        refuse(edtCycle, "Maximum \"Cycle\" value is 10,000. Please re-enter.");
        return;
    }
    if (!numberUpTo(edtDeactivate->text(), 10000)) {
        refuse(edtDeactivate, "Maximum \"Deactivate\" value is 10,000. Please re-enter.");
        return;
    }
    // The sizes as typed or pasted, before their separators go and the unit is added.
    for (const auto& [field, edit] : {std::pair{"Size", edtSize}, std::pair{"Limit", edtLimit}})
        if (const std::optional<storage::Refusal> refusal =
                storage::checkValue(field, str(edit->text()), storage::ValueUse::Bare, storage::KeyFilter::Numbers)) {
            refuse(*refusal);
            return;
        }
    const std::optional<std::string> text = createLine();
    if (!text)
        return;
    // Both buttons stay off until readCreate has the answer. If sending fails there will be none,
    // so Cancel is released here, while Create waits for the next edit.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    if (!send(kCreate, *text))
        btnCancel->setEnabled(true);
}

void TfrmVSNew::readCreate(std::span<const uint8_t> message)
{
    const QPointer<TfrmVSNew> self(this);
    const std::string text = replyText(message);
    // The request ends before anything is shown, because edited() ignores changes while a create
    // is outstanding and the user's correction could not enable Create again.
    requestEnded();
    // A duplicate name is tested first, since its answer would otherwise fall under the general
    // advisory below. Here the refusal goes to the name edit, where the user can correct it.
    if (text.find("DUPNAME") != std::string::npos) {
        btnCancel->setEnabled(true);
        refuse(edtVSETName,
               "A volume set named '" + str(edtVSETName->text()) + "' already exists. Please choose another name.");
        return;
    }
    if (text.find("Created") == std::string::npos) {
        GenFuncs::ShowAdvisory(text);
        if (!self)
            return;
        btnCancel->setEnabled(true);
        btnCancel->setText(QStringLiteral("Done"));
        return;
    }
    // Set only after a confirmed creation and not reset by a later failure, so one success is
    // enough to leave it Modified. The dialog stays open for another VSET, with Create disabled
    // until the next edit.
    Hint = QString::fromLatin1(DialogHint::Modified);
    GenFuncs::ShowInfoBox("The new volume set was successfully created.");
    if (!self)
        return;
    btnCancel->setEnabled(true);
    btnCancel->setText(QStringLiteral("Done"));
}

} // namespace arkadmin
