/*
 * Stateless helpers that fill and check the fields of the file-operation dialogs; the name lists
 * that vsetsOfDirectory and plainFSETNames draw from a reply have the form fillBox takes.
 */
#include "admin/storage/FileOperationControls.h"

#include "admin/browser/Base.h"
#include "admin/frame/GenFuncs.h"
#include "admin/frame/Main.h"
#include "admin/storage/FileDialogReaders.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <charconv>

namespace arkadmin {

QLineEdit* fileNameField(const char* objectName)
{
    auto* field = new QLineEdit(QString::fromLatin1(kCaseSensitive));
    field->setObjectName(QString::fromLatin1(objectName));
    field->setMaxLength(56);
    return field;
}

bool noFileName(const QLineEdit& field)
{
    const QString name = field.text().trimmed();
    return name.isEmpty() || name == QLatin1String(kCaseSensitive);
}

TfrmBase* browserOf(const TfrmMain* main)
{
    // The result is also null when frmBase is empty or holds another type, so callers must test
    // it.
    return main ? dynamic_cast<TfrmBase*>(main->frmBase.data()) : nullptr;
}

void fillBox(QComboBox& box, const std::vector<std::string>& names, bool starFirst, const std::string& select)
{
    box.clear();
    if (starFirst)
        box.addItem(QStringLiteral("*"));
    for (const std::string& name : names)
        box.addItem(QString::fromStdString(name));
    // The match is exact and case-sensitive. With "*" first and names A and B, selecting B gives
    // index 2; selecting C finds nothing and falls back to index 0. An empty box gets -1.
    const int at = select.empty() ? -1 : box.findText(QString::fromStdString(select));
    box.setCurrentIndex(at >= 0 ? at : (box.count() > 0 ? 0 : -1));
}

bool versionInRange(const std::string& version, int lowest)
{
    if (version == "*")
        return true;
    // The whole text must be one number. With a lowest of -32767, "-5" passes, while "-40000",
    // "3", "-5x" and an empty text fail; a number too large for int fails through the error code.
    int value = 1;
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), value);
    return error == std::errc() && end == version.data() + version.size() && value >= lowest && value <= 0;
}

std::vector<std::string> vsetsOfDirectory(const std::string& reply, std::string_view directory, bool plain)
{
    std::vector<std::string> names;
    if (!plain)
        GenFuncs::ParseVSETList(reply, directory, names);
    else
        for (const PlainRecord& record : PlainRecord::all(reply, "VSET"))
            if (record.text("DIRECTORY") == directory)
                names.push_back(record.text("VSET"));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> plainFSETNames(std::string_view listing)
{
    std::vector<std::string> names;
    for (const PlainRecord& record : PlainRecord::all(listing, "FSET"))
        names.push_back(record.text("FSET"));
    return names;
}

std::string sessionDefault(const std::string& value)
{
    // The comparison is exact, so "None" would pass through as a real name.
    return value == "none" ? std::string() : value;
}

} // namespace arkadmin
