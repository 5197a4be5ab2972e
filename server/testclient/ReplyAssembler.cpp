/*
 * Sorts records into replies: type and Sequence decide whether a record is handed back at once or
 * joined to the open reply of its FormId, so replies with different FormIds may interleave.
 */
#include "server/testclient/ReplyAssembler.h"

#include "server/core/ConsoleProtocol.h"

namespace hgconsole {

using namespace hgserver;

bool carriesPieceCode(uint8_t type)
{
    return type != MT_STATUS && type != MT_PUSH && type != MT_NOTICE &&
           !(type >= MT_ADMCONFIG && type <= MT_ADMCALLHOME);
}

std::optional<Reply> ReplyAssembler::add(Record record)
{
    const TMsgHeader header = readHeader(record);
    const bool piece = carriesPieceCode(header.MsgType) &&
                       (header.Sequence == SEQ_FIRST || header.Sequence == SEQ_NEXT || header.Sequence == SEQ_LAST);
    if (!piece) {
        Reply reply{header.MsgType, header.FormId, {}};
        reply.pieces.push_back(std::move(record));
        return reply;
    }
    if (header.Sequence == SEQ_FIRST && m_open.count(header.FormId) != 0) {
        // A first piece starts a new reply; the pieces of an unfinished one with the same tag are dropped.
        m_open.erase(header.FormId);
    }
    // The entry is created when none is open, so a last piece that comes alone completes a
    // one-piece reply at once.
    Reply& open = m_open[header.FormId];
    open.type = header.MsgType;
    open.formId = header.FormId;
    open.pieces.push_back(std::move(record));
    if (header.Sequence != SEQ_LAST)
        return std::nullopt;
    // The reply is moved out before the erase, which destroys the entry that open refers to.
    Reply reply = std::move(open);
    m_open.erase(header.FormId);
    return reply;
}

std::string Reply::commandText() const
{
    std::string text;
    for (const Record& piece : pieces)
        text += commandReplyText(piece);
    return text;
}

std::vector<std::string> Reply::commandLines() const
{
    std::vector<std::string> lines;
    for (const Record& piece : pieces) {
        // Each piece is split by itself, so a piece's end also ends a line.
        for (std::string& line : splitReplyLines(commandReplyText(piece)))
            lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace hgconsole
