/*
 * Shows one shortcut entry for editing and writes it back to the registry on OK. Init must run
 * before a save: it sets the names that identify the entry and keeps what it read in m_view, which
 * later shows whether the name was changed and helps to decide the path to store. User edits only
 * enable btnSave through changed(); nothing is written until btnSaveClick. That handler renames
 * the key first if needed, then collects the fields into one PropertiesToSave, so the values are
 * saved under the name that is then valid.
 */
#include "shell/TfrmProperties.h"

#include "shell/ConsoleRegistry.h"
#include "ui/FileChooser.h"

#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace hgframe {

using ui::FileRequest;
using ui::chooseFile;

namespace {

// Decodes the text as UTF-8, the encoding that toStdString produces when the fields are read back,
// so names with non-ASCII characters survive the round trip.
QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

QPushButton* browseButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setFixedWidth(32);
    return button;
}

// The stretch factor of 1 gives all spare width to the field, while the button keeps its fixed 32
// pixels. The returned layout has no parent until the caller adds it to another one.
QHBoxLayout* row(QWidget* field, QWidget* button)
{
    auto* layout = new QHBoxLayout;
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return layout;
}

} // namespace

TfrmProperties::TfrmProperties(QWidget* owner, platform::Registry& registry)
    : ui::TForm(owner, ui::FormKind::Window), m_registry(registry)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Properties"));

    lblConsole = new QLabel(this);
    lblConsole->setObjectName(QStringLiteral("lblConsole"));
    QFont bold = lblConsole->font();
    bold.setBold(true);
    lblConsole->setFont(bold);
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    btnPathBrowse = browseButton(QStringLiteral("btnPathBrowse"), this);
    lblModDate = new QLabel(this);
    lblModDate->setObjectName(QStringLiteral("lblModDate"));
    edWorkingDir = new QLineEdit(this);
    edWorkingDir->setObjectName(QStringLiteral("edWorkingDir"));
    lblParams = new QLabel(QStringLiteral("Parameters:"), this);
    lblParams->setObjectName(QStringLiteral("lblParams"));
    edSubParams = new QLineEdit(this);
    edSubParams->setObjectName(QStringLiteral("edSubParams"));
    btnParamBrowse = browseButton(QStringLiteral("btnParamBrowse"), this);

    hgPanel = new QWidget(this);
    hgPanel->setObjectName(QStringLiteral("hgPanel"));
    lblShortcut = new QLabel(QStringLiteral("Shortcut name:"), hgPanel);
    lblShortcut->setObjectName(QStringLiteral("lblShortcut"));
    edShortcutName = new QLineEdit(hgPanel);
    edShortcutName->setObjectName(QStringLiteral("edShortcutName"));
    lblSource = new QLabel(QStringLiteral("Data source:"), hgPanel);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    cbSystem = new QComboBox(hgPanel);
    cbSystem->setObjectName(QStringLiteral("cbSystem"));
    cbSystem->setEditable(true);
    auto* panelLayout = new QFormLayout(hgPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addRow(lblShortcut, edShortcutName);
    panelLayout->addRow(lblSource, cbSystem);

    ckDefault = new QCheckBox(QStringLiteral("Auto-start as default shortcut"), this);
    ckDefault->setObjectName(QStringLiteral("ckDefault"));
    btnSave = new QPushButton(QStringLiteral("OK"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Only Cancel gets a fixed modal result. btnSave has none, because its handler must finish the
    // rename and the save before it sets the result itself.
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnSave);
    setCancelButton(btnCancel);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Module:"), lblConsole);
    fields->addRow(QStringLiteral("Path:"), row(edPath, btnPathBrowse));
    fields->addRow(QStringLiteral("Modified:"), lblModDate);
    fields->addRow(QStringLiteral("Working directory:"), edWorkingDir);
    fields->addRow(lblParams, row(edSubParams, btnParamBrowse));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(hgPanel);
    layout->addWidget(ckDefault);
    layout->addLayout(buttons);
    resize(460, 300);

    ui::connect(btnPathBrowse, &QPushButton::clicked, this, &TfrmProperties::btnPathBrowseClick);
    ui::connect(btnParamBrowse, &QPushButton::clicked, this, &TfrmProperties::btnParamBrowseClick);
    ui::connect(btnSave, &QPushButton::clicked, this, &TfrmProperties::btnSaveClick);
    // textEdited reports typing but not setText, so Init can fill these fields without marking
    // them as changed. For the same reason the browse handlers, which use setText, have to call
    // changed() themselves.
    for (QLineEdit* field : {edPath, edWorkingDir, edSubParams, edShortcutName})
        ui::connect(field, &QLineEdit::textEdited, this, &TfrmProperties::changed);
    // Unlike textEdited, this signal also fires when code sets the text, which is why Init blocks
    // the signals of cbSystem while it fills the box.
    ui::connect(cbSystem, &QComboBox::editTextChanged, this, &TfrmProperties::changed);
    ui::connect(cbSystem, &QComboBox::activated, this, &TfrmProperties::changed);
    ui::connect(ckDefault, &QCheckBox::clicked, this, &TfrmProperties::changed);
}

// Loads the entry into the fields and resets the state that a save relies on. Both name members
// start out equal; a rename moves only m_entryName, so m_openedName still tells the save under
// which name the entry was opened.
void TfrmProperties::Init(bool isModule, const std::string& module, const std::string& shortcut)
{
    m_module = module;
    m_entryName = shortcut;
    m_openedName = shortcut;
    // The panel with shortcut name and data source applies to modules only. Its fields are still
    // filled below while hidden, so btnSaveClick can read them without a special case and finds
    // the name unchanged.
    if (!isModule) {
        hgPanel->hide();
        adjustSize();
    }
    lblConsole->setText(qt(module));
    m_view = readShortcutProperties(m_registry, module, shortcut);
    edWorkingDir->setText(qt(m_view.workingDir));
    edSubParams->setText(qt(m_view.params));
    for (QWidget* control :
         {static_cast<QWidget*>(edSubParams), static_cast<QWidget*>(btnParamBrowse), static_cast<QWidget*>(lblParams)})
        control->setEnabled(m_view.paramsEnabled);
    // With these controls disabled the user cannot alter the shortcut name, so the comparison in
    // btnSaveClick finds it equal to m_view.shortcutName and no rename is tried.
    for (QWidget* control : {static_cast<QWidget*>(cbSystem), static_cast<QWidget*>(lblSource),
                             static_cast<QWidget*>(edShortcutName), static_cast<QWidget*>(lblShortcut)})
        control->setEnabled(m_view.dataSourcePart);
    {
        // Keeps changed() from running while the list is rebuilt. The blocker covers this block
        // only, so later edits by the user are reported again.
        const QSignalBlocker blocker(cbSystem);
        edShortcutName->setText(qt(m_view.shortcutName));
        cbSystem->clear();
        for (const std::string& name : m_view.systems)
            cbSystem->addItem(qt(name));
        // Set as edit text and not by index, so a data source that is not among the listed systems
        // is still shown and is kept by a save.
        cbSystem->setEditText(qt(m_view.system));
    }
    edPath->setText(qt(m_view.shownPath));
    // Reads the path back from edPath, so it must come after the path was set.
    showFileDate();
    // Comes last, so that the dialog opens with nothing to save, whatever the filling above has
    // triggered.
    btnSave->setEnabled(false);
}

// Static and free of dialog state: the result depends on the path, the file system and the default
// locale. An empty path gets the same text as a missing file.
QString TfrmProperties::fileDateText(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return QStringLiteral("File Not Found");
    const QLocale locale;
    // The long date format and the long time format are joined by a space into one format string,
    // so a single toString call produces both parts.
    return locale.toString(file.lastModified(), locale.dateFormat(QLocale::LongFormat) + QLatin1Char(' ') +
                                                    locale.timeFormat(QLocale::LongFormat));
}

void TfrmProperties::showFileDate()
{
    lblModDate->setText(fileDateText(edPath->text()));
}

void TfrmProperties::changed()
{
    btnSave->setEnabled(true);
}

void TfrmProperties::btnPathBrowseClick()
{
    FileRequest request;
    // The chooser starts in the folder of the current file: for "C:/HG/Mod.dll" that is "C:/HG".
    request.folder = QFileInfo(edPath->text()).path();
    request.filter = QStringLiteral("Program Files (*.exe, *.dll)|*.exe;*.dll|All Files (*.*)|*.*");
    request.filterIndex = 1;
    const std::optional<QString> file = chooseFile(this, request);
    // A cancelled chooser leaves the fields and the state of btnSave untouched.
    if (!file)
        return;
    edPath->setText(*file);
    // The working directory follows the chosen file and replaces what was entered before; choosing
    // "C:/Tools/a.exe" sets it to "C:/Tools".
    edWorkingDir->setText(QFileInfo(*file).path());
    showFileDate();
    changed();
}

void TfrmProperties::btnParamBrowseClick()
{
    FileRequest request;
    request.folder = QFileInfo(edSubParams->text()).path();
    request.filter = QStringLiteral("Program Files (*.exe, *.dll)|*.exe;*.dll|All Files (*.*)|*.*");
    request.filterIndex = 2;
    const std::optional<QString> file = chooseFile(this, request);
    if (!file)
        return;
    // The chosen file replaces the whole parameter text; it is not appended to it.
    edSubParams->setText(*file);
    changed();
}

// Moves the key tree of the shortcut from the old name to the new one below the same module key.
// It changes the registry only: the caller updates m_entryName after success and puts the old name
// back into the field after a failure.
bool TfrmProperties::renameShortcut()
{
    const std::string name = edShortcutName->text().toStdString();
    const std::string moduleKey = platform::joinKey(ConsolesKey, m_module);
    const std::string oldKey = platform::joinKey(moduleKey, m_view.shortcutName);
    const std::string newKey = platform::joinKey(moduleKey, name);
    // An existing target stops the rename before the move, so two shortcuts are never merged into
    // one key. An invalid name skips this test and ends as a failed move below.
    if (isValidKeyName(name) && m_registry.keyExists(newKey)) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("The shortcut name specified already exists."));
        return false;
    }
    // A name holding '\' would move the shortcut below another key: it is refused like a failed move.
    const MoveResult moved = isValidKeyName(name) && isValidKeyName(m_view.shortcutName)
                                 ? moveKeyTree(m_registry, oldKey, newKey)
                                 : MoveResult::Failed;
    // A refused move is reported with both keys first and then falls through to the general
    // message, so the user sees two messages; any other failure shows just the second.
    if (moved == MoveResult::Refused)
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Cannot move registry key |") + qt(oldKey) +
                                                   QStringLiteral("| to |") + qt(newKey) + QStringLiteral("|"));
    if (moved != MoveResult::Moved) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to rename shortcut."));
        return false;
    }
    return true;
}

