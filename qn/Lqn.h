/* The storage-manager client library's exported interface: sessions, the command interface and the message texts
 * of a request. Plain C functions with signed 32-bit results; none of them lets an exception out.
 *
 * Every request runs the library's tasks in the calling thread and returns when they have nothing left to do (in
 * asynchronous mode, see LQNASY, it returns 0 at once and LQNCK completes it later). A handle is caller-owned and
 * must stay at one address from the opening call until its block is freed: the library keeps a reference to it so
 * that freeing the block can empty it, and a request through any other copy of the handle is refused with
 * LQNRC_BAD_HANDLE. A handle must be used by one thread at a time; different handles may be used by different
 * threads at once.
 *
 * Texts are NUL-terminated. Name arguments are made upper-case and may be as long as their field: account 12,
 * password 32, storage-manager name 6, group and the passwords of LQNDF 8; a file name may have 56 characters and
 * keeps its case ("DD=VAR" names the environment variable VAR that holds it).
 */
#ifndef QN_LQN_H
#define QN_LQN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LQN_EXPORT __attribute__((visibility("default")))

/* The caller's handle of a session or of an open file. The library writes it; zero it before the first
 * LQNCON. Block is empty when no control block is behind the handle. */
typedef struct LQNHANDLE
{
    void* Block;         /* the control block; emptied when the library frees it */
    unsigned char* Mode; /* the request mode byte: 0 synchronous, other asynchronous (see LQNASY) */
    int32_t Reserved[2]; /* set to 0 by the opening call */
} LQNHANDLE;

/* The reply descriptor of LQNSCI, owned by the caller. */
typedef struct LQNSCIREPLY
{
    int32_t Slots[7];
} LQNSCIREPLY;

enum
{
    LQNSCI_SLOTS = 0,       /* number of result slots that follow, at least 6 (set by the caller) */
    LQNSCI_LINE_LENGTH = 1, /* length of the returned line */
    LQNSCI_STATUS = 2,      /* status of the command once its output has ended */
    LQNSCI_SEVERITY = 3,    /* its severity: 4, 8, 12 or 16 */
    LQNSCI_END = 4,         /* 1 when the command's output has ended */
    LQNSCI_PROMPT = 5,      /* 1 when the line is a prompt: the next LQNSCI text is its answer */
    LQNSCI_SUPPRESS = 6     /* 1 when the answer is not to be echoed (a password) */
};

/* Results. The statuses of the storage manager and of the library's tasks pass through unchanged. */
enum
{
    LQNRC_OK = 0,
    LQNRC_BAD_LOGON = 2065,           /* sign-on refused by the storage manager */
    LQNRC_QN_NOT_ACTIVE = 2066,       /* the session ended before the sign-on reply */
    LQNRC_NOT_COMPLETED = 2195,       /* the request's completion was not posted when it was completed */
    LQNRC_SESSION_ENDED = 2818,       /* the session's task has ended; the request was rejected */
    LQNRC_CONFIG_ERROR = 2884,        /* the configuration could not be read at sign-on */
    LQNRC_MODE_INVALID = 2945,        /* a file open with a mode other than READ or WRITE */
    LQNRC_BAD_HANDLE = 2946,          /* no live control block behind the handle */
    LQNRC_NO_HANDLE = 2948,           /* the handle is null */
    LQNRC_ARGUMENT_TOO_LONG = 2949,   /* a name or text argument does not fit its field (or holds CR or LF) */
    LQNRC_NO_MEMORY = 2952,           /* no memory for a control block */
    LQNRC_FILES_CLOSED = 2957,        /* LQNDIS had to close open files first */
    LQNRC_NOT_FILE_BLOCK = 2969,      /* a file request on a block that is not an open file */
    LQNRC_NOTHING_PENDING = 2974,     /* LQNCK with no request pending */
    LQNRC_REQUEST_PENDING = 2975,     /* a request is already pending on this block */
    LQNRC_SEQUENTIAL_OPEN = 2976,     /* LQNSCI while a sequential file of the session is open */
    LQNRC_NOT_SESSION_BLOCK = 2977,   /* a session request on a block that is not a session */
    LQNRC_BAD_REPLY_DESC = 2981,      /* LQNSCI without a reply descriptor, or with fewer than 6 slots */
    LQNRC_LINE_TRUNCATED = 2982,      /* LQNSCI: the line is longer than the buffer; the rest comes next */
    LQNRC_REPLY_ACTIVE = 2983,        /* LQNDF (or an open) while a command reply is being read */
    LQNRC_NOTHING_TO_ABORT = 2989,    /* LQNAB with nothing to abort */
    LQNRC_NO_SESSION_TASK = 2990,     /* LQNAB on a session without a task */
    LQNRC_DD_NAME = 2999,             /* a "DD=" file name whose environment variable is missing or too long */
    LQNRC_NO_LINE_BUFFER = 3022,      /* LQNSCI without a line buffer, or with a buffer size below 1 */
    LQNRC_MESSAGE_BUFFER_SIZE = 3048, /* LQNMSG without a buffer, or with a buffer size below 1 */
    LQNRC_NO_MORE_MESSAGES = 3065     /* LQNMSG: no message left */
};

/* Signs on to the storage manager named by qnName (an entry of [QNList]; blank: the first). keep != 0 keeps the
 * session block after a failed sign-on or a sign-off until LQNMSG has returned its last message. Ignores Mode. */
LQN_EXPORT int32_t LQNCON(LQNHANDLE* handle, int32_t keep, const char* account, const char* password,
                          const char* qnName);
/* Signs off and frees the session block (kept for LQNMSG when keep was given). */
LQN_EXPORT int32_t LQNDIS(LQNHANDLE* handle);
/* The command interface: sends the command text (at most 255 characters, no CR or LF) and returns its output one
 * line per call in buffer (size characters plus a NUL); while the output has not ended (reply slot END 0), the
 * next call returns the next line and its text is ignored, unless the line was a prompt: then the text is the
 * answer. The slots STATUS to SUPPRESS are filled with the last line of the output and with a prompt. */
LQN_EXPORT int32_t LQNSCI(LQNHANDLE* handle, const char* text, char* buffer, int32_t size, LQNSCIREPLY* reply);
/* Aborts the request in progress, or the command whose output is being read; returns at once. */
LQN_EXPORT int32_t LQNAB(LQNHANDLE* handle);
/* wait == 0: later requests return 0 at once and are completed by LQNCK; wait != 0: synchronous (the default). */
LQN_EXPORT int32_t LQNASY(LQNHANDLE* handle, int32_t reserved, int32_t wait);
/* Completes the pending asynchronous request and returns its result. */
LQN_EXPORT int32_t LQNCK(LQNHANDLE* handle);
/* The next message text of the block's last request (size - 1 characters at most, NUL-terminated). */
LQN_EXPORT int32_t LQNMSG(LQNHANDLE* handle, char* buffer, int32_t size, int32_t* length);
/* Deletes a storage-manager file; an empty group means the session's default group. */
LQN_EXPORT int32_t LQNDF(LQNHANDLE* handle, const char* fileName, int32_t fileVersion, const char* fileDeletePassword,
                         const char* group, const char* groupDeletePassword, int32_t wait);

#ifdef __cplusplus
}
#endif

#endif /* QN_LQN_H */
