#include "reports/Select.h"

#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/PointCount.h"
#include "reports/Settings.h"

#include "platform/Registry.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkeo {

namespace {

std::string textValue(platform::Registry& registry, std::string_view key, std::string_view name)
{
    platform::Result<std::string> text = registry.readString(key, name);
    return text ? *text : std::string();
}

//! The data sources a report can use: every key of HG\Systems except one that names a server but no storage
//! manager; "(none)" first.
std::vector<std::string> reportDataSources(platform::Registry& registry)
{
    std::vector<std::string> names;
    for (const std::string& name : registry.subkeyNames(SystemsKey)) {
        const std::string key = dataSourceKey(name);
        if (textValue(registry, key, "QNName").empty() && !textValue(registry, key, "ServerAddress").empty())
            continue;
        names.push_back(name);
    }
    names.emplace_back(NoDataSource);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TfrmSelect::TfrmSelect(TfrmMain* main) : ui::TForm(main, ui::FormKind::Window), m_main(main)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("Report Setup"));
    btnCreate = new QPushButton(QStringLiteral("Create"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Report Setup"), this));
    layout->addStretch(1);
    layout->addLayout(buttons);
    setCancelButton(btnCancel);
    ui::connect(btnCreate, &QPushButton::clicked, this, &TfrmSelect::btnCreateClick);
    ui::connect(btnCancel, &QPushButton::clicked, this, &TfrmSelect::btnCancelClick);
}

void TfrmSelect::Setup(TfrmMain& main)
{
    m_main = &main;
    SetupFailed = false;
    platform::Registry& registry = main.registry();
    const std::string lastSource = textValue(registry, PluginKey, "LastDataSource");
    DataSources = registry.keyExists(SystemsKey) ? reportDataSources(registry) : std::vector<std::string>{};
    if (DataSources.size() < 2) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("You must have at least one data source defined for\nArkelon/Efficiency "
                                      "Observer.  Choose the Configuration\nWizard or Data Source Manager to create "
                                      "one."));
        SetupFailed = true;
        return;
    }
    const auto last = std::find_if(DataSources.begin(), DataSources.end(), [&](const std::string& name) {
        return QString::fromStdString(name).compare(QString::fromStdString(lastSource), Qt::CaseInsensitive) == 0;
    });
    SelectedSource = last != DataSources.end() ? *last : DataSources.front();

    if (main.NoReportYet || main.LastReport.Style == StyleActivityLogGraph) {
        startFromDefaults();
        main.LastReport = ChartDef;
        return;
    }
    ChartDef = main.LastReport;
    const bool known = std::find(DataSources.begin(), DataSources.end(), ChartDef.SourceName) != DataSources.end();
    SelectedSource = known ? ChartDef.SourceName : std::string(NoDataSource);
    SourceSettings& current = pluginState().Current;
    if (known)
        LoadSourceSettings(registry, SelectedSource, current);
    if (isPerLibraryReport(ChartDef.ReportNumber))
        ChartDef.SeriesCount = current.Libraries;
}

void TfrmSelect::startFromDefaults()
{
    SourceSettings& current = pluginState().Current;
    LoadSourceSettings(m_main->registry(), SelectedSource, current);
    ChartDef = TChartDef{};
    ChartDef.DataPath = current.DataPath;
    ChartDef.Prefix = current.DefaultPrefix;
    ChartDef.LayoutPath = current.LayoutPath;
    ChartDef.SourceName = SelectedSource == NoDataSource ? "Custom (" + current.DefaultPrefix + ")" : SelectedSource;
    const QDate today = QDate::currentDate();
    ChartDef.EndYear = int16_t(today.year());
    ChartDef.EndMonth = int16_t(today.month());
    ChartDef.EndDay = int16_t(today.day());
    ChartDef.StartYear = ChartDef.EndYear;
    ChartDef.StartMonth = ChartDef.EndMonth;
    ChartDef.StartDay = 1;
    ChartDef.StartQuarter = TimeToQuarter(DefaultAllDay.substr(0, 5)).value_or(0);
    ChartDef.EndQuarter = TimeToQuarter(DefaultAllDay.substr(6, 5)).value_or(QuartersPerDay - 1);
}

void TfrmSelect::btnCreateClick()
{
    if (ChartDef.ReportNumber == 0) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("No report type selected."));
        return;
    }
    if (ChartDef.ReportNumber == UserDefinedReport && ChartDef.Measures[0] == -1) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("No measures selected for user defined report."));
        return;
    }
    ChartDef.PointCount = CountPoints(ChartDef);
    bool asked = false;
    while ((ChartDef.Style == StyleCorrelation || ChartDef.Style == StyleTrend) && ChartDef.PointCount > MaxPoints &&
           ChartDef.SummaryLevel < LevelCombined) {
        if (!asked) {
            const QPointer<TfrmSelect> self(this);
            const ui::ModalResult answer = ui::messageBox(
                ui::MessageKind::Warning,
                QStringLiteral("The summary level selected results in too many\rpoints to graph.  Click OK to "
                               "automatically increase\rthe summary level or CANCEL to manually reselect."),
                {ui::ModalResult::Ok, ui::ModalResult::Cancel});
            if (!self || answer != ui::ModalResult::Ok)
                return;
            asked = true;
        }
        ++ChartDef.SummaryLevel;
        ChartDef.PointCount = CountPoints(ChartDef);
    }
    if (ChartDef.PointCount == 0) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("The report selection made resulted in\rno data points.  Please reselect."));
        return;
    }
    if (!m_main)
        return;
    m_main->LastReport = ChartDef;
    m_main->NoReportYet = false;
    platform::Registry& registry = m_main->registry();
    if (registry.keyExists(PluginKey)) {
        const SourceSettings& current = pluginState().Current;
        registry.writeDword(PluginKey, "Devices", uint32_t(current.Devices));
        registry.writeDword(PluginKey, "Libraries", uint32_t(current.Libraries));
        registry.writeString(PluginKey, "DataPath", ChartDef.DataPath);
        registry.writeString(PluginKey, "DefaultPrefix", ChartDef.Prefix);
        registry.writeString(PluginKey, "LayoutPath", ChartDef.LayoutPath);
        registry.writeString(PluginKey, "LastDataSource", ChartDef.SourceName);
    }
    setModalResult(ui::ModalResult::Ok);
}

void TfrmSelect::btnCancelClick()
{
    setModalResult(ui::ModalResult::Cancel);
}

} // namespace arkeo
