// The shell's dialogs use the programs' file and folder choosers (ui/FileChooser.h) under their own names. The
// shell's test seam answers with one file or folder.
//
// Threading: GUI thread only.
#pragma once

#include "ui/FileChooser.h"

namespace hgframe {

using ui::chooseFile;
using ui::FileRequest;
using ui::programFileRequest;
using ui::qtFileFilter;
using ui::setUpFileDialog;

//! The chosen file or folder; std::nullopt when the dialog was cancelled.
using FileChooser = std::function<std::optional<QString>(QWidget* parent, const FileRequest& request)>;

//! Routes the choosers to `chooser` (empty: Qt's dialogs again) and returns the one routed to before through
//! this function.
FileChooser setFileChooser(FileChooser chooser);

} // namespace hgframe
