// The records of a file transfer (types 7 to 11): the open, the read request and the close and abort headers, the
// data records both ways, and the status reply.
//
// Packed and little-endian like every console record. A counted option array is a signed 32-bit count followed by
// its values; the server numbers the values from 1, as the storage-manager library does.
#pragma once

#include "server/core/ConsoleProtocol.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

// Access of an open; any other value reads a VRAM file sequentially.
inline constexpr int32_t FX_ACCESS_CREATE = 2;
inline constexpr int32_t FX_ACCESS_READ = 3;
inline constexpr int32_t FX_ACCESS_WRITE = 4;
inline constexpr int32_t FX_ACCESS_VRAM_READ = 1;

inline constexpr size_t FX_PIECE_BYTES = 16372;      //!< data bytes in one data record from the server
inline constexpr size_t FX_DATA_HEADER_BYTES = 12;   //!< the head of a data record from the server
inline constexpr int32_t FX_WRITE_MAX_BYTES = 31744; //!< the largest record a client may write
inline constexpr size_t FX_STATUS_TEXT_MAX = 254;    //!< characters of a status text before its NUL

#pragma pack(push, 1)

template <size_t N> struct TCountedOptions
{
    int32_t Count;
    int32_t Values[N]; //!< value k is Values[k - 1]
};

//! Type 7, client to server, 312 bytes.
struct TFileXferOpenRec
{
    TMsgHeader Header;
    int32_t Access;
    char FileName[57];
    char Group[9];
    int32_t FileVersion;
    int32_t Reserved1;
    char VSet[9];
    char FSet[9]; //!< VSet and FSet together are the sets argument of the sequential open and the create
    TCountedOptions<8> SeqOptionsA;
    TCountedOptions<9> CreateOptions;
    TCountedOptions<8> VramOptions;
    TCountedOptions<8> SeqOptionsB;
    char FilePasswords[27];  //!< read, write, delete: three 9-byte fields
    char GroupPasswords[27]; //!< read, write, delete
    char Reserved2[10];
};

//! Type 8 (8 bytes, with RecordsWanted) and types 10 and 11 (the header alone), client to server.
struct TFileXferCtlRec
{
    TMsgHeader Header;
    int32_t RecordsWanted;
};

//! Type 9, client to server: Count bytes of one record follow.
struct TFileXferWriteHead
{
    TMsgHeader Header;
    int32_t Count;
};

//! Type 8, server to client: Count bytes of a piece of one record follow; Count 0 marks the end of the file.
struct TFileXferDataRec
{
    TMsgHeader Header; //!< Sequence: the piece code
    int32_t Reserved;
    int32_t Count;
};

//! Server to client, type 0, always 263 bytes.
struct TFileXferStatusRec
{
    TMsgHeader Header;
    int32_t Code;
    char Text[FX_STATUS_TEXT_MAX + 1];
};

#pragma pack(pop)

static_assert(sizeof(TCountedOptions<8>) == 36 && sizeof(TCountedOptions<9>) == 40);
static_assert(offsetof(TFileXferOpenRec, Access) == 4 && offsetof(TFileXferOpenRec, FileName) == 8);
static_assert(offsetof(TFileXferOpenRec, Group) == 65 && offsetof(TFileXferOpenRec, FileVersion) == 74);
static_assert(offsetof(TFileXferOpenRec, VSet) == 82 && offsetof(TFileXferOpenRec, FSet) == 91);
static_assert(offsetof(TFileXferOpenRec, SeqOptionsA) == 100 && offsetof(TFileXferOpenRec, CreateOptions) == 136);
static_assert(offsetof(TFileXferOpenRec, VramOptions) == 176 && offsetof(TFileXferOpenRec, SeqOptionsB) == 212);
static_assert(offsetof(TFileXferOpenRec, FilePasswords) == 248 && offsetof(TFileXferOpenRec, GroupPasswords) == 275);
static_assert(sizeof(TFileXferOpenRec) == 312);
static_assert(sizeof(TFileXferCtlRec) == 8 && sizeof(TFileXferWriteHead) == 8);
static_assert(sizeof(TFileXferDataRec) == FX_DATA_HEADER_BYTES);
static_assert(offsetof(TFileXferStatusRec, Text) == 8 && sizeof(TFileXferStatusRec) == 263);

//! A status reply: the request's header with type 0, the code and the text cut at 254 characters.
std::vector<std::byte> buildFileXferStatus(const TMsgHeader& request, int32_t code, std::string_view text);
//! One data record from the server: 12 + data bytes.
std::vector<std::byte> buildFileXferData(uint16_t formId, uint8_t sequence, std::span<const std::byte> data);
//! The same record written into record, whose storage is reused from one piece to the next.
void fillFileXferData(std::vector<std::byte>& record, uint16_t formId, uint8_t sequence,
                      std::span<const std::byte> data);

// Requests as a client sends them.

struct FileXferOpenValues
{
    int32_t access = FX_ACCESS_READ;
    std::string fileName;
    std::string group;
    int32_t fileVersion = 0;
    std::string volumeSet;
    std::string fileSet;
    std::array<int32_t, 8> seqOptionsA{};
    std::array<int32_t, 9> createOptions{}; //!< value 3: the file size in bytes
    std::array<int32_t, 8> vramOptions{};
    std::array<int32_t, 8> seqOptionsB{};
    std::array<std::string, 3> filePasswords;  //!< read, write, delete
    std::array<std::string, 3> groupPasswords; //!< read, write, delete
};

//! The 312-byte open, type 7.
std::vector<std::byte> buildFileXferOpen(uint16_t formId, const FileXferOpenValues& values);
//! A read request: type 8, 8 bytes.
std::vector<std::byte> buildFileXferRead(uint16_t formId, int32_t recordsWanted);
//! A write: type 9, 8 + data bytes; count is the Count field (the data's length unless given).
std::vector<std::byte> buildFileXferWrite(uint16_t formId, std::span<const std::byte> data,
                                          std::optional<int32_t> count = std::nullopt);
//! A close (type 10) or an abort (type 11): the header alone.
std::vector<std::byte> buildFileXferControl(uint8_t msgType, uint16_t formId);

// Replies as a client reads them.

struct FileXferStatus
{
    TMsgHeader header{};
    int32_t code = 0;
    std::string text;
};

//! A status reply; std::nullopt when the record is no status record.
std::optional<FileXferStatus> parseFileXferStatus(std::span<const std::byte> record);

struct FileXferData
{
    TMsgHeader header{};
    int32_t count = 0;
    std::vector<std::byte> data; //!< the bytes received after the head, at most count
};

//! A data record from the server; std::nullopt when the record is not of type 8 or shorter than its head.
std::optional<FileXferData> parseFileXferData(std::span<const std::byte> record);

} // namespace hgserver
