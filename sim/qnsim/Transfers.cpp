/*
 * Runs the file transfers of one session: a PUT or GET command, and VRAM opens that may run beside
 * it. A client message is answered with a Turn, which holds either the reply to send or a text
 * saying what was wrong with the message. A sequential transfer goes from assign through the data
 * phase and deassign to the command end; a VRAM open has an optional assign, an open reply and a
 * final deassign. File data flows over data links run by DataTransfer objects, whose callback
 * wakes waitForFinished. concludeSequential and concludeVram read the results, log them and update
 * the store.
 */
#include "sim/qnsim/Transfers.h"

#include "sim/qnsim/DataLink.h"
#include "sim/qnsim/MessageLog.h"
#include "sim/qnsim/SequentialJobs.h"
#include "sim/qnsim/Session.h"
#include "sim/qnsim/StopSignal.h"
#include "sim/qnsim/VramService.h"
#include "sim/qnsim/WireCodec.h"

#include <algorithm>
#include <charconv>

namespace qnsim {

namespace {

// Statuses of the transfers beside those of the site's settings.
constexpr uint16_t BadRequestStatus = 0x4000 | 1005;
constexpr uint16_t TransferFailedStatus = 0x4000 | 1006;
constexpr uint16_t NoSuchOpenStatus = 0x4000 | 1012;

// The data-link values every client writes into its assign replies.
constexpr std::string_view ClientFrame = "31744";
// These are compared as text, so the leading zeros count: "20" does not match "020".
constexpr std::string_view ClientFrameHeader = "020";
constexpr std::string_view ClientFrameVersion = "001";
constexpr std::string_view ClientDataUnit = "008";
constexpr std::string_view ClientRecordHeader = "005";
constexpr std::string_view ClientHostType = "033";
constexpr std::string_view OneUnit = "0000000001";
constexpr uint32_t FrameHeaderSizeSent = 20;
constexpr uint32_t RecordHeaderSizeSent = 5;
constexpr uint32_t FrameVersionSent = 1;
constexpr uint32_t DataUnitSent = 8;
constexpr uint32_t HostTypeSent = 33;

// The identity block has a fixed length because the assign messages list it entry by entry and the
// replies are compared with it index by index.
constexpr size_t HsisSize = 10;
using Hsis = std::array<std::string, HsisSize>;

// Accepts a number only when it fills the whole text. "020" gives 20, while "", "12a", " 5" and
// "+5" give nothing, as does a value too large for long long.
std::optional<long long> integer(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return result;
}

// The identity block of a file: its name, group and sets; passwords are never sent back.
Hsis hsisOf(const FileAttributes& file)
{
    return {file.name, "", "", "", file.group, "", "", "", file.fileSet, file.volumeSet};
}

// The status of a file that is not there: the site's, as DELETE-FILE gives it.
const FinalStatus& fileNotFound(const Site& site)
{
    return site.settings.deleteUnknown;
}

// The messages carry three digits, and the assign replies are checked against the same two values.
std::string fileSystem(bool text)
{
    return text ? "065" : "066";
}

// A group qualifier's group name (before any password).
std::string groupOf(const std::string& value)
{
    return value.substr(0, value.find(':'));
}

// An empty group on either side matches, so a file without a group is found whatever group was
// asked for. Only two non-empty names that differ keep a file out.
bool groupMatches(const std::string& wanted, const FileAttributes& file)
{
    return wanted.empty() || file.group.empty() || equalsNoCase(wanted, file.group);
}

// A relative (/VER=-n) or absolute version; 0 or absent: the newest.
std::optional<int> versionOf(const FileCommand& command)
{
    const std::string text = command.value("VER", "0");
    const auto value = integer(text);
    // The upper bound is the largest int, so the cast below cannot change the value. Text that is
    // not a number gives nothing, which startSequential reports as an invalid version.
    if (!value || *value < -1000000 || *value > 2147483647)
        return std::nullopt;
    return int(*value);
}

// One five-hundredth of the frame, but no more than the longest record. A frame of 32000 gives 64;
// with a maximum record of 50 it gives 50, and with a maximum of 0 (no limit known) it stays 64.
size_t clientMinimumFree(size_t frameSize, int maximumRecord)
{
    const size_t free = frameSize / 500;
    return maximumRecord > 0 ? std::min(free, size_t(maximumRecord)) : free;
}

} // namespace

// State of the session's one PUT or GET, from its assign message until commandEnd drops it. The
// step decides which messages sequentialTurn accepts next.
struct Transfers::Sequential
{
    bool put = false;
    std::string fileName;
    Step step = Step::AssignSent;
    Hsis hsis;
    FileSnapshot source;   // GET: the version sent
    FileAttributes target; // PUT: the new version's attributes
    // Read once from the site when the command starts, so the assign, data and end phases work
    // from the same list.
    std::vector<TransferFault> faults;
    // Null until acceptAssign has opened a data link, and null again once concludeSequential has
    // finished with it.
    std::unique_ptr<DataTransfer> transfer;
    FinalStatus end; // what the DEASSIGN said, for the command's end
    // Must be set before concludeSequential runs, which lets it outrank the other outcomes. It
    // also becomes the aborted flag of the command's end.
    bool aborted = false;

