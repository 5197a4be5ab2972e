// The version information of a program or module file, read from the version record that the build wrote into
// it (VersionRecord.h), without loading the file. The shell and every plug-in show it in their about boxes,
// compare versions with it and write it into their logs.
#pragma once

#include <string>

namespace hgshared {

//! Twelve texts, all empty when not found.
struct TrecVersionInfo
{
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
    std::string Flags;    //!< a word for each set file flag: "Debug " "InfoInferred " "Patched " "PreRelease "
                          //!< "PrivateBuild " "SpecialBuild", in this order
    std::string FileType; //!< "Application", "DLL", "DevDriver", "Font", "VirtualDev", "StaticLib", "UnknownType"
    std::string FileDate; //!< the file's last-write time in the user's date and time format
    std::string Build;    //!< the part of FileVersion after its last "."
};

//! The language and code page whose strings are read (U.S. English, Western).
inline constexpr const char* VersionLanguage = "040904E4";

//! Fills `info` from the version record of the file. False, with `info` empty, when the file has no version
//! record or it cannot be read. Strings come only from the table of VersionLanguage; a record without that
//! table still gives the flags, the type and the date, and true. Whatever `info` held before is replaced.
bool GetVersionInfo(const std::string& fileName, TrecVersionInfo& info);

} // namespace hgshared
