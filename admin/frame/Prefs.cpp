/*
 * Edits the preferences record in a tabbed form and writes it to the store on Save. The
 * constructor builds and connects the controls; FormShow fills them from m_prefs with m_filling
 * set, so that filling does not count as a change, while later edits switch Save on through
 * EnableSave. The chart thresholds go their own way: one pair of spin boxes serves the offered
 * resources in turn, and an accepted value is put into m_prefs at once. btnOKClick checks the
 * folders, builds a changed copy of the record and takes it over once the store has saved it.
 */
#include "admin/frame/Prefs.h"

#include "admin/frame/CodeTables.h"
#include "admin/frame/Conversions.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/PrefsRules.h"

#include "platform/InstallFolder.h"
#include "ui/Handlers.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// Resources 0 to 5 are always offered; "Drive Usage" from this release on.
constexpr int s_alwaysOfferedResources = 6;
constexpr std::string_view s_driveUsageRelease = "5.0";

template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QSpinBox* spin(const char* name, int minimum, int maximum, int step)
{
    // No parent here: the layout that later receives the widget gives it one, as for the labels
    // and groups below.
    auto* box = named(new QSpinBox, name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
}

QLabel* wrappedLabel(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setWordWrap(true);
    return label;
}

QGroupBox* group(const char* title, QLayout* content)
{
    auto* box = new QGroupBox(QString::fromUtf8(title));
    box->setLayout(content);
    return box;
}

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

bool loadPreferences(PrefsStore& store, TrecPrefs& prefs, int& chartChoice, int& treeWidth)
{
    // The three outputs are written after the failure is ruled out, so the caller's values survive
    // a false return. An outcome other than MissingCritical counts as loaded.
    const PrefsStore::Loaded loaded = store.load();
    if (loaded.outcome == PrefsStore::Outcome::MissingCritical) {
        GenFuncs::ShowErrorBox("One or more critical Arkelon/Admin Registry entries are missing.");
        return false;
    }
    prefs = loaded.prefs;
    chartChoice = loaded.chartChoice;
    treeWidth = loaded.splitter;
    return true;
}

TfrmPrefs::TfrmPrefs(QWidget* owner, TrecPrefs& prefs, PrefsStore& store, std::string qnRelease)
    : ui::TForm(owner), m_prefs(prefs), m_store(store), m_qnRelease(std::move(qnRelease))
{
    setWindowTitle(QStringLiteral("Preferences"));
    buildControls();
    chooseDirectory = [this](const QString& startFolder) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), startFolder);
        // The folder dialog reports a cancel as an empty string; as nullopt it tells
        // btnBrowseDirClick to leave the edit alone.
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    };
}

