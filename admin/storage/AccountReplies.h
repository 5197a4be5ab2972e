// One account's information as the account dialogs read it from either build's answer to SHOW ACCOUNT: the
// fields of its ACCTINFO element, or, in the older build, the "NAME=value" items of its record in the plain
// listing. A field the answer lacks reads empty.
//
// Threading: one thread at a time.
#pragma once

#include "admin/storage/PlainReplies.h"

#include <optional>
#include <string>
#include <string_view>

namespace arkadmin {

class TXMLData;

using AccountFields = storage::PlainRecord;

//! The fields of the document's current ACCTINFO element.
AccountFields accountFields(const TXMLData& xml);
//! The first account record of a plain listing; std::nullopt when it lists none.
std::optional<AccountFields> plainAccountFields(std::string_view listing);
//! The field's text; empty when the answer lacks it.
std::string accountField(const AccountFields& fields, std::string_view name);
//! The field as a date in the workstation's format, or its text when it is no date.
std::string accountDateOrText(const AccountFields& fields, std::string_view name);

} // namespace arkadmin
