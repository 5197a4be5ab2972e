/*
 * Changes the properties of one VSET or of several selected ones, sending a separate SET VSET line
 * for each ticked property. For a single VSET, FormShow first asks for the current values and
 * readValues fills the fields. Ticking the archive or backup box fetches the VSETs to choose from,
 * and choosing one fetches its FSETs; these lists share ReplyBuffer, which is emptied before each
 * request. On Set, nextObject picks the VSET and marks its pending properties, commandLine builds
 * the line for one of them, and readChangeAnswer either goes on or stops at the refused field.
 */
#include "admin/storage/VSETSet.h"

#include "admin/browser/Base.h"
#include "admin/browser/SyncQueries.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/frame/XMLData.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr const char* s_tooManyVSETs = "X217 - There is too much data to be processed correctly. The was caused by too "
                                       "many VSETs in an XML stream.";
constexpr const char* s_tooManyFSETs =
    "There is too much data to be processed correctly. The FSET list has been truncated at 1000 entries.";
constexpr const char* s_noFSETs = "No FSETs have been created for the selected VSET.";

// Returns the widget it was given, with its own type, so that creating, naming and assigning fit
// in one expression.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QLineEdit* edit(const char* name, int maxLength, const char* text = "")
{
    auto* box = named(new QLineEdit(QString::fromUtf8(text)), name);
    // A length of 0 leaves the field with Qt's own limit, as the limit and size fields do.
    if (maxLength)
        box->setMaxLength(maxLength);
    return box;
}

QComboBox* list(const char* name, const QStringList& items = {})
{
    auto* box = named(new QComboBox, name);
    box->addItems(items);
    return box;
}

void paint(QWidget* control, const QColor& colour)
{
    // Which role a control draws its background with depends on its kind and style, so all three
    // get the colour. The fill is switched on as well, because a radio button otherwise lets its
    // parent show through.
    QPalette palette = control->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
        palette.setColor(role, colour);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

//! The list holding only the text, chosen.
void onlyItem(QComboBox* box, const std::string& text)
{
    box->clear();
    box->addItem(QString::fromStdString(text));
    box->setCurrentIndex(0);
}

} // namespace

