// The session's serial-port and chat requests: the port list, attach and detach, keystrokes for a port and chat
// text, and the release of a session's slots when its connection ends.
//
// The port list lock is held only while a handle is looked up or the list is walked; the port threads are called
// after it is released, and never with ClientListLock held (a port thread takes its output lock before
// ClientListLock).
#include "server/core/ConfigValues.h"
#include "server/core/QNDefinition.h"
#include "server/core/SerialPortList.h"
#include "server/core/ServerConfig.h"
#include "server/core/ServerContext.h"
#include "server/core/ServerFlags.h"
#include "server/core/ServerLog.h"
#include "server/core/TQNThread.h"
#include "server/links/serial/TSPThread.h"
#include "server/sessions/PortRequestRecords.h"
#include "server/sessions/TClientThread.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

namespace hgserver {

namespace {

//! What a port request needs of the definition its handle names.
struct PortTarget
{
    // Set from the SPF_CHAT bit of the definition. A chat target is served through ChatClientList,
    // and its thread is left untouched.
    bool chat = false;
    std::string portName;
    // Weak, so that a looked-up target does not keep an ended port thread alive. The callers lock
    // it and treat a null as a port that is not there.
    std::weak_ptr<TSPThread> thread;
    std::weak_ptr<TQNThread> qnThread;
};

// Copies what a request needs out of the definition while the list is walked, so that the callers
// can go on after the list lock is released. Handle 0 finds nothing: QNCMPostList sends it for the
// label printer, and for chat when no chat definition exists.
std::optional<PortTarget> findPort(int32_t handle)
{
    std::optional<PortTarget> found;
    if (handle == 0)
        return found;
    // The walk cannot be broken off, so once a definition has matched, the rest are skipped and
    // the first match stands.
    SPParmsList().forEach([&](const std::string& portName, TSPParms& parms) {
        if (found || parms.PortHandle != handle)
            return;
        found = PortTarget{(parms.Flags.load() & SPF_CHAT) != 0, portName, parms.Thread, parms.QNThread};
    });
    return found;
}

//! The bytes a port data request carries after its 12-byte head, at most Count of them.
std::span<const std::byte> portData(std::span<const std::byte> record, int32_t count)
{
    // Count is tested before the cast, since -1 as size_t would be huge and let the whole rest of
    // the record through. A 20-byte record with Count 50 yields its 8 data bytes; with Count 5 it
    // yields 5.
    if (record.size() <= 12 || count <= 0)
        return {};
    return record.subspan(12, std::min(record.size() - 12, static_cast<size_t>(count)));
}

// The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from both
// sides. Its running time does not depend on where the texts differ, which an ordinary comparison
// would reveal.
bool sameSecret(std::string_view given, std::string_view expected)
{
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

} // namespace

// Returns a copy taken under the state lock, so the caller can walk it while attaches and detaches
// change the original.
std::vector<int32_t> TClientThread::attachedPorts() const
{
    std::lock_guard guard(m_stateLock);
    return m_attachedPorts;
}

// Gives up the slots of all the session's windows at once, by NetId alone. The pointers are
// gathered in one pass and locked afterwards; a port thread that has ended meanwhile is skipped.
// NetId is cut to 16 bits as in the attach, so that the slots compare equal.
void TClientThread::releasePortsAndChat()
{
    std::vector<std::weak_ptr<TSPThread>> ports;
    SPParmsList().forEach([&](const std::string&, TSPParms& parms) { ports.push_back(parms.Thread); });
    for (const auto& weak : ports) {
        if (const auto port = weak.lock())
            port->releaseSession(static_cast<uint16_t>(NetId));
    }
    m_context->ChatClientList.releaseSession(static_cast<uint16_t>(NetId));
    std::lock_guard guard(m_stateLock);
    m_attachedPorts.clear();
}

// Stands in for a login while the storage manager cannot check one. The account and password must
// either match a sign-on that QNConnect remembered earlier or equal those configured for this
// storage manager. Only CF_PORTACCESS is set, not CF_SIGNEDON, so database requests stay closed.
// An empty account, which is a viewer's, gets nothing.
void TClientThread::grantPortAccessWhileDown(const TQNThread& thread, std::string_view account,
                                             std::string_view password)
{
    if (account.empty())
        return;
    bool known = m_context->verifiedCredentials.matches(thread.Name, account, password);
    if (!known) {
        // ReadQNAccount finds the definition by Name, so that is filled in before the call.
        TQNParms definition;
        definition.Name = thread.Name;
        if (ReadQNAccount(definition, m_context->registry))
            known = !definition.Account.empty() && account == definition.Account &&
                    sameSecret(password, definition.Password);
        // Runs whether or not the account matched, because the configured password may have been
        // read in either case.
        std::fill(definition.Password.begin(), definition.Password.end(), '\0');
    }
    if (known) {
        setFlags(CF_PORTACCESS);
        Logger().LogMsg(LogPrefix + "Client " + std::string(account) + " may use the serial consoles of Arkelon " +
                        thread.Name + " while it is not available.");
    }
}

// Attaches a window to a port or detaches it. Chat joins and leaves are carried out without a
// reply, while the serial-port paths and an unknown handle are answered through the lambda below.
// An exception ends the request with a log line only.
void TClientThread::QNCMCommConnect(std::span<const std::byte> record)
{
    try {
        TPortAttachRec reply = readRecord<TPortAttachRec>(record);
        const uint16_t formId = reply.Header.FormId;
        // Worked out now because answer() writes the result into the same byte that holds Op.
        const bool attaching = reply.Op == PA_ATTACH;
        // The reply is the request sent back at its own length with Result in place of Op; a request too short to
        // hold Result is answered at the record's full size, zero-filled, so that Result is always sent.
        auto answer = [&](uint8_t result) {
            reply.Op = result;
            std::vector<std::byte> bytes(record.begin(), record.end());
            // Only ever lengthens: bytes beyond the record are sent back as they came, and a short
            // request grows to the full record so that the copy below fits.
            bytes.resize(std::max(bytes.size(), sizeof reply));
            std::memcpy(bytes.data(), &reply, sizeof reply);
            SendResponse(bytes, static_cast<int32_t>(bytes.size()));
        };
        auto refuseUnknown = [&] {
            Logger().LogColorMsg(LogColor::Red,
                                 LogPrefix + "No serial ports exist for request from client " + std::to_string(NetId));
            answer(PA_REFUSED);
        };

        const auto target = findPort(reply.PortHandle);
        if (!target) {
            refuseUnknown();
            return;
        }
        // A slot is a client and one of its forms, so two windows of the same client attach and
        // detach separately.
        const TPortSlot window{static_cast<uint16_t>(NetId), formId};
        if (target->chat) {
            if (!attaching) {
                m_context->ChatClientList.remove(window);
                return;
            }
            // Running out of memory is caught here to log it under its own name; other exceptions
            // go to the outer handler.
            try {
                m_context->ChatClientList.add(window);
            } catch (const std::bad_alloc&) {
                Logger().LogColorMsg(LogColor::Red, "Could not allocate memory.  Function terminated (7)");
                Logger().LogAllocFailure("CommConnect7");
            }
            return;
        }
        const auto port = target->thread.lock();
        if (!port) {
            refuseUnknown();
            return;
        }

        if (!attaching) {
            // Each successful attach adds the handle to m_attachedPorts, so two windows on one
            // port leave two entries. One detach therefore removes a single entry, and none when
            // the port had no such slot.
            if (port->detach(window.NetId, window.FormId)) {
                std::lock_guard guard(m_stateLock);
                if (const auto at = std::find(m_attachedPorts.begin(), m_attachedPorts.end(), port->PortHandle);
                    at != m_attachedPorts.end())
                    m_attachedPorts.erase(at);
            }
            // Sent whether or not a slot was found, so detaching twice gets the same reply both
            // times.
            answer(PA_ATTACHED);
            return;
        }
        // A console is reached only by a user who proved a login to the port's own storage manager.
        const auto qn = attachedQN();
        // The test of qn for null matters: a session with no storage manager would otherwise equal
        // a port whose storage manager is gone, both pointers being null.
        if (!hasFlags(CF_PORTACCESS) || !qn || qn != target->qnThread.lock()) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Attach to port " + port->PortName +
                                                    " refused: the client has not signed on to its Arkelon.");
            answer(PA_REFUSED);
            return;
        }
        if (!port->attach(window.NetId, window.FormId)) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Too many users are connected to port " + port->PortName);
            answer(PA_REFUSED);
            return;
        }
        {
            // Recorded only after the port accepted the window, and with the state lock held just
            // for this step, not across the calls into the port.
            std::lock_guard guard(m_stateLock);
            m_attachedPorts.push_back(port->PortHandle);
        }
        port->LogPortData("");
        answer(PA_ATTACHED);
        // After the reply, so that the client has the attach before the replay of the held output.
        port->SendHoldBuffer(window.NetId);
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in QNCMCommConnect");
    }
}