// Creates the three tabs, then the buttons, and connects the signals last. The order matters: the
// starting values set on the way raise signals that could otherwise reach EnableSave before btnOK
// exists.
void TfrmPrefs::buildControls()
{
    pgcPrefs = named(new QTabWidget, "pgcPrefs");

    // General
    ConfDelCKB = named(new QCheckBox(QStringLiteral("Confirm before making deletions")), "ConfDelCKB");
    chkOpWkstn = named(new QCheckBox(QStringLiteral("This PC is the operator station ")), "chkOpWkstn");
    cbxDataType = named(new QComboBox, "cbxDataType");
    cbxDataType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    edtYellow = spin("edtYellow", 0, 100, 1);
    edtRed = spin("edtRed", 0, 100, 1);
    edtYellow->setValue(90);
    edtRed->setValue(95);
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(cbxDataType, 1);
    thresholdRow->addWidget(new QLabel(QStringLiteral("Yellow")));
    thresholdRow->addWidget(edtYellow);
    thresholdRow->addWidget(new QLabel(QStringLiteral("Red")));
    thresholdRow->addWidget(edtRed);
    auto* thresholds = new QVBoxLayout;
    thresholds->addWidget(wrappedLabel("The Arkelon Status window device statistics pie graph will change to the "
                                       "indicated color when the amount of the selected resource used exceeds the "
                                       "values entered here:"));
    thresholds->addLayout(thresholdRow);
    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(ConfDelCKB);
    generalLayout->addWidget(chkOpWkstn);
    generalLayout->addWidget(group("  Chart thresholds ", thresholds));
    generalLayout->addStretch();
    pgcPrefs->addTab(general, QStringLiteral("General"));

    // Directories
    edtXferDest = named(new QLineEdit, "edtXferDest");
    edtLogDir = named(new QLineEdit, "edtLogDir");
    edtScrDir = named(new QLineEdit, "edtScrDir");
    btnBrowse1 = named(new QPushButton(QStringLiteral("...")), "btnBrowse1");
    btnBrowse2 = named(new QPushButton(QStringLiteral("...")), "btnBrowse2");
    btnBrowse3 = named(new QPushButton(QStringLiteral("...")), "btnBrowse3");
    btnMatch = named(new QPushButton(QStringLiteral("M")), "btnMatch");
    btnMatch->setToolTip(QStringLiteral("Make Others Match"));
    for (QPushButton* small : {btnBrowse1, btnBrowse2, btnBrowse3, btnMatch})
        small->setMaximumWidth(small->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 12);
    // Builds one folder box; `extra` is null where the row has no second button.
    auto folderGroup = [](const char* title, const char* text, QLineEdit* edit, QPushButton* browse,
                          QPushButton* extra) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        if (extra)
            row->addWidget(extra);
        auto* layout = new QVBoxLayout;
        layout->addWidget(wrappedLabel(text));
        layout->addLayout(row);
        return group(title, layout);
    };
    auto* directories = new QWidget;
    auto* directoriesLayout = new QVBoxLayout(directories);
    directoriesLayout->addWidget(folderGroup(" File transfer ",
                                             "Default destination directory for Arkelon files being copied or "
                                             "moved to the PC:",
                                             edtXferDest, btnBrowse1, btnMatch));
    directoriesLayout->addWidget(
        folderGroup(" Logs ", "Directory where logs will be written:", edtLogDir, btnBrowse2, nullptr));
    directoriesLayout->addWidget(
        folderGroup(" Scripts ", "Directory where scripts will be written:", edtScrDir, btnBrowse3, nullptr));
    directoriesLayout->addStretch();
    pgcPrefs->addTab(directories, QStringLiteral("Directories"));

    // Advanced
    BuffLinesSpin = spin("BuffLinesSpin", 25, 250, 25);
    TimeOutSpin = spin("TimeOutSpin", 0, 500, 10);
    chkDebug = named(new QCheckBox(QStringLiteral("Enabled")), "chkDebug");
    auto* bufferRow = new QHBoxLayout;
    bufferRow->addWidget(new QLabel(QStringLiteral("Maximum buffer size:")));
    bufferRow->addWidget(BuffLinesSpin);
    bufferRow->addWidget(new QLabel(QStringLiteral("lines")));
    bufferRow->addStretch();
    auto* timeout = new QVBoxLayout;
    timeout->addWidget(
        wrappedLabel("Time in seconds to wait for a response from the Helmgate server before continuing:"));
    timeout->addWidget(TimeOutSpin, 0, Qt::AlignLeft);
    auto* diagnostics = new QVBoxLayout;
    diagnostics->addWidget(chkDebug);
    diagnostics->addWidget(wrappedLabel("Use only as directed by Quorvane Customer Support"));
    auto* advanced = new QWidget;
    auto* advancedLayout = new QVBoxLayout(advanced);
    advancedLayout->addWidget(group(" Terminal window ", bufferRow));
    advancedLayout->addWidget(group(" Server response timeout  ", timeout));
    advancedLayout->addWidget(group(" Diagnostics ", diagnostics));
    advancedLayout->addStretch();
    pgcPrefs->addTab(advanced, QStringLiteral("Advanced"));

    btnOK = named(new QPushButton(QStringLiteral("Save")), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    // Save waits for a first change; EnableSave switches it on.
    btnOK->setEnabled(false);
    btnOK->setDefault(true);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    // Cancel closes by its modal result. Save has none and goes through btnOKClick, which keeps
    // the form open when a folder fails the check.
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcPrefs);
    layout->addLayout(buttons);

    // Handlers.
    for (QCheckBox* box : {ConfDelCKB, chkOpWkstn, chkDebug})
        ui::connect(box, &QCheckBox::toggled, this, [this] { EnableSave(); });
    for (QLineEdit* edit : {edtXferDest, edtLogDir, edtScrDir})
        ui::connect(edit, &QLineEdit::textChanged, this, [this] { EnableSave(); });
    for (QSpinBox* box : {edtYellow, edtRed, BuffLinesSpin, TimeOutSpin}) {
        ui::connect(box, &QSpinBox::valueChanged, this, [this] { EnableSave(); });
        box->installEventFilter(this);
    }
    // clicked comes from the user, not from setChecked, so filling the box does not mark the
    // operator setting as touched. toggled above comes from both, which is why EnableSave looks at
    // m_filling.
    ui::connect(chkOpWkstn, &QCheckBox::clicked, this, &TfrmPrefs::chkOpWkstnClick);
    ui::connect(cbxDataType, &QComboBox::currentIndexChanged, this, &TfrmPrefs::cbxDataTypeChange);
    // editingFinished waits for Enter or the loss of focus. With valueChanged, typing 95 would
    // have the passing value 9 checked against the other threshold.
    ui::connect(edtYellow, &QSpinBox::editingFinished, this, &TfrmPrefs::SetYellowThreshhold);
    ui::connect(edtRed, &QSpinBox::editingFinished, this, &TfrmPrefs::SetRedThreshhold);
    for (QPushButton* browse : {btnBrowse1, btnBrowse2, btnBrowse3})
        ui::connect(browse, &QPushButton::clicked, this, [this, browse] { btnBrowseDirClick(browse); });
    ui::connect(btnMatch, &QPushButton::clicked, this, &TfrmPrefs::btnMatchClick);
    ui::connect(btnOK, &QPushButton::clicked, this, &TfrmPrefs::btnOKClick);
}