TfrmVSSet::TfrmVSSet(QWidget* owner) : TSettingsDialog(owner)
{
    // One flag per property, all off, so nothing is pending until nextObject has taken a VSET.
    Pending.assign(PropertyCount, false);
    setObjectName(QStringLiteral("frmVSSet"));
    setWindowTitle(QStringLiteral("Set VSET"));
    const QStringList units = {QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB"),
                               QStringLiteral("GB")};
    edtName->setText(QStringLiteral("wait..."));
    chkLibrary = named(new QCheckBox(QStringLiteral("Library:")), "chkLibrary");
    chkLimit = named(new QCheckBox(QStringLiteral("Limit:")), "chkLimit");
    chkSize = named(new QCheckBox(QStringLiteral("Size:")), "chkSize");
    chkHold = named(new QCheckBox(QStringLiteral("Hold")), "chkHold");
    chkArcVSET = named(new QCheckBox, "chkArcVSET");
    chkBkVSET = named(new QCheckBox, "chkBkVSET");
    edtLimit = edit("edtLimit", 0, "0");
    edtSize = edit("edtSize", 0, "0");
    cbxLibrary = list("cbxLibrary");
    cbxLimit = list("cbxLimit", units);
    cbxSize = list("cbxSize", units);
    cbxArcVSET = list("cbxArcVSET");
    cbxArcFSET = list("cbxArcFSET");
    cbxBkVSET = list("cbxBkVSET");
    cbxBkFSET = list("cbxBkFSET");
    radHold = named(new QRadioButton(QStringLiteral("Yes")), "radHold");
    radNoHold = named(new QRadioButton(QStringLiteral("No")), "radNoHold");
    radNoHold->setChecked(true);
    lblArcVSET = named(new QLabel(QStringLiteral(" Archive VSET:")), "lblArcVSET");
    lblArcFSET = named(new QLabel(QStringLiteral(" Archive FSET:")), "lblArcFSET");
    lblBkVSET = named(new QLabel(QStringLiteral("Backup VSET:")), "lblBkVSET");
    lblBkFSET = named(new QLabel(QStringLiteral("Backup FSET:")), "lblBkFSET");
    lblLclStatus = named(new QLabel, "lblLclStatus");
    QPalette statusPalette = lblLclStatus->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::red);
    lblLclStatus->setPalette(statusPalette);
    btnOK = named(new QPushButton(QStringLiteral("Set")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);

    for (QLineEdit* number : {edtLimit, edtSize})
        filterKeys(number, storage::KeyFilter::Numbers);
    addField("Limit", edtLimit);
    addField("Size", edtSize);
    enableOnChange(btnOK, {});
    setActionButtons({btnOK, btnCancel});
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Qt emits clicked only for a user's click and not for setChecked, so changing a box in code
    // neither runs checkBoxClick nor requests a list.
    for (QCheckBox* box :
         {chkCycle, chkDeactivate, chkExpire, chkLibrary, chkLimit, chkSize, chkHold, chkMemo, chkArcVSET, chkBkVSET})
        ui::connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxClick(box); });
    // The activated signal also comes only from the user's choice. Filling the VSET lists in
    // readValues and readVSETs therefore doesn't send a request for FSETs.
    ui::connect(cbxArcVSET, &QComboBox::activated, this, [this] { requestFSETs(kArchiveFSETs, cbxArcVSET); });
    ui::connect(cbxBkVSET, &QComboBox::activated, this, [this] { requestFSETs(kBackupFSETs, cbxBkVSET); });

    auto* holdPair = new QWidget;
    // The group makes Yes and No exclude each other, and holdPair owns it, so it goes away with
    // the two buttons.
    auto* holdGroup = new QButtonGroup(holdPair);
    holdGroup->addButton(radHold);
    holdGroup->addButton(radNoHold);
    auto* holdRow = new QHBoxLayout(holdPair);
    holdRow->setContentsMargins(0, 0, 0, 0);
    holdRow->addWidget(radHold);
    holdRow->addWidget(radNoHold);
    holdRow->addStretch(1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("VSET name:")), 0, 0);
    grid->addWidget(edtName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Set the following properties:")), 1, 0, 1, 3);
    int row = 2;
    // These two arrays and m_days run in parallel: index 0 is the cycle, 1 deactivate, 2 expire.
    // checkBoxClick relies on the same order when it enables the "days" labels.
    QLineEdit* const periods[] = {edtCycle, edtDeactivate, edtExpire};
    QCheckBox* const periodBoxes[] = {chkCycle, chkDeactivate, chkExpire};
    for (size_t index = 0; index < m_days.size(); ++index) {
        m_days[index] = new QLabel(QStringLiteral("days"));
        grid->addWidget(periodBoxes[index], row, 0);
        grid->addWidget(periods[index], row, 1);
        grid->addWidget(m_days[index], row++, 2);
    }
    // From here on the row number is advanced by the last widget of each line, so a new line has
    // to keep the increment on its final addWidget.
    grid->addWidget(chkLibrary, row, 0);
    grid->addWidget(cbxLibrary, row++, 1, 1, 2);
    grid->addWidget(chkLimit, row, 0);
    grid->addWidget(edtLimit, row, 1);
    grid->addWidget(cbxLimit, row++, 2);
    grid->addWidget(chkSize, row, 0);
    grid->addWidget(edtSize, row, 1);
    grid->addWidget(cbxSize, row++, 2);
    grid->addWidget(chkHold, row, 0);
    grid->addWidget(holdPair, row++, 1, 1, 2);
    grid->addWidget(chkMemo, row, 0);
    grid->addWidget(edtMemo, row++, 1, 1, 2);
    // The archive and backup choices of a primary VSET.
    grid->addWidget(chkArcVSET, 2, 3);
    grid->addWidget(lblArcVSET, 2, 4);
    grid->addWidget(cbxArcVSET, 3, 4);
    grid->addWidget(lblArcFSET, 4, 4);
    grid->addWidget(cbxArcFSET, 5, 4);
    grid->addWidget(chkBkVSET, 6, 3);
    grid->addWidget(lblBkVSET, 6, 4);
    grid->addWidget(cbxBkVSET, 7, 4);
    grid->addWidget(lblBkFSET, 8, 4);
    grid->addWidget(cbxBkFSET, 9, 4);
    grid->setColumnStretch(4, 1);

    Bevel1 = named(new QFrame, "Bevel1");
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Bevel1->setLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblLclStatus, 1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    pnlBase = named(new QFrame, "pnlBase");
    auto* panel = new QVBoxLayout(pnlBase);
    panel->addWidget(Bevel1);
    panel->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(pnlBase);

    // The check boxes start unticked, and this puts their controls in the matching state; from
    // then on checkBoxClick keeps the two in step.
    for (QWidget* control :
         {static_cast<QWidget*>(edtCycle), static_cast<QWidget*>(edtDeactivate), static_cast<QWidget*>(edtExpire),
          static_cast<QWidget*>(edtLimit), static_cast<QWidget*>(edtSize), static_cast<QWidget*>(edtMemo),
          static_cast<QWidget*>(cbxLibrary), static_cast<QWidget*>(cbxLimit), static_cast<QWidget*>(cbxSize),
          static_cast<QWidget*>(cbxArcVSET), static_cast<QWidget*>(cbxArcFSET), static_cast<QWidget*>(cbxBkVSET),
          static_cast<QWidget*>(cbxBkFSET), static_cast<QWidget*>(radHold), static_cast<QWidget*>(radNoHold)})
        control->setEnabled(false);
    for (QLabel* days : m_days)
        days->setEnabled(false);
}

