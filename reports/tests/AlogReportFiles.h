// Generated activity-log files for the report tests: records of the types the eight reports read (and a few
// others), with statement keys, file names, VSETs, volumes and devices drawn from small pools in mixed letter
// case, so that keys repeat and merge. The records are split over consecutive files stamped one day apart.
#pragma once

#include "sim/actlog/ActLogGenerator.h"

#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace arkeo::testing {

struct ReportLogs
{
    actloggen::Dictionary dictionary = actloggen::sampleDictionary();
    std::vector<actloggen::Record> records; //!< every file's records in reading order
    std::vector<std::filesystem::path> files;
};

inline std::string mixedCase(std::string text, std::mt19937_64& random)
{
    for (char& c : text)
        if (random() % 2)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

//! Gives the record's pooled values.
inline void poolValues(actloggen::Record& record, std::mt19937_64& random)
{
    const auto pick = [&](const char* prefix, int count) {
        return mixedCase(prefix + std::to_string(random() % count), random);
    };
    auto& body = record.body;
    switch (record.type) {
    case 11:
        body[9] = pick("DATA/FILE", 12);
        body[15] = pick("VSET", 4);
        break;
    case 12:
    case 20:
        body[1] = pick("VOL", 8);
        body[2] = pick("VSET", 4);
        if (record.type == 12)
            body[12] = random() % 3 ? "0" : "1";
        break;
    case 17:
        body[0] = "L" + std::to_string(random() % 3) + "D" + std::to_string(random() % 4);
        break;
    case 28:
        body[2] = pick("KEY", 10);
        break;
    case 29:
        body[1] = pick("KEY", 14);
        break;
    default:
        break;
    }
}

//! Writes `files` files of `perFile` records each into the folder.
inline ReportLogs writeReportLogs(const std::filesystem::path& folder, int files, size_t perFile, uint64_t seed = 7)
{
    ReportLogs logs;
    actloggen::Generator generator(seed, logs.dictionary);
    generator.restrictTo({11, 12, 13, 17, 20, 22, 28, 28, 29, 29, 1, 5});
    std::mt19937_64 random(seed);
    for (int f = 0; f < files; ++f) {
        std::vector<actloggen::Record> records;
        for (size_t i = 0; i < perFile; ++i) {
            records.push_back(generator.next());
            poolValues(records.back(), random);
        }
        const std::filesystem::path path = folder / actloggen::fileName("ACT", 2001, 45 + f, 0, 0, 0);
        actloggen::writeFile(path, logs.dictionary, records);
        logs.files.push_back(path);
        logs.records.insert(logs.records.end(), records.begin(), records.end());
    }
    return logs;
}

} // namespace arkeo::testing
