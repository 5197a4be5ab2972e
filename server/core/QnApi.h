// The server's road into the storage-manager client library: the five exports that client sessions and the
// storage-manager threads call, behind one interface, so that the server runs against the real library in the
// program and against a scripted library in tests.
//
// The calls keep the library's shapes and statuses: a caller-owned handle, NUL-terminated texts, a line buffer of
// a given size plus its NUL, the seven-slot reply descriptor of the command interface.
//
// Threading: the library keeps its task state per thread; a handle is used by one thread at a time. An
// implementation may be called from many threads at once, each with its own handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hgserver {

// Statuses the server looks at.
inline constexpr int32_t LQNRC_OK = 0;
inline constexpr int32_t LQNRC_BAD_LOGON = 2065;
inline constexpr int32_t LQNRC_QN_NOT_ACTIVE = 2066;
inline constexpr int32_t LQNRC_NOT_COMPLETED = 2195;
inline constexpr int32_t LQNRC_SESSION_ENDED = 2818;
inline constexpr int32_t LQNRC_TASK_ENDED = 2209; //!< the session ended by an error while the command ran
inline constexpr int32_t LQNRC_CONFIG_ERROR = 2884;
inline constexpr int32_t LQNRC_LINE_TRUNCATED = 2982;
inline constexpr int32_t LQNRC_NO_MORE_MESSAGES = 3065;
inline constexpr int32_t LQNRC_CMD_ABORTED = 4867;
inline constexpr int32_t LQNRC_WARNING_OK = 4910; //!< counted as success by the server
inline constexpr int32_t LQNRC_NO_HOST = 2177;
inline constexpr int32_t LQNRC_BAD_PORT = -5;
inline constexpr int32_t LQNRC_END_OF_FILE = 5650;
inline constexpr int32_t LQNRC_CLOSED_BEFORE_EOF = 2189; //!< a file being read closed before its end
inline constexpr int32_t LQNRC_CLOSE_ABORTED = 3000;     //!< a file being written closed with abort
inline constexpr int32_t LQNRC_NO_CONTROL_BLOCK = 2946;  //!< no session or file behind the handle

//! True for the statuses that mean that the storage manager is not available (2066, 2195, 2818).
bool isQNUnavailable(int32_t status);

//! The caller-owned session handle (LQNHANDLE). Opaque here: the library writes it; zero means "no session".
struct QnHandle
{
    alignas(std::max_align_t) unsigned char Storage[64] = {};

    //! True while the library has a control block behind the handle (its first word is not null).
    bool open() const;
};

//! The reply descriptor of the command interface (LQNSCIREPLY): [0] slot count (at least 6), [1] line length,
//! [2] command status once the output has ended, [3] severity, [4] end flag, [5] prompt flag, [6] suppress flag.
struct QnSciReply
{
    int32_t Slots[7] = {};
};

inline constexpr int32_t SCI_SLOTS = 0;
inline constexpr int32_t SCI_LINE_LENGTH = 1;
inline constexpr int32_t SCI_STATUS = 2;
inline constexpr int32_t SCI_SEVERITY = 3;
inline constexpr int32_t SCI_END = 4;
inline constexpr int32_t SCI_PROMPT = 5;
inline constexpr int32_t SCI_SUPPRESS = 6;

class QnApi
{
public:
    virtual ~QnApi() = default;

    //! Signs on; keep asks the library to hold the messages of a failed sign-on for LQNMSG.
    virtual int32_t LQNCON(QnHandle* handle, int32_t keep, const char* account, const char* password,
                           const char* qnName) = 0;
    virtual int32_t LQNDIS(QnHandle* handle) = 0;
    //! One output line per call into buffer (size characters plus a NUL); an empty text asks for the next part.
    virtual int32_t LQNSCI(QnHandle* handle, const char* text, char* buffer, int32_t size, QnSciReply* reply) = 0;
    virtual int32_t LQNAB(QnHandle* handle) = 0;
    virtual int32_t LQNMSG(QnHandle* handle, char* buffer, int32_t size, int32_t* length) = 0;

    // File access on a signed-on session: the file handle is the caller's, used by one thread. Option arrays are
    // counted (element 0 is the count); the name triples are three 9-byte NUL-terminated fields. A library
    // without file access answers every call with LQNRC_NO_CONTROL_BLOCK.

    //! Opens a file sequentially: mode "READ" or "WRITE"; optionsA receives the file's values on a read.
    virtual int32_t LQNOS(QnHandle* session, int32_t keep, QnHandle* file, const char* mode, const char* fileName,
                          int32_t fileVersion, const char* filePasswords, const char* group, const char* groupPasswords,
                          const char* sets, int32_t* optionsA, const int32_t* optionsB);
    //! Opens a file for random access; options receives the largest record length in value 1.
    virtual int32_t LQNOV(QnHandle* session, int32_t keep, QnHandle* file, const char* mode, const char* method,
                          const char* fileName, int32_t revision, const char* filePasswords, const char* group,
                          const char* groupPasswords, int32_t recordNumber, int32_t* options);
    //! Creates a file and opens it for appending; value 3 of options is the size in thousands of bytes.
    virtual int32_t LQNCO(QnHandle* session, int32_t keep, QnHandle* file, const char* fileName,
                          const char* fileWritePassword, const char* group, const char* groupWritePassword,
                          const char* modelFileName, const char* sets, const int32_t* options);
    virtual int32_t LQNR(QnHandle* file, void* buffer, int32_t size, int32_t* length);
    virtual int32_t LQNRS(QnHandle* file, void* buffer, int32_t size, int32_t* length, int32_t* recordNumber);
    virtual int32_t LQNW(QnHandle* file, const void* buffer, int32_t length, int32_t* recordNumber);
    virtual int32_t LQNCLO(QnHandle* file, int32_t abort);
};

//! A library that is not there: every sign-on fails with LQNRC_CONFIG_ERROR, everything else with 2946.
std::unique_ptr<QnApi> makeUnavailableQnApi();

} // namespace hgserver