void TfrmVSSet::narrow()
{
    // Hides the whole archive and backup side. The boxes still count in nextObject if ticked, so
    // this belongs before the user can reach them.
    for (QWidget* control :
         {static_cast<QWidget*>(lblArcVSET), static_cast<QWidget*>(chkArcVSET), static_cast<QWidget*>(lblArcFSET),
          static_cast<QWidget*>(lblBkVSET), static_cast<QWidget*>(chkBkVSET), static_cast<QWidget*>(lblBkFSET),
          static_cast<QWidget*>(cbxArcVSET), static_cast<QWidget*>(cbxArcFSET), static_cast<QWidget*>(cbxBkVSET),
          static_cast<QWidget*>(cbxBkFSET)})
        control->hide();
    // The three widths are fixed together, from the inside out: 350 for the frame, 376 for the
    // panel around it and 392 for the dialog, which is the panel plus its two margins of 8.
    pnlBase->setFixedWidth(376);
    Bevel1->setFixedWidth(350);
    setFixedWidth(392);
}

void TfrmVSSet::setStatus(const QString& text)
{
    lblLclStatus->setText(text);
}

void TfrmVSSet::FormShow()
{
    TSettingsDialog::FormShow();
    // The unit must stand at KB before the values arrive, because readValues fills in only the
    // numbers and leaves the unit alone.
    cbxLimit->setCurrentText(QStringLiteral("KB"));
    cbxSize->setCurrentText(QStringLiteral("KB"));
    std::vector<std::string> libraries;
    // Without a main form the list stays empty, and the default entry added below is then the only
    // choice.
    if (frmMain)
        frmMain->ListDevices("L", 3, libraries);
    cbxLibrary->clear();
    for (const std::string& library : libraries)
        cbxLibrary->addItem(QString::fromStdString(library));
    cbxLibrary->addItem(QString::fromUtf8(kDefaultLibrary));
    cbxLibrary->model()->sort(0);
    // Nothing is chosen after the sort, so no library looks like the VSET's own before the reply
    // has named it.
    cbxLibrary->setCurrentIndex(-1);
    // Several VSETs have no common values to show, so their fields keep the starting contents and
    // no request is sent.
    if (severalObjects())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    setStatus(QStringLiteral("Requesting VSET properties ..."));
    storage::CommandLine line("SHOW VSET");
    line.operand("VSET Name", edtName->text().toStdString()).flag("FULL").xml();
    if (const std::optional<std::string> text = lineOf(line)) {
        sendRequest(kRead, *text);
        return;
    }
    // The line was refused and no reply will come to clean up, so the status and the waiting
    // cursor are taken back here.
    setStatus({});
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVSSet::checkBoxClick(QCheckBox* box)
{
    struct Controls
    {
        QCheckBox* box;
        std::vector<QWidget*> controls;
    };
    // Pairs each check box with the controls it governs. A property that gets a new control needs
    // it here too, or that control would stay disabled.
    const std::vector<Controls> all = {
        {chkCycle, {edtCycle, m_days[0]}},      {chkDeactivate, {edtDeactivate, m_days[1]}},
        {chkExpire, {edtExpire, m_days[2]}},    {chkLibrary, {cbxLibrary}},
        {chkLimit, {edtLimit, cbxLimit}},       {chkSize, {edtSize, cbxSize}},
        {chkHold, {radHold, radNoHold}},        {chkMemo, {edtMemo}},
        {chkArcVSET, {cbxArcVSET, cbxArcFSET}}, {chkBkVSET, {cbxBkVSET, cbxBkFSET}},
    };
    // Every pair is set anew, not just the clicked one. The box must be enabled as well as ticked:
    // for a library that readValues has locked, the list stays off whatever the tick says.
    for (const Controls& entry : all)
        for (QWidget* control : entry.controls)
            control->setEnabled(entry.box->isChecked() && entry.box->isEnabled());
    // Any click enables Set, also one that removes a tick; which properties are sent is decided
    // from the ticks in nextObject.
    btnOK->setEnabled(true);
    if (box == chkArcVSET)
        requestVSETs(kArchiveVSETs, "ARCHIVE", QStringLiteral("Requesting archive VSETs ..."));
    else if (box == chkBkVSET)
        requestVSETs(kBackupVSETs, "BACKUP", QStringLiteral("Requesting backup VSETs ..."));
}

void TfrmVSSet::requestVSETs(uint8_t kind, const char* directory, const QString& status)
{
    setStatus(status);
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    // Pieces left from an earlier list would otherwise be joined to the new answer, as all four
    // list requests collect in this one buffer.
    ReplyBuffer.clear();
    // The directory is one of two literals from checkBoxClick, so the line is put together
    // directly, without the operand checks of CommandLine.
    sendRequest(kind, "SHOW VSET * /DIRECTORY=" + std::string(directory) + " /XML");
}

void TfrmVSSet::requestFSETs(uint8_t kind, QComboBox* vsets)
{
    const std::string vset = vsets->currentText().toStdString();
    // An empty list has no VSET to ask about, and the FSET list is left as it is.
    if (vset.empty())
        return;
    storage::CommandLine line("SHOW FSET");
    line.operand("FSET", "*").value("VSET", "VSET", vset).xml();
    // The line is built before the cursor and the buffer are touched, so a refused name leaves
    // nothing to undo.
    const std::optional<std::string> text = lineOf(line);
    if (!text)
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    ReplyBuffer.clear();
    sendRequest(kind, *text);
}

void TfrmVSSet::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kRead:
        readValues(message);
        return;
    case kArchiveVSETs:
        readVSETs(message, cbxArcVSET, cbxArcFSET);
        return;
    case kBackupVSETs:
        readVSETs(message, cbxBkVSET, cbxBkFSET);
        return;
    case kArchiveFSETs:
        readFSETs(message, cbxArcFSET);
        return;
    case kBackupFSETs:
        readFSETs(message, cbxBkFSET);
        return;
    // Both kinds of change are answered alike; the difference between one and several VSETs is
    // handled in nextObject.
    case kSetOne:
    case kSetSeveral:
        readChangeAnswer(message);
        return;
    default:
        return;
    }
}

