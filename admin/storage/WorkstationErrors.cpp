/*
 * Turns a failed system call's errno into the code and text of a failure box by two linear table
 * searches: errno to code, then code to text. Both tables are constant, so the functions share no
 * changing state and can be called in any order.
 */
#include "admin/storage/WorkstationErrors.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace arkadmin::storage {

namespace {

// The array size must follow the rows: too many do not compile, too few leave zero entries at the
// end.
constexpr std::array<std::pair<int, std::string_view>, 49> s_texts{{
    {1, "INVALID_FUNCTION"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid Handle"},
    {7, "Arena trashed."},
    {8, "Insufficient memory"},
    {9, "INVALID_BLOCK"},
    {12, "INVALID_ACCESS"},
    {13, "INVALID_DATA"},
    {15, "Invalid drive specified"},
    {16, "CURRENT_DIRECTORY error"},
    {17, "NOT_SAME_DEVICE error"},
    {19, "Disk is write protected"},
    {20, "BAD_UNIT error"},
    {21, "Drive not ready"},
    {22, "Bad command"},
    {23, "CRC Failed"},
    {24, "BAD_LENGTH Error"},
    {25, "Seek Error"},
    {26, "Not a DOS disk."},
    {27, "Sector not found."},
    {29, "Write fault error.  Check media and try again."},
    {30, "Read fault error.  Check media and try again."},
    {31, "General Failure.  Check media and try again."},
    {32, "File sharing error"},
    {33, "File Lock error"},
    {34, "Invalid or incorrect disk"},
    {35, "No more FCBs available"},
    {36, "SHARING_BUFFER_EXCEEDED"},
    {50, "Operation is unsupported for this device."},
    {80, "File already exists."},
    {81, "Duplicate FCB\terror."},
    {83, "Interrupt 24 failed."},
    {88, "Error on Network during write operation."},
    {89, "No Process slots available.  Internal DOS error."},
    {95, "System process was interrupted."},
    {100, "Too many semaphores."},
    {107, "Swap disks in floppy drive."},
    {108, "The specified drive is in use by another process."},
    {109, "What we have here is a broken pipe.  Did you get any on you?"},
    {110, "Open or create failed due to explicit fail command."},
    {111, "Buffer overflow."},
    {112, "Disk is full."},
    {123, "Invalid DOS Filename specified."},
    {183, "File already exists."},
    {206, "Filename is invalid (not 8.3)"},
    {208, "File name and path combination is too long."},
}};

// Several errno values may share a code, as ENOSPC and EDQUOT both give 112. Each code used here
// needs a row in s_texts, or the failure would be shown with empty text.
constexpr std::array<std::pair<int, int>, 15> s_codes{{
    {ENOENT, 2},
    {ENOTDIR, 3},
    {EMFILE, 4},
    {EACCES, 5},
    {EPERM, 5},
    {EBADF, 6},
    {ENOMEM, 8},
    {EROFS, 19},
    {EIO, 31},
    {ETXTBSY, 32},
    {EBUSY, 32},
    {EEXIST, 80},
    {ENOSPC, 112},
    {EDQUOT, 112},
    {ENAMETOOLONG, 208},
}};

} // namespace

std::string_view workstationErrorText(int code)
{
    for (const auto& [number, text] : s_texts)
        if (number == code)
            return text;
    // Callers must handle the empty view; a found one points to a string literal and never
    // expires.
    return {};
}

WorkstationError workstationError(int err)
{
    for (const auto& [number, code] : s_codes)
        if (number == err)
            return {code, std::string(workstationErrorText(code))};
    // The number stays an errno here: on Linux an unlisted EPIPE returns 32 with the system's
    // text, while EBUSY returns 32 with "File sharing error". The text is copied at once, since
    // strerror may reuse its buffer.
    return {err, std::strerror(err)};
}

} // namespace arkadmin::storage
