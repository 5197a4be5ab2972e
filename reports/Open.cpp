/*
 * Lets the user settle on one PDF file name and leaves it in RawFileName for whoever opened the
 * dialog. The constructor builds the controls and ends with FormCreate, which fills the source
 * list and loads the first source's settings into the shared pluginState().Current. From there
 * Open derives the name from those settings and the date, while Browse takes it from a file
 * chooser. Both ways end in an Ok result, and FormCloseQuery lets that through only when a name
 * was found.
 */
#include "reports/Open.h"

#include "reports/DataFiles.h"
#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/Settings.h"

#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/DialogService.h"
#include "ui/FileChooser.h"
#include "ui/Handlers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkeo {

TfrmOpen::TfrmOpen(TfrmMain& main) : ui::TForm(&main, ui::FormKind::Window), m_main(&main)
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Open PDF File"));
    auto* group = new QGroupBox(QStringLiteral("Data selection"), this);
    cbSystems = new QComboBox(group);
    cbSystems->setObjectName(QStringLiteral("cbSystems"));
    dpDate = new QDateEdit(group);
    dpDate->setObjectName(QStringLiteral("dpDate"));
    dpDate->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    auto* fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("Data source:"), cbSystems);
    fields->addRow(QStringLiteral("Date:"), dpDate);
    btnOpen = new QPushButton(QStringLiteral("Open"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnBrowse = new QPushButton(QStringLiteral("Browse ..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBrowse);
    buttons->addStretch(1);
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // The handlers run first; the buttons' results then close the dialog.
    ui::connect(btnOpen, &QPushButton::clicked, this, &TfrmOpen::btnOpenClick);
    ui::connect(btnBrowse, &QPushButton::clicked, this, &TfrmOpen::btnBrowseClick);
    ui::connect(cbSystems, &QComboBox::currentIndexChanged, this, &TfrmOpen::cbSystemsChange);
    setButtonModalResult(btnOpen, ui::ModalResult::Ok);
    // Browse carries Ok just as Open does, so picking a file closes the dialog at once. A
    // cancelled pick leaves RawFileName empty, and FormCloseQuery then keeps the dialog open.
    setButtonModalResult(btnBrowse, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnOpen);
    setCancelButton(btnCancel);
    // Runs last because it fills and enables the controls created above.
    FormCreate();
}

void TfrmOpen::FormCreate()
{
    Browsed = false;
    dpDate->setDate(QDate::currentDate());
    RawDay = 1;
    std::vector<std::string> names;
    platform::Registry& registry = m_main->registry();
    if (registry.keyExists(SystemsKey)) {
        names = registry.subkeyNames(SystemsKey);
        // The entry for no source is sorted in with the real ones; the code below and
        // cbSystemsChange treat index 0 as that entry.
        names.emplace_back(NoDataSource);
        std::sort(names.begin(), names.end());
    }
    // Adding the first item and setting the index would each fire cbSystemsChange; with signals
    // blocked until the function returns, the settings are loaded once, by the explicit call
    // below.
    const QSignalBlocker quiet(cbSystems);
    for (const std::string& name : names)
        cbSystems->addItem(QString::fromStdString(name));
    // Fewer than two entries means there is no real source to open from. With two or more,
    // names[1] below is the entry shown at index 1.
    if (cbSystems->count() < 2) {
        cbSystems->setCurrentIndex(0);
        btnOpen->setEnabled(false);
        dpDate->setEnabled(false);
        return;
    }
    cbSystems->setCurrentIndex(1);
    LoadSourceSettings(registry, names[1], pluginState().Current);
    btnOpen->setEnabled(true);
    dpDate->setEnabled(true);
}

void TfrmOpen::cbSystemsChange()
{
    // Index 0 and the -1 of an empty list load nothing. A load replaces the shared settings, so
    // the other windows see the new source even if this dialog is then cancelled.
    if (cbSystems->currentIndex() > 0 && m_main)
        LoadSourceSettings(m_main->registry(), cbSystems->currentText().toStdString(), pluginState().Current);
}

void TfrmOpen::btnBrowseClick()
{
    ui::FileRequest request;
    request.title = QStringLiteral("PDF File Selection");
    request.folder = QString::fromStdString(pluginState().Current.DataPath);
    request.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
    const std::optional<QString> chosen = ui::chooseFile(this, request);
    Browsed = chosen.has_value();
    // A cancelled chooser also clears a name left from an earlier attempt. RawDay is not touched
    // here, so a browsed file keeps the day set before, 1 at the start.
    RawFileName = chosen ? chosen->toStdString() : std::string();
    btnOpen->setEnabled(Browsed);
}

void TfrmOpen::btnOpenClick()
{
    // A browsed name must not be replaced by one built from the date.
    if (!Browsed)
        BuildFileName();
}

void TfrmOpen::BuildFileName()
{
    const QDate date = dpDate->date();
    // The file name holds only year and month, so the day travels separately: for 17 May the
    // month's file is opened and RawDay is 17.
    RawDay = int16_t(date.day());
    const SourceSettings& current = pluginState().Current;
    // Found without regard to case: the file copy writes ".PDF".
    const std::string name = current.DefaultPrefix + monthDigits(date.year(), date.month()) + ".pdf";
    RawFileName = platform::findFileNoCase(current.DataPath, name).string();
}

void TfrmOpen::FormCloseQuery(bool& canClose)
{
    // Cancel passes even without a name; only an Ok with nothing to open is held back.
    if (modalResult() == ui::ModalResult::Ok && RawFileName.empty()) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("No PDF File has been selected. Enter selection\ncriteria for the desired PDF, "
                                      "use Browse to \nsearch your files, or click Cancel"));
        canClose = false;
    }
}

} // namespace arkeo
