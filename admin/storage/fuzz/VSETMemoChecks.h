// The checks on Move VSET's readers of the memo in its read's answer (the plain and the XML form), and on the
// command line the read memo goes into, for the own-session fuzz target.
#pragma once

#include <string_view>

namespace arkadmin::fuzz {

//! Reads the memo from `answer` both ways and aborts when a reader's result breaks what always holds: a plain
//! memo is made only of what follows "MEMO=" in the answer, in its order; a memo never holds a double quote; the
//! XML reader gives one of its outcomes with the fields that outcome fills; a memo put into "MOVE VSET" is either
//! refused or stands inside the one pair of double quotes of the line.
void checkVSETMemoReaders(std::string_view answer);

} // namespace arkadmin::fuzz
