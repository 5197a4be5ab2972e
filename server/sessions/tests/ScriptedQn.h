// A storage-manager client library for the server's tests: accounts and the output of commands are scripted, each
// session is a small state machine behind its handle, and every call is recorded.
//
// A command's output comes one line per LQNSCI call; the call that returns the last line carries the end flag and
// the command's status. An aborted command ends at its next call with no line and the aborted status. A command
// whose script asks for a prompt returns the prompt line "COMMAND" as its last line and waits for the answer.
//
// Threading: every member may be called from any thread; a handle is used by one thread at a time.
#pragma once

#include "server/core/ConfigValues.h"
#include "server/core/QnApi.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace hgserver::testing {

//! A scripted file: its records, whether it is a text file, and the largest record length its opens report
//! (the longest record unless set).
struct ScriptedFile
{
    std::vector<std::vector<std::byte>> records;
    bool text = false;
    // May contradict the records on purpose, for example -1, to test how the server treats a bad
    // length.
    std::optional<int32_t> reportedLength;
};

// LQNSCI copies a script when its command starts, so changing the script later does not touch a
// command that is already running. failWith is looked at first; when it is set, the other fields
// are not used.
struct CommandScript
{
    std::vector<std::string> lines;
    // Delivered with the last line, by the answer to a prompt, or alone when there are no lines.
    int32_t endStatus = 0;
    std::chrono::milliseconds lineDelay{0}; //!< a pause before each line
    bool promptAtEnd = false;               //!< the last line is the prompt "COMMAND", answered by the next call
    int32_t failWith = 0;                   //!< a status that LQNSCI returns at once instead of any output
};

// A handle's storage holds a plain pointer to a Session or OpenFile that this class owns. The
// maps, the lists and the call record are guarded by m_lock; a Session's own fields belong to the
// thread using its handle, except for the atomic abort flag.
class ScriptedQn final : public QnApi
{
public:
    ScriptedQn()
    {
        addAccount("MONITOR", "monpw");
        addAccount("ADMIN", "secret");
    }

    void addAccount(const std::string& account, const std::string& password)
    {
        std::lock_guard guard(m_lock);
        // Account names are compared without regard to case, passwords exactly. Adding an account
        // again replaces its password.
        m_accounts[upperText(account)] = password;
    }
    void script(const std::string& command, CommandScript script)
    {
        std::lock_guard guard(m_lock);
        m_scripts[upperText(command)] = std::move(script);
    }
    //! Every further LQNCON answers this status (0: normal checks again).
    void setSignonStatus(int32_t status) { m_signonStatus.store(status); }
    //! With true, an aborted command's next LQNSCI returns the aborted status itself.
    void setAbortAsResult(bool value) { m_abortAsResult.store(value); }
    //! Called inside LQNSCI before each line is returned, with the command and the line's number.
    void setLineHook(std::function<void(const std::string& command, size_t line)> hook)
    {
        std::lock_guard guard(m_lock);
        m_lineHook = std::move(hook);
    }

    void addFile(const std::string& name, ScriptedFile file)
    {
        std::lock_guard guard(m_lock);
        // Replaces a file of the same name. Open files find their records by name at each call, so
        // a reader would go on in the new contents.
        m_files[upperText(name)] = std::move(file);
    }
    // Returns a copy taken under the lock, so a test can look at it while the server goes on
    // writing.
    std::optional<ScriptedFile> file(const std::string& name) const
    {
        std::lock_guard guard(m_lock);
        auto it = m_files.find(upperText(name));
        return it == m_files.end() ? std::nullopt : std::optional<ScriptedFile>(it->second);
    }
    int openFiles() const
    {
        std::lock_guard guard(m_lock);
        return static_cast<int>(m_openFiles.size());
    }

