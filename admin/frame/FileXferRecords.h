// The records of a file transfer on the main session, as the plug-in builds and reads them: the open (type 7, 312
// bytes), the read request (type 8, 8 bytes), a record written to the storage manager (type 9), the close and
// abort (types 10 and 11, the header alone), and readers of the server's status record (263 bytes) and data record
// (type 8) that never read past the bytes delivered.
//
// Every integer is little-endian; requests are built zero-filled at their exact length.
#pragma once

#include "admin/frame/ConsoleRecords.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace arkadmin {

inline constexpr uint8_t MT_FXOPEN = 7;
inline constexpr uint8_t MT_FXREAD = 8; //!< a read request, and a data record from the server
inline constexpr uint8_t MT_FXWRITE = 9;
inline constexpr uint8_t MT_FXCLOSE = 10;
inline constexpr uint8_t MT_FXABORT = 11;

//! The access code of an open.
enum class XferAccess : int32_t
{
    VRAMToPC = 1,
    VRAMFromPC = 2,
    SequentialToPC = 3,
    SequentialFromPC = 4,
};

//! The most data bytes one written record carries (the server refuses a larger count).
inline constexpr int32_t kXferWriteMaxBytes = 31744;
//! The records one read request asks for.
inline constexpr int32_t kXferBatchRecords = 10;
inline constexpr size_t kXferDataOffset = 12; //!< data of a record from the server
inline constexpr size_t kXferWriteOffset = 8; //!< data of a record to the server
inline constexpr size_t kXferStatusTextOffset = 8;
inline constexpr size_t kXferStatusLength = 263;
inline constexpr size_t kXferNameMax = 56;     //!< a storage-manager file name
inline constexpr size_t kXferShortNameMax = 8; //!< a group, VSET or FSET name

#pragma pack(push, 1)
//! Type 7, client to server. The attribute fields (104 to 228) are filled only for a file written to the storage
//! manager; the others stay zero.
struct TFileXferOpenRec
{
    TMsgHeader Header;
    int32_t Access;
    char FileName[57];
    char Group[9];
    int32_t Version; //!< 0 to -32767, for a file read from the storage manager
    char Reserved1[4];
    char VSet[9];
    char FSet[9];
    char Reserved2[4];
    int32_t SeqSizeEstimate; //!< bytes: the PC file's kilobytes times 1124
    int32_t SeqMaxRecordLength;
    int32_t Transportable;
    int32_t ASCIIFormat;
    int32_t FixedLength;
    int32_t ANSIControl;
    int32_t MachineControl;
    char Reserved3[16];
    int32_t VRAMSizeEstimate;
    int32_t VRAMASCIIFormat;
    char Reserved4[52];
    int32_t KeepLocked;
    char Reserved5[16];
    int32_t CreateOnlyNew;
    char Reserved6[80];
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the records are copied as they lie in memory");
static_assert(sizeof(TFileXferOpenRec) == 312);
static_assert(offsetof(TFileXferOpenRec, Access) == 4 && offsetof(TFileXferOpenRec, FileName) == 8);
static_assert(offsetof(TFileXferOpenRec, Group) == 65 && offsetof(TFileXferOpenRec, Version) == 74);
static_assert(offsetof(TFileXferOpenRec, VSet) == 82 && offsetof(TFileXferOpenRec, FSet) == 91);
static_assert(offsetof(TFileXferOpenRec, SeqSizeEstimate) == 104);
static_assert(offsetof(TFileXferOpenRec, SeqMaxRecordLength) == 108);
static_assert(offsetof(TFileXferOpenRec, Transportable) == 112 && offsetof(TFileXferOpenRec, ASCIIFormat) == 116);
static_assert(offsetof(TFileXferOpenRec, FixedLength) == 120 && offsetof(TFileXferOpenRec, ANSIControl) == 124);
static_assert(offsetof(TFileXferOpenRec, MachineControl) == 128);
static_assert(offsetof(TFileXferOpenRec, VRAMSizeEstimate) == 148);
static_assert(offsetof(TFileXferOpenRec, VRAMASCIIFormat) == 152);
static_assert(offsetof(TFileXferOpenRec, KeepLocked) == 208 && offsetof(TFileXferOpenRec, CreateOnlyNew) == 228);

//! What goes into an open.
struct XferOpenFields
{
    XferAccess access = XferAccess::SequentialToPC;
    std::string fileName; //!< at most 56 characters; the caller refuses a longer one
    std::string group;    //!< each of these at most 8
    std::string vset;
    std::string fset;
    int32_t version = 0;
    // Only for a file written to the storage manager.
    int32_t sizeEstimate = 0;
    int32_t maxRecordLength = 0;
    bool transportable = false;
    bool ascii = false;
    bool fixedLength = false;
    bool ansiControl = false;
    bool machineControl = false;
    bool keepLocked = false;
    bool createOnlyNew = false;
};

//! The 312-byte open. A name longer than its field is not cut but left out (the caller has refused it).
Bytes buildFileXferOpen(uint16_t formId, const XferOpenFields& fields);
//! A read request for that many records.
Bytes buildFileXferRead(uint16_t formId, int32_t records);
//! One record written to the storage manager: 8 + the data's bytes, the count at 4.
Bytes buildFileXferWrite(uint16_t formId, std::span<const std::byte> data);
//! A close (MT_FXCLOSE) or an abort (MT_FXABORT).
Bytes buildFileXferControl(uint16_t formId, uint8_t type);

//! A status record: the code, and the text to its NUL, to its field's end or to the record's end.
struct XferStatus
{
    int32_t code = 0;
    std::string text;
};
//! std::nullopt for a record that is no status record or too short for its code.
std::optional<XferStatus> readFileXferStatus(std::span<const uint8_t> message);

//! A data record from the server: the piece code and the bytes of the piece.
struct XferData
{
    uint8_t sequence = SEQ_ONLY;
    std::span<const uint8_t> data; //!< within the message; empty at the end of the file
    bool endOfFile() const { return data.empty(); }
};
//! std::nullopt for a record of another type, one too short for its head, or a count that is negative or above the
//! bytes received.
std::optional<XferData> readFileXferData(std::span<const uint8_t> message);

} // namespace arkadmin