// Builds the list a client chooses from: chat first, then the attached storage manager's ports,
// then the label printer when it is enabled. The handles sent here are the ones that
// QNCMCommConnect and QNCMCommBuffer get back.
void TClientThread::QNCMPostList(std::span<const std::byte> record)
{
    try {
        const auto qn = attachedQN();
        if (!qn) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in QNCMPostList");
            return;
        }
        std::vector<std::string> names;
        try {
            // Read afresh for each request, so a port whose definition was removed from the
            // registry drops out of the list even while its entry in SPParmsList remains.
            ReadValueNames(names, "QNList\\" + qn->Name + "\\SerialPorts", m_context->registry);
        } catch (const std::bad_alloc&) {
            Logger().LogColorMsg(LogColor::Red,
                                 "Could not allocate comport stringlist in clientthread for remote admin.");
            Logger().LogAllocFailure("Clientthreadport");
            return;
        }
        auto defined = [&names](const std::string& portName) {
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& name) { return equalsNoCase(trimText(name), portName); });
        };

        // Holds copies, because UserCount is a call into the port thread and has to wait until the
        // list lock is released.
        struct Listed
        {
            int32_t handle;
            std::string description;
            std::weak_ptr<TSPThread> thread;
        };
        // Stays 0 when there is no chat definition. The chat entry is sent all the same, but
        // findPort finds nothing for its handle.
        int32_t chatHandle = 0;
        bool chatSeen = false;
        std::vector<Listed> ports;
        SPParmsList().forEach([&](const std::string& portName, TSPParms& parms) {
            const uint32_t flags = parms.Flags.load();
            if ((flags & SPF_CHAT) != 0) {
                if (!chatSeen)
                    chatHandle = parms.PortHandle;
                chatSeen = true;
                return;
            }
            if ((flags & SPF_ENDED) == 0 && parms.QNThread.lock() == qn && defined(portName))
                ports.push_back(Listed{parms.PortHandle, parms.Description, parms.Thread});
        });

        TCommListRec reply{};
        // Copies no more header bytes than came; the rest keep the zeros of the initialised reply.
        std::memcpy(&reply.Header, record.data(), std::min(record.size(), sizeof reply.Header));
        size_t count = 0;
        // Does not check for room itself. Chat takes entry 0 of the empty list, and the later
        // callers compare count with COMMLIST_MAX_ENTRIES first; skipping that would write past
        // Entries.
        auto add = [&](int32_t users, int32_t handle, std::string_view description) {
            TCommListEntry& entry = reply.Entries[count++];
            entry.Users = users;
            entry.PortHandle = handle;
            setFieldText(entry.Description, description);
        };
        add(static_cast<int32_t>(m_context->ChatClientList.size()), chatHandle, "Chat");
        for (const Listed& port : ports) {
            if (count >= COMMLIST_MAX_ENTRIES)
                break;
            const auto thread = port.thread.lock();
            // A port whose thread has gone since the walk is still listed, with no users.
            add(thread ? thread->UserCount() : 0, port.handle, port.description);
        }
        if (ServerFlags.isSet(SF_PRINTLABELS) && count < COMMLIST_MAX_ENTRIES)
            add(0, 0, "LabelPrinter");
        reply.Count = static_cast<uint32_t>(count);
        // Cut to the entries in use, so the unused tail of the array is not sent.
        std::vector<std::byte> bytes = recordBytes(reply, commListLength(count));
        SendResponse(bytes, static_cast<int32_t>(bytes.size()));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in QNCMPostList");
    }
}