    const TransferFault* fault(TransferFaultKind kind) const
    {
        // The first entry of the kind wins. The returned pointer leads into faults and holds only
        // while that list is left unchanged.
        const auto found =
            std::find_if(faults.begin(), faults.end(), [&](const TransferFault& entry) { return entry.kind == kind; });
        return found == faults.end() ? nullptr : &*found;
    }
};

// State of one running VRAM open. It lives on the heap, so its plan keeps its address when the
// owning pointer moves into m_vram.
struct Transfers::VramOpen
{
    int openId = 0;
    FileSnapshot file;
    std::vector<TransferFault> faults;
    VramPlan plan; // read by the transfer thread while it runs, so it outlives the transfer
    // Declared after plan, and therefore destroyed before it.
    std::unique_ptr<DataTransfer> transfer;
};

// Holds an open between the assign sent to the client and the client's reply. finishVramOpen takes
// it over; a refusal by the client drops it.
struct Transfers::PendingVram
{
    int openId = 0;
    FileSnapshot file;
    bool writable = true;
    uint32_t startRecord = 0;
    Hsis hsis;
};

namespace {

// Collects the faults that act on single frames or on the closing flags. When a kind is listed
// twice the later entry overwrites the earlier one, whereas closeAfterOf and endStatusOf take the
// first.
FrameFaults frameFaultsOf(const std::vector<TransferFault>& faults)
{
    FrameFaults result;
    for (const TransferFault& fault : faults) {
        switch (fault.kind) {
        case TransferFaultKind::FrameNumber:
            result.numberSkipFrom = fault.frame;
            break;
        case TransferFaultKind::BadCheckCode:
            result.badCheckAt = fault.frame;
            break;
        case TransferFaultKind::LastFlagAfterCheck:
            result.lastFlagAfterCheck = true;
            break;
        case TransferFaultKind::NoLastFlag:
            result.noLastFlag = true;
            break;
        // Other kinds are not frame faults: early closes, end statuses and early deassigns are
        // looked up separately.
        default:
            break;
        }
    }
    return result;
}

// Gives the frame number of the first early-close fault, or nothing when the link is to run its
// normal course.
std::optional<uint32_t> closeAfterOf(const std::vector<TransferFault>& faults)
{
    for (const TransferFault& fault : faults)
        if (fault.kind == TransferFaultKind::CloseEarly)
            return fault.frame;
    return std::nullopt;
}

// The pointer leads into the caller's list, so never pass a temporary here.
const FinalStatus* endStatusOf(const std::vector<TransferFault>& faults)
{
    for (const TransferFault& fault : faults)
        if (fault.kind == TransferFaultKind::EndStatus)
            return &fault.status;
    return nullptr;
}

} // namespace

Transfers::Transfers(int session, const SessionContext& context) : m_session(session), m_context(context) {}

Transfers::~Transfers()
{
    // The link has ended: the data links end with it. VRAM changes are kept, as a storage manager keeps what was
    // written; an unfinished PUT is not stored.
    for (auto& [openId, open] : m_vram) {
        // Stops the open's data link before its result is read and any changed records go back to
        // the store.
        open->transfer->cancel();
        concludeVram(*open);
    }
    // A transfer is present only in the data phase. Before it there is no result to conclude, and
    // after it the result has already been logged.
    if (m_sequential && m_sequential->transfer) {
        m_sequential->transfer->cancel();
        // Set first, so that concludeSequential ends with the site's aborted status; a PUT is
        // stored only when the status is 0.
        m_sequential->aborted = true;
        concludeSequential();
    }
}

// Opens a listening data link and wraps it in a transfer that is not yet started. On failure it
// returns null and puts the reason into problem, which the callers pass on to the client. The
// callback holds this object, so no transfer may outlive it.
std::unique_ptr<DataTransfer> Transfers::newTransfer(std::string& problem)
{
    auto listener = DataLink::listen(m_context.bindAddress);
    if (!listener) {
        problem = listener.error().text;
        return nullptr;
    }
    return std::make_unique<DataTransfer>(std::move(*listener), m_context.stop, [this] {
        // Taking the lock keeps the notification from falling between a waiter's check and its
        // sleep, where it would be lost.
        std::lock_guard lock(m_finishedLock);
        m_finished.notify_all();
    });
}

// Waits until a transfer has settled, be it the sequential one or a VRAM open; the caller has to
// find out which. Returns false when the patience runs out or a stop was raised.
bool Transfers::waitForFinished(std::chrono::milliseconds patience)
{
    const auto anyFinished = [this] {
        // A stop ends the wait here, and the return line below then turns it into false.
        if (m_context.stop.raised())
            return true;
        // Outside the data phase there is no sequential transfer to ask.
        if (m_sequential && m_sequential->transfer && m_sequential->transfer->settled())
            return true;
        return std::any_of(m_vram.begin(), m_vram.end(),
                           [](const auto& entry) { return entry.second->transfer->settled(); });
    };
    std::unique_lock lock(m_finishedLock);
    return m_finished.wait_for(lock, patience, anyFinished) && !m_context.stop.raised();
}

// Builds the command's closing message and forgets the sequential state; VRAM opens are left
// alone. It also serves commands refused before any state was kept, where the reset has nothing to
// do.
Transfers::Turn Transfers::commandEnd(const FinalStatus& end, bool aborted)
{
    Turn turn{
        encodeMessage(msg::CommandText, {statusField(end.status), flagField(aborted), "1", "0", end.text}), {}, true};
    m_sequential.reset(); // last: the status may be the sequential transfer's
    return turn;
}

// Ends one data link towards the client. Sequential transfers use open id 1, VRAM opens the id
// that the client chose.
Transfers::Turn Transfers::deassign(int openId, const FinalStatus& end)
{
    return Turn{encodeMessage(msg::Deassign, {numberField(openId), statusField(end.status), end.text}), {}, false};
}

// Checks the command and answers with the assign message. The state is built in a local object and
// moves to m_sequential only when the checks have passed, so a refused command leaves nothing
// behind.
Transfers::Turn Transfers::startSequential(const FileCommand& command)
{
    auto sequential = std::make_unique<Sequential>();
    sequential->put = command.verb == FileCommand::Verb::Put;
    sequential->fileName = command.fileName;
    sequential->faults = m_context.site.faultsOf(command.fileName);
    const std::string group = groupOf(command.value("GROU"));
    const auto version = versionOf(command);
    if (!version)
        return commandEnd({BadRequestStatus, "Invalid version \"" + command.value("VER") + "\"."}, false);

    // A GET needs an existing version. A file in another group is reported exactly like a missing
    // one.
    if (!sequential->put) {
        FileSnapshot file = m_context.store.find(command.fileName, *version);
        if (!file || !groupMatches(group, file->attributes))
            return commandEnd(fileNotFound(m_context.site), false);
        sequential->source = file;
        sequential->hsis = hsisOf(file->attributes);
        // The reference stays valid after the move below, because only the owning pointer moves,
        // not the object on the heap.
        const Hsis& hsis = sequential->hsis;
        m_sequential = std::move(sequential);
        return Turn{encodeMessage(msg::GetAssign,
                                  {command.fileName, "0", "0", "0", "0", "0", "0", "0", hsis[0], hsis[1], hsis[2],
                                   hsis[3], hsis[4], hsis[5], hsis[6], hsis[7], hsis[8], hsis[9], ""})};
    }

    // For a PUT the new version's attributes come from the qualifiers. The text flag set here is
    // provisional: the client's assign reply replaces it and adds the record length and
    // attributes.
    FileAttributes& target = sequential->target;
    target.name = command.fileName;
    target.group = group;
    target.volumeSet = command.value("VSET");
    target.fileSet = command.value("FSET");
    target.text = command.has("ASCI");
    target.created = target.modified = target.lastAccess = currentStoreDate();
    // Pairs each qualifier with the store's name for the attribute. setFileAttribute answers with
    // a problem text, empty on success; the client sees only which qualifier was wrong.
    for (const auto& [qualifier, attribute] :
         {std::pair<std::string_view, std::string_view>{"ATF", "atf"}, {"LIMI", "limit"}, {"VTF", "vtf"}}) {
        if (!command.has(qualifier))
            continue;
        if (std::string problem = setFileAttribute(target, attribute, command.value(qualifier)); !problem.empty())
            return commandEnd({BadRequestStatus, "Invalid /" + std::string(qualifier) + " value."}, false);
    }
    // NOEDC wins when both qualifiers are present.
    if (command.has("NOEDC")) {
        target.checkCode = CheckCodeType::None;
    } else if (command.has("EDC")) {
        // Two steps can fail: the value may not be a number, or the number may not be a known
        // check code type.
        const auto value = integer(command.value("EDC"));
        const auto type = value ? checkCodeType(*value) : std::nullopt;
        if (!type)
            return commandEnd({BadRequestStatus, "Invalid /EDC value."}, false);
        target.checkCode = *type;
    } else {
        // With this branch the check code is set on each path that goes on, which acceptAssign
        // relies on when it reads the value without a test.
        target.checkCode = m_context.site.settings.checkCode;
    }
    // Eight characters pass and nine are refused. An empty name is fine.
    for (const auto& name : {target.group, target.volumeSet, target.fileSet})
        if (name.size() > 8)
            return commandEnd({BadRequestStatus, "Name \"" + name + "\" longer than 8 characters."}, false);
    sequential->hsis = hsisOf(target);
    const Hsis& hsis = sequential->hsis;
    // Exactly one of the two flags is set.
    const std::string ascii = flagField(target.text);
    const std::string binary = flagField(!target.text);
    m_sequential = std::move(sequential);
    return Turn{
        encodeMessage(msg::PutAssign, {command.fileName, "0", "0", ascii, binary, "0", "0", hsis[0], hsis[1], hsis[2],
                                       hsis[3], hsis[4], hsis[5], hsis[6], hsis[7], hsis[8], hsis[9], ""})};
}

// Handles the client's reply to the assign and opens the data link. The order matters: identity
// first, then the client's status, then the fixed PUT values, so that a link is opened only for a
// reply that passed. Expects the reply to hold at least 22 fields for a PUT and 11 for a GET.
Transfers::Turn Transfers::acceptAssign(const WireMessage& message)
{
    Sequential& sequential = *m_sequential;
    const std::vector<std::string>& fields = message.fields;
    // The identity starts at a different place in the two replies. Reported field numbers are the
    // index plus 2, so a wrong file name is field 3 in a GET reply and field 14 in a PUT reply.
    const size_t hsisStart = sequential.put ? 12 : 1;
    for (size_t i = 0; i < HsisSize; ++i)
        if (fields[hsisStart + i] != sequential.hsis[i])
            return Turn{
                {}, "assign reply field " + std::to_string(hsisStart + i + 2) + " is not the file identity as sent"};
    // Any status other than zero means that the client refuses the file. Values above 0xFFFF are
    // turned down here, because the cast below would cut them.
    if (fields[0] != statusField(0)) {
        const auto status = integer(fields[0]);
        if (!status || *status > 0xFFFF)
            return Turn{{}, "assign reply status " + fields[0] + " is not a 16-bit status"};
        sequential.end = {uint16_t(*status), "The host refused the file."};
        // No data link was opened, so the data phase is skipped and the client's own status comes
        // back in the deassign.
        sequential.step = Step::DeassignSent;
        return deassign(1, sequential.end);
    }

    // The site's frame size applies when this side sends; a PUT replaces it below.
    size_t frameSize = m_context.site.settings.frameSize;
    if (sequential.put) {
        // What the client writes is fixed: its own frame layout and host values.
        const std::pair<size_t, std::string_view> fixed[] = {
            {2, OneUnit},        {4, ClientFrame},        {5, ClientFrameHeader}, {6, ClientFrameVersion},
            {7, ClientDataUnit}, {8, ClientRecordHeader}, {10, ClientHostType},
        };
        for (const auto& [index, value] : fixed)
            if (fields[index] != value)
                return Turn{{},
                            "PUT ASSIGN reply field " + std::to_string(index + 2) + " is \"" + fields[index] +
                                "\", not " + std::string(value)};
        if (fields[11] != "065" && fields[11] != "066")
            return Turn{{}, "PUT ASSIGN reply HFSYS is \"" + fields[11] + "\""};
        // Both fields are turned into numbers below without a test, and an empty text would give
        // none.
        if (fields[3].empty() || fields[9].empty())
            return Turn{{}, "PUT ASSIGN reply without its record size or attributes"};
        // The client's answer decides between text and binary, whatever the command's qualifiers
        // said.
        sequential.target.text = fields[11] == "065";
        // Capped to fit an int: 3000000000 becomes 2147483647.
        sequential.target.maximumLength = int(std::min<long long>(*integer(fields[3]), 2147483647));
        // Capped at 255, so 300 becomes 255.
        sequential.target.recordAttributes = int(std::min<long long>(*integer(fields[9]), 255));
        // The client writes the frames of a PUT, so the receiver works with the largest size and
        // not with the site's own setting.
        frameSize = frame::MaximumSize;
    }

    // This fault acts before a data link exists, so nothing has to be cancelled.
    if (const TransferFault* early = sequential.fault(TransferFaultKind::DeassignEarly)) {
        m_context.log.note(m_session, "fault: DEASSIGN in place of the data-link parameters");
        sequential.end = early->status;
        sequential.step = Step::DeassignSent;
        return deassign(1, sequential.end);
    }

    std::string problem;
    // When no link can be opened, the client gets a deassign with the reason, and the command ends
    // in the usual way after its next message.
    sequential.transfer = newTransfer(problem);
    if (!sequential.transfer) {
        sequential.end = {TransferFailedStatus, "Data link cannot be opened: " + problem};
        sequential.step = Step::DeassignSent;
        return deassign(1, sequential.end);
    }
    const std::string link = std::to_string(sequential.transfer->port());
    const std::string& host = m_context.site.settings.dataHost;
    FrameLayout layout{frameSize, m_context.site.settings.checkCode};
    sequential.step = Step::DataPhase;
    if (sequential.put) {
        layout.checkCode = *sequential.target.checkCode;
        // The plan is captured by value, so the running transfer owns its copy and does not depend
        // on this object's state.
        sequential.transfer->start(
            [plan = ReceivePlan{layout, closeAfterOf(sequential.faults)}](
                DataLink& data, const std::function<void()>& dataEnded) { return receiveFile(data, plan, dataEnded); });
        return Turn{encodeMessage(msg::PutFile, {host, link, digitsField(int(layout.checkCode), 4)})};
    }
    const FileVersion& file = *sequential.source;
    // A file's own check code comes before the site's.
    layout.checkCode = file.attributes.checkCode.value_or(layout.checkCode);
    // The plan holds the snapshot itself, so the sender works on the version found when the
    // command began.
    SendPlan plan{sequential.source, layout, frameFaultsOf(sequential.faults), closeAfterOf(sequential.faults)};
    sequential.transfer->start([plan = std::move(plan)](DataLink& data, const std::function<void()>& dataEnded) {
        return sendFile(data, plan, dataEnded);
    });
    return Turn{encodeMessage(msg::GetFile,
                              {digitsField(int64_t(file.byteCount()), 11), digitsField(1, 11),
                               digitsField(file.maximumRecordLength(), 11), digitsField(int64_t(frameSize), 6),
                               digitsField(int(layout.checkCode), 4), digitsField(FrameHeaderSizeSent, 4),
                               digitsField(FrameVersionSent, 4), digitsField(DataUnitSent, 4),
                               digitsField(RecordHeaderSizeSent, 4), digitsField(file.attributes.recordAttributes, 4),
                               digitsField(HostTypeSent, 4), fileSystem(file.attributes.text), host, link})};
}

// Ends the data link, decides the final status, stores a finished PUT and logs the transfer. Call
// it only while a transfer exists; it drops the transfer at the end, so it cannot run twice for
// one command.
FinalStatus Transfers::concludeSequential()
{
    Sequential& sequential = *m_sequential;
    sequential.transfer->cancel(); // a settled transfer waits only for the client's close
    TransferResult& result = sequential.transfer->result();
    TransferRecord record{m_session,           sequential.put ? "PUT" : "GET",
                          sequential.fileName, 0,
                          result.frames,       result.records,
                          result.bytes,        0,
                          result.problem};
    // A breach of the data-link rules is logged on its own and also replaces the problem text in
    // the transfer's record.
    if (!result.violation.empty()) {
        m_context.log.violation(m_session, "data link of \"" + sequential.fileName + "\": " + result.violation);
        record.problem = result.violation;
    }
    FinalStatus end;
    const FinalStatus* faultStatus = endStatusOf(sequential.faults);
    const bool closedByFault = closeAfterOf(sequential.faults).has_value();
    // The first matching outcome wins: an abort, then a violation, then a status set by a fault,
    // then an incomplete PUT. With an abort and a violation together, the client is told of the
    // abort while the log has both.
    if (sequential.aborted) {
        end = m_context.site.settings.aborted;
    } else if (!result.violation.empty()) {
        end = {TransferFailedStatus, "Data transfer failed: " + result.violation};
    } else if (faultStatus != nullptr) {
        end = *faultStatus;
    } else if (sequential.put && (!result.complete || closedByFault)) {
        end = {TransferFailedStatus, "Data transfer incomplete: " + result.problem};
    }
    if (sequential.source)
        record.version = sequential.source->version;
    // Only a PUT with status 0 reaches the store, so a fault that sets another status also keeps
    // the file out.
    if (sequential.put && end.status == 0) {
        FileVersion version{sequential.target, 0, std::move(result.received)};
        // The version is handed over as 0, and the number that the store returns goes into the
        // record.
        auto stored = m_context.store.add(std::move(version));
        if (stored)
            record.version = *stored;
        else
            end = {TransferFailedStatus, "The file cannot be stored: " + stored.error().text};
    }
    // Taken after the store step, because a failure there changes the status.
    record.status = end.status;
    m_context.log.transferEnded(std::move(record));
    // Only the transfer goes. The rest of the state is still needed for the deassign and the
    // command's end.
    sequential.transfer.reset();
    return end;
}

// Feeds one client message to the step that the PUT or GET has reached. Expects m_sequential to be
// set. A message that does not fit the step is reported as out of turn, and the step stays as it
// was.
Transfers::Turn Transfers::sequentialTurn(const WireMessage& message)
{
    Sequential& sequential = *m_sequential;
    const auto outOfTurn = [&] {
        return Turn{{},
                    "message " + std::to_string(message.number) + " out of turn during a " +
                        (sequential.put ? "PUT" : "GET")};
    };
    switch (sequential.step) {
    case Step::AssignSent:
        // No data link exists yet, so the abort goes straight to the deassign without
        // concludeSequential, and no transfer record is logged.
        if (message.number == msg::Abort) {
            sequential.end = m_context.site.settings.aborted;
            sequential.aborted = true;
            sequential.step = Step::DeassignSent;
            return deassign(1, sequential.end);
        }
        if (message.number != (sequential.put ? msg::PutAssign : msg::GetAssign))
            return outOfTurn();
        return acceptAssign(message);
    case Step::DataPhase:
        if (message.number == msg::Abort) {
            sequential.transfer->cancel();
            // Has to be set before the next line, which reads it to choose the status.
            sequential.aborted = true;
            sequential.end = concludeSequential();
            sequential.step = Step::DeassignSent;
            return deassign(1, sequential.end);
        }
        if (message.number != msg::Continue)
            return outOfTurn();
        // The client has closed a data link: this one's, or a VRAM file's.
        if (!sequential.transfer->settled()) {
            // If a VRAM open has settled, this continue is answered with its deassign. The
            // sequential transfer stays in its data phase and waits for a later continue.
            if (auto vram = closedVram(std::chrono::milliseconds(0)))
                return *vram;
            // The continue can arrive before this side has noticed the close, so the transfer gets
            // some time to settle. Running out of time is logged as a violation, except when the
            // wait ended because of a stop.
            if (!waitForFinished(ClosePatience)) {
                if (!m_context.stop.raised())
                    m_context.log.violation(m_session, "a continue while the data link of \"" + sequential.fileName +
                                                           "\" is still open");
                // Forces the end, so that the conclusion below works on what has arrived so far.
                sequential.transfer->cancel();
            } else if (!sequential.transfer->settled()) {
                // Here the wait succeeded although this transfer has not settled, so it was a VRAM
                // open that finished.
                if (auto vram = closedVram(std::chrono::milliseconds(0)))
                    return *vram;
            }
        }
        sequential.end = concludeSequential();
        sequential.step = Step::DeassignSent;
        return deassign(1, sequential.end);
    case Step::DeassignSent:
        if (message.number == msg::Continue) {
            // Settled VRAM opens are answered first, one for each continue. Only when none is left
            // does the command end.
            if (auto vram = closedVram(std::chrono::milliseconds(0)))
                return *vram;
            return commandEnd(sequential.end, sequential.aborted);
        }
        // An abort this late changes only the flag; the status already sent in the deassign stays.
        if (message.number == msg::Abort)
            return commandEnd(sequential.end, true);
        return outOfTurn();
    }
    // Reached only if the step holds none of the values above, since each case returns.
    return outOfTurn();
}

// Answers an open with a failure, using the same field order as the successful reply in
// finishVramOpen but with zeros and empty texts. The failure is remembered under the open id,
// which stays in use until abortVram has answered with it.
Transfers::Turn Transfers::refuseVram(int openId, const FinalStatus& failure)
{
    m_refusedVram[openId] = failure;
    const std::string zero = "0";
    return Turn{encodeMessage(msg::OpenVram, {numberField(openId),
                                              statusField(failure.status),
                                              zero,
                                              digitsField(0, 6),
                                              digitsField(0, 4),
                                              digitsField(0, 4),
                                              digitsField(0, 4),
                                              digitsField(0, 4),
                                              digitsField(0, 4),
                                              digitsField(0, 11),
                                              digitsField(0, 4),
                                              digitsField(0, 4),
                                              zero,
                                              zero,
                                              zero,
                                              zero,
                                              zero,
                                              zero,
                                              zero,
                                              zero,
                                              zero,
                                              "",
                                              "",
                                              failure.text,
                                              zero})};
}

// Finds or creates the file for a VRAM open, then either sends the assign or opens the link at
// once. Expects a numeric open id in the first field.
Transfers::Turn Transfers::openVram(const WireMessage& message)
{
    const std::vector<std::string>& fields = message.fields;
    const int openId = int(*integer(fields[0]));
    // A refused open keeps its id too, until the client has ended it.
    if (m_vram.count(openId) != 0 || m_refusedVram.count(openId) != 0)
        return Turn{{}, "VRAM open with OpenId " + fields[0] + ", which is in use"};
    const std::string& name = fields[1];
    const std::string& group = fields[4];
    const std::string mode = upper(fields[9]);
    const auto version = integer(fields[11]);
    // A short message without this field simply does not ask for creation. The later fields, up to
    // index 24, are read only when it is set.
    const bool create = fields.size() > 13 && fields[13] == "1";
    if (name.empty())
        return refuseVram(openId, {BadRequestStatus, "No file name."});

    // A version that cannot be read counts as 0. Clamping before the cast turns 3000000000 into
    // 2147483647 instead of a wrapped number.
    FileSnapshot file = m_context.store.find(name, int(std::clamp(version.value_or(0), -1000000LL, 2147483647LL)));
    // A file in another group counts as missing. With the create flag set, a new version is then
    // added under the same name.
    if (file && !groupMatches(group, file->attributes))
        file = nullptr;
    if (!file && create) {
        FileVersion created;
        const std::string& model = fields[14];
        // The model supplies the starting attributes, and the lines below replace the ones that
        // belong to the new file. Whatever they do not touch, such as key settings, is taken from
        // the model.
        if (!model.empty()) {
            const FileSnapshot modelFile = m_context.store.find(model, 0);
            if (!modelFile)
                return refuseVram(openId, {fileNotFound(m_context.site).status, "Model file not found."});
            created.attributes = modelFile->attributes;
        }
        FileAttributes& a = created.attributes;
        a.name = name;
        a.group = group;
        a.fileSet = fields[16];
        a.volumeSet = fields[17];
        a.text = fields[24] == "065";
        a.created = a.modified = a.lastAccess = currentStoreDate();
        a.revision = 1;
        a.checkpoint = 0;
        auto stored = m_context.store.add(std::move(created));
        if (!stored)
            return refuseVram(openId, {TransferFailedStatus, "The file cannot be created: " + stored.error().text});
        // Fetches the stored version by its new number, so the open works on the store's snapshot
        // and not on the local draft.
        file = m_context.store.find(name, *stored);
    }
    if (!file)
        return refuseVram(openId, fileNotFound(m_context.site));

    m_pendingVram = std::make_unique<PendingVram>();
    m_pendingVram->openId = openId;
    m_pendingVram->file = file;
    // Only READ, in upper or lower case, makes the open read-only; any other text, even an empty
    // one, allows writing.
    m_pendingVram->writable = mode != "READ";
    // Brought into the range of uint32_t: -5 and unreadable text both give 0.
    m_pendingVram->startRecord = uint32_t(std::clamp<long long>(integer(fields[8]).value_or(0), 0, 4294967295LL));
    m_pendingVram->hsis = hsisOf(file->attributes);
    // Sites without the VRAM assign step reply to the open at once. Otherwise the pending open
    // waits for vramAssignReply.
    if (!m_context.site.settings.vramAssign)
        return finishVramOpen();
    const Hsis& hsis = m_pendingVram->hsis;
    return Turn{encodeMessage(msg::VramAssign, {flagField(file->attributes.text), flagField(!file->attributes.text),
                                                digitsField(0, 4), hsis[0], hsis[1], hsis[2], hsis[3], hsis[4], hsis[5],
                                                hsis[6], hsis[7], hsis[8], hsis[9]})};
}

// Checks the client's answer to the VRAM assign and then finishes the open. Needs a pending open.
// The fixed values and the identity are checked before the status, so they must be right even in a
// reply that refuses the file.
Transfers::Turn Transfers::vramAssignReply(const WireMessage& message)
{
    const std::vector<std::string>& fields = message.fields;
    const std::pair<size_t, std::string_view> fixed[] = {
        {1, ClientFrame},    {2, ClientFrameHeader},  {3, ClientFrameVersion},
        {4, ClientDataUnit}, {5, ClientRecordHeader}, {6, ClientHostType},
    };
    for (const auto& [index, value] : fixed)
        if (fields[index] != value)
            return Turn{{},
                        "VRAM assign reply field " + std::to_string(index + 2) + " is \"" + fields[index] + "\", not " +
                            std::string(value)};
    if (fields[7] != "065" && fields[7] != "066")
        return Turn{{}, "VRAM assign reply HFSYS is \"" + fields[7] + "\""};
    for (size_t i = 0; i < HsisSize; ++i)
        if (fields[8 + i] != m_pendingVram->hsis[i])
            return Turn{{}, "VRAM assign reply field " + std::to_string(i + 10) + " is not the file identity as sent"};
    if (fields[0] != statusField(0)) {
        // Copied first, because the reset on the next line destroys the pending open.
        const int openId = m_pendingVram->openId;
        m_pendingVram.reset();
        const auto status = integer(fields[0]);
        // A status above 0xFFFF becomes 65535 here, whereas acceptAssign reports such a value as a
        // wrong reply.
        return refuseVram(openId,
                          {uint16_t(std::min<long long>(status.value_or(0), 0xFFFF)), "The host refused the file."});
    }
    return finishVramOpen();
}

// Opens the data link, starts serving the file and tells the client where to connect. Called
// directly from openVram or after the assign reply.
Transfers::Turn Transfers::finishVramOpen()
{
    // Taking the pending open out at once means that it is gone on each way out of this method,
    // including a refusal.
    std::unique_ptr<PendingVram> pending = std::move(m_pendingVram);
    std::string problem;
    auto transfer = newTransfer(problem);
    if (!transfer)
        return refuseVram(pending->openId, {TransferFailedStatus, "Data link cannot be opened: " + problem});

    auto open = std::make_unique<VramOpen>();
    open->openId = pending->openId;
    open->file = pending->file;
    open->faults = m_context.site.faultsOf(pending->file->attributes.name);
    const FileVersion& file = *pending->file;
    const FileAttributes& a = file.attributes;
    const size_t frameSize = m_context.site.settings.frameSize;
    // Fill in the plan completely before start() below: the transfer's thread reads it through a
    // reference and not from a copy.
    VramPlan& plan = open->plan;
    plan.file = pending->file;
    plan.writable = pending->writable;
    plan.startRecord = pending->startRecord;
    plan.layout = FrameLayout{frameSize, a.checkCode.value_or(m_context.site.settings.checkCode)};
    plan.faults = frameFaultsOf(open->faults);
    plan.closeAfter = closeAfterOf(open->faults);
    plan.clientMinimumFree = clientMinimumFree(frameSize, file.maximumRecordLength());
    open->transfer = std::move(transfer);
    const std::string link = std::to_string(open->transfer->port());
    open->transfer->start(
        [&plan](DataLink& data, const std::function<void()>& dataEnded) { return serveVram(data, plan, dataEnded); });

    // A keyed file reports its key length as a negative number in place of the minimum record
    // length: a key of 10 gives -10.
    const int minimumRecord = a.keyed() ? -a.keyLength : a.minimumLength;
    const std::string zero = "0";
    Turn turn{encodeMessage(msg::OpenVram, {numberField(open->openId),
                                            statusField(0),
                                            numberField(minimumRecord),
                                            digitsField(int64_t(frameSize), 6),
                                            digitsField(int(plan.layout.checkCode), 4),
                                            digitsField(FrameHeaderSizeSent, 4),
                                            digitsField(FrameVersionSent, 4),
                                            digitsField(DataUnitSent, 4),
                                            digitsField(RecordHeaderSizeSent, 4),
                                            digitsField(file.maximumRecordLength(), 11),
                                            digitsField(a.recordAttributes, 4),
                                            fileSystem(a.text),
                                            zero,
                                            numberField(a.revision),
                                            "1",
                                            flagField(a.keyed()),
                                            numberField(int64_t(file.liveRecordCount())),
                                            numberField(int64_t(file.records.size())),
                                            zero,
                                            "0",
                                            "0",
                                            m_context.site.settings.dataHost,
                                            link,
                                            "",
                                            numberField(a.checkpoint)})};
    // From here on closedVram and abortVram can find the open. Only the pointer moves, so the
    // thread's reference to the plan stays good.
    m_vram[open->openId] = std::move(open);
    return turn;
}

// Ends one VRAM link, picks its status, writes changes back and logs the transfer. The changed
// file is moved out of the result, so call it once and then remove the open from m_vram.
FinalStatus Transfers::concludeVram(VramOpen& open)
{
    open.transfer->cancel(); // a settled transfer waits only for the client's close
    TransferResult& result = open.transfer->result();
    TransferRecord record{m_session,
                          "VRAM",
                          open.file->attributes.name,
                          open.file->version,
                          result.frames,
                          result.records,
                          result.bytes,
                          0,
                          result.problem};
    FinalStatus end;
    // A violation outranks dropped writes, and these outrank a status set by a fault.
    if (!result.violation.empty()) {
        m_context.log.violation(m_session,
                                "data link of VRAM open " + std::to_string(open.openId) + ": " + result.violation);
        record.problem = result.violation;
        end = {TransferFailedStatus, "Data transfer failed: " + result.violation};
    } else if (result.refusedWrites) {
        end = {vramstatus::NotOpenForWriting, "Records written to a file opened for reading were dropped."};
    } else if (const FinalStatus* faultStatus = endStatusOf(open.faults)) {
        end = *faultStatus;
    }
    // Changes are written back whatever the status is, unlike a PUT, which is stored only on
    // success. If the store refuses them, that failure replaces the earlier status.
    if (result.changed) {
        if (auto updated = m_context.store.update(std::move(*result.changed)); !updated)
            end = {TransferFailedStatus, "The file cannot be stored: " + updated.error().text};
    }
    record.status = end.status;
    m_context.log.transferEnded(std::move(record));
    return end;
}

// Concludes one settled VRAM open and returns its deassign, or nothing when none has settled. A
// patience of 0 only looks; a longer one allows a single wait.
std::optional<TransferTurn> Transfers::closedVram(std::chrono::milliseconds patience)
{
    for (;;) {
        for (auto it = m_vram.begin(); it != m_vram.end(); ++it) {
            if (!it->second->transfer->settled())
                continue;
            const int openId = it->first;
            const FinalStatus end = concludeVram(*it->second);
            // The id and the status were copied above, since erasing destroys the open. The loop
            // must not go on with this iterator, so the method returns at once.
            m_vram.erase(it);
            return deassign(openId, end);
        }
        if (m_vram.empty() || patience.count() <= 0 || !waitForFinished(patience))
            return std::nullopt;
        // Allows one more pass without waiting. The wait may have been ended by the sequential
        // transfer, and then that pass finds nothing.
        patience = std::chrono::milliseconds(0);
    }
}

// Ends a VRAM open at the client's request, whether it is running, was refused or is unknown; in
// each case the client gets a deassign for its id.
Transfers::Turn Transfers::abortVram(const WireMessage& message)
{
    const int openId = int(*integer(message.fields[0]));
    // A refused open has no data link, so it is enough to repeat the remembered failure and free
    // the id.
    if (const auto refused = m_refusedVram.find(openId); refused != m_refusedVram.end()) {
        const FinalStatus failure = refused->second;
        m_refusedVram.erase(refused);
        return deassign(openId, failure);
    }
    const auto found = m_vram.find(openId);
    // An unknown id is only noted in the log and answered with an error status, not treated as a
    // wrong message.
    if (found == m_vram.end()) {
        m_context.log.note(m_session, "ABORT/TERM of OpenId " + message.fields[0] + ", which is not open");
        return deassign(openId, {NoSuchOpenStatus, "No such open."});
    }
    found->second->transfer->cancel();
    FinalStatus end = concludeVram(*found->second);
    // An open that would have ended well is reported as aborted, while a failure found on the way
    // keeps its own status.
    if (end.status == 0)
        end = m_context.site.settings.aborted;
    // Frees the id, so the client may use it for a new open.
    m_vram.erase(found);
    return deassign(openId, end);
}

} // namespace qnsim
