// The older build's readers of the plain answers the schedule, backup, message and system-configuration dialogs
// ask for where the current build asks for documents: the SHOW SCHEDULE listing, the SHOW SYSTEM lines and the
// SHOW USER listing. Lines end with "\" (as the console server joins them) or a line feed. A listed record is a line of
// "NAME=value" items that does not begin with a blank, with the lines after it that do; a value in double quotes
// may hold blanks, and a doubled quote inside it stands for one. Items are read by keyword, whatever their order.
//
// No Qt. Threading: one thread at a time.
#pragma once

#include "admin/frame/PlainListing.h"
#include "admin/storage/BackupModel.h"
#include "admin/storage/ScheduleModel.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arkadmin::storage {

//! The items of one listed record by name (upper case as sent); the first of a name counts.
using PlainRecord = PlainItems;

//! The records of a plain listing that hold the item `key` in any of their lines; the others (headings, messages)
//! are passed over with their indented lines.
std::vector<PlainRecord> readPlainRecords(std::string_view reply, std::string_view key);

//! The events of a plain SHOW SCHEDULE listing (records with an ID), in the order listed; never an error.
EventList readPlainEvents(std::string_view reply);

//! The parameters of the plain "NAME = value" lines of SHOW SYSTEM in the order listed; a value in double quotes
//! loses them. Lines without "=" (headings, messages) are passed over.
std::vector<std::pair<std::string, std::string>> readPlainParameters(std::string_view reply);

//! The SQL_BKUP_* values of the plain "NAME = value" lines of SHOW SYSTEM; a value in double quotes loses them.
BackupParameters readPlainBackupParameters(std::string_view reply);

} // namespace arkadmin::storage
