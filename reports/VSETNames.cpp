/*
 * Turns a VSET name file into UTF-8 names. ReadVSETNames finds the file in the data folder,
 * ReadVSETNameFile loads it whole, and ParseVSETNames checks the version byte and cuts the rest
 * into fixed-size entries. A file that fails to open passes on an empty buffer, so the parser
 * alone sets the error text.
 */
#include "reports/VSETNames.h"

#include "reports/DataFiles.h"

#include "platform/Profile.h"

#include <fstream>
#include <iterator>

namespace arkeo {

namespace {

// Latin-1 codes equal the Unicode code points, so each byte from 0x80 up becomes two: 0xE9 gives
// 0xC3 0xA9.
std::string latin1ToUtf8(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += char(0xC0 | byte >> 6);
            text += char(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

} // namespace

TVSETNames ReadVSETNames(std::string_view dataPath, std::string_view prefix)
{
    const auto file = platform::findFileNoCase(std::string(dataPath), vsetNameFileName(prefix));
    return ReadVSETNameFile(file.string());
}

TVSETNames ReadVSETNameFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::string bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ParseVSETNames(bytes, fileName);
}

TVSETNames ParseVSETNames(std::string_view bytes, const std::string& fileName)
{
    TVSETNames result;
    if (bytes.empty()) {
        result.Error = "Unable to open VSET name file: " + fileName;
        return result;
    }
    const auto version = static_cast<unsigned char>(bytes[0]);
    size_t at = 1;
    if (version == 2 || version == 3)
        at = 4;
    else if (version != 1) {
        result.Error = "Invalid version for VNF file.";
        return result;
    }
    // A known version cut off before its count yields no names and no error.
    if (bytes.size() < at + 2)
        return result;
    const size_t count = size_t(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    at += 2;
    // An incomplete last entry is dropped, even if the count promises more.
    for (size_t n = 0; n < count && bytes.size() - at >= size_t(VSETNameSize); ++n, at += VSETNameSize) {
        std::string_view field = bytes.substr(at, VSETNameSize);
        field = field.substr(0, field.find('\0'));
        // Empty names are kept too, since position is the VSET index.
        result.Names.push_back(latin1ToUtf8(field));
    }
    return result;
}

} // namespace arkeo
