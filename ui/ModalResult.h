// The result a modal form or a message box ends with. The numbers are those the form library used, which some
// callers compare against as plain integers ("modal result OK (1)").
#pragma once

namespace ui {

enum class ModalResult : int
{
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

} // namespace ui
