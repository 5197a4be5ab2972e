// The command line of a sequential open: GET for reading, PUT for writing, built from the open order's arguments.
// The file name is the only quoted value (an embedded '"' doubled); every other value (passwords, group, sets) is
// written bare, so a value that could end it early or start another qualifier is refused, not sent.
//
//   GET "name"/PASS=r/GROU=g:r/LOCK/WAIT/VER=-n
//   PUT/BINA "name"/NEWP=r:w:d/PASS=:w:d/GROU=g::w:d/ATF=n/EDC=n/LIMI=n/LOCK/NEW/UNLOCK/VTF=x/WAIT/RETEN=x/VER=-n/
//       FSET=f/VSET=v          (PUT/ASCI when the open asks for translation)
//
// Threading: none.
#pragma once

#include "qn/Status.h"
#include "qn/TransferOrders.h"

#include <optional>
#include <string>
#include <string_view>

namespace qn {

//! A value that is written bare into a command line: false when, without its trailing blanks, it holds a blank,
//! '"', '/', ':', ',', '=', ';', '!' or a control character.
bool isBareValue(std::string_view value);

//! The name or password fields of a sequential open that go into its command line bare: all acceptable.
bool openValuesAreBare(const OpenArguments& arguments);

//! The file name in double quotes, with every '"' in it doubled.
std::string quotedFileName(std::string_view name);

//! The command line of a sequential open on a session of this interface level; nullopt when a value that goes
//! into it bare is not acceptable.
std::optional<std::string> sequentialOpenLine(const OpenArguments& arguments, int32_t sessionLevel);

//! The same line as a trace may show it: passwords replaced by "suppressed".
std::string sequentialOpenLineForTrace(const OpenArguments& arguments, int32_t sessionLevel);

} // namespace qn
