#include "reports/Preferences.h"

#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/Settings.h"

#include "platform/Registry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkeo {

TfrmPreferences::TfrmPreferences(TfrmMain* main) : ui::TForm(main, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Arkelon/Efficiency Observer Preferences"));
    edtDataPath = new QLineEdit(this);
    edtDataPath->setObjectName(QStringLiteral("edtDataPath"));
    edtPrefix = new QLineEdit(this);
    edtPrefix->setObjectName(QStringLiteral("edtPrefix"));
    edtPrefix->setMaxLength(4);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Data path:"), edtDataPath);
    fields->addRow(QStringLiteral("File prefix:"), edtPrefix);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setCancelButton(btnCancel);

    // The first data source's settings, which also become the current ones.
    platform::Registry& registry = main->registry();
    const std::vector<std::string> names = registry.subkeyNames(SystemsKey);
    if (!names.empty()) {
        SourceSettings& current = pluginState().Current;
        LoadSourceSettings(registry, names.front(), current);
        edtDataPath->setText(QString::fromStdString(current.DataPath));
        edtPrefix->setText(QString::fromStdString(current.DefaultPrefix));
    }
}

} // namespace arkeo
