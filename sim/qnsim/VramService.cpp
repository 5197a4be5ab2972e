/*
 * Serves one random-access open over a data link, in a single loop that reads a block, parses it
 * as a frame and joins its segments into records. Each whole record is taken as a key, a command,
 * a change or a write, and acts on the current position and on the file's records. Commands and
 * changes are answered at once through the frame builder, whose frames leave by the same link;
 * plain writes get no answer. A false return travels up through the handlers and stops the loop,
 * after which the result carries the counters, any problem or violation, and the changed file.
 */
#include "sim/qnsim/VramService.h"

#include "sim/qnsim/DataLink.h"
#include "sim/qnsim/WireCodec.h"

#include <algorithm>

namespace qnsim {

namespace {

// Command ids of the client's requests.
enum RequestId
{
    ReadNext = 1,
    ReadByNumber = 2,
    ReadByKey = 3,
    ReadNextByKey = 4,
    Delete = 8,
    Checkpoint = 10,
};

// One object serves one open, and run() is meant to be called once, since it moves the changed
// file out. The builder's callback captures this, so a copied or moved object would still send
// through the old one.
class VramService
{
public:
    VramService(DataLink& link, const VramPlan& plan, const std::function<void()>& dataEnded)
        : m_link(link), m_plan(plan), m_dataEnded(dataEnded), m_file(plan.file),
          m_builder(
              plan.layout, [this](std::string_view frame) { return sendFrame(frame); }, plan.faults)
    {
        if (plan.startRecord > 0)
            m_current = plan.startRecord - 1;
    }

    TransferResult run();

private:
    bool sendFrame(std::string_view frame);
    bool handleFrame(const ParsedFrame& frame);
    bool request(const CommandRecord& command, uint32_t frameRecord);
    bool write(std::string data);
    bool change(std::string data);
    bool answer(uint16_t status, const StoredRecord* record = nullptr, uint32_t recordNumber = 0);
    bool fail(std::string violation);

    FileVersion& editable();
    const std::vector<StoredRecord>& records() const { return m_changed ? m_changed->records : m_file->records; }
    bool isLive(size_t index) const { return index < records().size() && !records()[index].deleted; }
    std::optional<size_t> nextLive(size_t after) const;
    std::optional<size_t> byKey(const std::string& key) const;
    std::optional<size_t> nextByKey() const;
    bool isChange(const ParsedFrame& frame) const;

    // As the largest size_t it is never below records().size(), so isLive() is false for it
    // without a special case.
    static constexpr size_t BeforeFirst = size_t(-1);

