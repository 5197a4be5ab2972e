// The workstation's error codes as the file transfer dialog shows them: a table of codes and their texts, and the
// code a system error number (errno) corresponds to. An error number without a code of the table is shown as its
// own number with the system's text, so that a box never names a failure without saying what it was.
//
// No Qt; no state.
#pragma once

#include <string>
#include <string_view>

namespace arkadmin::storage {

//! The table's text of the code; empty for a code not in the table.
std::string_view workstationErrorText(int code);

//! The code and text a failure with that errno is shown with.
struct WorkstationError
{
    int code = 0;
    std::string text;
};
WorkstationError workstationError(int err);

} // namespace arkadmin::storage
