// Arbitrary reply text through the XML reply reader as the plug-in's dialogs walk it: the record lists of the
// replies it reads, each record's children, and the text, date and number readers of their fields. Nothing may
// crash or read outside the text; a field that is no date or number throws ConversionError, which callers show.
#include "admin/frame/Conversions.h"
#include "admin/frame/StartupReplies.h"
#include "admin/frame/XMLData.h"

#include <array>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 6> s_lists = {"USERINFO", "VSETINFO", "SYSTEM", "DEVICE", "HGSDRV", "RECORD"};
constexpr std::array<std::string_view, 5> s_fields = {"UID", "PRIVILEGE", "DATE", "SIZE", "STATUS"};

void readFields(const arkadmin::TXMLData& xml)
{
    for (std::string_view field : s_fields) {
        (void)xml.GetText(field);
        try {
            (void)xml.GetDate(field);
        } catch (const arkadmin::ConversionError&) {
        }
        try {
            (void)xml.GetNumber(field);
        } catch (const arkadmin::ConversionError&) {
        }
    }
}

void walk(std::string_view text)
{
    arkadmin::TXMLData xml(text);
    if (xml.Valid()) {
        for (std::string_view list : s_lists) {
            if (xml.OpenList(list) <= 0 || !xml.AtElement())
                continue;
            int records = 0;
            do {
                readFields(xml);
                if (xml.OpenChildren()) {
                    readFields(xml);
                    while (xml.Next())
                        readFields(xml);
                }
            } while (++records < 64 && xml.Next());
            xml.CloseAll();
        }
    }
    std::string parseError;
    (void)arkadmin::parseUserInfo(text, parseError);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    walk(text);
    // The same bytes as the fields of a reply's record, so that the readers of the fields are reached without a
    // corpus of whole documents.
    walk("<?xml version=\"1.0\"?><USERS><USERINFO>" + std::string(text) + "</USERINFO></USERS>");
    return 0;
}