    DataLink& m_link;
    const VramPlan& m_plan;
    // Held by reference and called without a test, so it must outlive the service and hold a
    // callable target.
    const std::function<void()>& m_dataEnded;
    FileSnapshot m_file;
    // Unset until the first change; from then on records() reads this copy instead of the
    // snapshot. Indexes mean the same in both, because records are marked deleted rather than
    // erased and new ones go at the end.
    std::optional<FileVersion> m_changed;
    FrameBuilder m_builder;
    RecordJoiner m_joiner;
    TransferResult m_result;
    size_t m_current = BeforeFirst;   // index of the current record
    std::optional<std::string> m_key; // a key record waiting for its data record
    uint32_t m_expectedFrame = 1;
    bool m_lastSeen = false;
    bool m_linkEnded = false;
    bool m_faultClosed = false;
};

// The count is tested before sending, so with closeAfter 2 two frames go out and the third is held
// back. Only frames actually written are counted.
bool VramService::sendFrame(std::string_view frame)
{
    if (m_plan.closeAfter && m_result.frames >= *m_plan.closeAfter) {
        m_faultClosed = true;
        return false;
    }
    if (auto written = m_link.writeBlock(frame); !written) {
        m_result.problem = written.error().text;
        m_linkEnded = true;
        return false;
    }
    ++m_result.frames;
    return true;
}

// Returns false so that a handler can end the loop with "return fail(...)". The link is reset
// here, so nothing may be sent afterwards.
bool VramService::fail(std::string violation)
{
    m_result.violation = std::move(violation);
    m_link.reset();
    m_linkEnded = true;
    return false;
}

// Copies the whole file on the first call only. Call it just when a change is certain, because a
// set m_changed is reported as a changed file.
FileVersion& VramService::editable()
{
    if (!m_changed)
        m_changed = *m_file;
    return *m_changed;
}

std::optional<size_t> VramService::nextLive(size_t after) const
{
    for (size_t index = after == BeforeFirst ? 0 : after + 1; index < records().size(); ++index)
        if (!records()[index].deleted)
            return index;
    return std::nullopt;
}

// A record without a key never matches, since an empty optional is unequal to any string. Deleted
// records are passed over, so a deleted key can be written again as a new record.
std::optional<size_t> VramService::byKey(const std::string& key) const
{
    for (size_t index = 0; index < records().size(); ++index)
        if (isLive(index) && records()[index].key == key)
            return index;
    return std::nullopt;
}

// Scans every record, as the file is not sorted by key. With keys B, D, A and the current record
// at B, the result is D; from D there is none.
std::optional<size_t> VramService::nextByKey() const
{
    // The live keyed record with the smallest key above the current record's (or the smallest of all).
    const std::optional<std::string>* after = isLive(m_current) ? &records()[m_current].key : nullptr;
    std::optional<size_t> best;
    for (size_t index = 0; index < records().size(); ++index) {
        const StoredRecord& record = records()[index];
        // A current record without a key sets no lower bound. Keys equal to the current one are
        // skipped too.
        if (record.deleted || !record.key || (after != nullptr && *after && *record.key <= **after))
            continue;
        if (!best || *record.key < *records()[*best].key)
            best = index;
    }
    return best;
}

// Sends the optional record and then the command record with the status. The return value tells
// whether the link can go on, not whether the request succeeded: an error status that was sent
// still gives true.
bool VramService::answer(uint16_t status, const StoredRecord* record, uint32_t recordNumber)
{
    if (!m_builder.flush(FrameEnd::Flush))
        return false;
    // Set after the flush and before the record is put, so the number applies to the frame that
    // carries this answer. Without a record number it follows the current position, or is 1 before
    // the first record.
    m_builder.setNextRecord(recordNumber > 0 ? recordNumber : uint32_t(m_current == BeforeFirst ? 1 : m_current + 1));
    if (record != nullptr) {
        if (!m_builder.put(record->data))
            return false;
        ++m_result.records;
        m_result.bytes += record->data.size();
    }
    CommandRecord reply;
    reply.id = CommandRecord::AnswerId;
    reply.status = status == 0 ? SuccessStatus : status;
    reply.checkpoint = m_changed ? m_changed->attributes.checkpoint : m_file->attributes.checkpoint;
    return m_builder.put(encodeCommandRecord(reply), RecordType::Command) && m_builder.flush(FrameEnd::Flush);
}

bool VramService::request(const CommandRecord& command, uint32_t frameRecord)
{
    // The position moves only when a record was found; a failed read leaves the current record as
    // it was.
    const auto readAt = [&](std::optional<size_t> index, uint16_t missing) {
        if (!index)
            return answer(missing);
        m_current = *index;
        return answer(0, &records()[*index], uint32_t(*index + 1));
    };
    switch (command.id) {
    case ReadNext:
        return readAt(nextLive(m_current), vramstatus::EndOfFile);
    // The number comes from the frame header, counts from 1 and is not in the command itself. In a
    // file of 5 records with the third deleted, 2 reads index 1, 0 and 3 give RecordNotFound, and
    // 6 gives EndOfFile.
    case ReadByNumber:
        if (frameRecord > records().size())
            return answer(vramstatus::EndOfFile);
        return readAt(frameRecord > 0 && isLive(frameRecord - 1) ? std::optional<size_t>(frameRecord - 1)
                                                                 : std::nullopt,
                      vramstatus::RecordNotFound);
    case ReadByKey:
        if (!m_file->attributes.keyed())
            return answer(vramstatus::NotKeyed);
        return readAt(byKey(command.key), vramstatus::RecordNotFound);
    case ReadNextByKey:
        if (!m_file->attributes.keyed())
            return answer(vramstatus::NotKeyed);
        return readAt(nextByKey(), vramstatus::EndOfFile);
    case Delete:
        if (!m_plan.writable)
            return answer(vramstatus::NotOpenForWriting);
        if (!isLive(m_current))
            return answer(vramstatus::NoCurrentRecord);
        // The record is only marked, so later records keep their numbers. The position stays here:
        // a read-next goes on behind it, while a change or a second delete gets NoCurrentRecord.
        editable().records[m_current].deleted = true;
        return answer(0);
    case Checkpoint:
        if (!m_plan.writable)
            return answer(vramstatus::NotOpenForWriting);
        ++editable().attributes.checkpoint;
        return answer(0);
    // These ids are answered with a status and the link lives on, whereas an unknown id ends it.
    case 5:
    case 6:
    case 7:
        return answer(vramstatus::NotSupported);
    default:
        return fail("command record with id " + std::to_string(command.id));
    }
}

// Replaces the live record with the waiting key, or appends. Writes are not answered, so a refused
// one is only noted in the result, yet still counted.
bool VramService::write(std::string data)
{
    ++m_result.records;
    m_result.bytes += data.size();
    if (!m_plan.writable) {
        m_result.refusedWrites = true;
        m_key.reset();
        return true;
    }
    FileVersion& file = editable();
    if (m_key) {
        const auto existing = byKey(*m_key);
        if (existing) {
            file.records[*existing].data = std::move(data);
            m_current = *existing;
            m_key.reset();
            return true;
        }
    }
    file.records.push_back(StoredRecord{std::move(data), std::move(m_key), false});
    // A moved-from optional still holds a value; without the reset the next key record would be
    // refused as a second one in a row.
    m_key.reset();
    m_current = file.records.size() - 1;
    return true;
}

bool VramService::change(std::string data)
{
    if (!m_plan.writable)
        return answer(vramstatus::NotOpenForWriting);
    if (!isLive(m_current))
        return answer(vramstatus::NoCurrentRecord);
    editable().records[m_current].data = std::move(data);
    return answer(0);
}

// A record that spans frames never counts as a change. The free space must be strictly greater:
// with a minimum of 100, a frame with exactly 100 plus one record header left is an ordinary
// write.
bool VramService::isChange(const ParsedFrame& frame) const
{
    if (frame.header.lastInFile() || frame.header.length != m_plan.layout.frameSize || frame.records.size() != 1)
        return false;
    const FrameRecord& only = frame.records.front();
    const size_t free = m_plan.layout.dataEnd() - frame.usedEnd;
    return only.type() == RecordType::Data && !only.moreFollows() && !only.continuation() &&
           free > m_plan.clientMinimumFree + frame::RecordHeaderSize;
}

// Checks the frame's order and length before touching any record, then handles the records in
// stream order. The joiner and m_key outlive the call, so a record or a key with its data may be
// spread over several frames.
bool VramService::handleFrame(const ParsedFrame& frame)
{
    const std::string frameText = "frame " + std::to_string(frame.header.number) + ": ";
    if (m_lastSeen)
        return fail(frameText + "a frame after the last-in-file frame");
    // The counters of a VRAM transfer follow the frames: numbers go up by one, record numbers are not checked.
    if (frame.header.number != m_expectedFrame)
        return fail(frameText + "expected frame number " + std::to_string(m_expectedFrame));
    ++m_expectedFrame;
    m_lastSeen = frame.header.lastInFile();
    if (frame.header.length != m_plan.layout.frameSize && frame.header.length != frame.usedEnd + frame::TrailerSize)
        return fail(frameText + "length field " + std::to_string(frame.header.length));
    const bool changeFrame = isChange(frame);
    for (const FrameRecord& segment : frame.records) {
        auto joined = m_joiner.add(segment);
        if (!joined)
            return fail(frameText + joined.error().text);
        // The record goes on in a later segment.
        if (!*joined)
            continue;
        RecordJoiner::Record& record = **joined;
        switch (record.type) {
        case RecordType::Key:
            if (m_key)
                return fail(frameText + "two key records in a row");
            if (!m_file->attributes.keyed())
                return fail(frameText + "a key record for a file that is not keyed");
            m_key = std::move(record.data);
            break;
        case RecordType::Command: {
            if (m_key)
                return fail(frameText + "a command record after a key record");
            auto command = decodeCommandRecord(record.data);
            if (!command)
                return fail(frameText + command.error().text);
            if (!request(*command, frame.header.firstRecord))
                return false;
            break;
        }
        case RecordType::Data:
            // A key left waiting by an earlier frame makes this a keyed write, even when the frame
            // has the shape of a change.
            if (changeFrame && !m_key) {
                if (!change(std::move(record.data)))
                    return false;
            } else if (!write(std::move(record.data))) {
                return false;
            }
            break;
        }
    }
    return true;
}

TransferResult VramService::run()
{
    while (!m_linkEnded && !m_faultClosed) {
        auto read = m_link.readBlock();
        if (!read) {
            m_result.problem = read.error().code == DataLink::Closed ? "the client closed the data link without "
                                                                       "the end of data"
                                                                     : read.error().text;
            break;
        }
        const std::string_view block = *read;
        // An empty block is the end of data and is accepted only between records, with no key
        // still waiting for its data.
        if (block.empty()) {
            if (m_joiner.inRecord() || m_key) {
                fail("end of data inside a record");
                break;
            }
            // The client's end of data: the service's own follows, then the client closes.
            m_result.complete = true;
            if (auto written = m_link.writeBlock({}); written) {
                m_link.finishSending();
                m_dataEnded();
                // Only an Unexpected error takes the completion back; any other outcome of the
                // wait leaves the transfer complete.
                if (auto closed = m_link.awaitClose(std::chrono::seconds(30));
                    !closed && closed.error().code == DataLink::Unexpected) {
                    m_result.violation = closed.error().text;
                    m_result.complete = false;
                }
            }
            break;
        }
        auto parsed = parseFrame(block, m_plan.layout);
        if (!parsed) {
            fail(parsed.error().text);
            break;
        }
        if (!handleFrame(*parsed))
            break;
    }
    // A planned close counts as complete, with the problem text telling it from a normal end.
    if (m_faultClosed) {
        m_link.finishSending();
        m_result.complete = true;
        m_result.problem = "fault: data link closed after " + std::to_string(m_result.frames) + " frames";
    }
    // Done on every way out of the loop, so changes made before a violation or a lost link are
    // reported too.
    if (m_changed)
        m_result.changed = std::move(m_changed);
    return m_result;
}

} // namespace

TransferResult serveVram(DataLink& link, const VramPlan& plan, const std::function<void()>& dataEnded)
{
    VramService service(link, plan, dataEnded);
    return service.run();
}

} // namespace qnsim
