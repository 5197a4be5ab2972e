/*
 * Turns failures of the plain conversion, parsing and export routines into what GUI callers
 * expect. The date conversion and the two name parsers show an error box and return a neutral
 * value, so their callers need no error path. List export first copies the Qt model into plain
 * strings, then hands them to the writer and throws if writing fails.
 */
#include "admin/frame/GenFuncs.h"

#include <QAbstractItemModel>

#include <system_error>

namespace arkadmin::GenFuncs {

DateTime ConvertToTDateTime(std::string_view text)
{
    if (const auto value = readPCDateTime(text))
        return *value;
    ShowErrorBox("ConvertToTDateTime was unable to convert invalid PC date: " + std::string(text));
    return defaultPCDateTime();
}

namespace {

int addNames(const platform::Result<NameList>& result, std::string_view id, std::vector<std::string>& list,
             bool countRecords)
{
    // Names are appended only past this check, so a failed reply leaves the list as it was.
    if (!result) {
        ShowErrorBox(result.error().text + " (" + std::string(id) + ")");
        return 0;
    }
    const NameList& names = result.value();
    list.insert(list.end(), names.names.begin(), names.names.end());
    // The two counts can differ: five VSET records with two in the wanted directory append two
    // names but return 5.
    return countRecords ? names.records : int(names.names.size());
}

} // namespace

int ParseFSETList(std::string_view reply, std::vector<std::string>& list)
{
    return addNames(readFSETNames(reply), "X104", list, false);
}

int ParseVSETList(std::string_view reply, std::string_view directory, std::vector<std::string>& list)
{
    return addNames(readVSETNames(reply, directory), "X107", list, true);
}

ListViewData listViewData(const QAbstractItemModel& model)
{
    ListViewData data;
    const int columns = model.columnCount();
    for (int column = 0; column < columns; ++column)
        data.columns.push_back(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    for (int row = 0; row < model.rowCount(); ++row) {
        std::vector<std::string> item;
        for (int column = 0; column < columns; ++column)
            item.push_back(model.index(row, column).data(Qt::DisplayRole).toString().toStdString());
        data.items.push_back(std::move(item));
    }
    return data;
}

bool ExportListView(std::string_view format, const std::filesystem::path& fileName, const QAbstractItemModel& model)
{
    const auto written = writeListExport(format, fileName, listViewData(model));
    // An unknown format arrives as the value false, not as an error, so it does not throw.
    if (!written)
        throw std::system_error(written.error().code, std::generic_category(), written.error().text);
    return written.value();
}

} // namespace arkadmin::GenFuncs
