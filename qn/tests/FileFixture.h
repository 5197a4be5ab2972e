// File requests against the simulated storage manager: a session fixture with the opens spelled out once, and the
// record patterns the tests write and read back.
#pragma once

#include "qn/tests/SessionFixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace filetest {

using namespace sessiontest;

//! Consecutive 9-byte name fields, as LQNOS takes passwords and sets.
template <size_t Count> struct Slots
{
    std::array<char, 9 * Count> bytes{};

    Slots(std::initializer_list<const char*> texts)
    {
        size_t n = 0;
        for (const char* text : texts) {
            std::memcpy(bytes.data() + 9 * n, text, std::min<size_t>(std::strlen(text), 9));
            ++n;
        }
    }
    const char* data() const { return bytes.data(); }
};

//! Record n of a test file of about the given length: its number, then a pattern that differs per record.
inline std::string patternRecord(int n, size_t length)
{
    std::string record = "R" + std::to_string(n) + ":";
    while (record.size() < length)
        record += char('a' + (n * 7 + int(record.size())) % 26);
    record.resize(length);
    return record;
}

class FileTest : public SessionTest
{
protected:
    ~FileTest() override
    {
        if (m_session.Block != nullptr)
            LQNDIS(&m_session);
    }

    void signOnSession() { ASSERT_EQ(signOn(m_session), 0); }

    int32_t openRead(LQNHANDLE& file, const char* name, int32_t* optionsA = nullptr, const char* group = "",
                     const char* passwords = nullptr, int32_t keep = 0)
    {
        return LQNOS(&m_session, keep, &file, "READ", name, 0, passwords, group, nullptr, nullptr, optionsA, nullptr);
    }

    int32_t openWrite(LQNHANDLE& file, const char* name, int32_t maximumRecord = 32000, int32_t keep = 0,
                      const int32_t* optionsB = nullptr)
    {
        int32_t optionsA[] = {2, 0, maximumRecord};
        return LQNOS(&m_session, keep, &file, "WRITE", name, 0, nullptr, "", nullptr, nullptr, optionsA, optionsB);
    }

    //! Writes the records; the first failing status, else 0.
    static int32_t writeAll(LQNHANDLE& file, const std::vector<std::string>& records)
    {
        for (const std::string& record : records) {
            int32_t number = 0;
            if (const int32_t status = LQNW(&file, record.data(), int32_t(record.size()), &number); status != 0)
                return status;
        }
        return 0;
    }

    //! Reads records until a status other than 0 (in last).
    static std::vector<std::string> readAll(LQNHANDLE& file, int32_t& last, size_t bufferSize = 40000)
    {
        std::vector<std::string> records;
        std::vector<char> buffer(bufferSize);
        for (int guard = 0; guard < 100000; ++guard) {
            int32_t length = -1;
            last = LQNR(&file, buffer.data(), int32_t(buffer.size()), &length);
            if (last != 0)
                break;
            records.emplace_back(buffer.data(), size_t(length));
        }
        return records;
    }

    LQNHANDLE m_session{};
};

} // namespace filetest
