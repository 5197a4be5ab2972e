/*
 * Edits the four shift ranges and, for one data source at a time, its paths, file prefix and unit
 * counts, all kept in the registry. The constructor builds the controls and fills them from there;
 * choosing another source reloads its fields through the shared pluginState().Current. OK and
 * Apply both go through SaveSettings, which checks every range and folder before the first write.
 * Message boxes run their own event loop, in which the dialog can be destroyed, so code that goes
 * on after one tests a QPointer to the dialog first.
 */
#include "reports/Preferences.h"

#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/QuarterTime.h"
#include "reports/Settings.h"

#include "platform/Registry.h"
#include "ui/DialogService.h"
#include "ui/FileChooser.h"
#include "ui/Handlers.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace arkeo {

namespace {

// The data files hold a library's or a drive's number in one byte.
constexpr int MaxUnits = 255;

// One row of the shift table: what the constructor needs to build and load a field, and what
// SaveSettings and writeShifts need to name and store it.
struct ShiftField
{
    const char* objectName;
    const char* label;
    const char* hint;
    const char* registryName;
    const char* title; //!< as the refusal names it
};

// The row index ties everything together: m_shifts[i] is the field of row i, and the constructor
// hands out medShift1 to medFullDay in this order. A reordered table would swap those members.
constexpr std::array<ShiftField, 4> s_shiftFields = {{
    {"medShift1", "1st shift:", "Set the time range for shift 1.", "1stShift", "1st shift"},
    {"medShift2", "2nd shift:", "Set the time range for shift 2.", "2ndShift", "2nd shift"},
    {"medShift3", "3rd shift:", "Set the time range for shift 3.", "3rdShift", "3rd shift"},
    {"medFullDay", "Full day:", "Set the time range for a full day.", "All", "full day"},
}};

// The minutes of an hour 24 are tested by putting them behind "00": "24:15" is tried as "00:15"
// and, if that reads, becomes the last quarter. If it does not, the text goes to TimeToQuarter
// unchanged, as any other time does.
std::optional<int32_t> maskedQuarter(std::string_view time)
{
    // The edit's mask lets any two digits through; the hour after the last one reads as the last quarter.
    if (time.size() == 5 && time.substr(0, 3) == "24:" &&
        TimeToQuarter(std::string("00") + std::string(time.substr(2))))
        return QuartersPerDay - 1;
    return TimeToQuarter(time);
}

// Uses the same folderSetting as writeSourceValues, so a browsed folder is shown in the form in
// which it will be stored.
QString withSeparator(const QString& folder)
{
    return QString::fromStdString(folderSetting(folder.toStdString()));
}

QPushButton* browseButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedWidth(28);
    return button;
}

} // namespace

// Takes exactly "HH:MM-HH:MM": 11 characters with the hyphen at index 5. QLineEdit drops unfilled
// mask positions from its text, so an incomplete entry comes out shorter and gives no value. The
// order of the two times is not checked, so a night shift that ends before it starts is accepted.
std::optional<std::pair<int32_t, int32_t>> shiftQuarters(std::string_view text)
{
    if (text.size() != 11 || text[5] != '-')
        return std::nullopt;
    const std::optional<int32_t> start = maskedQuarter(text.substr(0, 5));
    const std::optional<int32_t> end = maskedQuarter(text.substr(6, 5));
    if (!start || !end)
        return std::nullopt;
    // Caps both at the last quarter, so the results can stand for quarters of a single day.
    return std::pair{std::min(*start, QuartersPerDay - 1), std::min(*end, QuartersPerDay - 1)};
}

// Goes to quarters and back, so minutes finer than a quarter hour are lost. Start and end are
// formatted with different flags, and swapping them would change the text.
std::optional<std::string> normalisedShift(std::string_view text)
{
    const auto quarters = shiftQuarters(text);
    if (!quarters)
        return std::nullopt;
    return QuarterToTime(quarters->first, false) + "-" + QuarterToTime(quarters->second, true);
}

