// Report layout files (".qpl"): initialisation files whose sections are named layouts. Each holds the report
// settings of one report (read back by the report selection) and the look of its chart (applied by the chart
// window). This unit reads and writes the report keys, reads list values and converts the files' texts.
//
// Texts are stored as UTF-8; a file written elsewhere in Latin-1 reads as Latin-1 where its bytes are not UTF-8.
#pragma once

#include "reports/ChartDef.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arkeo {

inline constexpr std::string_view LayoutNoDescription = "No description provided.";

//! A list value's entry that is not a number.
class LayoutValueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! The next entry of a list value "n~n~n": false when `position` (counted from 1) lies beyond the text. Otherwise
//! `value` := the decimal number up to the next "~" or the end, `position` := just after the "~". Throws
//! LayoutValueError when the entry is not a number.
bool NextListNumber(std::string_view text, size_t& position, int32_t& value);

//! The report keys of one layout, as the report selection applies them.
struct TLayoutReport
{
    std::string Description = std::string(LayoutNoDescription);
    std::string ReportType = "None";
    int32_t Shift = 0;
    int32_t StartInterval = 0;
    int32_t EndInterval = QuartersPerDay - 1;
    std::array<bool, 7> Weekdays{};
    bool Continuous = true;
    int32_t ChartStyle = 1;
    int32_t Summary = 1;
    int32_t RepFormat = 1;
    std::array<int32_t, MaxUserMeasures> Measures = TChartDef::filledMeasures();
    int32_t OverlayMeasure = 0;
    std::string UserTitle;
    std::string OverlayTitle;
    int32_t Lib = 0;
    int32_t Sets = 1;
};

//! Looks a key of one section up: its text, std::nullopt when the key is missing.
using LayoutKeyReader = std::function<std::optional<std::string>(std::string_view key)>;

//! The report keys through `value`; std::nullopt when they do not fit a report: Weekdays or SelectedMeasures
//! missing, Weekdays shorter than 13 characters, a number out of its range, a value that is no number. Of more
//! than 21 measures the first 21 are taken.
std::optional<TLayoutReport> ParseLayoutReport(const LayoutKeyReader& value);
//! The same from a section of a file.
std::optional<TLayoutReport> ReadLayoutReport(const std::filesystem::path& file, std::string_view section);

//! A reader of one section of a file: the file is read once, its texts converted to UTF-8.
LayoutKeyReader layoutSectionReader(const std::filesystem::path& file, std::string_view section);
//! A file's bytes as UTF-8: kept when they are UTF-8 already, else read as Latin-1.
std::string layoutText(std::string_view bytes);

//! The report keys of the settings in the order the file holds them, after Description.
std::vector<std::pair<std::string, std::string>> layoutReportValues(const TChartDef& settings);
//! A list value: the numbers joined by "~".
std::string joinedList(const std::vector<int32_t>& numbers);
//! A text as one line: each CR, LF and CR LF becomes one blank.
std::string oneLine(std::string_view text);

} // namespace arkeo
