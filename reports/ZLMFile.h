// TZLMFile: the reader of one month's performance data file (.PDF) or VSET access file (.VDF). A performance
// file is read record by record, each quarter hour's record loaded once into the reader's buffer and its values;
// a VSET file is read forward, record by record, into the caller's buffer.
//
// Reads never leave the file or the record: a value whose offset lies outside the record (a header with no
// libraries or drives) reads 0, and a record that could not be read whole counts as past the end.
//
// Threading: one thread at a time.
#pragma once

#include "reports/DataFiles.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace arkeo {

class TZLMFile
{
public:
    //! Keeps the name as given (on this system another case names another file). Opens nothing.
    explicit TZLMFile(std::string fileName);

    std::string FileName;
    int32_t Version = 0;
    int32_t Libraries = 0;       //!< L
    int32_t Devices = 0;         //!< D, drives per library
    int32_t LibMeasureCount = 0; //!< M1
    int32_t DevMeasureCount = 0; //!< M2
    int32_t HeaderSize = 0;      //!< H
    int64_t FileSize = 0;        //!< taken at opening
    int32_t RecordSize = 0;      //!< R
    std::array<int32_t, MaxLibMeasures> LibOffsets{};
    std::array<int32_t, MaxDevMeasures> DevOffsets{};
    int32_t CurrentRecord = -1;
    int32_t CurrentLibrary = 0;
    int32_t CurrentDevice = 0;
    bool EndOfFile = false;
    bool Opened = false;
    int32_t Time = 0;       //!< seconds of the loaded record
    double DateTime = 0;    //!< day-count time of the loaded record
    int32_t ZoneOffset = 0; //!< hours from UTC of the storage manager's midnight that starts record 0
    std::array<int32_t, MeasureCount + 1> Values{}; //!< entries 1 to 37; entry 0 unused
    //! Records read from the file since opening (a loaded record is not read again).
    int64_t RecordReads = 0;

    //! Whether the name's extension is ".PDF" in any case.
    bool isPerformanceFile() const;

    bool Open();
    //! Bytes read of record n into the buffer: R, or 0 (past the end, cut short, read error, negative n).
    int32_t ReadRecord(int32_t n);
    //! Makes record n the loaded record. When it cannot be read the earlier values stay and EndOfFile is set.
    void LoadRecord(int32_t n);
    int32_t MeasureValue(int32_t m) const;
    //! A per-library measure's value for library l, which stays unselected (0 outside the file's libraries).
    int32_t MeasureValueAt(int32_t m, int32_t l) const;
    void SetLibrary(int32_t l);
    void SetDevice(int32_t d);
    //! The next 8-byte VSET record into the buffer: 8, or 0 at the end of the file.
    int32_t ReadVSETRecord(uint8_t (&buffer)[VSETRecordSize]);
    //! Frees the buffer and closes the file (the destructor does too).
    void Close();

private:
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    int32_t read16(int64_t offset) const;
    int32_t read32(int64_t offset) const;
    void computeZone();

    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::vector<uint8_t> m_record;
    std::vector<uint8_t> m_block; //!< VSET records read ahead
    size_t m_blockAt = 0;         //!< the next VSET record in m_block
    int64_t m_position = -1;      //!< where the next read starts, -1 when unknown
};

//! One VSET access record's fields.
struct TVSETAccess
{
    int32_t Time;
    int32_t Index; //!< bits 0 to 14 of the index word
    bool Read;     //!< bit 15
};
TVSETAccess decodeVSETRecord(const uint8_t (&buffer)[VSETRecordSize]);

} // namespace arkeo