// `main` must not be null: the registry is read through it at the end of the constructor. Later
// calls go through m_main, which turns null if the main window goes first.
TfrmPreferences::TfrmPreferences(TfrmMain* main) : ui::TForm(main, ui::FormKind::Window), m_main(main)
{
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Arkelon/Efficiency Observer Preferences"));

    auto* heading = new QLabel(QStringLiteral("Preferences"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    heading->setFont(headingFont);
    auto* text = new QLabel(QStringLiteral("Set your default values for creating reports.  You can override these "
                                           "values on a report-by-report basis as you create reports."),
                            this);
    text->setWordWrap(true);

    auto* shiftGroup = new QGroupBox(QStringLiteral("Shift defaults"), this);
    auto* shiftRows = new QFormLayout(shiftGroup);
    for (size_t i = 0; i < s_shiftFields.size(); ++i) {
        const ShiftField& field = s_shiftFields[i];
        auto* edit = new QLineEdit(shiftGroup);
        edit->setObjectName(QLatin1String(field.objectName));
        // Digits where times have them, the separators fixed; blanks show as "_".
        edit->setInputMask(QStringLiteral("09:99-09:99;_"));
        edit->setToolTip(QLatin1String(field.hint));
        shiftRows->addRow(QLatin1String(field.label), edit);
        m_shifts[i] = edit;
        // textEdited fires for typing only, so neither loading a shift nor ShiftExit's rewriting
        // of it enables Apply.
        ui::connect(edit, &QLineEdit::textEdited, this, &TfrmPreferences::enableApply);
        ui::connect(edit, &QLineEdit::editingFinished, this, [this, edit] { ShiftExit(edit); });
    }
    // The named members are only aliases; the loops over the shifts use m_shifts.
    medShift1 = m_shifts[0];
    medShift2 = m_shifts[1];
    medShift3 = m_shifts[2];
    medFullDay = m_shifts[3];

    auto* sourceGroup = new QGroupBox(QStringLiteral("Data source definition"), this);
    auto* sourceRows = new QFormLayout(sourceGroup);
    cbDataSource = new QComboBox(sourceGroup);
    cbDataSource->setObjectName(QStringLiteral("cbDataSource"));
    cbDataSource->setToolTip(QStringLiteral("Choose a data source to set its preferences."));
    sourceRows->addRow(QStringLiteral("Data source:"), cbDataSource);
    edtDataPath = new QLineEdit(sourceGroup);
    edtDataPath->setObjectName(QStringLiteral("edtDataPath"));
    edtDataPath->setToolTip(QStringLiteral("Set the path to the data files folder for this data source."));
    btnDataPath = browseButton(sourceGroup, "btnDataPath");
    auto* dataPathRow = new QHBoxLayout;
    dataPathRow->addWidget(edtDataPath, 1);
    dataPathRow->addWidget(btnDataPath);
    sourceRows->addRow(QStringLiteral("Data path:"), dataPathRow);
    edtPrefix = new QLineEdit(sourceGroup);
    edtPrefix->setObjectName(QStringLiteral("edtPrefix"));
    // Also cuts text set by the program, such as a prefix taken from a longer file name in
    // btnDataPathClick.
    edtPrefix->setMaxLength(4);
    edtPrefix->setToolTip(QStringLiteral("Type the file prefix for the data source."));
    sourceRows->addRow(QStringLiteral("File prefix:"), edtPrefix);
    seLibraries = new QSpinBox(sourceGroup);
    seLibraries->setObjectName(QStringLiteral("seLibraries"));
    seDevices = new QSpinBox(sourceGroup);
    seDevices->setObjectName(QStringLiteral("seDevices"));
    // The spin boxes clamp what is set: a stored 0 shows as 1, and saving would then write 1.
    for (QSpinBox* count : {seLibraries, seDevices})
        count->setRange(1, MaxUnits);
    sourceRows->addRow(QStringLiteral("Libraries:"), seLibraries);
    sourceRows->addRow(QStringLiteral("Devices:"), seDevices);
    edtLayoutPath = new QLineEdit(sourceGroup);
    edtLayoutPath->setObjectName(QStringLiteral("edtLayoutPath"));
    edtLayoutPath->setToolTip(QStringLiteral("Set the path to the layout files folder for this data source."));
    btnLayoutPath = browseButton(sourceGroup, "btnLayoutPath");
    auto* layoutPathRow = new QHBoxLayout;
    layoutPathRow->addWidget(edtLayoutPath, 1);
    layoutPathRow->addWidget(btnLayoutPath);
    sourceRows->addRow(QStringLiteral("Layout path:"), layoutPathRow);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setToolTip(QStringLiteral("Apply changes but do not close"));
    btnApply->setEnabled(false);
    btnHiddenOK = new QPushButton(QStringLiteral("OK"), this);
    btnHiddenOK->setObjectName(QStringLiteral("btnHiddenOK"));
    btnHiddenOK->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(shiftGroup);
    layout->addWidget(sourceGroup);
    layout->addLayout(buttons);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setButtonModalResult(btnHiddenOK, ui::ModalResult::Ok);
    // btnOK has no modal result of its own, since that would close the dialog even after a refused
    // save. btnOKClick sets Ok itself once the settings are written.
    ui::connect(btnOK, &QPushButton::clicked, this, &TfrmPreferences::btnOKClick);
    ui::connect(btnApply, &QPushButton::clicked, this, &TfrmPreferences::btnApplyClick);
    ui::connect(btnDataPath, &QPushButton::clicked, this, &TfrmPreferences::btnDataPathClick);
    ui::connect(btnLayoutPath, &QPushButton::clicked, this, &TfrmPreferences::btnLayoutPathClick);
    // Unlike the shifts, these use textChanged, so a path or prefix filled in by a browse button
    // enables Apply too.
    for (QLineEdit* edit : {edtDataPath, edtPrefix, edtLayoutPath})
        ui::connect(edit, &QLineEdit::textChanged, this, &TfrmPreferences::enableApply);

    platform::Registry& registry = main->registry();
    // A shift that cannot be read leaves its field blank, and SaveSettings refuses a blank range
    // until it is filled in.
    if (registry.keyExists(PluginKey))
        for (size_t i = 0; i < m_shifts.size(); ++i)
            if (platform::Result<std::string> shift = registry.readString(PluginKey, s_shiftFields[i].registryName))
                m_shifts[i]->setText(QString::fromStdString(*shift));
    if (registry.keyExists(SystemsKey)) {
        std::vector<std::string> names = registry.subkeyNames(SystemsKey);
        std::sort(names.begin(), names.end());
        // With no sources the list shows the placeholder alone, and no settings are loaded for it.
        if (names.empty())
            cbDataSource->addItem(QString::fromStdString(std::string(NoDataSource)));
        for (const std::string& name : names)
            cbDataSource->addItem(QString::fromStdString(name));
        cbDataSource->setCurrentIndex(0);
        if (!names.empty())
            showSourceSettings();
    }
    // Filling the path and prefix fields above has fired enableApply, though the user has changed
    // nothing yet.
    btnApply->setEnabled(false);
    // Connected after filling: the first entry's settings are shown above.
    ui::connect(cbDataSource, &QComboBox::currentIndexChanged, this, &TfrmPreferences::cbDataSourceChange);
}

void TfrmPreferences::enableApply()
{
    btnApply->setEnabled(true);
}

// Loads into the settings object all windows share, so looking at a source here makes it the
// current one, even if the dialog is cancelled. Edits not yet saved for the source shown before
// are overwritten.
void TfrmPreferences::showSourceSettings()
{
    if (!m_main)
        return;
    SourceSettings& current = pluginState().Current;
    LoadSourceSettings(m_main->registry(), cbDataSource->currentText().toStdString(), current);
    seDevices->setValue(current.Devices);
    seLibraries->setValue(current.Libraries);
    edtDataPath->setText(QString::fromStdString(current.DataPath));
    edtPrefix->setText(QString::fromStdString(current.DefaultPrefix));
    edtLayoutPath->setText(QString::fromStdString(current.LayoutPath));
}

void TfrmPreferences::cbDataSourceChange()
{
    // NoDataSource is a string view, so its length is passed along instead of relying on a closing
    // NUL. The placeholder has no settings to load, and the fields keep what they show.
    if (cbDataSource->currentText() != QLatin1String(NoDataSource.data(), qsizetype(NoDataSource.size())))
        showSourceSettings();
}

void TfrmPreferences::ShiftExit(QLineEdit* edit)
{
    // Text that is no valid range stays as typed, so the user can correct it; SaveSettings is
    // where it is refused.
    if (const std::optional<std::string> shift = normalisedShift(edit->text().toStdString()))
        edit->setText(QString::fromStdString(*shift));
}

// The folder is chosen by picking a data file in it, which lets one choice give both the path and
// the prefix.
void TfrmPreferences::btnDataPathClick()
{
    ui::FileRequest request;
    request.title = QStringLiteral("Arkelon/EO Data Path Selection");
    request.filter = QStringLiteral("Arkelon/EO  files|*.PDF;*.VDF;*.VNF|Any File|*.*");
    request.folder = edtDataPath->text();
    const std::optional<QString> file = ui::chooseFile(this, request);
    if (!file)
        return;
    const QFileInfo chosen(*file);
    edtDataPath->setText(withSeparator(chosen.absolutePath()));
    // A data file's name is the prefix, four date digits and the extension.
    const QString name = chosen.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // The name needs at least four characters before its first dot. "ABCD0501.PDF" has the dot at
    // 8 and gives "ABCD"; "0501.PDF" gives an empty prefix. Without a dot the index is -1 and the
    // prefix stays as it was.
    if (dot + 1 > 4)
        edtPrefix->setText(name.left(dot - 4));
}

void TfrmPreferences::btnLayoutPathClick()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Directory;
    request.folder = edtLayoutPath->text();
    request.mayCreate = true;
    if (const std::optional<QString> folder = ui::chooseFile(this, request))
        edtLayoutPath->setText(withSeparator(*folder));
}

// True only if the folder exists on return, whether it was there before or was made after a Yes.
// `question` is the full text of the box, so the caller decides which folder it names.
bool TfrmPreferences::folderReady(const QString& folder, const QString& question)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QPointer<TfrmPreferences> self(this);
    const ui::ModalResult answer =
        ui::messageBox(ui::MessageKind::Warning, question, {ui::ModalResult::Yes, ui::ModalResult::No});
    // The dialog went away while the box was open. False makes SaveSettings return at once, before
    // it touches a member.
    if (!self)
        return false;
    // A box closed without an answer keeps the folder as it is, as No does.
    if (answer != ui::ModalResult::Yes) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Preferences will not be saved."));
        return false;
    }
    // mkpath creates missing parent folders too. Its result is not used: the test after it
    // decides, so a folder that could not be made ends the save.
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