// Passes typed bytes to a port, or to the chat when the handle is the chat's. Nothing is answered
// on any path: an unknown handle or an ended port drops the data silently.
void TClientThread::QNCMCommBuffer(std::span<const std::byte> record)
{
    try {
        // Only the 12-byte head is parsed. The length is limited because taking more bytes from a
        // span than it holds is undefined.
        const auto request = readRecord<TPortDataRec>(record.first(std::min<size_t>(record.size(), 12)));
        const auto target = findPort(request.PortHandle);
        if (!target)
            return;
        if (target->chat) {
            WriteToChatPort(record);
            return;
        }
        const auto port = target->thread.lock();
        if (!port)
            return;
        // Keystrokes reach a console only from a window attached to it.
        if (!port->isAttached(static_cast<uint16_t>(NetId))) {
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Keystrokes for port " + port->PortName +
                                                    " dropped: the client is not attached to the port.");
            return;
        }
        const auto data = portData(record, request.Count);
        port->WriteToSerialPort(data.data(), static_cast<int32_t>(data.size()));
    } catch (const std::exception&) {
        Logger().LogColorMsg(LogColor::Red, LogPrefix + "Client request failed due to exception in QNCMCommBuffer");
    }
}

// Builds one message and sends it to each chat window in turn, changing only the FormId between
// sends.
void TClientThread::WriteToChatPort(std::span<const std::byte> record)
{
    const auto request = readRecord<TPortDataRec>(record.first(std::min<size_t>(record.size(), 12)));
    const auto text = portData(record, request.Count);

    // Header and handle as the request had them, the text, a line feed after a final carriage return, a NUL.
    const bool endsWithReturn = !text.empty() && text.back() == std::byte{0x0D};
    // Counts the added bytes too. "AB" gives 3 and a 15-byte message; "AB" with a carriage return
    // gives 5 and a 17-byte message.
    const auto count = static_cast<int32_t>(text.size() + (endsWithReturn ? 2 : 1));
    std::vector<std::byte> chat(12 + static_cast<size_t>(count), std::byte{0});
    // Stops before Count, which the next copy fills with the new value rather than the one the
    // client sent.
    std::memcpy(chat.data(), record.data(), std::min<size_t>(record.size(), 8));
    std::memcpy(chat.data() + offsetof(TPortDataRec, Count), &count, sizeof count);
    if (!text.empty())
        std::memcpy(chat.data() + 12, text.data(), text.size());
    // Takes the first of the two spare bytes; the second keeps its initial zero and is the closing
    // NUL.
    if (endsWithReturn)
        chat[12 + text.size()] = std::byte{0x0A};
    const auto length = static_cast<int32_t>(chat.size());

    // The walk over the members cannot be broken off, so this makes the remaining calls return at
    // once when the sending session ends midway.
    bool stopped = false;
    m_context->ChatClientList.forEach([&](const TPortSlot& member) {
        if (stopped)
            return;
        try {
            // Each window knows its messages by its own form, so this has to be written before
            // every send.
            std::memcpy(chat.data() + offsetof(TMsgHeader, FormId), &member.FormId, sizeof member.FormId);
            if (ServerFlags.isSet(SF_DETAILEDDEBUG)) {
                Logger().LogMsg(LogPrefix + ": Sending " + std::to_string(length) + " bytes to chat port.");
                Logger().HexDisplay(chat.data(), length);
            }
            if (terminated() || !hasFlags(CF_CONNECTED)) {
                stopped = true;
                return;
            }
            // Goes straight to the network layer, since the receiver is the member's connection
            // and not this session's.
            const int16_t result =
                m_context->net->SendNetworkMsg(static_cast<int16_t>(member.NetId), chat.data(), length);
            // A failed send is counted and the walk goes on, so one lost member does not cost the
            // others the text.
            if (result != 0) {
                m_context->ChatSendFailures.fetch_add(1);
                if (ServerFlags.isSet(SF_DEBUG))
                    Logger().LogColorMsg(LogColor::Red,
                                         LogPrefix + "CommMessage Send failed, rc = " + std::to_string(result));
            }
        } catch (const std::exception& failure) {
            // Caught inside the walk for the same reason: the next member is still served.
            Logger().LogColorMsg(LogColor::Red, LogPrefix + "Exception occurred in client writetochatport");
            Logger().LogColorMsg(LogColor::Red, "Exception was " + std::string(failure.what()));
        }
    });
}

} // namespace hgserver
