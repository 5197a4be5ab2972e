// The rules of printing copies of one label on the console server's label printer, without Qt: which label texts
// the server can print, how the count reads, and what a job's answer means.
//
// The server reads a label text beginning with "TB" (any case) as a printer status query and answers it at once
// with zero status bytes, which would read as a printed label; and the job record holds one byte a character. Such
// texts are refused before anything is sent.
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <string>
#include <string_view>

namespace arkadmin::labels {

inline constexpr const char* kNoText = "You must enter the text of the label.";
inline constexpr const char* kNoCount = "You must enter the number of labels to print.";
inline constexpr const char* kStatusQuery =
    "A label text cannot begin with TB: the console server reads it as a printer status query.";
inline constexpr const char* kNotPrintable =
    "A label text can hold only printable ASCII characters: the label printer takes one byte for each.";

//! Why the label text cannot be printed (one of the texts above); empty when it can. The text as UTF-8.
std::string labelTextRefusal(std::string_view text);

//! The count as Print reads it.
struct CountReading
{
    bool refused = false;    //!< empty, "0" or negative: the count message, nothing printed
    int labels = 0;          //!< the copies to print: the count, 1 when it is no number
    int progressMaximum = 0; //!< 10 a copy; 0 when it is no number
};
CountReading readCount(std::string_view text);

//! The box of an answer that ends the printing; empty when the label was printed. The two status bytes are
//! whole values, the tape state first.
std::string abortText(PrnLabelStatus status);

} // namespace arkadmin::labels