void TfrmVSSet::readValues(std::span<const uint8_t> message)
{
    setStatus(QStringLiteral("Processing VSET information ..."));
    // Reading the object may open a box, during which the dialog can be destroyed; the members
    // below are used only after the check.
    const QPointer<TfrmVSSet> self(this);
    const std::unique_ptr<TXMLData> xml = readObject(message, "X215");
    if (!self)
        return;
    // The status is cleared before the document is tested, so that it doesn't stay on display when
    // there is nothing to fill in.
    setStatus({});
    if (!xml || xml->OpenList("VSETINFO") <= 0 || !xml->AtElement())
        return;
    const auto text = [&xml](std::string_view name) { return QString::fromStdString(xml->GetText(name)); };
    edtCycle->setText(text("CYCLE"));
    edtDeactivate->setText(text("DEACTIVATE"));
    edtExpire->setText(text("EXPIRE"));
    const QString library = text("LIBRARY");
    if (library.startsWith('F')) {
        // A disk free pool keeps its library.
        chkLibrary->setEnabled(false);
        cbxLibrary->setEnabled(false);
    } else {
        // findText gives -1 for a library the device list doesn't have, which leaves the list
        // without a choice rather than showing a wrong one.
        cbxLibrary->setCurrentIndex(cbxLibrary->findText(library));
    }
    edtSize->setText(QString::fromStdString(xml->GetNumberOrText("SIZE")));
    edtLimit->setText(QString::fromStdString(xml->GetNumberOrText("LIMIT")));
    // Only a primary VSET has these targets. Each list holds just the current name for now, and
    // ticking the box replaces it with the full selection.
    if (text("DIRECTORY").compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0) {
        onlyItem(cbxArcVSET, xml->GetText("ARCVSET"));
        onlyItem(cbxArcFSET, xml->GetText("ARCFSET"));
        onlyItem(cbxBkVSET, xml->GetText("BKPVSET"));
        onlyItem(cbxBkFSET, xml->GetText("BKPFSET"));
    }
    (text("HOLD") == QLatin1String("NOHOLD") ? radNoHold : radHold)->setChecked(true);
    edtMemo->setText(QString::fromStdString(GenFuncs::RemoveChar('"', xml->GetText("MEMO"))));
    // The fields now show what the VSET already has, so there is nothing to set yet; the next
    // click on a check box enables the button again.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(true);
}

