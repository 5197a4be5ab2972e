#include "ui/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>

namespace ui {

namespace {

FileChooser& installedChooser()
{
    static FileChooser s_chooser;
    return s_chooser;
}

std::optional<QString> qtChooser(QWidget* parent, const FileRequest& request)
{
    if (request.kind == FileRequest::Kind::Directory) {
        const QString chosen = QFileDialog::getExistingDirectory(parent, {}, request.folder);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }
    // On the heap and watched: the parent may go while the dialog runs, and takes the dialog with it.
    const QPointer<QFileDialog> dialog = new QFileDialog(parent, {}, request.folder);
    setUpFileDialog(*dialog, request);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (!accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

} // namespace

FileChooser setFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(installedChooser());
    installedChooser() = std::move(chooser);
    return previous;
}

std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request)
{
    if (const FileChooser& chooser = installedChooser())
        return chooser(parent, request);
    return qtChooser(parent, request);
}

FileRequest programFileRequest(const QString& folder)
{
    FileRequest request;
    request.folder = folder;
    request.filter = QStringLiteral("Programs (executable files)|*|All Files (*.*)|*.*");
    request.executableFilter = 1;
    return request;
}

void setUpFileDialog(QFileDialog& dialog, const FileRequest& request)
{
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = qtFileFilter(request.filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    if (request.executableFilter > 0) {
        // Only the dialog's own widgets honour the executable entry filter.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const QDir::Filters all = dialog.filter() & ~QDir::Executable;
        const QString executables = filters.value(request.executableFilter - 1);
        const auto follow = [&dialog, all, executables](const QString& selected) {
            dialog.setFilter(selected == executables ? all | QDir::Executable : all);
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
        follow(filters.value(request.filterIndex - 1));
    }
    dialog.selectNameFilter(filters.value(request.filterIndex - 1));
}

QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        if (const qsizetype bracket = description.indexOf(QLatin1Char('(')); bracket >= 0)
            description = description.left(bracket).trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace ui
