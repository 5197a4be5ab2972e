// The sample-data generator of the report plug-in: month files of performance records and of VSET accesses and
// a VSET name file, as a storage manager writes them, for tests, benchmarks and the demonstration.
//
// Values follow a stated formula (FormulaValue) or, with Plausible, a daily curve of a busy site.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace arkeo::perfgen {

struct Options
{
    std::filesystem::path Folder;
    std::string Prefix = "qn";
    int32_t Version = 1;     //!< of the month files, 1 to 3 (others written as given)
    int32_t NameVersion = 2; //!< of the name file, 1 to 3
    int32_t Libraries = 6;   //!< written in the header of versions other than 1 (which implies 6)
    int32_t Devices = 6;
    int32_t Zone = 0; //!< hours from UTC of the storage manager's local time
    int32_t StartYear = 2001;
    int32_t StartMonth = 3;
    int32_t Months = 1;
    int32_t VSETs = 0;               //!< names in the name file; 0 writes no name file and no VSET files
    int32_t AccessesPerDay = 0;      //!< VSET access records a day
    int32_t LastQuarters = -1;       //!< >= 0: the last month is running and ends after this many records
    bool CutLastRecord = false;      //!< the last performance record of each month lacks its last bytes
    bool IndexesBeyondNames = false; //!< every tenth access names an index past the names
    bool Plausible = false;          //!< a daily curve instead of the formula
    uint32_t Seed = 1;
    std::vector<int32_t> SkipMonths; //!< month offsets (0 = the first) whose files are not written
};

//! A 16-bit measure's value in record n, for measure m (1 to 37), library l and drive d (0 for common measures).
inline int32_t FormulaValue16(int32_t n, int32_t m, int32_t l, int32_t d)
{
    return (n * 3 + m * 101 + l * 17 + d * 5) % 30000;
}
//! A 32-bit measure's value in record n.
inline int32_t FormulaValue32(int32_t n, int32_t m)
{
    return n * 1000 + m;
}
//! The VSET index of access k of a month (before IndexesBeyondNames).
inline int32_t FormulaVSET(int64_t k, int32_t vsets)
{
    return int32_t(k % vsets);
}
//! Whether access k is a read.
inline bool FormulaRead(int64_t k)
{
    return k % 2 == 0;
}

//! Seconds since 1970 of the storage manager's midnight that starts day 1 of that month.
int32_t monthStart(int32_t year, int32_t month, int32_t zone);
//! Days of that month.
int32_t daysInMonth(int32_t year, int32_t month);

//! The name of VSET i in the name file.
std::string vsetName(int32_t i);

//! Writes the files; false with a message on stderr when a file cannot be written.
bool generate(const Options& options);

} // namespace arkeo::perfgen
