// Building command replies: error lines, markers that only /REPORT asks for, record listings in XML or plain
// text, and the line-length guard every reply passes through.
#pragma once

#include "sim/engine/CommandContext.h"
#include "sim/engine/CommandSession.h"
#include "sim/engine/Messages.h"
#include "sim/engine/Record.h"

#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

//! The longest output line: the client library reads lines into a 255-byte buffer with its terminating zero.
inline constexpr size_t kMaxReplyLine = 254;

CommandReply errorReply(MessageId id, std::string_view detail = {});
//! An error for a command the engine does not model: the server may answer it from its script table instead.
CommandReply unhandledReply(MessageId id, std::string_view detail = {});
CommandReply linesReply(std::vector<std::string> lines);
//! A success marker ("ACCOUNT X Created"): written only when the line asked for /REPORT.
CommandReply reportReply(const CommandContext& context, std::string line);
//! A command's report of what it did, line by line: written only when the line asked for /REPORT.
CommandReply reportLines(const CommandContext& context, std::vector<std::string> lines);
//! Splits lines longer than kMaxReplyLine. For XML this is lossless, as readers drop the " \" line separators.
void limitLineLength(CommandReply& reply);

enum class Detail
{
    Brief,
    Full,
};

enum class Children
{
    Omit,
    Include, //!< nested records (a version's extents) as child elements
};

//! The records of one kind as SHOW lists them: with /XML a document of record elements, else one "NAME=value"
//! line per record. No records: the given not-found error naming the mask.
CommandReply listRecords(const CommandContext& context, std::string_view kind, const std::vector<Record>& records,
                         Detail detail, MessageId notFound, std::string_view mask, Children children = Children::Omit);

//! Plain "NAME=value NAME=value" lines of one record's fields, wrapped between fields at the line limit.
std::vector<std::string> plainRecordLines(const Record& record, const std::vector<std::string_view>& fields);
//! Items joined by blanks into lines, wrapped between items at the line limit (continuation lines indented).
std::vector<std::string> plainItemLines(const std::vector<std::string>& items);

} // namespace qnsim
