/*
 * Changes the ticked properties of one volume, or of each volume selected in the browser, with a
 * separate SET VOL command for each property. For a single volume FormShow first asks for the
 * present values and readValues puts them into the controls. Set starts a run: nextObject picks a
 * volume and marks the ticked boxes in Pending, commandLine words one property, and Reply shows
 * the answer and goes on to the next command. m_volume and m_vset carry the current volume between
 * those calls, so nextObject has to come before commandLine.
 */
#include "admin/storage/VolumeSet.h"

#include "admin/browser/Base.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

#include "ui/Handlers.h"
#include "ui/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QRadioButton* radio(const char* name, const char* caption)
{
    auto* button = new QRadioButton(QString::fromUtf8(caption));
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

//! The pair in a row of its own, exclusive apart from the dialog's other pairs.
QWidget* radioPair(QRadioButton* yes, QRadioButton* no)
{
    auto* pair = new QWidget;
    auto* group = new QButtonGroup(pair);
    group->addButton(yes);
    group->addButton(no);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(yes);
    row->addWidget(no);
    row->addStretch(1);
    // Both start disabled because their box starts unticked; the handler in addPair switches them
    // together with it.
    yes->setEnabled(false);
    no->setEnabled(false);
    return pair;
}

} // namespace

TfrmVolSet::TfrmVolSet(QWidget* owner) : TSettingsDialog(owner)
{
    setObjectName(QStringLiteral("frmVolSet"));
    setWindowTitle(QStringLiteral("Set Volume"));
    Pending.assign(PropertyCount, false);
    chkCleaned = checkBox("chkCleaned", "Cleaned");
    chkWriteLock = checkBox("chkWriteLock", "Writelock:");
    chkEnable = checkBox("chkEnable", "Enable:");
    chkHold = checkBox("chkHold", "Hold:");
    radWLock = radio("radWLock", "Yes");
    radUnWLock = radio("radUnWLock", "No");
    radEnable = radio("radEnable", "Yes");
    radDisable = radio("radDisable", "No");
    radHold = radio("radHold", "Yes");
    radNoHold = radio("radNoHold", "No");
    btnOK = new QPushButton(QStringLiteral("Set"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    // The order must be that of the Property values, not that of the dialog's rows: nextObject
    // copies the box at an index to Pending at the same index, and commandLine takes its number as
    // a Property. chkHold, for one, stands at index 4, so Hold must be 4.
    m_boxes = {chkCleaned, chkCycle, chkDeactivate, chkExpire, chkHold, chkMemo, chkWriteLock, chkEnable};

    enableOnChange(btnOK, {chkCleaned, chkWriteLock, chkEnable, chkHold, chkCycle, chkDeactivate, chkExpire, chkMemo});
    setActionButtons({btnOK, btnCancel});
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Volume ID:")), 0, 0);
    grid->addWidget(edtName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Set the following properties:")), 1, 0, 1, 3);
    grid->addWidget(chkCleaned, 2, 0);
    int row = 3;
    const auto addPair = [&](QCheckBox* box, QRadioButton* yes, QRadioButton* no) {
        grid->addWidget(box, row, 0);
        grid->addWidget(radioPair(yes, no), row++, 1, 1, 2);
        // This handler outlives the constructor, so it copies the pointers, while addPair itself
        // can hold grid and row by reference. setChecked does not emit clicked, so ticking the box
        // from code would leave the buttons as they were.
        ui::connect(box, &QCheckBox::clicked, this, [box, yes, no] {
            yes->setEnabled(box->isChecked());
            no->setEnabled(box->isChecked());
        });
    };
    addPair(chkWriteLock, radWLock, radUnWLock);
    addPair(chkEnable, radEnable, radDisable);
    addPair(chkHold, radHold, radNoHold);
    const auto addPeriod = [&](QCheckBox* box, QLineEdit* period) {
        auto* days = new QLabel(QStringLiteral("days"));
        days->setEnabled(false);
        grid->addWidget(box, row, 0);
        grid->addWidget(period, row, 1);
        grid->addWidget(days, row++, 2);
        ui::connect(box, &QCheckBox::clicked, this, [box, period, days] {
            period->setEnabled(box->isChecked());
            days->setEnabled(box->isChecked());
        });
    };
    addPeriod(chkCycle, edtCycle);
    addPeriod(chkDeactivate, edtDeactivate);
    addPeriod(chkExpire, edtExpire);
    grid->addWidget(chkMemo, row, 0);
    grid->addWidget(edtMemo, row, 1, 1, 2);
    ui::connect(chkMemo, &QCheckBox::clicked, this, [this] { edtMemo->setEnabled(chkMemo->isChecked()); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TfrmVolSet::FormShow()
{
    TSettingsDialog::FormShow();
    // Several volumes have no single set of present values to show, so nothing is read for them.
    if (severalObjects())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW VOL");
    line.volume("Volume ID", edtName->text().toStdString()).flag("FULL").xml();
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kRead, *text);
    else
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVolSet::FormActivate()
{
    TSettingsDialog::FormActivate();
    chkCleaned->setFocus();
}

void TfrmVolSet::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    switch (kind) {
    case kRead:
        readValues(message);
        return;
    case kSetOne:
    case kSetSeveral: {
        const std::string text = replyText(message);
        // Hint tells the opener that something changed. One "Updated" in a run is enough, since a
        // later answer without it does not reset Hint here.
        if (text.find("Updated") != std::string::npos)
            Hint = DialogHint::Modified;
        // The dialog may be destroyed while the advisory is up, so the guarded pointer is checked
        // before a member is used again.
        const QPointer<TfrmVolSet> self(this);
        GenFuncs::ShowAdvisory(text);
        if (self)
            sendNext(); // whatever the answer said
        return;
    }
    default:
        return;
    }
}

void TfrmVolSet::readValues(std::span<const uint8_t> message)
{
    const std::unique_ptr<TXMLData> xml = readObject(message, "X225");
    if (!xml || xml->OpenList("VOLINFO") <= 0 || !xml->AtElement())
        return;
    // The values are loaded while their boxes are still unticked, so that a user who ticks one
    // starts from the present value.
    edtCycle->setText(QString::fromStdString(xml->GetText("CYCLE")));
    edtDeactivate->setText(QString::fromStdString(xml->GetText("DEACTIVATE")));
    edtExpire->setText(QString::fromStdString(xml->GetText("EXPIRE")));
    (xml->GetText("HOLD") == "NOHOLD" ? radNoHold : radHold)->setChecked(true);
    // The state text may hold several words, so it is searched: "DISABLED" selects No for Enable
    // and its absence selects Yes, while "WRITELOCK" also matches "WRITELOCKED".
    const std::string state = xml->GetText("STATE");
    (state.find("DISABLED") != std::string::npos ? radDisable : radEnable)->setChecked(true);
    (state.find("WRITELOCK") != std::string::npos ? radWLock : radUnWLock)->setChecked(true);
    edtMemo->setText(QString::fromStdString(GenFuncs::RemoveChar('"', xml->GetText("MEMO"))));
    btnOK->setEnabled(false);
    btnCancel->setEnabled(true);
}

void TfrmVolSet::btnOKClick()
{
    if (valuesAccepted())
        startRun(severalObjects() ? kSetSeveral : kSetOne);
}

bool TfrmVolSet::nextObject()
{
    if (!severalObjects()) {
        if (!takeOnlyObject())
            return false;
        m_volume = edtName->text().toStdString();
        // With the set name empty, commandLine leaves the VSET value out for a single volume.
        m_vset.clear();
    } else {
        const ui::TListItem* row = takeSelectedRow(Browser ? Browser->lvGeneral : nullptr);
        if (!row)
            return false;
        m_volume = row->Caption().toStdString();
        m_vset = row->SubItem(0).toStdString();
    }
    // Pending is filled afresh for each volume, so that each one gets the whole choice of
    // properties.
    for (size_t index = 0; index < m_boxes.size(); ++index)
        Pending[index] = m_boxes[index]->isChecked();
    return true;
}

// For Cycle a one-character side after the colon is replaced by A: in "OEB001:B" the colon is at
// index 6 of 8 characters, so the first 7 are kept and the result is "OEB001:A". "OEB001" has no
// colon in that place and passes unchanged, as does any volume for the other properties.
std::string TfrmVolSet::commandVolume(Property property, const std::string& volume)
{
    if (property == Cycle && volume.size() >= 2 && volume[volume.size() - 2] == ':')
        return volume.substr(0, volume.size() - 1) + "A";
    return volume;
}

std::optional<std::string> TfrmVolSet::commandLine(int property)
{
    storage::CommandLine line("SET VOL");
    line.volume("Volume ID", commandVolume(Property(property), m_volume)).report();
    const auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    switch (Property(property)) {
    case Cleaned:
        line.flag("CLEANED");
        break;
    case Cycle:
        line.value("CYCLE", "Cycle", text(edtCycle), storage::KeyFilter::Numbers);
        break;
    case Deactivate:
        line.value("DEACTIVATE", "Deactivate", text(edtDeactivate), storage::KeyFilter::Numbers);
        break;
    case Expire:
        line.value("EXPIRE", "Expire", text(edtExpire), storage::KeyFilter::Numbers);
        break;
    case Hold:
        line.negatable("HOLD", radHold->isChecked());
        break;
    case Memo:
        line.quotedValue("MEMO", "Memo", text(edtMemo), true);
        break;
    case Writelock:
        line.flag(radWLock->isChecked() ? "WRITELOCK" : "UNWRITELOCK");
        break;
    case Enable:
        line.flag(radEnable->isChecked() ? "ENABLE" : "DISABLE");
        break;
    case PropertyCount:
        break;
    }
    // A volume taken from the browser's list brings its set name along. "PAY" is added to the
    // command, but a name that contains ".L", such as "PAY.L", is left out.
    if (!m_vset.empty() && m_vset.find(".L") == std::string::npos)
        line.value("VSET", "VSET", m_vset);
    return lineOf(line);
}

} // namespace arkadmin
