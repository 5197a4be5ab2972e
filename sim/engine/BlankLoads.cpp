/*
 * Runs the operator dialogue that loads blank volumes into a library, as a chain of opermsg
 * records. The command handler checks the request and queues the first prompt. Each later answer
 * rebuilds the run from the LOAD_ fields of the answered record, then queues a fault, adds a
 * volume and asks for the next, or ends the run. The field names written when a message is queued
 * and those read back on its answer must therefore stay in step.
 */
#include "sim/engine/BlankLoads.h"

#include "sim/engine/Handlers.h"
#include "sim/engine/OperatorMessages.h"
#include "sim/engine/Reply.h"
#include "sim/engine/Text.h"

#include <cstdio>

namespace qnsim {

namespace {

// Where a run stands, as its latest message carries it.
struct LoadRun
{
    std::string library;
    std::string media;
    std::string volume;  //!< the volume id the cartridge asked for gets
    uint64_t left = 0;   //!< volumes still to load, the one asked for included
    uint64_t faults = 0; //!< LOAD_FAULTS entries raised so far
};

bool usableName(std::string_view name)
{
    // The cast matters because std::isalnum is undefined for negative char values.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '-' || c == '.' || c == '_';
    });
}

// One above the highest ID in use, kept to four digits: 41 gives "0042", and 9999 wraps to "0001".
// An ID that does not parse counts as 0, so an empty list starts at "0001".
std::string nextReplyId(const SiteModel& model)
{
    uint64_t highest = 0;
    for (const Record& message : model.records("opermsg"))
        highest = std::max(highest, text::parseNumber(message.get("ID")).value_or(0));
    char id[8];
    std::snprintf(id, sizeof id, "%04u", unsigned(highest % 9999 + 1));
    return id;
}

//! The media's next free id: one above the highest number of its volumes ("TFA003" after TFA001 and TFA002).
std::string nextVolumeId(const SiteModel& model, std::string_view media)
{
    uint64_t highest = 0;
    for (const Record& volume : model.records("volume")) {
        const std::string_view id = volume.get("VOLID");
        if (!text::upper(id).starts_with(text::upper(media)))
            continue;
        const std::string_view rest = id.substr(media.size());
        // For media TFA and volume "TFA002:A" the rest is "002:A"; cutting at the colon leaves
        // 002, so the number is 2. A rest that is no number counts as 0.
        highest = std::max(highest, text::parseNumber(rest.substr(0, rest.find(':'))).value_or(0));
    }
    char number[24];
    // Three digits are the minimum width, not a limit: 7 gives "007" and 1000 keeps its four
    // digits.
    std::snprintf(number, sizeof number, "%03llu", static_cast<unsigned long long>(highest + 1));
    return text::upper(media) + number;
}

//! Queues a message of the run; the engine raises it once the command has run.
void raise(SiteModel& model, const LoadRun& run, std::string_view step, std::string text, bool request)
{
    Record message("opermsg");
    // The id is taken from the records already queued, so this message must not be in the list
    // yet.
    const std::string id = nextReplyId(model);
    message.set("ID", id);
    message.set("TEXT", id + " " + text);
    message.set("REPLY", request ? "YES" : "NO");
    message.set("STATE", std::string(kDueState));
    message.set("LOAD_STEP", std::string(step));
    message.set("LOAD_LIBRARY", run.library);
    message.set("LOAD_MEDIA", run.media);
    message.set("LOAD_VOLUME", run.volume);
    message.set("LOAD_LEFT", std::to_string(run.left));
    message.set("LOAD_FAULTS", std::to_string(run.faults));
    model.records("opermsg").push_back(std::move(message));
}

// The texts avoid the letter X outside message ids: the console takes the first word beginning with it as one.
void raisePrompt(SiteModel& model, LoadRun run)
{
    // The id is picked when the prompt is raised, so the volume of the previous step must already
    // be in the model or the same id would be offered again.
    run.volume = nextVolumeId(model, run.media);
    const bool prelabeled = model.switches().loadPrelabeled;
    raise(model, run, "PROMPT",
          std::string(prelabeled ? "XROLDP 'C'-CONTINUE, LOAD A PRE-LABELED CARTRIDGE INTO "
                                 : "XROLDB 'C'-CONTINUE, LOAD A BLANK CARTRIDGE INTO ") +
              run.library + " AS \"" + run.volume + "\" REPLY",
          true);
}

void raiseFault(SiteModel& model, LoadRun run)
{
    // The old count picks the fault and the raised count travels on the message, so the next
    // answer looks at the following entry. The caller must have checked that the count is below
    // the list's size. The volume stays the same for the retry.
    const std::string& fault = model.switches().loadFaults[run.faults++];
    const std::string named = fault == "XROERR" ? fault : "XROERR, " + fault;
    raise(model, run, "FAULT",
          named + " 'C'-CONTINUE, LOADING " + run.volume + " INTO " + run.library + " FAILED REPLY", true);
}

