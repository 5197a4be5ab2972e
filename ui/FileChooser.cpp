/*
 * Turns a FileRequest into a configured file dialog, unless a chooser is installed, which then
 * gets the request untouched. chooseFile() is built on chooseFiles(), so both take the same route.
 * For Qt's dialog, setUpFileDialog() applies the request and qtFileFilter() translates its filter
 * text. Filter numbers in a request count from 1, while the translated list counts from 0.
 */
#include "ui/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace ui {

namespace {

// An empty function stands for Qt's dialogs.
FileChooser& installedChooser()
{
    static FileChooser s_chooser;
    return s_chooser;
}

std::optional<QStringList> qtChooser(QWidget* parent, const FileRequest& request)
{
    // On the heap and watched: the parent may go while the dialog runs, and takes the dialog with it.
    const QPointer<QFileDialog> dialog = new QFileDialog(parent, request.title, request.folder);
    setUpFileDialog(*dialog, request);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Null here means the dialog was destroyed during exec(), so this test must come before the
    // dialog is used again.
    if (!dialog)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (!accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

QFileDialog::FileMode fileMode(FileRequest::Kind kind)
{
    switch (kind) {
    case FileRequest::Kind::OpenFiles:
        return QFileDialog::ExistingFiles;
    case FileRequest::Kind::Save:
        return QFileDialog::AnyFile;
    case FileRequest::Kind::Directory:
        return QFileDialog::Directory;
    case FileRequest::Kind::OpenFile:
        break;
    }
    return QFileDialog::ExistingFile;
}

} // namespace

FileChooser setFileChooser(FileChooser chooser)
{
    // The moved-from function is overwritten at once. If Qt's dialogs were in use, the result is
    // empty, and passing it back selects them again.
    FileChooser previous = std::move(installedChooser());
    installedChooser() = std::move(chooser);
    return previous;
}

std::optional<QStringList> chooseFiles(QWidget* parent, const FileRequest& request)
{
    if (const FileChooser& chooser = installedChooser())
        return chooser(parent, request);
    return qtChooser(parent, request);
}

std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request)
{
    const std::optional<QStringList> chosen = chooseFiles(parent, request);
    // An installed chooser may return an empty list, which counts as cancelled here; constFirst()
    // needs an element.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen->constFirst();
}

FileRequest programFileRequest(const QString& folder)
{
    FileRequest request;
    request.folder = folder;
    // Both entries match every name, so they differ only in the executable check, tied to the
    // first by executableFilter. They become "Programs (*)" and "All Files (*)", and the differing
    // texts let setUpFileDialog() tell them apart.
    request.filter = QStringLiteral("Programs (executable files)|*|All Files (*.*)|*.*");
    request.executableFilter = 1;
    return request;
}

void setUpFileDialog(QFileDialog& dialog, const FileRequest& request)
{
    dialog.setFileMode(fileMode(request.kind));
    dialog.setAcceptMode(request.kind == FileRequest::Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.kind == FileRequest::Kind::Save) {
        dialog.setDefaultSuffix(request.defaultExtension);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.askOverwrite);
    }
    if (request.kind == FileRequest::Kind::Directory) {
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::ReadOnly, !request.mayCreate);
        // Folders have no name filters, so the rest does not apply.
        return;
    }
    const QStringList filters = qtFileFilter(request.filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    if (request.executableFilter > 0) {
        // Only the dialog's own widgets honour the executable entry filter.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The base filter without the executable flag, kept so that switching to another entry can
        // drop the flag again.
        const QDir::Filters all = dialog.filter() & ~QDir::Executable;
        // value() gives an empty string for a number outside the list instead of failing.
        const QString executables = filters.value(request.executableFilter - 1);
        const auto follow = [&dialog, all, executables](const QString& selected) {
            dialog.setFilter(selected == executables ? all | QDir::Executable : all);
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
        // The signal reports the user's later choices, so the starting entry is applied by hand.
        follow(filters.value(request.filterIndex - 1));
    }
    dialog.selectNameFilter(filters.value(request.filterIndex - 1));
}

QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes description and patterns in pairs; a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The bracket is cut because a new one with the full pattern list is appended below.
        if (const qsizetype bracket = description.indexOf(QLatin1Char('(')); bracket >= 0)
            description = description.left(bracket).trimmed();
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // As a wildcard "*.*" would demand a dot and miss names without an extension.
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
            // Adds the pattern as written, in lower and in upper case, skipping repeats: "*.pdf"
            // gives "*.pdf *.PDF", "*.Doc" gives three forms and "*" stays single.
            for (const QString& form : {pattern, pattern.toLower(), pattern.toUpper()})
                if (!patterns.contains(form))
                    patterns << form;
        }
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace ui
