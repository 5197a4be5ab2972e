// Statuses of the storage-manager client library. A status is a 16-bit value: the severity in bits 13 to 15 and
// the code in bits 0 to 12. A completion posted to the caller carries the code only; the task-internal results
// 0xF0xx and 0xF1xx (severity 7) stay inside the library.
#pragma once

#include <cstdint>

namespace qn {

using Status = int32_t;

constexpr int32_t severityOf(Status status)
{
    return (status >> 13) & 0x7;
}
constexpr int32_t codeOf(Status status)
{
    return status & 0x1FFF;
}
constexpr Status makeStatus(int32_t severity, int32_t code)
{
    return ((severity & 0x7) << 13) | (code & 0x1FFF);
}

inline constexpr Status StatusGood = 0;

// The storage manager's own success status (0x3601); callers turn it into 0 before posting.
inline constexpr Status StorageManagerSuccess = 13825;

// Task entry routines: the task has nothing ready to do and must be called again.
inline constexpr Status TaskWaiting = 2113;

// Completions of the dispatcher and of the requests (posted to an order's event).
inline constexpr Status LQNRC_NOT_COMPLETED = 2195;
inline constexpr Status LQNRC_SESSION_ENDED = 2818;
inline constexpr Status LQNRC_CONFIG_ERROR = 2884;
inline constexpr Status StatusNoTask = 2820;
inline constexpr Status StatusNotOrderBlock = 2826;
inline constexpr Status StatusNoMemoryMaster = 2827;
inline constexpr Status StatusNoMemoryConfig = 2828;
inline constexpr Status StatusNoTaskEntry = 2829;
inline constexpr Status StatusUnknownTaskKind = 2830;
inline constexpr Status StatusNoMemoryOrder = 2831;
inline constexpr Status StatusDamagedMaster = 2832;
inline constexpr Status StatusMessageStoreFull = 2982;

// Task-internal results of the general services.
inline constexpr Status NetFailed = 0xF138;     // 61752: the reason is in the error-text ring
inline constexpr Status NetNoOffer = 0xF064;    // 61540: nobody accepted the connection; may be retried
inline constexpr Status NetZeroLength = 0xF014; // 61460: a completed read or write moved no bytes
inline constexpr Status NetLinkLost = 0xF118;   // 61720: the link was lost earlier (sticky)
inline constexpr Status ConfigFailed = 0xF128;  // 61736: a configuration line failed or [QNList] is missing

} // namespace qn
