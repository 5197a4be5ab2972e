/*
 * Adapts a chooser that answers with one path to the list-valued chooser of ui, keeping the
 * installed one in a function-local static.
 */
#include "shell/FileChooser.h"

namespace hgframe {

FileChooser setFileChooser(FileChooser chooser)
{
    static FileChooser s_installed;
    FileChooser previous = std::move(s_installed);
    s_installed = std::move(chooser);
    if (!s_installed) {
        ui::setFileChooser({});
        return previous;
    }
    // The static needs no capture, so the lambda calls whichever chooser is installed at that
    // moment.
    ui::setFileChooser([](QWidget* parent, const FileRequest& request) -> std::optional<QStringList> {
        const std::optional<QString> chosen = s_installed(parent, request);
        if (!chosen)
            return std::nullopt;
        return QStringList{*chosen};
    });
    return previous;
}

} // namespace hgframe
