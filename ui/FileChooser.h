// The file and folder choosers of every program's dialogs: open one file, open several, save (with a default
// extension and a prompt before replacing a file) and choose a folder (which the user may be allowed to create).
// In the programs they are Qt's file dialogs; a test puts a chooser of its own in their place, so that a dialog's
// "..." button runs without a person.
//
// Filters are written as "Description|patterns|Description|patterns", patterns separated by ';' ("Documents
// (*.pdf)|*.pdf|All Files (*.*)|*.*"); "*.*" matches every file, and a pattern matches names in either case
// (files copied from other systems carry upper-case extensions). Programs here carry no extension of their own:
// a filter may instead list the files one may run (executableFilter).
//
// Threading: GUI thread only.
#pragma once

#include "ui/Export.h"

#include <QString>
#include <QStringList>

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
        OpenFiles,
        Save,
        Directory,
    };
    Kind kind = Kind::OpenFile;
    QString folder;           //!< where the dialog starts
    QString filter;           //!< the file kinds only
    int filterIndex = 1;      //!< the filter selected first, counted from 1
    int executableFilter = 0; //!< the filter (counted from 1) that shows only files one may run; 0: none
    QString title;            //!< empty: the dialog's own
    QString fileName;         //!< the name proposed first
    QString defaultExtension; //!< Save: added to a name typed without one ("pdf")
    bool askOverwrite = true; //!< Save: ask before replacing a file
    bool mayCreate = false;   //!< Directory: the user may create a folder
};

//! The filter of programs: executable files, with all files beside it.
HG_UI_EXPORT FileRequest programFileRequest(const QString& folder);

//! The chosen files (one, except for OpenFiles) or folder; std::nullopt when the dialog was cancelled.
using FileChooser = std::function<std::optional<QStringList>(QWidget* parent, const FileRequest& request)>;

//! Routes the choosers to `chooser` (empty: Qt's dialogs again) and returns the one routed to before.
HG_UI_EXPORT FileChooser setFileChooser(FileChooser chooser);
//! The first chosen file or the folder.
HG_UI_EXPORT std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request);
HG_UI_EXPORT std::optional<QStringList> chooseFiles(QWidget* parent, const FileRequest& request);

//! The filter in Qt's form, each pattern in both cases: "Documents (*.pdf *.PDF);;All Files (*)".
HG_UI_EXPORT QString qtFileFilter(const QString& filter);

//! Sets a file dialog up for the request: its mode, title, filters, the first one selected, and the
//! executable-files filter following the filter the user selects.
HG_UI_EXPORT void setUpFileDialog(QFileDialog& dialog, const FileRequest& request);

} // namespace ui
