/*
 * Joins and splits captions of module and shortcut names around one separator.
 */
#include "shell/ShortcutCaption.h"

namespace hgframe {

std::string shortcutCaption(std::string_view module, std::string_view shortcut)
{
    std::string caption(module);
    if (!shortcut.empty())
        caption.append(CaptionSeparator).append(shortcut);
    return caption;
}

ShortcutName splitShortcutCaption(std::string_view caption)
{
    // The first separator decides: "a - b - c" gives module "a" and shortcut "b - c".
    const size_t at = caption.find(CaptionSeparator);
    if (at == std::string_view::npos)
        return {std::string(caption), {}};
    return {std::string(caption.substr(0, at)),
            std::string(caption.substr(at + CaptionSeparator.size(), MaxCaptionShortcutName))};
}

} // namespace hgframe
