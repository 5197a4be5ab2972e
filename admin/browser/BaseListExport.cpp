// Export List on the browser's list in front: its column captions and rows written as a CSV file the user
// chooses. Inner quotes are doubled (csvLine), so that a value with a quote cannot break the file's columns; the
// view list writes each view's whole text in place of the shortened one it shows.
#include "admin/browser/Base.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/ListExport.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/FileChooser.h"

#include <fstream>

namespace arkadmin {

namespace {

constexpr int kViewTextSubItem = 2;

} // namespace

void TfrmBase::ExportListCSV()
{
    auto* list = dynamic_cast<ui::TListView*>(frontControl());
    if (!list)
        return;
    if (list->count() == 0) {
        GenFuncs::ShowErrorBox("There are no items in the list to export.");
        return;
    }
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    request.folder = QString::fromStdString(AdminPrefs.ScriptDir);
    request.filter = QStringLiteral("Export files (*.csv)|*.csv");
    request.defaultExtension = QStringLiteral("csv");
    const QPointer<TfrmBase> self(this);
    const std::optional<QString> file = ui::chooseFile(this, request);
    if (!self || !file || file->isEmpty())
        return;
    screenCursor(ui::Cursor::HourGlass);
    std::ofstream out(file->toStdString(), std::ios::binary | std::ios::trunc);
    std::vector<std::string> fields;
    for (int column = 0; column < list->columnCount(); ++column)
        fields.push_back(list->column(column).caption.trimmed().toStdString());
    out << GenFuncs::csvLine(fields) << "\r\n";
    const bool views = list == lvGeneral && title() == QLatin1String("  Views");
    for (int index = 0; index < list->count(); ++index) {
        const ui::TListItem* row = list->item(index);
        fields = {row->Caption().toStdString()};
        const QStringList subItems = row->SubItems();
        for (qsizetype sub = 0; sub < subItems.size(); ++sub)
            fields.push_back(views && sub == kViewTextSubItem ? ViewTextOf(row) : subItems[sub].toStdString());
        out << GenFuncs::csvLine(fields) << "\r\n";
    }
    out.close();
    screenCursor(ui::Cursor::Default);
    if (!out) {
        GenFuncs::ShowErrorBox("Could not write " + file->toStdString() + ".");
        return;
    }
    setStatusText(" List exported to " + *file + "...");
}

} // namespace arkadmin
