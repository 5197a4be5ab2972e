/*
 * Brings both answer formats into one name-to-text map, so that the dialogs look fields up without
 * knowing which build replied.
 */
#include "admin/storage/AccountReplies.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/XMLData.h"

namespace arkadmin {

namespace {

constexpr const char* s_fields[] = {"ACCOUNT", "STATUS", "GROUP", "VSET", "FSET", "RIGHTS", "PRIVILEGE", "LASTACCESS"};

} // namespace

AccountFields accountFields(const TXMLData& xml)
{
    AccountFields fields;
    // Each listed name gets an entry, even when its text is empty; a field missing from this table
    // reads as empty in accountField.
    for (const char* name : s_fields)
        fields.emplace(name, xml.GetText(name));
    return fields;
}

std::optional<AccountFields> plainAccountFields(std::string_view listing)
{
    std::vector<AccountFields> records = storage::readPlainRecords(listing, "ACCOUNT");
    if (records.empty())
        return std::nullopt;
    // Further records are dropped; the first can be moved out because the list is local.
    return std::move(records.front());
}

std::string accountField(const AccountFields& fields, std::string_view name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

std::string accountDateOrText(const AccountFields& fields, std::string_view name)
{
    const std::string text = accountField(fields, name);
    if (text.empty())
        return text;
    try {
        return GenFuncs::QNDateToStr(text);
    } catch (const ConversionError&) {
        // Text that cannot be converted is shown unchanged instead of failing the dialog.
        return text;
    }
}

} // namespace arkadmin
