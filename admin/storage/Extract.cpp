/*
 * Builds one EXTRACT DIRECTORY line from the ticked choices and either runs it or passes it on for
 * scheduling. Showing the dialog fills the group and VSET boxes through the browser, then starts a
 * chain of requests: the chosen VSET's FSET list, and after the first list that has entries, the
 * system's VTF setting. Answers come back through Reply, told apart by kind. Picking another VSET
 * asks for its FSETs again, but the default FSET and the VTF question belong to that first list
 * alone, which m_firstList remembers.
 */
#include "admin/storage/Extract.h"

#include "admin/browser/Base.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/storage/DirectoryLines.h"
#include "admin/storage/FSETListReply.h"
#include "admin/storage/FileOperationControls.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr std::string_view kVerb = "EXTRACT DIRECTORY";
// Upper limit on the characters taken from the VTF reply after its equals sign.
constexpr size_t kMostVTF = 99;

} // namespace

TfrmExtract::TfrmExtract(QWidget* owner) : TStorageDialog(owner)
{
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    setObjectName(QStringLiteral("frmExtract"));
    setWindowTitle(QStringLiteral("Extract Directory"));
    auto* description =
        new QLabel(QStringLiteral("This procedure copies directory information to a set of user files."));
    description->setWordWrap(true);
    chkGroup = named(new QCheckBox(QStringLiteral("Group:")), "chkGroup");
    cbxGroup = named(new QComboBox, "cbxGroup");
    chkVSET = named(new QCheckBox(QStringLiteral("VSET:")), "chkVSET");
    cbxVSET = named(new QComboBox, "cbxVSET");
    cbxFSET = named(new QComboBox, "cbxFSET");
    chkVTF = named(new QCheckBox(QStringLiteral("VTF:")), "chkVTF");
    cbxVTF = named(new QComboBox, "cbxVTF");
    cbxVTF->addItems({QStringLiteral("NEXT"), QStringLiteral("NOW"), QStringLiteral("DIRECT")});
    // Wide enough for a whole VSET or FSET name: the boxes sit in a small dialog.
    for (QComboBox* box : {cbxGroup, cbxVSET, cbxFSET}) {
        box->setMinimumContentsLength(10);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    chkIncremental = named(new QCheckBox(QStringLiteral("Incremental extraction only")), "chkIncremental");
    chkIncremental->setChecked(true);
    btnOK = named(new QPushButton(QStringLiteral("Extract")), "btnOK");
    // The local keeps the QPushButton type that the layout and the click handler need. btnOKClick
    // casts btnSchedule back to that type, which holds because this is the object stored in it.
    auto* schedule = named(new QPushButton(QStringLiteral("Schedule")), "btnSchedule");
    btnSchedule = schedule;
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    addField("Group", cbxGroup);
    addField("VSET", cbxVSET);
    addField("FSET", cbxFSET);
    auto* grid = new QGridLayout;
    grid->addWidget(chkGroup, 0, 0);
    grid->addWidget(cbxGroup, 0, 1);
    grid->addWidget(chkVSET, 1, 0);
    grid->addWidget(cbxVSET, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("FSET:")), 1, 2);
    grid->addWidget(cbxFSET, 1, 3);
    grid->addWidget(chkVTF, 2, 0);
    grid->addWidget(cbxVTF, 2, 1);
    grid->addWidget(chkIncremental, 3, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(schedule);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(description);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Both buttons share one handler; the button passed along tells it whether to run or to
    // schedule.
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    ui::connect(schedule, &QPushButton::clicked, this, [this] { btnOKClick(btnSchedule); });
    // The activated signal comes from a user's pick, not from an index set in code, so FormShow
    // has to ask for the first list itself.
    ui::connect(cbxVSET, &QComboBox::activated, this, [this] { requestFSETs(); });
    for (QCheckBox* box : {chkGroup, chkVSET, chkVTF})
        ui::connect(box, &QCheckBox::toggled, this, [this] { updateControls(); });
    // Connecting does not report the present state. The three check boxes start unticked, so this
    // call disables the combo boxes beside them.
    updateControls();
}

void TfrmExtract::updateControls()
{
    cbxGroup->setEnabled(chkGroup->isChecked());
    cbxVSET->setEnabled(chkVSET->isChecked());
    // The FSET box follows the VSET tick, since btnOKClick sends both values or neither.
    cbxFSET->setEnabled(chkVSET->isChecked());
    cbxVTF->setEnabled(chkVTF->isChecked());
}

void TfrmExtract::FormShow()
{
    TStorageDialog::FormShow();
    cbxVTF->setCurrentText(QStringLiteral("NEXT"));
    std::vector<std::string> groups, vsets;
    // The dialog or the browser can go while a list is awaited. The guard is tested after each
    // wait before a member is touched, and the browser is looked up afresh instead of being kept
    // across the first wait.
    const QPointer<TfrmExtract> self(this);
    if (TfrmBase* browser = browserOf(frmMain)) {
        browser->GetGroupList(groups); // each waits for the browser's reply
        if (!self || !browserOf(frmMain))
            return;
        browserOf(frmMain)->GetVSETList(vsets);
        if (!self)
            return;
    }
    fillBox(*cbxGroup, groups, false, frmMain ? sessionDefault(frmMain->DefGroup) : std::string());
    fillBox(*cbxVSET, vsets, false, frmMain ? sessionDefault(frmMain->DefVSET) : std::string());
    // With no session default nothing stays selected, so requestFSETs finds an empty name and
    // sends nothing until the user picks a VSET.
    if (frmMain && sessionDefault(frmMain->DefVSET).empty())
        cbxVSET->setCurrentIndex(-1);
    requestFSETs();
}

void TfrmExtract::requestFSETs()
{
    const std::string vset = cbxVSET->currentText().toStdString();
    if (vset.empty())
        return;
    if (storage::checkValue("VSET", vset, storage::ValueUse::Bare))
        return; // a name that would change the request is not asked for
    sendRequest(kFSETs, "SHOW FSET * /VSET=" + vset + " /XML");
}

void TfrmExtract::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    const QPointer<TfrmExtract> self(this);
    if (kind == kVTF) {
        requestEnded();
        const std::string text = replyText(message);
        // The setting is what follows the first equals sign: in "X=NOW" it is found at 1, and the
        // rest, "NOW", is entry 1 of the box. A reply without the sign, or with a name the box
        // lacks, leaves the current choice, which is NEXT unless the user has changed it.
        const size_t equals = text.find('=');
        if (equals == std::string::npos)
            return;
        const QString vtf = QString::fromStdString(text.substr(equals + 1, kMostVTF)).trimmed();
        if (const int at = cbxVTF->findText(vtf); at >= 0)
            cbxVTF->setCurrentIndex(at);
        return;
    }
    if (kind != kFSETs)
        return;
    std::vector<std::string> names;
    if (readFSETList(*this, *cbxFSET, message, names) != FSETListStep::Whole || !self)
        return;
    // An empty list does not count as the first, so the default FSET and the VTF request wait for
    // a list with entries.
    const bool first = m_firstList && !names.empty();
    fillBox(*cbxFSET, names, false, first && frmMain ? sessionDefault(frmMain->DefFSET) : std::string());
    if (first) {
        m_firstList = false;
        sendRequest(kVTF, "SHOW SYSTEM VTF");
    }
}

void TfrmExtract::btnOKClick(QObject* sender)
{
    storage::CommandLine line(kVerb, release());
    if (chkGroup->isChecked())
        line.value("GROUP", "Group", cbxGroup->currentText().toStdString());
    if (chkVSET->isChecked())
        line.value("TO_VSET", "VSET", cbxVSET->currentText().toStdString())
            .value("TO_FSET", "FSET", cbxFSET->currentText().toStdString(), storage::KeyFilter::FSETNames);
    if (chkVTF->isChecked())
        line.value("VTF", "VTF", cbxVTF->currentText().toStdString());
    line.flag("INCREMENTAL", chkIncremental->isChecked());
    // Without a text nothing is run, and the buttons stay enabled for another try.
    const std::optional<std::string> text = lineOf(line);
    if (!text)
        return;
    // Disabled before the line is handed over, so that a second click cannot start the same
    // extraction again.
    for (QPushButton* button : {btnOK, static_cast<QPushButton*>(btnSchedule), btnCancel})
        button->setEnabled(false);
    runDirectoryLine(*this, kVerb, *text, isScheduleClick(sender));
}

} // namespace arkadmin
