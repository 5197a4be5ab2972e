// One open activity-log file: its dictionary (the common header definition at position 0, the record types at 1
// to N) and the reading of its data records, a header part and a body part each.
//
// Every operation keeps its own failures: Open and ReadRecord return false, the accessors return their safe
// value on a bad position (empty text, 0, or -1 for a field type). Only ReadDataRecord raises, a ConversionError
// when a record's type number is not a decimal, for the caller to report. Threading: one thread at a time.
#pragma once

#include "reports/actlog/TALogReader.h"
#include "reports/actlog/TRecItem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace actlog {

class TALog
{
public:
    //! Opens the file at once; TypeCount is 0 when it is not a valid activity-log file.
    explicit TALog(std::filesystem::path fileName);
    ~TALog();
    TALog(const TALog&) = delete;
    TALog& operator=(const TALog&) = delete;

    //! Reads the dictionary and the first record's system id and log time; false for a file that is not valid.
    bool Open();
    //! Frees every definition.
    void Clear();

    const std::filesystem::path& FileName() const { return m_fileName; }
    const std::string& Version() const { return m_version; }
    int32_t TypeCount() const { return m_typeCount; }
    const std::string& SystemId() const { return m_systemId; }
    const std::string& FirstTime() const { return m_firstTime; }
    const std::vector<std::unique_ptr<TRecItem>>& Definitions() const { return m_definitions; }
    const TRecItem* Header() const { return m_definitions.empty() ? nullptr : m_definitions.front().get(); }
    int64_t CurrentPos() const { return m_currentPos; }

    std::string TypeName(int32_t n) const;
    int32_t TypeNumber(int32_t n) const;
    int32_t FieldCount(int32_t n) const;
    int64_t ReadEnd(int32_t n) const;
    std::string FieldName(int32_t n, int32_t i) const;
    std::string FieldValue(int32_t n, int32_t i) const;
    int32_t FieldType(int32_t n, int32_t i) const;
    int32_t FieldLength(int32_t n, int32_t i) const;
    //! The value of field i of definition n without a copy; empty on a bad position.
    std::string_view FieldValueView(int32_t n, int32_t i) const;

    //! Reads one record part with definition n; false when n is not a definition or the reading fails.
    bool ReadRecord(int32_t n);
    void SeekTo(int64_t position);
    int64_t FileSize() const;
    bool AtEnd() const;

    struct DataRecord
    {
        int32_t type = 0;         //!< header value 0
        int64_t bodyPosition = 0; //!< where the body starts: SeekTo there and ReadRecord(type) reads it again
        bool bodyRead = false;    //!< false when the type is no definition of the file (1 to N)
    };
    //! Reads the next data record: the header part, then the body part of its type. Raises ConversionError when
    //! header value 0 is not a decimal number.
    DataRecord ReadDataRecord();

private:
    const TRecItem* definition(int32_t n) const;
    const TFieldItem* field(int32_t n, int32_t i) const;
    bool readDictionary();

    std::filesystem::path m_fileName;
    std::unique_ptr<TALogReader> m_reader;
    std::string m_version;
    int32_t m_typeCount = 0;
    std::string m_systemId;
    std::string m_firstTime;
    std::vector<std::unique_ptr<TRecItem>> m_definitions;
    int64_t m_currentPos = 0;
};

} // namespace actlog