// Returns true only when everything was written. Checks come first, in the order of the fields,
// and the first failure ends the save with the registry unchanged.
bool TfrmPreferences::SaveSettings()
{
    for (size_t i = 0; i < m_shifts.size(); ++i)
        if (!shiftQuarters(m_shifts[i]->text().toStdString())) {
            ui::messageBox(ui::MessageKind::Warning, QStringLiteral("The %1 time range must have the form "
                                                                    "HH:MM-HH:MM.")
                                                         .arg(QLatin1String(s_shiftFields[i].title)));
            return false;
        }
    if (edtDataPath->text().isEmpty()) {
        ui::messageBox(ui::MessageKind::Warning, QStringLiteral("The data path directory may not be blank."));
        return false;
    }
    const QPointer<TfrmPreferences> self(this);
    if (!folderReady(edtDataPath->text(),
                     QStringLiteral("The data path directory does not exist.\nDo you wish to create it?")))
        return false;
    // The layout path is optional: left blank, it is neither checked here nor written later.
    if (!edtLayoutPath->text().isEmpty() &&
        !folderReady(edtLayoutPath->text(),
                     QStringLiteral("The layout directory does not exist.\nDo you wish to create it?")))
        return false;
    // writeShifts and writeSourceValues use m_main without testing it, so the main window must
    // still be there after the questions above.
    if (!self || !m_main)
        return false;
    // The shifts go first, and a failure there skips the source. If the source fails instead, the
    // shifts already written stay.
    if (!writeShifts() || !writeSourceValues()) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to use registry."));
        return false;
    }
    return true;
}

