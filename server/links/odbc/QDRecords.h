// The relational-database records of the console protocol (message types 64 to 67) and the column entry that
// the reply pieces of an SQL request carry.
//
// Records are packed and little-endian like every console record. The variable part of a record (names, SQL
// text, error text, entries) follows its fixed part; the structs below are the fixed parts, and the builders
// write whole records into byte buffers.
#pragma once

#include "server/core/ConsoleProtocol.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

// Operations of TQDConnectRec.
inline constexpr int32_t QD_OP_CONNECT = 0;
inline constexpr int32_t QD_OP_DISCONNECT = 1;

//! Kind of a TQDRequestRec: a statement without result rows, only executed. Any other kind is a query.
inline constexpr int32_t QD_KIND_EXECUTE = 1;

//! The error code of a failure outside the ODBC driver (no session could be started, or an exception).
inline constexpr int32_t QD_ERROR_INTERNAL = 9999;

//! Status of TQDNamesRec when no ODBC data source is named like the storage manager's DNS name.
inline constexpr int32_t QD_NAMES_NO_DATASOURCE = 3;

//! Bytes of the database-name field (32 characters and the NUL).
inline constexpr size_t QD_DATABASE_NAME_SIZE = 33;

//! The token of the connect reply after a disconnect.
inline constexpr int32_t QD_TOKEN_NONE = -1;

#pragma pack(push, 1)

//! Type 64, the fixed part: the request is the header alone; the reply adds status and count, then Count entries.
struct TQDNamesRec
{
    TMsgHeader Header;
    int32_t Status; //!< 0, or QD_NAMES_NO_DATASOURCE
    int32_t Count;  //!< entries that follow
};

//! One database name of TQDNamesRec.
struct TQDNameEntry
{
    int32_t Reserved; //!< 0
    char Name[QD_DATABASE_NAME_SIZE];
};

//! Type 65, request and reply.
struct TQDConnectRec
{
    TMsgHeader Header;
    int32_t Operation; //!< request: QD_OP_*; reply: 0
    int32_t Token;     //!< request: the session to disconnect; reply: the new token, or QD_TOKEN_NONE
    char Database[QD_DATABASE_NAME_SIZE];
};

//! Type 66, request: the fixed part; the NUL-terminated SQL text follows at offset 16.
struct TQDRequestRec
{
    TMsgHeader Header;
    int32_t Kind;     //!< QD_KIND_EXECUTE, or a query
    int32_t Token;    //!< the session
    int32_t RowLimit; //!< above 0: at most that many rows; else no limit
};

//! Type 66, one reply piece: the fixed part; the entries follow at offset 16.
struct TQDReplyRec
{
    TMsgHeader Header; //!< Sequence: SEQ_*
    int32_t Error;     //!< 0
    int32_t Token;
    int32_t ColumnCount;
};

//! Types 65 and 66, the failure reply: the fixed part; the NUL-terminated text follows at offset 8.
struct TQDErrorRec
{
    TMsgHeader Header; //!< the request's
    int32_t Code;      //!< QD_ERROR_INTERNAL, or the ODBC return code of the failing call
};

//! Type 67, request; no reply.
struct TQDCancelRec
{
    TMsgHeader Header;
    int32_t Reserved;
    int32_t Token;
};

//! The fixed part of one column entry in a reply piece; the NUL-terminated text follows.
struct TQDEntryHeader
{
    int32_t ColumnNumber; //!< 1 for the first column
    int32_t SQLType;      //!< the ODBC SQL data type
    int32_t Size;         //!< description: twice the column size; value: the text length plus 1
};

#pragma pack(pop)

static_assert(sizeof(TQDNamesRec) == 12);
static_assert(sizeof(TQDNameEntry) == 37 && offsetof(TQDNameEntry, Name) == 4);
static_assert(sizeof(TQDConnectRec) == 45);
static_assert(offsetof(TQDConnectRec, Operation) == 4 && offsetof(TQDConnectRec, Token) == 8);
static_assert(offsetof(TQDConnectRec, Database) == 12);
static_assert(sizeof(TQDRequestRec) == 16);
static_assert(offsetof(TQDRequestRec, Kind) == 4 && offsetof(TQDRequestRec, Token) == 8);
static_assert(offsetof(TQDRequestRec, RowLimit) == 12);
static_assert(sizeof(TQDReplyRec) == 16);
static_assert(offsetof(TQDReplyRec, Error) == 4 && offsetof(TQDReplyRec, Token) == 8);
static_assert(offsetof(TQDReplyRec, ColumnCount) == 12);
static_assert(sizeof(TQDErrorRec) == 8 && offsetof(TQDErrorRec, Code) == 4);
static_assert(sizeof(TQDCancelRec) == 12 && offsetof(TQDCancelRec, Token) == 8);
static_assert(sizeof(TQDEntryHeader) == 12);

//! The SQL text of a type-66 request: from offset 16 up to its NUL or the end of the record.
std::string_view requestSQLText(std::span<const std::byte> record);

//! A failure reply: the request's 4 header bytes, the code and the text with its NUL (9 + text length bytes).
std::vector<std::byte> buildQDErrorRec(const TMsgHeader& request, int32_t code, std::string_view text);

//! The size field of a column description: twice the column size, saturating at the largest 32-bit value.
int32_t descriptionEntrySize(int32_t columnSize);

//! Appends one column entry (12 bytes, the text and its NUL) to a reply piece.
void appendQDEntry(std::vector<std::byte>& piece, int32_t columnNumber, int32_t sqlType, int32_t size,
                   std::string_view text);

//! A 16-byte reply piece head: the request's header with the piece code, error 0, the token and the column count.
void writeQDReplyHead(std::span<std::byte> piece, const TMsgHeader& request, uint8_t sequence, int32_t token,
                      int32_t columnCount);

} // namespace hgserver
