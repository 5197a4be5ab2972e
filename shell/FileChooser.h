// The file and folder choosers of the shell's dialogs. In the program they are Qt's file dialogs; a test puts a
// chooser of its own in their place, so that a dialog's "..." button runs without a person.
//
// Filters are written as "Description|patterns|Description|patterns", patterns separated by ';' ("Program Files
// (*.exe)|*.exe|All Files (*.*)|*.*"); "*.*" matches every file.
//
// Threading: GUI thread only.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace hgframe {

struct FileRequest
{
    enum class Kind
    {
        OpenFile,
        Directory,
    };
    Kind kind = Kind::OpenFile;
    QString folder;      //!< where the dialog starts
    QString filter;      //!< OpenFile only
    int filterIndex = 1; //!< the filter selected first, counted from 1
};

//! The chosen file or folder; std::nullopt when the dialog was cancelled.
using FileChooser = std::function<std::optional<QString>(QWidget* parent, const FileRequest& request)>;

//! Routes the choosers to `chooser` (empty: Qt's dialogs again) and returns the one routed to before.
FileChooser setFileChooser(FileChooser chooser);
std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request);

//! The filter in Qt's form: "Program Files (*.exe);;All Files (*)".
QString qtFileFilter(const QString& filter);

} // namespace hgframe
