// Account privileges: the 32 names (bit i = name i), their four-letter abbreviations in commands, and the
// parenthesised list of full names that replies carry ("(SHOW,CONSOLE,ANYGROUP)", or "NONE").
#pragma once

#include "platform/Result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qnsim {

using PrivilegeMask = uint32_t;

inline constexpr std::array<std::string_view, 32> kPrivilegeNames = {
    "ACCOUNT",  "ANYACCOUNT", "ANYGROUP", "ALLPRIVILEGE", "SHOACCOUNT", "COPY",     "SHOFILE",    "DELETE",
    "FILE",     "GET",        "GROUP",    "LOCK",         "OPERATOR",   "PUT",      "SCHEDULE",   "SERVICE",
    "SHOW",     "SYSTEM",     "SHOGROUP", "ANYFILE",      "ATF",        "VTF",      "VRAM",       "RECORD",
    "SETGROUP", "MESSAGE",    "PASSWORD", "ALLOCATION",   "CONSOLE",    "SQLADMIN", "SQLEXECUTE", "SQLCOMMAND"};

//! The bit of a privilege given by its full name.
PrivilegeMask privilegeBit(std::string_view fullName);
//! Whether the mask holds the privilege; ALLPRIVILEGE holds every one.
bool holdsPrivilege(PrivilegeMask mask, std::string_view fullName);

//! Applies a privilege list to a mask: items separated by ",", optionally in parentheses; each a full name or its
//! first four letters (or more), "NO" before an item removes it, EVERY and NOEVERY set or clear all of them.
//! Items apply in order, so "(NOEVERY,NOALLP,SHOW)" leaves exactly SHOW. "NONE" alone clears all.
platform::Result<PrivilegeMask> applyPrivilegeList(PrivilegeMask mask, std::string_view list);
//! "(NAME,NAME,...)" in bit order, or "NONE".
std::string formatPrivileges(PrivilegeMask mask);

} // namespace qnsim
