// The codec of the command link (ICAMCI): every message is a run of ASCII fields, each followed by one NUL, the
// first the message number in decimal; the fields that follow are fixed by the number and the direction. The
// message record CLMSG holds one decoded or to-be-encoded message: one member per wire field of any message, each
// as wide as its kind allows (Digits(n) and Text(n) fields are n characters including the NUL).
//
// Decoding never reads past the bytes received: a field without its NUL, a field too long for its member, a bad
// digit or a number the inbound table does not list sets MCSTAT to 0x4000 with the number of the failing field
// (the message number counts as field 1; -1 means bytes were left over). A Number field that overflows wraps
// modulo 2^32.
//
// Threading: none; the functions act on the arguments only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qn {

// Message numbers.
inline constexpr uint16_t MsgGetAssign = 2010;   // in: GET ASSIGN; out: its reply
inline constexpr uint16_t MsgGetFile = 2011;     // in
inline constexpr uint16_t MsgKill = 2012;        // in
inline constexpr uint16_t MsgPace = 2013;        // in: PACE; out: PACE reply
inline constexpr uint16_t MsgPrompt = 2016;      // in: prompt-and-read; out: MIVPAR
inline constexpr uint16_t MsgPutAssign = 2017;   // in: PUT ASSIGN; out: its reply
inline constexpr uint16_t MsgPutFile = 2018;     // in
inline constexpr uint16_t MsgWriteRecord = 2020; // in: MIVWREC
inline constexpr uint16_t MsgDeassign = 2021;    // in
inline constexpr uint16_t MsgVramAssign = 2023;  // in: VRAM assign; out: MIVKASG
inline constexpr uint16_t MsgAbort = 2030;       // out
inline constexpr uint16_t MsgText = 2031;        // out
inline constexpr uint16_t MsgSignOff = 2032;     // out: MIVGOFF
inline constexpr uint16_t MsgSignOn = 2033;      // out: MIVGON; in: sign-on reply
inline constexpr uint16_t MsgCommand = 2034;     // out: MIVGTEXT; in: GTEXT reply
inline constexpr uint16_t MsgVramOpen = 2035;    // out: MIZKOP; in: KOPEN reply
inline constexpr uint16_t MsgAbortOpen = 2036;   // out: ABORT/TERM
inline constexpr uint16_t MsgDeleteFile = 2037;  // out: DELETE-FILE; in: its reply
inline constexpr uint16_t MsgContinue = 2040;    // out and in

// The names of the outbound messages.
inline constexpr uint16_t MIVPAR = MsgPrompt;
inline constexpr uint16_t MIVKASG = MsgVramAssign;
inline constexpr uint16_t MIVGOFF = MsgSignOff;
inline constexpr uint16_t MIVGON = MsgSignOn;
inline constexpr uint16_t MIVGTEXT = MsgCommand;
inline constexpr uint16_t MIZKOP = MsgVramOpen;
// The name of the inbound command-output line.
inline constexpr uint16_t MIVWREC = MsgWriteRecord;

//! MCSTAT of a format error.
inline constexpr int32_t MessageFormatError = 0x4000;
//! The field counter when bytes were left over after the last field.
inline constexpr int32_t TrailingBytesField = -1;

//! The session level before any sign-on reply.
inline constexpr int32_t InitialSessionLevel = 220;

//! The file identity block of the assign messages.
struct HSIS
{
    char fileName[57];
    char FRPW[9]; // file read password
    char FWPW[9]; // file write password
    char FDPW[9]; // file delete password
    char group[9];
    char GRPW[9]; // group read password
    char GWPW[9]; // group write password
    char GDPW[9]; // group delete password
    char fileSet[9];
    char volumeSet[9];
};

//! One command-link message. Zero-initialise it (CLMSG message{}) before filling it for encoding.
struct CLMSG
{
    uint16_t number;    //!< message number
    int32_t textLength; //!< characters the decoder stored in text
    int32_t MCSTAT;     //!< decode status: 0 or MessageFormatError
    int32_t fieldCount; //!< field being decoded (1 = the number), or TrailingBytesField

