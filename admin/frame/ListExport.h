// List export: what a list view shows (column captions, then per item its caption and sub-items) written to a file
// as CSV or XML. The file is "<chosen name without its extension>.<csv|xml>" in the folder the user chose.
//
// The XML form (UTF-8):
//   <List>
//     <Row>
//       <Name>PRIMARY1</Name>     one element per column, named by its caption (xmlElementName), in column order
//       <Size>2,048,000</Size>
//     </Row>
//   </List>
// GenFuncs::ExportListView (GenFuncs.h) reads a list view's model into ListViewData and calls this.
#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::GenFuncs {

inline constexpr std::string_view kExportCSV = "CSV - Comma-separated Values";
inline constexpr std::string_view kExportXML = "XML - Open Information Model";

//! The document and row elements of the XML form.
inline constexpr std::string_view kExportXMLList = "List";
inline constexpr std::string_view kExportXMLRow = "Row";

struct ListViewData
{
    std::vector<std::string> columns;            //!< column captions
    std::vector<std::vector<std::string>> items; //!< per item: its caption, then its sub-items
};

//! The file an export writes: the chosen file's name cut before its last "." (the folders stay as chosen), with
//! the extension.
std::filesystem::path exportFilePath(const std::filesystem::path& chosen, std::string_view extension);

//! A column caption as an XML element name, so that a reader can tell the caption from it: the caption without its
//! leading and trailing blanks; ASCII letters, "_" and (after the first character) digits, "-" and "." stay; every
//! other character, and a "_" before "x", becomes "_xHHHH_" with its Unicode code point in hexadecimal (at least
//! four digits: "Volume Count" is "Volume_x0020_Count", "2nd" is "_x0032_nd"). An empty caption is "_".
std::string xmlElementName(std::string_view caption);

//! One CSV line: every field in double quotes (quotes inside doubled), separated by commas.
std::string csvLine(const std::vector<std::string>& fields);

//! Writes the list in that format, replacing the file: true when written, false for a format it does not know
//! (nothing written); an error when the file could not be written.
platform::Result<bool> writeListExport(std::string_view format, const std::filesystem::path& chosen,
                                       const ListViewData& list);

} // namespace arkadmin::GenFuncs
