// The storage manager's privileges as the administration plug-in keeps them: one bit of a 32-bit mask per named
// privilege, the test every dialog makes before it offers an operation, and the conversion of the privilege list
// of the user information. ALLPRIVILEGE passes every test.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace arkadmin {

//! The privilege names; bit i of a mask stands for name i.
inline constexpr std::array<std::string_view, 32> PrivNames = {
    "ACCOUNT",  "ANYACCOUNT", "ANYGROUP", "ALLPRIVILEGE", "SHOACCOUNT", "COPY",     "SHOFILE",    "DELETE",
    "FILE",     "GET",        "GROUP",    "LOCK",         "OPERATOR",   "PUT",      "SCHEDULE",   "SERVICE",
    "SHOW",     "SYSTEM",     "SHOGROUP", "ANYFILE",      "ATF",        "VTF",      "VRAM",       "RECORD",
    "SETGROUP", "MESSAGE",    "PASSWORD", "ALLOCATION",   "CONSOLE",    "SQLADMIN", "SQLEXECUTE", "SQLCOMMAND",
};

//! The bits of the mask, by name.
namespace Priv {
inline constexpr uint32_t bit(int index)
{
    return uint32_t(1) << index;
}
inline constexpr uint32_t ACCOUNT = bit(0), ANYACCOUNT = bit(1), ANYGROUP = bit(2), ALLPRIVILEGE = bit(3),
                          SHOACCOUNT = bit(4), COPY = bit(5), SHOFILE = bit(6), DELETE = bit(7), FILE = bit(8),
                          GET = bit(9), GROUP = bit(10), LOCK = bit(11), OPERATOR = bit(12), PUT = bit(13),
                          SCHEDULE = bit(14), SERVICE = bit(15), SHOW = bit(16), SYSTEM = bit(17), SHOGROUP = bit(18),
                          ANYFILE = bit(19), ATF = bit(20), VTF = bit(21), VRAM = bit(22), RECORD = bit(23),
                          SETGROUP = bit(24), MESSAGE = bit(25), PASSWORD = bit(26), ALLOCATION = bit(27),
                          CONSOLE = bit(28), SQLADMIN = bit(29), SQLEXECUTE = bit(30), SQLCOMMAND = bit(31);
} // namespace Priv

//! How the required bits are tested (the numbers are those the callers pass).
enum class PrivMode : int
{
    Any = 0, //!< at least one of the required bits
    All = 1, //!< every required bit
};

//! Whether `privs` holds what `required` asks in that mode; ALLPRIVILEGE always passes, and so does a mode that is
//! neither Any nor All.
bool HasPrivs(uint32_t privs, uint32_t required, int mode);
inline bool HasPrivs(uint32_t privs, uint32_t required, PrivMode mode)
{
    return HasPrivs(privs, required, int(mode));
}

//! The mask of a comma-separated privilege list (the text between the parentheses of the user information's
//! PRIVILEGE element): "\" removed, items trimmed, only exact upper-case names count, unknown names are ignored.
uint32_t ParsePrivileges(std::string_view list);

} // namespace arkadmin
