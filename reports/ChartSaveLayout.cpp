// The chart window's layout commands: saving the report and its look as a layout, applying a layout's look.
#include "reports/Chart.h"

#include "reports/LayoutFile.h"
#include "reports/TemplateName.h"

#include "platform/Profile.h"
#include "ui/DialogService.h"

#include <QFileInfo>

namespace arkeo {

// Two dialogs run in turn: the first picks the file, the second, filled from that file, gives the
// section's name and description. Cancelling either one writes nothing.
void TfrmChart::SaveLayout()
{
    ui::FileRequest request = SaveDialog2;
    request.folder = QString::fromStdString(ChartDef.LayoutPath);
    request.fileName = QFileInfo(QString::fromStdString(ChartDef.LayoutFile)).fileName();
    // The window can be destroyed while a dialog is open. The QPointer then turns null, and the
    // code returns without touching a member.
    const QPointer<TfrmChart> self(this);
    const std::optional<QString> chosen = ui::chooseFile(this, request);
    if (!self || !chosen)
        return;
    const std::filesystem::path file = chosen->toStdString();
    const QPointer<TfrmTemplateName> dialog = new TfrmTemplateName(this);
    dialog->LoadLayouts(file);
    const ui::ModalResult result = dialog->ShowModal();
    if (!self || !dialog)
        return;
    const std::string name = dialog->LayoutName().toStdString();
    const std::string description = oneLine(dialog->LayoutDescription().toStdString());
    // Name and description are copied out before this. The delete comes ahead of the result check
    // so that a cancelled dialog is freed too.
    delete dialog.data();
    if (result != ui::ModalResult::Ok)
        return;
    std::vector<std::pair<std::string, std::string>> values = {{"Description", description}};
    for (auto& value : layoutReportValues(ChartDef))
        values.push_back(std::move(value));
    for (auto& value : chartLayoutValues(GSGraph1->settings(), GSGraph1->model(), LayoutKeep))
        values.push_back(std::move(value));
    // One rewrite of the file: a save that fails leaves it as it was.
    if (!platform::writeProfileSection(file, name, values))
        ui::messageBox(ui::MessageKind::Information, QStringLiteral("Unable to write to layout file."));
}

void TfrmChart::ApplyLayout()
{
    try {
        applyChartLayout(layoutSectionReader(ChartDef.LayoutFile, ChartDef.LayoutName), GSGraph1->settings(),
                         GSGraph1->model(), LayoutKeep);
    } catch (const LayoutValueError&) {
        ui::messageBox(ui::MessageKind::Information, QStringLiteral("Unable to apply graph values from layout."));
    }
    // Outside the try block, because values set before a LayoutValueError stay in the settings and
    // have to show on the chart as well.
    GSGraph1->redraw();
}

} // namespace arkeo
