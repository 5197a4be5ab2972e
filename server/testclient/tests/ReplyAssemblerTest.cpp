/*
 * Feeds hand-built records straight into the assembler, without a transport, and checks after
 * which record a reply comes out. The record helper supplies the input. One test follows two
 * interleaved replies, the other covers the records that are whole by themselves and a reply that
 * is started over.
 */
#include "server/testclient/ReplyAssembler.h"
#include "server/core/ConsoleProtocol.h"

#include <gtest/gtest.h>

using namespace hgserver;
using namespace hgconsole;

namespace {

// Builds a full command reply for MT_COMMAND. Other types get 8 bytes in which just the header
// fields are set, and text is ignored.
Record record(uint8_t type, uint8_t sequence, uint16_t formId, std::string_view text = {})
{
    if (type == MT_COMMAND)
        return buildCommandReply(formId, sequence, text);
    Record bytes(8, std::byte{0});
    bytes[0] = std::byte{type};
    bytes[1] = std::byte{sequence};
    // The FormId is stored low byte first: 9 becomes 09 00.
    bytes[2] = std::byte(formId & 0xFF);
    bytes[3] = std::byte(formId >> 8);
    return bytes;
}

} // namespace

TEST(ReplyAssembler, AssemblesPiecesByFormIdInArrivalOrder)
{
    ReplyAssembler assembler;
    EXPECT_FALSE(assembler.add(record(MT_COMMAND, SEQ_FIRST, 5, "A \\B ")));
    EXPECT_FALSE(assembler.add(record(MT_COMMAND, SEQ_FIRST, 6, "X ")));
    EXPECT_FALSE(assembler.add(record(MT_COMMAND, SEQ_NEXT, 5, "C ")));
    const auto status = assembler.add(buildStatusRec(TMsgHeader{MT_COMMAND, 0, 5}, SC_CMD_ABORTED, "Command aborted"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->type, MT_STATUS) << "a status in the middle is a reply of its own";
    EXPECT_TRUE(assembler.isOpen(5));

    const auto reply = assembler.add(record(MT_COMMAND, SEQ_LAST, 5, "D "));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->formId, 5);
    EXPECT_EQ(reply->pieces.size(), 3u);
    // The first piece holds two lines, so three pieces give four lines.
    EXPECT_EQ(reply->commandLines(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_FALSE(assembler.isOpen(5));
    EXPECT_TRUE(assembler.isOpen(6));
}

TEST(ReplyAssembler, RecordsWithoutPieceCodesAreWhole)
{
    struct Case
    {
        uint8_t type;
        uint8_t sequence;
        bool whole;
    };
    // SEQ_LAST is whole because it completes a reply at once, and 7 because it is no piece code.
    // The rows that pair SEQ_FIRST with true show that the type is decisive there, whatever the
    // Sequence says.
    const Case cases[] = {
        {MT_COMMAND, SEQ_ONLY, true},   {MT_COMMAND, SEQ_LAST, true},
        {MT_COMMAND, 7, true},          {MT_ADMCONFIG, SERVER_IFACE_LEVEL, true},
        {MT_ADMDEBUG, SEQ_FIRST, true}, {MT_PUSH, SEQ_FIRST, true},
        {MT_NOTICE, SEQ_FIRST, true},   {MT_STATUS, SEQ_FIRST, true},
        {MT_FXREAD, SEQ_FIRST, false},  {MT_QDREQUEST, SEQ_NEXT, false},
    };
    for (const Case& test : cases) {
        // All cases use FormId 9, so each gets a new assembler; otherwise a piece left open by one
        // case could join the next.
        ReplyAssembler assembler;
        const auto reply = assembler.add(record(test.type, test.sequence, 9));
        EXPECT_EQ(reply.has_value(), test.whole) << "type " << int(test.type) << " sequence " << int(test.sequence);
    }

    ReplyAssembler assembler;
    EXPECT_FALSE(assembler.add(record(MT_COMMAND, SEQ_FIRST, 4, "old ")));
    EXPECT_FALSE(assembler.add(record(MT_COMMAND, SEQ_FIRST, 4, "new ")));
    const auto reply = assembler.add(record(MT_COMMAND, SEQ_LAST, 4, "end "));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->commandLines(), (std::vector<std::string>{"new", "end"})) << "a first piece starts over";
}
