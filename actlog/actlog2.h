/* The activity-log writer: attach once per storage manager with the SQL connection settings, a key of the
 * caller's choosing and a window for log texts, then queue every activity-log message under that key; a worker
 * thread per attachment writes the records as table rows.
 *
 * Plain C. Every export returns false on an error and never lets one escape. Texts are NUL-terminated
 * single-byte strings; a null text reads as empty. The log window is a platform window handle: each log text is
 * sent to it (the call returns after its handler ran) with the message number given at the attach, first
 * parameter 0 and second parameter the text's address, valid only during that call.
 *
 * The library's symbols carry a leading underscore (_ALogDLLAttach ...); the declarations below bind the plain
 * names to them. */
#ifndef ACTLOG_ACTLOG2_H
#define ACTLOG_ACTLOG2_H

#include <stdbool.h>
#include <stdint.h>

#if defined(ACTLOG2_BUILDING)
#define ACTLOG2_EXPORT __attribute__((visibility("default")))
#else
#define ACTLOG2_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The platform's window handle (platform::WindowHandle). */
typedef uint32_t ALogWindowHandle;

/* The version text "Built on Mmm dd yyyy - hh:mm:ss Version 2.0": 43 characters and a NUL, so `version` must
 * hold 44 bytes (a null buffer gets nothing). The last attach sets the log window, message and level for the
 * whole library; level 3 sends every text, any other level only the error texts. False when the key's worker
 * still serves, or the worker cannot be made or started. */
ACTLOG2_EXPORT bool ALogDLLAttach(ALogWindowHandle logWindow, uintptr_t key, uint32_t logMessage,
                                  const char* databaseName, const char* dnsName, const char* userName,
                                  const char* password, const char* serverName, const char* recordTypeFlags,
                                  char* version, int32_t logLevel) __asm__("_ALogDLLAttach");

/* Ends the key's worker (after a fixed pause of one second); true also for a key that was never attached. */
ACTLOG2_EXPORT bool ALogDLLDetach(uintptr_t key) __asm__("_ALogDLLDetach");

/* Queues a copy of `length` bytes (the kind byte and every field with its NUL). True when queued, or dropped
 * because the key was detached; false for a key never attached, a worker that ended by itself, a null message
 * with a length above 0, a negative length, or no memory. */
ACTLOG2_EXPORT bool ALogDLLQueueMessage(uintptr_t key, const void* message,
                                        int32_t length) __asm__("_ALogDLLQueueMessage");

/* Replaces the record-type flags (character n-1 '0' leaves type n out; at most 255 characters are kept); they
 * apply from the next dictionary message on. */
ACTLOG2_EXPORT bool ALogSetRecordTypes(uintptr_t key, const char* recordTypeFlags) __asm__("_ALogSetRecordTypes");

#ifdef __cplusplus
}
#endif

#endif
