// The client side of multi-piece replies: records whose Sequence is a piece code are collected by FormId in arrival
// order (first, next..., last) and handed out as one reply; every other record is a reply of its own.
//
// Records that carry no piece code: status records (type 0), pushes (13), notices (14) and the administration
// records (32 to 37, whose Sequence holds the server's interface level).
//
// Threading: one assembler belongs to one reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hgconsole {

using Record = std::vector<std::byte>;

//! One complete reply: its records in arrival order.
struct Reply
{
    uint8_t type = 0;
    uint16_t formId = 0;
    std::vector<Record> pieces;

    //! The texts of the pieces of a command reply (from byte 12 to the NUL), joined.
    std::string commandText() const;
    //! The output lines of a command reply, over all pieces.
    std::vector<std::string> commandLines() const;
};

class ReplyAssembler
{
public:
    //! Takes one record; returns the reply that it completes, if any.
    std::optional<Reply> add(Record record);
    //! True while a reply with this FormId has pieces but no last piece yet.
    bool isOpen(uint16_t formId) const { return m_open.count(formId) != 0; }

private:
    std::map<uint16_t, Reply> m_open;
};

//! True for the record types whose Sequence is a piece code.
bool carriesPieceCode(uint8_t type);

} // namespace hgconsole
