// The start-up chain's readers of the console server's and storage manager's replies, and the records the chain
// sends: the storage-manager list, the releases, the replication classes, the port list and the user
// information. No boxes, no state: the chain (StartupSequence) shows what these find.
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin {

//! The interface level the plug-in announces in its storage-manager list request.
inline constexpr int32_t kClientInterfaceLevel = 22;
inline constexpr size_t kQNListRequestLength = 272;
inline constexpr size_t kCommListRequestLength = 298;

Bytes buildQNListRequest(uint16_t formId);
Bytes buildCommListRequest(uint16_t formId);

//! One storage manager of the server's list.
struct QNListEntry
{
    bool up = false;
    int32_t serialPorts = 0;
    std::string name;
};

//! The storage-manager list reply, read within its bytes.
struct QNList
{
    int32_t interfaceLevel = 0;
    std::string minClientBuild; //!< the plug-in version the server recommends
    int32_t count = 0;
    std::vector<QNListEntry> entries; //!< only the entries the message holds
};
QNList readQNList(std::span<const uint8_t> message);
//! The first entry whose name, trimmed and upper-cased, equals `qnName` upper-cased.
const QNListEntry* findQNEntry(const QNList& list, std::string_view qnName);

//! One port of the server's port list.
struct CommListEntry
{
    int32_t users = 0;
    int32_t handle = 0;
    std::string name;
};
std::vector<CommListEntry> readCommList(std::span<const uint8_t> message);

//! The storage manager's release from a "SHOW SYSTEM RELEASE" reply: name = "<release>".
struct ReleaseParts
{
    std::string release;
    std::string major = "0";
    std::string minor = "0";
    std::string patch = "0";
};
ReleaseParts parseQNRelease(std::string_view reply);
//! The relational manager's release text of a "SHOW SYSTEM ARKELON_REL" reply; std::nullopt when it holds no
//! double quote (nothing is known then).
std::optional<std::string> qdReleaseText(std::string_view reply);
//! The parts of a relational-manager release of at least 2.3.
ReleaseParts splitQDRelease(std::string_view release);
//! "<none>" and the replication class names of a "RUN RPLLIST" reply.
std::vector<std::string> parseRplList(std::string_view reply);

//! The user information of a "SHOW USER /FULL /XML" reply.
struct UserInfo
{
    std::string uid;
    std::string group = "none";
    std::string fset = "none";
    std::string vset = "none";
    uint32_t privs = 0;
};
//! std::nullopt when the reply has no USERINFO element; throws nothing. `parseError` receives the reader's text
//! when the reply is no document.
std::optional<UserInfo> parseUserInfo(std::string_view reply, std::string& parseError);

//! The user information of a plain "SHOW USER /FULL" reply (the older build): UID, GROUP, FSET and VSET by keyword
//! ("none" when empty), the privileges between the first "(" after "PRIVILEGE=" and the next ")".
UserInfo parsePlainUserInfo(std::string_view reply);

//! The login time as the session-defaults dialog shows it: "mm/dd/yyyy  hh:nnam".
std::string loginTimeText(int year, int month, int day, int hour, int minute);

} // namespace arkadmin
