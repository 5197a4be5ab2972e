// The hardware diagram's components read from the storage manager's configuration document: one row per
// component (the system, its system disk, its RAID, each library) with the picture code of its model and the
// information text a click on its caption shows (lines ended by "\r\n", label and value apart by a tab).
//
// Threading: any.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

class TXMLData;

struct HardwareRow
{
    std::string caption;
    std::string picture; //!< an index into the device pictures, as text
    std::string info;
};

struct HardwareConfig
{
    std::vector<HardwareRow> rows;
    //! The error boxes of the lists that were missing, in order.
    std::vector<std::string> errors;
};

//! Reads the document (already valid) into rows; values shorter than the positions read give what they have.
HardwareConfig readHardwareConfig(TXMLData& xml);

//! The system's picture code by its model: the first of the model numbers or words found from its second
//! character on.
std::string systemPicture(std::string_view model);
//! A library's picture code by its model.
std::string libraryPicture(std::string_view model);

} // namespace arkadmin