void TfrmPrefs::FormShow()
{
    // Stays set until the last line: filling the boxes, edits and spin boxes below raises the same
    // signals as a user's change.
    m_filling = true;
    ConfDelCKB->setChecked(m_prefs.ConfirmDel);
    chkOpWkstn->setChecked(m_prefs.IsOperator);
    chkDebug->setChecked(m_prefs.Debug);
    edtXferDest->setText(QString::fromStdString(m_prefs.XferDest));
    edtLogDir->setText(QString::fromStdString(m_prefs.LogDir));
    edtScrDir->setText(QString::fromStdString(m_prefs.ScriptDir));
    // The spin box clamps to its range, so a stored 300 is shown as 250, and a later Save writes
    // 250.
    BuffLinesSpin->setValue(m_prefs.BufferLines);
    TimeOutSpin->setValue(m_prefs.TimeOutSecs);
    pgcPrefs->setCurrentIndex(0);
    {
        // clear and addItem can change the current index and would run cbxDataTypeChange on a
        // half-filled list. The signals are held back, and one call after the block shows the
        // chosen pair.
        const QSignalBlocker blocker(cbxDataType);
        cbxDataType->clear();
        // The offer is the front part of kChartResources, so a position in the list is also the
        // index into ChartThlds. When the release test fails, entries 0 to 5 are offered.
        const int offered = GenFuncs::ReleaseAtLeast(m_qnRelease, s_driveUsageRelease) ? int(kChartResources.size())
                                                                                       : s_alwaysOfferedResources;
        for (int i = 0; i < offered; ++i)
            cbxDataType->addItem(qtext(kChartResources[size_t(i)]));
        cbxDataType->setCurrentIndex(0);
    }
    cbxDataTypeChange();
    // A form shown again starts without changes, whatever the last showing left.
    btnOK->setEnabled(false);
    m_operatorChanged = false;
    m_filling = false;
}

void TfrmPrefs::EnableSave()
{
    if (!m_filling)
        btnOK->setEnabled(true);
}

void TfrmPrefs::chkOpWkstnClick()
{
    // Remembers that the box was clicked, not that it differs from the stored value: two clicks
    // back to the start still set it.
    m_operatorChanged = true;
    EnableSave();
}

ChartThreshold& TfrmPrefs::chosenThreshold()
{
    // currentIndex is -1 while the list is empty; clamping turns that into 0, and an index past
    // the stored pairs into the last one. ChartThlds must hold at least one pair, since clamp
    // needs an upper bound that is not below the lower.
    const int index = std::clamp(cbxDataType->currentIndex(), 0, int(m_prefs.ChartThlds.size()) - 1);
    // A reference, not a copy: the threshold setters write through it into m_prefs.
    return m_prefs.ChartThlds[size_t(index)];
}

void TfrmPrefs::cbxDataTypeChange()
{
    // FormShow calls this with the flag already set, so the former value is put back; a plain
    // false would end FormShow's own filling early.
    const bool filling = m_filling;
    m_filling = true; // showing another pair is no change
    const ChartThreshold& pair = chosenThreshold();
    edtYellow->setValue(pair.yellow);
    edtRed->setValue(pair.red);
    m_filling = filling;
}

void TfrmPrefs::SetYellowThreshhold()
{
    // The error box and setFocus move the focus, which can raise editingFinished again while a
    // check is still running; the flag makes such calls return at once.
    if (m_checkingThreshold)
        return;
    const ThresholdCheck check = checkYellowThreshold(edtYellow->value(), edtRed->value());
    if (check.accepted) {
        chosenThreshold().yellow = check.yellow;
        return;
    }
    m_checkingThreshold = true;
    GenFuncs::ShowErrorBox(kYellowTooHighText);
    // The pair the check proposes goes into the boxes; m_prefs is not written on this path.
    edtYellow->setValue(check.yellow);
    edtRed->setValue(check.red);
    edtYellow->setFocus();
    m_checkingThreshold = false;
}

