/* The storage-manager client library's exported interface: sessions, the command interface, the message texts
 * of a request, file access and the file-information query. Plain C functions with signed 32-bit results; none of them lets an exception out.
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
    LQNRC_NO_MORE_MESSAGES = 3065,    /* LQNMSG: no message left */

    LQNRC_RECORD_TRUNCATED = 2188,     /* a record longer than the buffer: its first bytes were returned */
    LQNRC_CLOSED_BEFORE_EOF = 2189,    /* LQNCLO of a file being read before end of file (or with abort) */
    LQNRC_CLOSED_ABORT_AFTER_EOF = 2191, /* LQNCLO with abort of a file read to its end */
    LQNRC_KEY_NOT_KEYED = 2986,        /* LQNWK with a key on a file that is not keyed */
    LQNRC_CLOSE_ABORTED = 3000,        /* LQNCLO with abort of a file opened for writing */
    LQNRC_BAD_LENGTH = 3020,           /* a record length below 0, or a largest record below 1 */
    LQNRC_FILE_COUNT_MISMATCH = 3063,  /* LQNFIS: the listing's total differs from the entries read */
    LQNRC_MEMORY_LIMIT = 3067,         /* LQNFIS: the memory limit was reached (it now holds the KB needed) */
    LQNRC_NO_MORE_ENTRIES = 3068,      /* LQNFIS, LQNFIN: no (more) file entries */
    LQNRC_NO_FILE_NAME = 3071,         /* LQNFIS without a file name */
    LQNRC_END_OF_FILE = 5650           /* a read reached the end of the file */
};

/* Signs on to the storage manager named by qnName (an entry of [QNList]; blank: the first). keep != 0 keeps the
 * session block after a failed sign-on or a sign-off until LQNMSG has returned its last message. Ignores Mode. A
 * handle that still names a block of its own gives it back first: a session (lost or not) is signed off, a block
 * kept for LQNMSG is freed with its messages. */
LQN_EXPORT int32_t LQNCON(LQNHANDLE* handle, int32_t keep, const char* account, const char* password,
                          const char* qnName);
/* Signs off and frees the session block (kept for LQNMSG when keep was given). */
LQN_EXPORT int32_t LQNDIS(LQNHANDLE* handle);
/* The command interface: sends the command text (at most 255 characters, no CR or LF) and returns its output one
 * line per call in buffer (size characters plus a NUL); while the output has not ended (reply slot END 0), the
 * next call returns the next line and its text is ignored, unless the line was a prompt: then the text is the
 * answer. The slots STATUS to SUPPRESS are filled with the last line of the output and with a prompt. */
LQN_EXPORT int32_t LQNSCI(LQNHANDLE* handle, const char* text, char* buffer, int32_t size, LQNSCIREPLY* reply);
/* Aborts the request in progress, or the command whose output is being read; on a file handle, the file's
 * pending request. Returns at once. */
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

/* ---- File access -------------------------------------------------------------------------------------------
 *
 * A file handle is opened on a session (LQNOS, LQNOV, LQNCO) and used with the file requests until LQNCLO, or
 * until LQNDIS of its session closes it. Name fields given as "three consecutive 9-byte fields" are NUL-terminated
 * texts of at most 8 characters in 9-byte slots (a null pointer gives blanks). Option arrays are counted: element
 * 0 is the count, the values follow (a value beyond the count is 0).
 *
 * Buffers are read and written while the request runs; in asynchronous mode they must stay valid until LQNCK.
 * Passwords, group and set names of LQNOS go into a command line bare: a value holding a blank, '"', '/', ':',
 * ',', '=', ';', '!' or a control character is refused with LQNRC_ARGUMENT_TOO_LONG. */

/* Opens a file sequentially. mode "READ" or "WRITE" (any case). filePasswords: read, write, delete; groupPasswords:
 * read, write, delete; sets: volume set, file set (WRITE only; empty: the session's defaults); an empty group is the
 * session's default group. optionsB: 1 LOCK, 2 WAIT, and for WRITE 3 ATF, 4 EDC, 5 LIMIT, 6 NEW, 7 UNLOCK, 8 VTF.
 * optionsA for WRITE: 1 file size, 2 largest record (at least 1), 3 translation (ASCII), 4 file system, 5-7 record
 * format flags, 8 block size, 9 retention interval; for READ it receives 1 file size, 2 largest record, 3 variable
 * length, 4 ASCII, 5-7 record format flags. A second sequential file of a session signs on separately. */
LQN_EXPORT int32_t LQNOS(LQNHANDLE* session, int32_t keep, LQNHANDLE* file, const char* mode, const char* fileName,
                         int32_t fileVersion, const char* filePasswords, const char* group,
                         const char* groupPasswords, const char* sets, int32_t* optionsA, const int32_t* optionsB);
/* Opens a file for random access (VRAM) with a mode (at most 6 characters; other than READ: writing) and an access
 * method (at most 24). filePasswords and groupPasswords: read, write. options (at most 8): 6 block size, 7 file
 * version, 8 checkpoint number as input; 1 largest record, 2 last physical record, 3 last logical record, 4 file
 * revision, 5 key flag, 8 checkpoint number as results. */
LQN_EXPORT int32_t LQNOV(LQNHANDLE* session, int32_t keep, LQNHANDLE* file, const char* mode, const char* method,
                         const char* fileName, int32_t revision, const char* filePasswords, const char* group,
                         const char* groupPasswords, int32_t recordNumber, int32_t* options);
/* Creates a file (like the model file, when one is named) and opens it for appending. options (at most 10): 1 block
 * size, 2 checkpoint number, 3 file size, 4 file system, 5 ATF, 6 cache, 7 EDC, 8 LIMIT, 9 VTF, 10 retention. */
