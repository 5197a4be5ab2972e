// The simulated storage manager's site: its objects (records by kind, Schema.h), its system parameters, its
// replication classes, what the monitor reports, and the switches that make it misbehave on purpose. A plain
// value: the engine guards the one it runs on with its lock; tests copy it to read the state back.
#pragma once

#include "sim/engine/QnDate.h"
#include "sim/engine/Record.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qnsim {

struct NamedValue
{
    std::string name;
    std::string value;
    bool operator==(const NamedValue&) const = default;
};

//! Behaviour the start-up sequence and the dialogs must cope with, set from the fixture's [switches].
struct Switches
{
    bool noXml = false;                     //!< NO_XML: /XML is not a known qualifier (an old release)
    bool releasePrivilegeError = false;     //!< RELEASE_PRIVILEGE_ERROR: plain SHOW SYSTEM RELEASE is refused
    std::chrono::milliseconds slowDelay{0}; //!< SLOW_MS: pause before the answer of a slow command
    std::vector<std::string> slowCommands;  //!< SLOW_COMMANDS: verbs (or "VERB OBJECT") that are slow; empty: all
    std::optional<QnTime> fixedClock;       //!< CLOCK: the time SHOW TIME and new objects get, instead of the host's
    bool emptyStatus = false;               //!< EMPTY_STATUS: MONITOR and SHOW DEVICE answer without a line
    std::vector<std::string> loadFaults;    //!< LOAD_FAULTS: message ids a blank load raises in turn (BlankLoads.h)
    bool loadPrelabeled = false;            //!< LOAD_PRELABELED: blank loads ask for pre-labeled cartridges
    bool loadSilent = false;                //!< LOAD_SILENT: blank loads raise no message
    //! UNDEFINED_COMMANDS: verbs (or "VERB OBJECT") this site does not know: answered with XCCUNDEF.
    std::vector<std::string> undefinedCommands;
    uint64_t refuseSignonsAfter = 0;        //!< REFUSE_SIGNONS_AFTER: sign-ons after the n-th are refused; 0: none
    bool noHelmgate = false;                //!< NO_HELMGATE: RUN HELMGATE's host script runner is missing

    bool operator==(const Switches&) const = default;
};

class SiteModel
{
public:
    //! The records of a kind, in fixture order (children such as versions live inside their parents).
    std::vector<Record>& records(std::string_view kind);
    const std::vector<Record>& records(std::string_view kind) const;

    //! The record of a kind whose key field equals the key (by the kind's letter case); null when none.
    Record* find(std::string_view kind, std::string_view key);
    const Record* find(std::string_view kind, std::string_view key) const;
    Record* findFset(std::string_view vset, std::string_view fset);
    Record* findFile(std::string_view name, std::string_view group);

    //! Flat sections, in fixture order: "system", "parameters", "replication", "monitor".
    std::vector<NamedValue>& section(std::string_view name);
    const std::vector<NamedValue>& section(std::string_view name) const;
    //! A value of a flat section; empty when absent.
    std::string_view value(std::string_view section, std::string_view name) const;
    void setValue(std::string_view section, std::string_view name, std::string value);

    //! A system parameter as the storage manager shows it after "name = ", quotes and all.
    std::optional<std::string> parameter(std::string_view name) const;
    //! The parameter without surrounding double quotes.
    std::string parameterText(std::string_view name) const;

    Switches& switches() { return m_switches; }
    const Switches& switches() const { return m_switches; }

    //! The storage manager's release as major and minor numbers ("5.6" -> 5, 6); 0.0 when unreadable.
    std::pair<int, int> release() const;
    bool releaseAtLeast(int major, int minor) const;
    //! Whether replies may be XML: unless the NO_XML switch is set. Kept apart from the release, so that a site can
    //! answer XML and still report a release that the console refuses.
    bool xmlSupported() const;

    //! Equal content; kinds and sections without entries count as absent.
    bool operator==(const SiteModel& other) const;

private:
    std::map<std::string, std::vector<Record>, std::less<>> m_records;
    std::map<std::string, std::vector<NamedValue>, std::less<>> m_sections;
    Switches m_switches;
};

} // namespace qnsim
