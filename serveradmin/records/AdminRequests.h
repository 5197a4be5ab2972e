// The requests of the server administration plug-in, byte for byte. Every administration request carries
// ADMIN_CLIENT_LEVEL in byte 1; bytes not named are 0.
#pragma once

#include "serveradmin/records/AdminRecords.h"

#include <string_view>

namespace hgadmin {

//! The whole configuration: 32, 33, FormId 0.
Bytes configRequest();
//! The restart request: 32, 33, FormId 2.
Bytes restartRequest();
//! The restore of a registry backup (1 or 2): 33, 33, FormId 0xFFFF or 0xFFFE.
Bytes restoreRequest(int backup);
//! The statistics: 34, 33, FormId 0.
Bytes statsRequest();
//! The statistics with the server's log file emptied: 34, 33, FormId 1.
Bytes logResetRequest();
//! The client list: 35, 33, FormId 0.
Bytes clientListRequest();
//! The call-home settings read: 1290 bytes, 37, 33, FormId 0, the word at 4 = 1.
Bytes callHomeReadRequest();
//! The call-home settings update: 1290 bytes, 37, 33, FormId 1, the word at 4 = 0.
Bytes callHomeUpdateRequest(const AdminCallHome& settings);
//! The storage-manager list as the shell asks for it: the 4-byte header of type 12.
Bytes qnListRequest();
//! A sign-on (Op 1) of the account to the storage manager: 59 bytes.
Bytes signonRequest(std::string_view account, std::string_view password, std::string_view qnName);

} // namespace hgadmin