void TfrmVSSet::readVSETs(std::span<const uint8_t> message, QComboBox* vsets, QComboBox* fsets)
{
    const Pieces pieces = collect(message, s_tooManyVSETs);
    // The FSETs belong to a VSET of the old list, so both lists are emptied together, and only on
    // the first piece.
    if (ReplyBuffer.firstPiece()) {
        vsets->clear();
        fsets->clear();
    }
    switch (pieces) {
    case Pieces::Wait:
        return;
    case Pieces::NotFound:
    case Pieces::Advisory:
    case Pieces::TooMuch:
        setStatus({});
        return;
    case Pieces::Parse:
        break;
    }
    setStatus(QStringLiteral("Processing VSETs ..."));
    // The text is copied out and the buffer emptied before parsing, which may show a box and so
    // give other code a chance to run.
    const std::string reply = ReplyBuffer.text();
    ReplyBuffer.clear();
    std::vector<std::string> names;
    const QPointer<TfrmVSSet> self(this);
    GenFuncs::ParseVSETList(reply, "*", names);
    if (!self)
        return;
    // The first entry added to an empty list becomes its current one in Qt. Until the user picks a
    // VSET the choice is therefore kNone, which commandLine sends as NOARCVSET or NOBKPVSET.
    vsets->addItem(QString::fromUtf8(kNone));
    for (const std::string& name : names)
        vsets->addItem(QString::fromStdString(name));
    setStatus({});
    requestEnded();
}

