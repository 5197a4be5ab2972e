// The numbers the session and file components report beside the storage manager's own statuses: the session and
// file statuses of their OnStatus and OnFileStatus events, and the return codes they produce themselves.
#pragma once

#include <cstdint>

namespace eoxfer {

//! Session statuses (TArkelon::OnStatus).
enum SessionStatus : int
{
    StatusSignedOn = 1,
    StatusSignedOff = 2,
    StatusSignOnFailed = 5,
    StatusSessionLost = 14,
};

//! File statuses (TArkelonFile::OnFileStatus).
enum FileStatus : int
{
    StatusOpened = 3,
    StatusClosed = 4,
    StatusOpenFailed = 6,
    StatusEndOfFile = 7,
};

//! Return codes of the components themselves.
enum ComponentCode : int32_t
{
    CodeNoFileName = 9001,
    CodeFileNotOpen = 9003,
    CodeReadPastEnd = 9004,
    CodeNoResultText = 9007,
    CodeWaitTimedOut = 9009,
    CodeWaitAbandoned = 9010,
    CodeOutputEnded = 9011, //!< internal: the line is the last of the command's output
    CodeNoQuery = 9012,
    CodeCommandEnded = 9013, //!< internal: the reply ended at a prompt
    CodeConnectFailed = 9999,
};

//! Statuses of the storage manager's client library that the components act on.
enum LibraryStatus : int32_t
{
    LibBadLogon = 2065,
    LibNotActive = 2066,
    LibClosedBeforeEof = 2189,
    LibNoCloseNeeded = 2587,
    LibEndOfFile = 5650,
};

//! True for the statuses that say the session is gone. The library answers 2818 to every request after a loss,
//! so it counts with the three loss codes.
constexpr bool isSessionLost(int32_t status)
{
    return status == 2195 || status == 2209 || status == 2218 || status == 2818;
}

} // namespace eoxfer
