/*
 * Runs one sequential transfer over a data link and reports it in a TransferResult. Sending pushes
 * the stored records through a FrameBuilder whose sink writes blocks to the link; receiving reads
 * blocks, parses each and feeds its segments to a RecordJoiner. An empty block marks the end of
 * data in both directions, after which both jobs share awaitClientClose. The frame and record
 * counts in the result also serve as the running state against which the next frame is checked.
 */
#include "sim/qnsim/SequentialJobs.h"

#include "sim/qnsim/DataLink.h"

namespace qnsim {

namespace {

// The end of a transfer, once the data have gone: the client closes its end (or the session, which has what it
// needs, stops the wait).
void awaitClientClose(DataLink& link, TransferResult& result, const std::function<void()>& dataEnded)
{
    // Set before the wait, so a client that is slow or wrong in closing still leaves the data
    // marked as complete; only the violation or problem text tells of it.
    result.complete = true;
    link.finishSending();
    dataEnded();
    auto closed = link.awaitClose(ClosePatience);
    if (closed)
        return;
    if (closed.error().code == DataLink::Unexpected)
        result.violation = closed.error().text;
    else if (closed.error().code != DataLink::Closed && closed.error().code != DataLink::Stopped)
        result.problem = closed.error().text;
}

} // namespace

TransferResult sendFile(DataLink& link, const SendPlan& plan, const std::function<void()>& dataEnded)
{
    TransferResult result;
    std::string failure;
    bool closedEarly = false;
    FrameBuilder builder(
        plan.layout,
        [&](std::string_view frame) {
            // Tested before the write, so with closeAfter 2 the first two frames go out and the
            // third is refused. Returning false stops the builder, and closedEarly tells this
            // apart from a failed write.
            if (plan.closeAfter && result.frames >= *plan.closeAfter) {
                closedEarly = true;
                return false;
            }
            if (auto written = link.writeBlock(frame); !written) {
                failure = written.error().code == DataLink::Closed
                              ? "the client closed the data link after " + std::to_string(result.frames) + " frames"
                              : written.error().text;
                return false;
            }
            ++result.frames;
            return true;
        },
        plan.faults);

    bool sent = true;
    for (const StoredRecord& record : plan.file->records) {
        // A deleted record is never put, so it uses up no record number: of three records with the
        // second deleted, the client sees numbers 1 and 2.
        if (record.deleted)
            continue;
        if (!builder.put(record.data)) {
            sent = false;
            break;
        }
        // Counts what the builder has accepted; the tail of it may still sit in the frame in hand
        // until the flush below.
        ++result.records;
        result.bytes += record.data.size();
    }
    if (sent && !builder.flush(FrameEnd::Last))
        sent = false;
    // The second condition covers a file that fits within closeAfter frames: the sink never
    // refused one, but the end-of-data block must still be withheld.
    if (closedEarly || (sent && plan.closeAfter)) {
        // The asked-for fault: the link ends here, with neither the rest nor the end-of-data block.
        result.complete = true;
        result.problem = "fault: data link closed after " + std::to_string(result.frames) + " frames";
        link.finishSending();
        return result;
    }
    if (!sent) {
        result.problem = failure;
        return result;
    }
    if (auto written = link.writeBlock({}); !written) {
        result.problem = "the client closed the data link before the end of data";
        return result;
    }
    awaitClientClose(link, result, dataEnded);
    return result;
}

TransferResult receiveFile(DataLink& link, const ReceivePlan& plan, const std::function<void()>& dataEnded)
{
    TransferResult result;
    RecordJoiner joiner;
    bool lastSeen = false;
    // Resets the link, so a violation ends the transfer at once without dataEnded. The returned
    // result keeps the frames and records counted so far.
    const auto violation = [&](std::string text) {
        result.violation = std::move(text);
        link.reset();
        return result;
    };
    for (;;) {
        auto read = link.readBlock();
        if (!read) {
            result.problem = read.error().code == DataLink::Closed ? "the client closed the data link before the "
                                                                     "end of data"
                                                                   : read.error().text;
            return result;
        }
        // The parsed segments point into this block, so they must be used up before the next pass
        // reads another.
        const std::string_view block = *read;
        if (block.empty())
            break;
        if (lastSeen)
            return violation("a frame after the last-in-file frame");
        auto parsed = parseFrame(block, plan.layout);
        if (!parsed)
            return violation(parsed.error().text);
        const FrameHeader& header = parsed->header;
        const std::string frameText = "frame " + std::to_string(header.number) + ": ";
        if (header.number != result.frames + 1)
            return violation(frameText + "expected frame number " + std::to_string(result.frames + 1));
        // Only whole records are counted, so a record still being joined is also the next frame's
        // first. With records 1 and 2 complete and 3 begun, this frame's last record is 3 and the
        // next frame's first record is 3 again.
        const uint32_t firstRecord = uint32_t(result.records + 1);
        if (header.firstRecord != firstRecord)
            return violation(frameText + "first record " + std::to_string(header.firstRecord) + ", expected " +
                             std::to_string(firstRecord));
        // With a frame size of 384, each frame but the last must say 384; a last frame whose data
        // end at offset 100 must say 108, the 8-byte trailer included.
        const size_t expectedLength =
            header.lastInFile() ? parsed->usedEnd + frame::TrailerSize : plan.layout.frameSize;
        if (header.length != expectedLength)
            return violation(frameText + "length field " + std::to_string(header.length) + ", expected " +
                             std::to_string(expectedLength));
        for (size_t i = 0; i < parsed->records.size(); ++i) {
            const FrameRecord& segment = parsed->records[i];
            if (segment.type() != RecordType::Data)
                return violation(frameText + "a record of type " + std::to_string(int(segment.type())) +
                                 " in a sequential transfer");
            // Positions start again at 0 in each frame, and a continued segment takes one too.
            if (segment.position != i)
                return violation(frameText + "record position " + std::to_string(segment.position) + ", expected " +
                                 std::to_string(i));
            auto joined = joiner.add(segment);
            if (!joined)
                return violation(frameText + joined.error().text);
            // Empty when the segment leaves its record unfinished; the record is counted only once
            // its final segment arrives.
            if (*joined) {
                result.bytes += (*joined)->data.size();
                result.received.push_back(StoredRecord{std::move((*joined)->data), std::nullopt, false});
                ++result.records;
            }
        }
        const uint32_t lastRecord = uint32_t(result.records + (joiner.inRecord() ? 1 : 0));
        if (header.lastRecord != lastRecord)
            return violation(frameText + "last record " + std::to_string(header.lastRecord) + ", expected " +
                             std::to_string(lastRecord));
        ++result.frames;
        lastSeen = header.lastInFile();
        // Tested after the frame has been checked and its records kept, so that frame counts in
        // the result.
        if (plan.closeAfter && result.frames >= *plan.closeAfter) {
            link.reset();
            result.problem = "fault: data link closed after " + std::to_string(result.frames) + " frames";
            return result;
        }
    }
    // An end-of-data block with no frame before it is accepted as an empty file.
    if (result.frames > 0 && !lastSeen)
        return violation("end of data without a last-in-file frame");
    if (joiner.inRecord())
        return violation("end of data inside a record");
    awaitClientClose(link, result, dataEnded);
    return result;
}

} // namespace qnsim