void TfrmVSSet::readFSETs(std::span<const uint8_t> message, QComboBox* fsets)
{
    // Both collect and the box further down can outlive the dialog, so the pointer is tested after
    // each of them.
    const QPointer<TfrmVSSet> self(this);
    const Pieces pieces = collect(message, s_tooManyFSETs, true);
    if (!self)
        return;
    // A VSET without FSETs also empties the list, or it would go on offering those of the VSET
    // chosen before.
    if (ReplyBuffer.firstPiece() || pieces == Pieces::NotFound)
        fsets->clear();
    switch (pieces) {
    case Pieces::Wait:
    case Pieces::Advisory:
    case Pieces::TooMuch:
        return;
    case Pieces::NotFound:
        GenFuncs::ShowInfoBox(s_noFSETs);
        if (self)
            setStatus({});
        return;
    case Pieces::Parse:
        break;
    }
    setStatus(QStringLiteral("Processing FSETs ..."));
    // A list cut at the limit is read up to its last whole FSET.
    const std::vector<std::string> names = collectedFSETNames();
    if (!self)
        return;
    // The list is rebuilt from the complete answer. The "*" goes in first and is thus the current
    // choice until the user picks an FSET.
    fsets->clear();
    fsets->addItem(QStringLiteral("*"));
    for (const std::string& name : names)
        fsets->addItem(QString::fromStdString(name));
    setStatus({});
    requestEnded();
}

void TfrmVSSet::btnOKClick()
{
    using storage::KeyFilter;
    using storage::ValueUse;
    // Both numbers have to pass before the run starts, so a refused limit or size holds back the
    // lines of the other ticked properties too.
    if (valuesAccepted({{chkLimit, edtLimit, "Limit", ValueUse::Bare, KeyFilter::Numbers},
                        {chkSize, edtSize, "Size", ValueUse::Bare, KeyFilter::Numbers}}))
        startRun(severalObjects() ? kSetSeveral : kSetOne);
}

bool TfrmVSSet::nextObject()
{
    // Returning false means there is no further VSET. A single VSET is taken once from the name
    // field, several one by one from the rows selected in the browser's list.
    if (!severalObjects()) {
        if (!takeOnlyObject())
            return false;
        m_vset = edtName->text().toStdString();
    } else {
        // Without a browser there is no list to take a row from, and a null list is passed in its
        // place.
        const ui::TListItem* row = takeSelectedRow(Browser ? Browser->lvVSETs : nullptr);
        if (!row)
            return false;
        m_vset = row->Caption().toStdString();
    }
    // The archive and backup check boxes each stand for their VSET and FSET.
    const bool checked[PropertyCount] = {
        chkCycle->isChecked(),   chkDeactivate->isChecked(), chkExpire->isChecked(), chkLibrary->isChecked(),
        chkMemo->isChecked(),    chkLimit->isChecked(),      chkSize->isChecked(),   chkHold->isChecked(),
        chkArcVSET->isChecked(), chkArcVSET->isChecked(),    chkBkVSET->isChecked(), chkBkVSET->isChecked(),
    };
    // The flags are read by position, and commandLine casts that position to a Property, so the
    // entries above must stand in the order of that enumeration. They are set again for each VSET,
    // which gives all of them the same ticked properties.
    Pending.assign(std::begin(checked), std::end(checked));
    return true;
}

