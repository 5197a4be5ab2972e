// The FILEINFO document of one file-information entry: one line, no white space between the elements, the texts
// escaped as XML text and the numbers in decimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eoxfer {

//! entryText: the 175-byte entry record of the query; setNames: VSET at 0, FSET at 9; attributes: 25 values.
std::string fileInfoDocument(const char* entryText, const char* setNames, const int32_t* attributes);

//! The text with &, <, >, " and ' as XML entities.
std::string xmlEscaped(std::string_view text);

} // namespace eoxfer