LQN_EXPORT int32_t LQNCO(LQNHANDLE* session, int32_t keep, LQNHANDLE* file, const char* fileName,
                         const char* fileWritePassword, const char* group, const char* groupWritePassword,
                         const char* modelFileName, const char* sets, const int32_t* options);
/* Closes a file (abort != 0 discards what was written: LQNRC_CLOSE_ABORTED after a good close). */
LQN_EXPORT int32_t LQNCLO(LQNHANDLE* file, int32_t abort);
/* Reads the next record (a negative size reads several records into the buffer, each preceded by a flag byte and a
 * 16-bit little-endian length). length receives the bytes returned; LQNRC_END_OF_FILE at the end. */
LQN_EXPORT int32_t LQNR(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length);
/* LQNR that also gives the record number. */
LQN_EXPORT int32_t LQNRS(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length, int32_t* recordNumber);
/* Reads the record of that number (VRAM). */
LQN_EXPORT int32_t LQNRR(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length, int32_t recordNumber);
/* Reads the record with the key (VRAM, keyed files): keyName at most 56 characters, keyLength at most 254 bytes. */
LQN_EXPORT int32_t LQNRK(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length, const char* keyName,
                         const void* key, int32_t keyLength, int32_t* recordNumber);
/* Reads the record with the next key (VRAM, keyed files). */
LQN_EXPORT int32_t LQNRNK(LQNHANDLE* file, void* buffer, int32_t size, int32_t* length, int32_t* recordNumber);
/* Writes a record; result receives its record number. */
LQN_EXPORT int32_t LQNW(LQNHANDLE* file, const void* buffer, int32_t length, int32_t* result);
/* Writes a record under a key (keyed VRAM files; keyLength at most 254 bytes). */
LQN_EXPORT int32_t LQNWK(LQNHANDLE* file, const void* buffer, int32_t length, const void* key, int32_t keyLength,
                         int32_t* result);
/* Deletes the current record (VRAM). */
LQN_EXPORT int32_t LQNDEL(LQNHANDLE* file);
/* Replaces the current record (VRAM). */
LQN_EXPORT int32_t LQNCH(LQNHANDLE* file, const void* buffer, int32_t length);
/* Takes a checkpoint of a file open for writing; checkpoint receives its number. */
LQN_EXPORT int32_t LQNCP(LQNHANDLE* file, int32_t* checkpoint);

/* ---- File-information query ----------------------------------------------------------------------------------
 *
 * LQNFIS lists the files that match a name (with the storage manager's wildcards) through the session's command
 * interface, keeps the listing in memory and returns the first entry; LQNFIN returns the next, LQNFIE ends the
 * query early. The state belongs to the caller and holds the query between the calls. */

enum
{
    LQNFI_TEXT_SIZE = 175,       /* the entry text record */
    LQNFI_SETS_SIZE = 18,        /* the set-names record: VSET at 0, FSET at 9 */
    LQNFI_MAX_ATTRIBUTES = 25,
    LQNFI_NAME_OFFSET = 0,       /* file name, 57 bytes */
    LQNFI_GROUP_OFFSET = 57,     /* group, 9 */
    LQNFI_LOCATION_OFFSET = 66,  /* location of the first extent, 25 */
    LQNFI_DATE_OFFSET = 91,      /* DATE as text, 21 */
    LQNFI_LASTACCESS_OFFSET = 112,
    LQNFI_MODIFIED_OFFSET = 133,
    LQNFI_BACKUP_OFFSET = 154
};

/* The caller's state of a query; its contents belong to the library. */
typedef struct LQNFISTATE
{
    int32_t Status;         /* 0 while entries can follow, else the query's final result */
    int32_t AttributeCount; /* 0 to 25 */
    int32_t LogOn;
    void* LogFile;
    void* FirstBlock; /* the entry store */
    void* LastBlock;
    int32_t WritePosition;
    int32_t LastEntry;
    int32_t KilobytesInUse;
    int32_t KilobytesLimit;
    int32_t KilobytesNeeded;
    int32_t FirstExtentTaken;
    char PreviousName[57];
    char PreviousGroup[9];
    char PreviousFSET[9];
    char PreviousVSET[9];
    char PreviousLocation[25];
} LQNFISTATE;

/* Starts a query and returns its first entry. entryText (175 bytes), setNames (18 bytes) and attributes (at most 25
 * values) may be null. attributeCount: how many attributes are wanted (negative: also write the debug log LQNXLOG in
 * the current directory). fileName is required (at most 56 characters); the other texts may be null or empty:
 * version (6), group (8), passwords (8), groupPassword (8), unused (20), selection (an 18-byte set-names record),
 * volume (24). level 1 to 4 selects /LEVEL= F, L, S, R. memoryLimit: bytes (0 or less: no limit); after
 * LQNRC_MEMORY_LIMIT it holds the kilobytes the listing needs. */
LQN_EXPORT int32_t LQNFIS(LQNHANDLE* session, LQNFISTATE* state, char* entryText, char* setNames,
                          int32_t* attributes, int32_t attributeCount, const char* fileName, const char* version,
                          const char* group, const char* passwords, const char* groupPassword, const char* unused,
                          int32_t level, const char* selection, const char* volume, int32_t* memoryLimit);
/* The next entry: 0, LQNRC_NO_MORE_ENTRIES at the end, or the query's earlier failure. */
LQN_EXPORT int32_t LQNFIN(LQNHANDLE* session, LQNFISTATE* state, char* entryText, char* setNames,
                          int32_t* attributes);
/* Ends the query and releases what it holds. */
LQN_EXPORT int32_t LQNFIE(LQNHANDLE* session, LQNFISTATE* state);

#ifdef __cplusplus
}
#endif

#endif /* QN_LQN_H */