void TfrmPrefs::SetRedThreshhold()
{
    if (m_checkingThreshold)
        return;
    const ThresholdCheck check = checkRedThreshold(edtYellow->value(), edtRed->value());
    if (check.accepted) {
        // Stores red alone; the yellow value of the pair is left to its own handler.
        chosenThreshold().red = check.red;
        return;
    }
    m_checkingThreshold = true;
    GenFuncs::ShowErrorBox(kRedTooLowText);
    edtYellow->setValue(check.yellow);
    edtRed->setValue(check.red);
    edtRed->setFocus();
    m_checkingThreshold = false;
}

bool TfrmPrefs::edtKeyPress(QChar key)
{
    const char16_t code = key.unicode();
    // The range test must come before the narrowing to char: U+0131 cut to eight bits is 0x31, the
    // digit "1".
    return code != 0 && code < 128 && GenFuncs::kNumberChars.find(char(code)) != std::string_view::npos;
}

bool TfrmPrefs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without a printable character (arrows, Backspace, Tab) pass; the spins of the Advanced tab take no
        // typing at all.
        if (!text.isEmpty() && text.front() >= QChar(' ')) {
            const bool typingDisabled = watched == BuffLinesSpin || watched == TimeOutSpin;
            if (typingDisabled || !edtKeyPress(text.front()))
                return true;
        }
    }
    return ui::TForm::eventFilter(watched, event);
}

// A button other than the first two gets the script folder, so a fourth browse button would need
// its own case.
QLineEdit* TfrmPrefs::editOf(QPushButton* browseButton) const
{
    if (browseButton == btnBrowse1)
        return edtXferDest;
    if (browseButton == btnBrowse2)
        return edtLogDir;
    return edtScrDir;
}

void TfrmPrefs::btnBrowseDirClick(QPushButton* button)
{
    const QString start = QString::fromStdString(platform::installationFolder().string());
    if (const auto folder = chooseDirectory(start))
        editOf(button)->setText(*folder);
}

void TfrmPrefs::btnMatchClick()
{
    // setText raises textChanged when the text differs, and that enables Save; no call to
    // EnableSave is needed here.
    edtLogDir->setText(edtXferDest->text());
    edtScrDir->setText(edtXferDest->text());
}

// Works in a fixed order: check the folders, report the operator change, build the new record,
// store it, close. A failed check returns before anything is reported or stored and leaves the
// form open.
void TfrmPrefs::btnOKClick()
{
    const std::string xferDest = edtXferDest->text().toStdString();
    const std::string logDir = edtLogDir->text().toStdString();
    const std::string scriptDir = edtScrDir->text().toStdString();
    if (const auto problem = checkPrefsFolders(xferDest, logDir, scriptDir)) {
        GenFuncs::ShowErrorBox(problem->message);
        // Indexed by problem->folder, so the order here must follow the values of that
        // enumeration.
        QLineEdit* edits[] = {edtXferDest, edtLogDir, edtScrDir};
        edits[static_cast<int>(problem->folder)]->setFocus();
        return;
    }
    if (m_operatorChanged && operatorStationChanged)
        operatorStationChanged(chkOpWkstn->isChecked());

    // The record the dialog leaves; folders as typed, with the trailing "/" the next start would give them.
    TrecPrefs changed = m_prefs;
    // The thresholds need no line of their own: the copy above already holds the accepted ones.
    changed.ConfirmDel = ConfDelCKB->isChecked();
    changed.BufferLines = BuffLinesSpin->value();
    changed.TimeOutSecs = TimeOutSpin->value();
    changed.IsOperator = chkOpWkstn->isChecked();
    changed.Debug = chkDebug->isChecked();
    changed.XferDest = withTrailingSlash(xferDest);
    changed.LogDir = withTrailingSlash(logDir);
    changed.ScriptDir = withTrailingSlash(scriptDir);
    // The settings gathered here reach m_prefs only after a successful save; on a failure they are
    // dropped. The form closes either way.
    if (m_store.save(changed))
        m_prefs = changed;
    else
        GenFuncs::ShowErrorBox("No preferences changed: \r\nunable to open the Registry.");
    setModalResult(ui::ModalResult::Cancel);
    close();
}

} // namespace arkadmin
