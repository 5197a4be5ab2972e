// A file written to the simulated storage manager and read back through the storage-manager client library called
// directly, for the transfer benchmarks: LQNOS WRITE, one LQNW a record, LQNCLO; LQNOS READ, LQNR to the end,
// LQNCLO, and the bytes read back compared with those written. Each returns false after a line on stderr, and
// gives the time of the whole copy and the calling thread's CPU time over it.
#pragma once

#include "qn/Lqn.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace bench {

struct CopyTimes
{
    double seconds = 0;
    double cpu = 0; //!< of the calling thread
};

inline double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline bool copyFailed(const char* what, long status)
{
    std::fprintf(stderr, "%s failed: %ld\n", what, status);
    return false;
}

inline bool putFile(LQNHANDLE& session, const std::string& name, const char* data, size_t size, size_t record,
                    CopyTimes& times)
{
    LQNHANDLE file{};
    int32_t optionsA[] = {2, int32_t(size), int32_t(record)};
    const double cpuStart = threadSeconds();
    const auto start = std::chrono::steady_clock::now();
    int32_t status =
        LQNOS(&session, 0, &file, "WRITE", name.c_str(), 0, nullptr, "", nullptr, nullptr, optionsA, nullptr);
    if (status != 0)
        return copyFailed("LQNOS WRITE", status);
    for (size_t at = 0; at < size; at += record) {
        int32_t number = 0;
        status = LQNW(&file, data + at, int32_t(std::min(record, size - at)), &number);
        if (status != 0)
            return copyFailed("LQNW", status);
    }
    status = LQNCLO(&file, 0);
    times.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.cpu = threadSeconds() - cpuStart;
    return status == 0 || copyFailed("LQNCLO", status);
}

//! back must hold the file and one record more.
inline bool getFile(LQNHANDLE& session, const std::string& name, const char* expected, size_t size, char* back,
                    size_t record, CopyTimes& times)
{
    LQNHANDLE file{};
    const double cpuStart = threadSeconds();
    const auto start = std::chrono::steady_clock::now();
    int32_t status =
        LQNOS(&session, 0, &file, "READ", name.c_str(), 0, nullptr, "", nullptr, nullptr, nullptr, nullptr);
    if (status != 0)
        return copyFailed("LQNOS READ", status);
    size_t at = 0;
    for (;;) {
        int32_t length = 0;
        status = LQNR(&file, back + at, int32_t(record), &length);
        if (status != 0)
            break;
        at += size_t(length);
        if (at > size)
            return copyFailed("LQNR (too much data)", 0);
    }
    if (status != LQNRC_END_OF_FILE)
        return copyFailed("LQNR", status);
    status = LQNCLO(&file, 0);
    times.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.cpu = threadSeconds() - cpuStart;
    if (status != 0)
        return copyFailed("LQNCLO", status);
    if (at != size || std::memcmp(back, expected, at) != 0)
        return copyFailed("comparison of the bytes read back", 0);
    return true;
}

} // namespace bench
