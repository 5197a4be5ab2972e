// The workstation's error codes: the table's texts as the boxes show them, the codes of system error numbers, and
// an error number without a code shown as itself with the system's text.
#include "admin/storage/WorkstationErrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace arkadmin::storage {
namespace {

TEST(WorkstationErrors, TheTableKeepsItsTextsExactly)
{
    EXPECT_EQ(workstationErrorText(2), "File not found");
    EXPECT_EQ(workstationErrorText(29), "Write fault error.  Check media and try again.");
    EXPECT_EQ(workstationErrorText(81), "Duplicate FCB\terror.");
    EXPECT_EQ(workstationErrorText(109), "What we have here is a broken pipe.  Did you get any on you?");
    EXPECT_EQ(workstationErrorText(208), "File name and path combination is too long.");
    EXPECT_EQ(workstationErrorText(10), "");
}

TEST(WorkstationErrors, SystemErrorsMapToTheirCodes)
{
    const std::pair<int, int> cases[] = {
        {ENOENT, 2},   {ENOTDIR, 3}, {EMFILE, 4},   {EACCES, 5},   {EPERM, 5},
        {EBADF, 6},    {ENOMEM, 8},  {EROFS, 19},   {EIO, 31},     {EBUSY, 32},
        {ETXTBSY, 32}, {EEXIST, 80}, {ENOSPC, 112}, {EDQUOT, 112}, {ENAMETOOLONG, 208},
    };
    for (const auto& [err, code] : cases) {
        const WorkstationError error = workstationError(err);
        EXPECT_EQ(error.code, code) << err;
        EXPECT_EQ(error.text, workstationErrorText(code)) << err;
    }
    const WorkstationError other = workstationError(EXDEV);
    EXPECT_EQ(other.code, EXDEV);
    EXPECT_EQ(other.text, std::strerror(EXDEV));
    EXPECT_FALSE(other.text.empty());
}

} // namespace
} // namespace arkadmin::storage
