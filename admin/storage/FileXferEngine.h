// The transfer of one file between the workstation and the storage manager, without widgets: the dialog gives it
// what to copy, hands it every record that comes back under its tag, and shows what it reports.
//
// Reading from the storage manager: open, then read requests of ten records each; a record is complete at its
// last (or only) piece, and when ten are complete the next request goes out; a piece without bytes is the end of
// the file. The bytes go to a partial file beside the chosen one, which replaces the chosen file only once all of
// it is written and on the disk: a failed transfer leaves an existing file as it was, and a cancelled one leaves
// what arrived in the partial file.
//
// Writing to the storage manager: open, then one record at a time, each sent when the answer to the one before
// has come, each at most min(maximum record length, 31744) bytes; the end of the PC file closes the transfer.
//
// After a move the source goes only when the copy is safe: the PC file is deleted after a close answer of 0, and
// the engine reports a download as ended with `deleteSource` only after the PC file is on the disk and the close
// answer was 0 (the dialog then sends the storage manager's DELETE).
//
// Every record goes out under a fresh tag of the peer; a record that cannot be read within its length aborts the
// transfer. Threading: the caller's thread only (the GUI thread in the dialog).
#pragma once

#include "admin/frame/FileXferRecords.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkadmin::storage {

//! The main session as the engine uses it.
class XferPeer
{
public:
    virtual ~XferPeer() = default;
    //! A fresh tag, which becomes the form's tag (the replies carry it).
    virtual uint16_t nextTag() = 0;
    //! False when the shell did not take the record.
    virtual bool send(std::span<const uint8_t> record) = 0;
    //! One line of the diagnostics window.
    virtual void log(std::string_view line) = 0;
};

//! The workstation's side. Every call gives 0 or the errno of its failure.
class XferPCSide
{
public:
    virtual ~XferPCSide() = default;
    //! A partial file beside the target, for writing.
    virtual int beginDownload(const std::filesystem::path& target) = 0;
    virtual int append(std::span<const std::byte> bytes) = 0;
    //! The partial file on the disk and in the target's place.
    virtual int finishDownload() = 0;
    //! The partial file closed; kept (a cancelled transfer) or deleted (a failed one).
    virtual void abandonDownload(bool keepPartial) = 0;
    virtual int openUpload(const std::filesystem::path& source) = 0;
    virtual int read(std::span<std::byte> buffer, size_t& got) = 0;
    virtual void closeUpload() = 0;
    virtual int deleteFile(const std::filesystem::path& file) = 0;
};

//! The workstation's own files through the platform's wrappers.
std::unique_ptr<XferPCSide> workstationFiles();
//! The name of the partial file of a download to `target`.
std::filesystem::path partialFileOf(const std::filesystem::path& target);

enum class XferDirection
{
    FromStorageManager,
    ToStorageManager,
};

struct XferJob
{
    XferDirection direction = XferDirection::FromStorageManager;
    bool vram = false;
    bool move = false;
    std::filesystem::path pcFile;
    int32_t maxRecordLength = kXferWriteMaxBytes; //!< of a file written to the storage manager
    XferOpenFields open;                          //!< access is set from direction and vram
};

enum class XferOutcome
{
    Nothing,        //!< ignored, or the transfer goes on without news
    Progress,       //!< bytes moved
    Ended,          //!< the transfer is over and its source, for a move, may go (see deleteSource)
    ServerFailure,  //!< a status with a non-zero code: code and text
    PCOpenFailed,   //!< err
    PCWriteFailed,  //!< err
    PCReadFailed,   //!< err
    PCDeleteFailed, //!< err: the PC file of a move to the storage manager stays
    BadRecord,      //!< a record that could not be read: the transfer aborted
    SendFailed,     //!< the shell did not take a record
};

struct XferEvent
{
    XferOutcome outcome = XferOutcome::Nothing;
    int32_t code = 0;
    std::string text;
    int err = 0;
    bool deleteSource = false; //!< a move from the storage manager: its file may now be deleted
};

enum class XferState
{
    Idle,
    OpenSent,
    Reading,
    Writing,
    Closing,
    CancelledOpen, //!< cancelled before the open was answered: a late success is aborted
};

class FileXferEngine
{
public:
    FileXferEngine(XferPeer& peer, XferPCSide& pc);
    ~FileXferEngine();

    //! Sends the open and writes the log line; false (and idle) when the shell did not take it.
    bool start(const XferJob& job);
    //! A record that came under the engine's tag.
    XferEvent receive(std::span<const uint8_t> message);
    //! Stops a running transfer: the PC file closed (a partial download kept), the server's transfer aborted.
    //! False when nothing ran.
    bool cancel();

    XferState state() const { return m_state; }
    bool running() const { return m_state != XferState::Idle && m_state != XferState::CancelledOpen; }
    bool transferOpen() const { return m_transferOpen; }
    uint64_t bytes() const { return m_bytes; }
    uint16_t tag() const { return m_tag; }
    //! "F<tag>: <what>" in the diagnostics window.
    void log(std::string_view what);

private:
    XferEvent opened();
    XferEvent onData(std::span<const uint8_t> message);
    XferEvent onStatus(const XferStatus& status);
    XferEvent sendNextRecord();
    XferEvent endOfDownload();
    //! Ends a running transfer after a failure: the PC file closed (a partial download deleted), the server's
    //! transfer ended by `endIfOpen` when open, or closed when `closeIfNotOpen`; idle.
    XferEvent fail(XferEvent event, bool closeIfNotOpen, uint8_t endIfOpen = MT_FXABORT);
    bool sendRecord(const std::function<Bytes(uint16_t)>& build);
    void closePCFile(bool keepPartial);
    bool downloading() const { return m_job.direction == XferDirection::FromStorageManager; }

    XferPeer& m_peer;
    XferPCSide& m_pc;
    XferJob m_job;
    XferState m_state = XferState::Idle;
    bool m_transferOpen = false;
    bool m_pcFileOpen = false;
    uint16_t m_tag = 0;
    uint64_t m_bytes = 0;
    int m_batchRecords = 0;
    std::vector<std::byte> m_buffer;
};

} // namespace arkadmin::storage
