/*
 * Builds the replies that command handlers return: errors, optional reports and record listings. A
 * listing takes its field names from the schema of the record's kind and then goes one of two
 * ways, into an XmlDocument or into "NAME=value" items packed into lines. Wrapping between items
 * keeps plain lines readable, while limitLineLength cuts by length alone and so belongs after the
 * reply has been built.
 */
#include "sim/engine/Reply.h"

#include "sim/engine/Schema.h"
#include "sim/engine/Text.h"
#include "sim/engine/XmlDocument.h"

namespace qnsim {

namespace {

// Quotes keep a value with blanks in one piece, as blanks also separate the items of a line. An
// empty value stays unquoted and gives "NAME=".
std::string plainValue(std::string_view value)
{
    return value.find(' ') == std::string_view::npos ? std::string(value) : text::quoted(value);
}

void addXmlRecord(XmlDocument& document, const KindSchema& schema, const Record& record, Detail detail,
                  Children children)
{
    auto fields = detail == Detail::Full ? schema.full() : schema.brief();
    document.openRecord(schema.element, record, fields);
    if (children == Children::Include) {
        // Children are written before the record's element is closed, which nests them inside it.
        // They show their full field list even in a brief listing, and their own children are not
        // written.
        for (const Record& child : record.children()) {
            const KindSchema& childSchema = schemaOf(child.kind());
            auto childFields = childSchema.full();
            document.record(childSchema.element, child, childFields);
        }
    }
    document.endElement();
}

} // namespace

CommandReply errorReply(MessageId id, std::string_view detail)
{
    CommandReply reply;
    reply.lines.push_back(messageLine(id, detail));
    reply.status = messageStatus(id);
    return reply;
}

CommandReply unhandledReply(MessageId id, std::string_view detail)
{
    CommandReply reply = errorReply(id, detail);
    reply.handled = false;
    return reply;
}

CommandReply linesReply(std::vector<std::string> lines)
{
    CommandReply reply;
    reply.lines = std::move(lines);
    return reply;
}

CommandReply reportReply(const CommandContext& context, std::string line)
{
    return reportLines(context, {std::move(line)});
}

// Without /REPORT the reply comes back with no lines and its default status, so callers can build
// their report unconditionally.
CommandReply reportLines(const CommandContext& context, std::vector<std::string> lines)
{
    CommandReply reply;
    if (context.report())
        reply.lines = std::move(lines);
    return reply;
}

void limitLineLength(CommandReply& reply)
{
    std::vector<std::string> lines;
    lines.reserve(reply.lines.size());
    for (std::string& line : reply.lines) {
        if (line.size() <= kMaxReplyLine) {
            lines.push_back(std::move(line));
            continue;
        }
        // A line of 600 characters becomes pieces of 254, 254 and 92.
        for (size_t start = 0; start < line.size(); start += kMaxReplyLine)
            lines.push_back(line.substr(start, kMaxReplyLine));
    }
    reply.lines = std::move(lines);
}

std::vector<std::string> plainRecordLines(const Record& record, const std::vector<std::string_view>& fields)
{
    std::vector<std::string> items;
    for (std::string_view name : fields)
        items.push_back(std::string(name) + "=" + plainValue(record.get(name)));
    return plainItemLines(items);
}

std::vector<std::string> plainItemLines(const std::vector<std::string>& items)
{
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& item : items) {
        // The 1 is the joining blank: a line of 250 characters still takes an item of 3 (254 in
        // all), but an item of 4 starts a new line. An item is never split here, and testing for
        // an empty line first avoids emitting a blank line ahead of a long first item.
        if (!line.empty() && line.size() + 1 + item.size() > kMaxReplyLine) {
            lines.push_back(std::move(line));
            line = "  ";
        } else if (!line.empty()) {
            line += ' ';
        }
        line += item;
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

CommandReply listRecords(const CommandContext& context, std::string_view kind, const std::vector<Record>& records,
                         Detail detail, MessageId notFound, std::string_view mask, Children children)
{
    // An empty listing is an error in both output forms, so no XML document without records is
    // produced.
    if (records.empty())
        return errorReply(notFound, mask);
    const KindSchema& schema = schemaOf(kind);
    CommandReply reply;
    if (context.xml()) {
        XmlDocument document(schema.root);
        for (const Record& record : records)
            addXmlRecord(document, schema, record, detail, children);
        reply.lines = document.finish();
        return reply;
    }
    auto fields = detail == Detail::Full ? schema.full() : schema.brief();
    for (const Record& record : records) {
        for (std::string& line : plainRecordLines(record, fields))
            reply.lines.push_back(std::move(line));
        if (children == Children::Include) {
            // Each child's fields come from the schema of its own kind, not from that of the
            // listed records; the indent marks the lines as belonging to the record above.
            for (const Record& child : record.children())
                for (std::string& line : plainRecordLines(child, schemaOf(child.kind()).full()))
                    reply.lines.push_back("  " + line);
        }
    }
    return reply;
}

} // namespace qnsim