// A notice rather than a request; its ENDED step makes continueBlankLoad ignore it.
void raiseEnded(SiteModel& model, const LoadRun& run)
{
    raise(model, run, "ENDED", "(I) BLANK VOLUME LOADS ENDED FOR " + run.library, false);
}

void addBlankVolume(CommandContext& context, const LoadRun& run)
{
    Record volume("volume");
    // The record's id carries the suffix ":A", as in "TFA003:A", which nextVolumeId cuts off again
    // when it counts.
    volume.set("VOLID", run.volume + ":A");
    volume.set("VSET", "");
    volume.set("DIRECTORY", "");
    volume.set("LOCATION", run.library);
    volume.set("FREE_POOL", run.library);
    volume.set("GENERAL_ALLOCATED", "0");
    volume.set("GENERAL_FREE", "0");
    volume.set("MODIFIED", context.nowText());
    volume.set("CREATED", context.nowText());
    context.model.records("volume").push_back(std::move(volume));
}

//! The library's media: the type its device entry names before ":" ("TFA:24").
std::string libraryMedia(const Record& library)
{
    const std::string_view media = library.get("MEDIA");
    return text::upper(media.substr(0, media.find(':')));
}

} // namespace

void continueBlankLoad(CommandContext& context, const Record& answered, std::string_view answer)
{
    const std::string_view step = answered.get("LOAD_STEP");
    if (step != "PROMPT" && step != "FAULT")
        return;
    // The run takes copies of the fields: raise appends to the opermsg list, which can move its
    // records, and the answered message may be one of them.
    LoadRun run{std::string(answered.get("LOAD_LIBRARY")), std::string(answered.get("LOAD_MEDIA")),
                std::string(answered.get("LOAD_VOLUME")), text::parseNumber(answered.get("LOAD_LEFT")).value_or(0),
                text::parseNumber(answered.get("LOAD_FAULTS")).value_or(0)};
    const std::string word = text::upper(text::trim(answer));
    if (word == "E") {
        raiseEnded(context.model, run);
        return;
    }
    if (word != "C")
        return; // no answer the loads know: the request stays answered and nothing follows
    // Pending faults come before the volume is added. With two entries in the list, the first C
    // raises entry 0, the second entry 1, and the third adds the volume. The count spans the whole
    // run, so each entry is raised once and not again for later volumes.
    if (run.faults < context.model.switches().loadFaults.size()) {
        raiseFault(context.model, run);
        return;
    }
    addBlankVolume(context, run);
    // A run starts with at least 1, since migrateBlanks refuses 0. For /BLANKS=3 the count goes to
    // 2 and 1, each with a new prompt, then to 0, which ends the run.
    if (--run.left == 0)
        raiseEnded(context.model, run);
    else
        raisePrompt(context.model, run);
}

namespace handlers {

CommandReply migrateBlanks(CommandContext& context)
{
    if (!holdsPrivilege(context.privileges(), "OPERATOR"))
        return errorReply(MessageId::NoPrivilege, "MIGRATE /BLANKS needs OPERATOR");
    const auto count = context.qualifiers.value("BLANKS");
    // A missing /BLANKS and an unreadable number both become nullopt and meet the same syntax
    // error as 0.
    const std::optional<uint64_t> blanks = count ? text::parseNumber(text::trim(*count)) : std::nullopt;
    if (!blanks || *blanks == 0)
        return errorReply(MessageId::Syntax, "MIGRATE needs /BLANKS=<number of volumes>");
    if (context.params.size() != 1)
        return errorReply(MessageId::Syntax, "MIGRATE /BLANKS names one library");
    const std::string library = text::upper(context.param(0));
    const Record* device = context.model.find("device", library);
    if (device == nullptr || !text::equalsNoCase(device->get("TYPE"), "LIBRARY"))
        return errorReply(MessageId::DeviceBad, library);
    std::string media = libraryMedia(*device);
    // /MEDIA takes precedence over the media type of the device entry.
    if (const auto wanted = context.qualifiers.value("MEDIA"))
        media = text::upper(text::trim(*wanted));
    // The name becomes the start of the volume ids and part of the prompt text. This also refuses
    // the empty name of a library without media when /MEDIA is not given.
    if (!usableName(media))
        return errorReply(MessageId::Syntax, "no media type for " + library);
    // The volume is left empty here because raisePrompt chooses it. No volume is added yet; that
    // waits for the operator's C.
    if (!context.model.switches().loadSilent)
        raisePrompt(context.model, LoadRun{library, media, {}, *blanks, 0});
    return reportReply(context, "Loading " + std::to_string(*blanks) + " blank volumes into " + library);
}

} // namespace handlers

} // namespace qnsim