    std::vector<std::string> calls() const
    {
        std::lock_guard guard(m_lock);
        return m_calls;
    }
    size_t count(const std::string& prefix) const
    {
        size_t n = 0;
        // Matches by prefix, so "CLO" counts both kinds of close while "CLO 1" counts the aborted
        // ones. The work is done on the copy from calls(), which takes the lock itself.
        for (const auto& call : calls())
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    int openSessions() const { return m_open.load(); }

    int32_t LQNCON(QnHandle* handle, int32_t, const char* account, const char* password, const char* qnName) override
    {
        // Recorded before any check, so refused sign-ons are counted as well. It also has to come
        // before a guard is taken, because record() locks the same non-recursive mutex.
        record("CON " + std::string(account) + " " + std::string(qnName));
        // A forced status comes before the account check and leaves the handle as it was, with no
        // session made.
        if (const int32_t forced = m_signonStatus.load(); forced != 0)
            return forced;
        {
            std::lock_guard guard(m_lock);
            auto it = m_accounts.find(upperText(account));
            if (it == m_accounts.end() || it->second != password)
                return LQNRC_BAD_LOGON;
        }
        auto owned = std::make_unique<Session>();
        // Taken before the ownership moves into m_sessions, as the pointer is needed for the
        // handle afterwards.
        Session* session = owned.get();
        {
            std::lock_guard guard(m_lock);
            m_sessions.push_back(std::move(owned));
        }
        std::memcpy(handle->Storage, &session, sizeof session);
        ++m_open;
        return LQNRC_OK;
    }

    int32_t LQNDIS(QnHandle* handle) override
    {
        record("DIS");
        Session* session = sessionOf(handle);
        if (session == nullptr)
            return 2946;
        {
            std::lock_guard guard(m_lock);
            std::erase_if(m_sessions, [session](const auto& owned) { return owned.get() == session; });
        }
        // The session has just been destroyed. Zeroing the handle makes a later call on it return
        // 2946 instead of following a dangling pointer.
        std::memset(handle->Storage, 0, sizeof handle->Storage);
        --m_open;
        return LQNRC_OK;
    }

    // Runs a session's command step by step. With no command active, the text starts one; after
    // that, an empty text fetches the next line and any other text is an answer. The result comes
    // in two parts: the return value for the call, and the reply slots for the line, the prompt
    // and the command's end.
    int32_t LQNSCI(QnHandle* handle, const char* text, char* buffer, int32_t size, QnSciReply* reply) override
    {
        Session* session = sessionOf(handle);
        if (session == nullptr)
            return 2946;
        // Slot 0 is left as the caller set it.
        for (int i = 1; i <= 6; ++i)
            reply->Slots[i] = 0;
        buffer[0] = '\0';
        const std::string command(text);
        if (!session->active) {
            record("SCI " + command);
            CommandScript script;
            {
                std::lock_guard guard(m_lock);
                // A command without a script is not a failed call: it gets no lines and ends at
                // once with status 1001.
                auto it = m_scripts.find(upperText(command));
                if (it != m_scripts.end())
                    script = it->second;
                else
                    script.endStatus = 1001;
            }
            // The session stays inactive, so the next call starts a new command.
            if (script.failWith != 0)
                return script.failWith;
            session->active = true;
            // Clears an abort left from the command before, which would otherwise end this one at
            // its first line.
            session->aborted = false;
            session->command = command;
            session->script = std::move(script);
            session->next = 0;
            session->waitingAnswer = false;
        } else if (!command.empty()) {
            record("ANSWER " + command);
            // An answer ends the command with the script's status and no further line. Text sent
            // while no prompt is open is recorded too, but then acts like a plain fetch.
            if (session->waitingAnswer) {
                session->waitingAnswer = false;
                return endOfOutput(*session, reply, session->script.endStatus);
            }
        }
        // Checked once in a call, before a line is produced. An abort that arrives during the
        // delay or the hook below lets that line through and takes effect at the next call.
        if (session->aborted.load()) {
            // The two ways differ in where the status appears: here it is the return value and no
            // end flag is set, below it stands in the status slot of a call that returns LQNRC_OK.
            if (m_abortAsResult.load()) {
                session->active = false;
                return LQNRC_CMD_ABORTED;
            }
            return endOfOutput(*session, reply, LQNRC_CMD_ABORTED);
        }
        const auto& lines = session->script.lines;
        // The prompt counts as one more line: with two lines and a prompt the total is 3, and the
        // prompt is due when next is 2.
        const size_t total = lines.size() + (session->script.promptAtEnd ? 1 : 0);
        // Reached by a script without lines, and by an empty text after the prompt, which ends the
        // command just as an answer would.
        if (session->next >= total)
            return endOfOutput(*session, reply, session->script.endStatus);
        // Sleeps without the lock, so other sessions and an LQNAB for this one can go on
        // meanwhile.
        if (session->script.lineDelay.count() > 0)
            std::this_thread::sleep_for(session->script.lineDelay);
        std::function<void(const std::string&, size_t)> hook;
        {
            std::lock_guard guard(m_lock);
            // Copied so that it is called without the lock; a hook may then call back into this
            // object, for example to abort the command.
            hook = m_lineHook;
        }
        if (hook)
            hook(session->command, session->next);
        const bool prompt = session->next == lines.size();
        const std::string line = prompt ? "COMMAND" : lines[session->next];
        ++session->next;
        // The text is cut to size and the NUL follows it, so the buffer needs size + 1 bytes. The
        // reported length is that of the cut text.
        const size_t length = std::min(line.size(), static_cast<size_t>(size));
        std::memcpy(buffer, line.data(), length);
        buffer[length] = '\0';
        reply->Slots[SCI_LINE_LENGTH] = static_cast<int32_t>(length);
        if (prompt) {
            session->waitingAnswer = true;
            reply->Slots[SCI_PROMPT] = 1;
        } else if (session->next == total) {
            // The last line carries the end itself: with two lines, the second call returns the
            // line, the end flag and the status together, and no third call is needed.
            reply->Slots[SCI_END] = 1;
            reply->Slots[SCI_STATUS] = session->script.endStatus;
            session->active = false;
        }
        return line.size() > static_cast<size_t>(size) ? LQNRC_LINE_TRUNCATED : LQNRC_OK;
    }

    int32_t LQNOS(QnHandle* session, int32_t, QnHandle* file, const char* mode, const char* fileName, int32_t,
                  const char*, const char*, const char*, const char*, int32_t* optionsA,
                  const int32_t* optionsB) override
    {
        const std::string name = upperText(fileName);
        // Any mode other than READ is taken as writing.
        const bool reading = upperText(mode) == "READ";
        record("OS " + upperText(mode) + " " + name + " A" + std::to_string(optionsA[0]) + " B" +
               std::to_string(optionsB[0]));
        if (sessionOf(session) == nullptr)
            return 2946;
        std::lock_guard guard(m_lock);
        auto it = m_files.find(name);
        if (reading) {
            if (it == m_files.end())
                return FileNotFound;
            // The open reports back through the caller's array, the record length in element 2 and
            // the text mark in element 4, so the array needs at least five elements.
            optionsA[2] = largestRecord(it->second);
            optionsA[4] = it->second.text ? 1 : 0;
        } else {
            // Opening for writing makes the file or empties an existing one; a missing file is an
            // error for readers alone.
            m_files[name] = ScriptedFile{};
        }
        openFile(file, name, !reading);
        return LQNRC_OK;
    }
    int32_t LQNOV(QnHandle* session, int32_t, QnHandle* file, const char*, const char*, const char* fileName, int32_t,
                  const char*, const char*, const char*, int32_t, int32_t* options) override
    {
        const std::string name = upperText(fileName);
        record("OV " + name + " C" + std::to_string(options[0]));
        if (sessionOf(session) == nullptr)
            return 2946;
        std::lock_guard guard(m_lock);
        auto it = m_files.find(name);
        if (it == m_files.end())
            return FileNotFound;
        // This open is for reading and reports the record length in element 1, not in element 2 as
        // LQNOS does.
        options[1] = largestRecord(it->second);
        openFile(file, name, false);
        return LQNRC_OK;
    }
    int32_t LQNCO(QnHandle* session, int32_t, QnHandle* file, const char* fileName, const char*, const char*,
                  const char*, const char*, const char*, const int32_t* options) override
    {
        const std::string name = upperText(fileName);
        record("CO " + name + " C" + std::to_string(options[0]) + " SIZE" + std::to_string(options[3]));
        if (sessionOf(session) == nullptr)
            return 2946;
        std::lock_guard guard(m_lock);
        // A file of that name is replaced by an empty one. The size asked for is recorded above
        // but does not limit what can be written.
        m_files[name] = ScriptedFile{};
        openFile(file, name, true);
        return LQNRC_OK;
    }
    int32_t LQNR(QnHandle* file, void* buffer, int32_t size, int32_t* length) override
    {
        // Same read as LQNRS, with the record number dropped.
        int32_t recordNumber = 0;
        return readNext(file, buffer, size, length, &recordNumber);
    }
    int32_t LQNRS(QnHandle* file, void* buffer, int32_t size, int32_t* length, int32_t* recordNumber) override
    {
        return readNext(file, buffer, size, length, recordNumber);
    }
    int32_t LQNW(QnHandle* file, const void* buffer, int32_t length, int32_t* recordNumber) override
    {
        std::lock_guard guard(m_lock);
        OpenFile* open = openFileOf(file);
        // A file opened for reading cannot be written, and readNext refuses the opposite case with
        // the same 2946.
        if (open == nullptr || !open->writing)
            return 2946;
        auto& records = m_files[open->name].records;
        const auto* bytes = static_cast<const std::byte*>(buffer);
        // The record number is the count after appending, so the first record written is number 1.
        records.emplace_back(bytes, bytes + length);
        *recordNumber = static_cast<int32_t>(records.size());
        return LQNRC_OK;
    }
    int32_t LQNCLO(QnHandle* file, int32_t abort) override
    {
        record("CLO " + std::to_string(abort));
        std::lock_guard guard(m_lock);
        OpenFile* open = openFileOf(file);
        if (open == nullptr)
            return 2946;
        int32_t status = LQNRC_OK;
        // An aborted write removes the file altogether, so file() finds nothing afterwards. For a
        // reader an abort changes just the status.
        if (open->writing && abort != 0) {
            m_files.erase(open->name);
            status = LQNRC_CLOSE_ABORTED;
        } else if (!open->writing && (abort != 0 || open->next < m_files[open->name].records.size())) {
            status = LQNRC_CLOSED_BEFORE_EOF;
        }
        // Destroys the open file, so its name and position must have been used before this. The
        // handle is then zeroed and a second close returns 2946.
        std::erase_if(m_openFiles, [open](const auto& owned) { return owned.get() == open; });
        std::memset(file->Storage, 0, sizeof file->Storage);
        return status;
    }

    int32_t LQNAB(QnHandle* handle) override
    {
        record("AB");
        {
            std::lock_guard guard(m_lock);
            // File handles and session handles have the same type. This has to be ruled out first,
            // since sessionOf would take a file's pointer for a Session.
            if (openFileOf(handle) != nullptr)
                return 2989;
        }
        Session* session = sessionOf(handle);
        if (session == nullptr)
            return 2946;
        // There is nothing to abort between commands, so the flag is not set and cannot hit the
        // next command.
        if (!session->active)
            return 2989;
        // Just marks the command; the thread in LQNSCI ends it at its next call.
        session->aborted.store(true);
        return LQNRC_OK;
    }

    // Reports that there are no messages, with a length of 0 and, if there is room, an empty text.
    int32_t LQNMSG(QnHandle*, char* buffer, int32_t size, int32_t* length) override
    {
        if (size > 0)
            buffer[0] = '\0';
        *length = 0;
        return LQNRC_NO_MORE_MESSAGES;
    }

private:
    struct Session
    {
        bool active = false;
        // Atomic because an abort may come from another thread than the one fetching lines.
        std::atomic<bool> aborted{false};
        bool waitingAnswer = false;
        std::string command;
        CommandScript script;
        // The number of lines already returned, the prompt included.
        size_t next = 0;
    };

    static constexpr int32_t FileNotFound = 2031;

    // Keeps the file's name and not a pointer to it, because the file may be replaced or erased
    // while it is open.
    struct OpenFile
    {
        std::string name;
        bool writing = false;
        size_t next = 0; //!< the next record to read
    };

    static int32_t largestRecord(const ScriptedFile& file)
    {
        // A scripted length wins unchecked. Otherwise the longest record counts, and a file
        // without records reports 0.
        if (file.reportedLength)
            return *file.reportedLength;
        size_t largest = 0;
        for (const auto& record : file.records)
            largest = std::max(largest, record.size());
        return static_cast<int32_t>(largest);
    }
    // With m_lock held.
    void openFile(QnHandle* handle, const std::string& name, bool writing)
    {
        auto owned = std::make_unique<OpenFile>(OpenFile{name, writing, 0});
        OpenFile* open = owned.get();
        m_openFiles.push_back(std::move(owned));
        std::memcpy(handle->Storage, &open, sizeof open);
    }
    // With m_lock held: the open file behind the handle, or null when it is no file handle.
    OpenFile* openFileOf(QnHandle* handle) const
    {
        OpenFile* open = nullptr;
        std::memcpy(&open, handle->Storage, sizeof open);
        // The pointer is compared with the open files before it is used. A zeroed handle or one
        // that belongs to a session matches none and gives null.
        for (const auto& owned : m_openFiles) {
            if (owned.get() == open)
                return open;
        }
        return nullptr;
    }
    // Shared by LQNR and LQNRS. The length is zeroed first, so a failed read or the end of the
    // file leaves 0 there; the record number is set on success alone.
    int32_t readNext(QnHandle* file, void* buffer, int32_t size, int32_t* length, int32_t* recordNumber)
    {
        std::lock_guard guard(m_lock);
        *length = 0;
        OpenFile* open = openFileOf(file);
        if (open == nullptr || open->writing)
            return 2946;
        const auto& records = m_files[open->name].records;
        if (open->next >= records.size())
            return LQNRC_END_OF_FILE;
        // Advances past the record even if it does not fit, so the part cut off below cannot be
        // read later. After the step, next is also the 1-based number of this record.
        const auto& bytes = records[open->next++];
        // A record longer than the buffer is cut and LQNRC_OK is still returned. A negative size
        // counts as 0.
        const size_t count = std::min(bytes.size(), static_cast<size_t>(std::max(size, 0)));
        std::memcpy(buffer, bytes.data(), count);
        *length = static_cast<int32_t>(count);
        *recordNumber = static_cast<int32_t>(open->next);
        return LQNRC_OK;
    }

    // Unlike openFileOf, this does not look the pointer up. The handle must be zeroed or come from
    // a successful LQNCON that has not been signed off.
    static Session* sessionOf(QnHandle* handle)
    {
        Session* session = nullptr;
        std::memcpy(&session, handle->Storage, sizeof session);
        return session;
    }

    // Ends a command without a line, as LQNSCI has already emptied the buffer and the slots. The
    // call itself succeeds, so a failed command shows in the status slot alone.
    int32_t endOfOutput(Session& session, QnSciReply* reply, int32_t status)
    {
        session.active = false;
        reply->Slots[SCI_END] = 1;
        reply->Slots[SCI_STATUS] = status;
        return LQNRC_OK;
    }

    // Takes the lock itself, so it must not be called with m_lock held.
    void record(std::string call)
    {
        std::lock_guard guard(m_lock);
        m_calls.push_back(std::move(call));
    }

    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_accounts;
    std::map<std::string, CommandScript> m_scripts;
    std::vector<std::string> m_calls;
    std::function<void(const std::string&, size_t)> m_lineHook;
    // These three are atomic, so the library calls can read them without taking m_lock.
    std::atomic<int32_t> m_signonStatus{0};
    std::atomic<bool> m_abortAsResult{false};
    std::atomic<int> m_open{0};
    // Held by pointer, so that a session keeps its address when the list grows or shrinks; the
    // handles store that address.
    std::vector<std::unique_ptr<Session>> m_sessions;   // guarded by m_lock
    std::map<std::string, ScriptedFile> m_files;        // guarded by m_lock
    std::vector<std::unique_ptr<OpenFile>> m_openFiles; // guarded by m_lock
};

} // namespace hgserver::testing