// Creates the plug-in's key when it is missing, then writes the field texts as they stand, relying
// on SaveSettings having checked them. Stops at the first value that cannot be written.
bool TfrmPreferences::writeShifts()
{
    platform::Registry& registry = m_main->registry();
    if (!registry.keyExists(PluginKey) && !registry.createKey(PluginKey))
        return false;
    for (size_t i = 0; i < m_shifts.size(); ++i)
        if (!registry.writeString(PluginKey, s_shiftFields[i].registryName, m_shifts[i]->text().toStdString()))
            return false;
    return true;
}

bool TfrmPreferences::writeSourceValues()
{
    platform::Registry& registry = m_main->registry();
    const std::string key = dataSourceKey(cbDataSource->currentText().toStdString());
    // A source without a key, such as the placeholder, counts as saved: the shifts can then be
    // stored without any source, and no key is created for it.
    if (!registry.keyExists(key))
        return true;
    // The chain stops at the first failed write, leaving the values before it stored.
    bool written = registry.writeDword(key, "Devices", uint32_t(seDevices->value())) &&
                   registry.writeDword(key, "Libraries", uint32_t(seLibraries->value())) &&
                   registry.writeString(key, "DataPath", folderSetting(edtDataPath->text().toStdString())) &&
                   registry.writeString(key, "DefaultPrefix", edtPrefix->text().toStdString());
    // A blank layout path does not clear the stored one.
    if (written && !edtLayoutPath->text().isEmpty())
        written = registry.writeString(key, "LayoutPath", folderSetting(edtLayoutPath->text().toStdString()));
    return written;
}

void TfrmPreferences::btnOKClick()
{
    const QPointer<TfrmPreferences> self(this);
    // SaveSettings is called first because its boxes may end the dialog; `self` is only meaningful
    // after it returns.
    if (SaveSettings() && self)
        setModalResult(ui::ModalResult::Ok);
}

void TfrmPreferences::btnApplyClick()
{
    const QPointer<TfrmPreferences> self(this);
    SaveSettings();
    // Only the pointer is tested here: the button belongs to the dialog and is gone with it.
    if (self)
        btnApply->setEnabled(false);
}

} // namespace arkeo
