// The orders of file transfers and their responses: the open orders that the file requests queue for a session's
// command-link task, the internal orders between that task and a file's data task, and the record orders of the
// file requests with the data task's responses. Names are blank-padded to their fields, without terminator;
// buffers travel as the caller's addresses.
//
// Threading: none; plain records.
#pragma once

#include "qn/OrderBlock.h"
#include "qn/SessionOrders.h"

#include <cstdint>

namespace qn {

// Open orders (to the session's command-link task).
inline constexpr uint16_t OrderSequentialOpen = 102;
inline constexpr uint16_t OrderVramOpen = 103;

// Internal orders between a command-link task and its data tasks.
inline constexpr uint16_t OrderTransferMessage = 2;    //!< Mivcmsg: a text for the user (data task to command link)
inline constexpr uint16_t OrderDataLinkClosing = 3;    //!< Mivcdclo: the data link is closing
inline constexpr uint16_t OrderTransferEnd = 10;       //!< Mivdnext: the end record (command link to data task)
inline constexpr uint16_t OrderFileInformation = 11;   //!< Mivdfinfo: the data-link parameters, and its answer
inline constexpr uint16_t OrderTransferFinished = 150; //!< Mivcdtf: the data task has ended (from the dispatcher)

// Record orders (to a file's data task).
inline constexpr uint16_t OrderFileAbort = 200;
inline constexpr uint16_t OrderFileClose = 201;
inline constexpr uint16_t OrderRead = 202;
inline constexpr uint16_t OrderReadByNumber = 203;
inline constexpr uint16_t OrderReadByKey = 204;
inline constexpr uint16_t OrderReadNextByKey = 205;
inline constexpr uint16_t OrderVramRead5 = 206;
inline constexpr uint16_t OrderVramRead6 = 207;
inline constexpr uint16_t OrderVramRead7 = 208;
inline constexpr uint16_t OrderWrite = 209;
inline constexpr uint16_t OrderWriteWithKey = 210;
inline constexpr uint16_t OrderDeleteRecord = 211;
inline constexpr uint16_t OrderChangeRecord = 212;
inline constexpr uint16_t OrderUnsupported = 213;
inline constexpr uint16_t OrderCheckpoint = 214;

// Field widths.
inline constexpr size_t ModeWidth = 6;
inline constexpr size_t MethodWidth = 24;
inline constexpr size_t KeyNameWidth = 56;
inline constexpr size_t KeyWidth = 254;
inline constexpr size_t HostNameWidth = 64;
inline constexpr size_t LinkNameFieldWidth = 8;
inline constexpr size_t NetworkParametersWidth = 16;
inline constexpr size_t HostIdFieldWidth = 64;
//! The longest text of a transfer's end record and of a text order.
inline constexpr size_t EndTextLimit = 400;
inline constexpr size_t TransferMessageLimit = 831;

// Op types of a transfer.
inline constexpr uint8_t OpTypePut = 1;  //!< the host sends
inline constexpr uint8_t OpTypeGet = 2;  //!< the host receives
inline constexpr uint8_t OpTypeVram = 3; //!< both (random access)

#pragma pack(push, 1)

//! The arguments of the opens (102 sequential, 103 VRAM).
struct OpenArguments
{
    int32_t FileSize;
    int32_t FileVersion;
    int32_t Revision;
    int32_t CheckpointNumber;
    int32_t Recnum;
    int32_t UserBlkSiz;
    uint8_t create; //!< 1: the file is created
    uint8_t ReadFl; //!< 1: a sequential READ
    uint8_t RawFl;
    char Model_File_Name[FileNameWidth];
    char File_Name[FileNameWidth];
    char fileReadPassword[NameWidth];
    char fileWritePassword[NameWidth];
    char fileDeletePassword[NameWidth];
    char GroupName[NameWidth];
    char groupReadPassword[NameWidth];
    char groupWritePassword[NameWidth];
    char groupDeletePassword[NameWidth];
    char FileSet[NameWidth];
    char VolumeSet[NameWidth];
    int32_t ATF;
    int32_t EDCFl;
    int32_t Limit;
    int32_t LOCK;
    int32_t NEW;
    int32_t UNL;
    int32_t VTF;
    int32_t WAIT;
    int32_t RetentionInterval;
    int32_t MaxRecL;
    int32_t fileSystem; //!< above 0: the file is ASCII text
    int32_t Cache;
    uint8_t TransFL;        //!< write with translation (ASCII)
    uint8_t optionFlags[3]; //!< the further sequential write options
    int16_t ModeLn;
    int16_t MethodLn;
    char Str_Area[ModeWidth + MethodWidth]; //!< the mode text, then the method text
};

//! What an open returns after the response header.
struct OpenResponse
{
    uintptr_t dataTask; //!< the file's data task: the reference every file order carries
    int32_t dataTaskNumber;
    int32_t fileSize;
    int32_t fileRevision;
    int32_t checkpointNumber;
    int32_t lastPhysicalRecord;
    int32_t lastLogicalRecord;
    int32_t minimumRecordLength; //!< negative for a keyed file: its magnitude is the key length
    uint8_t KRA;
    int32_t maximumRecordSize;
    uint8_t variableLength;
    uint8_t ascii;
    uint8_t recordFormat[3];
};

//! Mivdfinfo: what the data task is told of its transfer once the data-link parameters are known.
struct FileInformation
{
    int32_t extraFrameBuffers;
    int32_t frameSize;
    int32_t frameHeaderSize;
    int32_t recordHeaderSize;
    int32_t maximumRecordSize;
    int32_t blockSize;
    int32_t minimumRecordLength;
    int32_t lastPhysicalRecord;
    int32_t lastFrame;
    uint8_t opType;
    uint8_t testMode;
    uint8_t crcFlag;
    uint8_t simplexToQn;
    uint8_t hostDataUnit;
    uint8_t edcType;
    uint8_t frameVersion;
    uint8_t ascii;
    uint8_t vram;
    char linkName[LinkNameFieldWidth];
    char hostName[HostNameWidth];
    char networkType;
    char networkParameters[NetworkParametersWidth];
    char thisHostId[HostIdFieldWidth];
};

//! The data task's answer to Mivdfinfo.
struct FileInformationAnswer
{
    int32_t status; //!< 13825 when the data link is up
};

//! Mivdnext: the end record the command link gives the data task at the end of the transfer.
struct EndRecord
{
    uint8_t abort;
    uint8_t severity;
    int32_t status;
    int32_t textLength;
    char text[EndTextLimit];
};

//! Mivcmsg: a text of the data task for the user.
struct TransferMessage
{
    int32_t textLength;
    char text[TransferMessageLimit];
};

//! The arguments of the record orders (201 to 214).
struct RecordOrderArguments
{
    uintptr_t buffer;    //!< the caller's record buffer
    uintptr_t keyBuffer; //!< WRITE with key: the caller's key
    int32_t length;      //!< buffer length (reads) or record length (writes); negative: rebuffered
    int32_t length2;
    int32_t recordNumber; //!< READ by record number
    int32_t keyLength;
    int32_t abort; //!< CLOSE
    char keyName[KeyNameWidth];
    char key[KeyWidth];
};

//! What a record order returns after the response header.
struct RecordResponse
{
    int32_t length;       //!< bytes moved
    int32_t recordNumber; //!< of the record read or written
    int32_t checkpoint;   //!< CHECKPOINT: the number the storage manager gave
};

#pragma pack(pop)

static_assert(sizeof(OpenArguments) + OrderHeaderSize <= OrderDataCapacity);
static_assert(sizeof(RecordOrderArguments) + OrderHeaderSize <= OrderDataCapacity);
static_assert(sizeof(FileInformation) + OrderHeaderSize <= OrderDataCapacity);
static_assert(sizeof(EndRecord) + OrderHeaderSize <= OrderDataCapacity);
static_assert(sizeof(TransferMessage) + OrderHeaderSize <= OrderDataCapacity);

} // namespace qn
