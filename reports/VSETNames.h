// The reader of a data source's VSET name file: the VSET names in file order, a name's position being the VSET
// index of the VSET access records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arkeo {

struct TVSETNames
{
    std::vector<std::string> Names; //!< UTF-8, read from Latin-1
    std::string Error;              //!< empty when read; else the text for the caller's information box
};

//! Reads the name file prefix + "VNMS.VNF" in the data folder, its name found without regard to case.
TVSETNames ReadVSETNames(std::string_view dataPath, std::string_view prefix);
//! Reads a name file by its full name.
TVSETNames ReadVSETNameFile(const std::string& fileName);
//! The same over the file's bytes (an empty buffer reads as a file that cannot be opened).
TVSETNames ParseVSETNames(std::string_view bytes, const std::string& fileName);

} // namespace arkeo
