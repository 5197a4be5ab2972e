// GenFuncs conversions: the storage manager's date and number texts to the workstation's, release comparison and
// the quoting of volume ids for command lines. No state; the workstation's forms come from WorkstationFormats.h.
#pragma once

#include "admin/frame/WorkstationFormats.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace arkadmin {

//! A text that should hold a date or a number and does not. Reaches the handler that asked for the conversion.
class ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace GenFuncs {

//! The storage manager's "dd-MMM-yyyy hh:nn:ss" as the workstation's date and time text; empty text and "none"
//! unchanged. Throws ConversionError for an unknown month or fields that are no numbers.
std::string QNDateToStr(std::string_view text);
//! "yyyy-mm-dd hh:nn:ss" as the workstation's date and time text; empty unchanged. Throws ConversionError.
std::string ISODateToStr(std::string_view text);
//! The storage manager's date as a date and time; std::nullopt when it is none.
std::optional<DateTime> readQNDate(std::string_view text);

//! The default of readPCDateTime and ConvertToTDateTime: 1 January 1970.
DateTime defaultPCDateTime();
//! A workstation date and time text ("<short date> <long time>") read back: empty gives the default, "NEVER"
//! 31 December 2525; std::nullopt when the text cannot be read. ConvertToTDateTime (GenFuncs.h) adds the box.
std::optional<DateTime> readPCDateTime(std::string_view text);

//! Now minus the storage manager's time in a SHOW TIME reply text. Throws ConversionError when it holds none.
std::chrono::seconds ServerTimeOffset(std::string_view reply, DateTime now = localNow());

//! The digits (with grouping commas and a decimal point) of a text as a whole number grouped in thousands, rounded:
//! empty for an empty text, "none" or a text without digits; "FmtErr" when it cannot be read; a value between 0
//! and 1 becomes 1.
std::string FormatNumber(std::string_view text);
//! As FormatNumber, the number divided by 1024 first (KB from bytes), rounded.
std::string FormatKB(std::string_view text);
//! A number text of the storage manager ("1,234", "-5", "12.5") rounded to a whole number and grouped in
//! thousands. Throws ConversionError when the text is no number.
std::string groupedNumberText(std::string_view text);

//! Release A is at least release B. Each release splits into major, minor and patch at its dots ("5.6" has patch
//! 0; a text without a dot is a minor alone); parts that are both all digits compare as numbers, others as texts.
bool ReleaseAtLeast(std::string_view a, std::string_view b);

std::string BoolToYesNo(bool value);

//! A volume id for a command line: the three characters of the library or media prefix, then the rest in double
//! quotes (quotes inside doubled), a ":<surface>" suffix after the closing quote. "*" alone, and ids with "*" in
//! their first four characters, stay as they are.
std::string QuoteVolID(std::string_view volID);

} // namespace GenFuncs

} // namespace arkadmin