std::optional<std::string> TfrmVSSet::commandLine(int property)
{
    // Each line carries a single property, so the answer to it tells exactly which one was
    // accepted or refused.
    storage::CommandLine line("SET VSET");
    line.operand("VSET Name", m_vset).report();
    // Combo boxes and line edits name their text differently; the branch is chosen at compile
    // time, so one lambda serves both.
    const auto text = [](const auto* control) {
        if constexpr (std::is_same_v<std::decay_t<decltype(*control)>, QComboBox>)
            return control->currentText().toStdString();
        else
            return control->text().toStdString();
    };
    // A size or limit as typed, grouping included, with the unit's letter (none for bytes).
    const auto amount = [&text](const QLineEdit* edit, const QComboBox* unit) {
        // "12" with "MB" gives "12M", and "12" with "Bytes" stays "12". Only the first letter is
        // taken, so the units offered must differ in it.
        const std::string chosen = text(unit);
        return text(edit) + (chosen == "Bytes" || chosen.empty() ? std::string() : chosen.substr(0, 1));
    };
    switch (Property(property)) {
    case Cycle:
        line.value("CYCLE", "Cycle", text(edtCycle), storage::KeyFilter::Numbers);
        break;
    case Deactivate:
        line.value("DEACTIVATE", "Deactivate", text(edtDeactivate), storage::KeyFilter::Numbers);
        break;
    case Expire:
        line.value("EXPIRE", "Expire", text(edtExpire), storage::KeyFilter::Numbers);
        break;
    case Library:
        // The default library is no name the line could carry; it is asked for by LIBRARY without
        // a value.
        if (text(cbxLibrary) == kDefaultLibrary)
            line.flag("LIBRARY");
        else
            line.value("LIBRARY", "Library", text(cbxLibrary));
        break;
    case Memo:
        line.quotedValue("MEMO", "Memo", text(edtMemo), true);
        break;
    case Limit:
        line.value("LIMIT", "Limit", amount(edtLimit, cbxLimit));
        break;
    case Size:
        line.value("SIZE", "Size", amount(edtSize, cbxSize));
        break;
    case Hold:
        line.negatable("HOLD", radHold->isChecked());
        break;
    case ArcVSET:
        // Choosing kNone removes the archive VSET through a flag of its own instead of sending the
        // entry's text as a name.
        if (text(cbxArcVSET) == kNone)
            line.flag("NOARCVSET");
        else
            line.value("ARCVSET", "Archive VSET", text(cbxArcVSET));
        break;
    case ArcFSET:
        line.value("ARCFSET", "Archive FSET", text(cbxArcFSET), storage::KeyFilter::None, true);
        break;
    case BkpVSET:
        if (text(cbxBkVSET) == kNone)
            line.flag("NOBKPVSET");
        else
            line.value("BKPVSET", "Backup VSET", text(cbxBkVSET));
        break;
    case BkpFSET:
        line.value("BKPFSET", "Backup FSET", text(cbxBkFSET), storage::KeyFilter::None, true);
        break;
    // This is the number of properties and not one of them; the case only completes the switch.
    case PropertyCount:
        break;
    }
    return lineOf(line);
}

void TfrmVSSet::readChangeAnswer(std::span<const uint8_t> message)
{
    const std::string text = replyText(message);
    // An accepted change is recognised by this word in the answer. The hint is set before
    // sendNext, so it is already in place should that call end the run, and it remains when a
    // later property is refused.
    if (text.find("Updated") != std::string::npos) {
        Hint = DialogHint::Modified;
        sendNext();
        return;
    }
    const QPointer<TfrmVSSet> self(this);
    if (!GenFuncs::ShowAdvisory(text)) {
        if (self)
            sendNext(); // neither marker nor advisory: nothing to point out
        return;
    }
    if (!self)
        return;
    // The run stops at the refused property. Its field is marked, the request is closed, and both
    // buttons come back so the user can correct the value and press Set again, or cancel.
    showRefused();
    requestEnded();
    btnOK->setEnabled(true);
    btnCancel->setEnabled(true);
}

QWidget* TfrmVSSet::propertyControl(Property property) const
{
    switch (property) {
    case Cycle:
        return edtCycle;
    case Deactivate:
        return edtDeactivate;
    case Expire:
        return edtExpire;
    case Library:
        return cbxLibrary;
    case Memo:
        return edtMemo;
    case Limit:
        return edtLimit;
    case Size:
        return edtSize;
    case Hold:
        // Of the two radio buttons the checked one is marked, since that is the value which was
        // sent.
        return radHold->isChecked() ? radHold : radNoHold;
    case ArcVSET:
        return cbxArcVSET;
    case ArcFSET:
        return cbxArcFSET;
    case BkpVSET:
        return cbxBkVSET;
    case BkpFSET:
        return cbxBkFSET;
    case PropertyCount:
        break;
    }
    // Null stands for a value without a control, and showRefused then marks nothing.
    return nullptr;
}

void TfrmVSSet::showRefused()
{
    // All input controls get the neutral colour first, which removes the red of an earlier
    // refusal, so at most one field is marked. The colour comes from the application's palette, as
    // a control's own may already have been changed.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (QWidget* control : pnlBase->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
            qobject_cast<QRadioButton*>(control))
            paint(control, buttonFace);
    // LastProperty is the index of the property sent last, in the same numbering that commandLine
    // uses.
    if (QWidget* control = propertyControl(Property(LastProperty)))
        paint(control, Qt::red);
}

} // namespace arkadmin
