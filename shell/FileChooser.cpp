#include "shell/FileChooser.h"

#include <QFileDialog>
#include <QStringList>

namespace hgframe {

namespace {

FileChooser& installedChooser()
{
    static FileChooser s_chooser;
    return s_chooser;
}

std::optional<QString> qtChooser(QWidget* parent, const FileRequest& request)
{
    QString chosen;
    if (request.kind == FileRequest::Kind::Directory) {
        chosen = QFileDialog::getExistingDirectory(parent, {}, request.folder);
    } else {
        const QString filters = qtFileFilter(request.filter);
        QString selected = filters.split(QStringLiteral(";;")).value(request.filterIndex - 1);
        chosen = QFileDialog::getOpenFileName(parent, {}, request.folder, filters, &selected);
    }
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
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

} // namespace hgframe
