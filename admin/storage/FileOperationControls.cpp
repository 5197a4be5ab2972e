#include "admin/storage/FileOperationControls.h"

#include "admin/browser/Base.h"
#include "admin/frame/Main.h"

#include <QComboBox>
#include <QLineEdit>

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
    return main ? dynamic_cast<TfrmBase*>(main->frmBase.data()) : nullptr;
}

void fillBox(QComboBox& box, const std::vector<std::string>& names, bool starFirst, const std::string& select)
{
    box.clear();
    if (starFirst)
        box.addItem(QStringLiteral("*"));
    for (const std::string& name : names)
        box.addItem(QString::fromStdString(name));
    const int at = select.empty() ? -1 : box.findText(QString::fromStdString(select));
    box.setCurrentIndex(at >= 0 ? at : (box.count() > 0 ? 0 : -1));
}

std::string sessionDefault(const std::string& value)
{
    return value == "none" ? std::string() : value;
}

} // namespace arkadmin