    char text[401];    //!< the message's text: command output, prompt, command line, answer, KILL text...
    char status[11];   //!< Status, Digits(11): a storage-manager status (13825 = success)
    char fileName[57]; //!< assign messages; MIZKOP and DELETE-FILE use hsis.fileName

    // Flags: '1' or '0'.
    char FNTRAN;
    char uninterpretedFlag; //!< the assign messages' flag the library does not interpret
    char RESTOR;
    char BITS;
    char NEW;
    char REPL;
    char REPORT;
    char ASCII;
    char BINARY;
    char DELETE;
    char sessionFlag; //!< KILL: the session ends
    char suppress;    //!< prompt-and-read: the answer is not echoed
    char accept;      //!< sign-on reply
    char abortFlag;   //!< GTEXT reply, MIVGOFF
    char endFlag;     //!< GTEXT reply
    char signOffFlag; //!< GTEXT reply
    char RRA;
    char KRA;
    char ToQN;           //!< KOPEN reply: simplex toward the storage manager
    char ToHost;         //!< KOPEN reply: simplex toward the host
    char create;         //!< MIZKOP (level 220)
    char waitFlag;       //!< DELETE-FILE
    char optionFlags[3]; //!< MIVGON

    HSIS hsis;

    // GET FILE, KOPEN reply, the assign replies: data-link parameters.
    char fileSize[11];
    char sizeUnit[11];
    char maxRecordSize[11];
    char FRAME[6];
    char edcType[4];
    char FRAMEHDR[4];
    char FRAMVER[4];
    char HDATAU[4];
    char RECHDR[4];
    char recordAttributes[4];
    char HTYPE[4];
    char HFSYS[4];
    char XLATE[4];
    char retention[11]; //!< MIZKOP (level 222)
    char hostName[65];
    char linkName[9];

    // Numbers.
    int32_t killCode; //!< KILL: kept, not interpreted
    int32_t openId;
    int32_t ICSN;          //!< interface level (sign-on reply; MIVGON)
    int32_t ver;           //!< sign-on reply
    int32_t TTNO;          //!< sign-on reply
    int32_t HostVer;       //!< MIVGON
    int32_t PaceCnt;       //!< MIVGON
    int32_t minRecord;     //!< KOPEN reply MinRec
    int32_t droppedNumber; //!< KOPEN reply: read and dropped
    int32_t fileRevision;
    int32_t lastLogicalRecord;
    int32_t lastPhysicalRecord;
    int32_t lastFrame;
    int32_t checkpoint;   //!< CkptNum
    int32_t recordNumber; //!< MIZKOP Recnum
    int32_t fileVersion;
    int32_t ATF;
    int32_t cache;
    int32_t EDCFl;
    int32_t limit;
    int32_t VTF;

    // MIVGON texts.
    char account[13];
    char password[33];
    char thisHostId[65];
    char groupDefault[9];     //!< sign-on reply: default group
    char fileSetDefault[9];   //!< sign-on reply: default file set
    char volumeSetDefault[9]; //!< sign-on reply: default volume set

    // MIZKOP: the open mode and access method, one after the other in one area.
    char modeAndMethod[64];
    int32_t ModeLn;
    int32_t MethodLn;
    char modelFileName[57];
};

//! The most bytes an encoded message of the library can take (a command-link send buffer).
inline constexpr size_t CommandLinkEncodedLimit = 772;

//! Decodes received bytes into the record; the sign-on reply also stores its ICSN in sessionLevel. Returns MCSTAT
//! (0 or MessageFormatError); the failing field is in message.fieldCount.
int32_t decodeCommandLinkMessage(CLMSG& message, std::span<const std::byte> bytes, int32_t& sessionLevel);
//! Encodes the record (the fields its number has outbound; MIZKOP as the session level allows) into the buffer.
//! Returns the bytes written, the last NUL included, or -1 when the buffer is too small.
int32_t encodeCommandLinkMessage(const CLMSG& message, std::span<std::byte> buffer, int32_t sessionLevel);
//! Writes value as exactly width - 1 decimal digits, zero-padded on the left ('-' first for a negative value,
//! digits that do not fit dropped from the left), and a NUL. -1 without writing when width is below 2 or the
//! buffer is shorter than width.
int32_t formatFixedWidth(int32_t value, std::span<char> buffer, int width);

} // namespace qn
