// The file and folder choosers of the shell's and the plug-ins' dialogs. In the program they are Qt's file dialogs; a
// test puts a chooser of its own in their place, so that a dialog's "..." button runs without a person.
//
// Filters are written as "Description|patterns|Description|patterns", patterns separated by ';' ("Documents
// (*.pdf)|*.pdf|All Files (*.*)|*.*"); "*.*" matches every file. Programs here carry no extension of their own:
// a filter may instead list the files one may run (executableFilter).
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace ui {

struct FileRequest
{
    enum class Kind
    {
        OpenFile,
        Directory,
    };
    Kind kind = Kind::OpenFile;
    QString folder;           //!< where the dialog starts
    QString filter;           //!< OpenFile only
    int filterIndex = 1;      //!< the filter selected first, counted from 1
    int executableFilter = 0; //!< the filter (counted from 1) that shows only files one may run; 0: none
};

//! The filter of programs: executable files, with all files beside it.
HG_UI_EXPORT FileRequest programFileRequest(const QString& folder);

//! The chosen file or folder; std::nullopt when the dialog was cancelled.
using FileChooser = std::function<std::optional<QString>(QWidget* parent, const FileRequest& request)>;

//! Routes the choosers to `chooser` (empty: Qt's dialogs again) and returns the one routed to before.
HG_UI_EXPORT FileChooser setFileChooser(FileChooser chooser);
HG_UI_EXPORT std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request);

//! The filter in Qt's form: "Documents (*.pdf);;All Files (*)".
HG_UI_EXPORT QString qtFileFilter(const QString& filter);

//! Sets a file dialog up for the request: its filters, the first one selected, and the executable-files filter
//! following the filter the user selects.
HG_UI_EXPORT void setUpFileDialog(QFileDialog& dialog, const FileRequest& request);

} // namespace ui
