// The FSET lists the file-operation dialogs fill from "SHOW FSET * /VSET=<vset>": one piece at a time through the
// dialog's collector, the box emptied at the first piece, a list cut at the limit used as far as it came, and the
// older build's plain listing read by keyword.
//
// Threading: GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QComboBox;

namespace arkadmin {

class TStorageDialog;

enum class FSETListStep
{
    Wait,    //!< more pieces to come
    Stopped, //!< not found, an advisory, a reply that is no document, or the dialog went with a box
    Whole,   //!< `names` holds the list; the request has ended
};

FSETListStep readFSETList(TStorageDialog& dialog, QComboBox& box, std::span<const uint8_t> message,
                          std::vector<std::string>& names);

} // namespace arkadmin
