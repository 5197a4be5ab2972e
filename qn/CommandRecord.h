// The command records of VRAM files: requests of the library and answers of the storage manager inside the data
// stream (record type 4), always 348 ASCII bytes, each number in fixed-width decimal followed by NUL.
//
//   0 command id (3 digits)   4 status (10 digits; 0000013825 in requests)   15 key name length (5 digits)
//   21 key length (5 digits)   27 key name (56, blank-padded; empty when no key)   83 key (254, blank-padded; empty
//   when no key)   337 checkpoint number (10 digits; 0 in requests)
//
// Threading: none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qn {

inline constexpr size_t CommandRecordSize = 348;
//! The id of every answer to a read, a delete or a change.
inline constexpr int32_t AnswerCommandId = 9;

using CommandRecordBytes = std::array<std::byte, CommandRecordSize>;

//! A request: the id, and for a read by key the key name (without its blanks) and the key bytes (at most 254).
CommandRecordBytes encodeCommandRecord(int32_t id, std::string_view keyName = {}, std::span<const std::byte> key = {});

struct CommandAnswer
{
    int32_t id = 0;
    int32_t status = 0; //!< as sent (13825 for success)
    int32_t checkpoint = 0;
};

//! Reads an answer. Fields that are not digits read as far as their digits go; a record too short for a field
//! leaves it 0. nullopt when the record is too short to hold the id and status (14 bytes or fewer).
std::optional<CommandAnswer> decodeCommandAnswer(std::span<const std::byte> record);

} // namespace qn
