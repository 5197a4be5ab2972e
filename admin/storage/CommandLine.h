// The one builder of the storage-manager command lines that the storage-object dialogs send: the verb, the operand
// and the qualifiers in the order the dialog adds them, each after one blank. A qualifier with a value is written
// "/NAME=value", a switch "/NAME", its negation "/NONAME"; values left at their default (empty) are left out, and
// a qualifier that the storage manager's release does not know yet is never written.
//
// Every typed value is checked as typed, before any quoting: the console server cuts a command text into separate
// lines at every "~", the storage manager's reader ends a line at a word-initial "!", and a quote, blank or slash
// would add operands or qualifiers of the typist's choosing. A value for double quotes may hold neither a double
// quote, "~" nor a control character; a bare value may hold none of those, nor a blank, "/" or "!". A value may
// also be held to its edit box's key filter, since a paste passes the filter. A line longer than the storage
// manager accepts is refused as well. The first refusal wins; build() then gives its text instead of the line.
//
// No Qt; no state beyond the line being built.
#pragma once

#include "admin/storage/KeyFilters.h"

#include <optional>
#include <string>
#include <string_view>

namespace arkadmin::storage {

//! The longest command line the storage manager accepts (up to the first "~": prompt answers go apart).
inline constexpr size_t kMaxCommandLine = 255;

//! Why a line was not built: the field (an edit box's label, for the error box and the focus) and the box's text.
struct Refusal
{
    std::string field;
    std::string text;
};

//! What a typed value may hold, by where it goes in the line.
enum class ValueUse
{
    Quoted, //!< inside double quotes (file names, memos, messages, texts)
    Bare,   //!< written as it is (names, masks, numbers and other qualifier values)
    Rest,   //!< the rest of a line by design (the schedule dialog's parameters): only "~" and control characters
};

//! The refusal of a typed value for its use and its edit box's filter; none when it may go into the line.
std::optional<Refusal> checkValue(std::string_view field, std::string_view value, ValueUse use,
                                  KeyFilter filter = KeyFilter::None);

class CommandLine
{
public:
    //! `release`: the storage manager's release text, against which gated qualifiers are tested.
    explicit CommandLine(std::string_view verb, std::string_view release = {});

    //! The next part is written only when the storage manager's release is at least `gate` ("5.3").
    CommandLine& from(std::string_view gate);

    // Operands.
    CommandLine& operand(std::string_view field, std::string_view value, KeyFilter filter = KeyFilter::None);
    //! A file name, VSET name or free text in double quotes; `removeQuotes` drops double quotes from the text
    //! first, for the dialogs that do so.
    CommandLine& quoted(std::string_view field, std::string_view value, bool removeQuotes = false);
    //! A volume id through GenFuncs::QuoteVolID (checked as typed).
    CommandLine& volume(std::string_view field, std::string_view value, KeyFilter filter = KeyFilter::None);

    // Qualifiers. An empty value is the default and is left out, unless `keepEmpty` asks for "/NAME=" (or
    // "/NAME=\"\""), where an empty value clears what the storage manager holds.
    CommandLine& value(std::string_view name, std::string_view field, std::string_view value,
                       KeyFilter filter = KeyFilter::None, bool keepEmpty = false);
    CommandLine& quotedValue(std::string_view name, std::string_view field, std::string_view value,
                             bool keepEmpty = false);
    CommandLine& volumeValue(std::string_view name, std::string_view field, std::string_view value,
                             KeyFilter filter = KeyFilter::None);
    //! "/NAME" when on; nothing when off.
    CommandLine& flag(std::string_view name, bool on = true);
    //! "/NAME" or "/NONAME".
    CommandLine& negatable(std::string_view name, bool on);

    //! "/REPORT" for a change whose answer the dialog reads. Left out of the schedule line when `immediateOnly`.
    CommandLine& report(bool immediateOnly = false);
    //! "/XML" for a SHOW whose answer is read as a document.
    CommandLine& xml() { return flag("XML"); }
    //! "/NOCONFIRM" for a command that would ask the storage manager's operator.
    CommandLine& noConfirm() { return flag("NOCONFIRM"); }

    //! The first refusal so far.
    const std::optional<Refusal>& refusal() const { return m_refusal; }
    //! The line to run now; std::nullopt after a refusal (refusal() then holds it, also for a line too long).
    std::optional<std::string> build();
    //! The line to hand to the schedule dialog: as build(), without an immediate-only "/REPORT".
    std::optional<std::string> buildForSchedule();

private:
    bool take(); // whether the next part goes in (its release gate), clearing the gate
    void add(std::string_view part);
    void refuse(std::optional<Refusal> refusal);
    //! Checks the value as typed and, when it may go in, adds the part written from it.
    void addChecked(std::string_view field, std::string_view value, ValueUse use, KeyFilter filter,
                    const std::string& part);
    std::optional<std::string> finish(const std::string& line);

    std::string m_release;
    std::string m_gate;
    std::string m_line;
    std::string m_scheduleLine;
    std::optional<Refusal> m_refusal;
    bool m_skipScheduleNext = false;
};

} // namespace arkadmin::storage