void TfrmProperties::btnSaveClick()
{
    // The rename has to come before the save, because the values are written under the name in the
    // field. Saving first would put them under the new name while the old key tree was still
    // waiting to be moved there.
    if (edShortcutName->text().toStdString() != m_view.shortcutName) {
        if (!renameShortcut()) {
            edShortcutName->setText(qt(m_view.shortcutName));
            setModalResult(ui::ModalResult::Ok);
            return;
        }
        m_entryName = edShortcutName->text().toStdString();
    }
    PropertiesToSave values;
    values.module = m_module;
    values.shortcutName = edShortcutName->text().toStdString();
    // After renaming "Ledger" to "Books", autoStartName is "Books" and openedName is still
    // "Ledger"; without a rename both hold the same name.
    values.autoStartName = m_entryName;
    values.openedName = m_openedName;
    values.autoStart = ckDefault->isChecked();
    values.workingDir = edWorkingDir->text().toStdString();
    values.params = edSubParams->text().toStdString();
    values.system = cbSystem->currentText().toStdString();
    // edPath was filled from m_view.shownPath, so the path to store is decided from the field's
    // text together with the view that Init read.
    values.path = decidePath(edPath->text().toStdString(), m_view);
    saveShortcutProperties(m_registry, values);
    setModalResult(ui::ModalResult::Ok);
}

} // namespace hgframe
